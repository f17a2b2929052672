#include "FuzzSetup.h"

#include "core/entities/ActivityComponents.h"
#include "core/tracking/ActivityParser.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The activity text parser over any UTF-8 (or not) text: projects and tasks are found without a crash,
// and every task name it gives is part of the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUpFuzzing();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ActivityComponents components = ActivityParser::defaultParser().componentsFromText(text);
    for (const QString &task : components.tasks()) {
        if (!text.contains(task))
            abort();
    }
    if (components.project() && !text.contains(*components.project()))
        abort();
    return 0;
}
