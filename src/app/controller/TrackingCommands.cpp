/*
 * Turns the user's start, update and stop commands into activity manager calls, checks the state
 * first and reports refusals on the main window's message line. Start and update read the text
 * view and may stop the running activity first; on success they may close the main window, as the
 * settings say. Stop also drops the touch timer and signals when nothing ran. Reminders, when set,
 * are re-armed, or have their attention request ended, around each command.
 */
#include "app/controller/TrackingCommands.h"

#include "app/controller/Reminders.h"
#include "app/controller/TrackingTimers.h"
#include "app/window/MainWindow.h"
#include "app/window/MessageLine.h"
#include "core/settings/PdSettings.h"
#include "core/tracking/ActivityManager.h"
#include "widgets/ActivityTextView.h"

QString TrackingCommands::stopPreviousMessage()
{
    return tr("Stop previous activity before tracking new!");
}

QString TrackingCommands::notTrackingMessage()
{
    return tr("Can not update. Not tracking...");
}

QString TrackingCommands::activityUpdatedMessage()
{
    return tr("Activity updated!");
}

QString TrackingCommands::updateTipMessage()
{
    return tr("Tip: press \"Update activity\" to update current activity!");
}

TrackingCommands::TrackingCommands(ActivityManager &activityManager, PdSettings &settings, MainWindow &window,
                                   TrackingTimers &timers, QObject *parent)
    : QObject(parent)
    , m_activityManager(activityManager)
    , m_settings(settings)
    , m_window(window)
    , m_timers(timers)
{}

QString TrackingCommands::text() const
{
    return m_window.textView()->activityText();
}

void TrackingCommands::startTrack(bool viaKeyboard)
{
    if (doStartTrackAndShowWindow(true))
        hideMainWindowOnTrack(viaKeyboard);
}

void TrackingCommands::startTrackMenu(bool viaKeyboard)
{
    // When the saver reports that it saved an open edit sheet, the shortcut is spent on that and
    // nothing starts.
    if (m_editSheetSaver && m_editSheetSaver())
        return;
    startTrack(viaKeyboard);
}

bool TrackingCommands::doStartTrackAndShowWindow(bool show)
{
    if (m_reminders)
        m_reminders->stopDockBouncing();
    hideError();
    if (show)
        orderMainWindowFrontIfNotKey();

    // With "end current activity on track" set, the running activity is stopped so the new one can
    // start; otherwise the next check refuses.
    if (m_activityManager.isTracking() && m_settings.endCurrentActivityOnTrack())
        stopTrack();
    if (m_activityManager.isTracking()) {
        showError(stopPreviousMessage());
        return false;
    }

    // This runs when nothing is tracking, so stopTrack drops the touch timer and emits
    // stoppedWithNothingRunning before every start.
    stopTrack();
    const QString message = m_activityManager.startTrack(text());
    // The manager answers a null string on success; any non-null string, even an empty one, is a
    // refusal shown as an error.
    if (!message.isNull()) {
        showError(message);
        return false;
    }
    return true;
}

void TrackingCommands::updateTrack(bool viaKeyboard)
{
    if (doUpdateTrack())
        hideMainWindowOnTrack(viaKeyboard);
}

bool TrackingCommands::doUpdateTrack()
{
    hideError();
    orderMainWindowFrontIfNotKey();
    if (!m_activityManager.isTracking()) {
        showError(notTrackingMessage());
        return false;
    }
    // The reminder is re-armed before the update is tried, so it restarts even if the manager
    // refuses the new text.
    if (m_reminders)
        m_reminders->setBuggingTimer(true);
    const QString message = m_activityManager.updateTrack(text());
    if (!message.isNull()) {
        showError(message);
        return false;
    }
    showInfo(activityUpdatedMessage());
    return true;
}

void TrackingCommands::stopTrack()
{
    if (m_reminders)
        m_reminders->stopDockBouncing();
    m_timers.dropTrackTimer();
    const bool wasTracking = m_activityManager.isTracking();
    m_activityManager.stopTrack();
    if (!wasTracking)
        Q_EMIT stoppedWithNothingRunning();
}

void TrackingCommands::setPreviousActivity(const QString &activityText)
{
    m_window.textView()->setActivityText(activityText);
    if (m_activityManager.isTracking())
        showInfo(updateTipMessage());
}

void TrackingCommands::setPreviousActivityAndStart(const QString &activityText)
{
    if (m_activityManager.isTracking())
        stopTrack();
    setPreviousActivity(activityText);
    // The result is ignored; the reminder below follows whatever tracking state came out.
    doStartTrackAndShowWindow(false);
    if (m_reminders)
        m_reminders->setBuggingTimer(m_activityManager.isTracking());
}

void TrackingCommands::onTextDidChange()
{
    if (m_activityManager.isTracking())
        showInfo(updateTipMessage());
}

void TrackingCommands::hideMainWindowOnTrack(bool viaKeyboard)
{
    if (m_settings.dontHideMainWindowOnStartTracking())
        return;
    const int appearance = m_settings.appAppearance();
    const bool hasStatusItem =
        appearance == PdSettings::AppearanceDockAndStatusbar || appearance == PdSettings::AppearanceStatusbar;
    // The hide setting closes the window after any successful command. Otherwise only a keyboard
    // command closes it, and only when a status item is left. Example: Statusbar with viaKeyboard
    // closes it; Dock alone keeps it open.
    if (m_settings.hideMainWindowOnStartTracking() || (viaKeyboard && hasStatusItem))
        m_window.close();
}

void TrackingCommands::showError(const QString &message)
{
    m_window.errorLabel()->showError(message);
    // Errors also bring the window forward, so a refusal from a menu outside the window is still
    // seen.
    orderMainWindowFrontIfNotKey();
}

void TrackingCommands::hideError()
{
    m_window.errorLabel()->hideMessage();
}

void TrackingCommands::showInfo(const QString &message)
{
    m_window.errorLabel()->showInfo(message);
}

void TrackingCommands::orderMainWindowFrontIfNotKey()
{
    if (m_window.isActiveWindow())
        return;
    // Front, but without taking the keyboard focus from whatever the user is typing in.
    if (m_window.isMinimized())
        m_window.showNormal();
    else
        m_window.show();
    m_window.raise();
}
