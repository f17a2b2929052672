#pragma once

#include "core/report/ReportRow.h"

#include <QString>

class PDDurationTransformer;

// The report's rows as a text table for a terminal: start, end, duration, project, tasks and text
// (with "[Invoiced]" after the text of an invoiced activity), under a heading line, followed by the
// "Total: ..." line. Line breaks and tabs inside texts become spaces so that each activity keeps one
// line. With `withUids` each row starts with the activity's uid. ReportTableWriter builds the same
// table from rows handed over one at a time.
namespace ReportTable {

QString text(const ReportRows &rows, const PDDurationTransformer &durations, bool withUids = false);
QString totalLine(const ReportRows &rows, const PDDurationTransformer &durations);
QString totalLine(double totalSeconds, const PDDurationTransformer &durations);

} // namespace ReportTable
