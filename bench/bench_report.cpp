#include "GeneratedStore.h"
#include "StoreGenerator.h"

#include "cli/ReportTable.h"
#include "cli/ReportTableWriter.h"
#include "core/entities/Activity.h"
#include "core/report/ReportQuery.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "core/time/PDDurationTransformer.h"
#include "platform/fakes/FakeClock.h"
#include "platform/linux/LocalTimeZone.h"
#include "reports/ReportPeriodControl.h"
#include "reports/ReportPeriodNavigation.h"
#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

// The report on the generated 100 000-activity store: the query for a week, a month and everything;
// the command line's table of everything (beside sqlite3 listing the same);
// filling the table model with all of it; the window opening on "All" and answering a search; and
// the re-query after one activity changed.
namespace {

const StoreGenerator::Parameters fullStore;

// A private copy of the generated store: the re-query benchmark writes to it.
using ReportStore = GeneratedStore;

ReportStore &reportStore()
{
    static ReportStore store(fullStore);
    return store;
}

ReportFilter filterFor(ReportPeriod period)
{
    ReportFilter filter;
    filter.bounds = reportPeriodBounds(period, reportStore().clock().now().date());
    return filter;
}

// Reads what the table shows of its first screen: 40 rows of every column.
void drawFirstScreen(const ReportTableModel &model)
{
    for (int row = 0; row < std::min(40, model.rowCount()); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.data(model.index(row, column)));
    }
}

void BM_ReportQuery(benchmark::State &state)
{
    const auto period = ReportPeriod(state.range(0));
    const ReportFilter filter = filterFor(period);
    qsizetype rows = 0;
    for (auto _ : state) {
        const ReportRows result = ReportQuery::rows(reportStore().context(), filter);
        rows = result.size();
        benchmark::DoNotOptimize(result.constData());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportQuery)
    ->ArgName("period")
    ->Arg(int(ReportPeriod::Week))
    ->Arg(int(ReportPeriod::Month))
    ->Arg(int(ReportPeriod::All))
    ->Unit(benchmark::kMillisecond);

// `pendulo report --period all` without process start and store opening: every row read, formatted and
// laid out as the text table (the text is counted, not printed).
void BM_ReportTableAll(benchmark::State &state)
{
    const ReportFilter filter = filterFor(ReportPeriod::All);
    const PDDurationTransformer durations(PDDurationTransformer::Formatted);
    qsizetype bytes = 0;
    for (auto _ : state) {
        ReportTableWriter table(durations, false);
        ReportQuery::forEachRow(reportStore().context(), filter,
                                [&table](const ReportRow &row) { table.addRow(row); });
        bytes = 0;
        table.writeTable([&bytes](QByteArrayView piece) { bytes += piece.size(); });
        benchmark::DoNotOptimize(ReportTable::totalLine(table.totalSeconds(), durations));
    }
    state.SetItemsProcessed(state.iterations() * fullStore.activities);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ReportTableAll)->Unit(benchmark::kMillisecond);

// sqlite3 listing the same columns of every activity in the same order, as its own process (start-up
// included): the yardstick of the report of everything.
void BM_Sqlite3ReportAll(benchmark::State &state)
{
    const QString query = QStringLiteral(
        "SELECT strftime('%m/%d/%Y %H:%M', a.time_from, 'unixepoch', 'localtime'),"
        " strftime('%m/%d/%Y %H:%M', a.time_to, 'unixepoch', 'localtime'),"
        " CAST(a.time_to AS INTEGER) - CAST(a.time_from AS INTEGER), p.name,"
        " (SELECT group_concat(t.name, ', ') FROM activity_task at JOIN task t ON t.id = at.task_id"
        "  WHERE at.activity_id = a.id), a.text, a.is_invoiced"
        " FROM activity a LEFT JOIN project p ON p.id = a.project_id ORDER BY a.time_from DESC, a.id DESC;");
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("sqlite3"),
                      {QStringLiteral("-readonly"), reportStore().storePath(), query});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
    state.SetItemsProcessed(state.iterations() * fullStore.activities);
}
BENCHMARK(BM_Sqlite3ReportAll)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows of "All" into the model and the first screen drawn.
void BM_ModelFillAll(benchmark::State &state)
{
    ReportTableModel model;
    const ReportFilter filter = filterFor(ReportPeriod::All);
    for (auto _ : state) {
        model.setRows(ReportQuery::rows(reportStore().context(), filter));
        drawFirstScreen(model);
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_ModelFillAll)->Unit(benchmark::kMillisecond);

// A new window (it opens on the week) switched to "All", until the first screen is drawn.
void BM_WindowOpenOnAll(benchmark::State &state)
{
    ReportStore &store = reportStore();
    for (auto _ : state) {
        ReportWindowController window(store.context(), store.settings(), store.clock());
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.periodControl()->segmentButton(ReportPeriodNavigation::AllSegment)->click();
        drawFirstScreen(*window.model());
        state.PauseTiming();
        if (window.model()->rowCount() != fullStore.activities)
            state.SkipWithError("not every activity listed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowOpenOnAll)->Unit(benchmark::kMillisecond);

// Typing a search text into the window on "All": one re-query.
void BM_WindowSearchAll(benchmark::State &state)
{
    ReportStore &store = reportStore();
    ReportWindowController window(store.context(), store.settings(), store.clock());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.periodControl()->segmentButton(ReportPeriodNavigation::AllSegment)->click();
    bool frequent = false;
    for (auto _ : state) {
        frequent = !frequent;
        window.searchField()->setText(frequent ? StoreGenerator::frequentWord() : QStringLiteral("e"));
        drawFirstScreen(*window.model());
    }
    state.counters["rows"] = double(window.model()->rowCount());
}
BENCHMARK(BM_WindowSearchAll)->Unit(benchmark::kMillisecond);

// One activity's text changed and saved through the window's context while it lists "All" (or the
// week): the save and the window's refresh of that row (the running activity's regular update is such
// a save).
void BM_RequeryAfterOneChange(benchmark::State &state)
{
    ReportStore &store = reportStore();
    ReportWindowController window(store.context(), store.settings(), store.clock());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    const int segment = int(state.range(0));
    window.periodControl()->segmentButton(segment)->click();
    window.tableView()->selectRow(0);
    Activity *activity = ReportQuery::activitiesOf(store.context(), {window.model()->rowAt(0)}).value(0);
    if (!activity) {
        state.SkipWithError("no activity listed");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        activity->setText(QStringLiteral("changed %1 @Bench").arg(++round));
        (void)store.context().save();
        QCoreApplication::processEvents(); // the deferred re-query
        drawFirstScreen(*window.model());
    }
    state.counters["rows"] = double(window.model()->rowCount());
}
BENCHMARK(BM_RequeryAfterOneChange)
    ->ArgName("segment")
    ->Arg(ReportPeriodNavigation::WeekSegment)
    ->Arg(ReportPeriodNavigation::AllSegment)
    ->Unit(benchmark::kMillisecond);

} // namespace

// Like the other benchmark programs (bench/support/BenchmarkMain), but with a widget application for
// the window, drawn off screen.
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
