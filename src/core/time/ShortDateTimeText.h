#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

// The system locale's short date and time of moments in local time, as Activity::dateStr writes them,
// for long lists: the locale's formats are read once, the text of each day is made once, and so is the
// text of each minute of the day (with the seconds, where the format shows them, put in between).
// Each shortcut is taken only when it gives the whole format's text for a set of sample moments;
// otherwise every moment is formatted in full.
class ShortDateTimeText
{
public:
    ShortDateTimeText();

    // Empty text for an invalid moment. The text stays valid until the next call.
    const QString &text(const QDateTime &moment);

private:
    enum class Mode
    {
        Whole,             // every moment formatted in full
        MinutesAndSeconds, // the time's pieces without seconds per minute, the seconds per second
        Seconds,           // the time per second of the day
    };

    bool tryMode(Mode mode);
    const QString &dateText(QDate date);
    void appendTimeText(QTime time);

    const QLocale m_locale = QLocale::system();
    QString m_dateFormat;
    QString m_timeFormat;
    Mode m_mode = Mode::Whole;
    // The time format cut at its runs of seconds letters: pieces, then the runs between them.
    QStringList m_timePieces;
    QStringList m_secondsRuns;
    QHash<QDate, QString> m_dates;
    // Per minute of the day: the text of each piece; per run and second: its text.
    QList<QStringList> m_minutes;
    QList<QStringList> m_seconds;
    // Per second of the day, in Seconds mode.
    QList<QString> m_times;
    QString m_text;
};
