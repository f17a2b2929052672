#include "FuzzSetup.h"

#include "core/entities/ActivityRules.h"
#include "sync/SyncJson.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The month-file reader over any bytes: no crash; every activity it accepts keeps the activity rules and
// survives writing and reading again unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUpFuzzing();
    const SyncJson::MonthFile file = SyncJson::readMonthFile(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const SyncActivityRecord &record : file.activities) {
        if (!ActivityRules::violation(record.uid, record.timeFrom, record.timeTo).isNull())
            abort();
    }
    if (!file.ok())
        return 0;
    const SyncJson::MonthFile again = SyncJson::readMonthFile(SyncJson::monthFileJson(file.activities));
    if (!again.ok() || !again.skipped.isEmpty() || again.activities.size() != file.activities.size())
        abort();
    return 0;
}
