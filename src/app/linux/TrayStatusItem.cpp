/*
 * Shows the status item as a QSystemTrayIcon with a context menu. Showing polls every three
 * seconds until a system tray exists. TrayIconRenderer redraws the icon only when the type or the
 * shown text changes. The menu is rebuilt from entry lists, and each chosen item is reported with
 * its id and data.
 */
#include "app/linux/TrayStatusItem.h"

#include "app/tray/TrayIconRenderer.h"
#include "widgets/PaletteIcon.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

constexpr int trayPollMs = 3000;

QString menuText(const QString &title)
{
    QString text = title;
    // Doubles each ampersand so it shows as written instead of marking a mnemonic; for example
    // "R&D" becomes "R&&D".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TrayStatusItem::TrayStatusItem(QObject *parent)
    : StatusItem(parent)
    , m_tray(new QSystemTrayIcon(this))
    , m_menu(new QMenu)
    , m_trayWait(new QTimer(this))
{
    m_trayWait->setInterval(trayPollMs);
    connect(m_trayWait, &QTimer::timeout, this, &TrayStatusItem::showWhenTrayAvailable);
    connect(m_menu, &QMenu::aboutToShow, this, &StatusItem::menuAboutToShow);
    m_tray->setContextMenu(m_menu);
    // A left click opens the menu too, as on desktops that do so themselves. Only on X11: elsewhere the
    // pointer position that places the menu is unknown.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && QGuiApplication::platformName() == QLatin1String("xcb") &&
            !m_menu->isVisible())
            m_menu->popup(QCursor::pos());
    });
    // Draws the first plain icon and marks a presentation as set, so later identical calls are
    // skipped.
    setPresentation(StatusItemType::Icon, QString());
}

TrayStatusItem::~TrayStatusItem()
{
    // The menu was created without a parent, so it is deleted here by hand.
    delete m_menu;
}

void TrayStatusItem::setVisible(bool visible)
{
    // The wish is kept apart from the tray's own state, so isVisible answers true while the item
    // is still waiting for a tray.
    m_wanted = visible;
    if (!visible) {
        m_trayWait->stop();
        m_tray->hide();
        return;
    }
    showWhenTrayAvailable();
}

bool TrayStatusItem::isVisible() const
{
    return m_wanted;
}

bool TrayStatusItem::isWaitingForTray() const
{
    return m_trayWait->isActive();
}

void TrayStatusItem::showWhenTrayAvailable()
{
    if (!m_wanted)
        return;
    // With no tray yet, the repeating timer calls back here every 3000 ms until a tray appears or
    // the item is hidden.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayWait->start();
        return;
    }
    m_trayWait->stop();
    m_tray->show();
}

void TrayStatusItem::setPresentation(StatusItemType type, const QString &timerText)
{
    // "Icon" shows no time, so a new time must not redraw it.
    const QString shownText = type == StatusItemType::Icon ? QString() : timerText;
    if (m_hasPresentation && type == m_type && shownText == m_timerText)
        return;
    m_hasPresentation = true;
    m_type = type;
    m_timerText = shownText;
    m_icon = TrayIconRenderer::icon(type, shownText);
    ++m_iconChanges;
    m_tray->setIcon(m_icon);
}

void TrayStatusItem::setToolTip(const QString &toolTip)
{
    if (m_tray->toolTip() != toolTip)
        m_tray->setToolTip(toolTip);
}

void TrayStatusItem::setMenu(const QList<StatusMenuEntry> &entries)
{
    fillMenu(m_menu, entries);
}

void TrayStatusItem::fillMenu(QMenu *menu, const QList<StatusMenuEntry> &entries)
{
    // Submenus of the previous filling go with it; the menu itself stays, it may be opening right now.
    const QList<QMenu *> oldSubmenus = menu->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly);
    menu->clear();
    // Deleted later rather than now: clear() removes only the actions, and an old submenu may
    // still be handling an event.
    for (QMenu *old : oldSubmenus)
        old->deleteLater();

    for (const StatusMenuEntry &entry : entries) {
        if (entry.separator) {
            menu->addSeparator();
            continue;
        }
        if (!entry.children.isEmpty()) {
            auto *submenu = new QMenu(menuText(entry.title), menu);
            // Each submenu is parented to its menu, so the next filling finds it among the direct
            // children and removes it.
            fillMenu(submenu, entry.children);
            QAction *action = menu->addMenu(submenu);
            action->setEnabled(entry.enabled);
            continue;
        }
        QAction *action = menu->addAction(menuText(entry.title));
        action->setEnabled(entry.enabled);
        if (entry.marked)
            action->setIcon(PaletteIcon::standard(QStyle::SP_MediaPlay,
                                                  QStringLiteral("media-playback-start"), menu->palette(),
                                                  QPalette::Text));
        // Copied into the lambda, so the signal still carries this entry's id and data after the
        // entry list is gone.
        const QString id = entry.id;
        const QString data = entry.data;
        connect(action, &QAction::triggered, this, [this, id, data] { Q_EMIT triggered(id, data); });
    }
}
