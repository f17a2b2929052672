/*
 * Thin wrappers for callers that already hold all rows: text builds the whole table through
 * ReportTableWriter, and totalLine formats a sum of durations.
 */
#include "cli/ReportTable.h"

#include "cli/ReportTableWriter.h"
#include "core/report/ReportTotals.h"
#include "core/time/PDDurationTransformer.h"

namespace ReportTable {

QString text(const ReportRows &rows, const PDDurationTransformer &durations, bool withUids)
{
    ReportTableWriter writer(durations, withUids);
    for (const ReportRow &row : rows)
        writer.addRow(row);
    return QString::fromUtf8(writer.table());
}

QString totalLine(const ReportRows &rows, const PDDurationTransformer &durations)
{
    // Sums the rows' durations with ReportTotals, then formats them through the seconds overload.
    return totalLine(ReportTotals::totalSeconds(rows), durations);
}

QString totalLine(double totalSeconds, const PDDurationTransformer &durations)
{
    // The seconds are wrapped in a QVariant, which is the form transformedValue takes.
    return QStringLiteral("Total: %1\n").arg(durations.transformedValue(QVariant(totalSeconds)));
}

} // namespace ReportTable
