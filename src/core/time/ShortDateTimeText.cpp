#include "core/time/ShortDateTimeText.h"

namespace {

// The letters of a Qt date-time format outside its quoted literals.
QString unquotedLetters(const QString &format)
{
    QString letters;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted && c.isLetter())
            letters += c;
    }
    return letters;
}

// Moments that tell apart the parts of a format: morning and afternoon, one- and two-digit days and
// months, both halves of the year (summer and winter time).
QList<QDateTime> probeMoments()
{
    return {QDateTime(QDate(2016, 1, 5), QTime(9, 7, 3)), QDateTime(QDate(2016, 11, 23), QTime(21, 45, 59)),
            QDateTime(QDate(1999, 7, 31), QTime(0, 0, 0)), QDateTime(QDate(2031, 12, 1), QTime(12, 30, 1))};
}

} // namespace

ShortDateTimeText::ShortDateTimeText()
    : m_dateFormat(m_locale.dateFormat(QLocale::ShortFormat))
    , m_timeFormat(m_locale.timeFormat(QLocale::ShortFormat))
{
    const QString timeLetters = unquotedLetters(m_timeFormat);
    if (timeLetters.contains(u't') || timeLetters.contains(u'z'))
        return;
    m_timeShowsSeconds = timeLetters.contains(u's');
    m_inParts = true;
    // The parts are used only where they give what the whole format gives.
    for (const QDateTime &moment : probeMoments()) {
        if (text(moment) != m_locale.toString(moment, QLocale::ShortFormat)) {
            m_inParts = false;
            break;
        }
    }
    m_dates.clear();
    m_times.clear();
}

QString ShortDateTimeText::text(const QDateTime &moment)
{
    if (!moment.isValid())
        return {};
    const QDateTime local = moment.toLocalTime();
    if (!m_inParts)
        return m_locale.toString(local, QLocale::ShortFormat);
    return dateText(local.date()) + u' ' + timeText(local.time());
}

QString ShortDateTimeText::dateText(QDate date)
{
    auto found = m_dates.constFind(date);
    if (found == m_dates.constEnd())
        found = m_dates.insert(date, m_locale.toString(date, m_dateFormat));
    return *found;
}

QString ShortDateTimeText::timeText(QTime time)
{
    const QTime shown(time.hour(), time.minute(), m_timeShowsSeconds ? time.second() : 0);
    const int seconds = shown.msecsSinceStartOfDay() / 1000;
    const qsizetype index = m_timeShowsSeconds ? seconds : seconds / 60;
    if (m_times.isEmpty())
        m_times.resize(m_timeShowsSeconds ? 24 * 60 * 60 : 24 * 60);
    QString &text = m_times[index];
    if (text.isNull())
        text = m_locale.toString(shown, m_timeFormat);
    return text;
}
