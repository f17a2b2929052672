/*
 * Tests the import window end to end. A fixture builds a user store with its clock at 16 March
 * 2016 12:00, a settings file inside that store's folder, and an import window whose session reads
 * a file into a temporary store for preview. The tests check the listing, the sidebar, the buttons
 * and the message label. They import all rows or only selected rows into the user's store,
 * overwrite by uid, roll back a failed save, report unreadable and foreign files, and close the
 * window when the file choice is cancelled. The user's store is read back over a separate SQLite
 * connection, so checks see only committed rows.
 */
#include "ReportWindowProbe.h"
#include "StoreFixture.h"
#include "TestHome.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "reports/ReportImportSession.h"
#include "reports/ReportPeriodControl.h"
#include "reports/ReportPeriodNavigation.h"
#include "reports/ReportSidebarModel.h"
#include "reports/ReportSidebarView.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <SQLiteCpp/Database.h>

#include <memory>

// Registers ForeignImport::Format so it can be used as a QTest data column.
Q_DECLARE_METATYPE(ForeignImport::Format)

namespace {

// Fixed uids let a stored activity be matched with the file's activity that has the same uid.
const QString uidA = QStringLiteral("AAAAAAAA-0000-0000-0000-000000000001");
const QString uidB = QStringLiteral("BBBBBBBB-0000-0000-0000-000000000002");
const QString uidC = QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003");

// Every time is in March 2016 on a whole hour, in local time, which is QDateTime's default.
QDateTime local(int day, int hour)
{
    return QDateTime(QDate(2016, 3, day), QTime(hour, 0));
}

// Builds one activity element half an hour long, with day and hour zero-padded to two digits. For
// example, element(uidA, "x", 4, 9) gives from="2016-03-04T09:00:00" and to="2016-03-04T09:30:00".
// The text is inserted exactly as given.
QString element(const QString &uid, const QString &text, int day, int hour)
{
    return QStringLiteral("<activity uid=\"%1\" invoiced=\"0\" from=\"2016-03-%2T%3:00:00\" "
                          "to=\"2016-03-%2T%3:30:00\">%4</activity>\n")
        .arg(uid)
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(text);
}

// The user's store, settings of their own, and an import preview over a file.
class Fixture
{
public:
    // settingsFile needs store.folder(), so store must be declared first; settings wraps
    // settingsFile and is declared after it.
    Fixture()
        : settingsFile(store.folder() + QStringLiteral("/Pendulo.conf"), QSettings::IniFormat)
        , settings(&settingsFile)
    {}
    // window is only a QPointer. Deleting it here destroys the window, and with it the temporary
    // store, before the store member is destroyed. If a test already deleted the window, data() is
    // null and the delete does nothing.
    ~Fixture() { delete window.data(); }

    QString writeFile(const QByteArray &content)
    {
        // The file name is always the same and the file is truncated on open, so each write
        // replaces the previous content.
        const QString path = store.folder() + QStringLiteral("/import.xml");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("Cannot write the import file");
        file.write(content);
        return path;
    }

    QString writeActivities()
    {
        // Three activities: two on day 14 share one @ tag and one on day 15 has another, which
        // gives two projects.
        return writeFile(
            ("<?xml version=\"1.0\"?>\n<activities>\n" + element(uidA, "new text @Acme #call", 14, 9) +
             element(uidB, "second @Acme", 14, 11) + element(uidC, "third @Other", 15, 9) + "</activities>\n")
                .toUtf8());
    }

    ReportWindowController &open()
    {
        PdError error;
        // initAsImport returns null and fills error when it fails; the fixture treats that as
        // fatal.
        window = ReportWindowController::initAsImport(settings, store.clock(), store.store(), &error);
        if (!window)
            qFatal("No import window: %s", qPrintable(error.toString()));
        return *window;
    }

    // Opens the preview on the file and waits until it is read.
    ReportWindowController &openOn(const QString &path,
                                   ForeignImport::Format format = ForeignImport::Format::Unknown)
    {
        // The spy exists before the read starts. wait runs the event loop for up to 20 seconds
        // until importReadFinished arrives, and a time-out aborts the whole test run.
        ReportWindowController &preview = open();
        QSignalSpy read(preview.importSession(), &ReportImportSession::importReadFinished);
        preview.importSession()->importActivitiesFromURL(path, format);
        if (!read.wait(20000))
            qFatal("The file was not read");
        return preview;
    }

    QStringList listed() const { return ReportWindowProbe::listedTexts(*window); }

    // The texts of the user's store, read over a connection of its own.
    QStringList storedTexts() const
    {
        // A separate read-only connection sees only what was committed to the user's store.
        // Ordering by text keeps the comparison stable.
        SQLite::Database database(store.path().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement query(database, "SELECT text FROM activity ORDER BY text");
        QStringList texts;
        while (query.executeStep())
            texts.append(QString::fromStdString(query.getColumn(0).getString()));
        return texts;
    }

    // The result box is found by its object name among the window's children; the result is null
    // when none is open.
    QMessageBox *alert() const { return window->findChild<QMessageBox *>(QStringLiteral("importAlert")); }

    void closeAlert()
    {
        // Deleting the box means the next import's alert is the one that alert() finds.
        if (QMessageBox *box = alert())
            delete box;
    }

    void select(const QList<int> &rows) { ReportWindowProbe::selectRows(*window, rows); }

    // The clock stands at 16 March 12:00, later than every activity written in these tests.
    StoreFixture store{local(16, 12)};
    QSettings settingsFile;
    PdSettings settings;
    // QPointer becomes null however the window is destroyed, and the cancel test relies on this.
    QPointer<ReportWindowController> window;
};

} // namespace

class tst_ImportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init before each test slot, so every slot starts from a reset home.
    void init() { TestHome::reset(); }

    void previewListsTheFileInItsOwnStore()
    {
        Fixture f;
        ReportWindowController &preview = f.openOn(f.writeActivities());
        QVERIFY(preview.isImport());
        QCOMPARE(preview.windowTitle(), "Import activities");
        // A preview opens on the All period segment, so every activity read is listed whatever its
        // date.
        QCOMPARE(preview.periodControl()->selectedSegment(), int(ReportPeriodNavigation::AllSegment));
        QCOMPARE(f.listed(), QStringList({"new text @Acme #call", "second @Acme", "third @Other"}));
        QVERIFY(preview.importSession()->importMessageLabel()->text().contains("3 activities read"));
        QVERIFY(preview.importSession()->importAllButton()->isEnabled());
        QVERIFY(!preview.importSession()->importSelectedButton()->isEnabled());
        QVERIFY(preview.editing() == nullptr);
        // Nothing reached the user's store yet.
        QCOMPARE(f.storedTexts(), QStringList());

        // The sidebar follows the temporary store, both groups open.
        ReportSidebarModel *sidebar = preview.sidebarView()->sidebarModel();
        // The file's two distinct @ tags give two project rows.
        const QModelIndex projects = sidebar->groupIndex(ReportSidebarItemsManager::Projects);
        QCOMPARE(sidebar->rowCount(projects), 2);
        QVERIFY(preview.sidebarView()->isExpanded(projects));
        QVERIFY(preview.sidebarView()->isExpanded(sidebar->groupIndex(ReportSidebarItemsManager::Tasks)));

        // The temporary store goes with the window.
        const QString temporary = preview.importSession()->importStoreFilePath();
        QVERIFY(QFile::exists(temporary));
        // Deleting the window also removes its temporary store file. f.window becomes null, so the
        // fixture's destructor then does nothing.
        delete f.window.data();
        QVERIFY(!QFile::exists(temporary));
    }

    void selectedButtonTitleFollowsTheSelection()
    {
        Fixture f;
        ReportWindowController &preview = f.openOn(f.writeActivities());
        f.select({0});
        // One selected row gives the singular title and two rows give the plural.
        QCOMPARE(preview.importSession()->importSelectedButton()->text(), "Import selected activity");
        QVERIFY(preview.importSession()->importSelectedButton()->isEnabled());
        f.select({0, 2});
        QCOMPARE(preview.importSession()->importSelectedButton()->text(), "Import selected activities");
    }

    // Each data row picks one import path: every row, every row after ticking the first project in
    // the sidebar, or only the selected first row.
    void importsAllOrSelected_data()
    {
        QTest::addColumn<bool>("onlySelected");
        QTest::addColumn<QString>("project");
        QTest::addColumn<QStringList>("imported");

        QTest::newRow("all") << false << QString()
                             << QStringList{"new text @Acme #call", "second @Acme", "third @Other"};
        QTest::newRow("all of the ticked project")
            << false << "Acme" << QStringList{"new text @Acme #call", "second @Acme"};
        // Rows are newest first: the first is "third".
        QTest::newRow("selected") << true << QString() << QStringList{"third @Other"};
    }

    void importsAllOrSelected()
    {
        QFETCH(bool, onlySelected);
        QFETCH(QString, project);
        QFETCH(QStringList, imported);

        Fixture f;
        ReportWindowController &preview = f.openOn(f.writeActivities());
        if (!project.isEmpty()) {
            ReportSidebarModel *sidebar = preview.sidebarView()->sidebarModel();
            const QModelIndex projects = sidebar->groupIndex(ReportSidebarItemsManager::Projects);
            // Toggling ticks the first project row. The comparison below confirms which project
            // that row is, so the expected list for this data row holds.
            sidebar->toggle(sidebar->index(0, 0, projects));
            QCOMPARE(sidebar->index(0, 0, projects).data().toString(), project);
        }
        if (onlySelected)
            f.select({0});
        QSignalSpy done(preview.importSession(), &ReportImportSession::activitiesImported);
        (onlySelected ? preview.importSession()->importSelectedButton()
                      : preview.importSession()->importAllButton())
            ->click();
        // done is checked right after the click, so the import finishes inside the click.
        QCOMPARE(done.count(), 1);
        QCOMPARE(f.storedTexts(), imported);
        QCOMPARE(preview.importSession()->lastImportResult()->count, imported.size());
        QCOMPARE(f.alert()->text(), "Activity import!");
        QCOMPARE(f.alert()->icon(), QMessageBox::Information);
        // With two imported rows this reads "Imported 2 activities\n2 new, 0 overwriting stored
        // ones". Nothing was stored beforehand, so every activity is new.
        QCOMPARE(
            f.alert()->informativeText(),
            QStringLiteral("Imported %1 activities\n%1 new, 0 overwriting stored ones").arg(imported.size()));
        f.closeAlert();
    }

    void overwritesByUidAndDropsTheTombstone()
    {
        Fixture f;
        Context &context = f.store.context();
        // Before the import, the store holds uidA as a live activity and uidB as deleted, which
        // leaves one tombstone row.
        Activity *stored = StoreFixture::makeActivity(context, "old text", local(1, 9), local(1, 10));
        stored->setUid(uidA);
        Activity *deleted = StoreFixture::makeActivity(context, "deleted here", local(2, 9), local(2, 10));
        deleted->setUid(uidB);
        QVERIFY(context.save());
        DeletedActivity::deleteActivity(deleted, context);
        QVERIFY(context.save());
        QCOMPARE(f.store.rowCount("deleted_activity"), 1);

        ReportWindowController &preview = f.openOn(f.writeActivities());
        // false imports every listed activity, as Import All does. uidA overwrites "old text",
        // uidB is added again and its tombstone is removed, and uidC is new: 2 new and 1
        // overwritten.
        preview.importSession()->importOnlySelectedActivities(false);
        QCOMPARE(f.storedTexts(), QStringList({"new text @Acme #call", "second @Acme", "third @Other"}));
        QCOMPARE(f.store.rowCount("activity WHERE uid = '" + uidA + "'"), 1);
        QCOMPARE(f.store.rowCount("deleted_activity"), 0);
        QCOMPARE(preview.importSession()->lastImportResult()->overwritten, 1);
        QCOMPARE(f.alert()->informativeText(), "Imported 3 activities\n2 new, 1 overwriting stored ones");
        f.closeAlert();

        // Again: every one overwrites its own copy.
        preview.importSession()->importOnlySelectedActivities(false);
        // All three uids now exist in the store, so each import is an overwrite and the activity
        // count stays at 3.
        QCOMPARE(preview.importSession()->lastImportResult()->overwritten, 3);
        QCOMPARE(f.store.rowCount("activity"), 3);
        f.closeAlert();
    }

    void failedSaveImportsNothing()
    {
        Fixture f;
        Context &context = f.store.context();
        Activity *stored = StoreFixture::makeActivity(context, "old text", local(1, 9), local(1, 10));
        stored->setUid(uidA);
        QVERIFY(context.save());
        // The preview is opened before the trigger is added, so only the import's own inserts are
        // refused.
        ReportWindowController &preview = f.openOn(f.writeActivities());
        {
            // The store refuses new activities from now on.
            SQLite::Database database(f.store.path().toStdString(), SQLite::OPEN_READWRITE);
            // RAISE(ABORT) makes every INSERT into activity fail. This connection closes when the
            // block ends.
            database.exec(
                "CREATE TRIGGER refuse BEFORE INSERT ON activity BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        // uidA would update in place, but uidB and uidC need inserts, which the trigger aborts.
        // The import then fails as a whole.
        preview.importSession()->importOnlySelectedActivities(false);
        QVERIFY(!preview.importSession()->lastImportResult()->ok());
        QCOMPARE(f.alert()->icon(), QMessageBox::Critical);
        QCOMPARE(f.alert()->informativeText(), "Error occurred!");
        // The overwrite of the stored one went back too.
        QCOMPARE(f.storedTexts(), QStringList({"old text"}));
        f.closeAlert();
    }

    void badFilesSayWhyInTheWindow_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");

        // A null QByteArray marks the missing-file case; the test then points at a path that was
        // never written.
        QTest::newRow("missing") << QByteArray() << "cannot be read";
        QTest::newRow("not XML") << QByteArray("date,text\n2016-03-14,work\n")
                                 << "Not a well-formed XML file (line 1";
        QTest::newRow("broken half-way") << ("<activities>\n" + element(uidA, "fine", 14, 9).toUtf8() +
                                             "<activity from=\"x\"></activities>")
                                         << "Not a well-formed XML file (line 3";
        // The XML is well formed, but its root is activity rather than activities.
        QTest::newRow("wrong root") << ("<activity>" + element(uidA, "x", 14, 9).toUtf8() + "</activity>")
                                    << "is not an activities file";
        QTest::newRow("no activities") << QByteArray("<activities></activities>") << "holds no activities";
    }

    void badFilesSayWhyInTheWindow()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);

        Fixture f;
        // isNull, not isEmpty, tells the missing-file case apart from the other data rows.
        const QString path = content.isNull() ? f.store.folder() + "/absent.xml" : f.writeFile(content);
        ReportWindowController &preview = f.openOn(path);
        QVERIFY2(preview.importSession()->importMessageLabel()->text().contains(message),
                 qPrintable(preview.importSession()->importMessageLabel()->text()));
        QVERIFY(preview.importSession()->importMessageLabel()->isVisibleTo(&preview));
        QCOMPARE(f.listed(), QStringList());
        QVERIFY(!preview.importSession()->importAllButton()->isEnabled());
        // When reading fails, the temporary store itself holds no activities or projects, not only
        // the list.
        QCOMPARE(preview.importSession()->importManagedObjectContext()->count(EntityType::Activity).value(),
                 0);
        QCOMPARE(preview.importSession()->importManagedObjectContext()->count(EntityType::Project).value(),
                 0);
    }

    // The data rows cover a format detected from content, a format chosen by the caller, and a
    // chosen format that does not fit the file.
    void otherTrackersFilesPreviewAndImport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<ForeignImport::Format>("chosen");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");

        using Format = ForeignImport::Format;
        // The Watson file's second frame ends before it starts; the Timewarrior file's last interval is
        // still running.
        QTest::newRow("Watson frames, told by content")
            << "watson-frames" << Format::Unknown << QStringList{"@Mail", "@Website #frontend"}
            << "2 activities read from “watson-frames”. Read as Watson (frames file). 1 entries could not be "
               "carried over: ";
        QTest::newRow("Timewarrior, chosen in the dialog")
            << "timewarrior-export.json" << Format::Timewarrior
            << QStringList{"#Client_Work #sales", "#mail #invoiced Inbox zero"}
            << "Read as Timewarrior (timew export). 1 entries could not be carried over: interval @1 "
               "(20160316T080000Z): it has no end (still running).";
        // A wrong format yields no rows, so the import button stays disabled and the test stops
        // early.
        QTest::newRow("a format chosen that the file is not")
            << "watson-frames" << Format::Toggl << QStringList{} << "“watson-frames” cannot be imported: ";
    }

    void otherTrackersFilesPreviewAndImport()
    {
        QFETCH(QString, file);
        QFETCH(ForeignImport::Format, chosen);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);

        Fixture f;
        // The sample files are reached from PENDULO_TEST_DATA_DIR through ".." steps, which
        // cleanPath resolves.
        const QString path =
            QDir::cleanPath(QStringLiteral(PENDULO_TEST_DATA_DIR "/../../export/data/foreign/") + file);
        ReportWindowController &preview = f.openOn(path, chosen);
        const QString shown = preview.importSession()->importMessageLabel()->text();
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QCOMPARE(f.listed(), texts);
        QCOMPARE(f.storedTexts(), QStringList());
        // Import All is enabled exactly when something was read.
        QCOMPARE(preview.importSession()->importAllButton()->isEnabled(), !texts.isEmpty());
        if (texts.isEmpty())
            return;

        preview.importSession()->importAllButton()->click();
        QCOMPARE(f.storedTexts(), texts);
        f.closeAlert();
        // Importing the same file again overwrites by the source's ids.
        delete f.window.data();
        ReportWindowController &again = f.openOn(path, chosen);
        again.importSession()->importAllButton()->click();
        QCOMPARE(f.storedTexts(), texts);
        f.closeAlert();
    }

    void cancellingTheFileChoiceClosesTheWindow()
    {
        Fixture f;
        ReportWindowController &preview = f.open();
        int asked = 0;
        // The chooser replaces the file dialog and always answers as cancelled; asked counts how
        // often it is called.
        preview.importSession()->setImportFileChooser([&asked]() -> std::optional<QString> {
            ++asked;
            return std::nullopt;
        });
        const QString temporary = preview.importSession()->importStoreFilePath();
        // Activating the shown window leads to the chooser being asked. The cancelled answer
        // destroys the window, and QTRY_VERIFY polls for that through f.window.
        preview.show();
        preview.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&preview));
        QTRY_VERIFY(f.window.isNull());
        QCOMPARE(asked, 1);
        // Closing on cancel also removes the temporary store file.
        QVERIFY(!QFile::exists(temporary));
    }
};

QTEST_MAIN(tst_ImportWindow)
#include "tst_ImportWindow.moc"
