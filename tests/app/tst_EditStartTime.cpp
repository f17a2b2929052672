/*
 * Tests the dialog that moves the running activity's start time, run against a fake clock fixed at
 * 9:00 on 14 March 2016. The cases cover the earliest and latest start the dialog allows, how a
 * chosen time is clamped into that range, that a dialog given a parent becomes a window-modal
 * window, and how its two buttons set the dialog result.
 */
#include "app/window/EditActivityStartTimeWindowController.h"
#include "platform/fakes/FakeClock.h"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTest>

// The sheet that moves the running activity's start.
class TestEditStartTime : public QObject
{
    Q_OBJECT

private:
    // Every case gives the fake clock this instant, so each expected bound is an exact offset from
    // it.
    const QDateTime now{QDate(2016, 3, 14), QTime(9, 0, 0)};

private Q_SLOTS:
    // The earliest allowed start is whichever is earlier: 24 hours before now, or the activity's
    // own start. A start 2 hours ago still gives 24 hours back, while a start 30 hours ago makes
    // the start itself the earliest value.
    void limits_data()
    {
        QTest::addColumn<qint64>("startedSecsAgo");
        QTest::addColumn<qint64>("earliestSecsAgo");
        QTest::newRow("started two hours ago: back to 24 hours") << qint64(7200) << qint64(86400);
        QTest::newRow("started exactly 24 hours ago") << qint64(86400) << qint64(86400);
        QTest::newRow("started 30 hours ago: its own start") << qint64(30 * 3600) << qint64(30 * 3600);
        QTest::newRow("started 100 hours ago") << qint64(100 * 3600) << qint64(100 * 3600);
    }
    void limits()
    {
        QFETCH(qint64, startedSecsAgo);
        QFETCH(qint64, earliestSecsAgo);
        FakeClock clock(now);
        const QDateTime timeFrom = now.addSecs(-startedSecsAgo);
        EditActivityStartTimeWindowController sheet(timeFrom, clock);

        QCOMPARE(sheet.minDate(), now.addSecs(-earliestSecsAgo));
        // An activity lasts at least one second, so the start stays a second before now.
        QCOMPARE(sheet.maxDate(), now.addSecs(-1));
        QCOMPARE(sheet.startTime(), timeFrom);
        // The label formats the earliest start with the default locale's short format, so the
        // expected text is built the same way.
        QCOMPARE(sheet.minDateText(),
                 QStringLiteral("min date: ") +
                     QLocale().toString(now.addSecs(-earliestSecsAgo), QLocale::ShortFormat));
    }

    // The activity started one hour ago, so the range runs from 24 hours ago to one second before
    // now. Three days back is clamped to the lower end and ten minutes ahead to the upper end.
    void pickerStaysWithinLimits()
    {
        FakeClock clock(now);
        EditActivityStartTimeWindowController sheet(now.addSecs(-3600), clock);
        sheet.setStartTime(now.addDays(-3));
        QCOMPARE(sheet.startTime(), now.addSecs(-86400));
        sheet.setStartTime(now.addSecs(600));
        QCOMPARE(sheet.startTime(), now.addSecs(-1));
    }

    void sheetOfTheMainWindow()
    {
        FakeClock clock(now);
        QWidget window;
        EditActivityStartTimeWindowController sheet(now.addSecs(-3600), clock, &window);
        // With the window as its parent, the dialog is window-modal and is still a top-level
        // window.
        QCOMPARE(sheet.windowModality(), Qt::WindowModal);
        QVERIFY(sheet.isWindow());
    }

    void setAcceptsChosenTimeAndCancelRejects()
    {
        FakeClock clock(now);
        {
            EditActivityStartTimeWindowController sheet(now.addSecs(-3600), clock);
            sheet.setStartTime(now.addSecs(-5400));
            // The first button in the box is clicked as the accept button. The chosen start, 90
            // minutes back, must survive the accept.
            sheet.findChild<QDialogButtonBox *>()->buttons().first()->click();
            QCOMPARE(sheet.result(), int(QDialog::Accepted));
            QCOMPARE(sheet.startTime(), now.addSecs(-5400));
        }
        {
            EditActivityStartTimeWindowController sheet(now.addSecs(-3600), clock);
            // This case uses a fresh dialog so that the cancel result does not depend on the
            // accepted one.
            sheet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
            QCOMPARE(sheet.result(), int(QDialog::Rejected));
        }
    }
};

QTEST_MAIN(TestEditStartTime)
#include "tst_EditStartTime.moc"
