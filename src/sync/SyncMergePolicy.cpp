/*
 * Decides each conflict by comparing two times through DateHelpers::compareBySeconds, so fractions
 * of a second never change a result.
 */
#include "sync/SyncMergePolicy.h"

#include "core/time/DateHelpers.h"

SyncMergePolicy::Winner SyncMergePolicy::editAgainstEdit(const QDateTime &localModifiedAt,
                                                         const QDateTime &remoteModifiedAt)
{
    // Equal seconds give Local. For example, local 10:00:05.9 against remote 10:00:05.1 compares
    // as 0, and the local copy is kept.
    return DateHelpers::compareBySeconds(localModifiedAt, remoteModifiedAt) < 0 ? Winner::Remote
                                                                                : Winner::Local;
}

bool SyncMergePolicy::editOutranksDeletion(const QDateTime &editedAt, const QDateTime &deletedAt)
{
    return DateHelpers::compareBySeconds(editedAt, deletedAt) > 0;
}

SyncMergePolicy::Winner SyncMergePolicy::deletionAgainstDeletion(const QDateTime &localDeletedAt,
                                                                 const QDateTime &remoteDeletedAt)
{
    // Only a strictly later local deletion gives Local; equal seconds give Remote.
    return DateHelpers::compareBySeconds(localDeletedAt, remoteDeletedAt) > 0 ? Winner::Local
                                                                              : Winner::Remote;
}
