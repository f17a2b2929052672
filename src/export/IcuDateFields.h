#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Renders one named date field (era, quarter, month and weekday names, day period, zone names) of the
// Unicode date-field syntax with ICU, in the locale's language. Formatters are kept per thread, per
// locale, zone and field, since making one costs far more than using it.
namespace IcuDateFields {

// Whether ICU renders the field of this letter repeated count times.
bool rendersField(QChar letter, int count);

// The field for the moment, in the moment's time zone; the calendar is the proleptic Gregorian one
// that QDate uses.
QString format(QChar letter, int count, const QDateTime &moment, const QLocale &locale);

} // namespace IcuDateFields
