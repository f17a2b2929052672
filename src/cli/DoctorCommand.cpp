/*
 * Prints the desktop session type followed by one line per detected capability, after making sure
 * the verb got no positional arguments.
 */
#include "cli/DoctorCommand.h"

#include "cli/CliStatus.h"
#include "cli/VerbArguments.h"
#include "platform/Clock.h"
#include "platform/IdleTime.h"
#include "platform/linux/DesktopCapabilities.h"
#include "platform/linux/LinuxComputerEvents.h"

namespace {

const QString Verb = QStringLiteral("doctor");

QString sessionLine()
{
    // An unset session type reads as "unknown", and the desktop name is added in parentheses only
    // when set, giving "session: TYPE (DESKTOP)" or just "session: TYPE".
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE", QStringLiteral("unknown"));
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    return QStringLiteral("session: %1%2\n")
        .arg(type, desktop.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(desktop));
}

} // namespace

int DoctorCommand::run(const QStringList &arguments)
{
    VerbArguments verb(Verb, QString(),
                       QStringLiteral("Shows which facility of this desktop session serves the idle time, "
                                      "sleep, lock,\nscreensaver, display sleep, notifications, the tray and "
                                      "the keychain, and what is missing."));
    verb.setHelpEpilogue(QStringLiteral("\nA missing facility is no failure: the exit status is 0.\n"));
    // Either check answers an exit status when the command must end there, and no value when it
    // may go on.
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    // No positional argument is allowed.
    if (const std::optional<int> status = verb.expectPositional(0, 0))
        return *status;

    const LinuxComputerEvents events;
    // detect() gets the idle-time source as a plain pointer; the unique_ptr owns it until run()
    // returns.
    const std::unique_ptr<IdleTime> idleTime = DesktopCapabilities::makeIdleTime(Clock::system());
    const QList<DesktopCapabilities::Capability> capabilities =
        DesktopCapabilities::detect(idleTime.get(), events);
    QString report = sessionLine();
    for (const DesktopCapabilities::Capability &capability : capabilities)
        report += capability.line() + QLatin1Char('\n');
    CliStatus::print(report);
    return CliStatus::Success;
}
