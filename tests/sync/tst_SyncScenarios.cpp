/*
 * Runs several SyncComputer instances through one shared InMemoryRemote and one FakeClock. The
 * tests check that edits, deletions, uploads racing each other, damaged month elements and random
 * mixed work all end in identical snapshots. init gives every test a new temporary folder, clock
 * and remote. makeComputers gives each computer its own subfolder but the shared remote and clock.
 * syncAll runs the computers in the given order and fails on any run that does not complete. The
 * clock moves only when a test advances it, so each edit's modification time is set by the steps
 * before it.
 */
#include "InMemoryBackend.h"
#include "SyncComputer.h"
#include "sync/SyncJson.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/Project.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using Operation = InMemoryRemote::Operation;

namespace {

// Builds a wall-clock local time in 2016 with zero seconds; it defaults to 10:00 on the given day.
QDateTime day(int month, int dayOfMonth, int hour = 10, int minute = 0)
{
    return QDateTime(QDate(2016, month, dayOfMonth), QTime(hour, minute));
}

} // namespace

// Several computers syncing through one remote.
class TestSyncScenarios : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FakeClock> m_clock;
    std::shared_ptr<InMemoryRemote> m_remote;
    // Filled by makeComputers and emptied in cleanup, so each test starts with no computers.
    QList<std::shared_ptr<SyncComputer>> m_computers;

    // The index must be below the number of computers made so far in this test.
    SyncComputer &computer(int index) { return *m_computers.at(index); }
    void makeComputers(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Computer i stores its data in the folder "computer<i>" but shares the remote and the
            // clock with every other computer.
            m_computers.append(std::make_shared<SyncComputer>(
                m_folder->filePath(QStringLiteral("computer%1").arg(i)), m_remote, *m_clock));
        }
    }
    // Syncs the computers in order; every run must complete.
    void syncAll(const QList<int> &order)
    {
        for (int index : order) {
            // The runs happen one after another in the given order, so a computer sees only what
            // earlier runs in the list have uploaded.
            const SyncComputer::Result result = computer(index).sync();
            QVERIFY2(
                result.completed(),
                qPrintable(
                    QStringLiteral("computer %1: %2").arg(index).arg(result.log.join(QLatin1Char('\n')))));
        }
    }

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        // Every test starts its clock at 14 March 2016, 09:00.
        m_clock = std::make_unique<FakeClock>(day(3, 14, 9));
        m_remote = std::make_shared<InMemoryRemote>();
    }
    void cleanup()
    {
        // A hook can capture locals of the test that just ended, so it is cleared before the
        // computers go.
        m_remote->setOperationHook({});
        m_computers.clear();
    }

    void editOnOneComputerReachesTheOther()
    {
        makeComputers(2);
        // The @Acme tag in the text is expected to arrive on the other computer as a project named
        // Acme.
        Activity *made = computer(0).addActivity(QStringLiteral("Call @Acme"), day(3, 5), day(3, 5, 11));
        const QString uid = made->uid();
        syncAll({0, 1});
        QVERIFY(computer(1).activity(uid));
        QCOMPARE(computer(1).activity(uid)->project()->name(), QStringLiteral("Acme"));

        // Moving the clock on gives the edit a modification time that is newer than computer 1's
        // copy, so the merge takes it.
        m_clock->advanceSecs(60);
        computer(0).edit(uid, [](Activity *a) {
            a->setText(QStringLiteral("Call back @Beta #phone"));
            a->setInvoiced(true);
        });
        syncAll({0, 1});
        const Activity *merged = computer(1).activity(uid);
        QCOMPARE(merged->text(), QStringLiteral("Call back @Beta #phone"));
        QVERIFY(merged->isInvoiced());
        // The #phone tag becomes the task string "phone".
        QCOMPARE(merged->tasksStr(), QStringLiteral("phone"));
        QCOMPARE(computer(0).snapshot(), computer(1).snapshot());
    }

    void laterEditWinsOnBoth()
    {
        makeComputers(2);
        const QString uid = computer(0).addActivity(QStringLiteral("Draft"), day(3, 5), day(3, 5, 11))->uid();
        syncAll({0, 1});
        // A edits at +10 s and B at +11 s. Whole seconds decide, so B's edit is strictly later.
        m_clock->advanceSecs(10);
        computer(0).edit(uid, [](Activity *a) { a->setText(QStringLiteral("Earlier edit on A")); });
        m_clock->advanceSecs(1);
        computer(1).edit(uid, [](Activity *a) { a->setText(QStringLiteral("Later edit on B")); });
        // In the order 0, 1, 0, A uploads its edit first. B then merges, keeps its own later text
        // and uploads it, and A's second run downloads B's text.
        syncAll({0, 1, 0});
        QCOMPARE(computer(0).activity(uid)->text(), QStringLiteral("Later edit on B"));
        QCOMPARE(computer(0).snapshot(), computer(1).snapshot());
    }

    void deletionReachesTheOtherComputer()
    {
        makeComputers(2);
        const QString gone = computer(0).addActivity(QStringLiteral("Gone"), day(3, 5), day(3, 5, 11))->uid();
        computer(0).addActivity(QStringLiteral("Kept"), day(3, 6), day(3, 6, 11));
        syncAll({0, 1});
        m_clock->advanceSecs(30);
        computer(0).remove(gone);
        syncAll({0, 1});
        QVERIFY(!computer(1).activity(gone));
        // The deletion reaches computer 1 as a tombstone, and that tombstone is already marked as
        // synced.
        const QList<DeletedActivity *> tombstones = computer(1).context().fetch<DeletedActivity>().value();
        QCOMPARE(tombstones.size(), 1);
        QVERIFY(tombstones.first()->isSynced());
        QCOMPARE(computer(0).snapshot(), computer(1).snapshot());
    }

    // Computer 0 deletes at +30 s and uploads. Computer 1, which has not synced yet, edits at +60
    // s. The later edit must beat the earlier deletion on both computers and clear every
    // tombstone.
    void laterEditBringsADeletedActivityBack()
    {
        makeComputers(2);
        const QString uid =
            computer(0).addActivity(QStringLiteral("Disputed"), day(3, 5), day(3, 5, 11))->uid();
        computer(0).addActivity(QStringLiteral("Other"), day(3, 6), day(3, 6, 11));
        syncAll({0, 1});
        m_clock->advanceSecs(30);
        computer(0).remove(uid);
        // Only computer 0 syncs here, so computer 1 still holds the activity when it edits it.
        syncAll({0});
        m_clock->advanceSecs(30);
        computer(1).edit(uid, [](Activity *a) { a->setText(QStringLiteral("Still needed")); });
        // Computer 1 runs first and meets the deletion in its merge. Computer 0 then takes back
        // the restored activity, and computer 1's final run settles both sides.
        syncAll({1, 0, 1});
        QVERIFY(computer(0).activity(uid));
        QCOMPARE(computer(0).activity(uid)->text(), QStringLiteral("Still needed"));
        QCOMPARE(computer(0).context().count(EntityType::DeletedActivity).value(), 0);
        QCOMPARE(computer(1).context().count(EntityType::DeletedActivity).value(), 0);
        QCOMPARE(computer(0).snapshot(), computer(1).snapshot());
    }

    void bothChangeMarchAndTheSecondUploadConflicts()
    {
        makeComputers(2);
        computer(0).addActivity(QStringLiteral("Base"), day(3, 1), day(3, 1, 11));
        syncAll({0, 1});
        m_clock->advanceSecs(10);
        const QString onA =
            computer(0).addActivity(QStringLiteral("From A"), day(3, 2), day(3, 2, 11))->uid();
        const QString onB =
            computer(1).addActivity(QStringLiteral("From B"), day(3, 3), day(3, 3, 11))->uid();

        // A uploads its March after B has fetched and before B uploads
        bool aRan = false;
        // Filled inside the hook while computer 1's run is still going.
        SyncComputer::Result aResult;
        // The hook fires inside computer 1's run, just as it is about to upload March. Computer
        // 0's whole sync runs at that point, so the remote March changes after B fetched it.
        m_remote->setOperationHook([&](Operation operation, const QString &fileName) {
            // aRan lets the hook act only once. Computer 0's own run also uploads 2016-03.json and
            // would otherwise call its sync again from inside itself.
            if (operation != Operation::Upload || fileName != QLatin1String("2016-03.json") || aRan)
                return;
            aRan = true;
            // With BlockingQueuedConnection, the lambda runs on the test object's thread while the
            // caller waits. Qt requires the caller to be on another thread, otherwise this would
            // deadlock.
            QMetaObject::invokeMethod(
                this, [&] { aResult = computer(0).sync(); }, Qt::BlockingQueuedConnection);
        });
        const SyncComputer::Result bResult = computer(1).sync();
        m_remote->setOperationHook({});
        QVERIFY(aRan);
        QVERIFY(aResult.completed());
        // B's upload goes to a month that changed after B fetched it, so B's run fails and reports
        // a conflict.
        QCOMPARE(bResult.status, PDSyncService::Failed);
        QVERIFY2(bResult.message.contains(QLatin1String("conflict")), qPrintable(bResult.message));

        // B's next run merges A's March first and uploads the merged month; A then has both
        syncAll({1, 0});
        for (int i : {0, 1}) {
            QVERIFY(computer(i).activity(onA));
            QVERIFY(computer(i).activity(onB));
        }
        // The merged March holds Base, From A and From B.
        QCOMPARE(SyncJson::readMonthFile(*m_remote->content("2016-03.json")).activities.size(), 3);
        QCOMPARE(computer(0).snapshot(), computer(1).snapshot());
    }

    // An element every reader refuses (a crafted or damaged file) costs no computer the rest of its
    // month: it is skipped and named, the first computer uploads the repaired month, and the next round
    // moves nothing.
    void badElementIsSkippedAndTheRepairedMonthSettles_data()
    {
        QTest::addColumn<int>("computers");
        QTest::addColumn<QByteArray>("badElement");
        QTest::addColumn<QString>("reason");
        // Shared created and modified times for all of the bad elements, all on 1 May 2016.
        const QByteArray times = R"("created_at":"2016-05-01T09:00:00","modified_at":"2016-05-01T09:00:00")";
        // time_from equals time_to, so this activity lasts zero seconds.
        const QByteArray zero =
            R"({"uid":"BAD","text":"t","time_from":"2016-05-02T09:00:00","time_to":"2016-05-02T09:00:00",)" +
            times + R"(,"is_invoiced":false})";
        // is_invoiced holds 7 instead of a boolean.
        const QByteArray invoiced =
            R"({"uid":"BAD","text":"t","time_from":"2016-05-02T09:00:00","time_to":"2016-05-02T10:00:00",)" +
            times + R"(,"is_invoiced":7})";
        // The time_from field is missing.
        const QByteArray noStart = R"({"uid":"BAD","text":"t","time_to":"2016-05-02T10:00:00",)" + times +
                                   R"(,"is_invoiced":false})";
        for (int count : {2, 3}) {
            const QByteArray suffix = " with " + QByteArray::number(count) + " computers";
            QTest::newRow("zero length" + suffix)
                << count << zero
                << QStringLiteral("activity BAD: Invalid activity: it lasts less than one second");
            QTest::newRow("invoiced 7" + suffix)
                << count << invoiced
                << QStringLiteral("activity BAD: Invalid invoiced value for activity (0/1)!");
            QTest::newRow("no start" + suffix)
                << count << noStart << QStringLiteral("activity BAD: Invalid data for activity(1)!");
        }
        // Without a uid, the skipped element can only be named by its place in the array: it comes
        // second, after the good activity.
        QTest::newRow("no uid with 2 computers")
            << 2 << QByteArray(R"({"text":"t","time_from":"2016-05-02T09:00:00"})")
            << QStringLiteral("element 2: Invalid data for activity(2)!");
    }
    void badElementIsSkippedAndTheRepairedMonthSettles()
    {
        QFETCH(int, computers);
        QFETCH(QByteArray, badElement);
        QFETCH(QString, reason);
        makeComputers(computers);
        const QString good = computer(0).addActivity(QStringLiteral("Good"), day(5, 3), day(5, 3, 11))->uid();
        syncAll({0});
        const QByteArray uploaded = *m_remote->content(QStringLiteral("2016-05.json"));
        // The bad element goes in just before the file's final byte, after the good activity,
        // which makes it element 2 of the list.
        QByteArray crafted = uploaded;
        crafted.insert(crafted.size() - 1, "," + badElement);
        m_remote->putFile(QStringLiteral("2016-05.json"), crafted);
        // Counting starts here, so the upload count below covers only the runs of this round.
        m_remote->resetCounts();

        QList<int> everyOne;
        for (int i = 0; i < computers; ++i)
            everyOne.append(i);
        for (int i : everyOne) {
            const SyncComputer::Result result = computer(i).sync();
            QVERIFY2(result.completed(), qPrintable(result.log.join(QLatin1Char('\n'))));
            QVERIFY(computer(i).activity(good));
            // Only computer 0 reads the crafted file and logs the skip. It uploads the repaired
            // month, so the other computers download a month without the bad element.
            if (i == 0) {
                QVERIFY2(result.log.contains(QStringLiteral("Skipped in 2016-05: ") + reason),
                         qPrintable(result.log.join(QLatin1Char('\n'))));
                QVERIFY(result.log.contains(
                    QStringLiteral("Skipped 1 activities that break the activity rules")));
            }
        }
        // The repair is written exactly once across all computers.
        QCOMPARE(m_remote->operationCount(Operation::Upload), 1);
        const SyncJson::MonthFile repaired = SyncJson::readMonthFile(*m_remote->content("2016-05.json"));
        QVERIFY(repaired.skipped.isEmpty());
        QCOMPARE(repaired.activities.size(), 1);

        m_remote->resetCounts();
        // A second round over every computer must move no file at all.
        syncAll(everyOne);
        QCOMPARE(m_remote->operationCount(Operation::Upload), 0);
        QCOMPARE(m_remote->operationCount(Operation::Delete), 0);
        for (int i : everyOne)
            QCOMPARE(computer(i).snapshot(), computer(0).snapshot());
    }

    // Stores in use may hold an activity with an empty text: it travels like any other.
    void emptyTextTravels()
    {
        makeComputers(2);
        // QString() gives an activity with an empty text.
        const QString uid = computer(0).addActivity(QString(), day(3, 1), day(3, 1, 11))->uid();
        computer(0).addActivity(QStringLiteral("Other"), day(3, 2), day(3, 2, 11));
        syncAll({0, 1});
        QVERIFY(computer(1).activity(uid));
        QCOMPARE(computer(1).activity(uid)->text(), QString());
        QCOMPARE(computer(1).snapshot(), computer(0).snapshot());
    }

    // Three computers, random work and sync runs in random order with injected failures; afterwards
    // every store holds the same activities, and nothing that was not deleted is lost.
    void randomWorkConverges()
    {
        // PENDULO_SYNC_SEED replays another sequence.
        const quint32 seed = qEnvironmentVariableIsSet("PENDULO_SYNC_SEED")
                                 ? qEnvironmentVariable("PENDULO_SYNC_SEED").toUInt()
                                 : 20160314u;
        QRandomGenerator random(seed);
        // The seed is printed so that a failing sequence can be replayed through
        // PENDULO_SYNC_SEED.
        qInfo("seed %u", seed);
        makeComputers(3);
        const QStringList texts{"Write offer @Acme #sales", "Call @Beta",
                                "Review #ui #docs",         "Lunch",
                                "Fix bug @Acme #ui",        "Plan @Gamma #planning"};
        // These sets collect uids across all computers; a uid stays in created even after it is
        // deleted.
        QSet<QString> created;
        QSet<QString> deleted;
        QHash<QString, QString> lastEdit; // uid -> snapshot line of its latest edit anywhere
        // Uses whole seconds since the epoch, the same precision the month files keep. The uid
        // comes first, so later code can split an entry at the first '|'.
        auto line = [](const Activity *a) {
            return QStringLiteral("%1|%2|%3|%4|%5")
                .arg(a->uid(), a->text())
                .arg(a->timeFrom().toSecsSinceEpoch())
                .arg(a->timeTo().toSecsSinceEpoch())
                .arg(a->isInvoiced() ? 1 : 0);
        };
        // Picks a start in January to April 2016, on days 1 to 28, with whole seconds.
        auto randomStart = [&random] {
            return QDateTime(QDate(2016, 1 + random.bounded(4), 1 + random.bounded(28)),
                             QTime(random.bounded(24), random.bounded(60), random.bounded(60)));
        };
        // A finished activity of the computer, chosen at random (never its running one).
        auto pick = [&](SyncComputer &c) -> Activity * {
            // The computer's running activity is removed from the list, so edits, deletions and
            // merges never touch it. Returns nullptr when nothing else is left.
            QList<Activity *> all = c.context().fetch<Activity>().value();
            all.removeIf([&](const Activity *a) { return a->objectId() == c.currentActivity; });
            return all.isEmpty() ? nullptr : all.at(random.bounded(static_cast<int>(all.size())));
        };

        int syncRuns = 0;
        int failedRuns = 0;
        // Each step moves the clock on by 1 to 90 s, then picks a computer and one action. Below
        // 15 it starts or stops tracking, 15–34 adds an activity, 35–64 edits one, 65–74 deletes
        // one, 75–79 merges two, and 80–99 syncs.
        for (int step = 0; step < 300; ++step) {
            m_clock->advanceSecs(1 + random.bounded(90));
            SyncComputer &c = computer(random.bounded(3));
            const int kind = random.bounded(100);
            if (kind < 15) {
                // start or stop tracking
                if (c.currentActivity.isNull()) {
                    // A new running activity starts now and lasts one second until it is stopped.
                    Activity *running = c.addActivity(texts.at(random.bounded(texts.size())), m_clock->now(),
                                                      m_clock->now().addSecs(1));
                    c.currentActivity = running->objectId();
                    created.insert(running->uid());
                    lastEdit.insert(running->uid(), line(running));
                } else {
                    // Returns null when the running activity no longer exists in this store, for
                    // example after another computer's deletion arrived through a sync.
                    Activity *running = c.context().objectWithId<Activity>(c.currentActivity);
                    c.currentActivity = {};
                    if (running) {
                        c.edit(running->uid(), [&](Activity *a) { a->setTimeTo(m_clock->now()); });
                        // line() is taken after the edit, so it records the new end time.
                        lastEdit.insert(running->uid(), line(running));
                    }
                }
            } else if (kind < 35) {
                const QDateTime from = randomStart();
                Activity *added = c.addActivity(texts.at(random.bounded(texts.size())), from,
                                                from.addSecs(1 + random.bounded(7200)));
                created.insert(added->uid());
                lastEdit.insert(added->uid(), line(added));
            } else if (kind < 65) {
                Activity *target = pick(c);
                // Skipping the step still keeps the clock advance already made above.
                if (!target)
                    continue;
                const int change = random.bounded(3);
                c.edit(target->uid(), [&](Activity *a) {
                    if (change == 0) {
                        a->setText(texts.at(random.bounded(texts.size())) + QStringLiteral(" v%1").arg(step));
                    } else if (change == 1) {
                        const QDateTime from = randomStart();
                        a->setTimeFrom(from);
                        a->setTimeTo(from.addSecs(1 + random.bounded(7200)));
                    } else {
                        a->setInvoiced(!a->isInvoiced());
                    }
                });
                // The snapshot line is taken after the edit, so lastEdit holds the values this
                // edit wrote.
                lastEdit.insert(target->uid(), line(target));
            } else if (kind < 75) {
                Activity *target = pick(c);
                if (!target)
                    continue;
                deleted.insert(target->uid());
                c.remove(target->uid());
            } else if (kind < 80) {
                // a merge: one activity absorbs another
                Activity *kept = pick(c);
                Activity *absorbed = pick(c);
                // pick can return the same activity twice; merging an activity into itself is
                // skipped.
                if (!kept || !absorbed || kept == absorbed)
                    continue;
                deleted.insert(absorbed->uid());
                // The kept activity is stretched to the later of the two end times.
                const QDateTime end = std::max(kept->timeTo(), absorbed->timeTo());
                // The absorbed activity becomes a tombstone in this context. The kept one is
                // changed directly, not through edit(), so its modification time is set by hand.
                DeletedActivity::deleteActivity(absorbed, c.context());
                kept->setTimeTo(end);
                kept->setModifiedAt(m_clock->now());
                // One save commits both the tombstone and the changed end time.
                QVERIFY(c.context().save());
                lastEdit.insert(kept->uid(), line(kept));
            } else {
                // About one sync in four runs with a failure injected.
                if (random.bounded(4) == 0) {
                    // Picks one of the first five Operation values.
                    const auto operation = static_cast<Operation>(random.bounded(5));
                    m_remote->injectFailure(operation, QStringLiteral("Injected failure"), {},
                                            random.bounded(3));
                }
                const SyncComputer::Result result = c.sync();
                ++syncRuns;
                failedRuns += result.status == PDSyncService::Failed ? 1 : 0;
                // Injected failures are cleared after each run, so they never reach another
                // computer's run.
                m_remote->clearFailures();
                // A run may fail, but it must not end in any other state, such as cancelled.
                QVERIFY2(result.status == PDSyncService::Completed || result.status == PDSyncService::Failed,
                         qPrintable(result.log.join('\n')));
            }
        }
        qInfo("%d sync runs, %d failed", syncRuns, failedRuns);
        // the mix really exercised runs that stop halfway
        QVERIFY(syncRuns > 10 && failedRuns > 0);

        // stop tracking everywhere, then every computer runs twice without failure
        m_clock->advanceSecs(60);
        // Running activities are stopped first: a running activity is not exported, so it could
        // never match across computers.
        for (int i = 0; i < 3; ++i) {
            if (Activity *running =
                    computer(i).context().objectWithId<Activity>(computer(i).currentActivity)) {
                computer(i).edit(running->uid(), [&](Activity *a) { a->setTimeTo(m_clock->now()); });
                lastEdit.insert(running->uid(), line(running));
            }
            computer(i).currentActivity = {};
        }
        // Two rounds are needed: changes uploaded by later computers in the first round reach the
        // earlier ones only in the second.
        syncAll({0, 1, 2, 0, 1, 2});

        const QStringList reference = computer(0).snapshot();
        QCOMPARE(computer(1).snapshot(), reference);
        QCOMPARE(computer(2).snapshot(), reference);
        QSet<QString> present;
        for (const QString &entry : reference)
            present.insert(entry.section(QLatin1Char('|'), 0, 0));
        qInfo("%lld activities survive, %lld deleted", static_cast<long long>(present.size()),
              static_cast<long long>(deleted.size()));
        QVERIFY(present.size() > 10);
        // Every uid that was never deleted must survive, and its fields after the uid must match
        // the latest edit made on any computer.
        for (const QString &uid : std::as_const(created)) {
            if (deleted.contains(uid))
                continue;
            QVERIFY2(present.contains(uid), qPrintable(uid));
            // never deleted anywhere: it holds its latest edit
            const auto mine = std::find_if(reference.begin(), reference.end(),
                                           [&](const QString &entry) { return entry.startsWith(uid); });
            const QString expected = lastEdit.value(uid);
            QCOMPARE(mine->section('|', 1), expected.section('|', 1));
        }
        // No activity appears that the test never created.
        QVERIFY(present - created == QSet<QString>());
        // a further round changes nothing anywhere
        m_remote->resetCounts();
        // A round in reverse order must neither upload nor delete a file.
        syncAll({2, 1, 0});
        QCOMPARE(m_remote->operationCount(Operation::Upload), 0);
        QCOMPARE(m_remote->operationCount(Operation::Delete), 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncScenarios)
#include "tst_SyncScenarios.moc"
