#include "app/DesktopProgram.h"

#include "app/Translations.h"
#include "app/controller/DesktopController.h"
#include "export/ImportStore.h"
#include "platform/Logging.h"
#include "platform/linux/LocalTimeZoneWatcher.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/TerminationSignals.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace {

// Qt would abort without a display: say in one line what the user can do instead.
bool hasGraphicalSession()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int runDesktopProgram(int argc, char *argv[])
{
    if (!hasGraphicalSession()) {
        std::fputs(
            "pendulo: the desktop program needs a graphical session; without one, use the command-line "
            "verbs (start, stop, status, report, export, ...; see 'pendulo --help')\n",
            stderr);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pendulo"));
    QApplication::setOrganizationName(QStringLiteral("Pendulo"));
    QApplication::setApplicationVersion(QStringLiteral(PENDULO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.penduloapp.Pendulo"));
    Translations::install(application);

    const QStringList arguments = QApplication::arguments().mid(1);
    SingleInstance instance;
    switch (instance.claim(arguments)) {
    case SingleInstance::Claim::HandedOver:
        return 0; // the running Pendulo has the arguments now
    case SingleInstance::Claim::OtherNotAnswering:
        qCCritical(lcApp) << "Pendulo is already running but does not answer.";
        return 1;
    case SingleInstance::Claim::Primary:
        break;
    }

    // A temporary import store left behind by a killed process is nobody's any more.
    ImportStore::removeStaleFiles();

    // The controller quits through its own path on these, so the running activity is ended and saved.
    TerminationSignals termination;
    // Local times follow a change of the system zone while the program runs.
    LocalTimeZoneWatcher zoneWatcher;
    return DesktopController::run(instance, termination, arguments);
}
