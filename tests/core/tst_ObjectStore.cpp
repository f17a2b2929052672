/*
 * Tests ObjectStore end to end against real SQLite files: the schema and journal set up on open,
 * values read back after reopening, and refusal of foreign, damaged or wrong-version files without
 * changing them. Other tests cover when the full integrity check runs and saves being refused
 * after a background check finds damage. Contexts are also covered: one object per record,
 * all-or-nothing saves, rollback, save notifications, merging another thread's save into the main
 * context, and case-insensitive name lookups. StoreFixture supplies a store, its main context,
 * reopen and row counts. The private helpers at the end build stores of 300 activities, damage a
 * page, fake a crashed session or swap in a copy. Files are compared by SHA-256 digest to prove
 * that a refused open or save left them as they were.
 */
#include "StoreFixture.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/PDSyncFile.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/storage/PrivateFiles.h"
#include "core/store/StoreErrors.h"

#include <SQLiteCpp/Database.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <latch>

namespace {

// 14 March 2016, 09:00 local time. It is the start time of most activities, and
// valuesSurviveReopening also expects it as the creation time the fixture's store records.
const QDateTime nine(QDate(2016, 3, 14), QTime(9, 0));

// Returns an empty array when the file cannot be opened, so a non-empty digest also shows that the
// file exists. The digest covers the whole content, so equal digests before and after mean the
// file is byte for byte unchanged.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs a function on a new thread and waits for it.
// The permission bits of a file or folder.
int modeOf(const QString &path)
{
    // Keeps only the permission bits through the mask 0777, so 0600 compares directly. Returns -1
    // when stat fails.
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 0777) : -1;
}

// The thread runs the moved-in function and is deleted when the unique_ptr goes out of scope. It
// is waited on for up to 30 seconds. A timeout fails the test through QVERIFY, which returns only
// from this helper.
template <class F> void runOnThread(F function)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(function)));
    thread->start();
    QVERIFY(thread->wait(30000));
}

// The statements of a store's indexes, sorted.
QStringList indexSql(const QString &path)
{
    // Uses its own read-only connection, apart from the store's. Rows with NULL sql are indexes
    // SQLite makes by itself for constraints, so they are excluded. Ordering by name makes two
    // lists comparable entry by entry.
    SQLite::Database database(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(database,
                            "SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                            "ORDER BY name");
    QStringList statements;
    while (query.executeStep())
        statements.append(QString::fromStdString(query.getColumn(0).getString()));
    return statements;
}

} // namespace

class TestObjectStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newStoreHasSchemaWalAndForeignKeys()
    {
        StoreFixture fixture;
        SQLite::Database database(fixture.path().toStdString(), SQLite::OPEN_READONLY);
        // 5 is the schema version a new store writes. The v4 and v6 cases below expect the store
        // to refuse both neighbours.
        QCOMPARE(database.execAndGet("PRAGMA user_version").getInt(), 5);
        QCOMPARE(QString::fromStdString(database.execAndGet("PRAGMA journal_mode").getString()),
                 QStringLiteral("wal"));
        // foreign keys are per connection: delete a project that an activity refers to
        Activity *activity = StoreFixture::saveActivity(
            fixture.context(), QStringLiteral("Call @Acme #phone"), nine, nine.addSecs(60));
        const QString uid = activity->uid();
        const ObjectId projectId = activity->project()->objectId();
        // The project is deleted while an activity still refers to it. After reopening, the
        // activity survives with no project and keeps its tasks, while the project row is gone.
        fixture.context().deleteObject(activity->project());
        QVERIFY(fixture.context().save());
        fixture.reopen();
        Activity *reloaded = fixture.context().activityWithUid(uid);
        QVERIFY(reloaded);
        QVERIFY(!reloaded->project());
        QCOMPARE(reloaded->tasksStr(), QStringLiteral("phone"));
        QCOMPARE(
            fixture.context().count(EntityType::Project, QStringLiteral("id = ?"), {projectId.rowId}).value(),
            0);
    }

    void valuesSurviveReopening()
    {
        StoreFixture fixture;
        // The start has 900 ms and the end is 3600.25 s later, at 11:00:01.150, to check that
        // milliseconds are stored.
        const QDateTime from(QDate(2016, 3, 14), QTime(10, 0, 0, 900));
        Activity *activity = StoreFixture::makeActivity(
            fixture.context(), QStringLiteral("Write @Acme #ab #cd"), from, from.addMSecs(3600250));
        activity->setInvoiced(true);
        QVERIFY(fixture.context().save());
        const QString uid = activity->uid();
        fixture.reopen();
        Activity *reloaded = fixture.context().activityWithUid(uid);
        QVERIFY(reloaded);
        QCOMPARE(reloaded->text(), QStringLiteral("Write @Acme #ab #cd"));
        QCOMPARE(reloaded->timeFrom(), from);
        QCOMPARE(reloaded->timeFrom().time(), QTime(10, 0, 0, 900)); // read back in local time
        QCOMPARE(reloaded->timeTo(), from.addMSecs(3600250));
        QCOMPARE(reloaded->createdAt(), nine);
        QVERIFY(reloaded->isInvoiced());
        // Year and month packed as 2016 * 100 + 3.
        QCOMPARE(reloaded->yearMonth(), 201603);
        // 3601 equals 11:00:01 minus 10:00:00 counted in whole seconds. The exact 3600.25 s would
        // not round to it.
        QCOMPARE(reloaded->durationSecs(), 3601);
        QCOMPARE(reloaded->project()->name(), QStringLiteral("Acme"));
        // The activity's tasks are listed joined by a comma and a space.
        QCOMPARE(reloaded->tasksStr(), QStringLiteral("ab, cd"));
    }

    // Times read from the store are shown in the zone in force when asked, so a loaded activity follows
    // a change of the system's time zone; its moment stays.
    void loadedTimesFollowAZoneChange()
    {
        StoreFixture fixture;
        StoreFixture::saveActivity(fixture.context(), QStringLiteral("a"), nine, nine.addSecs(60));
        fixture.reopen();
        Activity *loaded = fixture.context().fetch<Activity>().value().value(0);
        QVERIFY(loaded);
        QCOMPARE(loaded->timeFrom().time(), QTime(9, 0));
        const qint64 moment = nine.toMSecsSinceEpoch();

        // Restores TZ when the test ends, also when a QCOMPARE below returns early.
        struct RestoreZone
        {
            QByteArray zone = qgetenv("TZ");
            ~RestoreZone()
            {
                qputenv("TZ", zone);
                tzset();
            }
        } restore;
        qputenv("TZ", "America/New_York");
        tzset();
        QCOMPARE(loaded->timeFrom().time(), QTime(4, 0)); // 08:00 UTC, daylight saving time there
        QCOMPARE(loaded->timeFrom().toMSecsSinceEpoch(), moment);
    }

    void badFilesAreRefusedAndLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("code");
        // A plain text file is not an SQLite database at all and counts as not a store, while
        // damaged pages count as damage.
        QTest::newRow("text file") << QByteArray("text") << int(StoreErrors::NotAStore);
        QTest::newRow("damaged pages") << QByteArray("damaged") << int(StoreErrors::Damaged);
        QTest::newRow("truncated") << QByteArray("truncated") << int(StoreErrors::Damaged);
        QTest::newRow("newer version") << QByteArray("v6") << int(StoreErrors::OtherVersion);
        QTest::newRow("older version") << QByteArray("v4") << int(StoreErrors::OtherVersion);
        // A real SQLite database with the right user_version but without the store's tables counts
        // as damaged, not as foreign.
        QTest::newRow("other SQLite database") << QByteArray("foreign") << int(StoreErrors::Damaged);
        // A database whose application_id was changed is taken as another program's file.
        QTest::newRow("other program's database") << QByteArray("application") << int(StoreErrors::NotAStore);
    }

    void badFilesAreRefusedAndLeftUntouched()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, code);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("storedata"));
        makeBadFile(path, kind);
        const QByteArray before = fileDigest(path);
        // Proves the bad file exists before the open is tried.
        QVERIFY(!before.isEmpty());

        PdError error;
        FakeClock clock;
        QVERIFY(!ObjectStore::open(path, clock).valueReportingTo(&error));
        QCOMPARE(error.domain, StoreErrors::domain);
        QCOMPARE(error.code, code);
        QVERIFY2(error.description.contains(QDir::toNativeSeparators(path)), qPrintable(error.description));
        QCOMPARE(fileDigest(path), before);
        // The refused open must not leave WAL or shared-memory companions next to the file.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
    }

    // Opening runs SQLite's full integrity check only when the last session may have ended badly: a
    // process that died with the store open, or a file no Pendulo closed here (copied in, say).
    void fullCheckRunsOnlyAfterAnUncleanClose_data()
    {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<bool>("damage");
        QTest::addColumn<bool>("checked");
        QTest::newRow("clean close") << QByteArray("clean") << false << false;
        QTest::newRow("process died, sound") << QByteArray("died") << false << true;
        QTest::newRow("process died, damaged") << QByteArray("died") << true << true;
        QTest::newRow("no session known, damaged") << QByteArray("unknown") << true << true;
        // Renamed away after a clean close and another file (a copy) put in its place.
        QTest::newRow("replaced after a clean close, damaged") << QByteArray("replaced") << true << true;
    }
    void fullCheckRunsOnlyAfterAnUncleanClose()
    {
        QFETCH(QByteArray, history);
        QFETCH(bool, damage);
        QFETCH(bool, checked);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("storedata"));
        // Each store starts sound and closed cleanly. The history below then decides whether its
        // last session looks clean.
        makeStoreWithActivities(path);
        if (damage)
            damageActivityLeaf(path);
        if (history == "died")
            openInProcessThatDies(path);
        else if (history == "unknown")
            QVERIFY(QFile::remove(path + QStringLiteral("-session")));
        else if (history == "replaced")
            replaceByCopy(path);
        const QByteArray before = fileDigest(path);

        // integrityChecksRun is a counter for the whole process, so only its change across this
        // test is compared.
        const int checksBefore = ObjectStore::integrityChecksRun();
        PdError error;
        FakeClock clock;
        std::unique_ptr<ObjectStore> store = ObjectStore::open(path, clock).valueReportingTo(&error);
        QCOMPARE(ObjectStore::integrityChecksRun() - checksBefore, checked ? 1 : 0);
        if (damage) {
            QVERIFY(!store);
            QCOMPARE(error.code, int(StoreErrors::Damaged));
            // A refused damaged store is left byte for byte as it was.
            QCOMPARE(fileDigest(path), before);
            return;
        }
        QVERIFY2(store, qPrintable(error.description));
        // Closing the store here counts as a clean close. The reopen below must therefore not add
        // another full check.
        store.reset();
        // Closed cleanly now: the next open trusts it.
        store = ObjectStore::open(path, clock).valueReportingTo(&error);
        QVERIFY(store);
        QCOMPARE(ObjectStore::integrityChecksRun() - checksBefore, checked ? 1 : 0);
    }

    // A second opener while the store is open relies on the first one's check; the session is marked
    // clean only when the last of them closes.
    void concurrentOpenersShareOneCheck()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("storedata"));
        makeStoreWithActivities(path);
        // Leaves the store as a crash would, so the next opener has to check it.
        openInProcessThatDies(path);
        const int checksBefore = ObjectStore::integrityChecksRun();
        FakeClock clock;
        std::unique_ptr<ObjectStore> first = ObjectStore::open(path, clock).valueOr(nullptr);
        QVERIFY(first);
        std::unique_ptr<ObjectStore> second = ObjectStore::open(path, clock).valueOr(nullptr);
        QVERIFY(second);
        // The second opener relies on the first one's check, so only one check ran.
        QCOMPARE(ObjectStore::integrityChecksRun() - checksBefore, 1);
        first.reset();
        // The store is now also used by a process that ended without closing. The final open still
        // checks, bringing the count to 2.
        openInProcessThatDies(path); // dies while the second is still open
        second.reset();
        QVERIFY(ObjectStore::open(path, clock));
        QCOMPARE(ObjectStore::integrityChecksRun() - checksBefore, 2);
    }

    // The check in the background finds damage the quick open did not look for: the store then refuses
    // every save, leaves the file as it is, and the next opener runs the full check and refuses it.
    void backgroundCheckStopsWritesToADamagedStore_data()
    {
        QTest::addColumn<bool>("damage");
        QTest::newRow("sound") << false;
        QTest::newRow("damaged after opening") << true;
    }
    void backgroundCheckStopsWritesToADamagedStore()
    {
        QFETCH(bool, damage);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("storedata"));
        makeStoreWithActivities(path);
        FakeClock clock;
        std::unique_ptr<ObjectStore> store = ObjectStore::open(path, clock).valueOr(nullptr);
        QVERIFY(store);
        // The damage is written after the open, so the quick check at open has already passed.
        if (damage)
            damageActivityLeaf(path);
        const int checksBefore = ObjectStore::integrityChecksRun();

        QSignalSpy finished(store.get(), &ObjectStore::backgroundCheckFinished);
        store->checkIntegrityInBackground();
        QVERIFY(finished.wait(30000));
        QCOMPARE(ObjectStore::integrityChecksRun() - checksBefore, 1);
        // The signal's first argument carries the check's result as a PdError. It is an error only
        // for the damaged store.
        const PdError problem = finished.first().first().value<PdError>();
        QCOMPARE(problem.isError(), damage);
        // After a failed check, writeRefusal holds the error that later saves report.
        QCOMPARE(store->writeRefusal().isError(), damage);

        const QByteArray before = fileDigest(path);
        std::unique_ptr<Context> worker = store->newContext(true);
        QVERIFY(worker);
        // Both the main context and a private worker context of the same store must refuse, or
        // both must succeed.
        for (Context *context : {&store->mainContext(), worker.get()}) {
            StoreFixture::makeActivity(*context, QStringLiteral("after the check @New"), nine,
                                       nine.addSecs(60));
            const PdError error = context->save().error();
            // A sound store saves without error, and a damaged one refuses every save.
            QCOMPARE(!error, !damage);
            if (damage) {
                QCOMPARE(error.code, int(StoreErrors::Damaged));
                QVERIFY2(error.description.contains(QDir::toNativeSeparators(path)),
                         qPrintable(error.description));
            }
        }
        worker.reset();
        store.reset();
        if (!damage)
            return;
        // The refused saves left the damaged file unchanged.
        QCOMPARE(fileDigest(path), before);
        const PdError openError = ObjectStore::open(path, clock).error();
        QVERIFY(openError);
        QCOMPARE(openError.code, int(StoreErrors::Damaged));
        // One check in the background plus the full check of this open gives 2.
        QCOMPARE(ObjectStore::integrityChecksRun() - checksBefore, 2);
    }

    // A store closed while its check still runs closes at once and without a word.
    void closingCutsTheBackgroundCheckShort()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("storedata"));
        makeStoreWithActivities(path);
        FakeClock clock;
        std::unique_ptr<ObjectStore> store = ObjectStore::open(path, clock).valueOr(nullptr);
        QVERIFY(store);
        store->checkIntegrityInBackground();
        // The store is destroyed while its check may still be running. processEvents delivers any
        // queued event, and the reopen shows the store was released.
        store.reset();
        QCoreApplication::processEvents();
        QVERIFY(ObjectStore::open(path, clock));
    }

    // Damage the quick open does not look for still surfaces as a damaged store when SQLite meets it.
    void damageMetWhileReadingIsReportedAsDamage()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("storedata"));
        makeStoreWithActivities(path);
        damageActivityLeaf(path);
        FakeClock clock;
        std::unique_ptr<ObjectStore> store = ObjectStore::open(path, clock).valueOr(nullptr);
        QVERIFY(store);
        PdError error;
        // Reading meets the damaged leaf, so the fetch returns an empty list and reports the store
        // as damaged rather than a general read failure.
        const QList<Activity *> all = store->mainContext().fetch<Activity>({}).valueReportingTo(&error);
        QVERIFY(all.isEmpty());
        QCOMPARE(error.code, int(StoreErrors::Damaged));
    }

    // "damaged" is only for damaged files; a full disk or a folder that cannot be written says so.
    void openFailuresSayWhatFailed_data()
    {
        QTest::addColumn<int>("sqliteCode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("ending");
        // Only this ending has a %1, which the test fills with the folder's path, so a full disk
        // names the folder's device.
        QTest::newRow("full disk") << SQLITE_FULL << int(StoreErrors::CannotOpen)
                                   << QStringLiteral(
                                          "could not be opened: no space left on the device of %1.");
        QTest::newRow("corrupt") << SQLITE_CORRUPT << int(StoreErrors::Damaged)
                                 << QStringLiteral("is damaged: database disk image is malformed");
        QTest::newRow("not a database") << SQLITE_NOTADB << int(StoreErrors::Damaged)
                                        << QStringLiteral("is damaged: database disk image is malformed");
        // A cannot-open or input/output code counts as a failure to open, not as damage, and
        // repeats SQLite's message.
        QTest::newRow("cannot open, folder writable")
            << SQLITE_CANTOPEN << int(StoreErrors::CannotOpen)
            << QStringLiteral("could not be opened: database disk image is malformed");
        QTest::newRow("input/output error")
            << SQLITE_IOERR << int(StoreErrors::CannotOpen)
            << QStringLiteral("could not be opened: database disk image is malformed");
    }
    void openFailuresSayWhatFailed()
    {
        QFETCH(int, sqliteCode);
        QFETCH(int, code);
        QFETCH(QString, ending);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("storedata"));
        const PdError error =
            StoreErrors::openFailure(path, sqliteCode, QStringLiteral("database disk image is malformed"));
        QCOMPARE(error.code, code);
        // Every message starts with the file's native path. For endings without %1, arg leaves the
        // text unchanged.
        QCOMPARE(error.description, QStringLiteral("The store file “%1” %2")
                                        .arg(QDir::toNativeSeparators(path), ending.arg(folder.path())));
    }

    // Whatever the umask, the store and its companions are the user's alone, and so is a folder made.
    void filesAndFoldersAreUserOnly()
    {
        // With umask 0, files would be readable by everyone unless the store sets their modes
        // itself. The old umask is restored afterwards.
        const mode_t previous = umask(0);
        QTemporaryDir folder;
        // Two folder levels that do not exist yet. Only the innermost is checked for 0700.
        const QString made = folder.filePath(QStringLiteral("deep/er"));
        const bool folderMade = PrivateFiles::makeFolder(made);
        const QString path = made + QStringLiteral("/storedata");
        {
            FakeClock clock;
            std::unique_ptr<ObjectStore> store = ObjectStore::open(path, clock).valueOr(nullptr);
            QVERIFY(store);
            StoreFixture::saveActivity(store->mainContext(), QStringLiteral("x"),
                                       QDateTime::currentDateTime(),
                                       QDateTime::currentDateTime().addSecs(60));
            // A save with the store still open leaves a WAL file, so all three files exist to be
            // checked.
            QVERIFY(QFile::exists(path + QStringLiteral("-wal")));
            for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
                QCOMPARE(modeOf(file), 0600);
        }
        umask(previous);
        QVERIFY(folderMade);
        QCOMPARE(modeOf(made), 0700);
    }

    void folderMustExist()
    {
        QTemporaryDir folder;
        PdError error;
        // A missing parent folder is not created. The open fails as CannotOpen.
        QVERIFY(!ObjectStore::open(folder.filePath(QStringLiteral("missing/storedata")))
                     .valueReportingTo(&error));
        QCOMPARE(error.code, int(StoreErrors::CannotOpen));
    }

    void identityMapGivesOneObjectPerRecord()
    {
        StoreFixture fixture;
        Activity *saved =
            StoreFixture::saveActivity(fixture.context(), QStringLiteral("a"), nine, nine.addSecs(1));
        const ObjectId id = saved->objectId();
        QVERIFY(!id.isNull());
        // Within one context, lookup by id and fetch both return the same object that was saved.
        QCOMPARE(fixture.context().objectWithId<Activity>(id), saved);
        QCOMPARE(fixture.context().fetch<Activity>().value().value(0), saved);

        std::unique_ptr<Context> other = fixture.store().newContext(false);
        Activity *there = other->objectWithId<Activity>(id);
        // Another context has its own object for the same record, with the same id and uid.
        QVERIFY(there && there != saved);
        QCOMPARE(there->objectId(), id);
        QCOMPARE(there->uid(), saved->uid());
        // An id with no row returns null rather than a blank object.
        QVERIFY(!other->objectWithId<Activity>({EntityType::Activity, id.rowId + 100}));
        QVERIFY(!other->objectWithId<Project>(id)); // an id of another entity
    }

    void saveIsAllOrNothing()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        Activity *good =
            StoreFixture::makeActivity(context, QStringLiteral("good @Acme"), nine, nine.addSecs(5));
        // The end equals the start, and the save below refuses that.
        Activity *bad = StoreFixture::makeActivity(context, QStringLiteral("bad #x"), nine, nine);
        QVERIFY(!context.save());
        // Nothing is written, not even the Acme project the good activity brought in.
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 0);
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 0);
        QVERIFY(context.hasChanges());
        // The good activity stays pending without an id, so the next save inserts it.
        QVERIFY(good->isInserted() && good->objectId().isNull());

        // A one-second length makes the bad activity acceptable, and the retry saves both.
        bad->setTimeTo(nine.addSecs(1));
        QVERIFY(context.save());
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 2);
        QVERIFY(!context.hasChanges());
    }

    void failedTransactionWritesNothing()
    {
        // An update of a record another context deleted fails the whole save, inserts included.
        StoreFixture fixture;
        Activity *activity =
            StoreFixture::saveActivity(fixture.context(), QStringLiteral("a"), nine, nine.addSecs(9));
        // The stale context loads its copy before the main context deletes the record.
        std::unique_ptr<Context> stale = fixture.store().newContext(true);
        Activity *staleCopy = stale->objectWithId<Activity>(activity->objectId());
        fixture.context().deleteObject(activity);
        QVERIFY(fixture.context().save());

        staleCopy->setText(QStringLiteral("edited"));
        Activity *added =
            StoreFixture::makeActivity(*stale, QStringLiteral("new @Fresh"), nine, nine.addSecs(2));
        PdError error;
        error = stale->save().error();
        QVERIFY(error);
        QCOMPARE(error.code, int(StoreErrors::ObjectGone));
        // The failed save wrote no row, not even the activity added in the same save or its
        // project Fresh.
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 0);
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 0);
        QVERIFY(added->objectId().isNull());

        // Refreshing finds the record gone and invalidates the copy, dropping its pending update.
        // The retry then saves only the new activity and its project.
        stale->refreshObject(staleCopy);
        QVERIFY(!staleCopy->isValid());
        QVERIFY(stale->save());
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 1);
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 1);
    }

    // A save adding thousands of activities to a table holding fewer builds the indexes after the rows
    // (an import into a new store); the indexes come back complete, also when the save fails.
    void bulkInsertKeepsEveryIndex_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::newRow("saved") << false;
        QTest::newRow("failed") << true;
    }

    void bulkInsertKeepsEveryIndex()
    {
        QFETCH(bool, failing);
        StoreFixture fixture;
        Activity *existing =
            StoreFixture::saveActivity(fixture.context(), QStringLiteral("old #t1"), nine, nine.addSecs(9));
        const QStringList indexesBefore = indexSql(fixture.path());
        // The schema has at least seven explicit indexes, which the bulk path drops and rebuilds.
        QVERIFY(indexesBefore.size() >= 7);

        std::unique_ptr<Context> context = fixture.store().newContext(true);
        if (failing) {
            // An update of a record deleted meanwhile fails the save after the inserted activities.
            Activity *stale = context->objectWithId<Activity>(existing->objectId());
            fixture.context().deleteObject(existing);
            QVERIFY(fixture.context().save());
            stale->setText(QStringLiteral("edited"));
        }
        // 6000 new activities against one existing row is enough to take the bulk path.
        constexpr int count = 6000;
        for (int i = 0; i < count; ++i)
            StoreFixture::makeActivity(*context, QStringLiteral("bulk @P%1 #t%2").arg(i % 9).arg(i % 4),
                                       nine.addSecs(i * 60), nine.addSecs(i * 60 + 30));
        QCOMPARE(context->save().ok(), !failing);

        // The index definitions match the earlier ones after a successful save and after a failed
        // one.
        QCOMPARE(indexSql(fixture.path()), indexesBefore);
        SQLite::Database database(fixture.path().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(QString::fromStdString(database.execAndGet("PRAGMA integrity_check").getString()),
                 QStringLiteral("ok"));
        // On failure the existing activity was deleted by the main context and nothing was
        // inserted, so 0 rows. Otherwise 6000 + 1.
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), failing ? 0 : count + 1);
        if (!failing) {
            // The rebuilt indexes answer lookups.
            QCOMPARE(database
                         .execAndGet("SELECT COUNT(*) FROM activity INDEXED BY activity_time_from "
                                     "WHERE time_from >= 0")
                         .getInt(),
                     count + 1);
            // Each of the 6001 activities has exactly one task.
            QCOMPARE(fixture.rowCount(QStringLiteral("activity_task")), count + 1);
        }
    }

    void rollbackDropsPendingChanges()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        Activity *kept =
            StoreFixture::saveActivity(context, QStringLiteral("kept @Acme"), nine, nine.addSecs(60));
        Activity *removed =
            StoreFixture::saveActivity(context, QStringLiteral("removed"), nine, nine.addSecs(60));
        Project *acme = kept->project();

        kept->setText(QStringLiteral("changed @Other"));
        kept->setTimeTo(nine.addSecs(120));
        context.deleteObject(removed);
        Activity *added = context.insertActivity();
        // Rollback undoes the text and time edits and the deletion, and drops the inserted
        // activity.
        context.rollback();

        QVERIFY(!context.hasChanges());
        QVERIFY(!added->isValid());
        QCOMPARE(kept->text(), QStringLiteral("kept @Acme"));
        QCOMPARE(kept->durationSecs(), 60);
        // The project reverts to the same Acme object, not to a new one.
        QCOMPARE(kept->project(), acme);
        QVERIFY(!removed->isDeleted());
        QCOMPARE(removed->text(), QStringLiteral("removed"));
        QVERIFY(context.save());
        // Both saved activities remain, so the rollback left nothing to save.
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 2);
    }

    void saveAnnouncesInsertedUpdatedDeleted()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        Activity *first =
            StoreFixture::saveActivity(context, QStringLiteral("first"), nine, nine.addSecs(60));
        Activity *second =
            StoreFixture::saveActivity(context, QStringLiteral("second"), nine, nine.addSecs(60));
        QSignalSpy spy(&fixture.store(), &ObjectStore::saved);

        first->setText(QStringLiteral("first @Acme"));
        context.deleteObject(second);
        const ObjectId secondId = second->objectId();
        QVERIFY(context.save());

        QCOMPARE(spy.count(), 1);
        const auto notification = spy.at(0).at(0).value<SaveNotification>();
        QCOMPARE(notification.source, &context);
        // Only first was updated, and second was deleted.
        QCOMPARE(notification.updated, QSet<ObjectId>{first->objectId()});
        QCOMPARE(notification.deleted, QSet<ObjectId>{secondId});
        // Changing first's text to mention @Acme created the project, which counts as inserted.
        QCOMPARE(notification.inserted, QSet<ObjectId>{first->project()->objectId()});
        QVERIFY(!second->isValid());

        QVERIFY(context.save()); // nothing pending: no announcement
        QCOMPARE(spy.count(), 1);
    }

    void privateSaveOnAnotherThreadIsMergedIntoMainContext()
    {
        StoreFixture fixture;
        Context &main = fixture.context();
        Activity *clean = StoreFixture::saveActivity(main, QStringLiteral("clean"), nine, nine.addSecs(60));
        Activity *edited = StoreFixture::saveActivity(main, QStringLiteral("edited"), nine, nine.addSecs(60));
        Activity *gone = StoreFixture::saveActivity(main, QStringLiteral("gone"), nine, nine.addSecs(60));
        edited->setText(QStringLiteral("edited here"));
        QSignalSpy merged(&fixture.store(), &ObjectStore::mainContextMerged);

        // Ids are taken on the main thread and captured by reference. The worker looks up its own
        // objects by them.
        const ObjectId cleanId = clean->objectId(), editedId = edited->objectId(), goneId = gone->objectId();
        QString newUid;
        std::unique_ptr<Context> worker = fixture.store().newContext(true);
        QVERIFY(worker);
        bool saved = false;
        // The private worker context is used on another thread. runOnThread returns only after
        // that thread has finished.
        runOnThread([&] {
            worker->objectWithId<Activity>(cleanId)->setText(QStringLiteral("clean @Synced"));
            worker->objectWithId<Activity>(editedId)->setText(QStringLiteral("edited there"));
            worker->deleteObject(worker->objectWithId<Activity>(goneId));
            Activity *added =
                StoreFixture::makeActivity(*worker, QStringLiteral("new"), nine, nine.addSecs(1));
            newUid = added->uid();
            saved = worker->save().ok();
        });
        QVERIFY(saved);
        // The merge runs later on the main thread, so right after the worker's save the main
        // object still shows the old text.
        QCOMPARE(clean->text(), QStringLiteral("clean")); // merged on the main thread, not before
        // QTRY_COMPARE keeps processing events until the merge announcement arrives, which gives
        // the queued merge a chance to run.
        QTRY_COMPARE(merged.count(), 1);

        QCOMPARE(clean->text(), QStringLiteral("clean @Synced"));
        QCOMPARE(clean->project()->name(), QStringLiteral("Synced"));
        // The main context's unsaved edit is kept over the worker's saved text and stays pending.
        QCOMPARE(edited->text(), QStringLiteral("edited here"));
        QVERIFY(edited->hasChanges());
        // The record the worker deleted makes the main context's object invalid.
        QVERIFY(!gone->isValid());
        QVERIFY(main.activityWithUid(newUid));

        QVERIFY(main.save()); // the main context's own change wins
        fixture.reopen();
        QCOMPARE(fixture.context().objectWithId<Activity>(editedId)->text(), QStringLiteral("edited here"));
    }

    void mergingCanBeSuspended()
    {
        StoreFixture fixture;
        Activity *activity =
            StoreFixture::saveActivity(fixture.context(), QStringLiteral("a"), nine, nine.addSecs(60));
        // While merging is suspended, another context's save does not reach the main context's
        // objects.
        fixture.store().setMergingSuspended(true);
        std::unique_ptr<Context> other = fixture.store().newContext(false);
        other->objectWithId<Activity>(activity->objectId())->setText(QStringLiteral("b"));
        QVERIFY(other->save());
        // Gives a queued merge the chance to run. The unchanged text shows that none did.
        QCoreApplication::processEvents();
        QCOMPARE(activity->text(), QStringLiteral("a"));
    }

    void concurrentFindOrCreateMakesOneRecord_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("secondName");
        QTest::newRow("same name") << QStringLiteral("Acme") << QStringLiteral("Acme");
        // The two names differ only in case and are not ASCII, so matching must fold case beyond
        // ASCII.
        QTest::newRow("other case, non-ASCII") << QStringLiteral("ärger") << QStringLiteral("ÄRGER");
    }

    void concurrentFindOrCreateMakesOneRecord()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, secondName);
        StoreFixture fixture;
        // Both threads must pass findOrCreateProject before either saves, so both find no record
        // and each makes a new project.
        std::latch bothLooked(2);
        bool saved[2] = {false, false};
        const QString names[2] = {firstName, secondName};
        auto work = [&](int index) {
            std::unique_ptr<Context> context = fixture.store().newContext(true);
            Project *project = context->findOrCreateProject(names[index]);
            const bool isNew = project->isInserted();
            bothLooked.arrive_and_wait(); // neither saves before both found no record
            Activity *activity = StoreFixture::makeActivity(*context, QStringLiteral("x @") + names[index],
                                                            nine, nine.addSecs(10));
            // Each thread must have made a new project, saved it, kept it on its activity, and got
            // an id for it.
            saved[index] =
                isNew && context->save() && activity->project() == project && !project->objectId().isNull();
        };
        std::unique_ptr<QThread> first(QThread::create(work, 0));
        std::unique_ptr<QThread> second(QThread::create(work, 1));
        first->start();
        second->start();
        QVERIFY(first->wait(30000) && second->wait(30000));
        QVERIFY(saved[0]);
        QVERIFY(saved[1]);
        // Although both threads created a project, the store holds one row, and both activities
        // point to it.
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 1);
        SQLite::Database database(fixture.path().toStdString(), SQLite::OPEN_READONLY);
        QCOMPARE(database.execAndGet("SELECT COUNT(DISTINCT project_id) FROM activity").getInt(), 1);
    }

    void namesMatchUnicodeCaseInsensitively_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("looked");
        QTest::addColumn<bool>("found");
        QTest::newRow("umlaut") << QStringLiteral("ärger") << QStringLiteral("ÄRGER") << true;
        QTest::newRow("greek") << QStringLiteral("Σοφία") << QStringLiteral("σοφία") << true;
        QTest::newRow("different") << QStringLiteral("Acme") << QStringLiteral("Acne") << false;
        QTest::newRow("prefix only") << QStringLiteral("Acme") << QStringLiteral("Ac") << false;
    }

    void namesMatchUnicodeCaseInsensitively()
    {
        QFETCH(QString, stored);
        QFETCH(QString, looked);
        QFETCH(bool, found);
        StoreFixture fixture;
        fixture.context().findOrCreateTask(stored);
        // Before saving, the lookup already finds the pending new task.
        QVERIFY(fixture.context().taskNamed(looked) ? found : !found); // unsaved new records count too
        QVERIFY(fixture.context().save());
        std::unique_ptr<Context> other = fixture.store().newContext(false);
        // After saving, a fresh context finds the stored task through the store.
        QCOMPARE(other->taskNamed(looked) != nullptr, found);
    }

    // Name lookups see pending projects under their current name only, and forget them once dropped.
    void lookupsFollowRenamesAndRollbacks()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        Project *stored = context.findOrCreateProject(QStringLiteral("Acme"));
        QVERIFY(context.save());

        Project *fresh = context.findOrCreateProject(QStringLiteral("Beta"));
        fresh->setName(QStringLiteral("Gamma"));
        stored->setName(QStringLiteral("Delta"));
        QCOMPARE(context.projectNamed(QStringLiteral("gamma")), fresh);
        // A pending project is found only under its current name, not under the name it was
        // created with.
        QCOMPARE(context.projectNamed(QStringLiteral("Beta")), nullptr);
        QCOMPARE(context.projectNamed(QStringLiteral("DELTA")), stored);
        QCOMPARE(context.projectNamed(QStringLiteral("Acme")), nullptr);
        // A new project may take the name the stored one gave up.
        Project *reused = context.findOrCreateProject(QStringLiteral("Acme"));
        QVERIFY(reused != stored);

        context.rollback();
        // Rollback drops the pending Gamma project and restores the stored project's name Acme.
        QCOMPARE(context.projectNamed(QStringLiteral("Gamma")), nullptr);
        QCOMPARE(context.projectNamed(QStringLiteral("Acme")), stored);
        // A new project is created with the lookup's own spelling.
        QCOMPARE(context.findOrCreateProject(QStringLiteral("gamma"))->name(), QStringLiteral("gamma"));
        QVERIFY(context.save());
        // Acme and gamma.
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 2);
    }

    // One save of many activities naming the same few tags makes each tag once.
    void largeSaveMakesEachTagOnce()
    {
        StoreFixture fixture;
        for (int i = 0; i < 300; ++i)
            StoreFixture::makeActivity(fixture.context(),
                                       QStringLiteral("work @P%1 #t%2 #T%3").arg(i % 7).arg(i % 5).arg(i % 3),
                                       nine.addSecs(i * 60), nine.addSecs(i * 60 + 30));
        QVERIFY(fixture.context().save());
        // i % 7 gives 7 projects. #t0 to #t4 and #T0 to #T2 fold to five task names.
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 7);
        QCOMPARE(fixture.rowCount(QStringLiteral("task")), 5);
        // #tN and #TN name the same task when i % 5 == i % 3, that is for i % 15 in {0, 1, 2}.
        QCOMPARE(fixture.rowCount(QStringLiteral("activity_task")), 300 * 2 - 60);
    }

    void deletingAnActivityKeepsItsProjectAndTasks()
    {
        StoreFixture fixture;
        Activity *activity = StoreFixture::saveActivity(fixture.context(), QStringLiteral("a @Acme #xx #yy"),
                                                        nine, nine.addSecs(5));
        fixture.context().deleteObject(activity);
        QVERIFY(fixture.context().save());
        // The activity's task links are removed with it, while its project and both tasks stay.
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 0);
        QCOMPARE(fixture.rowCount(QStringLiteral("activity_task")), 0);
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 1);
        QCOMPARE(fixture.rowCount(QStringLiteral("task")), 2);
    }

    void otherEntitiesRoundTrip()
    {
        StoreFixture fixture;
        PDSyncFile *file = fixture.context().insertSyncFile();
        // The name has the form year-month, and after reloading it yields year 2016 and month 3.
        file->setName(QStringLiteral("2016-03"));
        file->setRevision(QStringLiteral("1:abc"));
        file->setActivityHash(QStringLiteral("d41d8cd9"));
        DeletedActivity *tombstone = fixture.context().insertDeletedActivity();
        tombstone->setUid(QStringLiteral("UID"));
        tombstone->setDeletedAt(nine);
        QVERIFY(fixture.context().save());
        fixture.reopen();
        PDSyncFile *reloaded = fixture.context().fetch<PDSyncFile>().value().value(0);
        QVERIFY(reloaded);
        QCOMPARE(reloaded->year(), 2016);
        QCOMPARE(reloaded->month(), 3);
        // The expected results show that "1" matches the revision "1:abc", while "1:" and an empty
        // prefix do not.
        QVERIFY(reloaded->hasRevisionPrefix(QStringLiteral("1")));
        QVERIFY(!reloaded->hasRevisionPrefix(QStringLiteral("1:")));
        QVERIFY(!reloaded->hasRevisionPrefix(QString()));
        QCOMPARE(reloaded->activityHash(), QStringLiteral("d41d8cd9"));
        const auto tombstones =
            fixture.context()
                .fetch<DeletedActivity>({QStringLiteral("is_synced = ?"), {false}, {}, -1})
                .value();
        QCOMPARE(tombstones.size(), 1);
        QCOMPARE(tombstones.at(0)->deletedAt(), nine);
    }

private:
    // 300 activities with distinct projects and tasks, enough for the activity table to fill more
    // than one page. The store is closed cleanly when the function returns.
    static void makeStoreWithActivities(const QString &path)
    {
        FakeClock clock;
        std::unique_ptr<ObjectStore> store = ObjectStore::open(path, clock).valueOr(nullptr);
        QVERIFY(store);
        for (int i = 0; i < 300; ++i)
            StoreFixture::makeActivity(store->mainContext(),
                                       QStringLiteral("activity %1 @Project%1 #task%1").arg(i),
                                       nine.addSecs(i * 60), nine.addSecs(i * 60 + 30));
        QVERIFY(store->mainContext().save());
    }

    // Overwrites the last leaf of the activity table: not the first page of any table or index, so
    // only reading the activities or the full check notices.
    static void damageActivityLeaf(const QString &path)
    {
        // The activity table's root page number, read through a separate connection that closes
        // before the file is written.
        qint64 root = 0;
        {
            SQLite::Database database(path.toStdString(), SQLite::OPEN_READONLY);
            root =
                database.execAndGet("SELECT rootpage FROM sqlite_schema WHERE name = 'activity'").getInt64();
        }
        // The page size is taken as 4096. Page numbers start at 1, so page n begins at (n - 1) *
        // 4096.
        const qint64 pageSize = 4096;
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek((root - 1) * pageSize));
        // In SQLite's file format an interior table page has a 12-byte header: type 0x05 at offset
        // 0 and the right-most child's page number, big-endian, at offset 8.
        const QByteArray interior = file.read(12);
        QCOMPARE(int(interior.at(0)), 0x05); // the activities fill more than one page
        // The right-most child of the root, which holds the table's last rows.
        const qint64 leaf = qFromBigEndian<quint32>(interior.constData() + 8);
        QVERIFY(file.seek((leaf - 1) * pageSize));
        // Overwrites the whole leaf page with a fixed filler byte.
        file.write(QByteArray(pageSize, '\x5a'));
    }

    // Moves the store away and puts a copy of it at its path, leaving the marker as it was.
    static void replaceByCopy(const QString &path)
    {
        const QString moved = path + QStringLiteral(".moved");
        // The original goes aside under a new name, and a copy takes its path, while the session
        // companion stays as the clean close left it.
        QVERIFY(QFile::rename(path, moved));
        QVERIFY(QFile::copy(moved, path));
    }

    // Opens the store in a child process that ends without closing it, as a crash would.
    static void openInProcessThatDies(const QString &path)
    {
        // The child opens the store and leaves with _exit, which skips destructors, so the store
        // is never closed. Exit status 0 shows the open succeeded.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FakeClock clock;
            std::unique_ptr<ObjectStore> store = ObjectStore::open(path, clock).valueOr(nullptr);
            _exit(store ? 0 : 1);
        }
        int status = 0;
        // The parent waits for the child and requires a normal exit with status 0.
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    static void makeBadFile(const QString &path, const QByteArray &kind)
    {
        // The text file holds CSV-like lines and no SQLite header at all.
        if (kind == "text") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("activity,from,to\nWrite offer,2016-03-14,2016-03-15\n");
            return;
        }
        if (kind == "foreign") {
            SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // A valid SQLite database with the store's user_version but a table of its own.
            database.exec("CREATE TABLE notes (body TEXT); PRAGMA user_version = 5;");
            return;
        }
        {
            FakeClock clock;
            std::unique_ptr<ObjectStore> store = ObjectStore::open(path, clock).valueOr(nullptr);
            QVERIFY(store);
            for (int i = 0; i < 300; ++i)
                StoreFixture::makeActivity(store->mainContext(),
                                           QStringLiteral("activity %1 @Project%1 #task%1").arg(i),
                                           nine.addSecs(i * 60), nine.addSecs(i * 60 + 30));
            QVERIFY(store->mainContext().save());
        }
        if (kind == "application") {
            SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE);
            database.exec("PRAGMA application_id = 1234");
            // Switching to DELETE journaling folds the WAL into the file and drops it, so the file
            // stands alone when its digest is taken.
            database.exec("PRAGMA journal_mode = DELETE");
            return;
        }
        if (kind == "v6" || kind == "v4") {
            SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE);
            database.exec(kind == "v6" ? "PRAGMA user_version = 6" : "PRAGMA user_version = 4");
            database.exec("PRAGMA journal_mode = DELETE");
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (kind == "truncated") {
            // Cuts the file to half its size, losing pages the schema still refers to.
            QVERIFY(file.resize(file.size() / 2));
            return;
        }
        // Overwrite the inside of two pages beyond the first with garbage.
        QVERIFY(file.size() > 4 * 4096);
        file.seek(2 * 4096);
        file.write(QByteArray(2 * 4096, '\x5a'));
    }
};

QTEST_GUILESS_MAIN(TestObjectStore)
#include "tst_ObjectStore.moc"
