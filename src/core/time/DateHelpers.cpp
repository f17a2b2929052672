/*
 * Stateless date helpers: year-month numbers, floored epoch seconds, local date-times and
 * comparison by whole seconds.
 */
#include "core/time/DateHelpers.h"

namespace DateHelpers {

int yearMonth(const QDateTime &date)
{
    // An invalid date would otherwise give a meaningless number.
    if (!date.isValid())
        return 0;
    const QDate local = date.toLocalTime().date();
    return local.year() * 100 + local.month();
}

qint64 flooredSeconds(const QDateTime &date)
{
    return flooredSeconds(date.toMSecsSinceEpoch());
}

qint64 flooredSeconds(qint64 msecs)
{
    // Floor division: -0.5 s belongs to second -1.
    return msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
}

QDateTime localDateTime(const QDate &date, const QTime &time)
{
    if (!date.isValid() || !time.isValid())
        return {};
    const QDateTime result(date, time, Qt::LocalTime);
    if (result.isValid())
        return result;
    return QDateTime::fromMSecsSinceEpoch(result.toMSecsSinceEpoch());
}

std::strong_ordering compareBySeconds(const QDateTime &a, const QDateTime &b)
{
    // Flooring matters for negative times: -500 ms gives second -1 and 400 ms gives second 0, so
    // they compare unequal.
    return flooredSeconds(a) <=> flooredSeconds(b);
}

} // namespace DateHelpers
