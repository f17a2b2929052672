#include "FuzzSetup.h"

#include "sync/SyncJson.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The deleted-index reader over any bytes: no crash, and an index it reads has only valid dates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUpFuzzing();
    const SyncJson::DeletedIndex index = SyncJson::readDeletedIndex(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)),
        [](const QString &) {});
    for (const ActivityHashItem &entry : index.entries) {
        if (!entry.modifiedAt().isValid())
            abort();
    }
    return 0;
}
