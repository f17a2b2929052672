#include "export/ActivityFileImport.h"
#include "platform/Logging.h"

#include "core/store/Context.h"
#include "core/store/ObjectStore.h"

#include <QFile>
#include <QLoggingCategory>

#include <SQLiteCpp/Database.h>

#include <cstring>
#include <memory>

namespace {

// The lines of the file: exports put one activity on a line, so the line of the last element read
// tells how far the reading is. 0 when the file cannot be read.
qint64 lineCount(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    qint64 lines = 1;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (true) {
        const qint64 read = file.read(chunk.data(), chunk.size());
        if (read <= 0)
            break;
        const char *at = chunk.constData();
        const char *end = at + read;
        while ((at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at))))) {
            ++lines;
            ++at;
        }
    }
    return lines;
}

void emptyStore(ObjectStore &importStore)
{
    std::unique_ptr<Context> context = importStore.newContext(true);
    if (!context)
        return;
    try {
        context->database().exec(
            "BEGIN; DELETE FROM activity_task; DELETE FROM activity; DELETE FROM project; "
            "DELETE FROM task; COMMIT");
    } catch (const std::exception &e) {
        qCWarning(lcExport, "Emptying the import store failed: %s", e.what());
    }
}

} // namespace

ActivityFileImport::Result
ActivityFileImport::readIntoStore(const QString &filePath, ObjectStore &importStore, const Progress &progress)
{
    Result result;
    const qint64 lines = progress ? lineCount(filePath) : 0;
    // Files with everything on one line make no progress by lines.
    const qint64 total = lines > 1 ? lines : 0;
    PdError storeError;
    const ActivityXMLReader::Result read = ActivityXMLReader::readFileInBatches(
        filePath, batchSize, [&](const QList<ActivityXMLReader::Record> &batch) {
            if (progress && !progress(total > 0 ? batch.last().line : 0, total)) {
                result.cancelled = true;
                return false;
            }
            // A context per batch: its objects go with it.
            std::unique_ptr<Context> context = importStore.newContext(true);
            if (!context) {
                storeError = PdError::make(QStringLiteral("PDImportErrorDomain"), 2,
                                           QStringLiteral("Cannot open the temporary import store."));
                return false;
            }
            result.merged += ActivityXMLReader::upsertRecords(batch, *context, &storeError);
            result.activities += int(batch.size());
            return !storeError.isError();
        });
    result.status = read.status;
    result.message = read.message;
    result.skipped = read.skipped;
    result.activities -= result.merged;
    if (storeError) {
        result.status = ActivityXMLReader::Status::StoreFailed;
        result.message = storeError.description;
    }
    if (!result.ok()) {
        emptyStore(importStore);
        result.activities = 0;
    } else if (progress) {
        progress(total, total);
    }
    return result;
}
