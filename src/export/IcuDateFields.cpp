/*
 * Renders single named date fields through ICU. Each call builds a one-field pattern such as
 * "MMMM", gets a SimpleDateFormat for that pattern, the Qt locale and the zone id from a
 * per-thread cache, and formats the moment's milliseconds since the epoch. rendersField() decides
 * which letter and count pairs come here; the callers write the other fields as numbers
 * themselves.
 */
#include "export/IcuDateFields.h"

#include <QHash>
#include <QTimeZone>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <limits>
#include <memory>

namespace {

icu::Locale icuLocale(const QLocale &locale)
{
    // Qt's C locale has no ICU name of its own, so it is mapped to ICU's POSIX English; other
    // locales pass their Qt name, such as "de_DE".
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    return icu::Locale(locale.name().toLatin1().constData());
}

std::unique_ptr<icu::SimpleDateFormat> makeFormatter(const QString &fieldPattern, const QLocale &locale,
                                                     const QByteArray &zoneId)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = icuLocale(locale);
    // QChar and UChar are both 16-bit units, so the UTF-16 text passes unconverted.
    const icu::UnicodeString pattern(reinterpret_cast<const UChar *>(fieldPattern.utf16()),
                                     int32_t(fieldPattern.size()));
    auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status))
        return nullptr;

    icu::TimeZone *zone = icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId.constData()));
    // The calendar takes ownership of the zone, and the formatter then takes ownership of the
    // calendar.
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone, where, status);
    if (U_FAILURE(status))
        return nullptr;
    // QDate counts Gregorian years back to the first; ICU switches to the Julian calendar in 1582
    // unless told otherwise.
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    formatter->adoptCalendar(calendar.release());
    return formatter;
}

icu::SimpleDateFormat *cachedFormatter(const QString &fieldPattern, const QLocale &locale,
                                       const QByteArray &zoneId)
{
    // The cache is per thread, so a formatter is never shared between threads. A key looks like
    // "de_DE\nEurope/Berlin\nMMMM"; the newlines keep the locale, zone and pattern apart.
    thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> formatters;
    const QString key = locale.name() + u'\n' + QString::fromLatin1(zoneId) + u'\n' + fieldPattern;
    auto found = formatters.constFind(key);
    if (found != formatters.constEnd())
        return found->get();
    // A failed construction is cached as null too, so later calls with that key get null at once
    // and format() answers empty text.
    std::shared_ptr<icu::SimpleDateFormat> made = makeFormatter(fieldPattern, locale, zoneId);
    formatters.insert(key, made);
    return made.get();
}

} // namespace

namespace IcuDateFields {

bool rendersField(QChar letter, int count)
{
    switch (letter.unicode()) {
    case 'G':
    case 'E':
    case 'a':
    case 'z':
    case 'v':
    case 'O':
        return true;
    case 'Q':
    case 'q':
    case 'M':
    case 'L':
    case 'e':
    case 'c':
        // Counts 1 and 2 of these letters are numbers, which the caller writes itself.
        return count >= 3;
    case 'Z':
        // Only "ZZZZ", the localized GMT form, comes here; the other counts of Z are numeric
        // offsets.
        return count == 4;
    default:
        return false;
    }
}

QString format(QChar letter, int count, const QDateTime &moment, const QLocale &locale)
{
    if (!moment.isValid())
        return QString();
    QByteArray zoneId = moment.timeZone().id();
    // A moment with no zone id is formatted in the system zone.
    if (zoneId.isEmpty())
        zoneId = QTimeZone::systemTimeZoneId();
    icu::SimpleDateFormat *formatter = cachedFormatter(QString(count, letter), locale, zoneId);
    if (!formatter)
        return QString();
    icu::UnicodeString out;
    formatter->format(UDate(moment.toMSecsSinceEpoch()), out);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace IcuDateFields
