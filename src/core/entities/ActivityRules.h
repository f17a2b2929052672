#pragma once

#include <QDateTime>
#include <QString>

// What an activity may be. The store, the XML import, the sync reader and writer all apply these same
// rules, so that nothing one of them accepts is refused by another: an activity needs a uid, a valid start
// and end at least one whole second apart, and both within the years 1000 to 9999 (month files are named
// by a four-digit year). Any text is allowed, an empty one included.
namespace ActivityRules {

constexpr int firstYear = 1000;
constexpr int lastYear = 9999;

// Why these values cannot make an activity ("it lasts less than one second"), or a null string.
QString violation(const QString &uid, const QDateTime &from, const QDateTime &to);

// Whether the moment's local year lies within firstYear..lastYear.
bool isYearInRange(const QDateTime &moment);
// The same for a moment in milliseconds since 1970 (UTC).
bool isYearInRange(qint64 msecsSinceEpoch);

} // namespace ActivityRules
