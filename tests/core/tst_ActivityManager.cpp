/*
 * Tests ActivityManager against a real store opened through StoreFixture, settings held in a
 * temporary INI file, and a FakeClock that the tests move by hand. Each test builds a fresh
 * ManagerFixture and drives the manager through startTrack, updateTrack, touchCurrentActivity and
 * the stop calls. It then checks three things: the in-memory Activity, the signal counts recorded
 * by the two QSignalSpy members, and the row read back from the SQLite file over a separate
 * connection. Reading the row that way shows what was actually written, apart from unsaved
 * changes. The last test forks a child, kills it while it is tracking, and checks what the
 * reopened store still holds.
 */
#include "StoreFixture.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/settings/PdSettings.h"
#include "core/tracking/ActivityManager.h"

#include <SQLiteCpp/Database.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reference moment for the tests. Tests that never set the clock expect the fixture's clock to
// start here; for example, after a start without setNow, modifiedAt equals nine.
const QDateTime nine(QDate(2016, 3, 14), QTime(9, 0));

// A store, settings in a temporary file and a manager over them.
struct ManagerFixture
{
    // Members are built in declaration order, so the store and settings must come before the
    // manager that takes references to them. The spies must come after the manager they watch.
    StoreFixture store;
    QTemporaryDir settingsFolder;
    // Keeps settings in a throwaway INI file, so the tests neither read nor change the user's own
    // configuration.
    QSettings settingsFile{settingsFolder.filePath(QStringLiteral("Pendulo.conf")), QSettings::IniFormat};
    PdSettings settings{&settingsFile};
    ActivityManager manager{store.context(), settings, store.clock()};
    // Count emissions from construction on, so a test can assert exact numbers such as one start
    // and one stop.
    QSignalSpy started{&manager, &ActivityManager::activityManagerStarted};
    QSignalSpy stopped{&manager, &ActivityManager::activityManagerStopped};

    FakeClock &clock() { return store.clock(); }

    // The stored row of the activity with that uid: text, time_to (ms), modified_at (ms), project name.
    QVariantList storedRow(const QString &uid) const
    {
        // A second, read-only connection sees only what the manager has written to the file, not
        // the pending state of its context.
        SQLite::Database database(store.path().toStdString(), SQLite::OPEN_READONLY);
        // Times are stored as fractional seconds; scaling by 1000 and rounding gives integer
        // milliseconds that compare exactly with ms(). The LEFT JOIN keeps activities without a
        // project, and for those the name column is NULL and becomes a null QString.
        SQLite::Statement query(database,
                                "SELECT a.text, CAST(ROUND(a.time_to * 1000) AS INTEGER), "
                                "CAST(ROUND(a.modified_at * 1000) AS INTEGER), p.name "
                                "FROM activity a LEFT JOIN project p ON p.id = a.project_id WHERE a.uid = ?");
        query.bind(1, uid.toStdString());
        // An unknown uid gives an empty list, so value(i) returns an invalid QVariant instead of
        // failing.
        if (!query.executeStep())
            return {};
        return {QString::fromUtf8(query.getColumn(0).getText()), qint64(query.getColumn(1).getInt64()),
                qint64(query.getColumn(2).getInt64()),
                query.getColumn(3).isNull() ? QString() : QString::fromUtf8(query.getColumn(3).getText())};
    }
};

qint64 ms(const QDateTime &date)
{
    return date.toMSecsSinceEpoch();
}

} // namespace

class TestActivityManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Spaces, tabs and the no-break space all count as empty text, while a text made only of
    // newlines does not.
    void isEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empty");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("empty") << QStringLiteral("") << true;
        QTest::newRow("spaces and tabs") << QStringLiteral(" \t  ") << true;
        QTest::newRow("no-break space") << QStringLiteral("\u00a0") << true;
        QTest::newRow("only newlines") << QStringLiteral("\n\n") << false;
        QTest::newRow("text in spaces") << QStringLiteral("  a ") << false;
    }

    void isEmpty()
    {
        QFETCH(QString, text);
        QFETCH(bool, empty);
        QCOMPARE(ActivityManager::isEmpty(text), empty);
    }

    // Whitespace-only text is refused with a message: no start signal is emitted and no row is
    // written.
    void startWithEmptyTextStaysIdle()
    {
        ManagerFixture f;
        QCOMPARE(f.manager.startTrack(QStringLiteral("  \t")), QStringLiteral("Activity can not be empty!"));
        QVERIFY(!f.manager.isTracking());
        QCOMPARE(f.started.count(), 0);
        QCOMPARE(f.store.rowCount(QStringLiteral("activity")), 0);
    }

    // Starting at nine + 400 ms gives an activity already saved (no pending changes) that ends one
    // second later, at 1400 ms. Its project and task come from the "@Acme" and "#sales" tags in
    // the text.
    void startSavesAOneSecondActivity()
    {
        ManagerFixture f;
        f.clock().setNow(nine.addMSecs(400));
        const QString message = f.manager.startTrack(QStringLiteral("Write offer @Acme #sales"));
        QVERIFY2(message.isNull(), qPrintable(message));
        QCOMPARE(f.started.count(), 1);
        // The signal carries the emitting manager as its only argument.
        QCOMPARE(f.started.at(0).at(0).value<ActivityManager *>(), &f.manager);

        Activity *current = f.manager.currentActivity();
        QVERIFY(current);
        QCOMPARE(current->context(), &f.store.context());
        QVERIFY(!current->hasChanges());
        QCOMPARE(current->timeFrom(), nine.addMSecs(400));
        QCOMPARE(current->timeTo(), nine.addMSecs(1400));
        QCOMPARE(current->durationSecs(), 1);
        QCOMPARE(current->yearMonth(), 201603);
        QCOMPARE(current->modifiedAt(), nine.addMSecs(400));
        QCOMPARE(current->project()->name(), QStringLiteral("Acme"));
        QCOMPARE(current->tasksStr(), QStringLiteral("sales"));
        QCOMPARE(f.storedRow(current->uid()).value(3).toString(), QStringLiteral("Acme"));
    }

    // A span of 500 ms is refused with the generic error message, and whitespace text is refused
    // with the empty-text message. Neither failure replaces the running activity or adds a row, so
    // only the started activity's row remains.
    void failedSaveReportsAndKeepsTheCurrentActivity()
    {
        ManagerFixture f;
        QVERIFY(f.manager.startTrack(QStringLiteral("running")).isNull());
        Activity *running = f.manager.currentActivity();
        QString message;
        QVERIFY(!f.manager.saveActivity(QStringLiteral("zero"), nine, nine.addMSecs(500), &message));
        QCOMPARE(message, QStringLiteral("Some kind of error!"));
        QCOMPARE(f.manager.currentActivity(), running);
        QVERIFY(!f.manager.saveActivity(QStringLiteral(" "), nine, nine.addSecs(5), &message));
        QCOMPARE(message, QStringLiteral("Activity can not be empty!"));
        QCOMPARE(f.store.rowCount(QStringLiteral("activity")), 1);
    }

    // updateTrack changes only the text in memory, and the project, modifiedAt and the stored row
    // keep their old values. The next touch saves everything: at nine + 30 s, both time_to and
    // modified_at become 30 s and the project is parsed anew.
    void updateTrackReplacesTheTextUntilTheNextTouch()
    {
        ManagerFixture f;
        QCOMPARE(f.manager.updateTrack(QStringLiteral("x")), QStringLiteral("Not tracking!"));
        QVERIFY(f.manager.startTrack(QStringLiteral("Call @Acme")).isNull());
        Activity *current = f.manager.currentActivity();
        QCOMPARE(f.manager.updateTrack(QStringLiteral(" ")), QStringLiteral("Activity can not be empty!"));

        f.clock().advanceSecs(10);
        QVERIFY(f.manager.updateTrack(QStringLiteral("Call @Initech")).isNull());
        QCOMPARE(current->text(), QStringLiteral("Call @Initech"));
        // The project is derived from the text only when the activity is saved, not when the text
        // is replaced.
        QCOMPARE(current->project()->name(), QStringLiteral("Acme")); // until saved
        QCOMPARE(current->modifiedAt(), nine);
        QCOMPARE(f.storedRow(current->uid()).value(0).toString(), QStringLiteral("Call @Acme"));

        f.clock().advanceSecs(20);
        f.manager.touchCurrentActivity();
        QCOMPARE(current->project()->name(), QStringLiteral("Initech"));
        QCOMPARE(f.storedRow(current->uid()),
                 (QVariantList{QStringLiteral("Call @Initech"), ms(nine.addSecs(30)), ms(nine.addSecs(30)),
                               QStringLiteral("Initech")}));
    }

    // Each row starts at nine, optionally touches once, and then stops at an offset from the start
    // while the clock reads nine + 90 s. For example, stopping 10 s before the start after a touch
    // at 30 s leaves time_to at 30 s. Stopping at 500 ms still writes a row, but raises the end to
    // one second.
    void stop_data()
    {
        QTest::addColumn<qint64>("touchAfterMs"); // -1: no touch
        QTest::addColumn<qint64>("stopAtMs");     // relative to the start
        QTest::addColumn<qint64>("expectedToMs");
        QTest::addColumn<bool>("modified");
        QTest::newRow("later than the start") << qint64(-1) << qint64(60000) << qint64(60000) << true;
        QTest::newRow("at the start keeps one second") << qint64(-1) << qint64(0) << qint64(1000) << false;
        QTest::newRow("before the start keeps the last touch")
            << qint64(30000) << qint64(-10000) << qint64(30000) << false;
        QTest::newRow("half a second is raised to one") << qint64(-1) << qint64(500) << qint64(1000) << true;
    }

    void stop()
    {
        QFETCH(qint64, touchAfterMs);
        QFETCH(qint64, stopAtMs);
        QFETCH(qint64, expectedToMs);
        QFETCH(bool, modified);
        ManagerFixture f;
        QVERIFY(f.manager.startTrack(QStringLiteral("work")).isNull());
        Activity *activity = f.manager.currentActivity();
        if (touchAfterMs >= 0) {
            f.clock().setNow(nine.addMSecs(touchAfterMs));
            f.manager.touchCurrentActivity();
        }
        // A save during the stop stamps modified_at with 90 s, so that column reveals whether the
        // stop wrote the row.
        f.clock().setNow(nine.addSecs(90));
        f.manager.stopCurrentActivityAt(nine.addMSecs(stopAtMs), false);

        QVERIFY(!f.manager.isTracking());
        QCOMPARE(f.stopped.count(), 1);
        QCOMPARE(activity->timeTo(), nine.addMSecs(expectedToMs));
        QVERIFY(activity->durationSecs() >= 1);
        const QVariantList row = f.storedRow(activity->uid());
        QCOMPARE(row.value(1).toLongLong(), ms(nine.addMSecs(expectedToMs)));
        // modified_at equals the stop-time clock only when the stop wrote the row. Rows that kept
        // their end (stopping at or before the start) keep an older stamp.
        QCOMPARE(row.value(2).toLongLong() == ms(nine.addSecs(90)), modified);

        // A stop while idle must not emit a second stopped signal.
        f.manager.stopTrack(); // idle: nothing happens
        QCOMPARE(f.stopped.count(), 1);
    }

    // With continue set to true, the first activity ends at the given moment (300 s). A new
    // activity with the same text starts at the clock's current time (600 s), so there is one
    // stop, two starts and two rows.
    void stopAndContinueStartsAgainNow()
    {
        ManagerFixture f;
        QVERIFY(f.manager.startTrack(QStringLiteral("Idle test @Acme")).isNull());
        Activity *first = f.manager.currentActivity();
        f.clock().setNow(nine.addSecs(600));
        f.manager.stopCurrentActivityAt(nine.addSecs(300), true);

        QCOMPARE(first->timeTo(), nine.addSecs(300));
        QVERIFY(f.manager.isTracking());
        Activity *second = f.manager.currentActivity();
        QVERIFY(second != first);
        QCOMPARE(second->text(), first->text());
        QCOMPARE(second->timeFrom(), nine.addSecs(600));
        QCOMPARE(f.stopped.count(), 1);
        QCOMPARE(f.started.count(), 2);
        QCOMPARE(f.store.rowCount(QStringLiteral("activity")), 2);
    }

    // The activity is deleted through a second context. Once that context saves, the manager drops
    // the activity and emits stopped. A later touch must not write the deleted row back.
    void currentActivityDeletedElsewhereEndsTracking()
    {
        ManagerFixture f;
        QVERIFY(f.manager.startTrack(QStringLiteral("doomed")).isNull());
        std::unique_ptr<Context> other = f.store.store().newContext(false);
        DeletedActivity::deleteActivity(
            other->objectWithId<Activity>(f.manager.currentActivity()->objectId()), *other);
        QVERIFY(other->save());
        QVERIFY(!f.manager.isTracking());
        QCOMPARE(f.stopped.count(), 1);
        f.manager.touchCurrentActivity(); // nothing left to touch
        QCOMPARE(f.store.rowCount(QStringLiteral("activity")), 0);
    }

    // Project lookup ignores case and returns the existing project, renaming it to the spelling
    // just asked for ("acme"). With ordered sidebar tasks, a new task gets position 0, and a
    // lookup differing only in case returns the same object.
    void findProjectTakesTheNewestCase()
    {
        ManagerFixture f;
        QVERIFY(f.manager.startTrack(QStringLiteral("x @Acme")).isNull());
        Project *acme = f.manager.currentActivity()->project();
        QCOMPARE(f.manager.findProject(QStringLiteral("acme"), f.store.context()), acme);
        QCOMPARE(acme->name(), QStringLiteral("acme"));
        QVERIFY(f.store.context().save());

        f.settings.setReportSidebarTasksOrdered(true);
        std::unique_ptr<Context> other = f.store.store().newContext(false);
        Task *task = f.manager.findTask(QStringLiteral("New"), *other);
        QVERIFY(task->isInserted());
        QCOMPARE(task->position().value_or(-1), 0);
        QCOMPARE(f.manager.findTask(QStringLiteral("NEW"), *other), task);
    }

    // Matching ignores case, and only whole prefixes count. With changeCase, the matched part
    // takes the typed spelling and the rest keeps the stored one: "ACtivity" with "ac" gives
    // "activity", and "ärger" with "Ä" gives "Ärger".
    void nameCompletionsKeepTheTypedCase_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("changeCase");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("typed case") << "ac" << true << QStringList{"acme", "activity"};
        QTest::newRow("stored case") << "ac" << false << QStringList{"Acme", "ACtivity"};
        QTest::newRow("non-ASCII") << "Ä" << true << QStringList{"Ärger"};
        QTest::newRow("whole name") << "BETA" << true << QStringList{"BETA"};
        QTest::newRow("no match") << "x" << true << QStringList{};
        QTest::newRow("wildcards are plain text") << "a*" << true << QStringList{};
    }

    void nameCompletionsKeepTheTypedCase()
    {
        QFETCH(QString, prefix);
        QFETCH(bool, changeCase);
        QFETCH(QStringList, expected);
        ManagerFixture f;
        // The same four names are stored as projects and as tasks, so both lookups must give the
        // same list.
        for (const char *name : {"ACtivity", "Beta", "ärger", "Acme"}) {
            f.store.context().findOrCreateProject(QString::fromUtf8(name));
            f.store.context().findOrCreateTask(QString::fromUtf8(name));
        }
        QVERIFY(f.store.context().save());
        QCOMPARE(f.manager.findProjectNames(prefix, changeCase), expected);
        QCOMPARE(f.manager.findTaskNames(prefix, changeCase), expected);
    }

    // The stored activities lie on the day before the start. Texts are merged into one item each.
    // By date, they are ordered by their newest activity: beta (running today), then alpha
    // (10:00), then gamma (8:00). Excluding invoiced drops gamma, whose only row is invoiced, but
    // keeps alpha, which has an uninvoiced 10:00 row. A count limits the list, and a count of 0
    // empties it.
    void recentActivities_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<bool>("excludeInvoiced");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("by date") << true << false << 10 << QStringList{"beta", "alpha", "gamma"};
        QTest::newRow("reverse alphabetical")
            << false << false << 10 << QStringList{"gamma", "beta", "alpha"};
        QTest::newRow("without invoiced") << true << true << 10 << QStringList{"beta", "alpha"};
        QTest::newRow("limited") << false << false << 2 << QStringList{"gamma", "beta"};
        QTest::newRow("none") << true << false << 0 << QStringList{};
    }

    void recentActivities()
    {
        QFETCH(bool, byDate);
        QFETCH(bool, excludeInvoiced);
        QFETCH(int, count);
        QFETCH(QStringList, expected);
        ManagerFixture f;
        Context &context = f.store.context();
        const struct
        {
            const char *text;
            int hour;
            bool invoiced;
        } rows[] = {{"beta", 7, false},
                    {"alpha", 10, false},
                    {"gamma", 8, true},
                    {"beta", 11, false},
                    {"alpha", 6, true}};
        for (const auto &row : rows) {
            const QDateTime from(QDate(2016, 3, 13), QTime(row.hour, 0));
            StoreFixture::makeActivity(context, QString::fromUtf8(row.text), from, from.addSecs(60))
                ->setInvoiced(row.invoiced);
        }
        QVERIFY(context.save());
        f.settings.setRecentItemsOrderedByDate(byDate);
        f.settings.setRecentItemsExcludeInvoiced(excludeInvoiced);
        f.settings.setRecentItemsCount(count);
        QVERIFY(f.manager.startTrack(QStringLiteral("beta")).isNull());

        // Only the item for "beta", the text being tracked, is expected with its flag set.
        QList<RecentActivityItem> wanted;
        for (const QString &text : expected)
            wanted.append(RecentActivityItem(text, text == QLatin1String("beta")));
        // the running "beta" started today: by date it stays first
        QCOMPARE(f.manager.recentActivities(), wanted);
    }

    // Activities are made just before, at, inside and at the end of the clock's day, and at the
    // next midnight, each lasting 2 s. Only those starting within the day are expected, newest
    // first. The one that starts yesterday and runs past midnight is excluded.
    void todaysActivitiesNewestFirst()
    {
        ManagerFixture f;
        Context &context = f.store.context();
        const QDate today = nine.date();
        // Each activity's text is its ISO start time, so the result list shows which starts were
        // chosen.
        const QDateTime starts[] = {QDateTime(today.addDays(-1), QTime(23, 59, 59, 500)),
                                    QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(8, 0)),
                                    QDateTime(today, QTime(23, 59, 59, 500)),
                                    QDateTime(today.addDays(1), QTime(0, 0))};
        QStringList labels;
        for (const QDateTime &start : starts)
            StoreFixture::makeActivity(context, start.toString(Qt::ISODateWithMs), start, start.addSecs(2));
        QVERIFY(context.save());
        for (const Activity *activity : f.manager.todaysActivities())
            labels.append(activity->text());
        QCOMPARE(labels, (QStringList{"2016-03-14T23:59:59.500", "2016-03-14T08:00:00.000",
                                      "2016-03-14T00:00:00.000"}));
    }

    // The parent closes its store before forking so the child opens its own connection. The child
    // starts at nine, touches at 30 s, and then changes the end to 55 s without saving before it
    // is killed. The reopened store must hold exactly that one activity, ending at the last touch,
    // with its project.
    void killedWhileTrackingLosesOnlyTheUntouchedTime()
    {
        StoreFixture store;
        const QString path = store.path();
        store.close();
        QTemporaryDir settingsFolder; // made here: the killed child cleans nothing up
        const pid_t child = fork();
        // fork returns -1 on failure, and no child exists then.
        QVERIFY(child >= 0);
        if (child == 0) {
            // The child tracks, touches once, runs on for a while and is killed without any clean-up.
            FakeClock clock(nine);
            std::unique_ptr<ObjectStore> opened = ObjectStore::open(path, clock).valueOr(nullptr);
            QSettings file(settingsFolder.filePath(QStringLiteral("Pendulo.conf")), QSettings::IniFormat);
            PdSettings settings(&file);
            ActivityManager manager(opened->mainContext(), settings, clock);
            manager.startTrack(QStringLiteral("Write offer @Acme"));
            clock.advanceSecs(30);
            manager.touchCurrentActivity();
            clock.advanceSecs(25);
            manager.currentActivity()->setTimeTo(clock.now()); // changed, never saved
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // The child must have died from SIGKILL, not by calling _exit after raise returned.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        store.reopen(); // passes the integrity check
        const QList<Activity *> activities = store.context().fetch<Activity>().value();
        QCOMPARE(activities.size(), 1);
        QCOMPARE(activities.at(0)->timeTo(), nine.addSecs(30));
        QCOMPARE(activities.at(0)->project()->name(), QStringLiteral("Acme"));
    }
};

QTEST_GUILESS_MAIN(TestActivityManager)
#include "tst_ActivityManager.moc"
