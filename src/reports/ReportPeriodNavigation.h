#pragma once

#include "core/report/ReportPeriod.h"

#include <QDate>

#include <optional>

// The period control's segments and the calendar steps of its arrows.
namespace ReportPeriodNavigation {

enum Segment : int
{
    Previous = 0,
    DaySegment = 1,
    WeekSegment = 2,
    MonthSegment = 3,
    AllSegment = 4,
    Next = 5,
    SegmentCount = 6
};

// Day, Week, Month or All for segments 1..4; none for the arrows.
std::optional<ReportPeriod> periodOfSegment(int segment);
int segmentOfPeriod(ReportPeriod period);

// The date one period earlier (direction < 0) or later: a day, seven days, or a calendar month (31
// January plus a month is the last day of February); All does not move.
QDate moved(QDate date, ReportPeriod period, int direction);

} // namespace ReportPeriodNavigation
