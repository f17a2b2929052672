/*
 * Builds the system locale's short date-time text of moments in local time, using caches in place
 * of full formatting wherever sample moments show that the result is the same. The constructor
 * reads both short formats and then picks a mode. Whole is kept when the time format names the
 * zone or shows fractions of a second. Otherwise MinutesAndSeconds is tried, then Seconds, and
 * each is kept only if tryMode's comparison passes. text() then joins the cached date to the
 * cached time, filling the caches on first use.
 */
#include "core/time/ShortDateTimeText.h"

namespace {

// Moments that tell apart the parts of a format: morning and afternoon, one- and two-digit days,
// months, hours, minutes and seconds, both halves of the year (summer and winter time).
QList<QDateTime> probeMoments()
{
    return {QDateTime(QDate(2016, 1, 5), QTime(9, 7, 3)), QDateTime(QDate(2016, 11, 23), QTime(21, 45, 59)),
            QDateTime(QDate(1999, 7, 31), QTime(0, 0, 0)), QDateTime(QDate(2031, 12, 1), QTime(12, 30, 1)),
            QDateTime(QDate(2020, 6, 14), QTime(13, 9, 40))};
}

// Whether a Qt date-time format names the zone or shows fractions of a second (outside quoted text).
bool needsTheMoment(const QString &format)
{
    // A quote toggles literal text, so a t or z inside quotes does not count.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && (c == u't' || c == u'z'))
            return true;
    }
    return false;
}

// Cuts a format at its runs of "s" outside quoted text: the pieces around them and the runs.
void cutAtSeconds(const QString &format, QStringList *pieces, QStringList *runs)
{
    pieces->clear();
    runs->clear();
    QString piece;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u'\'')
            quoted = !quoted;
        // Quote characters and everything inside quotes stay in the piece. For example, "h:mm:ss
        // AP" gives the pieces "h:mm:" and " AP" and the run "ss". There is always one more piece
        // than there are runs.
        if (quoted || c != u's') {
            piece += c;
            continue;
        }
        qsizetype end = i;
        while (end < format.size() && format.at(end) == u's')
            ++end;
        pieces->append(piece);
        runs->append(format.mid(i, end - i));
        piece.clear();
        i = end - 1;
    }
    pieces->append(piece);
}

} // namespace

ShortDateTimeText::ShortDateTimeText()
    : m_dateFormat(m_locale.dateFormat(QLocale::ShortFormat))
    , m_timeFormat(m_locale.timeFormat(QLocale::ShortFormat))
{
    // Per-minute and per-second caches cannot reproduce a zone name or fractions of a second, so
    // such formats keep Whole mode.
    if (needsTheMoment(m_timeFormat))
        return;
    cutAtSeconds(m_timeFormat, &m_timePieces, &m_secondsRuns);
    if (!tryMode(Mode::MinutesAndSeconds))
        tryMode(Mode::Seconds);
}

bool ShortDateTimeText::tryMode(Mode mode)
{
    m_mode = mode;
    bool same = true;
    // Each sample moment must give exactly the locale's full short text, including the single
    // space that text() puts between date and time.
    for (const QDateTime &moment : probeMoments())
        same = same && text(moment) == m_locale.toString(moment, QLocale::ShortFormat);
    // Entries filled while probing are emptied, so the chosen mode starts with empty caches.
    m_dates.clear();
    m_minutes.clear();
    m_seconds.clear();
    m_times.clear();
    if (!same)
        m_mode = Mode::Whole;
    return same;
}

const QString &ShortDateTimeText::text(const QDateTime &moment)
{
    m_text.clear();
    if (!moment.isValid())
        return m_text;
    const QDateTime local = moment.toLocalTime();
    if (m_mode == Mode::Whole) {
        m_text = m_locale.toString(local, QLocale::ShortFormat);
        return m_text;
    }
    m_text += dateText(local.date());
    m_text += u' ';
    appendTimeText(local.time());
    return m_text;
}

const QString &ShortDateTimeText::dateText(QDate date)
{
    auto found = m_dates.constFind(date);
    if (found == m_dates.constEnd())
        found = m_dates.insert(date, m_locale.toString(date, m_dateFormat));
    return *found;
}

void ShortDateTimeText::appendTimeText(QTime time)
{
    const int second = time.second();
    if (m_mode == Mode::Seconds) {
        if (m_times.isEmpty())
            m_times.resize(24 * 60 * 60);
        // The index is the second of the day, 0 to 86399; the time is rebuilt without
        // milliseconds, and a null entry is one not formatted yet.
        QString &text = m_times[time.msecsSinceStartOfDay() / 1000];
        if (text.isNull())
            text = m_locale.toString(QTime(time.hour(), time.minute(), second), m_timeFormat);
        m_text += text;
        return;
    }

    if (m_minutes.isEmpty()) {
        m_minutes.resize(24 * 60);
        m_seconds.resize(m_secondsRuns.size());
    }
    // Each minute's pieces are formatted with seconds at zero; they hold no seconds letters
    // outside quotes.
    QStringList &pieces = m_minutes[time.hour() * 60 + time.minute()];
    if (pieces.isEmpty()) {
        const QTime minute(time.hour(), time.minute());
        for (const QString &piece : std::as_const(m_timePieces))
            pieces.append(m_locale.toString(minute, piece));
    }
    // Pieces and seconds alternate: for 09:07:03 with "h:mm:ss AP" the text is "9:07:", then "03",
    // then the AM/PM piece.
    m_text += pieces.constFirst();
    for (qsizetype run = 0; run < m_secondsRuns.size(); ++run) {
        QStringList &seconds = m_seconds[run];
        if (seconds.isEmpty()) {
            for (int s = 0; s < 60; ++s)
                seconds.append(m_locale.toString(QTime(0, 0, s), m_secondsRuns.at(run)));
        }
        m_text += seconds.at(second);
        m_text += pieces.at(run + 1);
    }
}
