#pragma once

#include <QDateTime>

// Who wins when this computer and a sync folder disagree about one activity. Times are compared in
// whole seconds, because month files keep no fractions; within the same second, this computer's side
// stays. Pure and thread-free: the sync run asks it and acts on the answer.
class SyncMergePolicy
{
public:
    enum class Winner
    {
        Local,
        Remote,
    };

    // The remote copy of an activity against the local one: the later edit wins, a tie keeps the local.
    static Winner editAgainstEdit(const QDateTime &localModifiedAt, const QDateTime &remoteModifiedAt);

    // An edit against a deletion of the same activity, from either side: the edit survives only when
    // made in a later second; an edit in the deletion's second is deleted with it.
    static bool editOutranksDeletion(const QDateTime &editedAt, const QDateTime &deletedAt);

    // A remote deletion against a local one of the same activity: the local one stays only when it is
    // later; otherwise the remote deletion takes its place.
    static Winner deletionAgainstDeletion(const QDateTime &localDeletedAt, const QDateTime &remoteDeletedAt);
};
