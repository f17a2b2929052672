/*
 * Formats an activity's start or end in local time, with either a Unicode date pattern or the
 * locale's short date. dependence classifies a pattern by what part of a moment its text varies
 * with.
 */
#include "export/ActivityDateFormatter.h"

#include "core/entities/Activity.h"

ActivityDateFormatter::ActivityDateFormatter(const QString &pattern, bool isEndTime, const QLocale &locale)
    : m_style(Style::Pattern)
    , m_pattern(pattern)
    , m_locale(locale)
    , m_isEndTime(isEndTime)
{}

ActivityDateFormatter ActivityDateFormatter::shortDate(bool isEndTime, const QLocale &locale)
{
    ActivityDateFormatter formatter;
    formatter.m_style = Style::ShortDate;
    formatter.m_locale = locale;
    formatter.m_isEndTime = isEndTime;
    return formatter;
}

ActivityDateFormatter::Dependence ActivityDateFormatter::dependence() const
{
    // ShortDate depends only on the date; None always produces empty text.
    if (m_style != Style::Pattern)
        return Dependence::Day;
    static const QString dayLetters = QStringLiteral("GyuYUrQqMLwWdDFgEec");
    static const QString timeLetters = QStringLiteral("abBhHKkms");
    bool day = false;
    bool time = false;
    // Any field letter in neither set, such as a fraction of a second or a zone letter, makes the
    // text depend on the whole moment.
    for (const QChar letter : m_pattern.fieldLetters()) {
        if (dayLetters.contains(letter))
            day = true;
        else if (timeLetters.contains(letter))
            time = true;
        else
            return Dependence::Moment;
    }
    // "d HH" uses both sets and gives Moment, "HH:mm" gives TimeOfDay, and a pattern with no field
    // letters gives Day.
    if (day && time)
        return Dependence::Moment;
    return time ? Dependence::TimeOfDay : Dependence::Day;
}

QString ActivityDateFormatter::stringFromDate(const QDateTime &moment) const
{
    // An invalid moment, such as an unset end, renders as empty text.
    if (!moment.isValid())
        return QString();
    return stringFromLocal(moment.toLocalTime());
}

QString ActivityDateFormatter::stringFromLocal(const QDateTime &local) const
{
    switch (m_style) {
    case Style::Pattern:
        return m_pattern.format(local.date(), local.time(), local, m_locale);
    case Style::ShortDate:
        return m_locale.toString(local.date(), QLocale::ShortFormat);
    case Style::None:
        break;
    }
    return QString();
}

QString ActivityDateFormatter::stringForActivity(const Activity &activity) const
{
    return stringFromDate(m_isEndTime ? activity.timeTo() : activity.timeFrom());
}
