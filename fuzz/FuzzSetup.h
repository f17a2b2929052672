#pragma once

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdlib>

// A Qt core application for the whole run (some readers need one) and quiet logging: a fuzzer prints
// only what it finds.
inline void setUpFuzzing()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *application = [] {
        setenv("TZ", "Europe/Berlin", 1);
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(application);
}
