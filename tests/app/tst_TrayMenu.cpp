/*
 * Checks the menu model that TrayMenu builds from a TrayMenuState as lists of StatusMenuEntry,
 * then how FakeStatusItem and TrayStatusItem turn those entries into menus that report choices
 * through their triggered signal. child finds a top-level entry by id and ends the whole run with
 * qFatal when the id is absent, so no reference is returned that points at nothing.
 */
#include "MenuTitles.h"
#include "app/linux/TrayStatusItem.h"
#include "app/tray/TrayMenuBuilder.h"
#include "platform/fakes/FakeStatusItem.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

const StatusMenuEntry &child(const QList<StatusMenuEntry> &menu, const QString &id)
{
    for (const StatusMenuEntry &entry : menu) {
        if (entry.id == id)
            return entry;
    }
    qFatal("no menu entry %s", qPrintable(id));
}

} // namespace

// The status item's menu: its commands, their enabling and the recent-activity submenu.
class TestTrayMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void topLevelEntriesInOrder()
    {
        // menuTitles writes "-" for a separator, as the separator at action index 3 below
        // confirms.
        QCOMPARE(menuTitles(TrayMenu::build({})),
                 QStringList({"Open", "Track recent", "Stop tracking", "-", "Report", "Activities",
                              "Preferences", "-", "Quit"}));
    }

    void stopFollowsTracking()
    {
        // A default state is not tracking, so Stop starts out disabled.
        TrayMenuState state;
        QVERIFY(!child(TrayMenu::build(state), TrayMenu::stop).enabled);
        state.tracking = true;
        QVERIFY(child(TrayMenu::build(state), TrayMenu::stop).enabled);
    }

    void activitiesSubmenuPerSyncMethod_data()
    {
        QTest::addColumn<int>("syncMethod");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("expected");
        // Method 0 adds no sync entry, method 1 adds a separator and the given title, and an
        // unknown method adds nothing even with a title set.
        QTest::newRow("no sync") << 0 << "Setup sync" << QStringList{"Import"};
        QTest::newRow("Dropbox") << 1 << "Sync to Dropbox" << QStringList{"Import", "-", "Sync to Dropbox"};
        QTest::newRow("unknown method") << 7 << "Sync to Dropbox" << QStringList{"Import"};
    }
    void activitiesSubmenuPerSyncMethod()
    {
        QFETCH(int, syncMethod);
        QFETCH(QString, title);
        QFETCH(QStringList, expected);
        TrayMenuState state;
        state.syncMethod = syncMethod;
        state.syncMenuTitle = title;
        QCOMPARE(menuTitles(child(TrayMenu::build(state), TrayMenu::activities).children), expected);
    }

    void promptDisablesEveryCommand()
    {
        TrayMenuState state;
        state.tracking = true;
        state.syncMethod = 1;
        state.commandsEnabled = false;
        // Each recent activity is a text and whether it is the running one.
        state.recentActivities = {{QStringLiteral("Write offer"), false}};
        // A std::function, so the lambda can call itself on each entry's children.
        std::function<void(const QList<StatusMenuEntry> &)> check =
            [&](const QList<StatusMenuEntry> &entries) {
                for (const StatusMenuEntry &entry : entries) {
                    // Separators are exempt; every other entry, at any depth, must be disabled.
                    QVERIFY2(entry.separator || !entry.enabled, qPrintable(entry.title));
                    check(entry.children);
                }
            };
        check(TrayMenu::build(state));
    }

    void noRecentActivities()
    {
        const QList<StatusMenuEntry> recent = TrayMenu::recentEntries({});
        QCOMPARE(menuTitles(recent), QStringList{"No previous activities!"});
        // The placeholder cannot be chosen.
        QVERIFY(!recent.first().enabled);
    }

    void runningActivityIsMarkedAndCannotBeChosen()
    {
        const QList<StatusMenuEntry> recent = TrayMenu::recentEntries(
            {{QStringLiteral("Write offer @Acme"), true}, {QStringLiteral("Call"), false}});
        QCOMPARE(recent.size(), 2);
        // The running activity is marked and disabled; the other entry carries the resume id and
        // its own text as data.
        QVERIFY(recent[0].marked);
        QVERIFY(!recent[0].enabled);
        QVERIFY(!recent[1].marked);
        QVERIFY(recent[1].enabled);
        QCOMPARE(recent[1].id, TrayMenu::resume);
        QCOMPARE(recent[1].data, QStringLiteral("Call"));
    }

    void recentTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString fifty = QString(50, QLatin1Char('a'));
        QTest::newRow("50 characters whole") << fifty << fifty;
        // Over 50 characters, the title keeps 47 and adds "...", which makes 50 in all.
        QTest::newRow("51 characters cut") << fifty + "b" << QString(47, QLatin1Char('a')) + "...";
        // Each line break becomes one space, so two breaks give two spaces.
        QTest::newRow("line breaks become spaces") << "Call\n\nAcme"
                                                   << "Call  Acme";
        // The emoji takes two UTF-16 units, at positions 46 and 47; cutting after 47 would split
        // it, so the title stops at 46 and adds "...".
        QTest::newRow("no half surrogate pair")
            << QString(46, QLatin1Char('a')) + QString::fromUtf8("😀") + QString(10, QLatin1Char('b'))
            << QString(46, QLatin1Char('a')) + "...";
    }
    void recentTitles()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        const QList<StatusMenuEntry> recent = TrayMenu::recentEntries({{text, false}});
        QCOMPARE(recent.first().title, title);
        QCOMPARE(recent.first().data, text); // choosing it resumes the full text
    }

    void choosingRecentEntryReportsFullText()
    {
        const QString longText = QString(60, QLatin1Char('x'));
        FakeStatusItem item;
        TrayMenuState state;
        state.recentActivities = {{longText, false}};
        // The menu is built only when it is about to show, so openMenu must come before choose.
        connect(&item, &StatusItem::menuAboutToShow, &item, [&] { item.setMenu(TrayMenu::build(state)); });
        QSignalSpy triggered(&item, &StatusItem::triggered);

        item.openMenu();
        // choose returns whether an enabled entry with that id was chosen.
        QVERIFY(item.choose(TrayMenu::resume));
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered[0][0].toString(), TrayMenu::resume);
        QCOMPARE(triggered[0][1].toString(), longText);
        // Stop is disabled because the state is not tracking, so choosing it fails.
        QVERIFY(!item.choose(TrayMenu::stop)); // disabled while not tracking
    }

    // The tray's real menu mirrors the entries: titles, separators, enabling, marks and choices.
    void trayMenuMirrorsEntries()
    {
        TrayStatusItem item;
        TrayMenuState state;
        state.tracking = true;
        state.syncMethod = 1;
        state.syncMenuTitle = QStringLiteral("Sync to Dropbox");
        state.recentActivities = {{QStringLiteral("Design & build"), true}, {QStringLiteral("Call"), false}};
        item.setMenu(TrayMenu::build(state));

        const QList<QAction *> actions = item.menu()->actions();
        // Nine top-level actions, one for each title that topLevelEntriesInOrder lists, separators
        // included.
        QCOMPARE(actions.size(), 9);
        QCOMPARE(actions[0]->text(), QStringLiteral("Open"));
        QVERIFY(actions[3]->isSeparator());
        // Stop, at index 2, is enabled because the state is tracking.
        QVERIFY(actions[2]->isEnabled());

        // Track recent, at index 1, carries the recent submenu.
        QMenu *recent = actions[1]->menu();
        QVERIFY(recent);
        QCOMPARE(recent->actions().size(), 2);
        // The ampersand is doubled so the menu shows a literal & instead of treating it as a
        // mnemonic.
        QCOMPARE(recent->actions()[0]->text(), QStringLiteral("Design && build")); // no mnemonic
        QVERIFY(!recent->actions()[0]->isEnabled());
        // The running activity's mark is shown as an icon.
        QVERIFY(!recent->actions()[0]->icon().isNull());

        QSignalSpy triggered(&item, &StatusItem::triggered);
        // Triggering the real action must report the resume id with the entry's full text.
        recent->actions()[1]->trigger();
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered[0][0].toString(), TrayMenu::resume);
        QCOMPARE(triggered[0][1].toString(), QStringLiteral("Call"));

        // Refilling while the menu exists replaces, not appends.
        state.tracking = false;
        // After a rebuild the count is still 9, and Stop is now disabled because tracking ended.
        item.setMenu(TrayMenu::build(state));
        QCOMPARE(item.menu()->actions().size(), 9);
        QVERIFY(!item.menu()->actions()[2]->isEnabled());
    }

    void trayMenuAsksForFreshEntriesWhenOpening()
    {
        TrayStatusItem item;
        QSignalSpy aboutToShow(&item, &StatusItem::menuAboutToShow);
        // An aboutToShow from the underlying QMenu must be passed on as menuAboutToShow, which is
        // what lets callers rebuild the entries when the menu opens.
        Q_EMIT item.menu()->aboutToShow();
        QCOMPARE(aboutToShow.size(), 1);
    }
};

QTEST_MAIN(TestTrayMenu)
#include "tst_TrayMenu.moc"
