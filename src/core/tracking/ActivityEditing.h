#pragma once

#include "core/tracking/ActivityState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

class ActivityManager;
class Clock;
class Context;

// Corrections of stored activities: add, edit, delete, merge and invoiced marks, for the report window
// and the command line alike. Every operation checks its result with the activity rules first, writes
// all of its changes in one save with the modification time set to now, and leaves the store as it was
// when it fails. A successful operation hands back the change set it saved, which undo and redo apply
// through `apply` (undoing a deletion removes its tombstone).
//
// With an activity manager the context must be the manager's: the running activity then follows the
// tracking rules (its end stays now, its text cannot be empty, it cannot be deleted or merged).
class ActivityEditing
{
public:
    // A failed operation's one-line message; nothing (null) on success.
    struct Outcome
    {
        QString message;
        ActivityChangeSet changes;
        bool ok() const { return message.isNull(); }
    };

    static const QString changedMeanwhileMessage;
    static const QString deletedMeanwhileMessage;
    static const QString invoicedUnsetMessage; // "Please specify invoiced status"
    static const QString runningDeleteMessage;
    static const QString runningMergeMessage;
    // One of the messages above in the language of the loaded translation (English without one).
    static QString translated(const QString &message);

    ActivityEditing(Context &context, Clock &clock, ActivityManager *manager = nullptr);

    Context &context() const { return m_context; }
    Clock &clock() const { return m_clock; }
    // Whether the activity is the one being tracked (its edits then follow the tracking rules).
    bool isRunning(const QString &uid) const;

    // The activity's current values, or nothing when no activity has the uid.
    std::optional<ActivityState> state(const QString &uid);

    Outcome add(const QString &text, const QDateTime &from, const QDateTime &to, bool invoiced = false);
    // Writes `edited` over the activity `original` was read from, unless it changed since.
    Outcome edit(const ActivityState &original, const ActivityState &edited);
    Outcome remove(const QStringList &uids);
    // One activity made of several (at least two): their distinct texts, newest first, joined by an empty
    // line; it ends where the latest-starting one ends and lasts as long as all of them together. That
    // one keeps its uid, the others are deleted. `invoiced` is needed when their marks disagree; `text`,
    // when given, replaces the merged text.
    Outcome merge(const QStringList &uids, std::optional<bool> invoiced,
                  const std::optional<QString> &text = std::nullopt);
    Outcome setInvoiced(const QStringList &uids, bool invoiced);
    // Saves a change set as it is (after checking that every `before` still holds); undo applies the
    // inverse of what an operation saved, redo the saved set again.
    Outcome apply(const ActivityChangeSet &changes);

    // The merged text of texts given newest first: each text once (by textKey), blank ones left out.
    static QString mergedText(const QStringList &textsNewestFirst);
    // Trimmed, lower case, each run of white space one space.
    static QString textKey(const QString &text);
    // Why an activity with these values cannot be saved, or a null string.
    static QString violation(const QString &text, const QDateTime &from, const QDateTime &to);

private:
    Outcome failed(const QString &message) const { return {message, {}}; }
    QString collect(const QStringList &uids, QList<ActivityState> *states);
    QString checkBefore(const ActivityChange &change, Activity **current);
    QString write(const ActivityChange &change, Activity *current, ActivityChange *saved);
    void removeTombstones(const QString &uid);

    Context &m_context;
    Clock &m_clock;
    ActivityManager *m_manager;
};
