/*
 * Feeds the status item's presenter from the settings and the running activity. setStatusBar
 * applies the appearance and status bar type, then refreshes the text through the activity manager
 * once one has been given.
 */
#include "app/controller/StatusItemController.h"

#include "app/StatusTexts.h"
#include "core/entities/Activity.h"
#include "core/settings/PdSettings.h"
#include "core/tracking/ActivityManager.h"
#include "platform/Clock.h"

StatusItemController::StatusItemController(StatusItem &item, PdSettings &settings, Clock &clock,
                                           std::function<TrayMenuState()> menuState, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_clock(clock)
    , m_presenter(item, std::move(menuState))
{}

void StatusItemController::setStatusBar()
{
    m_presenter.setAppearance(m_settings.appAppearance(), m_settings.appStatusbarType());
    updateStatusItemText();
}

void StatusItemController::removeStatusItem()
{
    // Forcing the dock-only appearance takes the item away, while the status bar type stays as
    // set.
    m_presenter.setAppearance(PdSettings::AppearanceDock, m_settings.appStatusbarType());
}

void StatusItemController::updateStatusItemText()
{
    const Activity *activity = m_activityManager ? m_activityManager->currentActivity() : nullptr;
    // With no manager or no running activity, the presenter gets the idle state: not running, zero
    // seconds and a null text.
    if (!activity) {
        m_presenter.updateText(false, 0, QString());
        return;
    }
    m_presenter.updateText(true, StatusTexts::elapsedSeconds(activity->timeFrom(), m_clock.now()),
                           activity->text());
}
