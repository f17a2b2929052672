/*
 * Runs pendulo's dropbox and sync verbs as separate programs against FakeDropboxServer. The server
 * is started once, exported into the environment and given one account and one accepted token.
 * Each test resets the home, and settings are written directly into the Pendulo.conf INI file
 * under the test config home. The tests cover refusal without an account or while another process
 * holds the sync lock; a connect, sync and disconnect cycle by token, including a damaged remote
 * month; and connecting through the authorization page. Steps that keep a token skip without a
 * D-Bus session.
 */
#include "FakeDropboxServer.h"
#include "TestHome.h"
#include "core/entities/Activity.h"
#include "core/storage/StoreController.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "sync/SyncLock.h"

#include "PenduloRun.h"
#include <QDir>

#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Run = PenduloRun;

// A short name for runPendulo, used by every step below.
Run pendulo(const QStringList &arguments)
{
    return runPendulo(arguments);
}

void setSetting(const QString &key, const QVariant &value)
{
    // The file lies under the reset config home, so a setting lasts only until the next init.
    QSettings settings(TestHome::configHome() + QStringLiteral("/Pendulo/Pendulo.conf"),
                       QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace

// `pendulo dropbox ...` and `pendulo sync` run as programs against the fake Dropbox server. The steps
// that keep a token need the desktop's secret store: they run in the test keyring of scripts/test.
class TestSyncCommands : public QObject
{
    Q_OBJECT

private:
    // One server for the whole case. Its accounts and tokens persist across tests, while the home
    // does not.
    FakeDropboxServer m_server;

    void addActivity()
    {
        QVERIFY(QDir().mkpath(StoreController::databaseDirectory()));
        PdError error;
        std::unique_ptr<ObjectStore> store =
            ObjectStore::open(StoreController::storeFilePath()).valueReportingTo(&error);
        QVERIFY2(store, qPrintable(error.toString()));
        Activity *activity = store->mainContext().insertActivity();
        activity->setText(QStringLiteral("Write offer @Acme"));
        activity->setTimeFrom(QDateTime(QDate(2016, 3, 7), QTime(9, 0)));
        activity->setTimeTo(QDateTime(QDate(2016, 3, 7), QTime(10, 0)));
        error = store->mainContext().save().error();
        QVERIFY2(!error, qPrintable(error.toString()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // exportEnvironment points pendulo at this server. Only "good-token" is accepted, for the
        // account "dbid:ada".
        QVERIFY(m_server.start());
        m_server.exportEnvironment();
        m_server.addAccount(QStringLiteral("dbid:ada"), QStringLiteral("Ada Lovelace"));
        m_server.addToken(QStringLiteral("good-token"), QStringLiteral("dbid:ada"));
    }

    void init() { TestHome::reset(); }

    void syncRefusesWithoutAConnectedAccount_data()
    {
        QTest::addColumn<int>("syncMethod");
        QTest::addColumn<QString>("message");

        // As the messages show, 0 switches sync off and 1 selects Dropbox.
        QTest::newRow("sync off") << 0 << "sync is switched off";
        QTest::newRow("no account")
            << 1
            << "Error occurred: Dropbox is not connected. Please configure Dropbox sync in "
               "preferences";
    }

    void syncRefusesWithoutAConnectedAccount()
    {
        QFETCH(int, syncMethod);
        QFETCH(QString, message);
        // When a session bus exists, a token left connected from an earlier run is removed first,
        // so the not-connected message can appear.
        if (syncMethod == 1 && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            pendulo({QStringLiteral("dropbox"), QStringLiteral("disconnect")});
        setSetting(QStringLiteral("syncMethod"), syncMethod);
        const Run run = pendulo({QStringLiteral("sync")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }

    void syncRefusesWhileAnotherProgramHoldsTheLock()
    {
        setSetting(QStringLiteral("syncMethod"), 1);
        // This process holds the lock itself, so the refusal must name its pid, and no request may
        // reach the server.
        SyncLock desktop(StoreController::applicationFilesDirectory());
        QVERIFY(desktop.tryLock());
        const Run run = pendulo({QStringLiteral("sync")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("process %1").arg(QCoreApplication::applicationPid())),
                 qPrintable(run.err));
        QVERIFY(m_server.requests().isEmpty());
    }

    void connectsSyncsAndDisconnects()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a D-Bus session with a Secret Service; run through scripts/test");

        // A token the server does not know must fail with exit code 1 and leave the status not
        // connected.
        Run run = pendulo({QStringLiteral("dropbox"), QStringLiteral("connect"), QStringLiteral("--token"),
                           QStringLiteral("refused-token")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("Dropbox refused the token")), qPrintable(run.err));
        run = pendulo({QStringLiteral("dropbox"), QStringLiteral("status")});
        QVERIFY2(run.out.contains(QStringLiteral("Dropbox status: not connected")), qPrintable(run.out));

        run = pendulo({QStringLiteral("dropbox"), QStringLiteral("connect"), QStringLiteral("--token"),
                       QStringLiteral("good-token")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QStringLiteral("Connected with Dropbox as Ada Lovelace (dbid:ada)\n"));
        run = pendulo({QStringLiteral("dropbox"), QStringLiteral("status")});
        QVERIFY2(run.out.contains(QStringLiteral("Dropbox status: connected with Ada Lovelace\n")),
                 qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Last sync date: not synced yet")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Sync method: Dropbox")), qPrintable(run.out));

        // After a successful sync, the server must hold the activity's month file containing its
        // text.
        addActivity();
        run = pendulo({QStringLiteral("sync")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QVERIFY2(run.out.contains(QStringLiteral("Retrieving list of changes...\n")), qPrintable(run.out));
        QVERIFY2(run.out.endsWith(QStringLiteral("Sync operation completed!\n")), qPrintable(run.out));
        const std::optional<QByteArray> month =
            m_server.fileContent(QStringLiteral("dbid:ada"), QStringLiteral("/sync/2016-03.json"));
        QVERIFY(month && month->contains("Write offer @Acme"));
        // The service program has ended before the command returns: Qt has nothing to warn about.
        QVERIFY2(!run.err.contains(QStringLiteral("QProcess")), qPrintable(run.err));
        run = pendulo({QStringLiteral("dropbox"), QStringLiteral("status")});
        QVERIFY2(!run.out.contains(QStringLiteral("not synced yet")), qPrintable(run.out));

        // A damaged month: every run names the same first cause, with the file and the reason.
        m_server.putFile(QStringLiteral("dbid:ada"), QStringLiteral("/sync/2016-04.json"), "[{\"uid\":");
        QString firstError;
        for (int i = 0; i < 4; ++i) {
            run = pendulo({QStringLiteral("sync")});
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(
                run.err.contains(QStringLiteral("Failed to merge data from file: 2016-04. Failed to load "
                                                "json file.")),
                qPrintable(run.err));
            QVERIFY2(!run.err.contains(QStringLiteral("QProcess")), qPrintable(run.err));
            if (i == 0)
                firstError = run.err;
            QCOMPARE(run.err, firstError);
        }
        // The damaged file is removed so the disconnect checks below start from a clean remote
        // folder.
        m_server.deletePath(QStringLiteral("dbid:ada"), QStringLiteral("/sync/2016-04.json"));

        run = pendulo({QStringLiteral("dropbox"), QStringLiteral("disconnect")});
        QCOMPARE(run.exitCode, 0);
        run = pendulo({QStringLiteral("dropbox"), QStringLiteral("status")});
        QVERIFY2(run.out.contains(QStringLiteral("Dropbox status: not connected")), qPrintable(run.out));
        // With the account disconnected, sync must refuse again with exit code 1.
        run = pendulo({QStringLiteral("sync")});
        QCOMPARE(run.exitCode, 1);
    }

    void connectThroughDropboxsPage_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::newRow("the browser comes back") << false;
        QTest::newRow("the code is pasted") << true;
    }

    void connectThroughDropboxsPage()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs a D-Bus session with a Secret Service; run through scripts/test");
        QFETCH(bool, pasted);
        // The app key is set only for this test; the guard below removes it again.
        qputenv("PENDULO_DROPBOX_APP_KEY", "abc123def456ghi");
        // A runtime folder of its own: the single-instance channel must not meet another Pendulo.
        QTemporaryDir runtime;
        // Restricting the folder to its owner makes it fit as XDG_RUNTIME_DIR, whose contents
        // should not be open to other users.
        QFile::setPermissions(runtime.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QByteArray previousRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        // The guard runs on every way out of the test, including an early return from a failed
        // QVERIFY, and restores the previous runtime folder or unsets it.
        const auto restore = qScopeGuard([previousRuntime] {
            qunsetenv("PENDULO_DROPBOX_APP_KEY");
            if (previousRuntime.isEmpty())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", previousRuntime);
        });
        pendulo({QStringLiteral("dropbox"), QStringLiteral("disconnect")});

        QProcess connecting;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BROWSER"), QStringLiteral("true")); // no browser opens here
        connecting.setProcessEnvironment(environment);
        QStringList arguments{QStringLiteral("dropbox"), QStringLiteral("connect")};
        if (pasted)
            arguments << QStringLiteral("--code");
        connecting.start(QStringLiteral(PENDULO_BIN_DIR "/pendulo"), arguments);
        QString out;
        const QString prompt = pasted ? QStringLiteral("Code: ") : QStringLiteral("Waiting for Dropbox");
        // Collects stdout for up to 30 s until the prompt appears or the program ends, so an early
        // exit is reported with its output.
        QVERIFY(QTest::qWaitFor(
            [&] {
                out += QString::fromUtf8(connecting.readAllStandardOutput());
                return out.contains(prompt) || connecting.state() == QProcess::NotRunning;
            },
            30000));
        QVERIFY2(out.contains(prompt), qPrintable(out + connecting.readAllStandardError()));
        QString page;
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String("https://")))
                page = line;
        }
        QVERIFY2(!page.isEmpty(), qPrintable(out));
        // The server's answer is either the code to type in or the return address to pass to
        // pendulo, depending on the row.
        const QString answer = m_server.authorize(page, QStringLiteral("dbid:ada"));

        if (pasted) {
            connecting.write(answer.toUtf8() + "\n");
            connecting.closeWriteChannel();
        } else {
            // A made-up return is handed over but connects nothing; Dropbox's own one does.
            const Run forged = pendulo({QStringLiteral("penduloapp://dropbox?code=x&state=guessed")});
            // The forged return exits 0, yet the waiting program must still be running, because it
            // connected nothing.
            QCOMPARE(forged.exitCode, 0);
            QVERIFY(connecting.state() == QProcess::Running);
            // The real return, passed to a second pendulo, must reach the waiting one, which then
            // finishes.
            const Run returned = pendulo({answer});
            QCOMPARE(returned.exitCode, 0);
        }
        QVERIFY(connecting.waitForFinished(30000));
        out += QString::fromUtf8(connecting.readAllStandardOutput());
        QCOMPARE(connecting.exitCode(), 0);
        QVERIFY2(out.endsWith(QStringLiteral("Connected with Dropbox as Ada Lovelace\n")), qPrintable(out));
        const Run status = pendulo({QStringLiteral("dropbox"), QStringLiteral("status")});
        QVERIFY2(status.out.contains(QStringLiteral("Dropbox status: connected with Ada Lovelace\n")),
                 qPrintable(status.out));
        QVERIFY2(status.out.contains(QStringLiteral("Sync method: Dropbox")), qPrintable(status.out));
        // Disconnects at the end so no token stays behind for the next row or test.
        pendulo({QStringLiteral("dropbox"), QStringLiteral("disconnect")});
    }
};

QTEST_GUILESS_MAIN(TestSyncCommands)
#include "tst_SyncCommands.moc"
