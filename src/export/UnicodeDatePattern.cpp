/*
 * Splits a Unicode date pattern into literal parts and runs of one letter, then formats or parses
 * by walking those parts. For each field, format() sends names to IcuDateFields and writes numbers
 * itself in ASCII digits. parse() accepts patterns made only of numeric fields and literals and
 * builds a local date-time from what it reads. The constructor does the split once, so every later
 * call reuses the parts.
 */
#include "export/UnicodeDatePattern.h"

#include "core/time/DateHelpers.h"
#include "export/IcuDateFields.h"

#include <QTimeZone>

#include <cstdlib>

namespace {

bool isPatternLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Letters whose fields parse() can read.
bool isNumericField(QChar letter)
{
    // Week-based, day-of-year and name fields are left out, so parse() rejects patterns that use
    // them.
    switch (letter.unicode()) {
    case 'y':
    case 'u':
    case 'M':
    case 'L':
    case 'd':
    case 'H':
    case 'k':
    case 'm':
    case 's':
    case 'S':
        return true;
    default:
        return false;
    }
}

void appendNumber(QString &out, qint64 number, int minDigits)
{
    // The sign comes before the padding and is not counted as a digit: -5 with three digits gives
    // "-005".
    if (number < 0) {
        out += u'-';
        number = -number;
    }
    const QString digits = QString::number(number);
    for (qsizetype i = digits.size(); i < minDigits; ++i)
        out += u'0';
    out += digits;
}

// "+HH", "+HHMM", "+HH:MM" and the like for an offset from UTC in seconds.
QString offsetText(int offsetSecs, bool withColon, bool minutesAlways, bool withSeconds)
{
    QString out;
    // A zero offset gets a plus, such as "+00".
    out += offsetSecs < 0 ? u'-' : u'+';
    const int magnitude = std::abs(offsetSecs);
    const int hours = magnitude / 3600;
    const int minutes = magnitude / 60 % 60;
    const int seconds = magnitude % 60;
    appendNumber(out, hours, 2);
    // For 19800 seconds, hours is 5 and minutes 30, so the short form gives "+0530", while 3600
    // seconds gives just "+01".
    if (minutesAlways || minutes != 0 || (withSeconds && seconds != 0)) {
        if (withColon)
            out += u':';
        appendNumber(out, minutes, 2);
    }
    if (withSeconds && seconds != 0) {
        if (withColon)
            out += u':';
        appendNumber(out, seconds, 2);
    }
    return out;
}

QString isoOffset(int offsetSecs, int count, bool zForZero)
{
    // X letters write "Z" for UTC, and x letters write "+00".
    if (zForZero && offsetSecs == 0)
        return QStringLiteral("Z");
    // For 19800 seconds: count 1 gives "+0530", 2 gives "+0530", 3 gives "+05:30", 4 gives "+0530"
    // with seconds added only when they are not zero, and 5 or more gives "+05:30" with ":SS"
    // added the same way.
    switch (count) {
    case 1:
        return offsetText(offsetSecs, false, false, false);
    case 2:
        return offsetText(offsetSecs, false, true, false);
    case 3:
        return offsetText(offsetSecs, true, true, false);
    case 4:
        return offsetText(offsetSecs, false, true, true);
    default:
        return offsetText(offsetSecs, true, true, true);
    }
}

// Day of the week counted from the locale's first day: 1..7.
int localWeekday(QDate date, const QLocale &locale)
{
    // With a Sunday start, firstDayOfWeek is 7: a Monday gives (1 - 7 + 7) % 7 + 1 = 2, and a
    // Sunday gives 1.
    return (date.dayOfWeek() - int(locale.firstDayOfWeek()) + 7) % 7 + 1;
}

} // namespace

UnicodeDatePattern::UnicodeDatePattern(const QString &pattern)
    : m_pattern(pattern)
{
    QString literal;
    // Runs of literal characters and quoted text build up here and become one part just before the
    // next field.
    const auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            // A literal part has a null letter and a count of 0, which is how format() and parse()
            // tell it from a field.
            m_parts.append({QChar(), 0, literal});
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // Two quotes outside quoted text give one literal quote.
            if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote ('' inside stands for one quote); an unclosed quote
            // runs to the end.
            ++i;
            while (i < pattern.size()) {
                if (pattern.at(i) == u'\'') {
                    if (i + 1 < pattern.size() && pattern.at(i + 1) == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += pattern.at(i++);
            }
            continue;
        }
        // Any non-letter, digits included, is literal text.
        if (!isPatternLetter(c)) {
            literal += c;
            ++i;
            continue;
        }
        flushLiteral();
        int count = 0;
        // A run of one letter is one field: "yyyyMMdd" gives y×4, M×2, d×2, and "yyyy-MM-dd 'at'
        // HH:mm" gives y, "-", M, "-", d, " at ", H, ":", m.
        while (i < pattern.size() && pattern.at(i) == c) {
            ++count;
            ++i;
        }
        m_parts.append({c, count, QString()});
    }
    flushLiteral();
}

QString UnicodeDatePattern::fieldLetters() const
{
    QString letters;
    for (const Part &part : m_parts) {
        // Each letter appears once, in order of first use: "dd.MM.yy HH:mm" gives "dMyHm".
        if (!part.letter.isNull() && !letters.contains(part.letter))
            letters += part.letter;
    }
    return letters;
}

QString UnicodeDatePattern::format(const QDateTime &moment, const QLocale &locale) const
{
    if (!moment.isValid())
        return QString();
    // Fields are taken from local time, and the ICU fields also get the local moment.
    const QDateTime local = moment.toLocalTime();
    return format(local.date(), local.time(), local, locale);
}

QString UnicodeDatePattern::format(QDate date, QTime time, const QDateTime &moment,
                                   const QLocale &locale) const
{
    QString out;
    // This size is only an estimate; the text grows past it as needed.
    out.reserve(m_pattern.size() + 8);
    for (const Part &part : m_parts) {
        if (part.letter.isNull())
            out += part.literal;
        else
            appendField(out, part, date, time, moment, locale);
    }
    return out;
}

void UnicodeDatePattern::appendField(QString &out, const Part &part, QDate date, QTime time,
                                     const QDateTime &moment, const QLocale &locale) const
{
    const int count = part.count;
    // Names are handled first, so the cases below only see the counts that ICU does not render.
    if (IcuDateFields::rendersField(part.letter, count)) {
        out += IcuDateFields::format(part.letter, count, moment, locale);
        return;
    }
    // Numbers are written here: ASCII digits in every locale, and without a formatter's cost.
    const int year = date.year();
    switch (part.letter.unicode()) {
    case 'y': {
        // Year of the era: Qt counts 1 BC as year -1.
        const int eraYear = year > 0 ? year : -year;
        if (count == 2)
            appendNumber(out, eraYear % 100, 2);
        else
            appendNumber(out, eraYear, count);
        break;
    }
    case 'u':
        // In extended years 1 BC is 0, so Qt's -1 gives 0 and -44 gives -43.
        appendNumber(out, year > 0 ? year : year + 1, count);
        break;
    case 'Y': {
        int weekYear = year;
        // weekNumber() writes the ISO week-year: 2021-01-01 is in week 53 of 2020, so this gives
        // 2020.
        date.weekNumber(&weekYear);
        if (count == 2)
            appendNumber(out, std::abs(weekYear) % 100, 2);
        else
            appendNumber(out, weekYear, count);
        break;
    }
    case 'Q':
    case 'q': {
        // August gives (8 - 1) / 3 + 1 = 3, and "QQ" writes "03".
        const int quarter = (date.month() - 1) / 3 + 1;
        appendNumber(out, quarter, count == 2 ? 2 : 1);
        break;
    }
    case 'M':
    case 'L':
        appendNumber(out, date.month(), count);
        break;
    case 'w':
        appendNumber(out, date.weekNumber(), count);
        break;
    case 'W': {
        // The month's first day sets the offset. If the 1st is local weekday 7, then the 2nd gives
        // (1 + 6) / 7 + 1 = 2.
        const int firstWeekday = localWeekday(QDate(year, date.month(), 1), locale);
        appendNumber(out, (date.day() - 1 + firstWeekday - 1) / 7 + 1, count);
        break;
    }
    case 'd':
        appendNumber(out, date.day(), count);
        break;
    case 'D':
        appendNumber(out, date.dayOfYear(), count);
        break;
    case 'F':
        // Days 1 to 7 give 1, days 8 to 14 give 2, and so on.
        appendNumber(out, (date.day() - 1) / 7 + 1, count);
        break;
    case 'g':
        appendNumber(out, date.toJulianDay() - 2400001, count);
        break;
    case 'e':
    case 'c':
        // Only counts 1 and 2 reach here; "cc" still writes one digit, while "ee" pads to two.
        appendNumber(out, localWeekday(date, locale), part.letter == u'e' ? count : 1);
        break;
    case 'b':
    case 'B':
        // Both letters write the locale's AM or PM text, chosen by the hour.
        out += time.hour() < 12 ? locale.amText() : locale.pmText();
        break;
    case 'h':
        // Hour 0 gives 12 and hour 13 gives 1, while K below gives 0 for 12.
        appendNumber(out, time.hour() % 12 == 0 ? 12 : time.hour() % 12, count);
        break;
    case 'H':
        appendNumber(out, time.hour(), count);
        break;
    case 'K':
        appendNumber(out, time.hour() % 12, count);
        break;
    case 'k':
        // Midnight gives 24 on the 1 to 24 clock.
        appendNumber(out, time.hour() == 0 ? 24 : time.hour(), count);
        break;
    case 'm':
        appendNumber(out, time.minute(), count);
        break;
    case 's':
        appendNumber(out, time.second(), count);
        break;
    case 'S': {
        // A fraction of the second, cut (not rounded) to the number of letters.
        QString digits = QString::number(time.msec()).rightJustified(3, u'0');
        // For 45 ms the digits are "045": "S" gives "0", "SS" gives "04", and "SSSSS" gives
        // "04500".
        out += count <= 3 ? digits.left(count) : digits.leftJustified(count, u'0');
        break;
    }
    case 'A':
        // 01:00 gives 3600000.
        appendNumber(out, time.msecsSinceStartOfDay(), count);
        break;
    case 'Z':
        // "ZZZZZ" gives "+05:30" or "Z". "Z" to "ZZZ" give "+0530", and "ZZZZ" goes to ICU.
        if (count == 5)
            out += isoOffset(moment.offsetFromUtc(), 5, true);
        else
            out += isoOffset(moment.offsetFromUtc(), 2, false);
        break;
    case 'V': {
        const QString id = QString::fromUtf8(moment.timeZone().id());
        // For "America/New_York", "VVV" gives "New York" and "VVVV" the generic long zone name;
        // other counts give the id as it is.
        if (count == 3)
            out += id.section(u'/', -1).replace(u'_', u' ');
        else if (count == 4)
            out += moment.timeZone().displayName(QTimeZone::GenericTime, QTimeZone::LongName, locale);
        else
            out += id;
        break;
    }
    case 'x':
    case 'X':
        // The count chooses the offset form shown in isoOffset().
        out += isoOffset(moment.offsetFromUtc(), count, part.letter == u'X');
        break;
    default:
        // Letters without a meaning in the syntax are reserved and print nothing.
        break;
    }
}

QDateTime UnicodeDatePattern::parse(const QString &text) const
{
    // Any field the pattern does not have keeps these values, so "HH:mm" parses to a time on
    // 1970-01-01.
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, msec = 0;
    qsizetype pos = 0;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        const Part &part = m_parts.at(i);
        if (part.letter.isNull()) {
            // A literal must match exactly at the current position, or the parse fails.
            if (!QStringView(text).mid(pos).startsWith(part.literal))
                return QDateTime();
            pos += part.literal.size();
            continue;
        }
        // Any name field, or a letter that parse() cannot read, makes the whole parse fail.
        if (!isNumericField(part.letter))
            return QDateTime();

        bool negative = false;
        // Only extended years take a minus sign.
        if (part.letter == u'u' && pos < text.size() && text.at(pos) == u'-') {
            negative = true;
            ++pos;
        }
        // A field directly followed by another number field takes exactly its letter count of digits;
        // otherwise it reads all digits there are (two at most for the small fields).
        const bool adjacent = i + 1 < m_parts.size() && !m_parts.at(i + 1).letter.isNull();
        const bool wide = part.letter == u'y' || part.letter == u'u' || part.letter == u'S';
        // For "yyyyMMdd" and "20240315", y is followed by a field and reads 4 digits, M reads 2,
        // and d, the last field, reads up to 2, giving 2024, 03 and 15. For "d.M.yyyy" and
        // "5.3.2024", d stops at the dot after one digit.
        const int maxDigits = adjacent ? part.count : (wide ? 9 : std::max(2, part.count));
        const qsizetype start = pos;
        qint64 number = 0;
        while (pos < text.size() && pos - start < maxDigits && text.at(pos) >= u'0' && text.at(pos) <= u'9') {
            number = number * 10 + (text.at(pos).unicode() - '0');
            ++pos;
        }
        const qsizetype digits = pos - start;
        if (digits == 0)
            return QDateTime();

        switch (part.letter.unicode()) {
        case 'y':
            year = int(number);
            // "yy" with "24" gives 2024, but "124" is read as three digits and stays 124.
            if (part.count == 2 && digits == 2)
                year += 2000;
            break;
        case 'u':
            year = negative ? int(-number) : int(number);
            // "0" gives -1 and "-44" gives -45.
            if (year <= 0)
                --year; // 0 is 1 BC, which Qt counts as -1
            break;
        case 'M':
        case 'L':
            month = int(number);
            break;
        case 'd':
            day = int(number);
            break;
        case 'H':
            hour = int(number);
            break;
        case 'k':
            hour = number == 24 ? 0 : int(number);
            break;
        case 'm':
            minute = int(number);
            break;
        case 's':
            second = int(number);
            break;
        case 'S': {
            // Only the first three digits count, padded on the right: "5" gives 500 ms and "12345"
            // gives 123 ms.
            QString fraction = text.mid(start, digits).left(3);
            msec = fraction.leftJustified(3, u'0').toInt();
            break;
        }
        }
    }
    // Text left over after the last part makes the result invalid.
    if (pos != text.size())
        return QDateTime();
    return DateHelpers::localDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}
