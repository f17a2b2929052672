/*
 * Decides whether an invocation is a terminal command and, if so, runs it without a display.
 * handles() looks only at the first argument and must answer true before run() is called, because
 * run() builds its own QCoreApplication. run() dispatches through the verb table and handles help,
 * version and the hidden completion verb on their own. Every path returns one of the CliStatus
 * exit statuses.
 */
#include "cli/CommandLine.h"

#include "cli/CliStatus.h"
#include "cli/CompletionCommand.h"
#include "cli/DoctorCommand.h"
#include "cli/DropboxCommand.h"
#include "cli/EditingCommands.h"
#include "cli/ExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/ReportCommand.h"
#include "cli/SettingsCommand.h"
#include "cli/SyncCommand.h"
#include "cli/TrackingCommand.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

namespace {

// One row of the verb table: the name as typed, the function that runs it with the remaining
// arguments and returns an exit status, and the line the program help shows.
struct Verb
{
    const char *name;
    int (*run)(const QStringList &arguments);
    const char *summary;
};

// The order here is the order of the program help and of the verb names completion offers.
constexpr Verb Verbs[] = {
    {"start", TrackingCommand::start, "Start tracking an activity in the desktop program"},
    {"update", TrackingCommand::update, "Change the running activity's text"},
    {"stop", TrackingCommand::stop, "Stop tracking"},
    {"toggle", TrackingCommand::toggle, "Stop tracking, or resume the most recent activity"},
    {"resume", TrackingCommand::resume, "Start a recent activity again"},
    {"status", TrackingCommand::status, "Show what is tracked, as one line or JSON"},
    {"show", TrackingCommand::show, "Bring the main, report or preferences window forward"},
    {"report", ReportCommand::run, "List the activities of a period and their total"},
    {"add", EditingCommands::add, "Add an activity that was not tracked"},
    {"edit", EditingCommands::edit, "Change an activity's start, end, text or invoiced mark"},
    {"delete", EditingCommands::remove, "Delete activities"},
    {"merge", EditingCommands::merge, "Merge activities into one"},
    {"invoice", EditingCommands::invoice, "Mark activities as invoiced, or not"},
    {"export", ExportCommand::run, "Write activities to a CSV or XML file"},
    {"import", ImportCommand::run, "Import the activities of an XML file"},
    {"settings", SettingsCommand::run, "List, show or change settings"},
    {"dropbox", DropboxCommand::run, "Connect or disconnect Dropbox, or show the connection"},
    {"sync", SyncCommand::run, "Sync the activities with Dropbox once"},
    {"doctor", DoctorCommand::run, "Show what this desktop offers Pendulo and what is missing"},
};

// Exact, case-sensitive linear search; null for a name that is not in the table.
const Verb *verbNamed(const QString &name)
{
    for (const Verb &verb : Verbs) {
        if (name == QLatin1StringView(verb.name))
            return &verb;
    }
    return nullptr;
}

QStringList verbNames()
{
    QStringList names;
    for (const Verb &verb : Verbs)
        names.append(QLatin1StringView(verb.name).toString());
    return names;
}

bool isHelp(const QString &argument)
{
    return argument == u"--help" || argument == u"-h" || argument == u"help";
}

bool isVersion(const QString &argument)
{
    return argument == u"--version" || argument == u"-v";
}

// The options Qt takes for the desktop program itself (with one dash or two).
bool isDesktopOption(const QString &argument)
{
    static const QStringList options = {
        QStringLiteral("platform"),
        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),
        QStringLiteral("reverse"),
        QStringLiteral("session"),
        QStringLiteral("style"),
        QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"),
        QStringLiteral("display"),
        QStringLiteral("geometry"),
        QStringLiteral("name"),
        QStringLiteral("title"),
        QStringLiteral("visual"),
        QStringLiteral("nograb"),
        QStringLiteral("dograb"),
        QStringLiteral("sync"),
    };
    // Strips one or two leading dashes and any "=value", so "-style=fusion" and "--style" both
    // reduce to "style"; without "=" indexOf gives -1 and left(-1) keeps the whole name.
    QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    name = name.left(name.indexOf(u'='));
    return options.contains(name);
}

QString programHelp()
{
    QString text = QStringLiteral("Usage: pendulo [COMMAND [options]]\n\n"
                                  "Pendulo tracks the time you spend on activities. Without a command it "
                                  "starts the desktop program;\nwith one it works on your activities and "
                                  "settings without a display.\n\nCommands:\n");
    // Names are padded to eight columns so the summaries line up; a longer name just pushes its
    // summary right.
    for (const Verb &verb : Verbs)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QLatin1StringView(verb.name).toString().leftJustified(8),
                         QLatin1StringView(verb.summary));
    text += QStringLiteral("\n  pendulo COMMAND --help   shows a command's options.\n"
                           "  pendulo --version        shows the version.\n\n"
                           "Exit status: 0 done, 1 the command failed, 2 the command line is wrong.\n");
    return text;
}

} // namespace

// Answers true for a verb, help or version, and also for mistakes that should get a usage error
// rather than start the desktop program. A lone "-", a Qt desktop option, an empty word, a word
// with ":" or the helper's launch argument all answer false, and so does no argument at all.
bool CommandLine::handles(int argc, char *argv[])
{
    if (argc < 2)
        return false;
    const QString first = QString::fromLocal8Bit(argv[1]);
    if (verbNamed(first) || isHelp(first) || isVersion(first))
        return true;
    // An option of neither Pendulo nor Qt, or a bare word that is neither the helper's launch argument
    // nor an address, is a mistake: answer it here rather than starting the desktop program.
    if (first.startsWith(u'-'))
        return first != u"-" && !isDesktopOption(first);
    // The completion verb is not in the table but takes this branch, being a bare word without
    // ":".
    return !first.isEmpty() && !first.contains(u':') && first != u"launchFromHelper";
}

int CommandLine::run(int argc, char *argv[])
{
    // The application and organisation names are set before any verb runs, since the settings a
    // verb opens are found by them.
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pendulo"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pendulo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PENDULO_VERSION));
    // Failures are reported as one line each; the program's own log stays quiet unless QT_LOGGING_RULES
    // asks for it.
    QLoggingCategory::setFilterRules(QStringLiteral("pendulo.*=false"));

    // Drops the program path; after takeFirst only the verb's own arguments remain, and with no
    // arguments the first word is empty and ends in the "is not a command" error.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString first = arguments.isEmpty() ? QString() : arguments.takeFirst();

    if (isVersion(first)) {
        CliStatus::print(QStringLiteral("pendulo %1\n").arg(QCoreApplication::applicationVersion()));
        return CliStatus::Success;
    }
    if (isHelp(first)) {
        // "pendulo help VERB" is "pendulo VERB --help".
        if (!arguments.isEmpty()) {
            // A word after help that is not a verb just gets the program help.
            if (const Verb *verb = verbNamed(arguments.constFirst()))
                return verb->run({QStringLiteral("--help")});
        }
        CliStatus::print(programHelp());
        return CliStatus::Success;
    }
    // Table verbs are tried before the completion verb, which is handed the full list of names to
    // filter.
    if (const Verb *verb = verbNamed(first))
        return verb->run(arguments);
    if (first == QLatin1StringView(CompletionCommand::Verb))
        return CompletionCommand::run(arguments, verbNames());
    // Both remaining cases are usage errors with status 2, told apart only by the leading dash.
    if (first.startsWith(u'-'))
        return CliStatus::fail(QString(),
                               QStringLiteral("unknown option '%1'; see 'pendulo --help'").arg(first),
                               CliStatus::UsageError);
    return CliStatus::fail(QString(),
                           QStringLiteral("'%1' is not a command; see 'pendulo --help'").arg(first),
                           CliStatus::UsageError);
}
