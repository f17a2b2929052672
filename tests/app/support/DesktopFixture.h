#pragma once

#include "app/Pendulo_AppDelegate.h"
#include "core/settings/PdSettings.h"
#include "core/storage/ErrorPresenter.h"
#include "core/storage/StoreController.h"
#include "platform/fakes/FakeAttention.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeComputerEventSource.h"
#include "platform/fakes/FakeIdleTime.h"
#include "platform/fakes/FakeKeychain.h"
#include "platform/fakes/FakeLoginItem.h"
#include "platform/fakes/FakeNotifications.h"
#include "platform/fakes/FakeStatusItem.h"
#include "platform/fakes/FakeUrlOpener.h"

#include <QSettings>

#include <memory>

class Activity;

// The desktop program over the real store and main window with every desktop service faked: the
// clock, the idle time, the computer events, notifications and attention. The controller makes its
// own idle detection, computer-event rules and reminders over them.
struct DesktopFixture
{
    explicit DesktopFixture(FakeClock &clock);
    ~DesktopFixture();

    // Launches (without showing the main window, as at login). False when the store did not open.
    bool launch();
    Pendulo_AppDelegate &app() { return *delegate; }

    // Starts `text` from the toolbar, as the user would.
    void start(const QString &text);
    void stop();
    QString currentText() const;
    // Every stored activity, oldest first.
    QList<Activity *> stored() const;

    FakeClock &clock;
    FakeLoginItem loginItem;
    QSettings qsettings;
    PdSettings settings;
    ErrorPresenter *errorPresenter;
    StoreController storeController;
    FakeStatusItem tray;
    FakeKeychain keychain;
    FakeUrlOpener urlOpener;
    FakeNotifications notifications;
    FakeAttention attention;
    FakeIdleTime idleTime;
    FakeComputerEventSource events;
    Pendulo_AppDelegate::Platform platform;
    // Parts a test brings itself (none by default).
    Pendulo_AppDelegate::Features features;
    std::unique_ptr<Pendulo_AppDelegate> delegate;
};
