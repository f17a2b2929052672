/*
 * Tracks the one running activity and answers lookups over the store. startTrack saves a new
 * activity through a separate context and takes the matching main-context object as the current
 * activity. updateTrack, touchCurrentActivity and stopCurrentActivityAt then change that object
 * and save the main context. Before each of these steps, the manager checks whether the current
 * activity was deleted elsewhere. The store's hand-ordering flags are set again from the settings
 * before saves and tag lookups. Tag names, recent texts and today's activities are read through
 * SQL or fetches on a context.
 */
#include "core/tracking/ActivityManager.h"
#include "platform/Logging.h"

#include "core/entities/Activity.h"
#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "core/store/SqlValues.h"
#include "platform/Clock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>

// The English texts; what is returned to callers is translated (see translated()).
const QString ActivityManager::emptyActivityMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("ActivityManager", "Activity can not be empty!"));
const QString ActivityManager::notTrackingMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("ActivityManager", "Not tracking!"));
const QString ActivityManager::saveFailedMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("ActivityManager", "Some kind of error!"));

QString ActivityManager::translated(const QString &message)
{
    return QCoreApplication::translate("ActivityManager", message.toUtf8().constData());
}

ActivityManager::ActivityManager(Context &mainContext, PdSettings &settings, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_context(mainContext)
    , m_settings(settings)
    , m_clock(clock)
{
    applyOrderingSettings();
    // Each merge into the main context may have deleted the running activity, so it is checked
    // after every merge.
    connect(&m_context.store(), &ObjectStore::mainContextMerged, this,
            &ActivityManager::forgetVanishedCurrentActivity);
}

void ActivityManager::applyOrderingSettings()
{
    ObjectStore &store = m_context.store();
    store.setOrderedByHand(EntityType::Project, m_settings.reportSidebarProjectsOrdered());
    store.setOrderedByHand(EntityType::Task, m_settings.reportSidebarTasksOrdered());
}

// The running activity was deleted elsewhere (another window or a sync): tracking has ended.
void ActivityManager::forgetVanishedCurrentActivity()
{
    // Only a held activity that has become invalid counts as vanished; listeners learn of the stop
    // through activityManagerStopped.
    if (!m_currentActivity || m_currentActivity->isValid())
        return;
    qCInfo(lcTracking, "The running activity was deleted elsewhere; tracking stops");
    m_currentActivity = nullptr;
    Q_EMIT activityManagerStopped(this);
}

QString ActivityManager::startTrack(const QString &text)
{
    const QDateTime now = m_clock.now();
    QString message;
    // The new activity ends one second after it starts, the least duration allowed;
    // touchCurrentActivity later moves its end to now.
    if (!saveActivity(text, now, now.addSecs(1), &message))
        return message;
    Q_EMIT activityManagerStarted(this);
    return {};
}

bool ActivityManager::saveActivity(const QString &text, const QDateTime &from, const QDateTime &to,
                                   QString *message)
{
    if (isEmpty(text)) {
        if (message)
            *message = translated(emptyActivityMessage);
        return false;
    }
    // The hand-ordering flags follow the current settings before every save and tag lookup here.
    applyOrderingSettings();
    // The new activity is saved from its own context, and the main context's object with the same
    // id then becomes the current activity; if that object is not found, the call fails.
    std::unique_ptr<Context> context = m_context.store().newContext(false);
    Activity *activity = context->insertActivity();
    activity->setText(text);
    activity->setTimeFrom(from);
    activity->setTimeTo(to);
    activity->setModifiedAt(m_clock.now());
    const PdError error = context->save().error();
    if (error) {
        qCWarning(lcTracking, "Saving a new activity failed: %s", qUtf8Printable(error.toString()));
        if (message)
            *message = translated(saveFailedMessage);
        return false;
    }
    Activity *saved = m_context.objectWithId<Activity>(activity->objectId());
    if (!saved) {
        if (message)
            *message = translated(saveFailedMessage);
        return false;
    }
    m_currentActivity = saved;
    return true;
}

QString ActivityManager::updateTrack(const QString &text)
{
    // A running activity deleted elsewhere is forgotten first, so the call then reports not
    // tracking.
    forgetVanishedCurrentActivity();
    if (!isTracking())
        return translated(notTrackingMessage);
    if (isEmpty(text))
        return translated(emptyActivityMessage);
    // Only the text changes here; the main context is saved later by touchCurrentActivity, by
    // stopping, or by ActivityEditing::apply.
    m_currentActivity->setText(text);
    return {};
}

void ActivityManager::touchCurrentActivity()
{
    forgetVanishedCurrentActivity();
    if (!isTracking())
        return;
    const QDateTime now = m_clock.now();
    // Both the end and the modification time become now.
    m_currentActivity->setModifiedAt(now);
    m_currentActivity->setTimeTo(now);
    applyOrderingSettings();
    const PdError error = m_context.save().error();
    if (error)
        qCWarning(lcTracking, "Saving the touched activity failed: %s", qUtf8Printable(error.toString()));
}

void ActivityManager::stopTrack()
{
    stopCurrentActivityAt(m_clock.now(), false);
}

void ActivityManager::stopCurrentActivityAt(const QDateTime &at, bool continueTracking)
{
    forgetVanishedCurrentActivity();
    Activity *activity = m_currentActivity;
    if (!activity)
        return;
    // Cleared before saving, so a failed save still ends tracking.
    m_currentActivity = nullptr;
    // An end at or before the start is not taken: with a start of 10:00:00 and at of 09:59:00, the
    // end stays as it was and is then raised to at least 10:00:01.
    if (at > activity->timeFrom()) {
        activity->setTimeTo(at);
        activity->setModifiedAt(m_clock.now());
    }
    if (!activity->timeTo().isValid() || activity->timeTo() < activity->timeFrom().addSecs(1))
        activity->setTimeTo(activity->timeFrom().addSecs(1));
    applyOrderingSettings();
    const PdError error = m_context.save().error();
    if (error)
        qCWarning(lcTracking, "Saving the stopped activity failed: %s", qUtf8Printable(error.toString()));
    Q_EMIT activityManagerStopped(this);
    // Continuing starts a new activity with the same text, from now.
    if (continueTracking)
        startTrack(activity->text());
}

Project *ActivityManager::findProject(const QString &name, Context &context)
{
    // Ordering flags are set before the context finds or creates the tag.
    applyOrderingSettings();
    return context.findOrCreateProject(name);
}

Task *ActivityManager::findTask(const QString &name, Context &context)
{
    applyOrderingSettings();
    return context.findOrCreateTask(name);
}

QStringList ActivityManager::findProjectNames(const QString &prefix, bool changeCase)
{
    return findTagNames(m_context, "project", prefix, changeCase);
}

QStringList ActivityManager::findTaskNames(const QString &prefix, bool changeCase)
{
    return findTagNames(m_context, "task", prefix, changeCase);
}

QStringList ActivityManager::findProjectNames(Context &context, const QString &prefix, bool changeCase)
{
    return findTagNames(context, "project", prefix, changeCase);
}

QStringList ActivityManager::findTaskNames(Context &context, const QString &prefix, bool changeCase)
{
    return findTagNames(context, "task", prefix, changeCase);
}

QStringList ActivityManager::findTagNames(Context &context, const char *table, const QString &prefix,
                                          bool changeCase)
{
    // The keys starting with the folded prefix form one range of the name_key index; the largest code
    // point closes it.
    const QString key = TagEntity::nameKeyFor(prefix);
    const QString upperBound = key + QString::fromUcs4(U"\U0010FFFF");
    QStringList names;
    try {
        SQLite::Statement query(
            context.database(),
            QStringLiteral("SELECT name, name_key FROM %1 WHERE name_key >= ? AND name_key < ?")
                .arg(QLatin1String(table))
                .toStdString());
        query.bind(1, key.toStdString());
        query.bind(2, upperBound.toStdString());
        while (query.executeStep()) {
            // Each row is checked again with startsWith, so only keys that begin with the folded
            // prefix are kept.
            if (QString::fromUtf8(query.getColumn(1).getText()).startsWith(key))
                names.append(QString::fromUtf8(query.getColumn(0).getText()));
        }
    } catch (const std::exception &e) {
        // Any SQLite error gives an empty list rather than a partial one.
        qCWarning(lcTracking, "Looking up %s names failed: %s", table, e.what());
        return {};
    }
    // Case-insensitive and stable, so names that differ only in case keep the query's order.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    if (changeCase) {
        // The typed prefix replaces the start of each name: prefix "pro" turns "Project" into
        // "project".
        for (QString &name : names)
            name = prefix + name.mid(prefix.size());
    }
    return names;
}

bool ActivityManager::isEmpty(const QString &text)
{
    // Null text, empty text, and text made only of tabs and space separators all count as empty;
    // all_of is true for an empty string.
    if (text.isNull())
        return true;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    });
}

QList<RecentActivityItem> ActivityManager::recentActivities()
{
    // A negative setting becomes 0, for which LIMIT returns no rows.
    const int limit = std::max(0, m_settings.recentItemsCount());
    // The invoiced filter is spliced into either query before its GROUP BY or ORDER BY.
    const QString invoiced =
        m_settings.recentItemsExcludeInvoiced() ? QStringLiteral(" AND is_invoiced = 0") : QString();
    // Each text once; by date, a text counts with its most recent start.
    const QString sql =
        m_settings.recentItemsOrderedByDate()
            ? QStringLiteral("SELECT text FROM activity WHERE text IS NOT NULL%1 GROUP BY text "
                             "ORDER BY MAX(time_from) DESC, text DESC LIMIT ?")
                  .arg(invoiced)
            : QStringLiteral("SELECT DISTINCT text FROM activity WHERE text IS NOT NULL%1 "
                             "ORDER BY text DESC LIMIT ?")
                  .arg(invoiced);
    const QString currentText = m_currentActivity ? m_currentActivity->text() : QString();
    QList<RecentActivityItem> items;
    try {
        SQLite::Statement query(m_context.database(), sql.toStdString());
        query.bind(1, limit);
        while (query.executeStep()) {
            const QString text = QString::fromUtf8(query.getColumn(0).getText());
            // An item is marked when its text equals the running activity's text.
            items.append(RecentActivityItem(text, m_currentActivity && text == currentText));
        }
    } catch (const std::exception &e) {
        qCWarning(lcTracking, "Reading the recent activities failed: %s", e.what());
        return {};
    }
    return items;
}

QList<Activity *> ActivityManager::todaysActivities()
{
    // Half-open day, so that a start in the last second of the day counts too.
    const QDate today = m_clock.now().toLocalTime().date();
    // Fetched newest start first, with no limit.
    return m_context
        .fetch<Activity>(
            {QStringLiteral("time_from >= ? AND time_from < ?"),
             {SqlValues::fromDate(today.startOfDay()), SqlValues::fromDate(today.addDays(1).startOfDay())},
             QStringLiteral("time_from DESC"),
             -1})
        .valueOr({});
}
