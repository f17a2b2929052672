/*
 * Carries out corrections of stored activities as change sets of before and after states. add,
 * edit, remove, merge and setInvoiced each build a set and hand it to apply. apply checks every
 * after state with violation, then checks every before state against the store through
 * checkBefore. It then writes each change with write and saves once, rolling the context back if a
 * write or the save fails. When an ActivityManager is given, the activity it tracks follows its
 * rules: its end is taken as now and its text goes through the manager.
 */
#include "core/tracking/ActivityEditing.h"
#include "platform/Logging.h"

#include "core/entities/Activity.h"
#include "core/entities/ActivityRules.h"
#include "core/entities/DeletedActivity.h"
#include "core/store/Context.h"
#include "core/time/DateHelpers.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

// The English texts are stored; QT_TRANSLATE_NOOP only marks them for translation, and
// translated() looks them up when called.
const QString ActivityEditing::changedMeanwhileMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "ActivityEditing", "The activity changed meanwhile; open it again to edit its current version"));
const QString ActivityEditing::deletedMeanwhileMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("ActivityEditing", "The activity was deleted meanwhile"));
const QString ActivityEditing::invoicedUnsetMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("ActivityEditing", "Please specify invoiced status"));
const QString ActivityEditing::runningDeleteMessage = QStringLiteral(
    QT_TRANSLATE_NOOP("ActivityEditing", "The running activity cannot be deleted; stop it first"));
const QString ActivityEditing::runningMergeMessage = QStringLiteral(
    QT_TRANSLATE_NOOP("ActivityEditing", "The running activity cannot be merged; stop it first"));

QString ActivityEditing::translated(const QString &message)
{
    return QCoreApplication::translate("ActivityEditing", message.toUtf8().constData());
}

ActivityEditing::ActivityEditing(Context &context, Clock &clock, ActivityManager *manager)
    : m_context(context)
    , m_clock(clock)
    , m_manager(manager)
{
    // A manager, when given, must use this same context, since isRunning and write treat its
    // current activity as an object of this context.
    Q_ASSERT(!manager || &manager->context() == &context);
}

QString ActivityEditing::violation(const QString &text, const QDateTime &from, const QDateTime &to)
{
    // Checks run in this order and the first failure gives the message: empty text, invalid dates,
    // years outside ActivityRules' range, then a duration under one second (for example, equal
    // start and end give 0).
    if (ActivityManager::isEmpty(text))
        return ActivityManager::translated(ActivityManager::emptyActivityMessage);
    if (!from.isValid() || !to.isValid())
        return QCoreApplication::translate("ActivityEditing", "The start and the end must be valid dates");
    if (!ActivityRules::isYearInRange(from) || !ActivityRules::isYearInRange(to))
        return QCoreApplication::translate("ActivityEditing",
                                           "The start and the end must lie within the years %1 to %2")
            .arg(ActivityRules::firstYear)
            .arg(ActivityRules::lastYear);
    if (DateHelpers::flooredSeconds(to) - DateHelpers::flooredSeconds(from) < 1)
        return Activity::translatedDurationErrorReason();
    return {};
}

QString ActivityEditing::textKey(const QString &text)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    // For example, "  Fix\tBug  " gives "fix bug".
    return text.trimmed().toLower().replace(whiteSpace, QStringLiteral(" "));
}

QString ActivityEditing::mergedText(const QStringList &textsNewestFirst)
{
    QSet<QString> seenKeys;
    QStringList texts;
    for (const QString &text : textsNewestFirst) {
        const QString key = textKey(text);
        // The first text of each key wins, so the newest spelling is kept: "Fix bug", "fix  bug",
        // "Review" give "Fix bug", an empty line, then "Review".
        if (key.isEmpty() || seenKeys.contains(key))
            continue;
        seenKeys.insert(key);
        texts.append(text);
    }
    return texts.join(QStringLiteral("\n\n"));
}

bool ActivityEditing::isRunning(const QString &uid) const
{
    // False without a manager, without a current activity, or when that activity is no longer
    // valid.
    return m_manager && m_manager->currentActivity() && m_manager->currentActivity()->isValid() &&
           m_manager->currentActivity()->uid() == uid;
}

std::optional<ActivityState> ActivityEditing::state(const QString &uid)
{
    Activity *activity = m_context.activityWithUid(uid);
    if (!activity)
        return std::nullopt;
    // Other activities are refreshed from the store so the state is current; the running one is
    // read as it is held in memory.
    if (!isRunning(uid))
        m_context.refreshObject(activity);
    if (!activity->isValid())
        return std::nullopt;
    return ActivityState::of(*activity);
}

// The current states of the activities, each uid once, in the order given.
QString ActivityEditing::collect(const QStringList &uids, QList<ActivityState> *states)
{
    QSet<QString> seen;
    for (const QString &uid : uids) {
        // Uids are compared and looked up trimmed and upper-cased, so the same uid in another case
        // or with spaces counts once; the message still shows the uid as given.
        const QString key = uid.trimmed().toUpper();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const std::optional<ActivityState> current = state(key);
        // One unknown uid fails the whole call.
        if (!current)
            return QCoreApplication::translate("ActivityEditing", "No activity has the uid %1").arg(uid);
        states->append(*current);
    }
    if (states->isEmpty())
        return QCoreApplication::translate("ActivityEditing", "No activity given");
    return {};
}

ActivityEditing::Outcome ActivityEditing::add(const QString &text, const QDateTime &from, const QDateTime &to,
                                              bool invoiced)
{
    ActivityState added;
    added.text = text;
    added.timeFrom = from;
    added.timeTo = to;
    added.invoiced = invoiced;
    // A change without a before state is an insert; checkBefore refuses it if the uid already
    // exists.
    return apply({{std::nullopt, added}});
}

ActivityEditing::Outcome ActivityEditing::edit(const ActivityState &original, const ActivityState &edited)
{
    ActivityState after = edited;
    // The uid is forced to the original's, so an edit cannot land on another activity.
    after.uid = original.uid;
    return apply({{original, after}});
}

ActivityEditing::Outcome ActivityEditing::remove(const QStringList &uids)
{
    QList<ActivityState> states;
    if (const QString message = collect(uids, &states); !message.isNull())
        return failed(message);
    ActivityChangeSet changes;
    for (const ActivityState &current : std::as_const(states)) {
        // Any running activity among them fails the whole removal before anything is written.
        if (isRunning(current.uid))
            return failed(translated(runningDeleteMessage));
        changes.append({current, std::nullopt});
    }
    return apply(changes);
}

ActivityEditing::Outcome ActivityEditing::merge(const QStringList &uids, std::optional<bool> invoiced,
                                                const std::optional<QString> &text)
{
    QList<ActivityState> states;
    if (const QString message = collect(uids, &states); !message.isNull())
        return failed(message);
    if (states.size() < 2)
        return failed(
            QCoreApplication::translate("ActivityEditing", "Merging needs at least two activities"));
    for (const ActivityState &current : std::as_const(states)) {
        if (isRunning(current.uid))
            return failed(translated(runningMergeMessage));
    }
    // Newest start first, and stable, so equal starts keep the given order; the first one becomes
    // the survivor.
    std::stable_sort(states.begin(), states.end(),
                     [](const ActivityState &a, const ActivityState &b) { return a.timeFrom > b.timeFrom; });
    qint64 totalSecs = 0;
    QStringList texts;
    bool someInvoiced = false;
    bool someNotInvoiced = false;
    for (const ActivityState &current : std::as_const(states)) {
        // Durations are added, so gaps between the activities are dropped: 09:00-09:30 and
        // 10:00-10:15 total 2700 s, and the survivor becomes 09:30-10:15.
        totalSecs +=
            DateHelpers::flooredSeconds(current.timeTo) - DateHelpers::flooredSeconds(current.timeFrom);
        texts.append(current.text);
        (current.invoiced ? someInvoiced : someNotInvoiced) = true;
    }
    // Without an explicit mark, only disagreeing marks fail; when all marks agree, someInvoiced is
    // that common mark.
    if (!invoiced && someInvoiced && someNotInvoiced)
        return failed(translated(invoicedUnsetMessage));

    ActivityState survivor = states.constFirst();
    survivor.text = text.value_or(mergedText(texts));
    survivor.timeFrom = survivor.timeTo.addSecs(-totalSecs);
    survivor.invoiced = invoiced.value_or(someInvoiced);
    // The survivor keeps the latest-starting activity's uid; every other activity becomes a
    // deletion.
    ActivityChangeSet changes{{states.constFirst(), survivor}};
    for (qsizetype i = 1; i < states.size(); ++i)
        changes.append({states.at(i), std::nullopt});
    return apply(changes);
}

ActivityEditing::Outcome ActivityEditing::setInvoiced(const QStringList &uids, bool invoiced)
{
    QList<ActivityState> states;
    if (const QString message = collect(uids, &states); !message.isNull())
        return failed(message);
    ActivityChangeSet changes;
    for (const ActivityState &current : std::as_const(states)) {
        // Activities that already carry the mark are left out; if none differ, the empty set still
        // goes through apply.
        if (current.invoiced == invoiced)
            continue;
        ActivityState marked = current;
        marked.invoiced = invoiced;
        changes.append({current, marked});
    }
    return apply(changes);
}

// Finds the activity the change starts from and checks that it still has the values the change was made
// from. The running activity's end and modification time move on while it runs and are not compared.
QString ActivityEditing::checkBefore(const ActivityChange &change, Activity **current)
{
    const QString uid = change.uid();
    *current = uid.isEmpty() ? nullptr : m_context.activityWithUid(uid);
    // The object is refreshed and dropped when no longer valid, so deletions made elsewhere are
    // seen; the running one is not refreshed.
    if (*current && !isRunning(uid)) {
        m_context.refreshObject(*current);
        if (!(*current)->isValid())
            *current = nullptr;
    }
    // No before state means an insert, which must not find an existing activity.
    if (!change.before) {
        if (*current)
            return QCoreApplication::translate("ActivityEditing",
                                               "An activity with the uid %1 exists already")
                .arg(uid);
        return {};
    }
    if (!*current)
        return translated(deletedMeanwhileMessage);
    const ActivityState now = ActivityState::of(**current);
    if (isRunning(uid)) {
        const ActivityState &before = *change.before;
        // For the running activity only text, invoiced and start are compared.
        if (now.text != before.text || now.invoiced != before.invoiced || now.timeFrom != before.timeFrom)
            return translated(changedMeanwhileMessage);
        return {};
    }
    return now.sameAs(*change.before) ? QString() : translated(changedMeanwhileMessage);
}

void ActivityEditing::removeTombstones(const QString &uid)
{
    // Deletes every DeletedActivity record for the uid, so that an activity inserted again with
    // that uid, as undoing a deletion does, is not left marked as deleted; a failed fetch deletes
    // nothing.
    const QList<DeletedActivity *> tombstones =
        m_context.fetch<DeletedActivity>({QStringLiteral("uid = ?"), {uid}, {}, -1}).valueOr({});
    for (DeletedActivity *tombstone : tombstones)
        m_context.deleteObject(tombstone);
}

QString ActivityEditing::write(const ActivityChange &change, Activity *current, ActivityChange *saved)
{
    const QDateTime now = m_clock.now();
    // A deletion leaves a tombstone through DeletedActivity::deleteActivity; the running activity
    // is refused here too, since apply may receive any change set.
    if (!change.after) {
        if (isRunning(change.uid()))
            return translated(runningDeleteMessage);
        DeletedActivity::deleteActivity(current, m_context);
        *saved = {change.before, std::nullopt};
        return {};
    }
    const ActivityState &after = *change.after;
    Activity *activity = current;
    if (!activity) {
        // No current object means an insert; a given uid and creation time are kept, so redo
        // recreates the same activity.
        activity = m_context.insertActivity();
        if (!after.uid.isEmpty()) {
            activity->setUid(after.uid);
            removeTombstones(after.uid);
        }
        if (after.createdAt.isValid())
            activity->setCreatedAt(after.createdAt);
    }
    if (isRunning(change.uid())) {
        // The running activity's text goes through the manager, which refuses empty text, and its
        // end becomes now.
        if (const QString message = m_manager->updateTrack(after.text); !message.isNull())
            return message;
        activity->setTimeTo(now);
    } else {
        activity->setText(after.text);
        activity->setTimeTo(after.timeTo);
    }
    activity->setTimeFrom(after.timeFrom);
    activity->setInvoiced(after.invoiced);
    // The modification time is set to now, and the saved change is then read back from the object,
    // so undo and redo replay what was stored rather than what was requested.
    activity->setModifiedAt(now);
    *saved = {change.before, ActivityState::of(*activity)};
    return {};
}

ActivityEditing::Outcome ActivityEditing::apply(const ActivityChangeSet &changes)
{
    // Every after state is checked first, so a rule failure touches nothing; the running activity
    // is checked with its end at now.
    const QDateTime now = m_clock.now();
    for (const ActivityChange &change : changes) {
        if (!change.after)
            continue;
        const QDateTime to = isRunning(change.uid()) ? now : change.after->timeTo;
        if (const QString message = violation(change.after->text, change.after->timeFrom, to);
            !message.isNull())
            return failed(message);
    }
    QList<Activity *> currents;
    // All before states are checked before any write, so one stale change fails the whole set.
    for (const ActivityChange &change : changes) {
        Activity *current = nullptr;
        if (const QString message = checkBefore(change, &current); !message.isNull())
            return failed(message);
        currents.append(current);
    }
    ActivityChangeSet saved(changes.size());
    for (qsizetype i = 0; i < changes.size(); ++i) {
        if (const QString message = write(changes.at(i), currents.at(i), &saved[i]); !message.isNull()) {
            // A failed write undoes the writes already made in this context.
            m_context.rollback();
            return failed(message);
        }
    }
    const PdError error = m_context.save().error();
    if (error) {
        qCWarning(lcTracking, "Saving edited activities failed: %s", qUtf8Printable(error.toString()));
        m_context.rollback();
        // The store's failure reason is preferred, with its description as the fallback.
        return failed(error.failureReason.isEmpty() ? error.description : error.failureReason);
    }
    for (const ActivityChange &change : std::as_const(saved)) {
        // The manager is told once, however many saved changes touch the running activity.
        if (change.after && isRunning(change.uid())) {
            m_manager->announceCurrentActivityEdited();
            break;
        }
    }
    return {QString(), saved};
}
