/*
 * Writes the activities chosen by report filter options to a CSV or XML file. Arguments are
 * checked first, including whether the output's folder exists, before the store is opened; the
 * filter is then resolved against the main context. For CSV, ActivityExporter::exportCSV writes
 * straight from the query. For XML, the activities are first loaded through ReportQuery and the
 * list is passed to exportActivities. Both exporters report a null message on success.
 */
#include "cli/ExportCommand.h"

#include "cli/ActivityFilterOptions.h"
#include "cli/CliSession.h"
#include "cli/CliStatus.h"
#include "cli/VerbArguments.h"
#include "core/report/ReportQuery.h"
#include "export/ActivityExporter.h"
#include "export/ExportFormatSettings.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString Verb = QStringLiteral("export");

std::optional<int> exportFormatNamed(const QString &name)
{
    // Names are matched exactly, so "CSV" is rejected.
    if (name == u"csv")
        return ActivityExporter::CSV;
    if (name == u"xml")
        return ActivityExporter::XML;
    return std::nullopt;
}

// Why the file cannot be written, where that can be told before writing; empty otherwise.
QString outputProblem(const QFileInfo &output)
{
    // Checks only what the file system shows now: a path that names an existing folder, or a path
    // whose containing folder is missing.
    if (output.isDir())
        return QStringLiteral("%1 is a folder").arg(QDir::toNativeSeparators(output.filePath()));
    // absolutePath resolves a relative path against the current directory, so for "out/week.csv"
    // the folder out under it is checked.
    const QFileInfo folder(output.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("the folder %1 does not exist")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return {};
}

} // namespace

int ExportCommand::run(const QStringList &arguments)
{
    VerbArguments verb(Verb, QStringLiteral("--format csv|xml --output FILE [options]"),
                       QStringLiteral("Writes the activities a report with the same options would list "
                                      "(the current week by default) to a file, newest first."));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("CSV with the stored columns and separator, or XML with the stored fields. "
                       "Default: the format of the last export."),
        QStringLiteral("csv|xml"));
    const QCommandLineOption outputOption(QStringList{QStringLiteral("output"), QStringLiteral("o")},
                                          QStringLiteral("The file to write; it is replaced as a whole."),
                                          QStringLiteral("FILE"));
    verb.parser().addOptions({formatOption, outputOption});
    ActivityFilterOptions filterOptions;
    filterOptions.addTo(verb.parser());
    verb.setHelpEpilogue(QStringLiteral(
        "The CSV columns, the CSV separator and the added XML fields are the settings csv_row_format,\n"
        "csvFieldSeparator and xml_properties (see 'pendulo settings --help').\n"));

    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    // The verb takes no positional arguments.
    if (const std::optional<int> status = verb.expectPositional(0, 0))
        return *status;

    // Stays empty when --format is left out, so the stored default applies below.
    std::optional<int> format;
    if (verb.parser().isSet(formatOption)) {
        format = exportFormatNamed(verb.parser().value(formatOption));
        if (!format)
            return CliStatus::fail(Verb,
                                   QStringLiteral("invalid --format \"%1\" (use csv or xml)")
                                       .arg(verb.parser().value(formatOption)),
                                   CliStatus::UsageError);
    }
    const QString outputPath = verb.parser().value(outputOption);
    // value() is empty both when --output is missing and when it is given as an empty string;
    // either is a usage error.
    if (outputPath.isEmpty())
        return CliStatus::fail(Verb, QStringLiteral("missing --output FILE"), CliStatus::UsageError);
    QString error;
    if (!filterOptions.read(verb.parser(), &error))
        return CliStatus::fail(Verb, error, CliStatus::UsageError);

    const QFileInfo output(outputPath);
    const QString problem = outputProblem(output);
    if (!problem.isEmpty())
        return CliStatus::fail(
            Verb, QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(outputPath), problem),
            CliStatus::Failure);

    // The store is opened only after every argument and path check has passed.
    CliSession session;
    Context *context = session.mainContext(&error);
    if (!context)
        return CliStatus::fail(Verb, error, CliStatus::Failure);
    ReportFilter filter;
    if (!filterOptions.resolve(*context, &filter, &error))
        return CliStatus::fail(Verb, error, CliStatus::Failure);

    // An explicit --format wins; otherwise the settings' defaultActivityExportFormat is used.
    const int chosenFormat = format.value_or(session.settings().defaultActivityExportFormat());
    qsizetype exported = 0;
    QString message;
    if (chosenFormat == ActivityExporter::CSV) {
        // Written as the rows are read: no activity is loaded.
        const ExportFormatSettings &formats = session.exportFormats();
        PdError readError;
        message =
            ActivityExporter::exportCSV(*context, filter, output.absoluteFilePath(), formats.getCSVFormat(),
                                        formats.csvSeparator(), &exported, &readError);
        // A read error from the query is reported on its own, before the writer's message is
        // looked at.
        if (readError)
            return CliStatus::fail(Verb, readError.description, CliStatus::Failure);
    } else {
        PdError queryError;
        const QList<Activity *> activities = ReportQuery::activities(*context, filter, &queryError);
        if (queryError)
            return CliStatus::fail(Verb, queryError.description, CliStatus::Failure);
        message = ActivityExporter::exportActivities(activities, output.absoluteFilePath(), chosenFormat,
                                                     session.exportFormats());
        // Here the count is the size of the loaded list, whereas exportCSV fills exported itself.
        exported = activities.size();
    }
    // A null message means success; any other message, even an empty one, is a failure reported
    // with the output path.
    if (!message.isNull())
        return CliStatus::fail(Verb,
                               QStringLiteral("%1 (%2)").arg(message, QDir::toNativeSeparators(outputPath)),
                               CliStatus::Failure);
    CliStatus::print(QStringLiteral("Exported %1 activities to %2\n")
                         .arg(exported)
                         .arg(QDir::toNativeSeparators(outputPath)));
    return CliStatus::Success;
}
