#include "core/entities/ActivityRules.h"

#include "core/time/DateHelpers.h"

#include <QCoreApplication>

namespace ActivityRules {

bool isYearInRange(const QDateTime &moment)
{
    return isYearInRange(moment.toMSecsSinceEpoch());
}

bool isYearInRange(qint64 msecsSinceEpoch)
{
    // Far from both bounds no time zone can move the year across one: skip the local-time conversion.
    static const qint64 safeFirst =
        QDateTime(QDate(firstYear + 1, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    static const qint64 safeLast =
        QDateTime(QDate(lastYear - 1, 12, 31), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    if (msecsSinceEpoch >= safeFirst && msecsSinceEpoch <= safeLast)
        return true;
    const int year = QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).date().year();
    return year >= firstYear && year <= lastYear;
}

QString violation(const QString &uid, const QDateTime &from, const QDateTime &to)
{
    if (uid.trimmed().isEmpty())
        return QCoreApplication::translate("ActivityRules", "it has no uid");
    if (!from.isValid())
        return QCoreApplication::translate("ActivityRules", "it has no valid start");
    if (!to.isValid())
        return QCoreApplication::translate("ActivityRules", "it has no valid end");
    // Each conversion of a local time to a moment asks the time zone: once per time.
    const qint64 fromMSecs = from.toMSecsSinceEpoch();
    const qint64 toMSecs = to.toMSecsSinceEpoch();
    if (!isYearInRange(fromMSecs) || !isYearInRange(toMSecs))
        return QCoreApplication::translate("ActivityRules", "it lies outside the years %1 to %2")
            .arg(firstYear)
            .arg(lastYear);
    if (DateHelpers::flooredSeconds(toMSecs) - DateHelpers::flooredSeconds(fromMSecs) < 1)
        return QCoreApplication::translate("ActivityRules", "it lasts less than one second");
    return {};
}

} // namespace ActivityRules
