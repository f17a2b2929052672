#include "sync/PDDropboxSyncBackend.h"
#include "sync/PDSyncManager.h"
#include "sync/PDSyncService.h"

#include "FakeDropboxServer.h"
#include "SyncComputer.h"
#include "core/entities/Activity.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "export/ActivityImporter.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeKeychain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// The service processes this test process started.
QList<qint64> courierProcesses()
{
    QList<qint64> found;
    const QString self = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromUtf8(stat.readAll());
        const qsizetype end = line.lastIndexOf(QLatin1Char(')'));
        const qsizetype start = line.indexOf(QLatin1Char('('));
        const QStringList fields = line.mid(end + 2).split(QLatin1Char(' '));
        if (line.mid(start + 1, end - start - 1) == u"pendulo-courier" && fields.size() > 1 &&
            fields.at(1) == self)
            found << entry.toLongLong();
    }
    return found;
}

// One computer syncing through the real service program, as the application does.
class Computer
{
public:
    Computer(const QString &folder, FakeClock &clock, const QString &token)
        : machine(folder, std::make_shared<InMemoryRemote>(), clock)
    {
        keychain.setItem(QStringLiteral("oauth2_token"), token);
        machine.settings().setSyncMethod(PdSettings::SyncDropbox);
        PDSyncManager::Dependencies dependencies;
        dependencies.makeContext = [this] { return machine.store().newContext(true); };
        dependencies.makeBackend = [this] {
            return std::make_shared<PDDropboxSyncBackend>(machine.settings(), keychain);
        };
        dependencies.cacheFolder = machine.cacheFolder();
        manager = std::make_unique<PDSyncManager>(machine.settings(), clock, std::move(dependencies));
    }

    // Longer than the service's own 120 s transfer limit, so that a transfer stalled on a loaded machine
    // ends the run as a failure the test can see instead of a test that gives up first.
    static constexpr int kRunLimitMs = 180000;

    // Runs one sync; `whileRunning` may act on the world until the run ends. Answers the final status.
    int sync(const std::function<void(PDSyncService *)> &whileRunning = {})
    {
        int status = 0;
        PDSyncService *running = nullptr;
        const QMetaObject::Connection connection =
            QObject::connect(manager.get(), &PDSyncManager::syncOperationChanged,
                             [&](PDSyncManager *, int changed, PDSyncService *service) {
                                 if (changed == PDSyncManager::Started)
                                     running = service;
                                 else
                                     status = changed;
                             });
        manager->startSync();
        const bool ended = QTest::qWaitFor(
            [&] {
                if (whileRunning && running && status == 0)
                    whileRunning(running);
                return status != 0;
            },
            kRunLimitMs);
        QObject::disconnect(connection);
        if (!ended)
            qWarning("The sync run did not end");
        QTest::qWait(1);
        QCoreApplication::processEvents();
        return status;
    }

    SyncComputer machine;
    FakeKeychain keychain;
    std::unique_ptr<PDSyncManager> manager;
};

enum class Fault
{
    None,
    ServerError,   // HTTP 500
    Unavailable,   // 503
    RateLimited,   // 429
    Hang,          // an answer held for a while
    Truncated,     // the connection closes before a complete answer
    KilledCourier, // the service process is killed while it waits for an answer
    KilledRun,     // the run is stopped while it waits for an answer
    Count
};

const QStringList routes{QStringLiteral("files/list_folder"), QStringLiteral("files/download"),
                         QStringLiteral("files/upload"), QStringLiteral("files/delete_v2")};

} // namespace

// Three computers over the fake Dropbox and the real service program, with random work between runs
// and faults injected into the runs. Once the faults stop, every computer holds the same activities:
// none of the surviving ones lost, none of the deleted ones back.
class TestDropboxSoak : public QObject
{
    Q_OBJECT

private:
    FakeDropboxServer m_server;
    QTemporaryDir m_folder;
    FakeClock m_clock{QDateTime(QDate(2016, 3, 14), QTime(9, 0))};

    void inject(Fault fault, QRandomGenerator &random)
    {
        const QString route = routes.at(random.bounded(routes.size()));
        switch (fault) {
        case Fault::ServerError:
            m_server.answerNextRequest(route, 500, R"({"error_summary": "internal/"})");
            break;
        case Fault::Unavailable:
            m_server.failNextRequests(FakeDropboxServer::Failure::ServiceUnavailable, 1, route);
            break;
        case Fault::RateLimited:
            m_server.failNextRequests(FakeDropboxServer::Failure::RateLimited, 1, route);
            break;
        case Fault::Hang:
            m_server.failNextRequests(FakeDropboxServer::Failure::Slow, 1, route, 800);
            break;
        case Fault::Truncated:
            m_server.failNextRequests(FakeDropboxServer::Failure::DropConnection, 1, route);
            break;
        case Fault::KilledCourier:
        case Fault::KilledRun:
            m_server.failNextRequests(FakeDropboxServer::Failure::Slow, 1, route, 1500);
            break;
        case Fault::None:
        case Fault::Count:
            break;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.exportEnvironment();
    }

    void threeComputersConvergeAfterFaults_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 7") << 7u;
        QTest::newRow("seed 2016") << 2016u;
        // Deletes an activity without tasks: under the sanitizers it once met undefined behaviour there.
        QTest::newRow("seed 2") << 2u;
    }
    void threeComputersConvergeAfterFaults()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        QElapsedTimer elapsed;
        elapsed.start();
        // An account of its own per seed.
        const QString account = QStringLiteral("dbid:soak-%1").arg(seed);
        const QString token = QStringLiteral("soak-token-%1").arg(seed);
        m_server.addAccount(account, QStringLiteral("Soak"));
        m_server.addToken(token, account);
        std::vector<std::unique_ptr<Computer>> computers;
        for (int i = 0; i < 3; ++i)
            computers.push_back(std::make_unique<Computer>(
                m_folder.filePath(QStringLiteral("%1-%2").arg(seed).arg(i)), m_clock, token));

        // Each activity is changed only on the computer that made it, so the expected outcome is plain.
        QList<QStringList> owned(3);
        QSet<QString> deleted;
        int counter = 0;
        const auto someDay = [&] {
            return QDateTime(QDate(2016, 1 + random.bounded(4), 1 + random.bounded(28)),
                             QTime(8 + random.bounded(10), random.bounded(60)));
        };
        const auto work = [&](int owner) {
            SyncComputer &machine = computers[owner]->machine;
            QStringList &mine = owned[owner];
            switch (mine.isEmpty() ? 0 : random.bounded(4)) {
            case 0: {
                const QDateTime from = someDay();
                mine.append(machine
                                .addActivity(QStringLiteral("Work %1 @P%2").arg(++counter).arg(owner), from,
                                             from.addSecs(600 + random.bounded(7200)))
                                ->uid());
                break;
            }
            case 1: {
                const QString uid = mine.at(random.bounded(mine.size()));
                machine.edit(uid, [&](Activity *activity) {
                    activity->setText(QStringLiteral("Edited %1 #t%2").arg(++counter).arg(owner));
                });
                break;
            }
            case 2: {
                // An import: one new activity and an overwrite of one of this computer's own.
                SyncComputer scratch(m_folder.filePath(QStringLiteral("scratch-%1").arg(++counter)),
                                     std::make_shared<InMemoryRemote>(), m_clock);
                const QDateTime from = someDay();
                Activity *fresh =
                    scratch.addActivity(QStringLiteral("Imported %1").arg(counter), from, from.addSecs(900));
                const QString target = mine.at(random.bounded(mine.size()));
                Activity *overwrite = scratch.addActivity(QStringLiteral("Overwritten %1").arg(counter),
                                                          from.addDays(1), from.addDays(1).addSecs(1200));
                overwrite->setUid(target);
                QVERIFY(scratch.context().save());
                const ActivityImporter::Result result =
                    ActivityImporter::importActivities({fresh, overwrite}, machine.store());
                QVERIFY2(result.ok(), qPrintable(result.error.toString()));
                mine.append(fresh->uid());
                break;
            }
            default: {
                const QString uid = mine.takeAt(random.bounded(mine.size()));
                machine.remove(uid);
                deleted.insert(uid);
                break;
            }
            }
        };

        int failedRuns = 0;
        for (int round = 0; round < 14; ++round) {
            m_clock.advanceSecs(60);
            for (int owner = 0; owner < 3; ++owner) {
                for (int n = random.bounded(3); n > 0; --n)
                    work(owner);
            }
            const Fault fault = Fault(random.bounded(int(Fault::Count)));
            inject(fault, random);
            Computer &runner = *computers[random.bounded(3)];
            m_server.clearRequests();
            bool acted = false;
            const int status = runner.sync([&](PDSyncService *service) {
                if (acted || m_server.requests().isEmpty())
                    return;
                if (fault == Fault::KilledCourier) {
                    acted = true;
                    for (qint64 process : courierProcesses())
                        ::kill(pid_t(process), SIGKILL);
                } else if (fault == Fault::KilledRun) {
                    acted = true;
                    service->cancel();
                }
            });
            QVERIFY(status == PDSyncManager::Finished || status == PDSyncManager::Failed ||
                    status == PDSyncManager::Cancelled);
            if (status != PDSyncManager::Finished)
                ++failedRuns;
            m_server.clearFailures();
        }

        // The faults stop. A killed service may still deliver an upload it had sent, so a run may meet
        // a conflict once; two passes over all computers, each run retried at most twice, settle it.
        QTest::qWait(1600);
        for (int pass = 0; pass < 2; ++pass) {
            for (auto &computer : computers) {
                int status = 0;
                for (int attempt = 0; attempt < 3 && status != PDSyncManager::Finished; ++attempt)
                    status = computer->sync();
                QCOMPARE(status, int(PDSyncManager::Finished));
            }
        }

        QSet<QString> live;
        for (const QStringList &mine : owned)
            for (const QString &uid : mine)
                live.insert(uid);
        const QStringList reference = computers[0]->machine.snapshot();
        QSet<QString> present;
        for (const QString &line : reference)
            present.insert(line.section(QLatin1Char('|'), 0, 0));
        QVERIFY2(present == live,
                 qPrintable(QStringLiteral("lost: %1; unexpected: %2")
                                .arg(QStringList((live - present).values()).join(QLatin1Char(' ')),
                                     QStringList((present - live).values()).join(QLatin1Char(' ')))));
        QVERIFY((present & deleted).isEmpty());
        for (auto &computer : computers)
            QCOMPARE(computer->machine.snapshot(), reference);
        qInfo("seed %u: %d of 14 runs failed under faults; %lld activities; %lld ms", seed, failedRuns,
              qint64(live.size()), qint64(elapsed.elapsed()));
    }
};

QTEST_GUILESS_MAIN(TestDropboxSoak)
#include "tst_DropboxSoak.moc"
