// pendulo-bench-store: writes the benchmarks' generated store (100 000 activities over the ten years
// before 2026 unless told otherwise) to a file, for whole-process comparisons (bench/compare).
//   pendulo-bench-store FILE [ACTIVITIES]
// FILE must not exist yet.

#include "StoreGenerator.h"
#include "platform/linux/LocalTimeZone.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    LocalTimeZone::pinProcessZone();
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    StoreGenerator::Parameters parameters;
    bool countOk = true;
    if (arguments.size() == 2)
        parameters.activities = arguments.at(1).toInt(&countOk);
    if (arguments.isEmpty() || arguments.size() > 2 || !countOk || parameters.activities < 0) {
        std::fputs("usage: pendulo-bench-store FILE [ACTIVITIES]\n", stderr);
        return 2;
    }
    QString message;
    if (!StoreGenerator::generate(parameters, arguments.at(0), &message)) {
        std::fprintf(stderr, "pendulo-bench-store: %s\n", qPrintable(message));
        return 1;
    }
    return 0;
}
