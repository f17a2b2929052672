/*
 * Turns an activity into the plain state record used by edits and undo, compares two such records,
 * and builds the inverse of a change set.
 */
#include "core/tracking/ActivityState.h"

#include "core/entities/Activity.h"

namespace {

// Two invalid times count as the same, and a valid and an invalid one never do; valid times
// compare by milliseconds since the epoch, so one moment in two time zones matches.
bool sameMoment(const QDateTime &a, const QDateTime &b)
{
    if (a.isValid() != b.isValid())
        return false;
    return !a.isValid() || a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
}

} // namespace

ActivityState ActivityState::of(const Activity &activity)
{
    return {activity.uid(),        activity.text(),      activity.timeFrom(),  activity.timeTo(),
            activity.isInvoiced(), activity.createdAt(), activity.modifiedAt()};
}

bool ActivityState::sameAs(const ActivityState &other) const
{
    // uid and createdAt take no part in the comparison.
    return text == other.text && invoiced == other.invoiced && sameMoment(timeFrom, other.timeFrom) &&
           sameMoment(timeTo, other.timeTo) && sameMoment(modifiedAt, other.modifiedAt);
}

ActivityChangeSet inverseOf(const ActivityChangeSet &changes)
{
    ActivityChangeSet inverse;
    inverse.reserve(changes.size());
    for (const ActivityChange &change : changes)
        inverse.append({change.after, change.before});
    return inverse;
}
