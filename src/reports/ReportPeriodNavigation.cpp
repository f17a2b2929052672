/*
 * Converts between the control's segment numbers and report periods, and steps a date by one
 * period. The arrows, and any number outside 1..4, map to no period.
 */
#include "reports/ReportPeriodNavigation.h"

namespace ReportPeriodNavigation {

std::optional<ReportPeriod> periodOfSegment(int segment)
{
    switch (segment) {
    case DaySegment:
        return ReportPeriod::Day;
    case WeekSegment:
        return ReportPeriod::Week;
    case MonthSegment:
        return ReportPeriod::Month;
    case AllSegment:
        return ReportPeriod::All;
    default:
        return std::nullopt;
    }
}

int segmentOfPeriod(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::Day:
        return DaySegment;
    case ReportPeriod::Week:
        return WeekSegment;
    case ReportPeriod::Month:
        return MonthSegment;
    case ReportPeriod::All:
        break;
    }
    // All, and any period value not listed above, falls through to the All segment.
    return AllSegment;
}

QDate moved(QDate date, ReportPeriod period, int direction)
{
    // Only the sign counts: direction 3 moves one period forward, and 0 also moves forward.
    const int step = direction < 0 ? -1 : 1;
    switch (period) {
    case ReportPeriod::Day:
        return date.addDays(step);
    case ReportPeriod::Week:
        return date.addDays(7 * step);
    case ReportPeriod::Month:
        return date.addMonths(step);
    case ReportPeriod::All:
        break;
    }
    return date;
}

} // namespace ReportPeriodNavigation
