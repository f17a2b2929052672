/*
 * Carries out the "report" verb. It checks the filter and duration options before opening the
 * session, then resolves the filter against the main context. It streams the matching rows into a
 * ReportTableWriter and prints either the table or "No activities.", followed by the total line.
 * Malformed options are usage errors, while a failure to open, resolve or query is reported as
 * Failure.
 */
#include "cli/ReportCommand.h"

#include "cli/ActivityFilterOptions.h"
#include "cli/CliSession.h"
#include "cli/CliStatus.h"
#include "cli/ReportTable.h"
#include "cli/ReportTableWriter.h"
#include "cli/VerbArguments.h"
#include "core/report/ReportQuery.h"
#include "core/time/PDDurationTransformer.h"

namespace {

const QString Verb = QStringLiteral("report");

// Maps the three names the option accepts onto PDDurationTransformer's formats by exact
// comparison. Any other text gives nullopt, which the caller turns into a usage error.
std::optional<int> durationFormatNamed(const QString &name)
{
    if (name == u"formatted")
        return PDDurationTransformer::Formatted;
    if (name == u"minutes")
        return PDDurationTransformer::Minutes;
    if (name == u"decimal")
        return PDDurationTransformer::DecimalHours;
    return std::nullopt;
}

} // namespace

int ReportCommand::run(const QStringList &arguments)
{
    VerbArguments verb(Verb, QStringLiteral("[options]"),
                       QStringLiteral("Lists the activities of a period, newest first, and their total "
                                      "duration. Without options: the current week."));
    ActivityFilterOptions filterOptions;
    filterOptions.addTo(verb.parser());
    const QCommandLineOption durationOption(
        QStringLiteral("duration-format"),
        QStringLiteral("Durations as hours:minutes:seconds (formatted), whole minutes (minutes) or decimal "
                       "hours (decimal). Default: the report window's setting."),
        QStringLiteral("formatted|minutes|decimal"));
    verb.parser().addOption(durationOption);
    const QCommandLineOption uidsOption(
        QStringLiteral("uids"),
        QStringLiteral(
            "Start each row with the activity's uid, which edit, delete, merge and invoice take."));
    verb.parser().addOption(uidsOption);
    verb.setHelpEpilogue(QStringLiteral(
        "An activity is listed when it overlaps the period. Several --project options list the activities\n"
        "of any of them; several --task options those with any of the tasks; both together, activities\n"
        "that match both. Invoiced activities are marked [Invoiced].\n"));

    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    if (const std::optional<int> status = verb.expectPositional(0, 0))
        return *status;

    QString error;
    // Options are read before the session exists, so malformed options fail without opening the
    // store.
    if (!filterOptions.read(verb.parser(), &error))
        return CliStatus::fail(Verb, error, CliStatus::UsageError);

    // Stays empty when --duration-format is not given, so the setting below is used.
    std::optional<int> chosenFormat;
    if (verb.parser().isSet(durationOption)) {
        chosenFormat = durationFormatNamed(verb.parser().value(durationOption));
        if (!chosenFormat)
            return CliStatus::fail(Verb,
                                   QStringLiteral("invalid --duration-format \"%1\" (use formatted, minutes "
                                                  "or decimal)")
                                       .arg(verb.parser().value(durationOption)),
                                   CliStatus::UsageError);
    }

    CliSession session;
    // Example: without the option, the report window's stored format decides how durations look.
    const int durationFormat = chosenFormat.value_or(session.settings().reportDurationFormat());
    Context *context = session.mainContext(&error);
    if (!context)
        return CliStatus::fail(Verb, error, CliStatus::Failure);
    ReportFilter filter;
    // Resolving needs the stored data, so its errors count as Failure and not as usage errors.
    if (!filterOptions.resolve(*context, &filter, &error))
        return CliStatus::fail(Verb, error, CliStatus::Failure);

    // Rows are formatted as they are read; only their text is kept until the column widths are known.
    const PDDurationTransformer durations(durationFormat);
    ReportTableWriter table(durations, verb.parser().isSet(uidsOption));
    PdError queryError;
    // Each row goes straight into the writer, which keeps only its cells' text, not the row.
    if (!ReportQuery::forEachRow(
            *context, filter, [&table](const ReportRow &row) { table.addRow(row); }, &queryError))
        return CliStatus::fail(Verb, queryError.description, CliStatus::Failure);

    // The total line is printed in both cases, so an empty report still shows its total.
    if (table.rowCount() > 0)
        table.writeTable([](QByteArrayView piece) { CliStatus::write(piece); });
    else
        CliStatus::write("No activities.\n");
    CliStatus::print(ReportTable::totalLine(table.totalSeconds(), durations));
    return CliStatus::Success;
}
