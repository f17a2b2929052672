/*
 * Measures how the cost grows when one activity names thousands of distinct tasks, in two paths:
 * saving it into a fresh store, and reading it from XML. textWithTasks builds the same text for
 * both. The range from 2048 to 32768 in steps of four, together with Complexity(oN), lets the
 * library fit the timings to a linear curve.
 */
#include "BenchmarkMain.h"

#include "core/entities/Activity.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "export/ActivityXMLReader.h"
#include "platform/fakes/FakeClock.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

// One activity naming many distinct tasks: parsing its text, resolving every task and saving must grow
// linearly with the number of tasks (the time per task stays flat across the arguments).
namespace {

QString textWithTasks(qint64 count)
{
    QString text = QStringLiteral("Many tags @Acme");
    // Nine characters per task covers " #t" plus up to five digits, which is enough for the
    // largest index, 32767.
    text.reserve(count * 9);
    // For a count of 3 this appends " #t0 #t1 #t2".
    for (qint64 i = 0; i < count; ++i)
        text += QStringLiteral(" #t%1").arg(i);
    return text;
}

} // namespace

static void BM_SaveActivityWithManyTasks(benchmark::State &state)
{
    const QString text = textWithTasks(state.range(0));
    const QDateTime from(QDate(2016, 3, 5), QTime(9, 0));
    for (auto _ : state) {
        // The store is made with the clock paused, and each round gets an empty store, so every
        // task is new when the save runs.
        state.PauseTiming();
        QTemporaryDir folder;
        FakeClock clock;
        std::unique_ptr<ObjectStore> store =
            ObjectStore::open(folder.filePath(QStringLiteral("storedata")), clock).valueOr(nullptr);
        state.ResumeTiming();
        // Only inserting, setting the text, which is parsed for tasks, and saving are timed.
        Activity *activity = store->mainContext().insertActivity();
        activity->setText(text);
        activity->setTimeFrom(from);
        activity->setTimeTo(from.addSecs(3600));
        if (!store->mainContext().save())
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(activity->tasks().size());
    }
    state.SetComplexityN(state.range(0));
}
// One iteration per size, since every round builds a fresh store.
BENCHMARK(BM_SaveActivityWithManyTasks)
    ->Unit(benchmark::kMillisecond)
    ->RangeMultiplier(4)
    ->Range(1 << 11, 1 << 15)
    ->Iterations(1)
    ->Complexity(benchmark::oN);

static void BM_ReadXmlWithManyTasks(benchmark::State &state)
{
    // A single activity element, with the task text as its content, inside the root element.
    const QByteArray xml = "<activities><activity uid=\"A\" from=\"2016-03-05T09:00:00\" "
                           "to=\"2016-03-05T10:00:00\">" +
                           textWithTasks(state.range(0)).toUtf8() + "</activity></activities>";
    for (auto _ : state)
        benchmark::DoNotOptimize(ActivityXMLReader::readData(xml).records.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadXmlWithManyTasks)
    ->Unit(benchmark::kMillisecond)
    ->RangeMultiplier(4)
    ->Range(1 << 11, 1 << 15)
    ->Complexity(benchmark::oN);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
