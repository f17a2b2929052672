#include "export/ActivityFileImport.h"
#include "export/ImportStore.h"
#include "platform/Logging.h"

#include "core/store/Context.h"
#include "core/store/ObjectStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The "activity" elements of the file, counted by their start tags ("<activity" not followed by "i", which
// would be "<activities"), so that the records read tell how far the reading is. 0 when the file cannot
// be read.
qint64 elementCount(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    static const QByteArray tag = QByteArrayLiteral("<activity");
    qint64 count = 0;
    QByteArray carried; // a tag cut at the end of a chunk
    while (true) {
        QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        chunk.prepend(carried);
        qsizetype at = 0;
        while ((at = chunk.indexOf(tag, at)) >= 0) {
            const qsizetype next = at + tag.size();
            if (next >= chunk.size())
                break;
            if (chunk.at(next) != 'i')
                ++count;
            at = next;
        }
        // A tag cut at the chunk's end (or its next character missing) is counted with the next chunk;
        // one counted here is longer than what is kept.
        carried = chunk.right(tag.size());
    }
    return count;
}

// Pendulo's XML is told by its first character alone, so a large export is not read twice.
bool startsLikeXml(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray head = file.read(4096);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    return head.trimmed().startsWith('<');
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

// Another tracker's file is read whole (such files are small next to an XML export), then stored a batch
// at a time like the XML.
ActivityFileImport::Result readForeignIntoStore(const QString &filePath, ObjectStore &importStore,
                                                const ActivityFileImport::Progress &progress,
                                                ForeignImport::Format format)
{
    ActivityFileImport::Result result;
    result.format = format;
    const ForeignImport::Result read = ForeignImport::readFile(filePath, format);
    if (!read.ok()) {
        result.status = ActivityXMLReader::Status::Unreadable;
        result.message = read.message;
        return result;
    }
    result.notCarried = read.notCarried;
    result.notCarriedExamples = read.notCarriedExamples;
    result.merged = read.merged;
    result.status =
        read.records.isEmpty() ? ActivityXMLReader::Status::NoActivities : ActivityXMLReader::Status::Ok;
    const qint64 total = read.records.size();
    PdError storeError;
    for (qsizetype first = 0; first < total; first += ActivityFileImport::batchSize) {
        if (progress && !progress(first, total)) {
            result.cancelled = true;
            break;
        }
        std::unique_ptr<Context> context = importStore.newContext(true);
        if (!context) {
            storeError = PdError::make(
                QStringLiteral("PDImportErrorDomain"), 2,
                QCoreApplication::translate("ActivityFileImport", "Cannot open the temporary import store."));
            break;
        }
        const QList<ActivityXMLReader::Record> batch = read.records.mid(first, ActivityFileImport::batchSize);
        // The reader already merged repeated uids within the file.
        ActivityXMLReader::upsertRecords(batch, *context, &storeError);
        result.activities += int(batch.size());
        if (storeError.isError())
            break;
    }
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

} // namespace

ActivityFileImport::Result ActivityFileImport::readIntoStore(const QString &filePath,
                                                             ObjectStore &importStore,
                                                             const Progress &progress,
                                                             ForeignImport::Format format)
{
    const QStringList deferredIndexes = ImportStore::dropIndexesWhileEmpty(importStore);
    Result result = readAnyIntoStore(filePath, importStore, progress, format);
    // A failed read has emptied the store already; the indexes come back either way.
    if (const QString failure = ImportStore::rebuildIndexes(importStore, deferredIndexes);
        !failure.isEmpty() && result.ok()) {
        result.status = ActivityXMLReader::Status::StoreFailed;
        result.message = failure;
        result.activities = 0;
        result.merged = 0;
        emptyStore(importStore);
    }
    return result;
}

ActivityFileImport::Result ActivityFileImport::readAnyIntoStore(const QString &filePath,
                                                                ObjectStore &importStore,
                                                                const Progress &progress,
                                                                ForeignImport::Format format)
{
    if (format == ForeignImport::Format::Unknown && !startsLikeXml(filePath))
        format = ForeignImport::detect(filePath);
    if (format != ForeignImport::Format::PenduloXml && format != ForeignImport::Format::Unknown)
        return readForeignIntoStore(filePath, importStore, progress, format);
    Result result;
    result.format = ForeignImport::Format::PenduloXml;
    const qint64 total = progress ? elementCount(filePath) : 0;
    qint64 read = 0;
    PdError storeError;
    // Into an empty store only the uids read before need looking up.
    std::optional<QSet<QString>> storedUids;
    if (importStore.mainContext().count(EntityType::Activity).valueOr(-1) == 0)
        storedUids.emplace();
    const ActivityXMLReader::Result reading = ActivityXMLReader::readFileInBatches(
        filePath, batchSize, [&](const QList<ActivityXMLReader::Record> &batch) {
            read += batch.size();
            if (progress && !progress(std::min(read, total), total)) {
                result.cancelled = true;
                return false;
            }
            // A context per batch: its objects go with it.
            std::unique_ptr<Context> context = importStore.newContext(true);
            if (!context) {
                storeError =
                    PdError::make(QStringLiteral("PDImportErrorDomain"), 2,
                                  QCoreApplication::translate("ActivityFileImport",
                                                              "Cannot open the temporary import store."));
                return false;
            }
            result.merged += ActivityXMLReader::upsertRecords(batch, *context, &storeError,
                                                              storedUids ? &*storedUids : nullptr);
            result.activities += int(batch.size());
            return !storeError.isError();
        });
    result.status = reading.status;
    result.message = reading.message;
    result.skipped = reading.skipped;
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
