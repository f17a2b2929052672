#include "FuzzSetup.h"

#include "core/entities/ActivityRules.h"
#include "export/ActivityXMLReader.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// The XML import reader over any bytes: no crash, no deep recursion, and every record it gives keeps
// the activity rules.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setUpFuzzing();
    const ActivityXMLReader::Result result = ActivityXMLReader::readData(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (const ActivityXMLReader::Record &record : result.records) {
        const QString uid = record.uid.isEmpty() ? QStringLiteral("new") : record.uid;
        if (!ActivityRules::violation(uid, record.timeFrom, record.timeTo).isNull())
            abort();
    }
    return 0;
}
