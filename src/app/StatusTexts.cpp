/*
 * Builds the texts that show how long the current activity has been tracked. The elapsed seconds
 * between two times are clamped at zero and then become a "Status: tracking hh:mm:ss" line, an
 * "hh:mm" timer text, or a tooltip that adds the activity text on a second line. Every
 * user-visible text goes through translation in the "StatusTexts" context.
 */
#include "app/StatusTexts.h"

#include <QCoreApplication>

namespace StatusTexts {

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

qint64 elapsedSeconds(const QDateTime &from, const QDateTime &now)
{
    const qint64 seconds = now.toSecsSinceEpoch() - from.toSecsSinceEpoch();
    // A start later than now gives 0, not a negative count.
    return qMax<qint64>(0, seconds);
}

QString trackingStatus(qint64 elapsedSecs)
{
    const qint64 hours = elapsedSecs / 3600;
    // For 3725 seconds this gives 1 hour, (3725 - 3600) / 60 = 2 minutes and 3725 % 60 = 5
    // seconds, shown as "01:02:05". Hours are not capped, so 90000 seconds shows "25:00:00".
    const qint64 minutes = (elapsedSecs - 3600 * hours) / 60;
    const qint64 seconds = elapsedSecs % 60;
    return QCoreApplication::translate("StatusTexts", "Status: tracking %1:%2:%3")
        .arg(twoDigits(hours), twoDigits(minutes), twoDigits(seconds));
}

QString notTrackingStatus()
{
    return QCoreApplication::translate("StatusTexts", "Status: not tracking");
}

QString timerText(qint64 elapsedSecs)
{
    const qint64 hours = elapsedSecs / 3600;
    const qint64 minutes = (elapsedSecs - 3600 * hours) / 60;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes);
}

QString toolTip(bool tracking, qint64 elapsedSecs, const QString &activityText)
{
    if (!tracking)
        return QCoreApplication::translate("StatusTexts", "Pendulo: not tracking");
    QString text =
        QCoreApplication::translate("StatusTexts", "Pendulo: tracking %1").arg(timerText(elapsedSecs));
    // simplified() turns line breaks and runs of whitespace into single spaces, so a text of only
    // whitespace adds no second line.
    const QString activity = activityText.simplified();
    if (!activity.isEmpty())
        text += QLatin1Char('\n') + activity;
    return text;
}

} // namespace StatusTexts
