/*
 * Shared entry point for the benchmarks: pins the process time zone, creates a QCoreApplication,
 * then runs Google Benchmark with the command-line arguments and returns 1 on unrecognised
 * arguments.
 */
#include "BenchmarkMain.h"

#include "platform/linux/LocalTimeZone.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

int runBenchmarks(int argc, char **argv)
{
    LocalTimeZone::pinProcessZone();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
