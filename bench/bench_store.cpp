/*
 * Benchmarks the object store on generated stores: opening it, one start, touch and stop cycle of
 * tracking, finding and creating projects among many, and report queries under several filters.
 * OpenStore gives each benchmark one store. The store is read in place from the shared cache, or
 * copied into a private temporary folder when the benchmark saves. It runs on a fake clock, and
 * the tracking controller is built only on first use. filterFor turns the Query value passed as
 * the benchmark argument into a ReportFilter, so one enum drives both report benchmarks.
 */
#include "BenchmarkMain.h"
#include "StoreGenerator.h"

#include "core/entities/Activity.h"
#include "core/entities/Project.h"
#include "core/report/ReportQuery.h"
#include "core/settings/PdSettings.h"
#include "core/store/ObjectStore.h"
#include "core/tracking/ActivityManager.h"
#include "platform/fakes/FakeClock.h"

#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace {

const StoreGenerator::Parameters fullStore;

// Few activities but 10 000 projects, so a project lookup works against a large project table;
// these parameters give a cache file of their own, separate from fullStore's.
StoreGenerator::Parameters manyProjects()
{
    StoreGenerator::Parameters parameters;
    parameters.activities = 1000;
    parameters.projects = 10000;
    return parameters;
}

// A store opened once per benchmark on the cached file (read-only use) or on a private copy.
class OpenStore
{
public:
    // With writable set, the cached file is copied first, so saves made by the benchmark never
    // reach the cache that other benchmarks and later runs reuse.
    explicit OpenStore(const StoreGenerator::Parameters &parameters, bool writable = false)
    {
        QString path = StoreGenerator::cachedStore(parameters);
        if (writable) {
            path = m_folder.filePath(QStringLiteral("storedata"));
            if (!StoreGenerator::copyCachedStore(parameters, path))
                qFatal("Copying the generated store failed");
        }
        PdError error;
        // The store runs on the member fake clock, so the time it sees is the one the benchmark
        // advances.
        m_store = ObjectStore::open(path, m_clock).valueReportingTo(&error);
        if (!m_store)
            qFatal("Opening the generated store failed: %s", qPrintable(error.description));
    }
    ObjectStore &store() { return *m_store; }
    // A tracking controller over the main context, with settings in a file of the store's folder.
    ActivityManager &manager()
    {
        // Built on first call, so read-only benchmarks never create the settings file or
        // controller; the settings file sits in the temporary folder and goes away with it.
        if (!m_manager) {
            m_settingsFile = std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("settings.ini")),
                                                         QSettings::IniFormat);
            m_settings = std::make_unique<PdSettings>(m_settingsFile.get());
            m_manager = std::make_unique<ActivityManager>(context(), *m_settings, m_clock);
        }
        return *m_manager;
    }
    Context &context() { return m_store->mainContext(); }
    FakeClock &clock() { return m_clock; }

private:
    // Declared first, so it is built before the constructor asks it for a path and destroyed last,
    // after the store, settings and controller that use files in it; the controller, declared
    // last, is destroyed before the settings and context it refers to.
    QTemporaryDir m_folder;
    // One day past the end of the generated data, so activities started by the benchmarks come
    // after every generated one.
    FakeClock m_clock{StoreGenerator::endOfData().addDays(1)};
    std::unique_ptr<ObjectStore> m_store;
    std::unique_ptr<QSettings> m_settingsFile;
    std::unique_ptr<PdSettings> m_settings;
    std::unique_ptr<ActivityManager> m_manager;
};

// Opening a generated store of state.range(0) activities: file checks, connection, main context. The
// cost should not grow with the store.
void BM_OpenStore(benchmark::State &state)
{
    StoreGenerator::Parameters parameters;
    parameters.activities = int(state.range(0));
    const QString path = StoreGenerator::cachedStore(parameters);
    for (auto _ : state) {
        PdError error;
        // The store is released at the end of each iteration, so closing it is timed along with
        // opening.
        auto store = ObjectStore::open(path).valueReportingTo(&error);
        if (!store) {
            state.SkipWithError(qPrintable(error.description));
            break;
        }
        benchmark::DoNotOptimize(store.get());
    }
}
BENCHMARK(BM_OpenStore)->ArgName("activities")->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

// Start, touch and stop an activity through the tracking controller, each step saved: a new activity
// from now to one second later, its end moved forward, then its end set.
void BM_StartTouchStop(benchmark::State &state)
{
    // Writable, since every round saves a new activity.
    OpenStore open(fullStore, true);
    ActivityManager &manager = open.manager();
    for (auto _ : state) {
        // A non-null result is taken as failure.
        if (!manager.startTrack(QStringLiteral("Write offer @Acme01 #sales01")).isNull()) {
            state.SkipWithError("start failed");
            break;
        }
        // Each round moves the clock by 60 s: the activity lasts 40 s, and the next one starts 20
        // s after it ends.
        open.clock().advanceSecs(30);
        manager.touchCurrentActivity();
        open.clock().advanceSecs(10);
        manager.stopTrack();
        // Stopping should leave nothing tracked and nothing unsaved in the main context.
        if (manager.isTracking() || open.context().hasChanges()) {
            state.SkipWithError("stop failed");
            break;
        }
        open.clock().advanceSecs(20);
    }
}
BENCHMARK(BM_StartTouchStop)->Unit(benchmark::kMillisecond);

// Find-or-create of an existing project among 10 000, in a fresh context each time (nothing cached).
void BM_FindProject(benchmark::State &state)
{
    // Read-only: found projects are never saved.
    OpenStore open(manyProjects());
    int index = 0;
    for (auto _ : state) {
        std::unique_ptr<Context> context = open.store().newContext(false);
        // The index steps by 7919 modulo 10 000, giving 7919, 5838 and then 3757, so lookups jump
        // around the table; upper-casing the name tests a case-insensitive match.
        const QString name = StoreGenerator::projectName((index += 7919) % 10000).toUpper();
        Project *project = open.manager().findProject(name, *context);
        // A found project must be an existing one; isInserted would mean findProject made a new
        // one.
        if (!project || project->isInserted()) {
            state.SkipWithError("the project was not found");
            break;
        }
        benchmark::DoNotOptimize(project);
    }
}
BENCHMARK(BM_FindProject)->Unit(benchmark::kMicrosecond);

// Find-or-create of a new project among 10 000, saved.
void BM_CreateProject(benchmark::State &state)
{
    // Writable, since every round saves a project.
    OpenStore open(manyProjects(), true);
    int index = 0;
    for (auto _ : state) {
        std::unique_ptr<Context> context = open.store().newContext(false);
        Project *project =
            open.manager().findProject(QStringLiteral("New project %1").arg(++index), *context);
        if (!context->save()) {
            state.SkipWithError("saving the project failed");
            break;
        }
        benchmark::DoNotOptimize(project);
    }
}
BENCHMARK(BM_CreateProject)->Unit(benchmark::kMicrosecond);

// Passed as the benchmark argument and cast back in filterFor.
enum Query
{
    LatestWeek,
    EarlierWeek,
    EarlierMonth,
    All,
    SearchAll,
    SearchAbsent,
    OneProject,
};

ReportFilter filterFor(Query which, Context &context)
{
    // Three days before the end of the data, and a date five years before that.
    const QDate latest = StoreGenerator::endOfData().date().addDays(-3);
    const QDate earlier = latest.addYears(-5);
    ReportFilter filter;
    switch (which) {
    case LatestWeek:
        filter.bounds = reportPeriodBounds(ReportPeriod::Week, latest);
        break;
    case EarlierWeek:
        filter.bounds = reportPeriodBounds(ReportPeriod::Week, earlier);
        break;
    case EarlierMonth:
        filter.bounds = reportPeriodBounds(ReportPeriod::Month, earlier);
        break;
    case All:
        // No bounds, search text or project: every activity.
        break;
    case SearchAll:
        filter.searchText = StoreGenerator::frequentWord();
        break;
    case SearchAbsent:
        filter.searchText = StoreGenerator::absentWord();
        break;
    case OneProject:
        // Looks up the generator's project at index 0 in the given context; the dereference
        // expects the store to hold it.
        filter.projectIds.insert(context.projectNamed(StoreGenerator::projectName(0))->objectId());
        break;
    }
    return filter;
}

// The report rows (plain values with project name and task string), newest first.
void BM_ReportRows(benchmark::State &state)
{
    OpenStore open(fullStore);
    // The filter is built once, outside the timed loop.
    const ReportFilter filter = filterFor(Query(state.range(0)), open.context());
    qsizetype rows = 0;
    for (auto _ : state) {
        PdError error;
        const ReportRows result = ReportQuery::rows(open.context(), filter, &error);
        if (error) {
            state.SkipWithError(qPrintable(error.description));
            break;
        }
        rows = result.size();
    }
    // The row count of the last iteration is reported so runs can be compared by size.
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportRows)
    ->ArgName("query")
    ->Arg(LatestWeek)
    ->Arg(EarlierWeek)
    ->Arg(EarlierMonth)
    ->Arg(All)
    ->Arg(SearchAll)
    ->Arg(SearchAbsent)
    ->Arg(OneProject)
    ->Unit(benchmark::kMillisecond);

// The same as activity objects of a fresh context (what the report window lists), with each
// activity's project and tasks read.
void BM_ReportActivities(benchmark::State &state)
{
    OpenStore open(fullStore);
    const ReportFilter filter = filterFor(Query(state.range(0)), open.context());
    qsizetype rows = 0;
    for (auto _ : state) {
        // A fresh context each round, so no activity objects carry over from the previous fetch.
        std::unique_ptr<Context> context = open.store().newContext(false);
        PdError error;
        const QList<Activity *> result = ReportQuery::activities(*context, filter, &error);
        if (error) {
            state.SkipWithError(qPrintable(error.description));
            break;
        }
        for (Activity *activity : result)
            benchmark::DoNotOptimize(activity->tasksStr());
        rows = result.size();
    }
    state.counters["rows"] = double(rows);
}
// Only three of the queries.
BENCHMARK(BM_ReportActivities)
    ->ArgName("query")
    ->Arg(LatestWeek)
    ->Arg(EarlierMonth)
    ->Arg(All)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
