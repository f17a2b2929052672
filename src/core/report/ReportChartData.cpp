/*
 * Turns report rows into chart data: the total seconds, per-project and per-task shares sorted by
 * time, and buckets of one day, week or month, each holding seconds per project. aggregate first
 * sums everything, then fixes the project order from the sorted shares, so each bucket's
 * secondsByProject follows data.projects. It then builds buckets covering the bounds or the rows'
 * span and puts each row into the last bucket that starts at or before the row's start.
 */
#include "core/report/ReportChartData.h"

#include <QHash>

#include <algorithm>

namespace {

ReportPeriod periodOfStep(ReportChartData::Step step)
{
    switch (step) {
    case ReportChartData::Step::Day:
        return ReportPeriod::Day;
    case ReportChartData::Step::Week:
        return ReportPeriod::Week;
    case ReportChartData::Step::Month:
        // Month leaves the switch and reaches the return below.
        break;
    }
    return ReportPeriod::Month;
}

// The span the steps cover: the bounds, or from the earliest to the latest of the starts.
std::optional<ReportBounds> coveredSpan(const QList<qint64> &rowStarts,
                                        const std::optional<ReportBounds> &bounds, const QTimeZone &zone)
{
    if (bounds)
        return bounds;
    if (rowStarts.isEmpty())
        return std::nullopt;
    const auto [first, last] = std::minmax_element(rowStarts.cbegin(), rowStarts.cend());
    // The end lies one second past the latest start; makeBuckets stops at a period starting at or
    // after the end, so the latest start's bucket is still made.
    return ReportBounds{QDateTime::fromMSecsSinceEpoch(*first, zone),
                        QDateTime::fromMSecsSinceEpoch(*last + 1000, zone)};
}

QList<ReportChartData::Bucket> makeBuckets(ReportChartData::Step step, const ReportBounds &span,
                                           const QTimeZone &zone, Qt::DayOfWeek firstDayOfWeek)
{
    QList<ReportChartData::Bucket> buckets;
    QDate day = span.start.toTimeZone(zone).date();
    while (true) {
        const std::optional<ReportBounds> bounds =
            reportPeriodBounds(periodOfStep(step), day, zone, firstDayOfWeek);
        // Stops when no period can be formed or the next one starts at or after the span's end.
        if (!bounds || bounds->start >= span.end)
            break;
        buckets.append({bounds->start.toTimeZone(zone).date(), bounds->start, {}, 0});
        // The next period is looked up from the day this one ends.
        day = bounds->end.toTimeZone(zone).date();
    }
    return buckets;
}

QList<ReportChartData::Share> sortedShares(const QHash<QString, double> &seconds, double total)
{
    QList<ReportChartData::Share> shares;
    shares.reserve(seconds.size());
    for (auto it = seconds.cbegin(); it != seconds.cend(); ++it)
        shares.append({it.key(), it.value(), total > 0 ? it.value() / total : 0});
    std::sort(
        shares.begin(), shares.end(), [](const ReportChartData::Share &a, const ReportChartData::Share &b) {
            // Most seconds first; equal seconds are ordered by locale-aware name.
            return a.seconds != b.seconds ? a.seconds > b.seconds : a.name.localeAwareCompare(b.name) < 0;
        });
    return shares;
}

} // namespace

ReportChartData::Step ReportChartData::stepOf(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::Day:
    case ReportPeriod::Week:
        return Step::Day;
    case ReportPeriod::Month:
        return Step::Week;
    case ReportPeriod::All:
        break;
    }
    return Step::Month;
}

ReportChartData ReportChartData::aggregate(const ReportRows &rows, ReportPeriod period,
                                           const std::optional<ReportBounds> &bounds, const QTimeZone &zone,
                                           Qt::DayOfWeek firstDayOfWeek)
{
    ReportChartData data;
    // Without bounds the rows may span years: months keep the bars countable.
    data.step = bounds ? stepOf(period) : Step::Month;

    QHash<QString, double> projectSeconds;
    QHash<QString, double> taskSeconds;
    // Each start converted once: comparing local times converts them again and again.
    QList<qint64> rowStarts;
    rowStarts.reserve(rows.size());
    for (const ReportRow &row : rows) {
        rowStarts.append(row.timeFrom.toMSecsSinceEpoch());
        const double seconds = double(row.durationSecs);
        data.totalSeconds += seconds;
        // An empty project name is summed as an entry of its own.
        projectSeconds[row.projectName] += seconds;
        if (!row.tasksStr.isEmpty()) {
            // Splits the ", " join back into names; a row's full seconds count for each of its
            // tasks, so task shares can add up to more than 1.
            for (const QString &task : row.tasksStr.split(QStringLiteral(", "), Qt::SkipEmptyParts))
                taskSeconds[task] += seconds;
        }
    }
    data.projectShares = sortedShares(projectSeconds, data.totalSeconds);
    data.taskShares = sortedShares(taskSeconds, data.totalSeconds);
    QHash<QString, qsizetype> projectIndexes;
    for (const Share &share : std::as_const(data.projectShares)) {
        // Index of each project in data.projects, which is also its slot in each bucket's
        // secondsByProject.
        projectIndexes.insert(share.name, data.projects.size());
        data.projects.append(share.name);
    }

    const std::optional<ReportBounds> span = coveredSpan(rowStarts, bounds, zone);
    if (!span)
        return data;
    data.buckets = makeBuckets(data.step, *span, zone, firstDayOfWeek);
    if (data.buckets.isEmpty())
        return data;
    QList<qint64> starts;
    starts.reserve(data.buckets.size());
    for (Bucket &bucket : data.buckets) {
        bucket.secondsByProject.fill(0, data.projects.size());
        starts.append(bucket.startTime.toMSecsSinceEpoch());
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ReportRow &row = rows.at(i);
        const qint64 start = rowStarts.at(i);
        const auto after = std::upper_bound(starts.cbegin(), starts.cend(), start);
        // upper_bound finds the first bucket starting after the row; the one before it holds the
        // row. With starts 0, 100, 200 a row at 150 goes to bucket 1, and a row before the first
        // start goes to bucket 0.
        const qsizetype index = std::max<qsizetype>(0, (after - starts.cbegin()) - 1);
        Bucket &bucket = data.buckets[index];
        const double seconds = double(row.durationSecs);
        bucket.seconds += seconds;
        // Every row's project name went into projectIndexes above, so each row finds its slot.
        bucket.secondsByProject[projectIndexes.value(row.projectName)] += seconds;
    }
    return data;
}
