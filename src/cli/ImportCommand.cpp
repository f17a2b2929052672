/*
 * Carries out the "import" verb. It reads the whole file into a temporary import store first and
 * opens the main store only after that read succeeds. Pendulo XML, and files whose format could
 * not be told, go through readXml, which streams records in batches of BatchSize. Other trackers'
 * files go through readForeign, which reads them whole. Without --dry-run ActivityImporter copies
 * the import store into the main store and prints its result text plus the merge line. With
 * --dry-run the import store is queried for a report table, and countOverwriting splits the
 * activities into new and overwriting ones. Warnings go through CliStatus::fail with Success and
 * do not end the run.
 */
#include "cli/ImportCommand.h"

#include "cli/CliSession.h"
#include "cli/CliStatus.h"
#include "cli/ReportTable.h"
#include "cli/VerbArguments.h"
#include "core/entities/Activity.h"
#include "core/report/ReportQuery.h"
#include "core/store/Context.h"
#include "core/store/ForeignKeysSuspended.h"
#include "core/store/ObjectStore.h"
#include "core/time/PDDurationTransformer.h"
#include "export/ActivityImporter.h"
#include "export/ActivityXMLReader.h"
#include "export/ImportStore.h"
#include "export/foreign/ForeignImport.h"

#include <QDir>
#include <QSet>

namespace {

// Passed to every CliStatus::fail call so that each message names the verb.
const QString Verb = QStringLiteral("import");
// Activities read, stored and copied at a time: bounds the memory of a large import.
constexpr int BatchSize = 5000;

// The file's problem as one line, naming the file.
QString readProblem(const ActivityXMLReader::Result &result, const QString &filePath)
{
    // Native separators, so the path in the message reads as the platform writes it.
    const QString file = QDir::toNativeSeparators(filePath);
    // Ok and NoActivities are not problems and fall through to an empty string; readXml calls this
    // only for the other statuses.
    switch (result.status) {
    case ActivityXMLReader::Status::Unreadable:
        // The reader's own message is preferred; the generic line naming the file is only a
        // fallback when that message is empty.
        return result.message.isEmpty() ? QStringLiteral("cannot read %1").arg(file) : result.message;
    case ActivityXMLReader::Status::NotXml:
        return QStringLiteral("%1 is not an XML file (%2)").arg(file, result.message);
    case ActivityXMLReader::Status::EntitiesRejected:
    case ActivityXMLReader::Status::TooDeep:
        return QStringLiteral("%1: %2").arg(file, result.message);
    case ActivityXMLReader::Status::WrongRoot:
        return QStringLiteral("%1 is not an activities file (its root element is not \"activities\")")
            .arg(file);
    case ActivityXMLReader::Status::StoreFailed:
        return QStringLiteral("cannot make the temporary import store: %1").arg(result.message);
    case ActivityXMLReader::Status::NoActivities:
    case ActivityXMLReader::Status::Ok:
        break;
    }
    return {};
}

// How many of the activities overwrite an activity: one stored already, or one copied before them.
int countOverwriting(const QList<Activity *> &activities, Context &mainContext)
{
    // A uid counts once it is either in the main store or seen earlier in this list. Example: uids
    // A, B, A with only B stored gives 2, from B (stored) and the second A (copied). The first A
    // counts only if it is stored.
    int overwriting = 0;
    QSet<QString> copied;
    for (const Activity *activity : activities) {
        if (copied.contains(activity->uid()) || mainContext.activityWithUid(activity->uid()))
            ++overwriting;
        // Inserted after the check, so an activity is never counted as overwriting itself.
        copied.insert(activity->uid());
    }
    return overwriting;
}

// "warning: skipped 7 "activity" elements: uid A (line 3): it has no valid start; ...; and 2 more".
QString skippedWarning(const ActivityXMLReader::Result &result)
{
    // One element gives "element" and any other count gives "elements".
    QString text = QStringLiteral("warning: skipped %1 \"activity\" element%2: %3")
                       .arg(result.skipped)
                       .arg(result.skipped == 1 ? QString() : QStringLiteral("s"))
                       .arg(result.skippedElements.join(QStringLiteral("; ")));
    // The reader may describe fewer elements than it skipped. Example: 7 skipped with 5
    // descriptions appends "; and 2 more".
    const qsizetype undescribed = result.skipped - result.skippedElements.size();
    if (undescribed > 0)
        text += QStringLiteral("; and %1 more").arg(undescribed);
    return text;
}

// "warning: could not carry 2 entries: interval @1: it has no end (still running); ...".
QString notCarriedWarning(const ForeignImport::Result &result)
{
    // Chooses "entry" for one and "entries" otherwise, and lists the described examples the same
    // way skippedWarning does.
    QString text = QStringLiteral("warning: could not carry %1 entr%2: %3")
                       .arg(result.notCarried)
                       .arg(result.notCarried == 1 ? QStringLiteral("y") : QStringLiteral("ies"))
                       .arg(result.notCarriedExamples.join(QStringLiteral("; ")));
    // Entries beyond the described examples are only counted, e.g. 4 not carried with 2 examples
    // adds "; and 2 more".
    const qsizetype undescribed = result.notCarried - result.notCarriedExamples.size();
    if (undescribed > 0)
        text += QStringLiteral("; and %1 more").arg(undescribed);
    return text;
}

// Gives nothing for zero or a negative count, so the import output gains no line. Otherwise the
// line ends in a newline, because it follows the result text.
QString mergedLine(int merged)
{
    if (merged <= 0)
        return {};
    return QStringLiteral("Merged %1 element%2 by uid: the later element of a uid was kept\n")
        .arg(merged)
        .arg(merged == 1 ? QString() : QStringLiteral("s"));
}

// Reads an XML export into the import store a batch at a time; a status when that failed. The indexes
// the store's queries use are made only when `queried`: a copy into the main store reads it whole.
std::optional<int> readXml(const QString &filePath, ImportStore &importStore, bool queried, int *merged)
{
    // Holds the first storing failure of any batch; the batch callback reads it to report whether
    // the batch was stored.
    PdError insertError;
    // Indexes are dropped while the store is empty, so inserts do not maintain them; their names
    // are kept to rebuild them below.
    const QStringList deferredIndexes = ImportStore::dropIndexesWhileEmpty(*importStore.store());
    // Shared by every batch's upsertRecords call, so uids written by one batch are visible to the
    // later ones.
    QSet<QString> storedUids; // the import store is new
    // Reading writes activities, their projects and tasks and links between them, and deletes nothing.
    const ForeignKeysSuspended foreignKeys(importStore.store()->mainContext().database());
    ActivityXMLReader::Result read = ActivityXMLReader::readFileInBatches(
        filePath, BatchSize, [&](const QList<ActivityXMLReader::Record> &batch) {
            // A context per batch: its objects go with it.
            std::unique_ptr<Context> context = importStore.store()->newContext(false);
            *merged += ActivityXMLReader::upsertRecords(batch, *context, &insertError, &storedUids);
            return !insertError.isError();
        });
    // Indexes are rebuilt only for a dry run, which queries the store; an empty list is passed for
    // a copy. A rebuild failure becomes the error only when no storing error came first, so the
    // earliest cause is reported.
    if (const QString failure =
            ImportStore::rebuildIndexes(*importStore.store(), queried ? deferredIndexes : QStringList());
        !failure.isEmpty() && !insertError)
        insertError = PdError::make(QStringLiteral("PDImportErrorDomain"), 3, failure);
    // A storing failure is reported before any read status, so it takes precedence over a read
    // problem.
    if (insertError)
        return CliStatus::fail(Verb,
                               QStringLiteral("%1 holds activities that cannot be stored: %2")
                                   .arg(QDir::toNativeSeparators(filePath), insertError.description),
                               CliStatus::Failure);
    // NoActivities passes: an empty activities file is read without failure and imports nothing.
    if (read.status != ActivityXMLReader::Status::Ok &&
        read.status != ActivityXMLReader::Status::NoActivities)
        return CliStatus::fail(Verb, readProblem(read, filePath), CliStatus::Failure);
    // The returned status is ignored: the warning is printed and the import goes on.
    if (read.skipped > 0)
        CliStatus::fail(Verb, skippedWarning(read), CliStatus::Success);
    // No status means the caller continues with the import store filled.
    return std::nullopt;
}

// Reads another tracker's file into the import store; a status when that failed.
std::optional<int> readForeign(const QString &filePath, ForeignImport::Format format,
                               ImportStore &importStore, int *merged)
{
    // The format was chosen by the caller, either named with --from or detected from the content.
    const ForeignImport::Result read = ForeignImport::importActivitiesFromFile(filePath, importStore, format);
    if (!read.ok())
        return CliStatus::fail(Verb, read.message, CliStatus::Failure);
    // The file was read, but its activities could not be saved in the import store.
    if (read.saveError)
        return CliStatus::fail(Verb,
                               QStringLiteral("%1 holds activities that cannot be stored: %2")
                                   .arg(QDir::toNativeSeparators(filePath), read.saveError.description),
                               CliStatus::Failure);
    // As with skipped XML elements, the warning's status is dropped and the run continues.
    if (read.notCarried > 0)
        CliStatus::fail(Verb, notCarriedWarning(read), CliStatus::Success);
    *merged = read.merged;
    return std::nullopt;
}

} // namespace

// The steps run in order: parse the options, fix the format, fill the import store, open the main
// store, then either copy or preview. Each failing step returns its status at once.
int ImportCommand::run(const QStringList &arguments)
{
    VerbArguments verb(
        Verb, QStringLiteral("[options] FILE"),
        QStringLiteral("Imports the activities of an XML export or of another tracker's file: an "
                       "activity whose uid is stored already is overwritten, any other is added."));
    verb.parser().addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file to import."));
    const QCommandLineOption fromOption(
        QStringLiteral("from"),
        QStringLiteral("The file's format: %1 (told from the content when not given).")
            .arg(ForeignImport::formatNames().join(QStringLiteral(", "))),
        QStringLiteral("FORMAT"));
    verb.parser().addOption(fromOption);
    const QCommandLineOption dryRunOption(QStringLiteral("dry-run"),
                                          QStringLiteral("List what would be imported and change nothing."));
    verb.parser().addOption(dryRunOption);
    verb.setHelpEpilogue(QStringLiteral(
        "The file's root element is \"activities\" with one \"activity\" element per activity; its\n"
        "attributes uid, invoiced, from and to and its text are imported. Elements without a valid\n"
        "\"from\" or \"to\", shorter than a second or outside the years 1000 to 9999 are skipped (with a\n"
        "warning naming them). Of elements with the same uid the later one is imported.\n"
        "\n"
        "Other trackers: timewarrior (the JSON of \"timew export\"), toggl (Toggl Track's detailed\n"
        "report as CSV), hamster (Hamster's hamster.db), watson (Watson's frames file) and watson-log\n"
        "(the output of \"watson log --json\"). Their projects become \"@project\", their tags \"#tag\";\n"
        "entries still running or without valid times are left out with a warning naming them. Each\n"
        "entry's uid comes from its identity in the source, so importing a file again overwrites.\n"));

    // A status here means parsing already ended the run, for example with an error, so it is
    // returned unchanged.
    if (const std::optional<int> status = verb.parse(arguments))
        return *status;
    // Requires exactly one positional argument, the file.
    if (const std::optional<int> status = verb.expectPositional(1, 1))
        return *status;
    const QString filePath = verb.parser().positionalArguments().constFirst();
    const bool dryRun = verb.parser().isSet(dryRunOption);
    ForeignImport::Format format = ForeignImport::Format::Unknown;
    if (verb.parser().isSet(fromOption)) {
        format = ForeignImport::formatNamed(verb.parser().value(fromOption));
        // A --from name that is not known is a usage error, and the message lists the accepted
        // names.
        if (format == ForeignImport::Format::Unknown)
            return CliStatus::fail(Verb,
                                   QStringLiteral("unknown format \"%1\" (one of %2)")
                                       .arg(verb.parser().value(fromOption),
                                            ForeignImport::formatNames().join(QStringLiteral(", "))),
                                   CliStatus::UsageError);
    } else {
        // Without --from the format is told from the file's content; Unknown still goes to the XML
        // path, whose reading reports the problem.
        format = ForeignImport::detect(filePath);
    }
    // Pendulo's XML, and files of no known format (whose reading then says what is wrong), take the
    // batched XML path; other trackers' files are read whole.
    const bool xml = format == ForeignImport::Format::PenduloXml || format == ForeignImport::Format::Unknown;

    // The file is read completely into a temporary store, a batch at a time, before the store is touched.
    CliSession session;
    ImportStore importStore(session.clock());
    // The temporary files go when importStore is destroyed, which also covers every early return
    // below.
    importStore.setRemoveFilesOnDestruction(true);
    PdError storeError;
    if (!importStore.ensurePersistentStore(&storeError))
        return CliStatus::fail(
            Verb, QStringLiteral("cannot make the temporary import store: %1").arg(storeError.description),
            CliStatus::Failure);
    int merged = 0;
    if (xml) {
        // dryRun is passed as `queried`, because only the preview queries the import store and
        // needs its indexes.
        if (const std::optional<int> status = readXml(filePath, importStore, dryRun, &merged))
            return *status;
    } else if (const std::optional<int> status = readForeign(filePath, format, importStore, &merged)) {
        return *status;
    }

    QString error;
    // Opened only after the file was read without failure, so a bad file never reaches the main
    // store.
    ObjectStore *mainStore = session.store(&error);
    if (!mainStore)
        return CliStatus::fail(Verb, error, CliStatus::Failure);

    if (!dryRun) {
        const ActivityImporter::Result result =
            ActivityImporter::importStore(*importStore.store(), *mainStore);
        if (!result.ok())
            return CliStatus::fail(
                Verb,
                QStringLiteral("%1 %2").arg(ActivityImporter::resultText(result), result.error.description),
                CliStatus::Failure);
        // resultText has no trailing newline, so one is added before the merge line, which brings
        // its own.
        const QString output = ActivityImporter::resultText(result) + QLatin1Char('\n') + mergedLine(merged);
        CliStatus::print(output);
        return CliStatus::Success;
    }

    // The preview's list: every activity of the file, newest first.
    Context &importContext = *importStore.importManagedObjectContext();
    // One error object is shared by both queries and checked once after them.
    PdError queryError;
    const ReportRows rows = ReportQuery::rows(importContext, ReportFilter(), &queryError);
    const QList<Activity *> activities = ReportQuery::activitiesOf(importContext, rows, &queryError);
    if (queryError)
        return CliStatus::fail(Verb, queryError.description, CliStatus::Failure);

    // Overwriting is judged against the main store plus duplicates within the file.
    const int stored = countOverwriting(activities, *session.mainContext(&error));
    const PDDurationTransformer durations(session.settings().reportDurationFormat());
    QString output;
    // With no rows the table, heading included, is left out and only the summary line is printed.
    if (!rows.isEmpty())
        output += ReportTable::text(rows, durations);
    // Example: 10 activities of which 3 overwrite gives "Would import 10 activities (7 new, 3
    // overwriting stored ones)".
    output += QStringLiteral("Would import %1 activities (%2 new, %3 overwriting stored ones)\n")
                  .arg(activities.size())
                  .arg(activities.size() - stored)
                  .arg(stored);
    CliStatus::print(output);
    return CliStatus::Success;
}
