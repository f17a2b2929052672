#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>

// The system locale's short date and time of moments in local time, as Activity::dateStr writes them,
// for long lists: the locale's format is read once, and the text of each day and of each time of day is
// made once. Where the locale's short format is not its date and time formats joined by a space (or
// names the time zone), every moment is formatted in full.
class ShortDateTimeText
{
public:
    ShortDateTimeText();

    // Empty text for an invalid moment.
    QString text(const QDateTime &moment);

private:
    QString dateText(QDate date);
    QString timeText(QTime time);

    const QLocale m_locale = QLocale::system();
    QString m_dateFormat;
    QString m_timeFormat;
    bool m_inParts = false;
    // Only seconds the time format shows tell times apart; milliseconds are never cached.
    bool m_timeShowsSeconds = true;
    QHash<QDate, QString> m_dates;
    // Indexed by the second (or minute) of the day.
    QList<QString> m_times;
};
