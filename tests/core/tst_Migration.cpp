/*
 * Drives the store migration manager and its folder helpers against real SQLite files under a
 * freshly reset test home, then checks files on disk, rows in the migrated store, captured log
 * lines and reported errors. Each slot builds a store with createStore and fixtureSql for one
 * model version, runs the manager (often through runOpeningSteps, which asks for versions 3, 4 and
 * 5 in that order), and reads the outcome back with rows, userVersion and digest. LogCapture swaps
 * the global Qt message handler for the length of a test to collect the step log lines. The two
 * manager subclasses override moveFolder to watch or break the final move of the migrated store.
 * QTest runs init before every slot, which sets up the folders, TMPDIR and model resources the
 * helpers rely on.
 */
#include "TestHome.h"
#include "core/storage/FolderMove.h"
#include "core/storage/PdMigrationManager.h"
#include "core/storage/StorageErrors.h"
#include "platform/fakes/FakeClock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Collects the messages of the "pendulo.core" category while alive.
class LogCapture
{
public:
    // Installs handle process-wide and keeps the handler it replaced so messages still reach it;
    // the saved handler and the collected lines are static, so every capture shares them.
    LogCapture() { s_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture()
    {
        // Restores the earlier handler and empties the shared lines, so the next capture starts
        // with none.
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    QStringList lines() const { return s_lines; }
    // QStringList::filter keeps lines that contain the text anywhere, case-sensitively, not only
    // at the start; "Migrate store to version" also matches "Migrate store to version: 4".
    QStringList matching(const QString &prefix) const { return s_lines.filter(prefix); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        // Only the core category is kept, and qstrcmp treats a null category as unequal. Every
        // message, kept or not, is still passed on to the earlier handler when there was one.
        if (qstrcmp(context.category, "pendulo.core") == 0)
            s_lines.append(message);
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// Seconds since the epoch of a local wall-clock time plus 0.25, so the stored REAL starts and ends
// carry a fraction, which num prints as ".25".
double localSecs(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute)).toSecsSinceEpoch() + 0.25;
}

// Start times chosen to fall in another month in UTC than in the local (Berlin) calendar.
const double janLate = localSecs(2016, 1, 31, 23, 30); // 22:30 UTC, still January
const double marEarly = localSecs(2016, 3, 1, 0, 15);  // 23:15 UTC on 29 February
const double julLate = localSecs(2016, 7, 31, 23, 30); // summer time, 21:30 UTC

// Fixed two-decimal text, the form rows() also gives REAL columns, so expected and read values
// compare as strings; 100.5 becomes "100.50".
QString num(double value)
{
    return QString::number(value, 'f', 2);
}

// The data of a store of the given model version: four activities, projects that differ only in letter
// case before version 4 (merged by the mapping to 4), tasks from version 2, tombstones and sync files
// from version 3.
QString fixtureSql(int version)
{
    QString sql;
    // From version 4 on, projects and tasks carry name_key and the case duplicates are already
    // merged, so activity links use the kept ids 1 and 3.
    const bool keyed = version >= 4;
    if (keyed) {
        sql += QStringLiteral("INSERT INTO project (id, name, name_key, position, visible) VALUES "
                              "(1, 'Acme', 'acme', NULL, 1), (3, 'Ärger', 'ärger', 7, 0);");
    } else if (version == 3) {
        sql +=
            QStringLiteral("INSERT INTO project (id, name, position, visible) VALUES (1, 'Acme', NULL, 1), "
                           "(2, 'ACME', 2, 1), (3, 'Ärger', 7, 0), (4, 'ärger', NULL, 1);");
    } else {
        // Versions 1 and 2 have only id and name for projects.
        sql += QStringLiteral("INSERT INTO project (id, name) VALUES (1, 'Acme'), (2, 'ACME'), (3, 'Ärger'), "
                              "(4, 'ärger');");
    }
    // is_invoiced exists from version 2 on; for version 1 both the column name and its value are
    // left out of the insert.
    const QString invoicedColumn = version >= 2 ? QStringLiteral(", is_invoiced") : QString();
    // QString::arg fills the lowest remaining placeholder first: %1 gets the optional column, both
    // %2 get the id, and the five-string arg fills %3 to %7. time_to is one hour after time_from
    // unless the start is NULL. Trace for version 1, id 4: values (4, 'UID-4', 'Draft', NULL,
    // NULL, 100.5, 200.5, NULL).
    auto activity = [&](int id, const QString &from, const QString &text, const QString &project,
                        int invoiced) {
        return QStringLiteral(
                   "INSERT INTO activity (id, uid, text, time_from, time_to, created_at, "
                   "modified_at, project_id%1) VALUES (%2, 'UID-%2', '%3', %4, %5, 100.5, 200.5, %6%7);")
            .arg(invoicedColumn)
            .arg(id)
            .arg(text, from,
                 from == QLatin1String("NULL") ? QStringLiteral("NULL") : from + QStringLiteral(" + 3600"),
                 project, version >= 2 ? QStringLiteral(", %1").arg(invoiced) : QString());
    };
    // Activity 1 is the only invoiced one; activity 2 links to the upper-case duplicate project 2
    // before version 4 and to the kept project 1 after.
    sql += activity(1, num(janLate), QStringLiteral("Call @Acme #Docs"), QStringLiteral("1"), 1);
    sql += activity(2, num(marEarly), QStringLiteral("Plan @ACME #ui"),
                    keyed ? QStringLiteral("1") : QStringLiteral("2"), 0);
    sql += activity(3, num(julLate), QStringLiteral("Fix @ärger"),
                    keyed ? QStringLiteral("3") : QStringLiteral("4"), 0);
    // An activity with no start, end or project, which the migrated store must keep with
    // year_month 0.
    sql += activity(4, QStringLiteral("NULL"), QStringLiteral("Draft"), QStringLiteral("NULL"), 0);
    // Version 2 and 3 stores get tasks "Docs" and "docs" differing only in case, with activity 1
    // linked to both, so the merge must leave one link.
    if (version >= 2 && !keyed)
        sql += QStringLiteral("INSERT INTO task (id, name) VALUES (1, 'Docs'), (2, 'docs'), (3, 'ui');"
                              "INSERT INTO activity_task VALUES (1, 1), (1, 2), (2, 3);");
    // Version 4 and later hold the already merged tasks 1 and 3 and one link per activity.
    if (keyed)
        sql += QStringLiteral(
            "INSERT INTO task (id, name, name_key) VALUES (1, 'Docs', 'docs'), (3, 'ui', 'ui');"
            "INSERT INTO activity_task VALUES (1, 1), (2, 3);");
    // Tombstones and sync-file records exist only from version 3; older stores must migrate with
    // both tables empty.
    if (version >= 3)
        sql += QStringLiteral("INSERT INTO deleted_activity VALUES (1, 'GONE-1', 300.5, 1);"
                              "INSERT INTO sync_file VALUES (1, '2016-01.json', 'rev1', 'hash1');");
    // Version 5 has year_month; only activity 1 gets a value here.
    if (version >= 5)
        sql += QStringLiteral("UPDATE activity SET year_month = 201601 WHERE id = 1;");
    return sql;
}

// Makes the parent folder, opens or creates the SQLite file, then runs the version's schema script
// from the resources, the fixture rows and any extra SQL, in that order. The schema resources are
// readable only after init has run. synchronous OFF skips syncing to disk; the connection closes
// at the end of scope.
void createStore(const QString &path, int version, const QString &extraSql = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA synchronous = OFF");
    db.exec(StoreModel::load(QStringLiteral(":/schema/v%1.sql").arg(version)).sql.toStdString());
    db.exec(fixtureSql(version).toStdString());
    if (!extraSql.isEmpty())
        db.exec(extraSql.toStdString());
}

// Rows of a query as "a|b|c" texts; REAL values with two decimals.
QStringList rows(const QString &path, const QString &query)
{
    // Read-only, so a missing file is never created; SQLiteCpp throws instead.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement statement(db, query.toStdString());
    QStringList result;
    while (statement.executeStep()) {
        QStringList values;
        for (int i = 0; i < statement.getColumnCount(); ++i) {
            const SQLite::Column column = statement.getColumn(i);
            // Float is tested first, NULL next; every other value comes through getString, so
            // integers appear as decimal text. A row (1, 'Acme', NULL) becomes "1|Acme|NULL".
            values.append(column.isFloat()  ? num(column.getDouble())
                          : column.isNull() ? QStringLiteral("NULL")
                                            : QString::fromStdString(column.getString()));
        }
        result.append(values.join(QLatin1Char('|')));
    }
    return result;
}

int userVersion(const QString &path)
{
    return rows(path, QStringLiteral("PRAGMA user_version")).value(0).toInt();
}

// SHA-256 of the whole file, or an empty array when it cannot be opened, so equal digests also
// show that an absent store stayed absent.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A manager whose final move of the migrated store fails, optionally after leaving something at the
// destination (as a half-finished copy would).
class FailingMoveManager : public PdMigrationManager
{
public:
    using PdMigrationManager::PdMigrationManager;
    // When true, the destination folder is created before the failure is reported, leaving
    // something where the store should go.
    bool leavePartialCopy = false;
    // Names of the backup folders present at the moment of the move.
    QStringList backupsSeenAtMove;

protected:
    // Never calls the base move: records the db-backup-* entries in the folder holding the
    // destination, optionally creates the destination, then reports failure with a fixed text.
    bool moveFolder(const QString &from, const QString &to, QString *errorText) override
    {
        backupsSeenAtMove = QDir(QFileInfo(to).absolutePath()).entryList({QStringLiteral("db-backup-*")});
        if (leavePartialCopy)
            QDir().mkpath(to);
        *errorText = QStringLiteral("injected failure");
        return false;
    }
};

// Records which backup folders exist while the migrated store moves into place.
class ObservingManager : public PdMigrationManager
{
public:
    using PdMigrationManager::PdMigrationManager;
    QStringList backupsSeenAtMove;
    QString backupStoreDigestAtMove;

protected:
    // Records the backups and then delegates to the real move, so the migration completes
    // normally.
    bool moveFolder(const QString &from, const QString &to, QString *errorText) override
    {
        backupsSeenAtMove = QDir(QFileInfo(to).absolutePath()).entryList({QStringLiteral("db-backup-*")});
        return PdMigrationManager::moveFolder(from, to, errorText);
    }
};

} // namespace

// Each slot runs with its own empty home and temp folder, and uses m_clock so the backup name is
// predictable.
class TestMigration : public QObject
{
    Q_OBJECT

private:
    // The store sits at <data home>/Pendulo/db/storedata, backups beside db in the app folder,
    // work copies in the temp folder.
    QString appDir() const { return TestHome::dataHome() + QStringLiteral("/Pendulo"); }
    QString dbDir() const { return appDir() + QStringLiteral("/db"); }
    QString storePath() const { return dbDir() + QStringLiteral("/storedata"); }
    QString tempDir() const { return TestHome::cacheHome() + QStringLiteral("/tmp"); }

    // Version 3 is requested without a mapping, then 4 and 5 with one; the tests expect the log to
    // list only the steps the store still needs, such as 4 and 5 for a version 3 store.
    void runOpeningSteps(PdMigrationManager &manager)
    {
        manager.migrateToVersion(3, false);
        manager.migrateToVersion(4, true);
        manager.migrateToVersion(5, true);
    }

    QStringList backups() const { return QDir(appDir()).entryList({QStringLiteral("db-backup-*")}); }
    // Work copies are named pendulo-migration-*; every test expects none to remain once the
    // manager returns.
    QStringList workFolders() const
    {
        return QDir(tempDir()).entryList({QStringLiteral("pendulo-migration-*")});
    }

    // Fixed clock the manager takes its backup name from, giving m_stamp to the minute.
    FakeClock m_clock{QDateTime(QDate(2016, 3, 14), QTime(9, 5))};
    // Expected first backup name for the clock above; the tests expect -1, -2 and so on to be
    // appended when it is taken.
    const QString m_stamp = QStringLiteral("db-backup-2016-03-14-09-05");

private Q_SLOTS:
    void init()
    {
        // TestHome::reset empties the homes; TMPDIR points the system temp path at tempDir(),
        // where workFolders looks.
        TestHome::reset();
        QDir().mkpath(tempDir());
        qputenv("TMPDIR", tempDir().toLocal8Bit());
        PdMigrationManager::Bundle::application(); // registers the model resources for the fixtures
    }

    void earlierLayoutMovesIntoDbFolder_data()
    {
        // Files placed in the app folder, the files expected afterwards in db/ in name order, and
        // those expected to stay behind.
        QTest::addColumn<QStringList>("inAppDir");
        QTest::addColumn<QStringList>("expectedInDb");
        QTest::addColumn<QStringList>("expectedLeftInAppDir");

        QTest::newRow("store with its log") << QStringList{"storedata", "storedata-wal"}
                                            << QStringList{"storedata", "storedata-wal"} << QStringList{};
        QTest::newRow("store with both companions")
            << QStringList{"storedata", "storedata-wal", "storedata-shm"}
            << QStringList{"storedata", "storedata-shm", "storedata-wal"} << QStringList{};
        // Companion files with no store beside them are not moved.
        QTest::newRow("companions without a store stay")
            << QStringList{"storedata-wal"} << QStringList{} << QStringList{"storedata-wal"};
        QTest::newRow("fresh installation") << QStringList{} << QStringList{} << QStringList{};
    }

    void earlierLayoutMovesIntoDbFolder()
    {
        QFETCH(QStringList, inAppDir);
        QFETCH(QStringList, expectedInDb);
        QFETCH(QStringList, expectedLeftInAppDir);
        QDir().mkpath(appDir());
        // Each file holds its own name as content, so moved files can be checked byte for byte.
        for (const QString &name : inAppDir) {
            QFile file(appDir() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }

        // The error starts set, to show that a successful move clears it.
        PdError error = StorageErrors::migration(QStringLiteral("stale"));
        QVERIFY(PdMigrationManager::migrateStore(QStringLiteral("storedata"), appDir(), &error));
        QVERIFY(!error);

        QVERIFY(QFileInfo(dbDir()).isDir());
        // Files only, sorted by name, so the db folder itself and subfolders are ignored.
        QCOMPARE(QDir(dbDir()).entryList(QDir::Files, QDir::Name), expectedInDb);
        QCOMPARE(QDir(appDir()).entryList(QDir::Files, QDir::Name), expectedLeftInAppDir);
        for (const QString &name : expectedInDb) {
            QFile moved(dbDir() + QLatin1Char('/') + name);
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QCOMPARE(moved.readAll(), name.toUtf8());
        }
    }

    void earlierLayoutNeverSeparatesStoreFromItsLog_data()
    {
        // The blocking folder holds a child, so it is not empty. If the log cannot move, nothing
        // moves and the call fails; if only the shm index cannot, store and log move, the index
        // stays behind and the call succeeds.
        QTest::addColumn<QString>("blocked"); // a folder in db/ that the file of this name cannot replace
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("expectedInAppDir");
        QTest::addColumn<QStringList>("expectedInDb");

        QTest::newRow("log cannot move")
            << QStringLiteral("storedata-wal") << false
            << QStringList{"storedata", "storedata-shm", "storedata-wal"} << QStringList{};
        QTest::newRow("index cannot move")
            << QStringLiteral("storedata-shm") << true << QStringList{"storedata-shm"}
            << QStringList{"storedata", "storedata-wal"};
    }

    void earlierLayoutNeverSeparatesStoreFromItsLog()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, succeeds);
        QFETCH(QStringList, expectedInAppDir);
        QFETCH(QStringList, expectedInDb);
        QDir().mkpath(dbDir() + QLatin1Char('/') + blocked + QStringLiteral("/inside"));
        for (const char *name : {"storedata", "storedata-wal", "storedata-shm"}) {
            QFile file(appDir() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
        }

        PdError error;
        QCOMPARE(PdMigrationManager::migrateStore(QStringLiteral("storedata"), appDir(), &error), succeeds);
        // isError must mirror the return value.
        QCOMPARE(error.isError(), !succeeds);
        QCOMPARE(QDir(appDir()).entryList(QDir::Files, QDir::Name), expectedInAppDir);
        QCOMPARE(QDir(dbDir()).entryList(QDir::Files, QDir::Name), expectedInDb);
    }

    void storeAlreadyInDbFolderIsKept()
    {
        // A store already in db/ wins over an older file with the same name in the app folder:
        // neither changes, and a null error pointer is accepted.
        createStore(storePath(), 5);
        QFile old(appDir() + QStringLiteral("/storedata"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older copy");
        old.close();
        const QByteArray before = digest(storePath());

        QVERIFY(PdMigrationManager::migrateStore(QStringLiteral("storedata"), appDir(), nullptr));
        QCOMPARE(digest(storePath()), before);
        QVERIFY(QFile::exists(appDir() + QStringLiteral("/storedata")));
    }

    void earlierLayoutRejectsWrongKinds_data()
    {
        QTest::addColumn<QString>("folderToMake");
        QTest::addColumn<QString>("fileToMake");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");

        // Each row gives a conflicting entry, the expected code and a description whose %1 is
        // replaced by the app folder.
        QTest::newRow("storedata is a folder")
            << QStringLiteral("db/storedata") << QString() << 101
            << QStringLiteral(
                   "Expected a file to store application data, found a directory (%1/db/storedata).");
        QTest::newRow("db is a file")
            << QString() << QStringLiteral("db") << 102
            << QStringLiteral("Expected a directory to store application data, found a file (%1/db).");
    }

    void earlierLayoutRejectsWrongKinds()
    {
        QFETCH(QString, folderToMake);
        QFETCH(QString, fileToMake);
        QFETCH(int, code);
        QFETCH(QString, description);
        QDir().mkpath(appDir());
        if (!folderToMake.isEmpty())
            QDir(appDir()).mkpath(folderToMake);
        if (!fileToMake.isEmpty()) {
            QFile file(appDir() + QLatin1Char('/') + fileToMake);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile store(appDir() + QStringLiteral("/storedata"));
        QVERIFY(store.open(QIODevice::WriteOnly));
        store.write("data");
        store.close();

        PdError error;
        // The move must fail in the store error domain with the row's code and a message naming
        // the path, and the store file must stay where it was.
        QVERIFY(!PdMigrationManager::migrateStore(QStringLiteral("storedata"), appDir(), &error));
        QCOMPARE(error.domain, QStringLiteral("PD_STORE_ERROR"));
        QCOMPARE(error.code, qint64(code));
        QCOMPARE(error.description, description.arg(appDir()));
        QVERIFY(QFile::exists(appDir() + QStringLiteral("/storedata")));
    }

    void migratesOlderStoresToCurrentVersion_data()
    {
        QTest::addColumn<int>("fromVersion");
        QTest::addColumn<QStringList>("expectedSteps");

        // Versions 1 and 2 both need all three steps; a version 4 store needs only the step to 5.
        QTest::newRow("1") << 1 << QStringList{"3", "4", "5"};
        QTest::newRow("2") << 2 << QStringList{"3", "4", "5"};
        QTest::newRow("3") << 3 << QStringList{"4", "5"};
        QTest::newRow("4") << 4 << QStringList{"5"};
    }

    void migratesOlderStoresToCurrentVersion()
    {
        QFETCH(int, fromVersion);
        QFETCH(QStringList, expectedSteps);
        createStore(storePath(), fromVersion);
        LogCapture log;

        // requiresMigrations and currentModelVersion must report the existing store's version
        // before any step runs.
        PdMigrationManager manager(StoreModel::current(), PdMigrationManager::sqliteStoreType, dbDir(),
                                   QStringLiteral("storedata"), m_clock);
        QVERIFY(manager.requiresMigrations());
        QCOMPARE(manager.currentModelVersion(), fromVersion);
        runOpeningSteps(manager);

        QVERIFY2(!manager.error(), qPrintable(manager.error().toString()));
        QCOMPARE(manager.currentModelVersion(), 5);
        QStringList steps;
        for (const QString &line : log.matching(QStringLiteral("Migrate store to version: ")))
            steps.append(line.section(QLatin1Char(' '), -1));
        QCOMPARE(steps, expectedSteps);
        const QStringList workPaths = log.matching(QStringLiteral("Migration store path: "));
        // One work path is logged for each step performed.
        QCOMPARE(workPaths.size(), expectedSteps.size());
        // The first work copy must sit in the temp folder as pendulo-migration-<from>-<first
        // target>. plus exactly eight non-slash characters, e.g. pendulo-migration-3-4.xxxxxxxx;
        // the temp path is escaped so its characters match literally.
        const QRegularExpression workName(
            QStringLiteral("^Migration store path: %1/pendulo-migration-%2-%3\\.[^/]{8}$")
                .arg(QRegularExpression::escape(tempDir()))
                .arg(fromVersion)
                .arg(expectedSteps.first()));
        QVERIFY2(workName.match(workPaths.first()).hasMatch(), qPrintable(workPaths.first()));

        QCOMPARE(userVersion(storePath()), 5);
        // Successful steps leave no backup and no work copy behind.
        QCOMPARE(backups(), QStringList());
        QCOMPARE(workFolders(), QStringList());

        // Every activity keeps its values; yearMonth follows the start in the local calendar; links to
        // projects and tasks that differed only in letter case now point at the one kept record.
        const QString invoiced = fromVersion >= 2 ? QStringLiteral("1") : QStringLiteral("0");
        // year_month is year times 100 plus month: janLate gives 201601, marEarly 201603 although
        // its UTC time falls on 29 February, julLate 201607 in summer time.
        QCOMPARE(rows(storePath(),
                      QStringLiteral("SELECT uid, text, time_from, time_to, created_at, modified_at, "
                                     "is_invoiced, year_month, project_id FROM activity ORDER BY id")),
                 (QStringList{
                     QStringLiteral("UID-1|Call @Acme #Docs|%1|%2|100.50|200.50|%3|201601|1")
                         .arg(num(janLate), num(janLate + 3600), invoiced),
                     QStringLiteral("UID-2|Plan @ACME #ui|%1|%2|100.50|200.50|0|201603|1")
                         .arg(num(marEarly), num(marEarly + 3600)),
                     QStringLiteral("UID-3|Fix @ärger|%1|%2|100.50|200.50|0|201607|3")
                         .arg(num(julLate), num(julLate + 3600)),
                     QStringLiteral("UID-4|Draft|NULL|NULL|100.50|200.50|0|0|NULL"),
                 }));
        // Before version 3 projects had no position or visible, so the kept project 3 ends with
        // NULL and 1; from version 3 it keeps 7 and 0 from "Ärger", not the values of the merged
        // "ärger".
        const bool fromV3 = fromVersion >= 3;
        QCOMPARE(
            rows(storePath(),
                 QStringLiteral("SELECT id, name, name_key, position, visible FROM project ORDER BY id")),
            (QStringList{QStringLiteral("1|Acme|acme|NULL|1"),
                         fromV3 ? QStringLiteral("3|Ärger|ärger|7|0")
                                : QStringLiteral("3|Ärger|ärger|NULL|1")}));
        // "docs" (2) merged into "Docs" (1), so activity 1's two links collapse into one.
        if (fromVersion >= 2) {
            QCOMPARE(rows(storePath(), QStringLiteral("SELECT id, name, name_key FROM task ORDER BY id")),
                     (QStringList{QStringLiteral("1|Docs|docs"), QStringLiteral("3|ui|ui")}));
            QCOMPARE(rows(storePath(),
                          QStringLiteral("SELECT * FROM activity_task ORDER BY activity_id, task_id")),
                     (QStringList{QStringLiteral("1|1"), QStringLiteral("2|3")}));
        }
        QCOMPARE(rows(storePath(), QStringLiteral("SELECT * FROM deleted_activity")),
                 fromV3 ? QStringList{QStringLiteral("1|GONE-1|300.50|1")} : QStringList{});
        QCOMPARE(rows(storePath(), QStringLiteral("SELECT * FROM sync_file")),
                 fromV3 ? QStringList{QStringLiteral("1|2016-01.json|rev1|hash1")} : QStringList{});
        // The migrated store has the current schema, indexes included.
        QVERIFY(rows(storePath(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"))
                    .contains(QStringLiteral("activity_year_month")));
    }

    void migrationKeepsChangesStillInTheWriteAheadLog()
    {
        // A store left by a killed process: committed changes only in "-wal", no "-shm".
        const QString crashed = TestHome::cacheHome() + QStringLiteral("/crashed/storedata");
        createStore(crashed, 4);
        {
            SQLite::Database db(crashed.toStdString(), SQLite::OPEN_READWRITE);
            // With WAL mode and automatic checkpoints off, the insert stays only in the -wal file;
            // both files are copied while the connection is still open, since closing the last
            // connection would fold the log back into the store.
            db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
            db.exec(
                "INSERT INTO activity (id, uid, text, time_from) VALUES (5, 'UID-5', 'Late', 1454279400)");
            QDir().mkpath(dbDir());
            for (const QString &suffix : {QString(), QStringLiteral("-wal")})
                QVERIFY(QFile::copy(crashed + suffix, storePath() + suffix));
        }

        PdMigrationManager manager(StoreModel::current(), PdMigrationManager::sqliteStoreType, dbDir(),
                                   QStringLiteral("storedata"), m_clock);
        runOpeningSteps(manager);

        QVERIFY2(!manager.error(), qPrintable(manager.error().toString()));
        // The row written only to the log must survive the migration and gain its year_month.
        QCOMPARE(rows(storePath(), QStringLiteral("SELECT text, year_month FROM activity WHERE id = 5")),
                 QStringList{QStringLiteral("Late|201601")});
        // Only the store file is expected in db/ afterwards, with no -wal or -shm left.
        QCOMPARE(QDir(dbDir()).entryList(QDir::Files), QStringList{QStringLiteral("storedata")});
    }

    void currentOrAbsentStoreNeedsNoMigration_data()
    {
        QTest::addColumn<bool>("storeExists");
        QTest::newRow("current version") << true;
        QTest::newRow("fresh installation") << false;
    }

    // With a current store or none at all, the opening steps must do nothing: no step lines, the
    // same digest (empty when there is no file), no store created, no backup or work copy.
    void currentOrAbsentStoreNeedsNoMigration()
    {
        QFETCH(bool, storeExists);
        QDir().mkpath(dbDir());
        if (storeExists)
            createStore(storePath(), 5);
        const QByteArray before = digest(storePath());
        LogCapture log;

        PdMigrationManager manager(StoreModel::current(), PdMigrationManager::sqliteStoreType, dbDir(),
                                   QStringLiteral("storedata"), m_clock);
        QVERIFY(!manager.requiresMigrations());
        runOpeningSteps(manager);

        QVERIFY(!manager.error());
        QCOMPARE(log.matching(QStringLiteral("Migrate store to version")), QStringList());
        QCOMPARE(digest(storePath()), before);
        QCOMPARE(QFile::exists(storePath()), storeExists);
        QCOMPARE(backups(), QStringList());
        QCOMPARE(workFolders(), QStringList());
    }

    void backupNameAvoidsExistingFolders_data()
    {
        QTest::addColumn<int>("occupied");
        QTest::addColumn<QString>("expectedBackup");

        // Number of backup names already taken and the suffix the new backup must get; with 100
        // taken (the stamp and -1 to -99) the test expects the step to fail instead.
        QTest::newRow("free") << 0 << QString();
        QTest::newRow("stamp taken") << 1 << QStringLiteral("-1");
        QTest::newRow("stamp, -1 and -2 taken") << 3 << QStringLiteral("-3");
        QTest::newRow("all taken") << 100 << QStringLiteral("none");
    }

    void backupNameAvoidsExistingFolders()
    {
        QFETCH(int, occupied);
        QFETCH(QString, expectedBackup);
        createStore(storePath(), 4);
        const QByteArray before = digest(storePath());
        QStringList taken;
        for (int i = 0; i < occupied; ++i)
            taken.append(m_stamp + (i == 0 ? QString() : QStringLiteral("-%1").arg(i)));
        for (const QString &name : taken)
            QDir(appDir()).mkdir(name);

        ObservingManager manager(StoreModel::current(), PdMigrationManager::sqliteStoreType, dbDir(),
                                 QStringLiteral("storedata"), m_clock);
        const bool migrated = manager.migrateToVersion(5, true);

        // Sorted to match the name order entryList returns.
        std::sort(taken.begin(), taken.end());
        if (expectedBackup == QLatin1String("none")) {
            // The failure must leave the store unchanged and create no work copy.
            QVERIFY(!migrated);
            QCOMPARE(manager.error().domain, QStringLiteral("Pendulo"));
            QCOMPARE(manager.error().code, qint64(8001));
            QCOMPARE(manager.error().description,
                     QStringLiteral("Can't create backup of current store, can't generate unique dir"));
            QCOMPARE(digest(storePath()), before);
            QCOMPARE(workFolders(), QStringList());
        } else {
            QVERIFY(migrated);
            QStringList seen = taken;
            seen.append(m_stamp + expectedBackup);
            std::sort(seen.begin(), seen.end());
            // At the move, the earlier folders and the step's own new backup must all be present.
            QCOMPARE(manager.backupsSeenAtMove, seen);
            QCOMPARE(userVersion(storePath()), 5);
        }
        QCOMPARE(backups(), taken); // the step's own backup is gone, the others are untouched
    }

    void failedFinalMoveNeverLosesData_data()
    {
        QTest::addColumn<bool>("leavePartialCopy");
        QTest::newRow("store restored from the backup") << false;
        QTest::newRow("store kept in the backup") << true;
    }

    // The final move fails after the backup exists. Without a partial copy the store must come
    // back from the backup and the backup disappear; with one, the store stays in the backup,
    // whose path the error text must name.
    void failedFinalMoveNeverLosesData()
    {
        QFETCH(bool, leavePartialCopy);
        createStore(storePath(), 4);
        const QByteArray before = digest(storePath());

        FailingMoveManager manager(StoreModel::current(), PdMigrationManager::sqliteStoreType, dbDir(),
                                   QStringLiteral("storedata"), m_clock);
        manager.leavePartialCopy = leavePartialCopy;
        QVERIFY(!manager.migrateToVersion(5, true));
        // Exactly one backup, the bare stamp, exists when the move is attempted.
        QCOMPARE(manager.backupsSeenAtMove, QStringList{m_stamp});

        const PdError error = manager.error();
        QVERIFY(error.isError());
        QCOMPARE(error.domain, StorageErrors::fileDomain);
        const QString backupStore = appDir() + QLatin1Char('/') + m_stamp + QStringLiteral("/storedata");
        if (leavePartialCopy) {
            QCOMPARE(digest(backupStore), before);
            QVERIFY2(error.description.contains(appDir() + QLatin1Char('/') + m_stamp),
                     qPrintable(error.description));
        } else {
            QCOMPARE(digest(storePath()), before);
            QCOMPARE(backups(), QStringList());
        }
        QCOMPARE(workFolders(), QStringList());
        // The first error stops every later step.
        QVERIFY(!manager.migrateToVersion(5, true));
    }

    void migratedStoreCanCrossFileSystems()
    {
        // The fallback taken when the temporary folder is on another file system than the store.
        const QString from = tempDir() + QStringLiteral("/work");
        QDir().mkpath(from + QStringLiteral("/inner"));
        for (const QString &name : {QStringLiteral("storedata"), QStringLiteral("inner/note")}) {
            QFile file(from + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name.toUtf8());
        }
        QDir().mkpath(appDir());
        QString errorText;

        // The whole tree, subfolder included, must arrive, and the source folder must be gone.
        QVERIFY2(FolderMove::moveByCopy(from, dbDir(), &errorText), qPrintable(errorText));
        QVERIFY(!QFileInfo::exists(from));
        QFile inner(dbDir() + QStringLiteral("/inner/note"));
        QVERIFY(inner.open(QIODevice::ReadOnly));
        QCOMPARE(inner.readAll(), QByteArray("inner/note"));
        QCOMPARE(QDir(appDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("db")});                // no staging folder left
        QVERIFY(!FolderMove::move(tempDir(), dbDir(), &errorText)); // never onto an existing folder
    }

    void unreadableOrForeignStoresAreLeftUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("extraSql");
        QTest::addColumn<bool>("expectError");

        // Each row gives raw content or a store version with extra SQL, and whether an error is
        // expected; a file that is not SQLite yields no error, but newer, foreign or damaged
        // stores do.
        QTest::newRow("not SQLite") << QByteArray("Activity,Start\nCall,2016-01-01\n") << 0 << QString()
                                    << false;
        QTest::newRow("newer model version")
            << QByteArray() << 5 << QStringLiteral("PRAGMA user_version = 6; PRAGMA journal_mode = WAL;")
            << true;
        QTest::newRow("foreign database")
            << QByteArray() << 5 << QStringLiteral("PRAGMA user_version = 0;") << true;
        // The cross join of the four fixture activities adds 4 × 4 × 4 × 4 = 256 rows of
        // 400-character text, about 100 KB, so the file passes the size check below.
        QTest::newRow("damaged older store")
            << QByteArray("damage") << 2
            << QStringLiteral("INSERT INTO activity (uid, text) SELECT 'x', "
                              "printf('%.400c', 'a') FROM activity a, activity b, "
                              "activity c, activity d;")
            << true;
    }

    void unreadableOrForeignStoresAreLeftUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, version);
        QFETCH(QString, extraSql);
        QFETCH(bool, expectError);
        // Version 0 means a plain file with the row's content instead of a store.
        if (version > 0) {
            createStore(storePath(), version, extraSql);
            if (!content.isEmpty()) { // overwrite a page in the middle of the table's data
                QFile file(storePath());
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.size() > 8 * 4096);
                // Halfway through the file lands inside the bulk rows added by the extra SQL; 4096
                // bytes of one fixed byte are written there.
                file.seek(file.size() / 2);
                file.write(QByteArray(4096, '\x5a'));
            }
        } else {
            QDir().mkpath(dbDir());
            QFile file(storePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QByteArray before = digest(storePath());
        const QStringList filesBefore = QDir(dbDir()).entryList(QDir::Files);

        PdMigrationManager manager(StoreModel::current(), PdMigrationManager::sqliteStoreType, dbDir(),
                                   QStringLiteral("storedata"), m_clock);
        runOpeningSteps(manager);

        QCOMPARE(QDir(dbDir()).entryList(QDir::Files), filesBefore); // no companion files made either
        QCOMPARE(manager.error().isError(), expectError);
        // The error text must name the store path.
        if (expectError)
            QVERIFY2(manager.error().description.contains(storePath()),
                     qPrintable(manager.error().description));
        // The store, its companion files and the surroundings must be exactly as before.
        QCOMPARE(digest(storePath()), before);
        QCOMPARE(backups(), QStringList());
        QCOMPARE(workFolders(), QStringList());
    }

    void modelAndMappingErrors_data()
    {
        // Each entry is "file:content" written to a separate models folder; a list holding one
        // empty entry gives an empty folder.
        QTest::addColumn<QStringList>("modelFiles"); // empty: the application's own models
        QTest::addColumn<int>("targetVersion");
        QTest::addColumn<bool>("useMapping");
        QTest::addColumn<QString>("description");

        QTest::newRow("no models") << QStringList{QString()} << 5 << true
                                   << QStringLiteral("No models found in bundle");
        // A model script that never sets user_version.
        QTest::newRow("model without version")
            << QStringList{QStringLiteral("v3.sql:CREATE TABLE project (id INTEGER PRIMARY KEY);")} << 5
            << true << QStringLiteral("Failed to get version for model");
        QTest::newRow("no model for version")
            << QStringList{} << 6 << false << QStringLiteral("No model found for version 6");
        // Asks for a mapping straight from the store's version 3 to 5, which the application's
        // bundle must report as missing.
        QTest::newRow("no mapping for the pair")
            << QStringList{} << 5 << true << QStringLiteral("Mapping model not found!");
        // name_key is NOT NULL in version 5 and has no source column in version 3, so no mapping
        // can be inferred.
        QTest::newRow("required column cannot be inferred")
            << QStringList{QStringLiteral(
                               "v3.sql:CREATE TABLE project (id INTEGER PRIMARY KEY, name TEXT NOT NULL); "
                               "PRAGMA user_version = 3;"),
                           QStringLiteral(
                               "v5.sql:CREATE TABLE project (id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                               "name_key TEXT NOT NULL); PRAGMA user_version = 5;")}
            << 5 << false
            << QStringLiteral(
                   "Cannot infer a mapping from model version 3 to 5: project.name_key has no value in the "
                   "older model");
    }

    void modelAndMappingErrors()
    {
        QFETCH(QStringList, modelFiles);
        QFETCH(int, targetVersion);
        QFETCH(bool, useMapping);
        QFETCH(QString, description);
        createStore(storePath(), 3);
        const QByteArray before = digest(storePath());

        PdMigrationManager::Bundle bundle = PdMigrationManager::Bundle::application();
        if (!modelFiles.isEmpty()) {
            bundle.modelsDir = TestHome::cacheHome() + QStringLiteral("/models");
            QDir().mkpath(bundle.modelsDir);
            for (const QString &entry : modelFiles) {
                if (entry.isEmpty())
                    continue;
                // The file name is the text before the first colon; section(':', 1) keeps
                // everything after it, later colons included.
                QFile file(bundle.modelsDir + QLatin1Char('/') + entry.section(QLatin1Char(':'), 0, 0));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(entry.section(QLatin1Char(':'), 1).toUtf8());
            }
        }
        PdMigrationManager manager(StoreModel::current(), PdMigrationManager::sqliteStoreType, dbDir(),
                                   QStringLiteral("storedata"), m_clock, bundle);
        const bool migrated = manager.migrateToVersion(targetVersion, useMapping);

        // Every row fails with the same domain and code, differing only in description.
        QVERIFY(!migrated);
        QCOMPARE(manager.error().domain, QStringLiteral("Pendulo"));
        QCOMPARE(manager.error().code, qint64(8001));
        QCOMPARE(manager.error().description, description);
        QVERIFY(!manager.migrateToVersion(4, true)); // the first error holds
        QCOMPARE(manager.error().description, description);
        // None of these failures may touch the store or leave a work copy.
        QCOMPARE(digest(storePath()), before);
        QCOMPARE(workFolders(), QStringList());
    }
};

// Creates a QCoreApplication without a GUI and runs every private slot, calling init before each.
QTEST_GUILESS_MAIN(TestMigration)
#include "tst_Migration.moc"
