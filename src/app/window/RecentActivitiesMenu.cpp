/*
 * Rebuilds a menu from a recent-activity list, turning each entry into an action that hands the
 * entry's full text to a callback; when tracking is being started, the running entry is shown
 * disabled with a play icon instead.
 */
#include "app/window/RecentActivitiesMenu.h"
#include "widgets/PaletteIcon.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>

namespace RecentActivitiesMenu {

void fill(QMenu *menu, const RecentActivityList &recent, bool startTrack,
          const std::function<void(const QString &text)> &chosen)
{
    menu->clear();
    // An empty list leaves a single disabled placeholder, so the menu never opens empty.
    if (recent.isEmpty()) {
        menu->addAction(RecentActivities::emptyTitle())->setEnabled(false);
        return;
    }
    for (const RecentActivityEntry &entry : recent) {
        QString title = RecentActivities::menuTitle(entry.text);
        // Ampersands are doubled so Qt shows them literally instead of taking the next letter as a
        // keyboard mnemonic; the unescaped text goes into the action's data.
        QAction *action = menu->addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
        action->setData(entry.text);
        if (startTrack && entry.isCurrent) {
            action->setIcon(PaletteIcon::standard(QStyle::SP_MediaPlay,
                                                  QStringLiteral("media-playback-start"), menu->palette(),
                                                  QPalette::Text));
            action->setEnabled(false);
            continue;
        }
        const QString text = entry.text;
        // The lambda holds its own copy of the text, and the menu as context object ends the
        // connection when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu, [chosen, text] { chosen(text); });
    }
}

} // namespace RecentActivitiesMenu
