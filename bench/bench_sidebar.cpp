#include "GeneratedStore.h"
#include "StoreGenerator.h"

#include "core/report/ReportPeriod.h"
#include "core/report/ReportQuery.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "export/ActivityExporter.h"
#include "export/ActivityFileImport.h"
#include "export/ExportFormatSettings.h"
#include "export/ImportStore.h"
#include "platform/fakes/FakeClock.h"
#include "platform/linux/LocalTimeZone.h"
#include "reports/ReportSidebarItemsManager.h"
#include "reports/ReportSidebarModel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// The report sidebar on the generated store (100 000 activities, 50 projects, 200 tasks): filled for
// "All" and in edit mode, and filled again when the period changes with dynamic items; and the import
// preview reading an export of the whole store.
namespace {

const StoreGenerator::Parameters fullStore;

using SidebarStore = GeneratedStore;

SidebarStore &sidebarStore()
{
    static SidebarStore store(fullStore);
    return store;
}

qsizetype listed(ReportSidebarModel &model)
{
    return model.rowCount(model.groupIndex(ReportSidebarItemsManager::Projects)) +
           model.rowCount(model.groupIndex(ReportSidebarItemsManager::Tasks));
}

// Both lists fetched and shown, as the window does after a store change: "All" (range 0) or edit mode.
void BM_SidebarFill(benchmark::State &state)
{
    SidebarStore &store = sidebarStore();
    ReportSidebarItemsManager manager(store.context(), store.settings());
    ReportSidebarModel model(manager);
    if (state.range(0) == 1)
        manager.toggleEditMode();
    for (auto _ : state)
        manager.forceDataReload();
    state.counters["entries"] = double(listed(model));
}
BENCHMARK(BM_SidebarFill)->ArgName("editMode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Dynamic items: the period moves back and forth by one week or month near the end of the data.
void BM_SidebarPeriodChange(benchmark::State &state)
{
    SidebarStore &store = sidebarStore();
    ReportSidebarItemsManager manager(store.context(), store.settings());
    ReportSidebarModel model(manager);
    const auto period = ReportPeriod(state.range(0));
    const QDate last = StoreGenerator::endOfData().addDays(-3).date();
    const std::optional<ReportBounds> bounds[] = {
        reportPeriodBounds(period, last),
        reportPeriodBounds(period, period == ReportPeriod::Week ? last.addDays(-7) : last.addMonths(-1)),
    };
    int round = 0;
    for (auto _ : state)
        manager.filterItemsByDate(bounds[++round % 2]);
    state.counters["entries"] = double(listed(model));
}
BENCHMARK(BM_SidebarPeriodChange)
    ->ArgName("period")
    ->Arg(int(ReportPeriod::Week))
    ->Arg(int(ReportPeriod::Month))
    ->Unit(benchmark::kMillisecond);

// The whole store exported once to XML.
QString exportedFile()
{
    static const QString path = [] {
        SidebarStore &store = sidebarStore();
        const QString file = store.folder() + QStringLiteral("/all.xml");
        const QList<Activity *> activities = ReportQuery::activities(store.context(), ReportFilter());
        const QString message =
            ActivityExporter::exportActivities(activities, file, 1, ExportFormatSettings(store.settings()));
        if (!message.isNull())
            qFatal("Exporting failed: %s", qPrintable(message));
        return file;
    }();
    return path;
}

// What the preview does with a file: a new temporary store, the file read into it with progress, and
// the first query of the list (compare with `pendulo import --dry-run FILE`).
void BM_ImportPreviewRead(benchmark::State &state)
{
    const QString file = exportedFile();
    FakeClock clock(StoreGenerator::endOfData());
    int activities = 0;
    for (auto _ : state) {
        ImportStore importStore(clock);
        importStore.setRemoveFilesOnDestruction(true);
        if (!importStore.ensurePersistentStore())
            state.SkipWithError("no temporary store");
        qint64 steps = 0;
        const ActivityFileImport::Result result =
            ActivityFileImport::readIntoStore(file, *importStore.store(), [&steps](qint64, qint64) {
                ++steps;
                return true;
            });
        activities = result.activities;
        benchmark::DoNotOptimize(
            ReportQuery::rows(*importStore.importManagedObjectContext(), ReportFilter()));
    }
    state.counters["activities"] = activities;
}
BENCHMARK(BM_ImportPreviewRead)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    LocalTimeZone::pinProcessZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
