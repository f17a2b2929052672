/*
 * Exercises the report window's sidebar of projects and tasks against a real store. It covers
 * which entries are listed, how ticking narrows the report, dynamic items per period, edit mode
 * for visibility, ordering by drag and drop, remembered expanded groups and reloading after saves
 * from other contexts. Fixture owns a StoreFixture with its clock at Wednesday 2016-03-16 noon, a
 * private INI settings file in the store folder, and the window. Its helpers read the sidebar
 * model by group and title and read the report's listed texts through ReportWindowProbe.
 * Activities saved after open() only appear once settleStoreChanges has run.
 */
#include "ReportWindowProbe.h"
#include "StoreFixture.h"
#include "TestHome.h"
#include "core/entities/Activity.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "reports/PdDatePicker.h"
#include "reports/ReportPeriodControl.h"
#include "reports/ReportPeriodNavigation.h"
#include "reports/ReportSidebarItemsManager.h"
#include "reports/ReportSidebarModel.h"
#include "reports/ReportSidebarView.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"
#include "reports/StoreChangeWatcher.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace ReportPeriodNavigation;
using Group = ReportSidebarItemsManager::Group;

namespace {

// Every time used here is on the hour in 2016, both for the clock and for activity starts.
QDateTime local(int month, int day, int hour)
{
    return QDateTime(QDate(2016, month, day), QTime(hour, 0));
}

// A real store, settings of their own and a report window over both.
class Fixture
{
public:
    // Members are built in declaration order, so the store exists before the settings path is
    // taken from its folder.
    Fixture()
        : store(local(3, 16, 12)) // a Wednesday
        , settingsFile(store.folder() + QStringLiteral("/Pendulo.conf"), QSettings::IniFormat)
        , settings(&settingsFile)
    {}

    ReportWindowController &open()
    {
        // The old window is destroyed before the new one is built, so only one window exists at a
        // time. Reopening shows what survives in settings and store.
        window.reset();
        window = std::make_unique<ReportWindowController>(store.context(), settings, store.clock());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        return *window;
    }

    // Each saved activity lasts exactly one hour from its start.
    void save(const QString &text, const QDateTime &from)
    {
        StoreFixture::saveActivity(store.context(), text, from, from.addSecs(3600));
    }

    // Valid only after open(), since window is null until then.
    ReportSidebarModel &model() const { return *window->sidebarView()->sidebarModel(); }

    // Returns the titles under the group header in model order, which is the order the sidebar
    // shows.
    QStringList entries(Group group) const
    {
        QStringList titles;
        const QModelIndex parent = model().groupIndex(group);
        for (int row = 0; row < model().rowCount(parent); ++row)
            titles.append(model().index(row, 0, parent).data().toString());
        return titles;
    }

    // Returns an invalid index when no entry has that title.
    QModelIndex entry(Group group, const QString &title) const
    {
        const QModelIndex parent = model().groupIndex(group);
        for (int row = 0; row < model().rowCount(parent); ++row) {
            if (model().index(row, 0, parent).data().toString() == title)
                return model().index(row, 0, parent);
        }
        return {};
    }

    void tick(Group group, const QString &title)
    {
        const QModelIndex index = entry(group, title);
        // A failure here returns from this helper only, but QtTest still records it, so the test
        // fails.
        QVERIFY2(index.isValid(), qPrintable(title));
        model().toggle(index);
    }

    QStringList listed() const { return ReportWindowProbe::listedTexts(*window); }

    // The stored values of the projects, read through a fresh context.
    QMap<QString, QVariant> projectPositions()
    {
        // A separate context reads what was stored rather than the window's objects in memory.
        std::unique_ptr<Context> context = store.store().newContext(false);
        QMap<QString, QVariant> positions;
        // An unset position becomes a null QVariant, which is what the order reset test expects
        // for every project.
        for (Project *project : context->fetch<Project>().value())
            positions.insert(project->name(),
                             project->position() ? QVariant(*project->position()) : QVariant());
        return positions;
    }

    QAction *sidebarItem(const QString &objectName) const
    {
        return window->sidebarMenu()->findChild<QAction *>(objectName);
    }

    // The explicit version check makes the window see saves at once. The second processEvents
    // handles whatever that check queued before the test reads the model.
    void settleStoreChanges()
    {
        // Saves are told from the event loop.
        QCoreApplication::processEvents();
        window->storeWatcher()->checkDataVersion();
        QCoreApplication::processEvents();
    }

    StoreFixture store;
    QSettings settingsFile;
    PdSettings settings;
    std::unique_ptr<ReportWindowController> window;
};

} // namespace

class tst_ReportSidebar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestHome::reset(); }

    // Names sort without regard to case: "Alpha" before "beta", "read" before "Write". A project
    // whose activities are all deleted drops out, and group headers carry the @ and # prefixes.
    void listsUsedProjectsAndTasksByName()
    {
        Fixture f;
        f.save("a @beta #Write", local(3, 14, 9));
        f.save("b @Alpha #read", local(3, 14, 11));
        // A project whose only activity is gone is not listed.
        f.save("c @gone", local(3, 14, 13));
        Context &context = f.store.context();
        // The query matches the single activity saved with that text, so constFirst picks it.
        context.deleteObject(context.fetch<Activity>({"text = ?", {"c @gone"}, {}}).value().constFirst());
        QVERIFY(context.save());
        f.open();
        QCOMPARE(f.entries(Group::Projects), QStringList({"Alpha", "beta"}));
        QCOMPARE(f.entries(Group::Tasks), QStringList({"read", "Write"}));
        QCOMPARE(f.model().groupIndex(Group::Projects).data().toString(), "@Projects");
        QCOMPARE(f.model().groupIndex(Group::Tasks).data().toString(), "#Tasks");
    }

    // Ticked projects are combined with OR, ticked tasks with OR, and the two groups with AND.
    // With P1, P2 and t1 ticked, "a" and "c" match, "b" lacks t1 and "d" is in P3. Unticking t1
    // leaves P1 or P2, so "a", "b" and "c"; "e" has no project.
    void tickingNarrowsToAnyTickedProjectWithATickedTask()
    {
        Fixture f;
        f.save("a @P1 #t1", local(3, 14, 9));
        f.save("b @P1 #t2", local(3, 14, 10));
        f.save("c @P2 #t1 #t2", local(3, 14, 11));
        f.save("d @P3 #t1", local(3, 14, 12));
        f.save("e #t1", local(3, 14, 13));
        ReportWindowController &window = f.open();
        window.show();
        // The view needs to be shown before visualRect gives a position the mouse click can hit.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // A click on the entry ticks it.
        ReportSidebarView *view = window.sidebarView();
        const QModelIndex p1 = f.entry(Group::Projects, "P1");
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(p1).center());
        QCOMPARE(f.listed(), QStringList({"a @P1 #t1", "b @P1 #t2"}));
        QCOMPARE(p1.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        f.tick(Group::Projects, "P2");
        f.tick(Group::Tasks, "t1");
        QCOMPARE(f.listed(), QStringList({"a @P1 #t1", "c @P2 #t1 #t2"}));

        // Return on the current entry unticks it.
        view->setCurrentIndex(f.entry(Group::Tasks, "t1"));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(f.listed(), QStringList({"a @P1 #t1", "b @P1 #t2", "c @P2 #t1 #t2"}));
    }

    // With dynamic items on, only entries with an activity in the current period are listed,
    // hidden projects included. A ticked entry that leaves the list is dropped from the selection
    // and stays unticked when it returns. Back in the week, both entries are unticked, so both of
    // its activities are listed again.
    void dynamicItemsFollowThePeriod()
    {
        Fixture f;
        f.save("earlier @old #t", local(2, 10, 9));
        f.save("this week @now", local(3, 14, 9));
        f.save("hidden but used @hidden", local(3, 15, 9));
        Context &context = f.store.context();
        context.projectNamed("hidden")->setVisible(false);
        QVERIFY(context.save());
        f.settings.setReportSidebarDynamicItems(true);
        ReportWindowController &window = f.open();

        // The week: only entries with an activity in it, hidden ones included.
        QCOMPARE(f.entries(Group::Projects), QStringList({"hidden", "now"}));
        QCOMPARE(f.entries(Group::Tasks), QStringList());

        // Back to February: the ticked entry of the week is gone and stays unticked afterwards.
        f.tick(Group::Projects, "now");
        QCOMPARE(f.listed(), QStringList({"this week @now"}));
        // The date is set and the change is announced in two separate calls, and the same pair is
        // repeated to return to the week.
        window.periodControl()->segmentButton(MonthSegment)->click();
        window.datePicker()->updateDateValue(local(2, 20, 12));
        window.onReportDateChanged();
        QCOMPARE(f.entries(Group::Projects), QStringList({"old"}));
        QCOMPARE(window.sidebarItemsManager()->selectedProjectIds(), QSet<ObjectId>());
        window.datePicker()->updateDateValue(local(3, 16, 12));
        window.onReportDateChanged();
        QCOMPARE(f.entries(Group::Projects), QStringList({"hidden", "now"}));
        QCOMPARE(f.entry(Group::Projects, "now").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(f.listed().size(), 2);

        // Switched off: every visible project with activities.
        window.onDynamicSidebarItems();
        QVERIFY(!f.settings.reportSidebarDynamicItems());
        QCOMPARE(f.entries(Group::Projects), QStringList({"now", "old"}));
    }

    // In edit mode every project is listed, and the check state shows visibility instead of
    // selection. Each setData writes the visible flag at once, as a separate context sees. On
    // leaving, "Other" is now hidden and its tick is lost, so the report is no longer narrowed and
    // lists all three activities.
    void hidingInEditModeAndLeavingIt()
    {
        Fixture f;
        f.save("a @Shown", local(3, 14, 9));
        f.save("b @Hidden", local(3, 14, 10));
        f.save("c @Other", local(3, 14, 11));
        Context &context = f.store.context();
        context.projectNamed("Hidden")->setVisible(false);
        QVERIFY(context.save());
        ReportWindowController &window = f.open();
        QCOMPARE(f.entries(Group::Projects), QStringList({"Other", "Shown"}));
        f.tick(Group::Projects, "Other");
        QCOMPARE(f.listed(), QStringList({"c @Other"}));

        window.onEditMode();
        QCOMPARE(f.sidebarItem("sidebarEditMode")->text(), "Done changing visible items");
        QCOMPARE(f.entries(Group::Projects), QStringList({"Hidden", "Other", "Shown"}));
        const QModelIndex hidden = f.entry(Group::Projects, "Hidden");
        QCOMPARE(hidden.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(hidden.flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(f.entry(Group::Projects, "Shown").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        // Unchecking writes the flag at once.
        QVERIFY(f.model().setData(f.entry(Group::Projects, "Other"), Qt::Unchecked, Qt::CheckStateRole));
        f.model().setData(hidden, Qt::Checked, Qt::CheckStateRole);
        std::unique_ptr<Context> reader = f.store.store().newContext(false);
        QVERIFY(!reader->projectNamed("Other")->isVisible());
        QVERIFY(reader->projectNamed("Hidden")->isVisible());

        // Leaving: the hidden entry goes, with its tick, and the report lists everything again.
        window.onEditMode();
        QCOMPARE(f.sidebarItem("sidebarEditMode")->text(), "Change visible items");
        QCOMPARE(f.entries(Group::Projects), QStringList({"Hidden", "Shown"}));
        QCOMPARE(f.listed(), QStringList({"a @Shown", "b @Hidden", "c @Other"}));
    }

    // The menu action is found by its data tag. It is disabled outside edit mode. Hiding every
    // project leaves the tasks listed, and both stored projects have visible set to 0.
    void markingAllHidesEveryRecord()
    {
        Fixture f;
        f.save("a @One #xx", local(3, 14, 9));
        f.save("b @Two #yy", local(3, 14, 10));
        ReportWindowController &window = f.open();
        QMenu *menu = window.sidebarMenu();
        const auto tagged = [menu](int tag) {
            for (QAction *item : menu->actions()) {
                if (item->data().toInt() == tag)
                    return item;
            }
            return static_cast<QAction *>(nullptr);
        };
        QVERIFY(!tagged(22)->isEnabled());
        window.onEditMode();
        QVERIFY(tagged(22)->isEnabled());
        tagged(22)->trigger(); // hide all projects
        window.onEditMode();
        QCOMPARE(f.entries(Group::Projects), QStringList());
        QCOMPARE(f.entries(Group::Tasks), QStringList({"xx", "yy"}));
        QCOMPARE(f.store.rowCount("project WHERE visible = 0"), 2);
    }

    // Dropping at row 0 under the group header moves "gamma" to the top and stores positions 0 to
    // 2. Only the projects group is marked as ordered by hand. That order survives reopening the
    // store, and a new project is appended last instead of being sorted by name.
    void dragOrdersProjectsAndSurvivesReopening()
    {
        Fixture f;
        f.save("a @alpha #tt", local(3, 14, 9));
        f.save("b @Beta", local(3, 14, 10));
        f.save("c @gamma", local(3, 14, 11));
        f.open();
        QCOMPARE(f.entries(Group::Projects), QStringList({"alpha", "Beta", "gamma"}));

        // A task cannot go among the projects, nor a project onto an entry.
        const QModelIndex projects = f.model().groupIndex(Group::Projects);
        std::unique_ptr<QMimeData> task(f.model().mimeData({f.entry(Group::Tasks, "tt")}));
        QVERIFY(task);
        // A task dragged to row 0 of the projects group is refused, and so is a project dropped
        // onto an entry, which is row -1 with that entry as parent.
        QVERIFY(!f.model().canDropMimeData(task.get(), Qt::MoveAction, 0, 0, projects));
        std::unique_ptr<QMimeData> gamma(f.model().mimeData({f.entry(Group::Projects, "gamma")}));
        QVERIFY(!f.model().canDropMimeData(gamma.get(), Qt::MoveAction, -1, -1,
                                           f.entry(Group::Projects, "alpha")));

        // The third above the first.
        QVERIFY(f.model().dropMimeData(gamma.get(), Qt::MoveAction, 0, 0, projects));
        QCOMPARE(f.entries(Group::Projects), QStringList({"gamma", "alpha", "Beta"}));
        QVERIFY(f.settings.reportSidebarProjectsOrdered());
        QVERIFY(!f.settings.reportSidebarTasksOrdered());
        QCOMPARE(f.projectPositions(), (QMap<QString, QVariant>{{"gamma", 0}, {"alpha", 1}, {"Beta", 2}}));

        // The window goes before the store is reopened, so it does not outlive the store it reads.
        f.window.reset();
        f.store.reopen();
        f.open();
        QCOMPARE(f.entries(Group::Projects), QStringList({"gamma", "alpha", "Beta"}));

        // A new project goes last while the order is by hand.
        f.save("d @delta", local(3, 14, 12));
        f.settleStoreChanges();
        QCOMPARE(f.entries(Group::Projects), QStringList({"gamma", "alpha", "Beta", "delta"}));
    }

    void resetOrderListsByNameAgain()
    {
        Fixture f;
        f.save("a @alpha", local(3, 14, 9));
        f.save("b @Beta", local(3, 14, 10));
        f.save("c @gamma", local(3, 14, 11));
        ReportWindowController &window = f.open();
        const QModelIndex projects = f.model().groupIndex(Group::Projects);
        std::unique_ptr<QMimeData> alpha(f.model().mimeData({f.entry(Group::Projects, "alpha")}));
        // Row 3 of three entries is after the last one, so "alpha" moves to the end.
        QVERIFY(f.model().dropMimeData(alpha.get(), Qt::MoveAction, 3, 0, projects));
        QCOMPARE(f.entries(Group::Projects), QStringList({"Beta", "gamma", "alpha"}));

        // The reset clears the ordered flag and every stored position, so the names sort again.
        f.sidebarItem("resetProjectsOrder")->trigger();
        QVERIFY(!f.settings.reportSidebarProjectsOrdered());
        QCOMPARE(f.entries(Group::Projects), QStringList({"alpha", "Beta", "gamma"}));
        QCOMPARE(f.projectPositions(), (QMap<QString, QVariant>{{"alpha", {}}, {"Beta", {}}, {"gamma", {}}}));
        Q_UNUSED(window);
    }

    // Collapsing a group writes its setting at once. A new window restores the collapsed state,
    // and a refill after a save leaves each group's expansion as it was.
    void expandedGroupsAreRemembered()
    {
        Fixture f;
        f.save("a @P #tt", local(3, 14, 9));
        ReportWindowController &window = f.open();
        QTreeView *view = window.sidebarView();
        QVERIFY(view->isExpanded(f.model().groupIndex(Group::Projects)));
        QVERIFY(view->isExpanded(f.model().groupIndex(Group::Tasks)));
        view->collapse(f.model().groupIndex(Group::Tasks));
        QVERIFY(!f.settings.reportSidebarTasksVisible());
        QVERIFY(f.settings.reportSidebarProjectsVisible());

        ReportWindowController &again = f.open();
        QVERIFY(!again.sidebarView()->isExpanded(f.model().groupIndex(Group::Tasks)));
        QVERIFY(again.sidebarView()->isExpanded(f.model().groupIndex(Group::Projects)));
        // Refilling keeps the groups as they are.
        f.save("b @New", local(3, 14, 10));
        f.settleStoreChanges();
        QCOMPARE(f.entries(Group::Projects), QStringList({"New", "P"}));
        QVERIFY(again.sidebarView()->isExpanded(f.model().groupIndex(Group::Projects)));
    }

    void changesOfOtherContextsReloadTheSidebar()
    {
        Fixture f;
        f.save("a @Pp", local(3, 14, 9));
        f.open();
        QCOMPARE(f.entries(Group::Projects), QStringList({"Pp"}));
        // The activity is saved through a separate context, so the window only learns of it
        // through settleStoreChanges, and the new project and task both appear.
        std::unique_ptr<Context> other = f.store.store().newContext(false);
        StoreFixture::saveActivity(*other, "b @Quux #new", local(3, 14, 10), local(3, 14, 11));
        f.settleStoreChanges();
        QCOMPARE(f.entries(Group::Projects), QStringList({"Pp", "Quux"}));
        QCOMPARE(f.entries(Group::Tasks), QStringList({"new"}));
    }
};

QTEST_MAIN(tst_ReportSidebar)
#include "tst_ReportSidebar.moc"
