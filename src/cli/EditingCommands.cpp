/*
 * Implements the editing verbs on top of VerbArguments and ActivityEditing. Each verb declares its
 * options, parses and checks the arguments, and reports usage errors before the store is opened.
 * Then runEditing opens the main context, builds an ActivityEditing for it and runs a lambda that
 * makes the change and fills in the success line. Date-times are read by parseDateTime and yes/no
 * values by parseYesNo. Uids come from positional arguments or, for invoice, from the rows a
 * report filter selects.
 */
#include "cli/EditingCommands.h"

#include "cli/ActivityFilterOptions.h"
#include "cli/CliSession.h"
#include "cli/CliStatus.h"
#include "cli/VerbArguments.h"
#include "core/report/ReportQuery.h"
#include "core/tracking/ActivityEditing.h"

#include <limits>
#include <optional>

namespace {

// Shown in the help of every date-time option and in the error for a malformed value.
const QString dateTimeForm = QStringLiteral("YYYY-MM-DD HH:MM[:SS]");
const QString uidsEpilogue = QStringLiteral("'pendulo report --uids' shows the uid of each activity.\n");

// A local date and time as "2016-03-14 09:30", "2016-03-14T09:30" or with seconds.
std::optional<QDateTime> parseDateTime(const QString &text)
{
    // Qt::ISODate needs a 'T' between date and time, so a space at that position is replaced:
    // "2016-03-14 09:30" becomes "2016-03-14T09:30".
    QString iso = text.trimmed();
    if (iso.size() > 10 && iso.at(10) == u' ')
        iso[10] = u'T';
    const QDateTime moment = QDateTime::fromString(iso, Qt::ISODate);
    // Rejects a date with no time ("2016-03-14" has 10 characters, fewer than the 16 of
    // "YYYY-MM-DDTHH:MM"). It also rejects text with a zone or offset such as "Z" or "+01:00",
    // whose timeSpec is not local time.
    if (!moment.isValid() || iso.size() < 16 || moment.timeSpec() != Qt::LocalTime)
        return std::nullopt;
    return moment;
}

// Only the exact lower-case words are accepted; "Yes" or " yes" give nothing, and the callers
// report a usage error.
std::optional<bool> parseYesNo(const QString &text)
{
    if (text == u"yes")
        return true;
    if (text == u"no")
        return false;
    return std::nullopt;
}

QCommandLineOption dateTimeOption(const QString &name, const QString &description)
{
    // For example, "Its start" becomes "Its start (YYYY-MM-DD HH:MM[:SS], local time).", and the
    // option takes a value named DATETIME.
    return QCommandLineOption(name, description + QStringLiteral(" (%1, local time).").arg(dateTimeForm),
                              QStringLiteral("DATETIME"));
}

// Reads an optional date-time option; false after reporting a malformed value.
bool readDateTime(VerbArguments &verb, const QCommandLineOption &option, std::optional<QDateTime> *value,
                  int *status)
{
    // An absent option is not an error and leaves value untouched.
    if (!verb.parser().isSet(option))
        return true;
    // status is written only on failure, so callers can chain two reads with || and return
    // whatever the failing read stored.
    const QString text = verb.parser().value(option);
    *value = parseDateTime(text);
    if (*value)
        return true;
    *status = CliStatus::fail(
        verb.verb(),
        QStringLiteral("invalid --%1 \"%2\" (use %3)").arg(option.names().constFirst(), text, dateTimeForm),
        CliStatus::UsageError);
    return false;
}

// Runs one editing operation on the user's store: the message of a failure, or the success line.
template <class Operation> int runEditing(const QString &verb, Operation operation)
{
    // The session is opened only after the caller has checked its arguments; a missing main
    // context ends the verb with the session's error.
    CliSession session;
    QString error;
    Context *context = session.mainContext(&error);
    if (!context)
        return CliStatus::fail(verb, error, CliStatus::Failure);
    ActivityEditing editing(*context, session.clock());
    QString done;
    // The operation gets the editing object, the context for any queries, and the place for its
    // success line. That line is printed only when the outcome is ok; otherwise the outcome's
    // message is reported.
    const ActivityEditing::Outcome outcome = operation(editing, *context, &done);
    if (!outcome.ok())
        return CliStatus::fail(verb, outcome.message, CliStatus::Failure);
    CliStatus::print(done + QLatin1Char('\n'));
    return CliStatus::Success;
}

QString activities(qsizetype count)
{
    // A count of 1 gives "1 activity", 3 gives "3 activities" and 0 gives "0 activities".
    return count == 1 ? QStringLiteral("1 activity") : QStringLiteral("%1 activities").arg(count);
}

} // namespace

namespace EditingCommands {

int add(const QStringList &arguments)
{
    VerbArguments verb(QStringLiteral("add"), QStringLiteral("--from DATETIME --to DATETIME TEXT"),
                       QStringLiteral("Adds an activity that was not tracked. Prints its uid."));
    const QCommandLineOption from = dateTimeOption(QStringLiteral("from"), QStringLiteral("Its start"));
    const QCommandLineOption to = dateTimeOption(QStringLiteral("to"), QStringLiteral("Its end"));
    // Its default of "no" means value() always has text, so the yes/no check below also runs when
    // the option is left out.
    const QCommandLineOption invoiced(QStringLiteral("invoiced"),
                                      QStringLiteral("Whether it is invoiced: yes or no (default)."),
                                      QStringLiteral("yes|no"), QStringLiteral("no"));
    verb.parser().addOptions({from, to, invoiced});
    verb.parser().addPositionalArgument(QStringLiteral("TEXT"),
                                        QStringLiteral("What was done, with @project and #task tags."));
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    if (const std::optional<int> status = verb.expectPositional(1, 1))
        return *status;
    // add needs both bounds, whereas edit accepts each one on its own.
    if (!verb.parser().isSet(from) || !verb.parser().isSet(to))
        return CliStatus::fail(verb.verb(), QStringLiteral("--from and --to are required"),
                               CliStatus::UsageError);
    int status = CliStatus::Success;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    // Because of ||, a malformed --from returns before --to is read; status holds the usage error
    // from whichever read failed.
    if (!readDateTime(verb, from, &start, &status) || !readDateTime(verb, to, &end, &status))
        return status;
    const std::optional<bool> isInvoiced = parseYesNo(verb.parser().value(invoiced));
    if (!isInvoiced)
        return CliStatus::fail(verb.verb(), QStringLiteral("--invoiced takes yes or no"),
                               CliStatus::UsageError);
    const QString text = verb.parser().positionalArguments().constFirst();
    // On success the first change is the added activity, and its uid alone is the printed line.
    return runEditing(verb.verb(), [&](ActivityEditing &editing, Context &, QString *done) {
        ActivityEditing::Outcome outcome = editing.add(text, *start, *end, *isInvoiced);
        if (outcome.ok())
            *done = outcome.changes.constFirst().uid();
        return outcome;
    });
}

int edit(const QStringList &arguments)
{
    VerbArguments verb(QStringLiteral("edit"), QStringLiteral("UID [options]"),
                       QStringLiteral("Changes the start, end, text or invoiced mark of an activity."));
    const QCommandLineOption from = dateTimeOption(QStringLiteral("from"), QStringLiteral("The new start"));
    const QCommandLineOption to = dateTimeOption(QStringLiteral("to"), QStringLiteral("The new end"));
    const QCommandLineOption text(QStringLiteral("text"), QStringLiteral("The new text."),
                                  QStringLiteral("TEXT"));
    const QCommandLineOption invoiced(QStringLiteral("invoiced"),
                                      QStringLiteral("Whether it is invoiced: yes or no."),
                                      QStringLiteral("yes|no"));
    verb.parser().addOptions({from, to, text, invoiced});
    verb.parser().addPositionalArgument(QStringLiteral("UID"), QStringLiteral("The activity to change."));
    verb.setHelpEpilogue(uidsEpilogue);
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    if (const std::optional<int> status = verb.expectPositional(1, 1))
        return *status;
    int status = CliStatus::Success;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    if (!readDateTime(verb, from, &start, &status) || !readDateTime(verb, to, &end, &status))
        return status;
    std::optional<bool> isInvoiced;
    if (verb.parser().isSet(invoiced)) {
        isInvoiced = parseYesNo(verb.parser().value(invoiced));
        if (!isInvoiced)
            return CliStatus::fail(verb.verb(), QStringLiteral("--invoiced takes yes or no"),
                                   CliStatus::UsageError);
    }
    const bool newText = verb.parser().isSet(text);
    // At least one of the four changes must be asked for; a uid alone is a usage error.
    if (!start && !end && !newText && !isInvoiced)
        return CliStatus::fail(verb.verb(), QStringLiteral("nothing to change; see 'pendulo edit --help'"),
                               CliStatus::UsageError);
    // The uid is trimmed and upper-cased before lookup, so " ab12 " is looked up as "AB12".
    const QString uid = verb.parser().positionalArguments().constFirst().trimmed().toUpper();
    return runEditing(verb.verb(), [&](ActivityEditing &editing, Context &, QString *done) {
        // The current state is copied and only the fields given on the command line are replaced;
        // value_or keeps the stored start, end and invoiced mark otherwise.
        const std::optional<ActivityState> original = editing.state(uid);
        if (!original)
            return ActivityEditing::Outcome{QStringLiteral("No activity has the uid %1").arg(uid), {}};
        ActivityState edited = *original;
        edited.timeFrom = start.value_or(edited.timeFrom);
        edited.timeTo = end.value_or(edited.timeTo);
        edited.invoiced = isInvoiced.value_or(edited.invoiced);
        if (newText)
            edited.text = verb.parser().value(text);
        *done = QStringLiteral("Saved %1").arg(uid);
        return editing.edit(*original, edited);
    });
}

int remove(const QStringList &arguments)
{
    VerbArguments verb(QStringLiteral("delete"), QStringLiteral("UID..."),
                       QStringLiteral("Deletes activities, here and, with the next sync, on your other "
                                      "computers."));
    verb.parser().addPositionalArgument(QStringLiteral("UID"), QStringLiteral("An activity to delete."));
    verb.setHelpEpilogue(uidsEpilogue);
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    // At least one uid, with no upper bound.
    if (const std::optional<int> status = verb.expectPositional(1, std::numeric_limits<qsizetype>::max()))
        return *status;
    const QStringList uids = verb.parser().positionalArguments();
    return runEditing(verb.verb(), [&](ActivityEditing &editing, Context &, QString *done) {
        // The count is the number of changes in the outcome, so it reflects what remove reports,
        // not how many uids were given.
        ActivityEditing::Outcome outcome = editing.remove(uids);
        *done = QStringLiteral("Deleted %1").arg(activities(outcome.changes.size()));
        return outcome;
    });
}

int merge(const QStringList &arguments)
{
    VerbArguments verb(
        QStringLiteral("merge"), QStringLiteral("[options] UID UID..."),
        QStringLiteral("Merges activities into the one that starts last: it keeps its end, "
                       "lasts as long as all of them\ntogether and takes their distinct texts, "
                       "newest first. The others are deleted."));
    // This option has no default: when it is left out, isInvoiced stays empty and merge decides,
    // which the help text ties to the activities agreeing.
    const QCommandLineOption invoiced(QStringLiteral("invoiced"),
                                      QStringLiteral("Whether the merged activity is invoiced: yes or no. "
                                                     "Needed when the activities disagree."),
                                      QStringLiteral("yes|no"));
    verb.parser().addOption(invoiced);
    verb.parser().addPositionalArgument(QStringLiteral("UID"), QStringLiteral("An activity to merge."));
    verb.setHelpEpilogue(uidsEpilogue);
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    // Merging needs at least two uids.
    if (const std::optional<int> status = verb.expectPositional(2, std::numeric_limits<qsizetype>::max()))
        return *status;
    std::optional<bool> isInvoiced;
    if (verb.parser().isSet(invoiced)) {
        isInvoiced = parseYesNo(verb.parser().value(invoiced));
        if (!isInvoiced)
            return CliStatus::fail(verb.verb(), QStringLiteral("--invoiced takes yes or no"),
                                   CliStatus::UsageError);
    }
    const QStringList uids = verb.parser().positionalArguments();
    return runEditing(verb.verb(), [&](ActivityEditing &editing, Context &, QString *done) {
        ActivityEditing::Outcome outcome = editing.merge(uids, isInvoiced);
        if (outcome.ok())
            *done = QStringLiteral("Merged %1 into %2")
                        .arg(activities(outcome.changes.size()), outcome.changes.constFirst().uid());
        return outcome;
    });
}

int invoice(const QStringList &arguments)
{
    VerbArguments verb(QStringLiteral("invoice"), QStringLiteral("[--undo] (UID... | report options)"),
                       QStringLiteral("Marks activities as invoiced, or with --undo as not invoiced: the "
                                      "ones named by uid, or the ones\nthe report options choose."));
    const QCommandLineOption undo(QStringLiteral("undo"), QStringLiteral("Mark them as not invoiced."));
    verb.parser().addOption(undo);
    ActivityFilterOptions filterOptions;
    filterOptions.addTo(verb.parser());
    verb.parser().addPositionalArgument(QStringLiteral("UID"), QStringLiteral("An activity to mark."));
    verb.setHelpEpilogue(uidsEpilogue);
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    // Not const: when no uids are given, the lambda fills this list from the report rows.
    QStringList uids = verb.parser().positionalArguments();
    // optionNames lists the options actually given; once --undo is removed, whatever remains are
    // report options.
    QStringList filterNames = verb.parser().optionNames();
    filterNames.removeAll(QStringLiteral("undo"));
    // Exactly one way of choosing must be used. `invoice --undo` alone has neither and `invoice
    // AB12 --period ...` has both; each is a usage error with its own message.
    if (uids.isEmpty() == filterNames.isEmpty())
        return CliStatus::fail(verb.verb(),
                               uids.isEmpty()
                                   ? QStringLiteral("name activities by uid or choose them with report "
                                                    "options such as --period; see 'pendulo invoice --help'")
                                   : QStringLiteral("give uids or report options, not both"),
                               CliStatus::UsageError);
    QString error;
    // The report options are read before the store is opened, so their usage errors come first;
    // they are resolved against the context only inside the lambda.
    if (!filterOptions.read(verb.parser(), &error))
        return CliStatus::fail(verb.verb(), error, CliStatus::UsageError);
    const bool invoiced = !verb.parser().isSet(undo);
    return runEditing(verb.verb(), [&](ActivityEditing &editing, Context &context, QString *done) {
        if (uids.isEmpty()) {
            ReportFilter filter;
            QString message;
            // Resolving needs the context, which is why the filter is built here rather than with
            // the other argument checks.
            if (!filterOptions.resolve(context, &filter, &message))
                return ActivityEditing::Outcome{message, {}};
            PdError queryError;
            const ReportRows rows = ReportQuery::rows(context, filter, &queryError);
            if (queryError)
                return ActivityEditing::Outcome{queryError.description, {}};
            for (const ReportRow &row : rows)
                uids.append(row.uid);
            // When the filter matches nothing, a default outcome with "No activities." is returned
            // and setInvoiced is not called.
            if (uids.isEmpty()) {
                *done = QStringLiteral("No activities.");
                return ActivityEditing::Outcome{};
            }
        }
        // The printed count comes from the changes setInvoiced reports.
        ActivityEditing::Outcome outcome = editing.setInvoiced(uids, invoiced);
        *done = QStringLiteral("Marked %1 as %2")
                    .arg(activities(outcome.changes.size()),
                         invoiced ? QStringLiteral("invoiced") : QStringLiteral("not invoiced"));
        return outcome;
    });
}

} // namespace EditingCommands
