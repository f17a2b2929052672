/*
 * Checks that ReportChartData::aggregate, fed with the rows of ReportQuery, splits a period into
 * day, week or month buckets and into project and task shares that agree with separate queries
 * over the same store. Each data row saves the same Berlin-time activities into a fresh
 * StoreFixture and builds a ReportFilter from a period, search text and ticked project and task
 * names. It then aggregates the rows and re-queries every bucket's time range and every share's
 * project or task to compare totals. The activities sit around the 2016 clock changes, so a 23- or
 * 25-hour day shows up in the expected minutes. Two more tests fix the shares of one week and the
 * buckets made from no rows.
 */
#include "StoreFixture.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/report/ReportChartData.h"
#include "core/report/ReportQuery.h"
#include "core/report/ReportTotals.h"
#include "core/store/Context.h"

#include <QTest>
#include <QTimeZone>

namespace {

// The zone builds the fixture times and is also passed to reportPeriodBounds and aggregate, so
// bucket edges fall on the same local midnights as the activities.
const QTimeZone berlin("Europe/Berlin");

// The minute defaults to 0, so local(2016, 3, 14, 9) is 09:00 Berlin time.
QDateTime local(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), berlin);
}

// A failed query only logs a warning and returns the total of whatever rows came back, so the
// mismatch shows up in the caller's QCOMPARE.
double totalOf(Context &context, const ReportFilter &filter)
{
    PdError error;
    const ReportRows rows = ReportQuery::rows(context, filter, &error);
    if (error)
        qWarning("Report query failed: %s", qPrintable(error.toString()));
    return ReportTotals::totalSeconds(rows);
}

// Activities around the spring and autumn clock changes of 2016; none crosses midnight.
void saveActivities(Context &context)
{
    const auto save = [&context](const char *text, const QDateTime &from, const QDateTime &to) {
        StoreFixture::saveActivity(context, QString::fromUtf8(text), from, to);
    };
    // In the week of 14 March, a gives 90 min, b 60 and c 90, 240 in all; c counts for both sales
    // and dev.
    save("a @Acme #sales", local(2016, 3, 14, 9), local(2016, 3, 14, 10, 30));
    save("b @Acme #dev", local(2016, 3, 15, 13), local(2016, 3, 15, 14));
    save("c @Globex #sales #dev", local(2016, 3, 16, 22), local(2016, 3, 16, 23, 30));
    save("d", local(2016, 3, 21, 8), local(2016, 3, 21, 8, 20));
    // The clocks skip from 02:00 to 03:00: one hour.
    save("e @Globex", local(2016, 3, 27, 1, 30), local(2016, 3, 27, 3, 30));
    // g and h fall in the week from 28 March and both end before April: 30 + 59 = 89 min.
    save("g @Acme #sales", local(2016, 3, 28, 0, 30), local(2016, 3, 28, 1));
    save("h @Globex", local(2016, 3, 31, 23), local(2016, 3, 31, 23, 59));
    // i (February) and j (April) lie outside March, so only the unbounded All period reaches them.
    save("i @Acme", local(2016, 2, 2, 10), local(2016, 2, 2, 11));
    save("j @Globex", local(2016, 4, 1, 10), local(2016, 4, 1, 12));
    // The clocks go back from 03:00 to 02:00: four hours.
    save("k @Acme", local(2016, 10, 30, 1), local(2016, 10, 30, 4));
}

} // namespace

class TestReportChartData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixtures and expected minutes assume the process runs in Berlin time, and the test stops
    // here otherwise.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Europe/Berlin")); }

    void agreesWithTheReportQuery_data()
    {
        QTest::addColumn<ReportPeriod>("period");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<ReportChartData::Step>("step");
        QTest::addColumn<QDate>("firstStart");
        QTest::addColumn<QList<int>>("minutes");

        using Step = ReportChartData::Step;
        const QDate march16(2016, 3, 16);
        const QDate march(2016, 3, 1);
        // Seven day buckets from Monday 14 March; a, b and c give 90, 60 and 90 minutes.
        QTest::newRow("week by day") << ReportPeriod::Week << march16 << QString() << QStringList()
                                     << QStringList() << Step::Day << QDate(2016, 3, 14)
                                     << QList<int>{90, 60, 90, 0, 0, 0, 0};
        // d gives 20 minutes on the 21st, and e only 60 on the 27th because its two clock hours
        // span the skipped one.
        QTest::newRow("week of the spring change")
            << ReportPeriod::Week << QDate(2016, 3, 23) << QString() << QStringList() << QStringList()
            << Step::Day << QDate(2016, 3, 21) << QList<int>{20, 0, 0, 0, 0, 0, 60};
        // A single day bucket holds k's 240 minutes, although the clock shows three hours.
        QTest::newRow("day of the autumn change")
            << ReportPeriod::Day << QDate(2016, 10, 30) << QString() << QStringList() << QStringList()
            << Step::Day << QDate(2016, 10, 30) << QList<int>{240};
        // The first week starts in February, on the Monday before the 1st.
        QTest::newRow("month by week")
            << ReportPeriod::Month << march << QString() << QStringList() << QStringList() << Step::Week
            << QDate(2016, 2, 29) << QList<int>{0, 0, 240, 80, 89};
        // Months from February (i, 60) through October (k, 240): March sums 240 + 80 + 89 = 409,
        // and April is j's 120.
        QTest::newRow("all by month")
            << ReportPeriod::All << march << QString() << QStringList() << QStringList() << Step::Month
            << QDate(2016, 2, 1) << QList<int>{60, 409, 120, 0, 0, 0, 0, 0, 240};
        // Only Acme activities remain: a + b = 150 in the week of the 14th, and g's 30 in the last
        // week.
        QTest::newRow("month, searched")
            << ReportPeriod::Month << march << "@acme" << QStringList() << QStringList() << Step::Week
            << QDate(2016, 2, 29) << QList<int>{0, 0, 150, 0, 30};
        // Globex alone gives c 90, e 60 and h 59.
        QTest::newRow("month, project ticked")
            << ReportPeriod::Month << march << QString() << QStringList{"Globex"} << QStringList()
            << Step::Week << QDate(2016, 2, 29) << QList<int>{0, 0, 90, 60, 59};
        // Only activities tagged sales remain: a and c, 90 minutes each.
        QTest::newRow("week, task ticked")
            << ReportPeriod::Week << march16 << QString() << QStringList() << QStringList{"sales"}
            << Step::Day << QDate(2016, 3, 14) << QList<int>{90, 0, 90, 0, 0, 0, 0};
    }

    void agreesWithTheReportQuery()
    {
        QFETCH(ReportPeriod, period);
        QFETCH(QDate, date);
        QFETCH(QString, search);
        QFETCH(QStringList, projects);
        QFETCH(QStringList, tasks);
        QFETCH(ReportChartData::Step, step);
        QFETCH(QDate, firstStart);
        QFETCH(QList<int>, minutes);

        StoreFixture fixture;
        Context &context = fixture.context();
        saveActivities(context);
        ReportFilter filter;
        filter.bounds = reportPeriodBounds(period, date, berlin, Qt::Monday);
        filter.searchText = search;
        // Names resolve through the store, so each name in a data row must be one the saved
        // activities create.
        for (const QString &name : projects)
            filter.projectIds.insert(context.projectNamed(name)->objectId());
        for (const QString &name : tasks)
            filter.taskIds.insert(context.taskNamed(name)->objectId());
        PdError error;
        const ReportRows rows = ReportQuery::rows(context, filter, &error);
        QVERIFY(!error);

        const ReportChartData data =
            ReportChartData::aggregate(rows, period, filter.bounds, berlin, Qt::Monday);
        QCOMPARE(data.step, step);
        QCOMPARE(data.totalSeconds, ReportTotals::totalSeconds(rows));
        QVERIFY(!data.buckets.isEmpty());
        QCOMPARE(data.buckets.first().start, firstStart);
        QList<int> bucketMinutes;
        for (qsizetype i = 0; i < data.buckets.size(); ++i) {
            const ReportChartData::Bucket &bucket = data.buckets.at(i);
            // Integer division floors each bucket to whole minutes for the comparison with the
            // expected list.
            bucketMinutes.append(int(bucket.seconds / 60));
            // Each bucket's per-project stack must add up to the bucket, so no project time is
            // lost or counted twice.
            double stacked = 0;
            for (double seconds : bucket.secondsByProject)
                stacked += seconds;
            QCOMPARE(stacked, bucket.seconds);

            // The step's own query, within the period.
            ReportFilter stepFilter = filter;
            // A bucket runs to the next bucket's start, and the last one runs to the end of the
            // month holding its start. For a Day or Week period, the clip below cuts that end
            // back.
            QDateTime start = bucket.startTime;
            QDateTime end =
                i + 1 < data.buckets.size()
                    ? data.buckets.at(i + 1).startTime
                    : reportPeriodBounds(ReportPeriod::Month, bucket.start, berlin, Qt::Monday)->end;
            // The clip matters for the first week of a month: the 29 February bucket starts before
            // 1 March, and only its March part is queried. All has no bounds and is not clipped.
            if (filter.bounds) {
                start = std::max(start, filter.bounds->start);
                end = std::min(end, filter.bounds->end);
            }
            stepFilter.bounds = ReportBounds{start, end};
            QCOMPARE(bucket.seconds, totalOf(context, stepFilter));
        }
        QCOMPARE(bucketMinutes, minutes);

        // Each project's and task's share is its own query's total; the list is sorted, most first.
        double withProject = 0;
        for (qsizetype i = 0; i < data.projectShares.size(); ++i) {
            const ReportChartData::Share &share = data.projectShares.at(i);
            QCOMPARE(data.projects.at(i), share.name);
            // The fraction is the project's seconds over the whole total, e.g. 150/240 for Acme in
            // the week of the 14th.
            QCOMPARE(share.fraction, share.seconds / data.totalSeconds);
            if (i > 0)
                QVERIFY(data.projectShares.at(i - 1).seconds >= share.seconds);
            // The empty name stands for activities without a project, which have no id to query;
            // they are checked as the remainder below.
            if (share.name.isEmpty())
                continue;
            ReportFilter projectFilter = filter;
            projectFilter.projectIds = {context.projectNamed(share.name)->objectId()};
            QCOMPARE(share.seconds, totalOf(context, projectFilter));
            withProject += share.seconds;
        }
        // projectIndex of the empty name is negative when no project-less activity is listed, and
        // then the named shares must make up the whole total.
        const qsizetype none = data.projectIndex(QString());
        QCOMPARE(none >= 0 ? data.projectShares.at(none).seconds : 0.0, data.totalSeconds - withProject);
        for (qsizetype i = 0; i < data.taskShares.size(); ++i) {
            const ReportChartData::Share &share = data.taskShares.at(i);
            if (i > 0)
                QVERIFY(data.taskShares.at(i - 1).seconds >= share.seconds);
            // The other tasks of activities listed for a ticked task have no query of their own.
            if (!tasks.isEmpty() && !tasks.contains(share.name))
                continue;
            // Task shares count an activity once per task, so unlike project shares they need not
            // sum to the total.
            ReportFilter taskFilter = filter;
            taskFilter.taskIds = {context.taskNamed(share.name)->objectId()};
            QCOMPARE(share.seconds, totalOf(context, taskFilter));
        }
    }

    // With no filter but the week, the shares are checked by value.
    void sharesOfAWeek()
    {
        StoreFixture fixture;
        Context &context = fixture.context();
        saveActivities(context);
        const auto bounds = reportPeriodBounds(ReportPeriod::Week, QDate(2016, 3, 16), berlin, Qt::Monday);
        ReportFilter filter;
        filter.bounds = bounds;
        const ReportChartData data = ReportChartData::aggregate(
            ReportQuery::rows(context, filter), ReportPeriod::Week, bounds, berlin, Qt::Monday);
        // Acme 150 min, Globex 90 min: a task of two activities counts for both.
        QCOMPARE(data.projects, QStringList({"Acme", "Globex"}));
        QCOMPARE(data.projectShares.at(0).fraction, 150.0 / 240);
        QCOMPARE(data.taskShares.size(), 2);
        QCOMPARE(data.taskShares.at(0).name, "sales");
        // sales is a + c = 90 + 90 min and dev is b + c = 60 + 90 min, so the task shares add up
        // to 330 while the total is 240.
        QCOMPARE(data.taskShares.at(0).seconds, 180.0 * 60);
        QCOMPARE(data.taskShares.at(1).name, "dev");
        QCOMPARE(data.taskShares.at(1).seconds, 150.0 * 60);
    }

    // Aggregating no rows still lays out the buckets of a bounded period, here the five Monday
    // weeks from 29 February, but the unbounded All period gives none.
    void nothingListed()
    {
        const auto bounds = reportPeriodBounds(ReportPeriod::Month, QDate(2016, 3, 1), berlin, Qt::Monday);
        const ReportChartData month =
            ReportChartData::aggregate({}, ReportPeriod::Month, bounds, berlin, Qt::Monday);
        QCOMPARE(month.buckets.size(), 5);
        QCOMPARE(month.totalSeconds, 0.0);
        QVERIFY(month.projectShares.isEmpty());
        const ReportChartData all =
            ReportChartData::aggregate({}, ReportPeriod::All, std::nullopt, berlin, Qt::Monday);
        QVERIFY(all.buckets.isEmpty());
    }
};

// Runs the tests without a GUI application; the moc include supplies this class's Q_OBJECT code.
QTEST_GUILESS_MAIN(TestReportChartData)
#include "tst_ReportChartData.moc"
