/*
 * Builds the desktop program for tests over the real store and main window, with every desktop
 * service faked, and drives it through the same toolbar actions a user would use. The constructor
 * only wires the fakes into the platform. launch makes the controller, and the destructor removes
 * it before the error presenter that the store controller was given.
 */
#include "DesktopFixture.h"

#include "TestHome.h"
#include "app/window/MainWindow.h"
#include "core/entities/Activity.h"
#include "core/store/Context.h"
#include "core/tracking/ActivityManager.h"
#include "widgets/ActivityTextView.h"

#include <QAction>

namespace {

// Shows nothing and answers false for every error, so tests run without dialogs.
class SilentErrorPresenter final : public ErrorPresenter
{
public:
    bool presentError(const PdError &) override { return false; }
};

} // namespace

DesktopFixture::DesktopFixture(FakeClock &fakeClock)
    : clock(fakeClock)
    , qsettings(TestHome::configHome() + QStringLiteral("/Pendulo/Pendulo.conf"), QSettings::IniFormat)
    , settings(&qsettings, PdSettings::Platform{&loginItem, {}})
    , errorPresenter(new SilentErrorPresenter)
    , storeController(settings, clock, *errorPresenter)
{
    platform.clock = &clock;
    platform.statusItem = &tray;
    platform.keychain = &keychain;
    platform.urlOpener = &urlOpener;
    platform.notifications = &notifications;
    platform.attention = &attention;
    platform.idleTime = &idleTime;
    platform.computerEventSource = &events;
}

DesktopFixture::~DesktopFixture()
{
    // The controller goes first, while the store controller and the error presenter it was built
    // over still exist.
    delegate.reset();
    delete errorPresenter;
}

bool DesktopFixture::launch()
{
    delegate = std::make_unique<Pendulo_AppDelegate>(settings, storeController, platform, features);
    // The helper argument launches as at login, without showing the main window.
    return delegate->applicationDidFinishLaunching({QStringLiteral("launchFromHelper")});
}

void DesktopFixture::start(const QString &text)
{
    app().textView()->setActivityText(text);
    app().window()->toolbarAction(QStringLiteral("tbitem-start"))->trigger();
}

void DesktopFixture::stop()
{
    app().window()->toolbarAction(QStringLiteral("tbitem-stop"))->trigger();
}

QString DesktopFixture::currentText() const
{
    const Activity *activity = delegate->activityManager()->currentActivity();
    return activity ? activity->text() : QString();
}

QList<Activity *> DesktopFixture::stored() const
{
    // Ordered by start time, so the first activity is the oldest.
    return delegate->managedObjectContext()
        ->fetch<Activity>(FetchRequest{{}, {}, QStringLiteral("time_from"), -1})
        .value();
}
