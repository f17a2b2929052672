/*
 * Tests the date picker and its calendar panel against a fake clock. A fixture opens a picker that
 * is set to 14 March 15:42:30. Each slot then works the sliders, the calendar, the Today button,
 * the trigger or the keyboard. It checks the picker's value, whether the panel is shown, and how
 * many times dateSelected fired. The fake clock reads 2 April 08:05, so a day taken from the clock
 * can be told apart from the day that was set.
 */
#include "platform/fakes/FakeClock.h"
#include "reports/PdDatePicker.h"
#include "reports/PdDatePickerPanelViewController.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

const QDateTime march14(QDate(2016, 3, 14), QTime(15, 42, 30));

// A picker that edits date and time, shown, with its panel open on 14 March 15:42:30.
struct OpenPicker
{
    // The display format is set before the value. Because the format has hours and minutes, the
    // panel shows time sliders; a picker without a format shows none, as
    // dateOnlyPickerHasNoSliders checks.
    OpenPicker()
        : picker(clock)
    {
        picker.setDisplayFormat("yyyy-MM-dd HH:mm");
        picker.updateDateValue(march14);
        picker.show();
        picker.showCalendarPanel();
    }
    PdDatePickerPanelViewController *panel() const { return picker.calendarPanel(); }

    // clock is declared before picker, so it is built first and is ready when it is passed to the
    // picker's constructor.
    FakeClock clock{QDateTime(QDate(2016, 4, 2), QTime(8, 5))};
    PdDatePicker picker;
};

} // namespace

class tst_DatePicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slidersKeepTheDayAndTheDayKeepsTheTime()
    {
        OpenPicker f;
        QSignalSpy chosen(&f.picker, &PdDatePicker::dateSelected);
        QVERIFY(f.panel()->timeControlsVisible());
        QCOMPARE(f.panel()->hourSlider()->value(), 15);

        // Moving the hour slider changes only the hour and drops the seconds, so 15:42:30 becomes
        // 09:42. The panel stays open and nothing is reported.
        f.panel()->hourSlider()->setValue(9);
        QCOMPARE(f.picker.dateTime(), QDateTime(QDate(2016, 3, 14), QTime(9, 42)));
        QVERIFY(f.picker.isCalendarPanelShown());
        QCOMPARE(chosen.count(), 0);

        // Choosing a day through the calendar and its handler keeps 09:42, closes the panel and
        // reports the new value once.
        f.panel()->calendar()->setSelectedDate(QDate(2016, 3, 15));
        f.panel()->onDatePickerDateChanged();
        QCOMPARE(f.picker.dateTime(), QDateTime(QDate(2016, 3, 15), QTime(9, 42)));
        QVERIFY(!f.picker.isCalendarPanelShown());
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toDateTime(), QDateTime(QDate(2016, 3, 15), QTime(9, 42)));
    }

    void todayTakesTheClocksDay()
    {
        OpenPicker f;
        QSignalSpy chosen(&f.picker, &PdDatePicker::dateSelected);
        // findChild returns the first QPushButton under the panel, and this test treats it as the
        // Today button.
        f.panel()->findChild<QPushButton *>()->click();
        // The day from the clock, the time of day kept.
        QCOMPARE(f.picker.dateTime(), QDateTime(QDate(2016, 4, 2), QTime(15, 42)));
        QCOMPARE(chosen.count(), 1);
    }

    void triggerTogglesThePanel()
    {
        OpenPicker f;
        QVERIFY(f.picker.isCalendarPanelShown());
        f.picker.pickerTrigger()->click();
        QVERIFY(!f.picker.isCalendarPanelShown());
        f.picker.pickerTrigger()->click();
        QVERIFY(f.picker.isCalendarPanelShown());
        // Alt+Down closes the open panel, just as a click on the trigger does.
        QTest::keyClick(&f.picker, Qt::Key_Down, Qt::AltModifier);
        QVERIFY(!f.picker.isCalendarPanelShown());
    }

    void dateOnlyPickerHasNoSliders()
    {
        FakeClock clock(march14);
        PdDatePicker picker(clock);
        picker.show();
        picker.showCalendarPanel();
        QVERIFY(!picker.calendarPanel()->timeControlsVisible());
        QVERIFY(picker.pickerTrigger()->isVisible());
    }

    void editingTheFieldReportsTheDate()
    {
        FakeClock clock(march14);
        PdDatePicker picker(clock);
        picker.setDisplayFormat("yyyy-MM-dd");
        picker.updateDateValue(march14);
        QSignalSpy chosen(&picker, &PdDatePicker::dateSelected);
        picker.show();
        picker.setFocus();
        picker.setSelectedSection(QDateTimeEdit::DaySection);
        // Up on the day section steps 14 to 15. A change made by the user is reported once.
        QTest::keyClick(&picker, Qt::Key_Up);
        QCOMPARE(picker.date(), QDate(2016, 3, 15));
        QCOMPARE(chosen.count(), 1);
        // Set in code: nothing reported.
        picker.updateDateValue(march14);
        QCOMPARE(chosen.count(), 1);
    }
};

QTEST_MAIN(tst_DatePicker)
#include "tst_DatePicker.moc"
