/*
 * Measures the report chart over the generated store: listed() queries a period's report rows
 * once, outside timing, and the two benchmarks then time either ReportChartData::aggregate alone
 * or aggregate followed by setData and paintChart into an off-screen image. All benchmarks and
 * writeShots share one ChartStore, built on first use. main pins the process time zone and picks
 * the offscreen Qt platform before the QApplication exists, writes the optional PNG shots, and
 * only then hands the arguments to the benchmark library.
 */
#include "GeneratedStore.h"
#include "StoreGenerator.h"

#include "core/report/ReportChartData.h"
#include "core/report/ReportQuery.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "platform/fakes/FakeClock.h"
#include "platform/linux/LocalTimeZone.h"
#include "reports/ReportChartView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

// The report's chart over the generated 100 000-activity store: the aggregation of the listed rows
// alone, and with the drawing of the chart off screen, for a month and for everything (the goal: within
// 200 ms). With PENDULO_CHART_SHOTS naming a folder, the two charts are also written there as PNG, to
// look at.
namespace {

// Default parameters, so ChartStore is built over the full generated store.
const StoreGenerator::Parameters fullStore;
// Used both for the timed drawing and for the shots, so the saved PNGs show what was measured.
const QSize chartSize(900, 640);

class ChartStore : public GeneratedStore
{
public:
    ChartStore()
        : GeneratedStore(fullStore)
    {}

    // Period bounds are taken from the store's own clock rather than the system clock.
    QDate today() { return clock().now().date(); }
};

ChartStore &chartStore()
{
    // Function-local static: built on the first call and then reused by every benchmark and by
    // writeShots.
    static ChartStore store;
    return store;
}

struct Listed
{
    ReportPeriod period;
    std::optional<ReportBounds> bounds;
    ReportRows rows;
};

Listed listed(ReportPeriod period)
{
    // The period and its bounds are kept beside the rows because aggregate must receive the same
    // period and bounds the rows were queried with.
    Listed result{period, reportPeriodBounds(period, chartStore().today()), {}};
    ReportFilter filter;
    filter.bounds = result.bounds;
    result.rows = ReportQuery::rows(chartStore().context(), filter);
    return result;
}

void BM_ChartAggregate(benchmark::State &state)
{
    // state.range(0) is the integer passed to Arg, cast back to a ReportPeriod; the query runs
    // once here, so only aggregation is timed.
    const Listed rows = listed(ReportPeriod(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ReportChartData::aggregate(rows.rows, rows.period, rows.bounds).totalSeconds);
    // Shows how many rows each period lists, which is what the timings scale with.
    state.counters["rows"] = double(rows.rows.size());
}
BENCHMARK(BM_ChartAggregate)
    ->ArgName("period")
    ->Arg(int(ReportPeriod::Month))
    ->Arg(int(ReportPeriod::All))
    ->Unit(benchmark::kMillisecond);

// What the window does when the list changes with the chart shown: aggregate, then draw.
void BM_ChartAggregateAndDraw(benchmark::State &state)
{
    const Listed rows = listed(ReportPeriod(state.range(0)));
    ReportChartView view;
    view.resize(chartSize);
    // The image is allocated once; each iteration's painter ends when it goes out of scope at the
    // end of the loop body, finishing that iteration's drawing.
    QImage image(chartSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.setData(ReportChartData::aggregate(rows.rows, rows.period, rows.bounds));
        QPainter painter(&image);
        view.paintChart(painter, image.rect());
    }
    state.counters["rows"] = double(rows.rows.size());
}
BENCHMARK(BM_ChartAggregateAndDraw)
    ->ArgName("period")
    ->Arg(int(ReportPeriod::Month))
    ->Arg(int(ReportPeriod::All))
    ->Unit(benchmark::kMillisecond);

void writeShots(const QString &folder)
{
    for (const auto &[period, name] :
         {std::pair{ReportPeriod::Month, "chart-month.png"}, std::pair{ReportPeriod::All, "chart-all.png"}}) {
        const Listed rows = listed(period);
        ReportChartView view;
        view.resize(chartSize);
        view.setData(ReportChartData::aggregate(rows.rows, rows.period, rows.bounds));
        // A failed save only warns, and the benchmarks still run.
        if (!view.saveAsPng(QDir(folder).filePath(QString::fromLatin1(name))))
            qWarning("Cannot write %s", name);
    }
}

} // namespace

int main(int argc, char **argv)
{
    LocalTimeZone::pinProcessZone();
    // Only set when unset, so a platform chosen in the environment wins; it has to be set before
    // QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Shots are written before benchmark::Initialize, independent of any benchmark filter.
    if (const QString shots = qEnvironmentVariable("PENDULO_CHART_SHOTS"); !shots.isEmpty())
        writeShots(shots);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it recognizes; anything left over is an error and ends the
    // program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
