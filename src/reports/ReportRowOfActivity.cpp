/*
 * Copies an activity's listed fields into a report row, and tests a row against a filter's period,
 * search text and invoiced choice in that order, rejecting on the first that fails.
 */
#include "reports/ReportRowOfActivity.h"

#include "core/entities/Activity.h"
#include "core/entities/Project.h"
#include "core/report/SearchPattern.h"

namespace ReportRowOfActivity {

ReportRow make(const Activity &activity)
{
    ReportRow row;
    row.id = activity.objectId();
    row.uid = activity.uid();
    row.text = activity.text();
    row.timeFrom = activity.timeFrom();
    row.timeTo = activity.timeTo();
    row.durationSecs = activity.durationSecs();
    row.invoiced = activity.isInvoiced();
    if (const Project *project = activity.project())
        row.projectName = project->name();
    const QString tasks = activity.tasksStr();
    // An empty task string leaves the row's task field at its default.
    if (!tasks.isEmpty())
        row.tasksStr = tasks;
    return row;
}

bool passes(const ReportRow &row, const ReportFilter &filter)
{
    // Overlap test: with bounds 9:00 to 10:00, a row from 8:30 to 9:00 passes because it ends at
    // the start, while one from 10:00 to 11:00 fails because it starts at the end.
    if (filter.bounds && !(row.timeTo >= filter.bounds->start && row.timeFrom < filter.bounds->end))
        return false;
    // An empty search text skips matching; otherwise the pattern is built again on every call.
    if (!filter.searchText.isEmpty() && !SearchPattern(filter.searchText).matches(row.text))
        return false;
    switch (filter.invoiced) {
    case ReportFilter::Invoiced::OnlyInvoiced:
        return row.invoiced;
    case ReportFilter::Invoiced::OnlyNotInvoiced:
        return !row.invoiced;
    case ReportFilter::Invoiced::All:
        break;
    }
    return true;
}

} // namespace ReportRowOfActivity
