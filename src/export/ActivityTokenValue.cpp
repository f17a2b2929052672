/*
 * Produces the display labels for activity token values: a long form that names the kind of value,
 * with an example, and a short form that says whether it belongs to the start or the end. Every
 * date example is formatted from one fixed sample moment, so the universal pattern, the system
 * locale's short date and the date/time pattern all show the same instant. For the duration
 * values, the object also creates a PDDurationTransformer on first request and keeps it for later
 * calls.
 */
#include "export/ActivityTokenValue.h"

#include "core/time/PDDurationTransformer.h"
#include "export/UnicodeDatePattern.h"

#include <QCoreApplication>
#include <QLocale>

// Start and end variants share one long label, because it describes only the kind of value.
// Numbers outside the known values give "---".
QString ActivityTokenValue::activityValueToString(int value)
{
    switch (value) {
    case StartDateUniversal:
    case EndDateUniversal:
        // %1 is the sample moment in the fixed universal pattern, so this example looks the same
        // on every system.
        return QCoreApplication::translate("ActivityTokenValue", "Date, e.g. %1").arg(getDateUniversalStr());
    case StartDateLocal:
    case EndDateLocal:
        // This example follows the system locale at call time, so the label changes with the
        // user's short date format.
        return QCoreApplication::translate("ActivityTokenValue", "Date, e.g. %1").arg(getDateLocalStr());
    case StartTime:
    case EndTime:
        return QCoreApplication::translate("ActivityTokenValue", "Time, e.g 23:12:45");
    case StartDateTime:
    case EndDateTime:
        return QCoreApplication::translate("ActivityTokenValue", "Date/time, e.g. %1").arg(getDateTimeStr());
    case StartYear:
    case EndYear:
        return QCoreApplication::translate("ActivityTokenValue", "Year");
    case StartMonth:
    case EndMonth:
        return QCoreApplication::translate("ActivityTokenValue", "Month (01-12)");
    case StartDay:
    case EndDay:
        return QCoreApplication::translate("ActivityTokenValue", "Day of the month (01-31)");
    case StartHour:
    case EndHour:
        return QCoreApplication::translate("ActivityTokenValue", "Hour (00-59)");
    case StartMinute:
    case EndMinute:
        return QCoreApplication::translate("ActivityTokenValue", "Minute (00-59)");
    case StartSecond:
    case EndSecond:
        return QCoreApplication::translate("ActivityTokenValue", "Second (00-59)");
    case DurationFormatted:
        return QCoreApplication::translate("ActivityTokenValue", "Formatted, e.g. 01:12:45");
    case DurationMinutes:
        return QCoreApplication::translate("ActivityTokenValue", "In minutes, e.g. 73");
    case DurationDecimalHours:
        return QCoreApplication::translate("ActivityTokenValue", "Decimal hours, e.g. 1.21 for 01:12:45");
    case Text:
        return QCoreApplication::translate("ActivityTokenValue", "Text");
    case ProjectName:
        return QCoreApplication::translate("ActivityTokenValue", "Project name");
    case TaskTags:
        return QCoreApplication::translate("ActivityTokenValue", "Task tags (#)");
    case Uid:
        return QCoreApplication::translate("ActivityTokenValue", "Activity identifier (UID)");
    case InvoicedStatus:
        return QCoreApplication::translate("ActivityTokenValue", "Invoiced status (0 or 1)");
    default:
        return QStringLiteral("---");
    }
}

// The short label tells start from end. An unknown value falls back to its number as text instead
// of "---", so it can still be told apart from other unknown values.
QString ActivityTokenValue::descriptionShort(int value)
{
    switch (value) {
    case StartDateUniversal:
        return QCoreApplication::translate("ActivityTokenValue", "Start date (%1)")
            .arg(getDateUniversalStr());
    case StartDateLocal:
        return QCoreApplication::translate("ActivityTokenValue", "Start date (%1)").arg(getDateLocalStr());
    case StartTime:
        return QCoreApplication::translate("ActivityTokenValue", "Start time");
    case StartDateTime:
        return QCoreApplication::translate("ActivityTokenValue", "Start date/time");
    case EndDateUniversal:
        return QCoreApplication::translate("ActivityTokenValue", "End date (%1)").arg(getDateUniversalStr());
    case EndDateLocal:
        return QCoreApplication::translate("ActivityTokenValue", "End date (%1)").arg(getDateLocalStr());
    case EndTime:
        return QCoreApplication::translate("ActivityTokenValue", "End time");
    case EndDateTime:
        return QCoreApplication::translate("ActivityTokenValue", "End date/time");
    case StartYear:
        return QCoreApplication::translate("ActivityTokenValue", "Start year");
    case StartMonth:
        return QCoreApplication::translate("ActivityTokenValue", "Start month");
    case StartDay:
        return QCoreApplication::translate("ActivityTokenValue", "Start day of the month");
    case StartHour:
        return QCoreApplication::translate("ActivityTokenValue", "Start hour");
    case StartMinute:
        return QCoreApplication::translate("ActivityTokenValue", "Start minute");
    case StartSecond:
        return QCoreApplication::translate("ActivityTokenValue", "Start second");
    case EndYear:
        return QCoreApplication::translate("ActivityTokenValue", "End year");
    case EndMonth:
        return QCoreApplication::translate("ActivityTokenValue", "End month");
    case EndDay:
        return QCoreApplication::translate("ActivityTokenValue", "End day of the month");
    case EndHour:
        return QCoreApplication::translate("ActivityTokenValue", "End hour");
    case EndMinute:
        return QCoreApplication::translate("ActivityTokenValue", "End minute");
    case EndSecond:
        return QCoreApplication::translate("ActivityTokenValue", "End second");
    case DurationFormatted:
        return QCoreApplication::translate("ActivityTokenValue", "Formatted duration");
    case DurationMinutes:
        return QCoreApplication::translate("ActivityTokenValue", "Duration in minutes");
    case DurationDecimalHours:
        return QCoreApplication::translate("ActivityTokenValue", "Duration as decimal hours");
    case Text:
        return QCoreApplication::translate("ActivityTokenValue", "Text");
    case ProjectName:
        return QCoreApplication::translate("ActivityTokenValue", "Project name");
    case TaskTags:
        return QCoreApplication::translate("ActivityTokenValue", "Task tags (#)");
    case Uid:
        return QCoreApplication::translate("ActivityTokenValue", "Activity identifier (UID)");
    case InvoicedStatus:
        return QCoreApplication::translate("ActivityTokenValue", "Invoiced status");
    default:
        return QString::number(value);
    }
}

// Created on first request and cached in m_transformer, which this const method can assign. Its
// kind is the offset from DurationFormatted, so DurationFormatted gives kind 0. Any non-duration
// value answers null on every call and caches nothing. The pointer stays valid as long as
// m_transformer holds the object.
const PDDurationTransformer *ActivityTokenValue::transformer() const
{
    if (!m_transformer && m_value >= DurationFormatted && m_value <= DurationDecimalHours)
        m_transformer = std::make_shared<PDDurationTransformer>(m_value - DurationFormatted);
    return m_transformer.get();
}

// A fixed sample moment in local time, so the example labels never depend on the current date.
QDateTime ActivityTokenValue::getDateValue()
{
    return QDateTime(QDate(2010, 10, 23), QTime(23, 12, 45));
}

// The sample date in the fixed pattern, independent of locale.
QString ActivityTokenValue::getDateUniversalStr()
{
    return UnicodeDatePattern(QStringLiteral("yyyy-MM-dd")).format(getDateValue());
}

// The sample date in the system locale's short format; only the date part is used.
QString ActivityTokenValue::getDateLocalStr()
{
    return QLocale::system().toString(getDateValue().date(), QLocale::ShortFormat);
}

QString ActivityTokenValue::getDateTimeStr()
{
    // The sample moment formatted with the same pattern the XML reader uses for "from" and "to".
    return UnicodeDatePattern(QStringLiteral("yyy-MM-dd'T'HH:mm:ss")).format(getDateValue());
}
