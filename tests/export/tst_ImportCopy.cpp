/*
 * Tests copying reviewed activities from an import store into the main store through
 * ActivityImporter. importActivities takes a list of activity objects. Each is overwritten in
 * place by uid or inserted, its projects and tasks are resolved in the main context, tombstones of
 * imported uids go, and the save is all or nothing. importStore copies a whole store in batches
 * within one transaction. ActivityBulkCopy does the copy in SQL and must match the copy of
 * objects, compared through storedState on a store built by fillImportStore. Every test uses
 * ExportFixture stores whose fake clocks are advanced to tell creation and modification times
 * apart.
 */
#include "ExportFixture.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/store/ActivityBulkCopy.h"
#include "core/store/Context.h"
#include "export/ActivityImporter.h"

#include <QSignalSpy>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Fixed local times one hour apart; tests shift them by days or seconds to tell activities apart.
const QDateTime nine = localTime(2016, 3, 5, 9, 0);
const QDateTime ten = localTime(2016, 3, 5, 10, 0);

// A store's activities, projects and tasks as text, independent of row ids: what a copy must reproduce.
QStringList storedState(Context &context)
{
    QStringList lines;
    // Lists every activity by uid, with its project name and its task names in the order of their
    // link rows, so links stored in another order make a difference. Row ids are left out because
    // the two stores assign them independently.
    SQLite::Statement activities(
        context.database(),
        "SELECT a.uid, a.text, a.time_from, a.time_to, a.created_at, a.modified_at, a.is_invoiced, "
        "a.year_month, p.name, (SELECT group_concat(t.name, ',') FROM (SELECT t.name FROM activity_task l "
        "JOIN task t ON t.id = l.task_id WHERE l.activity_id = a.id ORDER BY l.rowid) AS t) "
        "FROM activity a LEFT JOIN project p ON p.id = a.project_id ORDER BY a.uid");
    while (activities.executeStep()) {
        QStringList fields;
        for (int i = 0; i < activities.getColumnCount(); ++i)
            fields << QString::fromUtf8(activities.getColumn(i).getString().c_str());
        lines << fields.join(QLatin1Char('|'));
    }
    // Projects, then tasks, in id order with name, name key, position ('none' when NULL) and
    // visibility. The order in which rows were created must therefore match as well.
    for (const char *table : {"project", "task"}) {
        SQLite::Statement tags(
            context.database(),
            QStringLiteral("SELECT name, name_key, IFNULL(position, 'none'), visible FROM %1 "
                           "ORDER BY id")
                .arg(QLatin1String(table))
                .toStdString());
        while (tags.executeStep())
            lines << QStringLiteral("%1 %2|%3|%4|%5")
                         .arg(QLatin1String(table), QString::fromUtf8(tags.getColumn(0).getText()),
                              QString::fromUtf8(tags.getColumn(1).getText()),
                              tags.getColumn(2).getString().c_str(),
                              QString::number(tags.getColumn(3).getInt()));
    }
    return lines;
}

// An import store as a file leaves it: several projects and tasks, an activity without either, a name in
// two spellings of one key, and an activity rewritten while reading (as a repeated uid is), which leaves
// a project and a task no activity names and puts tags in an order other than that of their rows.
void fillImportStore(ExportFixture &import)
{
    import.addActivity(QStringLiteral("Offer @Acme #sales #phone"), nine, ten, true, QStringLiteral("U1"));
    import.addActivity(QStringLiteral("Plain"), nine.addDays(1), ten.addDays(1), false, QStringLiteral("U2"));
    import.addActivity(QStringLiteral("Fix @Jötunn #dev"), nine.addDays(2), ten.addDays(2), false,
                       QStringLiteral("U3"));
    // The fourth activity is kept so its text can be changed after the later ones exist.
    Activity *rewritten = import.addActivity(QStringLiteral("Draft @Dropped #gone"), nine.addDays(3),
                                             ten.addDays(3), false, QStringLiteral("U4"));
    import.addActivity(QStringLiteral("Call @JÖTUNN #phone #dev #sales"), nine.addDays(4), ten.addDays(4),
                       false, QStringLiteral("U5"));
    import.addActivity(QStringLiteral("Plan @Early #admin"), nine.addDays(5), ten.addDays(5), false,
                       QStringLiteral("U6"));
    import.addActivity(QStringLiteral("Ship @Late #new"), nine.addDays(6), ten.addDays(6), false,
                       QStringLiteral("U7"));
    // Now the first activity naming "Late" and "new" comes before the one naming "Early" and "admin",
    // although these were made first.
    rewritten->setText(QStringLiteral("Draft @Late #new #dev"));
    // Saved once, after the rewrite. 'Dropped' and 'gone' are now named by no activity, and U4,
    // earlier in id order, names 'Late' and 'new' before U6 names 'Early' and 'admin'. A failed
    // QVERIFY here returns only from this helper, so callers check currentTestFailed.
    QVERIFY(import.context().save());
}

} // namespace

// Copying reviewed activities from an import store into the main store.
class TestImportCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overwritesByUidAndInsertsTheRest()
    {
        ExportFixture main;
        // Creation and modification times are recorded before the clock moves an hour, so the
        // overwrite's effect on each can be told.
        Activity *existing =
            main.addActivity(QStringLiteral("Old @Old"), nine, ten, false, QStringLiteral("A"));
        const QDateTime created = existing->createdAt();
        const QDateTime modified = existing->modifiedAt();
        main.clock().advanceSecs(3600);

        ExportFixture import;
        const QList<Activity *> source{import.addActivity(QStringLiteral("New text @Acme #dev"),
                                                          nine.addDays(1), ten.addDays(1), true,
                                                          QStringLiteral("A")),
                                       import.addActivity(QStringLiteral("Fresh"), nine.addDays(2),
                                                          ten.addDays(2), false, QStringLiteral("B"))};

        // Both source activities belong to another store: 'A' matches the existing uid, 'B' is
        // new.
        const ActivityImporter::Result result = ActivityImporter::importActivities(source, main.store());
        QVERIFY2(result.ok(), qPrintable(result.error.toString()));
        QCOMPARE(result.count, 2);
        QCOMPARE(result.overwritten, 1);
        // The text counts every imported activity, overwritten ones included.
        QCOMPARE(ActivityImporter::resultText(result), QStringLiteral("Imported 2 activities"));

        Context &context = main.context();
        QCOMPARE(context.count(EntityType::Activity).value(), qint64(2));
        Activity *a = context.activityWithUid(QStringLiteral("A"));
        // Same pointer: the existing object is updated, not replaced by a new one.
        QCOMPARE(a, existing); // overwritten in place
        QCOMPARE(a->text(), QStringLiteral("New text @Acme #dev"));
        QVERIFY(a->isInvoiced());
        QCOMPARE(a->timeFrom(), nine.addDays(1));
        QCOMPARE(a->timeTo(), ten.addDays(1));
        // yearMonth follows the new start, 2016-03-06, giving 201603.
        QCOMPARE(a->yearMonth(), 201603);
        QCOMPARE(a->createdAt(), created);
        // An overwrite is an edit: the sync carries it by this time.
        QVERIFY(modified < main.clock().now());
        QCOMPARE(a->modifiedAt(), main.clock().now());
        // The project follows the text, resolved in the main store.
        QVERIFY(a->project());
        QCOMPARE(a->project()->name(), QStringLiteral("Acme"));
        QCOMPARE(a->project()->context(), &context);

        Activity *b = context.activityWithUid(QStringLiteral("B"));
        QVERIFY(b);
        QCOMPARE(b->text(), QStringLiteral("Fresh"));
        // The inserted activity is created at the main clock's current time.
        QCOMPARE(b->createdAt(), main.clock().now());
    }

    void modificationTimeFollowsWhatTheOverwriteChanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("invoiced");
        QTest::addColumn<int>("shiftFromSecs");
        QTest::addColumn<int>("shiftToSecs");
        QTest::addColumn<bool>("modified");
        // Only the row where every value equals the stored one keeps the old modification time. A
        // new text, a set invoiced flag, a start 60 s earlier or an end 1 s later each moves it to
        // the clock's now.
        QTest::newRow("same values") << QStringLiteral("Same") << false << 0 << 0 << false;
        QTest::newRow("text") << QStringLiteral("Other") << false << 0 << 0 << true;
        QTest::newRow("invoiced") << QStringLiteral("Same") << true << 0 << 0 << true;
        QTest::newRow("start") << QStringLiteral("Same") << false << -60 << 0 << true;
        QTest::newRow("end") << QStringLiteral("Same") << false << 0 << 1 << true;
    }
    void modificationTimeFollowsWhatTheOverwriteChanges()
    {
        QFETCH(QString, text);
        QFETCH(bool, invoiced);
        QFETCH(int, shiftFromSecs);
        QFETCH(int, shiftToSecs);
        QFETCH(bool, modified);
        ExportFixture main;
        const QDateTime before =
            main.addActivity(QStringLiteral("Same"), nine, ten, false, QStringLiteral("A"))->modifiedAt();
        // Ten minutes pass, so a new modification time differs from before.
        main.clock().advanceSecs(600);
        ExportFixture import;
        const QList<Activity *> source{import.addActivity(
            text, nine.addSecs(shiftFromSecs), ten.addSecs(shiftToSecs), invoiced, QStringLiteral("A"))};
        QVERIFY(ActivityImporter::importActivities(source, main.store()).ok());
        QCOMPARE(main.context().activityWithUid(QStringLiteral("A"))->modifiedAt(),
                 modified ? main.clock().now() : before);
    }

    // A whole import store, a few activities at a time, in one transaction of the main store.
    void storeIsCopiedInBatchesAllOrNothing_data()
    {
        QTest::addColumn<int>("batchSize");
        QTest::addColumn<bool>("breakLast");
        QTest::addColumn<bool>("emptyMain");
        QTest::newRow("one batch") << 100 << false << false;
        QTest::newRow("batches of two") << 2 << false << false;
        QTest::newRow("batches of one") << 1 << false << false;
        // breakLast damages 'E', the fifth activity. With batches of two it falls in the third
        // batch, after two batches were already copied.
        QTest::newRow("the last batch fails") << 2 << true << false;
        // Into an empty store the indexes are made once at the end: they must come back either way.
        QTest::newRow("into an empty store") << 2 << false << true;
        QTest::newRow("into an empty store, the last batch fails") << 2 << true << true;
    }
    void storeIsCopiedInBatchesAllOrNothing()
    {
        QFETCH(int, batchSize);
        QFETCH(bool, breakLast);
        QFETCH(bool, emptyMain);
        ExportFixture main;
        if (!emptyMain)
            main.addActivity(QStringLiteral("Old"), nine, ten, false, QStringLiteral("A"));
        // All index definitions as one string in name order. It is compared before and after the
        // import, so indexes dropped during the copy must come back exactly.
        const auto indexes = [&main] {
            return QByteArray(
                main.context()
                    .database()
                    .execAndGet("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master "
                                "WHERE type = 'index' ORDER BY name)")
                    .getString()
                    .c_str());
        };
        const QByteArray indexesBefore = indexes();
        QVERIFY(indexesBefore.contains("activity_uid"));
        ExportFixture import;
        for (const char *uid : {"A", "B", "C", "D", "E"})
            import.addActivity(QStringLiteral("New %1 @Acme").arg(QLatin1String(uid)), nine, ten, false,
                               QString::fromLatin1(uid));
        // time_to equal to time_from gives an activity of zero length, which the import must
        // refuse.
        if (breakLast) // as a damaged import store would hold it
            import.context().database().exec("UPDATE activity SET time_to = time_from WHERE uid = 'E'");
        // The main store's uids and texts before the import, to show that a failure leaves them
        // untouched.
        const QByteArray before = main.context()
                                      .database()
                                      .execAndGet("SELECT group_concat(uid || text) FROM activity")
                                      .getString()
                                      .c_str();

        const ActivityImporter::Result result =
            ActivityImporter::importStore(import.store(), main.store(), batchSize);
        Context &context = main.context();
        // Checked before the branch, so the indexes must match after a failure as well as after a
        // success.
        QCOMPARE(indexes(), indexesBefore);
        if (breakLast) {
            QVERIFY(!result.ok());
            // After a failure the activities are exactly as before and no project exists, so the
            // batches copied earlier were rolled back with the failing one.
            QCOMPARE(QByteArray(context.database()
                                    .execAndGet("SELECT group_concat(uid || text) FROM activity")
                                    .getString()
                                    .c_str()),
                     before);
            QCOMPARE(context.count(EntityType::Project).value(), qint64(0));
            return;
        }
        QVERIFY2(result.ok(), qPrintable(result.error.toString()));
        QCOMPARE(result.count, 5);
        // 'A' only exists, and so is only overwritten, when the main store started with it.
        QCOMPARE(result.overwritten, emptyMain ? 0 : 1);
        QCOMPARE(context.count(EntityType::Activity).value(), qint64(5));
        // All five activities share the one project 'Acme'.
        QCOMPARE(context.count(EntityType::Project).value(), qint64(1));
        QCOMPARE(context.activityWithUid(QStringLiteral("A"))->text(), QStringLiteral("New A @Acme"));
        QCOMPARE(context.activityWithUid(QStringLiteral("E"))->project()->name(), QStringLiteral("Acme"));
    }

    // Into a store without activities the import store is copied in SQL; the result must equal the copy
    // object by object, tags stored beforehand and ordering by hand included.
    void bulkCopyEqualsTheCopyOfObjects_data()
    {
        QTest::addColumn<bool>("orderedByHand");
        QTest::addColumn<bool>("tagsStored");
        QTest::newRow("new store") << false << false;
        QTest::newRow("ordered by hand") << true << false;
        QTest::newRow("tags stored, ordered by hand") << true << true;
        QTest::newRow("tags stored") << false << true;
    }
    void bulkCopyEqualsTheCopyOfObjects()
    {
        QFETCH(bool, orderedByHand);
        QFETCH(bool, tagsStored);
        ExportFixture import;
        fillImportStore(import);
        // fillImportStore can fail only inside its own QVERIFY, which returns from the helper
        // alone; the test stops here if it did.
        if (QTest::currentTestFailed())
            return;
        // Both target stores are prepared alike: hand ordering on or off and, with tagsStored, a
        // saved project 'acme' at position 7 and an unused task. The project's spelling differs
        // from the imported 'Acme'.
        const auto prepare = [&](ExportFixture &main) {
            main.store().setOrderedByHand(EntityType::Project, orderedByHand);
            main.store().setOrderedByHand(EntityType::Task, orderedByHand);
            if (tagsStored) {
                Project *stored = main.context().findOrCreateProject(QStringLiteral("acme"));
                stored->setPosition(7);
                main.context().findOrCreateTask(QStringLiteral("Unused"));
                QVERIFY(main.context().save());
            }
            // An hour passes, so times written by the import differ from those of the prepared
            // rows.
            main.clock().advanceSecs(3600);
        };
        ExportFixture byObjects;
        prepare(byObjects);
        ExportFixture inBulk;
        prepare(inBulk);

        // The source activities ordered by id, copied object by object into the first target.
        const QList<Activity *> source =
            import.context().fetch<Activity>({QString(), {}, QStringLiteral("id")}).value();
        QVERIFY(ActivityImporter::importActivities(source, byObjects.store()).ok());

        std::unique_ptr<Context> target = inBulk.store().newContext(false);
        SaveNotification written;
        {
            // The copy attaches the import store's file to the target. Its scope closes before the
            // comparisons, and the last check shows the attachment is gone.
            ActivityBulkCopy copy(*target, import.store().filePath());
            QVERIFY(copy.isAttached());
            QVERIFY(copy.sourceIsCopyable());
            // The caller opens and commits the transaction around copy(), which returns the number
            // of activities copied.
            target->database().exec("BEGIN");
            // Seven activities, U1 to U7.
            QCOMPARE(copy.copy(written), 7);
            target->database().exec("COMMIT");
        }
        QCOMPARE(storedState(inBulk.context()), storedState(byObjects.context()));
        QCOMPARE(SaveNotification::ofEntity(written.inserted, EntityType::Activity).size(), 7);
        // The projects named by activities are Acme, Jötunn, Early and Late, four inserts;
        // 'Dropped' is named by none. With tagsStored, 'acme' already exists, so 3 are inserted
        // and 1 is updated to the imported spelling.
        QCOMPARE(SaveNotification::ofEntity(written.inserted, EntityType::Project).size(),
                 tagsStored ? 3 : 4);
        QCOMPARE(SaveNotification::ofEntity(written.updated, EntityType::Project).size(), tagsStored ? 1 : 0);
        // Nothing of the source stays attached.
        QCOMPARE(inBulk.context().database().execAndGet("SELECT COUNT(*) FROM pragma_database_list").getInt(),
                 1);
    }

    // What the bulk copy refuses to carry as it stands; the import then copies object by object, which
    // names the fault.
    void bulkCopyRefusesWhatTheStoreWouldNotTake_data()
    {
        QTest::addColumn<QString>("damage");
        // Undamaged, the store must be copyable; each damaging statement below must make
        // sourceIsCopyable false.
        QTest::newRow("as read") << QString();
        QTest::newRow("repeated uid") << QStringLiteral("UPDATE activity SET uid = 'U1' WHERE uid = 'U2'");
        QTest::newRow("empty uid") << QStringLiteral("UPDATE activity SET uid = '' WHERE uid = 'U2'");
        // time_to is 0.9 after time_from, an activity shorter than a second.
        QTest::newRow("under a second") << QStringLiteral("UPDATE activity SET time_to = time_from + 0.9 "
                                                          "WHERE uid = 'U2'");
        QTest::newRow("no end") << QStringLiteral("UPDATE activity SET time_to = NULL WHERE uid = 'U2'");
        QTest::newRow("year 10000") << QStringLiteral("UPDATE activity SET time_from = 253417852800, "
                                                      "time_to = 253417856400 WHERE uid = 'U2'");
        QTest::newRow("year 999") << QStringLiteral("UPDATE activity SET time_from = -30620000000, "
                                                    "time_to = -30619996400 WHERE uid = 'U2'");
    }
    void bulkCopyRefusesWhatTheStoreWouldNotTake()
    {
        QFETCH(QString, damage);
        ExportFixture import;
        fillImportStore(import);
        if (!damage.isEmpty())
            import.context().database().exec(damage.toStdString());
        ExportFixture main;
        // Only the check runs, against an empty main store; nothing is copied.
        ActivityBulkCopy copy(main.context(), import.store().filePath());
        QVERIFY(copy.isAttached());
        QCOMPARE(copy.sourceIsCopyable(), damage.isEmpty());
    }

    // The import's one notification of the bulk copy reaches the main context like a save: a project it
    // holds is renamed to the imported spelling.
    void bulkImportIsAnnouncedOnce()
    {
        ExportFixture import;
        fillImportStore(import);
        if (QTest::currentTestFailed())
            return;
        ExportFixture main;
        // The main context holds this project under the key 'acme'; the bulk copy must update this
        // very object.
        Project *held = main.context().findOrCreateProject(QStringLiteral("acme"));
        QVERIFY(main.context().save());
        QSignalSpy saved(&main.store(), &ObjectStore::saved);

        const ActivityImporter::Result result = ActivityImporter::importStore(import.store(), main.store());
        QVERIFY2(result.ok(), qPrintable(result.error.toString()));
        QCOMPARE(result.count, 7);
        // One saved signal for the whole copy.
        QCOMPARE(saved.size(), 1);
        // The copy ran without foreign key checks; the connection has them back for later deletions.
        QCOMPARE(main.context().database().execAndGet("PRAGMA foreign_keys").getInt(), 1);
        // The SaveNotification is the first argument of that signal.
        const auto notification = saved.at(0).at(0).value<SaveNotification>();
        QCOMPARE(SaveNotification::ofEntity(notification.inserted, EntityType::Activity).size(), 7);
        // The held object now carries the imported spelling 'Acme', from U1.
        QCOMPARE(held->name(), QStringLiteral("Acme"));
        Activity *call = main.context().activityWithUid(QStringLiteral("U5"));
        QVERIFY(call);
        // The shared project shows U5's 'JÖTUNN', although U3 named it 'Jötunn' first.
        QCOMPARE(call->project()->name(), QStringLiteral("JÖTUNN"));
        QStringList tasks;
        for (const Task *task : call->tasks())
            tasks << task->name();
        // Sorted, so only the set of tasks is compared.
        tasks.sort();
        QCOMPARE(tasks,
                 QStringList({QStringLiteral("dev"), QStringLiteral("phone"), QStringLiteral("sales")}));
    }

    void importingTwiceAddsNothing()
    {
        ExportFixture main;
        ExportFixture import;
        const QList<Activity *> source{
            import.addActivity(QStringLiteral("One"), nine, ten, false, QStringLiteral("A")),
            import.addActivity(QStringLiteral("Two"), nine, ten, false, QStringLiteral("B"))};
        // count is 2 both times: the second run overwrites both by uid and adds no row.
        QCOMPARE(ActivityImporter::importActivities(source, main.store()).count, 2);
        QCOMPARE(ActivityImporter::importActivities(source, main.store()).count, 2);
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(2));
    }

    void equalUidsInTheSourceMakeOneActivity()
    {
        ExportFixture main;
        ExportFixture import;
        const QList<Activity *> source{
            import.addActivity(QStringLiteral("First"), nine, ten, false, QStringLiteral("A")),
            import.addActivity(QStringLiteral("Second"), nine, ten, true, QStringLiteral("A"))};
        const ActivityImporter::Result result = ActivityImporter::importActivities(source, main.store());
        // One row stored, holding the later of the two equal uids, 'Second'.
        QCOMPARE(result.count, 1); // what is stored
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(1));
        QCOMPARE(main.context().activityWithUid(QStringLiteral("A"))->text(), QStringLiteral("Second"));
    }

    void importedActivityLosesItsTombstone()
    {
        ExportFixture main;
        Activity *gone = main.addActivity(QStringLiteral("Gone"), nine, ten, false, QStringLiteral("A"));
        main.addActivity(QStringLiteral("Other"), nine, ten, false, QStringLiteral("C"));
        // Both A and C get tombstones.
        DeletedActivity::deleteActivity(gone, main.context());
        DeletedActivity::deleteActivity(main.context().activityWithUid(QStringLiteral("C")), main.context());
        QVERIFY(main.context().save());
        QCOMPARE(main.context().count(EntityType::DeletedActivity).value(), qint64(2));

        ExportFixture import;
        const QList<Activity *> source{
            import.addActivity(QStringLiteral("Back"), nine, ten, false, QStringLiteral("A"))};
        QVERIFY(ActivityImporter::importActivities(source, main.store()).ok());
        const QList<DeletedActivity *> tombstones = main.context().fetch<DeletedActivity>().value();
        QCOMPARE(tombstones.size(), 1);
        // Only the tombstone of the imported uid 'A' is removed; C's stays.
        QCOMPARE(tombstones.at(0)->uid(), QStringLiteral("C"));
        QVERIFY(main.context().activityWithUid(QStringLiteral("A")));
    }

    void failedSaveImportsNothing()
    {
        ExportFixture main;
        Activity *existing = main.addActivity(QStringLiteral("Kept"), nine, ten, false, QStringLiteral("A"));
        DeletedActivity::deleteActivity(
            main.addActivity(QStringLiteral("x"), nine, ten, false, QStringLiteral("B")), main.context());
        QVERIFY(main.context().save());

        ExportFixture import;
        Activity *changed =
            import.addActivity(QStringLiteral("Changed"), nine, ten, true, QStringLiteral("A"));
        // Unsaved in the import store, as after a failed save there.
        Activity *tooShort = ExportFixture::makeActivity(import.context(), QStringLiteral("Zero"), nine, nine,
                                                         false, QStringLiteral("B"));
        const QList<Activity *> source{changed, tooShort};
        const ActivityImporter::Result result = ActivityImporter::importActivities(source, main.store());
        QVERIFY(!result.ok());
        // count is 2 although nothing was stored: it counts the activities given.
        QCOMPARE(result.count, 2);
        QCOMPARE(ActivityImporter::resultText(result), QStringLiteral("Error occurred!"));

        // 'A' keeps its text and invoiced flag, and B's tombstone survives, so the failed save
        // also undid the overwrite and the tombstone removal.
        QCOMPARE(existing->text(), QStringLiteral("Kept"));
        QVERIFY(!existing->isInvoiced());
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(1));
        QCOMPARE(main.context().count(EntityType::DeletedActivity).value(), qint64(1));
    }

    // A store holding few activities next to the file is searched in one pass, a larger one uid by uid;
    // either way an existing uid is overwritten in place and a tombstone of an imported uid goes.
    void storesSmallOrLargeAgainstTheFile_data()
    {
        QTest::addColumn<int>("others");
        QTest::newRow("small store") << 0;
        // With 40 other activities the main store is the large case; with none it is the small
        // one.
        QTest::newRow("large store") << 40;
    }

    void storesSmallOrLargeAgainstTheFile()
    {
        QFETCH(int, others);
        ExportFixture main;
        for (int i = 0; i < others; ++i)
            main.addActivity(QStringLiteral("other"), nine, ten, false, QStringLiteral("O%1").arg(i));
        Activity *existing = main.addActivity(QStringLiteral("Old"), nine, ten, false, QStringLiteral("A"));
        DeletedActivity::deleteActivity(
            main.addActivity(QStringLiteral("Gone"), nine, ten, false, QStringLiteral("B")), main.context());
        QVERIFY(main.context().save());

        ExportFixture import;
        const QList<Activity *> source{
            import.addActivity(QStringLiteral("New"), nine, ten, false, QStringLiteral("A")),
            import.addActivity(QStringLiteral("Back"), nine, ten, false, QStringLiteral("B")),
            import.addActivity(QStringLiteral("Fresh"), nine, ten, false, QStringLiteral("C"))};
        QCOMPARE(ActivityImporter::importActivities(source, main.store()).count, 3);

        // In either case the existing object for 'A' is overwritten in place, and B's tombstone
        // goes when 'B' is imported.
        QCOMPARE(main.context().activityWithUid(QStringLiteral("A")), existing);
        QCOMPARE(existing->text(), QStringLiteral("New"));
        QCOMPARE(main.context().activityWithUid(QStringLiteral("B"))->text(), QStringLiteral("Back"));
        QCOMPARE(main.context().count(EntityType::DeletedActivity).value(), qint64(0));
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(others + 3));
    }

    void manyActivitiesAcrossLookupBatches()
    {
        ExportFixture main;
        ExportFixture import;
        QList<Activity *> source;
        // 1200 uids. Every third, 400 in all, already exists in the main store with text 'old'.
        // Every source activity is saved in the import store before the import.
        for (int i = 0; i < 1200; ++i) {
            const QString uid = QStringLiteral("U%1").arg(i);
            if (i % 3 == 0)
                ExportFixture::makeActivity(main.context(), QStringLiteral("old"), nine, ten, false, uid);
            source << ExportFixture::makeActivity(import.context(), QStringLiteral("new %1").arg(i), nine,
                                                  ten, false, uid);
        }
        QVERIFY(main.context().save());
        QVERIFY(import.context().save());
        // All 1200 are counted and none keeps 'old', so each of the 400 existing rows was found
        // and overwritten across the lookup batches.
        QCOMPARE(ActivityImporter::importActivities(source, main.store()).count, 1200);
        QCOMPARE(main.context().count(EntityType::Activity).value(), qint64(1200));
        QCOMPARE(main.context().count(EntityType::Activity, QStringLiteral("text = 'old'")).value(),
                 qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestImportCopy)
#include "tst_ImportCopy.moc"
