/*
 * Drives a report window controller over a real store and a settings file of its own, and checks
 * what the user sees: the period segments and arrows, search patterns, the status filter, totals,
 * copy and export, the header menu, saved layout, requeries after saves and accessible names. Each
 * test builds a Fixture whose clock stands at noon on Wednesday 16 March 2016. It saves activities
 * first, then opens the window, works its widgets and compares the listed row texts, which come
 * newest first. Before every test, init resets TestHome.
 */
#include "ReportWindowProbe.h"
#include "StoreFixture.h"
#include "TestHome.h"
#include "core/entities/Activity.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "reports/PdDatePicker.h"
#include "reports/ReportColumns.h"
#include "reports/ReportPeriodControl.h"
#include "reports/ReportPeriodNavigation.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"
#include "reports/StoreChangeWatcher.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace ReportPeriodNavigation;

namespace {

// All test times fall in 2016, a leap year, so February ends on the 29th; for example local(3, 16,
// 12) is noon on Wednesday 16 March.
QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2016, month, day), QTime(hour, minute));
}

// A real store, the user's settings in a file of their own and a report window over both.
class Fixture
{
public:
    // Members are built in declaration order, and that order matters: settingsFile needs
    // store.folder(), and settings keeps a pointer to settingsFile, so the store must come first
    // and the file must outlive the settings.
    explicit Fixture(const QDateTime &now = local(3, 16, 12)) // a Wednesday
        : store(now)
        , settingsFile(store.folder() + QStringLiteral("/Pendulo.conf"), QSettings::IniFormat)
        , settings(&settingsFile)
    {}

    // Each call builds a new controller and destroys the one held before. WA_DeleteOnClose is
    // turned off so that close() leaves the object alone; the unique_ptr owns and deletes it,
    // which layoutSurvivesReopening needs when it closes a window and opens another.
    ReportWindowController &open()
    {
        window = std::make_unique<ReportWindowController>(store.context(), settings, store.clock());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return *window;
    }

    // Saves the whole context, not just the new activity, so activities made earlier with
    // makeActivity are written too. A failed save only logs a warning, and the test then fails on
    // a later comparison instead.
    Activity *save(const QString &text, const QDateTime &from, const QDateTime &to, bool invoiced = false)
    {
        Activity *activity = StoreFixture::makeActivity(store.context(), text, from, to);
        activity->setInvoiced(invoiced);
        const PdError error = store.context().save().error();
        if (error)
            qWarning("Saving failed: %s", qPrintable(error.toString()));
        return activity;
    }

    // Returns the row texts in model order, which is the order shown; open() must have been
    // called, since window is empty before.
    QStringList listed() const
    {
        QStringList texts;
        for (const ReportRow &row : window->model()->rows())
            texts.append(row.text);
        return texts;
    }

    void select(const QList<int> &rows) { ReportWindowProbe::selectRows(*window, rows); }

    StoreFixture store;
    QSettings settingsFile;
    PdSettings settings;
    std::unique_ptr<ReportWindowController> window;
};

// Sets the picker's date before clicking the segment, so the query the click starts already uses
// the new date; the time of day is fixed at noon.
void choosePeriod(ReportWindowController &window, int segment, QDate date)
{
    window.datePicker()->updateDateValue(QDateTime(date, QTime(12, 0)));
    window.periodControl()->segmentButton(segment)->click();
}

} // namespace

class tst_ReportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so no test sees the store
    // or settings of another.
    void init() { TestHome::reset(); }

    // "last week" (10 March) ends before the week's Sunday 13 March and is left out. Wednesday's
    // activity is invoiced, so it alone carries the Invoiced tag; 08:00 to 09:00 shows as
    // 01:00:00.
    void opensOnTheWeekNewestFirst()
    {
        Fixture f;
        f.save("last week", local(3, 10, 9), local(3, 10, 10));
        f.save("monday", local(3, 14, 9), local(3, 14, 10));
        f.save("wednesday", local(3, 16, 8), local(3, 16, 9), true);
        ReportWindowController &window = f.open();
        QCOMPARE(window.periodControl()->selectedSegment(), int(WeekSegment));
        QCOMPARE(window.datePicker()->date(), QDate(2016, 3, 16));
        QCOMPARE(f.listed(), QStringList({"wednesday", "monday"}));
        QCOMPARE(window.filterStatus(), 0);
        const QModelIndex text = window.model()->index(0, ReportColumns::Text);
        QCOMPARE(text.data(ReportTableModel::ActivityTagsRole).toStringList(), QStringList{"Invoiced"});
        QCOMPARE(window.model()->index(1, ReportColumns::Text).data(ReportTableModel::ActivityTagsRole),
                 QVariant(QStringList()));
        QCOMPARE(window.model()->index(0, ReportColumns::Duration).data().toString(), "01:00:00");
    }

    // From these rows the rule follows: an activity is listed when it starts before the period's
    // end and ends at or after its start. An end touching the start counts; a start touching the
    // end does not.
    void periodBounds_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<bool>("listed");

        const QDate wednesday(2016, 3, 16);
        // The week of Wednesday 16 March runs from Sunday 13 March (en_US) to Sunday 20 March.
        QTest::newRow("week: ends exactly at its start")
            << int(WeekSegment) << wednesday << local(3, 12, 23) << local(3, 13, 0) << true;
        QTest::newRow("week: starts before it, ends inside")
            << int(WeekSegment) << wednesday << local(3, 12, 20) << local(3, 13, 1) << true;
        QTest::newRow("week: starts exactly at its end")
            << int(WeekSegment) << wednesday << local(3, 20, 0) << local(3, 20, 1) << false;
        QTest::newRow("week: ends just before it")
            << int(WeekSegment) << wednesday << local(3, 12, 22) << local(3, 12, 23, 59) << false;
        // For Wednesday's day, 15 March 23:00 to 16 March 00:00 ends exactly at the day's start,
        // so it is listed.
        QTest::newRow("day: ends at midnight")
            << int(DaySegment) << wednesday << local(3, 15, 23) << local(3, 16, 0) << true;
        QTest::newRow("day: starts at the next midnight")
            << int(DaySegment) << wednesday << local(3, 17, 0) << local(3, 17, 1) << false;
        // February 2016 has 29 days, so 23:59 on the 29th lies inside it, and an end at 1 March
        // 00:00 touches its end from within.
        QTest::newRow("month: last minute of February")
            << int(MonthSegment) << QDate(2016, 2, 10) << local(2, 29, 23, 59) << local(3, 1, 0) << true;
        QTest::newRow("month: first of the next month")
            << int(MonthSegment) << QDate(2016, 2, 10) << local(3, 1, 0) << local(3, 1, 1) << false;
        // The All segment ignores the picker's date, so an activity from 2001 is still listed.
        QTest::newRow("all: years ago")
            << int(AllSegment) << wednesday << QDateTime(QDate(2001, 1, 1), QTime(9, 0))
            << QDateTime(QDate(2001, 1, 1), QTime(10, 0)) << true;
    }

    // A single "probe" activity is listed or not according to the row; the segment must also stay
    // selected after the date change.
    void periodBounds()
    {
        QFETCH(int, segment);
        QFETCH(QDate, date);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(bool, listed);
        Fixture f;
        f.save("probe", from, to);
        ReportWindowController &window = f.open();
        choosePeriod(window, segment, date);
        QCOMPARE(window.periodControl()->selectedSegment(), segment);
        QCOMPARE(f.listed(), listed ? QStringList{"probe"} : QStringList());
    }

    // Month steps keep the day but clamp it to the target month: 31 January plus one month is 29
    // February, 31 March minus one is 29 February, and 15 December goes to 15 January 2017. A week
    // step moves seven days (2 March back to 24 February); All does not move the date.
    void arrowsMoveByThePeriod_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QDate>("expected");

        QTest::newRow("month after 31 January")
            << int(MonthSegment) << QDate(2016, 1, 31) << int(Next) << QDate(2016, 2, 29);
        QTest::newRow("month before 31 March")
            << int(MonthSegment) << QDate(2016, 3, 31) << int(Previous) << QDate(2016, 2, 29);
        QTest::newRow("month over the year")
            << int(MonthSegment) << QDate(2016, 12, 15) << int(Next) << QDate(2017, 1, 15);
        QTest::newRow("week back") << int(WeekSegment) << QDate(2016, 3, 2) << int(Previous)
                                   << QDate(2016, 2, 24);
        QTest::newRow("day forward") << int(DaySegment) << QDate(2016, 2, 28) << int(Next)
                                     << QDate(2016, 2, 29);
        QTest::newRow("all stays") << int(AllSegment) << QDate(2016, 3, 16) << int(Next)
                                   << QDate(2016, 3, 16);
    }

    // Next and Previous are reached through segmentButton like the segments, so the arrow's index
    // is looked up the same way.
    void arrowsMoveByThePeriod()
    {
        QFETCH(int, segment);
        QFETCH(QDate, start);
        QFETCH(int, arrow);
        QFETCH(QDate, expected);
        Fixture f;
        ReportWindowController &window = f.open();
        choosePeriod(window, segment, start);
        window.periodControl()->segmentButton(arrow)->click();
        QCOMPARE(window.datePicker()->date(), expected);
        // The arrows never stay selected.
        QCOMPARE(window.periodControl()->selectedSegment(), segment);
    }

    // A mouse click toggles and clicks; assistive technologies only toggle. Each choice counts once;
    // choosing in code counts not at all.
    void periodControlReportsEachChoiceOnce()
    {
        // The control is tested alone, without a window or store.
        ReportPeriodControl control;
        QSignalSpy reported(&control, &ReportPeriodControl::segmentClicked);
        // Choosing in code emits nothing, so the count is still zero afterwards.
        control.setSelectedSegment(WeekSegment);
        QCOMPARE(reported.count(), 0);
        control.segmentButton(MonthSegment)->click();
        // Clicking the segment already selected is still reported, so the window can query again.
        control.segmentButton(MonthSegment)->click(); // again: still a query
        // A toggle without a click, as assistive technologies send, must be reported once as well;
        // a mouse click both toggles and clicks yet also yields one report.
        control.segmentButton(AllSegment)->toggle();
        control.segmentButton(Next)->click();
        QCOMPARE(reported.count(), 4);
        QCOMPARE(reported.at(0).first().toInt(), int(MonthSegment));
        QCOMPARE(reported.at(1).first().toInt(), int(MonthSegment));
        QCOMPARE(reported.at(2).first().toInt(), int(AllSegment));
        QCOMPARE(reported.at(3).first().toInt(), int(Next));
        // The Next click is reported, but the selection stays on All because arrows are never
        // selected.
        QCOMPARE(control.selectedSegment(), int(AllSegment));
    }

    // Checks the rows and not only the date: after Next from 31 January, only the 29 February
    // activity is listed, not the one on 1 March.
    void nextMonthAfter31JanuaryListsFebruary()
    {
        Fixture f;
        f.save("january", local(1, 31, 9), local(1, 31, 10));
        f.save("february", local(2, 29, 9), local(2, 29, 10));
        f.save("march", local(3, 1, 9), local(3, 1, 10));
        ReportWindowController &window = f.open();
        choosePeriod(window, MonthSegment, QDate(2016, 1, 31));
        QCOMPARE(f.listed(), QStringList{"january"});
        window.periodControl()->segmentButton(Next)->click();
        QCOMPARE(f.listed(), QStringList{"february"});
    }

    // Matching ignores letter case and finds the text anywhere, so "net" also finds "network". "?"
    // stands for one character, so "n?t" adds "nut"; "*" stands for any run, so "n*k" finds only
    // "network". Expected lists are newest first: network 13:00, NET 11:00, Net 09:00, nut 07:00.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("any letter case") << "net" << QStringList({"network", "NET", "Net"});
        QTest::newRow("question mark") << "n?t" << QStringList({"network", "NET", "Net", "nut"});
        QTest::newRow("star") << "n*k" << QStringList({"network"});
        QTest::newRow("nothing") << "zzz" << QStringList();
    }

    // The list is compared right after setText, with no event loop turn, so typing filters at
    // once.
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Fixture f;
        f.save("Net", local(3, 14, 9), local(3, 14, 10));
        f.save("NET", local(3, 14, 11), local(3, 14, 12));
        f.save("network", local(3, 14, 13), local(3, 14, 14));
        f.save("nut", local(3, 14, 7), local(3, 14, 8));
        ReportWindowController &window = f.open();
        window.searchField()->setText(text);
        QCOMPARE(f.listed(), expected);
    }

    // The January activity contains "network" but lies outside the week, so nothing is listed at
    // first. Hiding the bar stores false in the settings, switches to All and clears the search,
    // so both rows return, newest first.
    void hiddenPeriodBarDropsPeriodAndSearch()
    {
        Fixture f;
        f.save("old network", local(1, 4, 9), local(1, 4, 10));
        f.save("this week", local(3, 14, 9), local(3, 14, 10));
        ReportWindowController &window = f.open();
        window.searchField()->setText("network");
        QCOMPARE(f.listed(), QStringList());
        window.toggleFilterToolbarShown();
        QVERIFY(!window.isFilterToolbarShown());
        QVERIFY(!f.settings.reportFilterToolbarVisible());
        QCOMPARE(window.periodControl()->selectedSegment(), int(AllSegment));
        QCOMPARE(window.searchField()->text(), QString());
        QCOMPARE(f.listed(), QStringList({"this week", "old network"}));

        // Only the pop-up search bar filters now, and only while it is shown.
        window.find();
        QVERIFY(window.isPopupSearchShown());
        window.popupSearchField()->setText("week");
        QCOMPARE(f.listed(), QStringList{"this week"});
        window.togglePopupSearch();
        QCOMPARE(f.listed(), QStringList({"this week", "old network"}));
        // Showing the period bar hides the pop-up search bar.
        window.togglePopupSearch();
        window.toggleFilterToolbarShown();
        QVERIFY(!window.isPopupSearchShown());
    }

    // Rows come newest first: row 0 "half again" (30 min), row 1 "two and a half" (150 min), row 2
    // "half" (30 min), 210 min in all. One selected row shows only the full total. Rows 0 and 2
    // give 60 min, hence "01:00:00 / 03:30:00". In minutes, rows 0 and 1 give 30 + 150 = 180 of
    // 210. Format 2 shows decimal hours with four places, 3.5000.
    void totals_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("label");
        QTest::newRow("none selected") << QList<int>() << 0 << "Total: 03:30:00";
        QTest::newRow("one selected") << QList<int>{1} << 0 << "Total: 03:30:00";
        QTest::newRow("two selected") << QList<int>{0, 2} << 0 << "Total: 01:00:00 / 03:30:00";
        QTest::newRow("two selected, minutes") << QList<int>{0, 1} << 1 << "Total: 180 / 210";
        QTest::newRow("decimal hours") << QList<int>() << 2 << "Total: 3.5000";
    }

    // The format is set before selecting, so the label shown after the selection already uses it.
    void totals()
    {
        QFETCH(QList<int>, selected);
        QFETCH(int, format);
        QFETCH(QString, label);
        Fixture f;
        f.save("half", local(3, 14, 9), local(3, 14, 9, 30));
        f.save("two and a half", local(3, 14, 10), local(3, 14, 12, 30));
        f.save("half again", local(3, 14, 13), local(3, 14, 13, 30));
        ReportWindowController &window = f.open();
        window.setDurationFormat(format);
        f.select(selected);
        QCOMPARE(window.totalsLabel()->text(), label);
    }

    // With no rows the label still shows a zero total, and totalSeconds holds 0 rather than being
    // empty.
    void emptyListShowsAZeroTotal()
    {
        Fixture f;
        ReportWindowController &window = f.open();
        QCOMPARE(window.totalsLabel()->text(), "Total: 00:00:00");
        QCOMPARE(window.totalSeconds(), std::optional<double>(0));
    }

    void ctrlICyclesTheStatus()
    {
        Fixture f;
        f.save("billed", local(3, 14, 9), local(3, 14, 10), true);
        f.save("open", local(3, 14, 11), local(3, 14, 12));
        ReportWindowController &window = f.open();
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const QList<QPair<int, QStringList>> steps = {
            {1, {"billed"}}, {2, {"open"}}, {0, {"open", "billed"}}};
        for (const auto &[status, listed] : steps) {
            QTest::keyClick(&window, Qt::Key_I, Qt::ControlModifier);
            QCOMPARE(window.filterStatus(), status);
            QCOMPARE(window.filterStatusButton()->currentData().toInt(), status);
            QCOMPARE(f.listed(), listed);
        }
    }

    // After the Tasks column is hidden, the copied plain text still has every column, tab
    // separated, one line per row, each ending in a newline. The # words appear sorted and joined
    // as "mail, sales", and "Call @Acme" has none, hence the empty field between two tabs. From
    // and To are read back from the model, so the test does not rely on a date format. An RTF
    // version with table cells is copied as well.
    void copyIncludesHiddenColumns()
    {
        Fixture f;
        f.save("Write offer @Acme #sales #mail", local(3, 14, 9), local(3, 14, 10));
        f.save("Call @Acme", local(3, 14, 11), local(3, 14, 11, 30));
        ReportWindowController &window = f.open();
        // headerMenuTag gives the menu tag of a column; the test dereferences it, so a tag is
        // expected for Tasks.
        window.onToggleActivityColumn(*ReportColumns::headerMenuTag(ReportColumns::Tasks));
        QVERIFY(window.tableView()->horizontalHeader()->isSectionHidden(ReportColumns::Tasks));
        f.select({0, 1});
        window.tableView()->setFocus();
        window.copy();
        const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
        QVERIFY(copied);
        const QString from0 = window.model()->cellText(0, ReportColumns::From);
        const QString to1 = window.model()->cellText(1, ReportColumns::To);
        QCOMPARE(copied->text(),
                 QStringLiteral("%1\t%2\t00:30:00\tAcme\t\tCall @Acme\n")
                         .arg(from0, window.model()->cellText(0, ReportColumns::To)) +
                     QStringLiteral("%1\t%2\t01:00:00\tAcme\tmail, sales\tWrite offer @Acme #sales #mail\n")
                         .arg(window.model()->cellText(1, ReportColumns::From), to1));
        const QByteArray rtf = copied->data(QStringLiteral("text/rtf"));
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY(rtf.contains("mail, sales\\cell"));
    }

    // Row 2 is "first", the oldest. The chooser always answers export.xml with format 1, and
    // counts its calls. Right-clicking row 2 while row 0 is selected makes the menu act on row 2
    // alone, so the file holds one activity element, and format 1 is stored as the export default.
    void rightClickOnUnselectedRowExportsThatRowAlone()
    {
        Fixture f;
        f.save("first", local(3, 14, 9), local(3, 14, 10));
        f.save("second", local(3, 14, 11), local(3, 14, 12));
        f.save("third", local(3, 14, 13), local(3, 14, 14));
        ReportWindowController &window = f.open();
        window.resize(900, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        f.select({0});
        const QString file = f.store.folder() + "/export.xml";
        int chooserCalls = 0;
        window.setExportFileChooser([&](int) {
            ++chooserCalls;
            return std::optional<ReportWindowController::ExportTarget>({file, 1});
        });
        QTableView *table = window.tableView();
        window.showTableMenu(table->visualRect(table->model()->index(2, 0)).center());
        QCOMPARE(window.selectedRows(), QList<int>{2});
        window.action("exportSelected")->trigger();
        window.tableMenu()->hide();
        QCOMPARE(chooserCalls, 1);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray xml = written.readAll();
        QCOMPARE(xml.count("<activity "), 1);
        QVERIFY(xml.contains(">first</activity>"));
        QCOMPARE(f.settings.defaultActivityExportFormat(), 1);
        // Afterwards the selection counts again.
        QTRY_COMPARE(window.selectedRows(), QList<int>{0});
    }

    // The target lies in a folder that does not exist, with format 0, so writing the CSV fails.
    // The alert is a child of the window, found by its object name once exportAll has returned.
    void exportErrorShowsAnAlert()
    {
        Fixture f;
        f.save("first", local(3, 14, 9), local(3, 14, 10));
        ReportWindowController &window = f.open();
        window.show();
        window.setExportFileChooser([&](int) {
            return std::optional<ReportWindowController::ExportTarget>(
                {f.store.folder() + "/missing/folder/out.csv", 0});
        });
        window.exportAll();
        auto *alert = window.findChild<QMessageBox *>("exportErrorAlert");
        QVERIFY(alert);
        QCOMPARE(alert->text(), "Export error!");
        QCOMPARE(alert->informativeText(), "Failed to write CSV data to file!");
        QCOMPARE(alert->buttons().size(), 1);
        QCOMPARE(alert->buttons().first()->text(), "Ok");
        // The chosen format stays stored.
        QCOMPARE(f.settings.defaultActivityExportFormat(), 0);
    }

    // Menu items are found by the int in their data. Tags 30 to 34 are the column items, all
    // checked at first. Tag 31 toggles the To column, and updateHeaderMenu refreshes the checks.
    // Tag 40 holds the duration format submenu, where 41 is checked at first and 43 stores format
    // 2.
    void headerMenuShowsColumnsAndFormat()
    {
        Fixture f;
        ReportWindowController &window = f.open();
        auto item = [&](QMenu *menu, int tag) -> QAction * {
            for (QAction *action : menu->actions())
                if (action->data().toInt() == tag)
                    return action;
            return nullptr;
        };
        QMenu *header = window.headerMenu();
        for (int tag = 30; tag <= 34; ++tag)
            QVERIFY2(item(header, tag) && item(header, tag)->isChecked(), qPrintable(QString::number(tag)));
        item(header, 31)->trigger();
        QVERIFY(window.tableView()->horizontalHeader()->isSectionHidden(ReportColumns::To));
        window.updateHeaderMenu();
        QVERIFY(!item(header, 31)->isChecked());

        QMenu *formats = item(header, 40)->menu();
        QVERIFY(formats);
        QVERIFY(item(formats, 41)->isChecked());
        item(formats, 43)->trigger();
        QCOMPARE(f.settings.reportDurationFormat(), 2);
        QVERIFY(item(formats, 43)->isChecked() && !item(formats, 41)->isChecked());
        // The store is empty, so there is no row 0, yet the Duration header keeps its title after
        // the format change.
        QCOMPARE(window.model()->index(0, 0).isValid(), false);
        QCOMPARE(window.model()->headerData(ReportColumns::Duration, Qt::Horizontal).toString(), "Duration");
    }

    // The first window changes a column width, moves Text to the first visual place, hides From,
    // flips the filter's shown state, sets the splitter's sizes and closes. The settings checked
    // right after show that closing writes the layout. The second open() replaces that window and
    // must restore all of it.
    void layoutSurvivesReopening()
    {
        Fixture f;
        const bool filterBarShown = f.settings.reportFilterVisible();
        {
            ReportWindowController &window = f.open();
            QCOMPARE(window.isFilterShown(), filterBarShown);
            window.resize(1000, 600);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QHeaderView *header = window.tableView()->horizontalHeader();
            header->resizeSection(ReportColumns::Project, 211);
            header->moveSection(header->visualIndex(ReportColumns::Text), 0);
            window.onToggleActivityColumn(*ReportColumns::headerMenuTag(ReportColumns::From));
            window.toggleFilterShown();
            window.splitView()->setSizes({233, 700});
            window.close();
        }
        QCOMPARE(f.settings.reportFilterVisible(), !filterBarShown);
        QCOMPARE(f.settings.reportWindowSidebarWidth(), 233.0);
        QVERIFY(!f.settings.reportWindowSidebarCollapsed());

        ReportWindowController &window = f.open();
        QHeaderView *header = window.tableView()->horizontalHeader();
        QCOMPARE(header->sectionSize(ReportColumns::Project), 211);
        QCOMPARE(header->visualIndex(ReportColumns::Text), 0);
        QVERIFY(header->isSectionHidden(ReportColumns::From));
        QCOMPARE(window.isFilterShown(), !filterBarShown);
        // The copy keeps the table's order.
        f.save("moved", local(3, 14, 9), local(3, 14, 10));
        // The store was empty, so the saved activity is the only row; it may arrive only after the
        // event loop turns, hence QTRY.
        QTRY_COMPARE(window.model()->rowCount(), 1);
        f.select({0});
        window.copy();
        // Text was moved to the first visual place, and the copied line starts with it, so copying
        // follows the visual column order.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("moved\t"));
    }

    // A save in this process reaches the list only after the event loop turns. Afterwards the
    // selection stays with "first", which moves from row 0 to row 1 once "second" is listed above
    // it.
    void requeriesAfterSavesHereAndElsewhere()
    {
        Fixture f;
        f.save("first", local(3, 14, 9), local(3, 14, 10));
        ReportWindowController &window = f.open();
        f.select({0});

        // A save of this process: seen after the event loop turns, not inside the save.
        f.save("second", local(3, 15, 9), local(3, 15, 10));
        QCOMPARE(f.listed(), QStringList{"first"});
        QTRY_COMPARE(f.listed(), QStringList({"second", "first"}));
        // The selection follows its activity.
        QCOMPARE(window.selectedRows(), QList<int>{1});

        // Another connection to the file (as another process has): found by the data-version check.
        {
            PdError error;
            // A second ObjectStore on the same file path saves there, and is destroyed when the
            // block ends.
            std::unique_ptr<ObjectStore> other =
                ObjectStore::open(f.store.path(), f.store.clock()).valueReportingTo(&error);
            QVERIFY(other);
            StoreFixture::saveActivity(other->mainContext(), "from elsewhere", local(3, 16, 9),
                                       local(3, 16, 10));
        }
        QCoreApplication::processEvents();
        // Calls the data-version check directly rather than waiting for the watcher to run it on
        // its own.
        window.storeWatcher()->checkDataVersion();
        QTRY_COMPARE(f.listed(), QStringList({"from elsewhere", "second", "first"}));
    }

    // Saves of listed activities through the window's own context (the running activity's end moving
    // forward every half minute) update their rows alone; anything that may move a row or take it out
    // of the list queries again.
    void updatesOfListedActivities_data()
    {
        // "running" (09:00 to 10:00) and "earlier" (07:00 to 08:00) both contain "r". Ending at
        // 10:30 gives 90 + 60 min, 02:30:00. Invoicing leaves both rows, and the total stays
        // 02:00:00. "finished" has no "r", so the row drops out. Starting at 06:00 gives 240 + 60
        // min and puts "earlier" first, as it now started later. 1 March lies outside the week of
        // 13 to 20 March.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("total");
        QTest::newRow("end moves on")
            << "end" << QStringList({"running", "earlier"}) << true << "Total: 02:30:00";
        QTest::newRow("invoiced, all listed")
            << "invoice" << QStringList({"running", "earlier"}) << true << "Total: 02:00:00";
        QTest::newRow("text no longer found")
            << "text" << QStringList{"earlier"} << false << "Total: 01:00:00";
        QTest::newRow("start moves, order anew")
            << "start" << QStringList({"earlier", "running"}) << false << "Total: 05:00:00";
        QTest::newRow("moved out of the week")
            << "out" << QStringList{"earlier"} << false << "Total: 01:00:00";
    }

    void updatesOfListedActivities()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, listed);
        QFETCH(bool, inPlace);
        QFETCH(QString, total);
        Fixture f;
        Activity *running = f.save("running", local(3, 15, 9), local(3, 15, 10));
        f.save("earlier", local(3, 15, 7), local(3, 15, 8));
        ReportWindowController &window = f.open();
        window.searchField()->setText("r");
        QCOMPARE(f.listed(), QStringList({"running", "earlier"}));
        // Counting model resets tells a row update in place (no reset) from a new query (one
        // reset).
        QSignalSpy resets(window.model(), &QAbstractItemModel::modelReset);

        if (change == u"end")
            running->setTimeTo(local(3, 15, 10, 30));
        else if (change == u"invoice")
            running->setInvoiced(true);
        else if (change == u"text")
            running->setText("finished");
        else if (change == u"start")
            running->setTimeFrom(local(3, 15, 6));
        else if (change == u"out")
            running->setTimeFrom(local(3, 1, 9)), running->setTimeTo(local(3, 1, 10));
        // Three turns of the event loop cover the announcement of the save and the refresh that
        // follows it.
        QVERIFY(f.store.context().save());
        // The save is announced, then the window refreshes, each on a later turn of the event loop.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(window.totalsLabel()->text(), total);
        QCOMPARE(f.listed(), listed);
        QCOMPARE(resets.count(), inPlace ? 0 : 1);
        if (change == u"invoice")
            QCOMPARE(window.model()->index(0, ReportColumns::Text).data(ReportTableModel::ActivityTagsRole),
                     QVariant(QStringList{"Invoiced"}));
    }

    // Eighty five-minute activities start every ten minutes from 14 March 00:00; the last starts
    // at 13:10. Listed newest first, row 40 is "activity 39", and that row is scrolled to the top.
    void requeryAfterAStoreChangeKeepsTheScrollPosition()
    {
        Fixture f;
        for (int i = 0; i < 80; ++i)
            StoreFixture::makeActivity(f.store.context(), QStringLiteral("activity %1").arg(i),
                                       local(3, 14, 0).addSecs(i * 600),
                                       local(3, 14, 0).addSecs(i * 600 + 300));
        QVERIFY(f.store.context().save());
        ReportWindowController &window = f.open();
        window.resize(900, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTableView *table = window.tableView();
        table->scrollTo(window.model()->index(40, 0), QAbstractItemView::PositionAtTop);
        const QString top =
            table->indexAt(QPoint(0, 0)).siblingAtColumn(ReportColumns::Text).data().toString();
        QCOMPARE(top, "activity 39");

        // A newer activity arrives at the top of the list; the rows in view stay.
        f.save("newest", local(3, 15, 9), local(3, 15, 10));
        // The new activity enters at row 0 and pushes every row down by one, yet the view must
        // still show "activity 39" at the top.
        QTRY_COMPARE(window.model()->rowCount(), 81);
        QCOMPARE(table->indexAt(QPoint(0, 0)).siblingAtColumn(ReportColumns::Text).data().toString(), top);
        // A new period starts at the top.
        window.periodControl()->segmentButton(AllSegment)->click();
        // Choosing another period is not a store change, so the view scrolls back to row 0.
        QCOMPARE(table->indexAt(QPoint(0, 0)).row(), 0);
    }

    // K moves the selection up and J down, and neither goes past the ends: K on row 0 and J on the
    // last of the two rows leave it where it is.
    void jAndKMoveTheSelection()
    {
        Fixture f;
        f.save("a", local(3, 14, 9), local(3, 14, 10));
        f.save("b", local(3, 14, 11), local(3, 14, 12));
        ReportWindowController &window = f.open();
        QTableView *table = window.tableView();
        f.select({0});
        QTest::keyClick(table, Qt::Key_K);
        QCOMPARE(window.selectedRows(), QList<int>{0});
        QTest::keyClick(table, Qt::Key_J);
        QCOMPARE(window.selectedRows(), QList<int>{1});
        QTest::keyClick(table, Qt::Key_J);
        QCOMPARE(window.selectedRows(), QList<int>{1});
    }

    // Every widget that takes focus, and every button, needs an accessible name; a label may
    // instead have non-empty text. Skipped are scroll bars, parts inside spin boxes and line
    // edits, menus, headers, the table's corner button and widgets whose object names start with
    // "qt_". On failure the message gives the class and object name.
    void everyControlHasAnAccessibleName()
    {
        Fixture f;
        ReportWindowController &window = f.open();
        const QList<QWidget *> widgets = window.findChildren<QWidget *>();
        for (QWidget *widget : widgets) {
            const bool control =
                widget->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(widget);
            if (!control || widget->inherits("QScrollBar") ||
                widget->parentWidget()->inherits("QAbstractSpinBox") || widget->inherits("QMenu") ||
                widget->inherits("QHeaderView") || widget->inherits("QTableCornerButton") ||
                widget->objectName().startsWith("qt_") || widget->parentWidget()->inherits("QLineEdit"))
                continue;
            const auto *label = qobject_cast<QLabel *>(widget);
            QVERIFY2(!widget->accessibleName().isEmpty() || (label && !label->text().isEmpty()),
                     qPrintable(QStringLiteral("%1 %2").arg(widget->metaObject()->className(),
                                                            widget->objectName())));
        }
    }
};

// Generates main, which creates the application object that widgets and the clipboard need and
// runs each private slot as a test. The class is declared in this .cpp file, so its moc output is
// included right after.
QTEST_MAIN(tst_ReportWindow)
#include "tst_ReportWindow.moc"
