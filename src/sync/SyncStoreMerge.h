#pragma once

#include "core/PdResult.h"

#include <QList>
#include <QString>

class ActivityHashItem;
class Context;
struct SyncActivityRecord;

// Applies what a sync folder holds to the store, deciding each conflict with SyncMergePolicy. Changes
// stay pending in the context; the caller saves or rolls back. A failed step gives the error whose
// description is the message to report.
class SyncStoreMerge
{
public:
    explicit SyncStoreMerge(Context &context)
        : m_context(context)
    {}

    // The activities of a month file in file order; `hashItems` receives those that are kept.
    PdResult<void> applyMonthFile(const QList<SyncActivityRecord> &records,
                                  QList<ActivityHashItem> *hashItems);
    // The entries of the deleted index become tombstones here, unless a later local deletion or edit
    // outranks them (saved).
    PdResult<void> takeOverTombstones(const QList<ActivityHashItem> &entries);
    // Every tombstone deletes the activities it outranks, or goes when an edit outranks it (saved).
    PdResult<void> applyTombstones();

private:
    Context &m_context;
};
