/*
 * Sums durations as doubles: rows by their stored durationSecs, activities by durationSecs(). The
 * selected sums give none for fewer than two entries, counted before any check.
 */
#include "core/report/ReportTotals.h"

#include "core/entities/Activity.h"

namespace ReportTotals {

double totalSeconds(const ReportRows &rows)
{
    double sum = 0;
    for (const ReportRow &row : rows)
        sum += double(row.durationSecs);
    return sum;
}

double totalSeconds(const QList<Activity *> &activities)
{
    double sum = 0;
    for (const Activity *activity : activities)
        sum += double(activity->durationSecs());
    return sum;
}

std::optional<double> selectedSeconds(const ReportRows &rows, const QList<qsizetype> &selectedIndexes)
{
    // Counts the indexes as given, so two indexes of which one is out of range still give a sum.
    if (selectedIndexes.size() < 2)
        return std::nullopt;
    double sum = 0;
    for (qsizetype index : selectedIndexes) {
        // Indexes outside the rows are skipped.
        if (index >= 0 && index < rows.size())
            sum += double(rows.at(index).durationSecs);
    }
    return sum;
}

std::optional<double> selectedSeconds(const QList<Activity *> &selected)
{
    if (selected.size() < 2)
        return std::nullopt;
    return totalSeconds(selected);
}

} // namespace ReportTotals
