/*
 * Implements the tracking verbs as thin clients of TrackingBus. Each verb builds a VerbArguments
 * with its usage and help, checks its positional arguments, then makes one bus call. Every path
 * that reaches the bus ends through TrackingBus::exitNow rather than returning, so these int
 * functions return only for help, usage errors and argument checks done here. status also formats
 * the answer as one line or as JSON, and exits with NotTracking (3) when nothing runs.
 */
#include "cli/TrackingCommand.h"

#include "cli/CliStatus.h"
#include "cli/TrackingBus.h"
#include "cli/VerbArguments.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

const QString SessionNote = QStringLiteral(
    "\nThe command is carried out by the desktop program over the session bus; the bus starts it\n"
    "(hidden) when it is not running.\n\nExit status: 0 done, 1 refused or failed, 2 the command line is "
    "wrong.\n");

// Parses the verb's arguments; nothing when the command should go on.
std::optional<int> parseVerb(VerbArguments &verb, const QStringList &arguments, qsizetype minPositional,
                             qsizetype maxPositional)
{
    // A status means help was shown or the command line was wrong; nothing means go on.
    if (const std::optional<int> status = verb.parse(arguments))
        return status;
    return verb.expectPositional(minPositional, maxPositional);
}

// Never returns: a failed call prints the error through CliStatus::fail and exits with its status,
// a successful one exits with Success.
[[noreturn]] void callAndReport(const QString &verb, const QString &method, const QVariantList &values = {})
{
    const TrackingBus::Reply reply = TrackingBus::call(method, values);
    if (reply.failed())
        TrackingBus::exitNow(CliStatus::fail(verb, reply.error, CliStatus::Failure));
    TrackingBus::exitNow(CliStatus::Success);
}

// A verb that sends its words, joined, as the activity text.
int sendText(const QString &verbName, const QString &method, const QString &description,
             const QStringList &arguments)
{
    VerbArguments verb(verbName, QStringLiteral("TEXT"), description);
    verb.parser().addPositionalArgument(QStringLiteral("TEXT"),
                                        QStringLiteral("The activity, e.g. \"Write offer @Acme #sales\"; "
                                                       "several words are joined with spaces."));
    verb.setHelpEpilogue(SessionNote);
    // At least one word, with no upper limit.
    if (const std::optional<int> status =
            parseVerb(verb, arguments, 1, std::numeric_limits<qsizetype>::max()))
        return *status;
    // `pendulo start Write offer` sends "Write offer"; words the shell keeps together keep their
    // inner spaces.
    const QString text = verb.parser().positionalArguments().join(QLatin1Char(' '));
    // Needs no return statement because callAndReport never returns.
    callAndReport(verbName, method, {text});
}

// A verb without arguments that calls one method.
int callPlain(const QString &verbName, const QString &method, const QString &description,
              const QStringList &arguments)
{
    VerbArguments verb(verbName, QString(), description);
    verb.setHelpEpilogue(SessionNote);
    if (const std::optional<int> status = parseVerb(verb, arguments, 0, 0))
        return *status;
    callAndReport(verbName, method);
}

} // namespace

QString TrackingCommand::statusLine(qint64 elapsedSecs, const QString &text)
{
    // Negative elapsed counts as 0, and seconds are cut to whole minutes: 3930 s is 65 min, giving
    // "01:05 …".
    const qint64 minutes = qMax<qint64>(0, elapsedSecs) / 60;
    // The width of 2 is a minimum, so 6000 minutes shows as "100:00", not truncated.
    return QStringLiteral("%1:%2 %3")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .arg(text);
}

int TrackingCommand::start(const QStringList &arguments)
{
    return sendText(QStringLiteral("start"), QStringLiteral("Start"), QStringLiteral("Starts tracking TEXT."),
                    arguments);
}

int TrackingCommand::update(const QStringList &arguments)
{
    return sendText(QStringLiteral("update"), QStringLiteral("Update"),
                    QStringLiteral("Replaces the running activity's text with TEXT."), arguments);
}

int TrackingCommand::stop(const QStringList &arguments)
{
    return callPlain(QStringLiteral("stop"), QStringLiteral("Stop"),
                     QStringLiteral("Ends the running activity (nothing happens when none runs)."),
                     arguments);
}

int TrackingCommand::toggle(const QStringList &arguments)
{
    return callPlain(
        QStringLiteral("toggle"), QStringLiteral("Toggle"),
        QStringLiteral("Stops tracking, or when nothing runs, resumes the most recent activity."), arguments);
}

int TrackingCommand::resume(const QStringList &arguments)
{
    const QString verbName = QStringLiteral("resume");
    VerbArguments verb(verbName, QStringLiteral("[N]"),
                       QStringLiteral("Starts a recent activity again, ending the running one."));
    verb.parser().addPositionalArgument(
        QStringLiteral("N"),
        QStringLiteral("Which recent activity, as the recent-activities menu lists them without the running "
                       "one: 1 (the default) is the most recent."));
    verb.setHelpEpilogue(SessionNote);
    if (const std::optional<int> status = parseVerb(verb, arguments, 0, 1))
        return *status;
    // Without N the most recent activity, 1, is resumed.
    int index = 1;
    if (!verb.parser().positionalArguments().isEmpty()) {
        bool ok = false;
        index = verb.parser().positionalArguments().constFirst().toInt(&ok);
        // "0", "-2" or "two" are refused as a usage error before any bus call.
        if (!ok || index < 1)
            return CliStatus::fail(verbName,
                                   QStringLiteral("N must be a whole number from 1, not \"%1\"")
                                       .arg(verb.parser().positionalArguments().constFirst()),
                                   CliStatus::UsageError);
    }
    callAndReport(verbName, QStringLiteral("Resume"), {index});
}

int TrackingCommand::status(const QStringList &arguments)
{
    const QString verbName = QStringLiteral("status");
    VerbArguments verb(
        verbName, QStringLiteral("[--json]"),
        QStringLiteral("Shows what is tracked as one line for status bars: \"01:05 Write offer "
                       "@Acme\" (hours:minutes, then the activity), or \"Not tracking\"."));
    const QCommandLineOption json(
        QStringLiteral("json"), QStringLiteral("One JSON object instead: tracking, activity, start, elapsed, "
                                               "and text, tooltip and class as waybar reads them."));
    verb.parser().addOption(json);
    verb.setHelpEpilogue(
        QStringLiteral("\nExit status: 0 tracking, 3 not tracking, 1 no answer from Pendulo, "
                       "2 the command line is wrong.\n"));
    if (const std::optional<int> status = parseVerb(verb, arguments, 0, 0))
        return *status;

    QString error;
    const std::optional<TrackingBus::Status> state = TrackingBus::status(&error);
    // No answer, or one without exactly four values, exits with Failure.
    if (!state)
        TrackingBus::exitNow(CliStatus::fail(verbName, error, CliStatus::Failure));
    const QString line =
        state->tracking ? statusLine(state->elapsed, state->text) : QStringLiteral("Not tracking");
    if (verb.parser().isSet(json)) {
        // Elapsed goes out as a number of seconds; text, tooltip and class carry the shapes waybar
        // reads.
        const QJsonObject object{
            {QStringLiteral("tracking"), state->tracking},
            {QStringLiteral("activity"), state->text},
            {QStringLiteral("start"), state->start},
            {QStringLiteral("elapsed"), state->elapsed},
            {QStringLiteral("text"), line},
            {QStringLiteral("tooltip"),
             state->tracking ? QStringLiteral("Tracking since %1: %2").arg(state->start, state->text) : line},
            {QStringLiteral("class"),
             state->tracking ? QStringLiteral("tracking") : QStringLiteral("stopped")},
        };
        CliStatus::print(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) +
                         QLatin1Char('\n'));
    } else {
        CliStatus::print(line + QLatin1Char('\n'));
    }
    // Exits 3 when nothing is tracked, with or without --json.
    TrackingBus::exitNow(state->tracking ? CliStatus::Success : NotTracking);
}

int TrackingCommand::show(const QStringList &arguments)
{
    const QString verbName = QStringLiteral("show");
    VerbArguments verb(
        verbName, QStringLiteral("[main|report|preferences]"),
        QStringLiteral("Brings a window of the desktop program forward; main is the default."));
    verb.parser().addPositionalArgument(QStringLiteral("WINDOW"),
                                        QStringLiteral("main, report or preferences."));
    verb.setHelpEpilogue(SessionNote);
    if (const std::optional<int> status = parseVerb(verb, arguments, 0, 1))
        return *status;
    // Without an argument the main window is shown.
    const QString window = verb.parser().positionalArguments().value(0, QStringLiteral("main"));
    static const QHash<QString, QString> methods = {
        {QStringLiteral("main"), QStringLiteral("ShowMainWindow")},
        {QStringLiteral("report"), QStringLiteral("ShowReport")},
        {QStringLiteral("preferences"), QStringLiteral("ShowPreferences")},
    };
    const auto method = methods.constFind(window);
    // The match is case-sensitive, so "Main" is an unknown window.
    if (method == methods.cend())
        return CliStatus::fail(
            verbName, QStringLiteral("unknown window \"%1\"; choose main, report or preferences").arg(window),
            CliStatus::UsageError);
    callAndReport(verbName, *method);
}
