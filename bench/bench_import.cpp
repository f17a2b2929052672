/*
 * Times importing the generated store's activities, exported as XML, into an empty store in three
 * ways. ImportFiles, built once through a function-local static, copies the cached generated store
 * into its own temporary folder, exports every activity as XML, and has sqlite3 dump the schema
 * and INSERT statements, so the sqlite3 yardstick inserts the same rows. Both import benchmarks
 * read the XML into a fresh ImportStore and then call copyIntoNewStore, which copies it into a
 * store opened in that iteration's temporary folder.
 */
#include "BenchmarkMain.h"
#include "StoreGenerator.h"

#include "core/entities/Activity.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "export/ActivityExporter.h"
#include "export/ActivityFileImport.h"
#include "export/ActivityImporter.h"
#include "export/ActivityXMLReader.h"
#include "export/ExportFormatSettings.h"
#include "export/ImportStore.h"
#include "platform/fakes/FakeClock.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

// An import of the generated 100 000 activities, as an XML export, into an empty store: the way the
// command line reads it (a batch at a time into the temporary store, then the copy), the way the import
// window reads it, and, as the yardstick, the same rows inserted by sqlite3 in one transaction.
namespace {

// Default parameters; the count of activities is checked against every import result.
const StoreGenerator::Parameters fullStore;

// The exported XML of the generated store and an SQL script inserting its rows, made once.
class ImportFiles
{
public:
    ImportFiles()
    {
        // Fixed at one day past the end of the generated data.
        FakeClock clock(StoreGenerator::endOfData().addDays(1));
        const QString storePath = m_folder.filePath(QStringLiteral("source"));
        // Works on a copy in its own folder, which sqlite3 later reads.
        if (!StoreGenerator::copyCachedStore(fullStore, storePath))
            qFatal("Copying the generated store failed");
        {
            std::unique_ptr<ObjectStore> store = ObjectStore::open(storePath, clock).valueOr(nullptr);
            const QList<Activity *> activities =
                store->mainContext()
                    .fetch<Activity>({QString(), {}, QStringLiteral("time_from DESC, id")})
                    .value();
            const QString message = ActivityExporter::exportXML(activities, xmlPath(),
                                                                ExportFormatSettings::getDefaultXMLFormat());
            // A null message means success; any text aborts the program.
            if (!message.isNull())
                qFatal("Exporting failed: %s", qPrintable(message));
        }
        writeSqlScripts(storePath);
    }

    QString xmlPath() const { return m_folder.filePath(QStringLiteral("all.xml")); }
    QString schemaPath() const { return m_folder.filePath(QStringLiteral("schema.sql")); }
    QString insertsPath() const { return m_folder.filePath(QStringLiteral("inserts.sql")); }
    // Gives the sqlite3 benchmark database paths inside the same temporary folder.
    QString newPath(const QString &name) const { return m_folder.filePath(name); }

private:
    // Waits up to 120 s; a timeout or non-zero exit aborts with sqlite3's error output, otherwise
    // its standard output is returned.
    static QByteArray sqlite3(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("sqlite3"), arguments);
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            qFatal("sqlite3 failed: %s", process.readAllStandardError().constData());
        return process.readAllStandardOutput();
    }

    void writeSqlScripts(const QString &storePath) const
    {
        QFile schema(schemaPath());
        if (!schema.open(QIODevice::WriteOnly))
            qFatal("Cannot write the schema script");
        for (const QByteArray &line :
             sqlite3({QStringLiteral("-readonly"), storePath, QStringLiteral(".schema")}).split('\n')) {
            // sqlite_sequence is sqlite's internal table, created by sqlite itself, so its line
            // cannot be replayed as a statement.
            if (!line.contains("sqlite_sequence"))
                schema.write(line + '\n');
        }
        schema.write("PRAGMA journal_mode = WAL;\n");
        QFile inserts(insertsPath());
        if (!inserts.open(QIODevice::WriteOnly))
            qFatal("Cannot write the insert script");
        // BEGIN and COMMIT wrap every table's rows, so sqlite3 inserts them all in one
        // transaction.
        inserts.write("BEGIN;\n");
        for (const char *table : {"project", "task", "activity", "activity_task"}) {
            // ".mode insert" makes sqlite3 print each selected row as an INSERT statement into the
            // named table.
            inserts.write(sqlite3({QStringLiteral("-readonly"), storePath,
                                   QStringLiteral(".mode insert %1").arg(QLatin1StringView(table)),
                                   QStringLiteral("SELECT * FROM %1").arg(QLatin1StringView(table))}));
        }
        inserts.write("COMMIT;\n");
    }

    // Every path above is inside this folder, which is removed together with ImportFiles.
    QTemporaryDir m_folder;
};

ImportFiles &importFiles()
{
    static ImportFiles files;
    return files;
}

// Each call opens a new main store at folder/storedata and copies the whole import store; any
// count other than the full activity count fails the benchmark.
void copyIntoNewStore(benchmark::State &state, ObjectStore &importStore, FakeClock &clock,
                      const QString &folder)
{
    std::unique_ptr<ObjectStore> mainStore =
        ObjectStore::open(folder + QStringLiteral("/storedata"), clock).valueOr(nullptr);
    const ActivityImporter::Result result = ActivityImporter::importStore(importStore, *mainStore);
    if (!result.ok() || result.count != fullStore.activities)
        state.SkipWithError("copy failed");
}

// What `pendulo import` does: the file read a batch at a time into the temporary store, then copied.
void BM_ImportLikeCommand(benchmark::State &state)
{
    const QString xml = importFiles().xmlPath();
    FakeClock clock(StoreGenerator::endOfData().addDays(1));
    for (auto _ : state) {
        // A new folder per iteration; the main store inside it is closed when copyIntoNewStore
        // returns, before the folder is removed.
        QTemporaryDir folder;
        ImportStore importStore(clock);
        importStore.setRemoveFilesOnDestruction(true);
        // Makes the store exist before store() is used below.
        importStore.ensurePersistentStore();
        PdError error;
        // The dropped index names are kept so rebuildIndexes can recreate them after the last
        // batch; a non-empty result from it is treated as failure.
        const QStringList indexes = ImportStore::dropIndexesWhileEmpty(*importStore.store());
        // Each batch of batchSize records is upserted in its own new context; returning false
        // stops reading once an error has been recorded.
        ActivityXMLReader::readFileInBatches(xml, ActivityFileImport::batchSize, [&](const auto &batch) {
            std::unique_ptr<Context> context = importStore.store()->newContext(false);
            ActivityXMLReader::upsertRecords(batch, *context, &error);
            return !error.isError();
        });
        if (error || !ImportStore::rebuildIndexes(*importStore.store(), indexes).isEmpty())
            state.SkipWithError("reading failed");
        copyIntoNewStore(state, *importStore.store(), clock, folder.path());
    }
    state.SetItemsProcessed(state.iterations() * fullStore.activities);
}
BENCHMARK(BM_ImportLikeCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the import window does: the file read into its temporary store (with progress), then copied.
void BM_ImportLikeWindow(benchmark::State &state)
{
    const QString xml = importFiles().xmlPath();
    FakeClock clock(StoreGenerator::endOfData().addDays(1));
    for (auto _ : state) {
        QTemporaryDir folder;
        ImportStore importStore(clock);
        importStore.setRemoveFilesOnDestruction(true);
        importStore.ensurePersistentStore();
        const ActivityFileImport::Result read =
            ActivityFileImport::readIntoStore(xml, *importStore.store(), [](qint64, qint64) { return true; });
        if (!read.ok() || read.activities != fullStore.activities)
            state.SkipWithError("reading failed");
        copyIntoNewStore(state, *importStore.store(), clock, folder.path());
    }
    state.SetItemsProcessed(state.iterations() * fullStore.activities);
}
BENCHMARK(BM_ImportLikeWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The yardstick: the same rows of the four tables inserted by sqlite3 into an empty store of the same
// schema, in one transaction (its own process, start-up included).
void BM_Sqlite3BulkInsert(benchmark::State &state)
{
    ImportFiles &files = importFiles();
    // Numbers each iteration's database, bulk-1.db, bulk-2.db and so on, so no iteration reuses an
    // earlier one's rows.
    int run = 0;
    for (auto _ : state) {
        // Creating the schema is untimed, so only the insert script is measured.
        state.PauseTiming();
        const QString database = files.newPath(QStringLiteral("bulk-%1.db").arg(++run));
        QProcess schema;
        schema.setStandardInputFile(files.schemaPath());
        schema.start(QStringLiteral("sqlite3"), {database});
        // Uses waitForFinished's default timeout, and its result is not checked.
        schema.waitForFinished();
        state.ResumeTiming();
        QProcess process;
        process.setStandardInputFile(files.insertsPath());
        process.start(QStringLiteral("sqlite3"), {database});
        if (!process.waitForFinished(120000) || process.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
    state.SetItemsProcessed(state.iterations() * fullStore.activities);
}
BENCHMARK(BM_Sqlite3BulkInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

// Runs the benchmarks with the shared runBenchmarks entry point.
int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
