/*
 * Checks the Activity entity through a StoreFixture. Each slot builds a fresh fixture, creates or
 * saves activities in its context, and compares derived values before and after a save, a reopen
 * or a read by a second context. Those values are uid, times, durations, year-month, the project
 * and tasks resolved from tags, validation errors, tombstones and positions. Data-driven slots
 * pair an _data function that adds columns and rows with a body that reads them by QFETCH in the
 * same column order. The tests expect a fresh fixture to stamp new objects with the instant nine,
 * so creation and modification times compare exactly.
 */
#include "StoreFixture.h"
#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/store/StoreErrors.h"
#include "core/time/DateHelpers.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Reference instant, 09:00 local time on 14 March 2016; the tests expect a fresh StoreFixture to
// stamp new objects with it and build spans as offsets from it.
const QDateTime nine(QDate(2016, 3, 14), QTime(9, 0));

// Builds a QDateTime in the local zone, since no spec is given, so the same wall-clock time maps
// to different UTC offsets across daylight saving; seconds and milliseconds default to zero.
QDateTime local(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

// Returns the task names sorted, so comparisons with expected lists ignore the order in which
// tasks come back; QStringList's default sort is case-sensitive.
QStringList namesOf(const QList<Task *> &tasks)
{
    QStringList names;
    for (const Task *task : tasks)
        names.append(task->name());
    names.sort();
    return names;
}

} // namespace

class TestActivity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The yearMonth cases depend on a zone with daylight saving; ctest sets it.
        QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin"));
    }

    // A new activity gets an upper-case hyphenated uid that differs on each insert, creation and
    // modification times from the clock, no invoiced flag, and no year-month until a start is set.
    // The createdAt check after a one-hour clock advance and a reopen shows that the creation time
    // is stored and not stamped again at load.
    void insertionGivesUidAndTimes()
    {
        StoreFixture fixture;
        Activity *first = fixture.context().insertActivity();
        Activity *second = fixture.context().insertActivity();
        static const QRegularExpression canonical(
            QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        QVERIFY2(canonical.match(first->uid()).hasMatch(), qPrintable(first->uid()));
        QVERIFY(first->uid() != second->uid());
        QCOMPARE(first->createdAt(), nine);
        QCOMPARE(first->modifiedAt(), nine);
        QVERIFY(!first->isInvoiced());
        // 0 marks an activity without a start time; yearMonthFollowsTheLocalStart shows the same
        // after it clears timeFrom.
        QCOMPARE(first->yearMonth(), 0);

        // Gives the first activity a one-second span so it passes save validation, and deletes the
        // second, which has no times and would fail it.
        first->setTimeFrom(nine);
        first->setTimeTo(nine.addSecs(1));
        const QString uid = first->uid();
        fixture.context().deleteObject(second);
        QVERIFY(fixture.context().save());
        // Advancing the clock before reopening tells a stored createdAt apart from one stamped
        // again on load.
        fixture.clock().advanceSecs(3600);
        fixture.reopen();
        Activity *reloaded = fixture.context().activityWithUid(uid);
        QVERIFY(reloaded);
        QCOMPARE(reloaded->createdAt(), nine);
    }

    // Each end is floored to whole seconds before subtracting; minutes then round up any started
    // minute, and an invalid end gives zero. Example: 10:00:00.900 floors to :00 and 10:00:01.100
    // floors to :01, so the result is 1 s and 1 min, though only 200 ms pass.
    void durationsFloorEachEnd_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<qint64>("secs");
        QTest::addColumn<qint64>("mins");
        const QDateTime ten = local(2016, 3, 14, 10, 0);
        QTest::newRow("across a second boundary")
            << ten.addMSecs(900) << ten.addMSecs(1100) << qint64(1) << qint64(1);
        QTest::newRow("within one second")
            << ten.addMSecs(100) << ten.addMSecs(999) << qint64(0) << qint64(0);
        QTest::newRow("just under two seconds") << ten << ten.addMSecs(1999) << qint64(1) << qint64(1);
        QTest::newRow("sixty seconds") << ten << ten.addSecs(60) << qint64(60) << qint64(1);
        QTest::newRow("sixty-one seconds") << ten << ten.addSecs(61) << qint64(61) << qint64(2);
        // Minutes round up below zero as well: -61 s over 60 is about -1.02, which rounds up to -1
        // minute.
        QTest::newRow("negative") << ten.addSecs(61) << ten << qint64(-61) << qint64(-1);
        // Flooring goes toward negative infinity, not toward zero: -1500 ms floors to -2 s and 200
        // ms floors to 0 s, giving 2 s, where truncation would give -1 and 0 and so 1 s.
        QTest::newRow("before 1970") << QDateTime::fromMSecsSinceEpoch(-1500)
                                     << QDateTime::fromMSecsSinceEpoch(200) << qint64(2) << qint64(1);
        // An invalid end counts as no duration rather than as an error.
        QTest::newRow("no end") << ten << QDateTime() << qint64(0) << qint64(0);
    }

    void durationsFloorEachEnd()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(qint64, secs);
        QFETCH(qint64, mins);
        StoreFixture fixture;
        Activity *activity = StoreFixture::makeActivity(fixture.context(), QStringLiteral("x"), from, to);
        QCOMPARE(activity->durationSecs(), secs);
        QCOMPARE(activity->durationMins(), mins);
        // Zero or negative spans fail validation on save, so only positive ones take the round
        // trip.
        if (secs <= 0)
            return;
        // the same after a round trip through the store
        QVERIFY(fixture.context().save());
        const QString uid = activity->uid();
        fixture.reopen();
        QCOMPARE(fixture.context().activityWithUid(uid)->durationSecs(), secs);
    }

    // The year-month is year times 100 plus month of the start in local time. A start near
    // midnight shows this: 00:30 on 1 February local time is still 31 January in UTC, yet it gives
    // 201602.
    void yearMonthFollowsTheLocalStart_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("yearMonth");
        QTest::newRow("31 January 23:30, ends in February") << local(2016, 1, 31, 23, 30) << 201601;
        QTest::newRow("1 February 00:30 (still January in UTC)") << local(2016, 2, 1, 0, 30) << 201602;
        QTest::newRow("1 April 00:30 in summer time") << local(2016, 4, 1, 0, 30) << 201604;
        QTest::newRow("31 December 23:59") << local(2015, 12, 31, 23, 59) << 201512;
        // A UTC start is converted to local time first: 23:30 UTC on 29 February 2016 is already 1
        // March in the zone the suite sets, so the result is 201603.
        QTest::newRow("a UTC date is read in local time")
            << QDateTime(QDate(2016, 2, 29), QTime(23, 30), Qt::UTC) << 201603;
    }

    void yearMonthFollowsTheLocalStart()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, yearMonth);
        // The helper and the entity must agree, so the expected value is checked on DateHelpers
        // first and then on an activity ending an hour later.
        QCOMPARE(DateHelpers::yearMonth(start), yearMonth);
        StoreFixture fixture;
        Activity *activity =
            StoreFixture::makeActivity(fixture.context(), QStringLiteral("x"), start, start.addSecs(3600));
        QCOMPARE(activity->yearMonth(), yearMonth);
        // Clearing the start resets the derived value to 0 rather than keeping the last month.
        activity->setTimeFrom(QDateTime());
        QCOMPARE(activity->yearMonth(), 0);
    }

    // Both sides are floored to whole seconds before comparing, so fractions within one second
    // compare equal; only the sign of the result is checked.
    void compareBySecondsIgnoresFractions_data()
    {
        QTest::addColumn<QDateTime>("a");
        QTest::addColumn<QDateTime>("b");
        QTest::addColumn<int>("expected");
        const QDateTime ten = local(2016, 3, 14, 10, 0);
        QTest::newRow("same second") << ten.addMSecs(100) << ten.addMSecs(900) << 0;
        QTest::newRow("next second") << ten.addMSecs(900) << ten.addMSecs(1000) << -1;
        QTest::newRow("later") << ten.addSecs(2) << ten.addMSecs(1999) << 1;
        // Flooring below zero: -1900 ms and -1001 ms both floor to -2 s, so they are equal, while
        // -1 ms floors to -1 s and 0 ms to 0 s, so the first is earlier.
        QTest::newRow("before 1970, same second")
            << QDateTime::fromMSecsSinceEpoch(-1900) << QDateTime::fromMSecsSinceEpoch(-1001) << 0;
        QTest::newRow("before 1970, across zero")
            << QDateTime::fromMSecsSinceEpoch(-1) << QDateTime::fromMSecsSinceEpoch(0) << -1;
    }

    void compareBySecondsIgnoresFractions()
    {
        QFETCH(QDateTime, a);
        QFETCH(QDateTime, b);
        QFETCH(int, expected);
        const auto order = DateHelpers::compareBySeconds(a, b);
        // Folds any negative or positive result to -1 or 1, because only its sign is compared.
        QCOMPARE(order < 0 ? -1 : (order > 0 ? 1 : 0), expected);
    }

    // Texts derived on save. Before the save tasksStr is a null string. After it, tasksStr lists
    // the tag task names joined by comma and space in plain sorted order, where upper case sorts
    // before lower case, so Beta2 precedes alpha.
    void derivedTexts()
    {
        StoreFixture fixture;
        Activity *activity =
            StoreFixture::makeActivity(fixture.context(), QStringLiteral("x #beta #Beta2 #alpha"),
                                       local(2016, 3, 5, 14, 7), local(2016, 3, 5, 15, 0));
        // Null rather than empty: the list is derived only when the context saves.
        QVERIFY(activity->tasksStr().isNull());
        QVERIFY(fixture.context().save());
        QCOMPARE(activity->tasksStr(), QStringLiteral("Beta2, alpha, beta")); // plain, case-sensitive order
        // en_US short date and short time
        QCOMPARE(activity->timeFromStr().simplified().replace(QChar(0x202f), QLatin1Char(' ')),
                 QStringLiteral("3/5/16 2:07 PM"));
        // An invalid date formats to an empty string rather than a placeholder.
        QVERIFY(Activity::dateStr(QDateTime()).isEmpty());
    }

    // Each row saves the first text, changes it to the second and saves again. It then states
    // whether the same Project object and the same task list survive and which names they carry.
    // On an edit, a project or task set that matches ignoring case is kept with its stored
    // spelling; any other set of task names replaces the list.
    void tagResolution_data()
    {
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        QTest::addColumn<bool>("sameProject");
        QTest::addColumn<QString>("projectName");
        QTest::addColumn<bool>("sameTasks");
        QTest::addColumn<QStringList>("taskNames");
        QTest::newRow("project case change keeps project and name")
            << "Call @Acme #phone"
            << "Call @acme #phone" << true << "Acme" << true << QStringList{"phone"};
        QTest::newRow("task case change keeps tasks and names")
            << "Fix @Acme #UI #docs"
            << "Fix @Acme #ui #Docs" << true << "Acme" << true << QStringList{"UI", "docs"};
        // A different project name gives a different project, while the task list, empty both
        // times, still compares equal.
        QTest::newRow("other project replaces it")
            << "Call @Acme"
            << "Call @Initech" << false << "Initech" << true << QStringList{};
        QTest::newRow("one task fewer replaces the tasks")
            << "Fix #ui #docs"
            << "Fix #docs" << true << QString() << false << QStringList{"docs"};
        QTest::newRow("same count, other name replaces the tasks")
            << "Fix #ui #docs"
            << "Fix #ui #tests" << true << QString() << false << QStringList{"tests", "ui"};
        // Ten task tags must all be linked, as the read by a fresh context at the end confirms.
        QTest::newRow("more tasks than one link statement carries")
            << "Plan #a"
            << "Plan #t01 #t02 #t03 #t04 #t05 #t06 #t07 #t08 #t09 #t10" << true << QString() << false
            << QStringList{"t01", "t02", "t03", "t04", "t05", "t06", "t07", "t08", "t09", "t10"};
        // Removing every tag leaves no project and an empty task list.
        QTest::newRow("tags removed clears project and tasks")
            << "Fix @Acme #ui"
            << "Fix" << false << QString() << false << QStringList{};
    }

    void tagResolution()
    {
        QFETCH(QString, firstText);
        QFETCH(QString, secondText);
        QFETCH(bool, sameProject);
        QFETCH(QString, projectName);
        QFETCH(bool, sameTasks);
        QFETCH(QStringList, taskNames);
        StoreFixture fixture;
        Context &context = fixture.context();
        Activity *activity = StoreFixture::saveActivity(context, firstText, nine, nine.addSecs(60));
        Project *projectBefore = activity->project();
        const QList<Task *> tasksBefore = activity->tasks();

        activity->setText(secondText);
        // setText alone leaves the project as it was; tags are resolved only when the context
        // saves.
        QCOMPARE(activity->project(), projectBefore); // resolved on save only
        QVERIFY(context.save());

        QCOMPARE(activity->project() == projectBefore, sameProject);
        QCOMPARE(activity->project() ? activity->project()->name() : QString(), projectName);
        // Compares QLists of pointers, so sameTasks means the same Task objects in the same order.
        QCOMPARE(activity->tasks() == tasksBefore, sameTasks);
        QCOMPARE(namesOf(activity->tasks()), taskNames);

        // what was saved is what a fresh context reads
        std::unique_ptr<Context> other = fixture.store().newContext(false);
        Activity *stored = other->objectWithId<Activity>(activity->objectId());
        QCOMPARE(stored->project() ? stored->project()->name() : QString(), projectName);
        QCOMPARE(namesOf(stored->tasks()), taskNames);
    }

    // Unlike an edit, a newly saved activity whose tag matches an existing project ignoring case
    // reuses that project and renames it to the new spelling; one project row remains.
    void newActivityChangesTheStoredNameCase()
    {
        StoreFixture fixture;
        Activity *first = StoreFixture::saveActivity(fixture.context(), "Call @Acme", nine, nine.addSecs(60));
        Activity *second =
            StoreFixture::saveActivity(fixture.context(), "Mail @acme", nine, nine.addSecs(60));
        QCOMPARE(second->project(), first->project());
        QCOMPARE(first->project()->name(), QStringLiteral("acme"));
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 1);
    }

    // An activity shorter than one whole second fails to save with its own error. When several
    // activities fail, the failures are wrapped in a single error with code 1560 whose details
    // list each failing activity.
    void validationRejectsShortActivities()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        Activity *zero =
            StoreFixture::makeActivity(context, QStringLiteral("zero"), nine, nine.addMSecs(999));
        PdError error;
        error = context.save().error();
        QVERIFY(error);
        QCOMPARE(error.domain, QStringLiteral("activity_duration"));
        QCOMPARE(error.code, 1550);
        QCOMPARE(error.failureReason, QStringLiteral("Duration must be atleast one second long"));
        // The error carries the failing activity as its subject.
        QCOMPARE(error.subject.value<Activity *>(), zero);

        // Several failures combine: the newest first, then the earlier ones in their order.
        Activity *negative =
            StoreFixture::makeActivity(context, QStringLiteral("negative"), nine, nine.addSecs(-5));
        Activity *open = StoreFixture::makeActivity(context, QStringLiteral("open"), nine, QDateTime());
        error = context.save().error();
        QVERIFY(error);
        QCOMPARE(error.domain, StoreErrors::validationDomain);
        QCOMPARE(error.code, 1560);
        QCOMPARE(error.detailedErrors.size(), 3);
        QCOMPARE(error.detailedErrors.at(0).subject.value<Activity *>(), open);
        QCOMPARE(error.detailedErrors.at(1).subject.value<Activity *>(), negative);
        QCOMPARE(error.detailedErrors.at(2).subject.value<Activity *>(), zero);
        for (const PdError &detail : std::as_const(error.detailedErrors))
            QCOMPARE(detail.code, 1550);
        // A failed save writes no activity rows.
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 0);
    }

    // Save accepts only activities whose start and end lie in years 1000 to 9999; anything outside
    // gives the out-of-range code and a reason naming the uid.
    void validationKeepsTheYearsOfMonthFiles_data()
    {
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("year 999") << local(999, 6, 1, 9, 0) << local(999, 6, 1, 10, 0) << false;
        QTest::newRow("first moment of 1000")
            << local(1000, 1, 1, 0, 0) << local(1000, 1, 1, 0, 0, 1) << true;
        QTest::newRow("last second of 9999")
            << local(9999, 12, 31, 23, 59, 58) << local(9999, 12, 31, 23, 59, 59) << true;
        // Only the end crosses into 10000, so the end is checked as well as the start.
        QTest::newRow("ends in 10000") << local(9999, 12, 31, 23, 0) << local(10000, 1, 1, 1, 0) << false;
    }
    void validationKeepsTheYearsOfMonthFiles()
    {
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(bool, accepted);
        StoreFixture fixture;
        Activity *activity = StoreFixture::makeActivity(fixture.context(), QStringLiteral("x"), from, to);
        // A fixed uid makes the failure reason text predictable.
        activity->setUid(QStringLiteral("Y1"));
        PdError error;
        error = fixture.context().save().error();
        // PdError tests true when set, so !error means the save passed.
        QCOMPARE(!error, accepted);
        if (!accepted) {
            QCOMPARE(error.code, StoreErrors::outOfRangeCode);
            QCOMPARE(error.failureReason, QStringLiteral("Activity Y1 lies outside the years 1000 to 9999"));
            QCOMPARE(error.subject.value<Activity *>(), activity);
        }
    }

    // A duration failure and a standard missing-value failure on one activity combine into one
    // 1560 error, with the duration detail listed first.
    void validationCombinesWithAStandardError()
    {
        StoreFixture fixture;
        Activity *activity = StoreFixture::makeActivity(fixture.context(), QStringLiteral("x"), nine, nine);
        // Clearing the uid adds a missing-value failure alongside the zero duration.
        activity->setUid(QString());
        PdError error;
        error = fixture.context().save().error();
        QVERIFY(error);
        QCOMPARE(error.code, 1560);
        QCOMPARE(error.detailedErrors.size(), 2);
        QCOMPARE(error.detailedErrors.at(0).code, 1550);
        QCOMPARE(error.detailedErrors.at(1).code, StoreErrors::missingValueCode);
    }

    // deleteActivity creates an unsynced tombstone carrying the activity's uid and the clock's
    // time, marks the activity deleted, and clears its text, project and tasks. Rows change only
    // when the context saves.
    void tombstoneDeletionKeepsTagsAndWaitsForSave()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        Activity *activity = StoreFixture::saveActivity(context, "Call @Acme #phone", nine, nine.addSecs(60));
        const QString uid = activity->uid();
        fixture.clock().advanceSecs(90);

        DeletedActivity *tombstone = DeletedActivity::deleteActivity(activity, context);
        QCOMPARE(tombstone->uid(), uid);
        // 90 s after nine, the time the clock was advanced to.
        QCOMPARE(tombstone->deletedAt(), nine.addSecs(90));
        QVERIFY(!tombstone->isSynced());
        QVERIFY(activity->isDeleted());
        QVERIFY(activity->text().isNull());
        QVERIFY(!activity->project());
        QVERIFY(activity->tasks().isEmpty());
        QCOMPARE(fixture.rowCount(QStringLiteral("deleted_activity")), 0); // not saved yet
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 1);

        QVERIFY(context.save());
        QCOMPARE(fixture.rowCount(QStringLiteral("deleted_activity")), 1);
        QCOMPARE(fixture.rowCount(QStringLiteral("activity")), 0);
        // Tags are unlinked, not deleted: the project and task rows remain.
        QCOMPARE(fixture.rowCount(QStringLiteral("project")), 1);
        QCOMPARE(fixture.rowCount(QStringLiteral("task")), 1);
    }

    // Each row seeds projects with positions, where -1 means none, then asks for two new projects.
    // With hand ordering on, the first new position is one past the highest existing position, or
    // 0 if none exists, and the next follows it; with ordering off, no position is set.
    void initialPosition_data()
    {
        QTest::addColumn<bool>("ordered");
        QTest::addColumn<QList<qint64>>("existing"); // -1: a record without position
        QTest::addColumn<QList<qint64>>("expected"); // of two new records; -1: none
        QTest::newRow("ordering off") << false << QList<qint64>{4} << QList<qint64>{-1, -1};
        // The highest existing position is 9, so the new ones get 10 and 11; the project without a
        // position is ignored.
        QTest::newRow("after the highest") << true << QList<qint64>{4, 9, -1} << QList<qint64>{10, 11};
        QTest::newRow("first ordered record") << true << QList<qint64>{-1} << QList<qint64>{0, 1};
        QTest::newRow("empty store") << true << QList<qint64>{} << QList<qint64>{0, 1};
    }

    void initialPosition()
    {
        QFETCH(bool, ordered);
        QFETCH(QList<qint64>, existing);
        QFETCH(QList<qint64>, expected);
        StoreFixture fixture;
        Context &context = fixture.context();
        for (int i = 0; i < existing.size(); ++i) {
            Project *project = context.insertProject();
            project->setName(QStringLiteral("existing %1").arg(i));
            if (existing.at(i) >= 0)
                project->setPosition(existing.at(i));
        }
        QVERIFY(context.save());
        fixture.store().setOrderedByHand(EntityType::Project, ordered);
        fixture.store().setOrderedByHand(EntityType::Task, !ordered); // each entity has its own setting

        // The position is assigned at creation and read without saving; the second call takes the
        // first new project into account, so the positions climb.
        const Project *first = context.findOrCreateProject(QStringLiteral("first"));
        const Project *second = context.findOrCreateProject(QStringLiteral("second"));
        QCOMPARE(first->position().value_or(-1), expected.at(0));
        QCOMPARE(second->position().value_or(-1), expected.at(1));
        // Task ordering is set the opposite way, so a task gets a position exactly when projects
        // do not.
        QCOMPARE(context.findOrCreateTask(QStringLiteral("task"))->position().has_value(), !ordered);
    }
};

// Runs the slots without a GUI application object; the moc include supplies the meta-object code
// for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestActivity)
#include "tst_Activity.moc"
