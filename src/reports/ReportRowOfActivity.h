#pragma once

#include "core/report/ReportFilter.h"
#include "core/report/ReportRow.h"

class Activity;

// A report row from an activity object, and whether it passes a filter, for updating one listed row
// without querying the store again. Project and task conditions are not judged here.
namespace ReportRowOfActivity {

ReportRow make(const Activity &activity);
// Period, search text and invoiced status, as the report query judges them.
bool passes(const ReportRow &row, const ReportFilter &filter);

} // namespace ReportRowOfActivity
