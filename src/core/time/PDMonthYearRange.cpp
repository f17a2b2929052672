/*
 * Keeps a queue of months with a set beside the list, so duplicates are refused quickly; the list
 * is sorted once, on the first take.
 */
#include "core/time/PDMonthYearRange.h"

#include <algorithm>

bool PDMonthYearRange::addYear(uint year, uint month)
{
    const std::optional<PDMonthDateRange> range = PDMonthDateRange::withYear(year, month);
    // Invalid months and months already queued are refused.
    if (!range || m_present.contains(*range))
        return false;
    m_items.append(*range);
    m_present.insert(*range);
    return true;
}

std::optional<PDMonthDateRange> PDMonthYearRange::nextMonth()
{
    if (!m_isSorted) {
        std::sort(m_items.begin(), m_items.end());
        m_isSorted = true;
    }
    if (m_items.isEmpty())
        return std::nullopt;
    const PDMonthDateRange first = m_items.takeFirst();
    // Dropping the month from the set lets it be queued again later.
    m_present.remove(first);
    return first;
}
