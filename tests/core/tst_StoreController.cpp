/*
 * Tests the store controller, from locating the store file to quitting. Each test starts from a
 * fresh home folder and settings file, with a fake clock set to 14 March 2016 and with scripted
 * doubles for error presentation and the quit question. The controller is made lazily on first
 * use, so a test can lay out files first. Fixtures write stores of a given model version,
 * optionally with the last change left only in the write-ahead log, or larger stores whose middle
 * is then overwritten. Tests cover migration of older layouts and versions, failed opens leaving
 * files byte-for-byte unchanged, the background damage check, and the save and question on quit.
 */
#include "TestHome.h"
#include "core/entities/Activity.h"
#include "core/settings/PdSettings.h"
#include "core/storage/ErrorPresenter.h"
#include "core/storage/QuitConfirmation.h"
#include "core/storage/StoreController.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "core/store/StoreErrors.h"
#include "core/tracking/ActivityManager.h"
#include "platform/fakes/FakeClock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <SQLiteCpp/Database.h>

namespace {

// Records each presented error; its answer, taken from `recovers`, tells the controller whether
// presenting recovered from the error.
class RecordingErrorPresenter : public ErrorPresenter
{
public:
    QList<PdError> presented;
    bool recovers = false;

    bool presentError(const PdError &error) override
    {
        presented.append(error);
        return recovers;
    }
};

// Records each quit question and answers every one with `answerQuit`.
class ScriptedQuitConfirmation : public QuitConfirmation
{
public:
    bool answerQuit = false;
    QList<QuitQuestion> asked;

    bool confirmQuit(const QuitQuestion &question) override
    {
        asked.append(question);
        return answerQuit;
    }
};

// SHA-256 of the whole file, used to prove a file was not touched. An unreadable or missing file
// gives an empty array, so two missing files also compare equal.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A store file of the given model version holding one activity that starts on 31 January 2016, 23:30
// local time (22:30 UTC).
void writeStore(const QString &path, int version, const QString &extraSql = {})
{
    // The parent folder is made first so a fixture can place the store in either layout before the
    // controller exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Skipping syncs to disk only speeds up writing the fixture.
    db.exec("PRAGMA synchronous = OFF");
    // The schema of the requested version comes from the model resources registered in init.
    db.exec(StoreModel::load(QStringLiteral(":/schema/v%1.sql").arg(version)).sql.toStdString());
    const double from = QDateTime(QDate(2016, 1, 31), QTime(23, 30)).toSecsSinceEpoch();
    // The time is written with 'f' and no decimals, so the SQL literal is a plain whole number
    // with no exponent.
    db.exec(QStringLiteral("INSERT INTO activity (uid, text, time_from, time_to, created_at, modified_at) "
                           "VALUES ('UID-1', 'Call', %1, %1 + 60, %1, %1)")
                .arg(from, 0, 'f', 0)
                .toStdString());
    // Only stores of version 5 and later get year_month from the fixture; for older versions the
    // migration test expects 201601 computed during migration.
    if (version >= 5)
        db.exec("UPDATE activity SET year_month = 201601");
    if (!extraSql.isEmpty())
        db.exec(extraSql.toStdString());
}

// A store of some 250 pages.
void writeLargeStore(const QString &path)
{
    // The cross join has 1 × 1 × 8 × 8 × 4 = 256 rows, since activity holds the single fixture
    // row, so this adds 256 activities of 400 'a' characters each, about 100 KB of text.
    writeStore(path, 5,
               QStringLiteral("INSERT INTO activity (uid, text) SELECT 'x', printf('%.400c', 'a') "
                              "FROM activity a, activity b, (SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION "
                              "SELECT 4 UNION SELECT 5 UNION SELECT 6 UNION SELECT 7 UNION SELECT 8) c, "
                              "(SELECT 1 UNION SELECT 2 UNION SELECT 3 UNION SELECT 4 UNION SELECT 5 UNION "
                              "SELECT 6 UNION SELECT 7 UNION SELECT 8) d, (SELECT 1 UNION SELECT 2 UNION "
                              "SELECT 3 UNION SELECT 4) e;"));
}

// Overwrites 4096 bytes in the middle of the file with one repeated byte. Requiring more than 64
// KiB keeps the damage well past the start of the file.
void damageMiddlePage(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.size() > 16 * 4096);
    file.seek(file.size() / 2);
    file.write(QByteArray(4096, '\x5a'));
}

} // namespace

class TestStoreController : public QObject
{
    Q_OBJECT

private:
    // Reads the folder fresh on each call, so it reflects the home reset in init.
    QString appDir() const { return StoreController::applicationFilesDirectory(); }
    // The tests expect no file matching this pattern to appear.
    QStringList backups() const { return QDir(appDir()).entryList({QStringLiteral("db-backup-*")}); }

    std::unique_ptr<QSettings> m_qsettings;
    std::unique_ptr<PdSettings> m_settings;
    // Fixed at 14 March 2016, 09:00 local; only advanceSecs moves it.
    FakeClock m_clock{QDateTime(QDate(2016, 3, 14), QTime(9, 0))};
    RecordingErrorPresenter m_presenter;
    ScriptedQuitConfirmation m_confirmation;
    std::unique_ptr<StoreController> m_controller;

    // Built on the first call, after the test has prepared its files, and reused afterwards; the
    // quit confirmation is attached before anything can ask.
    StoreController &controller()
    {
        if (!m_controller) {
            m_controller = std::make_unique<StoreController>(*m_settings, m_clock, m_presenter);
            m_controller->setQuitConfirmation(&m_confirmation);
        }
        return *m_controller;
    }

private Q_SLOTS:
    void init()
    {
        TestHome::reset();
        QDir().mkpath(TestHome::cacheHome() + QStringLiteral("/tmp"));
        // Temporary files made during the test land inside the test home rather than the system
        // folder.
        qputenv("TMPDIR", (TestHome::cacheHome() + QStringLiteral("/tmp")).toLocal8Bit());
        m_qsettings = std::make_unique<QSettings>(TestHome::configHome() + QStringLiteral("/Pendulo.conf"),
                                                  QSettings::IniFormat);
        m_settings = std::make_unique<PdSettings>(m_qsettings.get());
        // Reassigning clears the errors, questions and answers recorded by the previous test.
        m_presenter = RecordingErrorPresenter();
        m_confirmation = ScriptedQuitConfirmation();
        StoreModel::bundleModelsDir(); // registers the model resources for the fixtures
    }

    // Torn down in reverse order of dependence: the controller holds the settings, which hold the
    // QSettings.
    void cleanup()
    {
        m_controller.reset();
        m_settings.reset();
        m_qsettings.reset();
    }

    void locationFollowsTheUsersDataFolder()
    {
        QCOMPARE(StoreController::applicationFilesDirectory(),
                 TestHome::dataHome() + QStringLiteral("/Pendulo"));
        QCOMPARE(StoreController::storeFilePath(),
                 TestHome::dataHome() + QStringLiteral("/Pendulo/db/storedata"));
    }

    void freshInstallationCreatesAnEmptyStore()
    {
        ObjectStore *store = controller().store();
        QVERIFY(store);
        QCOMPARE(controller().store(), store); // made once
        QVERIFY(QFileInfo(StoreController::storeFilePath()).isFile());
        QCOMPARE(backups(), QStringList());
        QCOMPARE(m_presenter.presented.size(), 0);
        QCOMPARE(controller().mainContext(), &store->mainContext());
        // A fresh store has no activities; value() unwraps the count's result.
        QCOMPARE(controller().mainContext()->count(EntityType::Activity).value(), qint64(0));
    }

    void olderStoresAreMovedAndMigratedBeforeOpening_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("lastChangeInLog");

        // "storedata" directly in the application folder is the earlier layout; "db/storedata" is
        // the current place.
        QTest::newRow("earlier layout, current version") << QStringLiteral("storedata") << 5 << false;
        QTest::newRow("earlier layout, change only in the log") << QStringLiteral("storedata") << 5 << true;
        QTest::newRow("version 2 in db") << QStringLiteral("db/storedata") << 2 << false;
        QTest::newRow("earlier layout, version 4, change only in the log")
            << QStringLiteral("storedata") << 4 << true;
    }

    void olderStoresAreMovedAndMigratedBeforeOpening()
    {
        QFETCH(QString, location);
        QFETCH(int, version);
        QFETCH(bool, lastChangeInLog);
        const QString path = appDir() + QLatin1Char('/') + location;
        if (lastChangeInLog) { // as a killed process leaves it: the last change only in "-wal"
            const QString crashed = TestHome::cacheHome() + QStringLiteral("/crashed/storedata");
            writeStore(crashed, version);
            SQLite::Database db(crashed.toStdString(), SQLite::OPEN_READWRITE);
            // With automatic checkpoints off, the update stays in the -wal file. The copies below
            // are made while this connection is still open, before closing could move the change
            // into the main file.
            db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
            db.exec("UPDATE activity SET text = 'Call back'");
            QDir().mkpath(QFileInfo(path).absolutePath());
            for (const QString &suffix : {QString(), QStringLiteral("-wal")})
                QVERIFY(QFile::copy(crashed + suffix, path + suffix));
        } else {
            writeStore(path, version);
        }

        QVERIFY(controller().store());
        QVERIFY(!controller().isMigrating());
        QCOMPARE(m_presenter.presented.size(), 0);
        // The earlier-layout file has been moved away; for the row already in db/ this holds
        // trivially.
        QVERIFY(!QFile::exists(appDir() + QStringLiteral("/storedata")));
        const QList<Activity *> activities = controller().mainContext()->fetch<Activity>().value();
        QCOMPARE(activities.size(), 1);
        QCOMPARE(activities.first()->uid(), QStringLiteral("UID-1"));
        QCOMPARE(activities.first()->text(),
                 lastChangeInLog ? QStringLiteral("Call back") : QStringLiteral("Call"));
        // The fixture filled year_month only for version 5, so for versions 2 and 4 this value
        // comes from the migration.
        QCOMPARE(activities.first()->yearMonth(), 201601);
        // None of these openings leaves a backup behind.
        QCOMPARE(backups(), QStringList());
    }

    void openingFailuresLeaveTheFileAsItWas_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("namedPath");

        // %1 is filled with the application folder when the description is checked.
        const QString db = QStringLiteral("%1/db");
        const QString store = QStringLiteral("%1/db/storedata");
        QTest::newRow("storedata is a folder")
            << QStringLiteral("store-folder") << QStringLiteral("PD_STORE_ERROR") << qint64(101) << store;
        QTest::newRow("db is a file")
            << QStringLiteral("db-file") << QStringLiteral("YOUR_ERROR_DOMAIN") << qint64(101) << db;
        // An empty domain means only the named path and the untouched file are checked, not the
        // error's domain and code.
        QTest::newRow("not SQLite") << QStringLiteral("text") << QString() << qint64(0) << store;
        QTest::newRow("newer model version")
            << QStringLiteral("v6") << QStringLiteral("Pendulo") << qint64(8001) << store;
        QTest::newRow("damaged current store")
            << QStringLiteral("damaged") << QString() << qint64(0) << store;
    }

    void openingFailuresLeaveTheFileAsItWas()
    {
        QFETCH(QString, setup);
        QFETCH(QString, domain);
        QFETCH(qint64, code);
        QFETCH(QString, namedPath);
        const QString storePath = StoreController::storeFilePath();
        if (setup == QLatin1String("store-folder")) {
            QDir().mkpath(storePath);
        } else if (setup == QLatin1String("db-file")) {
            QDir().mkpath(appDir());
            QFile file(StoreController::databaseDirectory());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a folder");
        } else if (setup == QLatin1String("text")) {
            QDir().mkpath(StoreController::databaseDirectory());
            QFile file(storePath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Activity,Start\nCall,2016-01-01\n");
        } else if (setup == QLatin1String("v6")) {
            // A current-version schema that claims a newer version through user_version.
            writeStore(storePath, 5, QStringLiteral("PRAGMA user_version = 6;"));
        } else if (setup == QLatin1String("damaged")) {
            writeLargeStore(storePath);
            damageMiddlePage(storePath);
        }
        // For "db-file" the file standing where the db folder belongs is the one that must stay
        // unchanged.
        const QString watched =
            setup == QLatin1String("db-file") ? StoreController::databaseDirectory() : storePath;
        const QByteArray before = digest(watched);

        // Exactly one error is presented for the failed open, and lastError reports the same
        // description.
        QVERIFY(!controller().store());
        QCOMPARE(m_presenter.presented.size(), 1);
        const PdError error = m_presenter.presented.first();
        QCOMPARE(controller().lastError().description, error.description);
        if (!domain.isEmpty()) {
            QCOMPARE(error.domain, domain);
            QCOMPARE(error.code, code);
        }
        QVERIFY2(error.description.contains(namedPath.arg(appDir())), qPrintable(error.toString()));
        QCOMPARE(digest(watched), before);
        QCOMPARE(backups(), QStringList());

        // Opening is not retried; context requests say the store is missing (the main context once).
        QVERIFY(!controller().mainContext());
        QVERIFY(!controller().mainContext());
        QVERIFY(!controller().newManagedObjectContext(true));
        QVERIFY(!controller().newManagedObjectContext(false));
        // One error for the failed open plus three for the missing store: the two main-context
        // requests report once between them, and each new-context request reports once.
        QCOMPARE(m_presenter.presented.size(), 4);
        for (const PdError &missing : m_presenter.presented.mid(1)) {
            QCOMPARE(missing.domain, QStringLiteral("YOUR_ERROR_DOMAIN"));
            QCOMPARE(missing.code, qint64(9999));
            QCOMPARE(missing.description, QStringLiteral("Failed to initialize the store"));
            QCOMPARE(missing.failureReason, QStringLiteral("There was an error building up the data file."));
        }
    }

    void skippingMigrationsLeavesOlderStoresAlone()
    {
        // With migrations skipped, an older store is not converted and so cannot be opened.
        m_settings->setSkipMigrations(true);
        writeStore(appDir() + QStringLiteral("/db/storedata"), 4);
        const QByteArray before = digest(StoreController::storeFilePath());

        QVERIFY(!controller().store()); // a version-4 store cannot be opened as it is
        QCOMPARE(m_presenter.presented.size(), 1);
        QVERIFY(m_presenter.presented.first().description.contains(StoreController::storeFilePath()));
        // The version-4 file stays byte-for-byte as written.
        QCOMPARE(digest(StoreController::storeFilePath()), before);
    }

    // Damage that appears after opening is found by the check in the background: the user is told, and
    // the store is not written any more.
    void backgroundCheckPresentsDamageFoundAfterOpening()
    {
        writeLargeStore(StoreController::storeFilePath());
        ObjectStore *store = controller().store();
        QVERIFY(store);
        QVERIFY(m_presenter.presented.isEmpty());
        damageMiddlePage(StoreController::storeFilePath());
        const QByteArray before = digest(StoreController::storeFilePath());

        // The spy is attached before the check starts, so a check that finishes quickly is not
        // missed.
        QSignalSpy finished(store, &ObjectStore::backgroundCheckFinished);
        controller().checkStoreInBackground();
        // Allows up to 30 seconds for the check to run over the whole file.
        QVERIFY(finished.wait(30000));
        QCOMPARE(m_presenter.presented.size(), 1);
        const PdError presented = m_presenter.presented.first();
        QCOMPARE(presented.domain, StoreErrors::domain);
        QCOMPARE(presented.code, int(StoreErrors::Damaged));
        QVERIFY2(presented.description.contains(StoreController::storeFilePath()),
                 qPrintable(presented.description));

        Context *context = controller().mainContext();
        QVERIFY(context);
        Activity *activity = context->insertActivity();
        activity->setTimeFrom(m_clock.now());
        activity->setTimeTo(m_clock.now().addSecs(60));
        activity->setText(QStringLiteral("Call"));
        // The insert itself succeeds; the save afterwards fails with Damaged, and the digest below
        // shows nothing reached the file.
        const PdError error = context->save().error();
        QVERIFY(error);
        QCOMPARE(error.code, int(StoreErrors::Damaged));
        QCOMPARE(digest(StoreController::storeFilePath()), before);
    }

    void newContextsWorkOnTheOpenedStore()
    {
        QVERIFY(controller().store());
        std::unique_ptr<Context> context = controller().newManagedObjectContext(true);
        QVERIFY(context);
        // A new context is separate from the main one but works on the same store object.
        QVERIFY(!context->isMainContext());
        QCOMPARE(&context->store(), controller().store());
    }

    void quitting_data()
    {
        QTest::addColumn<bool>("unsavableChange");
        QTest::addColumn<bool>("presentationRecovers");
        QTest::addColumn<bool>("answerQuit");
        QTest::addColumn<bool>("expectQuit");
        QTest::addColumn<bool>("expectQuestion");

        // Columns: a change that cannot be saved, whether presenting the error recovers, the
        // user's answer, and the expected quit and question.
        QTest::newRow("nothing to save") << false << false << false << true << false;
        QTest::newRow("unsavable, user cancels") << true << false << false << false << true;
        QTest::newRow("unsavable, user quits anyway") << true << false << true << true << true;
        // When presenting the error recovers, no question is asked and quitting is held off even
        // though the answer would be to quit.
        QTest::newRow("unsavable, presentation recovers") << true << true << true << false << false;
    }

    void quitting()
    {
        QFETCH(bool, unsavableChange);
        QFETCH(bool, presentationRecovers);
        QFETCH(bool, answerQuit);
        QFETCH(bool, expectQuit);
        QFETCH(bool, expectQuestion);
        Context *context = controller().mainContext();
        QVERIFY(context);
        ActivityManager manager(*context, *m_settings, m_clock);
        controller().setActivityManager(&manager);
        // An empty result means the track started without problems.
        QVERIFY(manager.startTrack(QStringLiteral("Write offer @Acme")).isEmpty());
        // The tracked activity runs for 90 seconds, the length checked in the file below.
        m_clock.advanceSecs(90);
        if (unsavableChange) { // an activity of no length fails validation
            Activity *broken = context->insertActivity();
            broken->setText(QStringLiteral("Broken"));
            broken->setTimeFrom(m_clock.now());
            broken->setTimeTo(m_clock.now());
        }
        m_presenter.recovers = presentationRecovers;
        m_confirmation.answerQuit = answerQuit;

        // In every row the given text is kept as the last activity text and tracking stops,
        // whether or not the save succeeds.
        const auto reply = controller().applicationShouldTerminate(QStringLiteral("Next thing"));

        QCOMPARE(reply == StoreController::TerminateReply::TerminateNow, expectQuit);
        QCOMPARE(m_settings->lastActivityText(), QStringLiteral("Next thing"));
        QVERIFY(!manager.isTracking());
        QCOMPARE(m_presenter.presented.size(), unsavableChange ? 1 : 0);
        QCOMPARE(m_confirmation.asked.size(), expectQuestion ? 1 : 0);
        if (expectQuestion) {
            const QuitQuestion question = m_confirmation.asked.first();
            QCOMPARE(question.message,
                     QStringLiteral("Could not save changes while quitting.  Quit anyway?"));
            QCOMPARE(question.information,
                     QStringLiteral(
                         "Quitting now will lose any changes you have made since the last successful save"));
            QCOMPARE(question.quitButton, QStringLiteral("Quit anyway"));
            QCOMPARE(question.cancelButton, QStringLiteral("Cancel"));
        }
        if (!unsavableChange) { // the stopped activity reached the file
            SQLite::Database db(StoreController::storeFilePath().toStdString(), SQLite::OPEN_READONLY);
            // Opened read-only as a separate connection, so only what was saved to the file is
            // seen.
            QCOMPARE(db.execAndGet("SELECT time_to - time_from FROM activity").getInt(), 90);
        }
        if (!expectQuit) // still running: the pending change is kept for a later save
            QVERIFY(context->hasChanges());
        // The manager is a local that ends with this test, so the controller must not keep
        // pointing at it.
        controller().setActivityManager(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestStoreController)
#include "tst_StoreController.moc"
