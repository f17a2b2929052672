/*
 * Turns the program's appearance settings, running time and menu state into calls on a StatusItem,
 * and turns the item's menu choices back into signals. setAppearance decides whether the item
 * shows and in which StatusItemType. updateText stores the tracking state, which applyPresentation
 * renders into the item's text and tool tip. The menu is rebuilt through TrayMenu::build from the
 * state callback, both on demand and each time the item reports menuAboutToShow.
 */
#include "app/tray/StatusItemPresenter.h"

#include "app/StatusTexts.h"

StatusItemPresenter::StatusItemPresenter(StatusItem &item, std::function<TrayMenuState()> menuState,
                                         QObject *parent)
    : QObject(parent)
    , m_item(item)
    , m_menuState(std::move(menuState))
{
    // Rebuilding on every opening keeps entries such as Stop tracking and the recent activities
    // current without the controller pushing each change.
    connect(&m_item, &StatusItem::menuAboutToShow, this, &StatusItemPresenter::refreshMenu);
    connect(&m_item, &StatusItem::triggered, this, &StatusItemPresenter::dispatch);
}

void StatusItemPresenter::setAppearance(int appAppearance, int appStatusbarType)
{
    // Values other than 2 and 3 hide the item and return before m_type is touched, so the previous
    // presentation type is kept.
    if (appAppearance != 2 && appAppearance != 3) {
        m_item.setVisible(false);
        return;
    }
    // Status bar type 1 gives Timer, 2 gives Icon & Timer, and any other value gives Icon.
    m_type = appStatusbarType == 1   ? StatusItemType::Timer
             : appStatusbarType == 2 ? StatusItemType::IconAndTimer
                                     : StatusItemType::Icon;
    // The menu and image are set before the item is shown, so it never appears with stale content.
    refreshMenu();
    applyPresentation();
    m_item.setVisible(true);
}

void StatusItemPresenter::updateText(bool tracking, qint64 elapsedSecs, const QString &activityText)
{
    m_tracking = tracking;
    m_elapsedSecs = elapsedSecs;
    m_activityText = activityText;
    applyPresentation();
}

void StatusItemPresenter::applyPresentation()
{
    // Icon presentations get an empty text; the timer types show "--:--" while nothing is tracked.
    const QString timer = m_tracking ? StatusTexts::timerText(m_elapsedSecs) : QStringLiteral("--:--");
    m_item.setPresentation(m_type, m_type == StatusItemType::Icon ? QString() : timer);
    m_item.setToolTip(StatusTexts::toolTip(m_tracking, m_elapsedSecs, m_activityText));
}

void StatusItemPresenter::refreshMenu()
{
    // An empty callback builds the menu from a default TrayMenuState.
    m_item.setMenu(TrayMenu::build(m_menuState ? m_menuState() : TrayMenuState()));
}

void StatusItemPresenter::dispatch(const QString &id, const QString &data)
{
    // Ids without a case, such as noRecent or the submenu ids, are ignored; resume forwards the
    // entry's data, which is the activity text.
    if (id == TrayMenu::open)
        Q_EMIT openRequested();
    else if (id == TrayMenu::resume)
        Q_EMIT resumeRequested(data);
    else if (id == TrayMenu::stop)
        Q_EMIT stopRequested();
    else if (id == TrayMenu::report)
        Q_EMIT reportRequested();
    else if (id == TrayMenu::import)
        Q_EMIT importRequested();
    else if (id == TrayMenu::sync)
        Q_EMIT syncRequested();
    else if (id == TrayMenu::preferences)
        Q_EMIT preferencesRequested();
    else if (id == TrayMenu::quit)
        Q_EMIT quitRequested();
}
