/*
 * Offers tracking on the session bus through the generated adaptor, with the main window's checks.
 * Each command first refuses while the idle prompt is open, then reaches the activity manager and
 * stops through the delegate's TrackingCommands. Commands return a null string on success, and the
 * bus slots turn a non-null one into an error reply. The manager's start and stop signals, and
 * successful updates, are broadcast as TrackingChanged with the current state.
 */
#include "app/dbus/TrackingService.h"
#include "platform/Logging.h"

#include "app/Pendulo_AppDelegate.h"
#include "app/StatusTexts.h"
#include "app/controller/TrackingCommands.h"
#include "core/entities/Activity.h"
#include "core/settings/PdSettings.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"
#include "tracking_adaptor.h"
#include "widgets/ActivityTextView.h"

#include <QDBusConnectionInterface>
#include <QLoggingCategory>

TrackingService::TrackingService(Pendulo_AppDelegate &delegate, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_clock(clock)
{
    // The adaptor becomes a child of this object and forwards the bus's calls to the slots here.
    new TrackingAdaptor(this);
    connectActivityManager();
}

QString TrackingService::idlePromptMessage()
{
    return tr("Answer the idle prompt first.");
}

QString TrackingService::noRecentActivityMessage(int index)
{
    return tr("No recent activity number %1.").arg(index);
}

void TrackingService::connectActivityManager()
{
    ActivityManager *manager = m_delegate.activityManager();
    // Without a manager at this point, nothing is connected; TrackingChanged then comes only from
    // update.
    if (!manager)
        return;
    connect(manager, &ActivityManager::activityManagerStarted, this, &TrackingService::announce);
    connect(manager, &ActivityManager::activityManagerStopped, this, &TrackingService::announce);
}

bool TrackingService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected()) {
        qCInfo(lcApp, "No session bus: the tracking service is not offered");
        return false;
    }
    if (!bus.registerObject(objectPath, this)) {
        qCWarning(lcApp, "Could not export %s: %s", qUtf8Printable(objectPath),
                  qUtf8Printable(bus.lastError().message()));
        return false;
    }
    if (!bus.registerService(serviceName)) {
        qCWarning(lcApp, "Could not take the bus name %s: %s", qUtf8Printable(serviceName),
                  qUtf8Printable(bus.lastError().message()));
        // Undoes the export, so a failed name leaves no object behind on the bus.
        bus.unregisterObject(objectPath);
        return false;
    }
    return true;
}

// ---- Commands ----

QString TrackingService::start(const QString &text)
{
    ActivityManager *manager = m_delegate.activityManager();
    if (m_delegate.hasIdlePrompt())
        return idlePromptMessage();
    // As in the window's start: with "end current activity on track" set, the running activity is
    // stopped first; otherwise the next check refuses.
    if (manager->isTracking() && m_delegate.settings().endCurrentActivityOnTrack())
        m_delegate.commands()->stopTrack();
    if (manager->isTracking())
        return TrackingCommands::stopPreviousMessage();
    const QString refusal = manager->startTrack(text);
    // Only a started text goes into the text view; after a refusal the view stays as it was.
    if (refusal.isNull())
        m_delegate.textView()->setActivityText(text); // the window shows what runs
    return refusal;
}

QString TrackingService::update(const QString &text)
{
    ActivityManager *manager = m_delegate.activityManager();
    if (m_delegate.hasIdlePrompt())
        return idlePromptMessage();
    if (!manager->isTracking())
        return TrackingCommands::notTrackingMessage();
    const QString refusal = manager->updateTrack(text);
    if (!refusal.isNull())
        return refusal;
    // Update bypasses TrackingCommands, so the save, the text view, the status refresh and the
    // announcement are done here.
    m_delegate.saveContext();
    m_delegate.textView()->setActivityText(text);
    m_delegate.updateTrackStatus();
    announce();
    return {};
}

QString TrackingService::stop()
{
    if (m_delegate.hasIdlePrompt())
        return idlePromptMessage();
    if (m_delegate.activityManager()->isTracking())
        m_delegate.commands()->stopTrack();
    return {};
}

QString TrackingService::toggle()
{
    // With nothing running, a toggle resumes the most recent other activity.
    if (m_delegate.activityManager()->isTracking())
        return stop();
    return resume(1);
}

QString TrackingService::resume(int index)
{
    if (m_delegate.hasIdlePrompt())
        return idlePromptMessage();
    // Counted without the running activity, so 1 is the one before it.
    RecentActivityList recent = m_delegate.recentActivities();
    // Example: the list [current A, B, C] becomes [B, C]; resume(1) starts B, and resume(3)
    // answers "No recent activity number 3."
    recent.removeIf([](const RecentActivityEntry &entry) { return entry.isCurrent; });
    if (index < 1 || index > recent.size())
        return noRecentActivityMessage(index);
    const QString text = recent.at(index - 1).text;
    // Stopping here means start finds nothing running, whatever the end-on-track setting says.
    if (m_delegate.activityManager()->isTracking())
        m_delegate.commands()->stopTrack();
    return start(text);
}

TrackingService::State TrackingService::state() const
{
    State current;
    const ActivityManager *manager = m_delegate.activityManager();
    const Activity *activity = manager ? manager->currentActivity() : nullptr;
    if (!activity)
        return current;
    const QDateTime from = activity->timeFrom();
    current.tracking = true;
    current.text = activity->text();
    // Moving the time to its own offset makes the ISO string end in an explicit offset, such as
    // +02:00, instead of a bare local time.
    current.start = from.toOffsetFromUtc(from.offsetFromUtc()).toString(Qt::ISODate);
    current.elapsed = StatusTexts::elapsedSeconds(from, m_clock.now());
    return current;
}

void TrackingService::announce()
{
    const State current = state();
    Q_EMIT TrackingChanged(current.tracking, current.text, current.start, current.elapsed);
}

// ---- The bus's methods ----

void TrackingService::answer(const QString &refusal)
{
    // Only a refusal during a bus call becomes an error reply; a success returns normally, and a
    // call made inside the program has no bus message to answer.
    if (refusal.isNull() || !calledFromDBus())
        return;
    sendErrorReply(refusedError, refusal);
}

void TrackingService::Start(const QString &text)
{
    answer(start(text));
}

void TrackingService::Update(const QString &text)
{
    answer(update(text));
}

void TrackingService::Stop()
{
    answer(stop());
}

void TrackingService::Toggle()
{
    answer(toggle());
}

void TrackingService::Resume(int index)
{
    answer(resume(index));
}

bool TrackingService::Status(QString &text, QString &start, qlonglong &elapsed)
{
    const State current = state();
    text = current.text;
    start = current.start;
    elapsed = current.elapsed;
    // The tracking flag is the return value; when idle, the out parameters are an empty text and
    // start and zero elapsed.
    return current.tracking;
}

void TrackingService::ShowMainWindow()
{
    // As the global shortcut: an open idle prompt stays in front.
    m_delegate.onGlobalHotKey();
}

void TrackingService::ShowReport()
{
    m_delegate.showReport();
}

void TrackingService::ShowPreferences()
{
    m_delegate.showPreferences();
}
