/*
 * Builds one date formatter per value code and shares it from a process-wide cache guarded by a
 * mutex. getFormatterForValue creates a code's formatter on its first request and hands out the
 * same shared object afterwards. clearCache empties the map, while callers still holding a
 * formatter keep it alive through their shared pointer.
 */
#include "export/DateFormatterCache.h"

#include "export/ActivityTokenValue.h"

#include <QHash>
#include <QMutex>

namespace {

QMutex cacheMutex;
QHash<int, std::shared_ptr<const ActivityDateFormatter>> cache;

} // namespace

ActivityDateFormatter DateFormatterCache::makeFormatter(int value)
{
    using V = ActivityTokenValue;
    // End codes are the three named ones plus every code from EndYear to EndSecond inclusive; the
    // flag is passed to every formatter built below.
    const bool isEnd = value == V::EndDateUniversal || value == V::EndDateLocal || value == V::EndTime ||
                       value == V::EndDateTime || (value >= V::EndYear && value <= V::EndSecond);
    switch (value) {
    case V::StartDateUniversal:
    case V::EndDateUniversal:
        return ActivityDateFormatter(QStringLiteral("yyyy-MM-dd"), isEnd);
    case V::StartDateLocal:
    case V::EndDateLocal:
        return ActivityDateFormatter::shortDate(isEnd);
    case V::StartTime:
    case V::EndTime:
        return ActivityDateFormatter(QStringLiteral("HH:mm:ss"), isEnd);
    case V::StartDateTime:
    case V::EndDateTime:
        return ActivityDateFormatter(QStringLiteral("yyy-MM-dd'T'HH:mm:ss"), isEnd);
    case V::StartYear:
    case V::EndYear:
        return ActivityDateFormatter(QStringLiteral("yyyy"), isEnd);
    case V::StartMonth:
    case V::EndMonth:
        return ActivityDateFormatter(QStringLiteral("MM"), isEnd);
    case V::StartDay:
    case V::EndDay:
        return ActivityDateFormatter(QStringLiteral("dd"), isEnd);
    case V::StartHour:
    case V::EndHour:
        return ActivityDateFormatter(QStringLiteral("HH"), isEnd);
    case V::StartMinute:
    case V::EndMinute:
        return ActivityDateFormatter(QStringLiteral("mm"), isEnd);
    case V::StartSecond:
    case V::EndSecond:
        return ActivityDateFormatter(QStringLiteral("ss"), isEnd);
    // An unknown code gets a default-built formatter, which is cached like any other.
    default:
        return ActivityDateFormatter();
    }
}

std::shared_ptr<const ActivityDateFormatter> DateFormatterCache::getFormatterForValue(int value)
{
    // The lock is held while a missing formatter is built, so two threads asking for the same code
    // receive the same object.
    QMutexLocker locker(&cacheMutex);
    auto found = cache.constFind(value);
    if (found != cache.constEnd())
        return found.value();
    auto formatter = std::make_shared<const ActivityDateFormatter>(makeFormatter(value));
    cache.insert(value, formatter);
    return formatter;
}

void DateFormatterCache::clearCache()
{
    QMutexLocker locker(&cacheMutex);
    cache.clear();
}
