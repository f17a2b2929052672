#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Activity;

// The editable values of one activity as plain data, identified by its uid: what an edit started from,
// what it writes, and what an undo puts back.
struct ActivityState
{
    QString uid;
    QString text;
    QDateTime timeFrom;
    QDateTime timeTo;
    bool invoiced = false;
    QDateTime createdAt;
    QDateTime modifiedAt;

    static ActivityState of(const Activity &activity);

    // Same text, span, invoiced mark and modification time (times to the millisecond, as stored).
    bool sameAs(const ActivityState &other) const;
};

// One activity before and after a change: without `before` the change adds it, without `after` the
// change deletes it (with a tombstone).
struct ActivityChange
{
    std::optional<ActivityState> before;
    std::optional<ActivityState> after;

    QString uid() const { return after ? after->uid : before ? before->uid : QString(); }
};

// Changes saved together or not at all.
using ActivityChangeSet = QList<ActivityChange>;

// The change set that takes the changes back: every `after` becomes a `before` and the other way round.
ActivityChangeSet inverseOf(const ActivityChangeSet &changes);
