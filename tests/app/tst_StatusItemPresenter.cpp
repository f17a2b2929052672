/*
 * Drives StatusItemPresenter against a FakeStatusItem to check how the appearance and
 * statusbar-type integers map to the item's visibility and display. Appearance 1 leaves no item,
 * while 2 and 3 show one; the type integer is compared directly with StatusItemType, and
 * updateText fills the timer text and tool tip. The presenter reads TrayMenuState from the
 * callback it is given again whenever the fake opens the menu, and choosing a menu entry on the
 * fake raises one of the presenter's request signals.
 */
#include "app/tray/StatusItemPresenter.h"
#include "platform/fakes/FakeStatusItem.h"

#include <QSignalSpy>
#include <QTest>

// The status item as the settings and the tracking state ask for it.
class TestStatusItemPresenter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemExistsPerAppearance_data()
    {
        QTest::addColumn<int>("appearance");
        QTest::addColumn<bool>("exists");
        // Only appearance 1, labelled Dock, has no status item; 2 and 3 both create one.
        QTest::newRow("Dock") << 1 << false;
        QTest::newRow("Dock & Statusbar") << 2 << true;
        QTest::newRow("Statusbar") << 3 << true;
    }
    void itemExistsPerAppearance()
    {
        QFETCH(int, appearance);
        QFETCH(bool, exists);
        FakeStatusItem item;
        StatusItemPresenter presenter(item, {});
        presenter.setAppearance(appearance, 0);
        QCOMPARE(item.isVisible(), exists);
        QCOMPARE(presenter.hasItem(), exists);
    }

    void appearanceChangesLive()
    {
        FakeStatusItem item;
        StatusItemPresenter presenter(item, {});
        // Type 1 is set while the item is hidden and still applies once appearance 3 shows it;
        // going back to 1 hides it again.
        presenter.setAppearance(1, 1);
        QVERIFY(!item.isVisible());
        presenter.setAppearance(3, 1);
        QVERIFY(item.isVisible());
        QCOMPARE(item.type(), StatusItemType::Timer);
        QVERIFY(!item.menu().isEmpty());
        presenter.setAppearance(1, 1);
        QVERIFY(!item.isVisible());
    }

    void presentationPerType_data()
    {
        QTest::addColumn<int>("statusbarType");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<QString>("timer");
        // Type 0 is icon only, so its timer text stays empty even while tracking.
        QTest::newRow("Icon, tracking") << 0 << true << "";
        // When not tracking, any type with a timer shows --:-- in place of a time.
        QTest::newRow("Timer, idle") << 1 << false << "--:--";
        // 65*60+12 seconds shows as 01:05: hours and minutes, with the 12 seconds dropped.
        QTest::newRow("Timer, 65 minutes") << 1 << true << "01:05";
        QTest::newRow("Icon & Timer, idle") << 2 << false << "--:--";
        QTest::newRow("Icon & Timer, 65 minutes") << 2 << true << "01:05";
    }
    void presentationPerType()
    {
        QFETCH(int, statusbarType);
        QFETCH(bool, tracking);
        QFETCH(QString, timer);
        FakeStatusItem item;
        StatusItemPresenter presenter(item, {});
        // Appearance 2 shows the item, so each type's presentation can be read from the fake.
        presenter.setAppearance(2, statusbarType);
        presenter.updateText(tracking, 65 * 60 + 12, QStringLiteral("Write offer @Acme"));
        // The integer is compared with the enum cast to int, so Icon, Timer and Icon & Timer must
        // be 0, 1 and 2.
        QCOMPARE(int(item.type()), statusbarType);
        QCOMPARE(item.timerText(), timer);
        // Every type says what is going on in its tool tip.
        QCOMPARE(item.toolTip(), tracking ? QStringLiteral("Pendulo: tracking 01:05\nWrite offer @Acme")
                                          : QStringLiteral("Pendulo: not tracking"));
    }

    void menuIsRebuiltFromFreshStateWhenOpened()
    {
        FakeStatusItem item;
        TrayMenuState state;
        // The lambda captures state by reference, so whatever state holds when the menu is built
        // is what the presenter sees.
        StatusItemPresenter presenter(item, [&state] { return state; });
        presenter.setAppearance(3, 0);
        // Built from a default TrayMenuState, which is not tracking, so Stop starts disabled.
        QVERIFY(!item.entry(TrayMenu::stop)->enabled);

        state.tracking = true;
        state.recentActivities = {{QStringLiteral("Call"), false}};
        // Opening the menu must call the callback again and rebuild the entries; otherwise Stop
        // would stay disabled.
        item.openMenu();
        QVERIFY(item.entry(TrayMenu::stop)->enabled);
        // The resume entry carries the first recent activity's text as its data.
        QCOMPARE(item.entry(TrayMenu::resume)->data, QStringLiteral("Call"));
    }

    void commandsBecomeSignals()
    {
        FakeStatusItem item;
        TrayMenuState state;
        // Tracking, a sync method with its title and one recent activity are all set so that every
        // entry in the loop below can be chosen.
        state.tracking = true;
        state.syncMethod = 1;
        state.syncMenuTitle = QStringLiteral("Sync to Dropbox");
        state.recentActivities = {{QStringLiteral("Call @Acme"), false}};
        StatusItemPresenter presenter(item, [&state] { return state; });
        presenter.setAppearance(2, 0);

        QSignalSpy open(&presenter, &StatusItemPresenter::openRequested);
        QSignalSpy resume(&presenter, &StatusItemPresenter::resumeRequested);
        QSignalSpy stop(&presenter, &StatusItemPresenter::stopRequested);
        QSignalSpy report(&presenter, &StatusItemPresenter::reportRequested);
        QSignalSpy import(&presenter, &StatusItemPresenter::importRequested);
        QSignalSpy sync(&presenter, &StatusItemPresenter::syncRequested);
        QSignalSpy preferences(&presenter, &StatusItemPresenter::preferencesRequested);
        QSignalSpy quit(&presenter, &StatusItemPresenter::quitRequested);

        for (const QString &id : {TrayMenu::open, TrayMenu::resume, TrayMenu::stop, TrayMenu::report,
                                  TrayMenu::import, TrayMenu::sync, TrayMenu::preferences, TrayMenu::quit})
            QVERIFY2(item.choose(id), qPrintable(id));
        // Each spy must hold exactly one emission, so no entry raises two requests or another
        // entry's request.
        for (QSignalSpy *spy : {&open, &resume, &stop, &report, &import, &sync, &preferences, &quit})
            QCOMPARE(spy->size(), 1);
        // resumeRequested passes on the activity text from the resume entry.
        QCOMPARE(resume[0][0].toString(), QStringLiteral("Call @Acme"));
    }
};

QTEST_GUILESS_MAIN(TestStatusItemPresenter)
#include "tst_StatusItemPresenter.moc"
