#include "export/ActivityImporter.h"

#include "core/store/ActivityBulkCopy.h"
#include "core/store/ContextWriter.h"
#include "core/store/ForeignKeysSuspended.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "core/store/StoreErrors.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

// Lookups are made in batches of this many uids (well below SQLite's parameter limit).
constexpr qsizetype BatchSize = 500;

struct StoredByUid
{
    QHash<QString, Activity *> activities; // the first by row id
    QHash<QString, QList<DeletedActivity *>> tombstones;
    QSet<QString> failed; // uids whose lookup failed
};

QString placeholders(qsizetype count)
{
    QString text;
    text.reserve(count * 2);
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    return QStringLiteral("uid IN (%1)").arg(text);
}

StoredByUid lookUp(const QList<QString> &uids, Context &context)
{
    StoredByUid stored;
    for (qsizetype start = 0; start < uids.size(); start += BatchSize) {
        const QList<QString> batch = uids.mid(start, BatchSize);
        QVariantList arguments;
        arguments.reserve(batch.size());
        for (const QString &uid : batch)
            arguments.append(uid);
        const QString where = placeholders(batch.size());

        const PdResult<QList<Activity *>> activities =
            context.fetch<Activity>({where, arguments, QStringLiteral("id")});
        const PdResult<QList<DeletedActivity *>> tombstones =
            context.fetch<DeletedActivity>({where, arguments, QStringLiteral("id")});
        if (!activities || !tombstones) {
            for (const QString &uid : batch)
                stored.failed.insert(uid);
            continue;
        }
        for (Activity *activity : *activities) {
            if (!stored.activities.contains(activity->uid()))
                stored.activities.insert(activity->uid(), activity);
        }
        for (DeletedActivity *tombstone : *tombstones)
            stored.tombstones[tombstone->uid()].append(tombstone);
    }
    return stored;
}

// The uids of `uids` worth looking up. When the file brings many uids and the store holds few (an import
// into a new store), one pass over the stored uids rules out those the store does not hold; otherwise, or
// when that pass fails, all of them.
QList<QString> uidsToLookUp(const QList<QString> &uids, Context &context)
{
    const PdResult<qint64> activities = context.count(EntityType::Activity);
    const PdResult<qint64> tombstones = context.count(EntityType::DeletedActivity);
    if (!activities || !tombstones || *activities + *tombstones > 4 * uids.size())
        return uids;
    QSet<QString> stored;
    try {
        SQLite::Statement query(context.database(),
                                "SELECT uid FROM activity UNION SELECT uid FROM deleted_activity");
        while (query.executeStep())
            stored.insert(QString::fromUtf8(query.getColumn(0).getText()));
    } catch (const std::exception &) {
        return uids;
    }
    QList<QString> held;
    for (const QString &uid : uids) {
        if (stored.contains(uid))
            held.append(uid);
    }
    return held;
}

bool differsInCopiedValues(const Activity &stored, const Activity &copy)
{
    return stored.isInvoiced() != copy.isInvoiced() ||
           stored.timeFrom().toMSecsSinceEpoch() != copy.timeFrom().toMSecsSinceEpoch() ||
           stored.timeTo().toMSecsSinceEpoch() != copy.timeTo().toMSecsSinceEpoch() ||
           stored.text() != copy.text();
}

struct Copied
{
    int count = 0;       // distinct uids
    int overwritten = 0; // of those, stored in the main store already
};

// Copies the source activities into the context (not saved), overwriting those of `stored`.
Copied copyOver(const QList<Activity *> &source, Context &context, StoredByUid stored)
{
    QSet<QString> copied;
    Copied result;
    const QDateTime now = context.now();
    for (const Activity *activity : source) {
        const QString uid = activity->uid();
        if (stored.failed.contains(uid))
            continue;
        Activity *&target = stored.activities[uid];
        // A stored activity of the uid is overwritten; one this copy inserted is only copied again.
        if (target && !copied.contains(uid) && !target->objectId().isNull())
            ++result.overwritten;
        if (!target)
            target = context.insertActivity();
        else if (differsInCopiedValues(*target, *activity))
            // The sync carries an activity by its modification time: an overwrite is an edit.
            target->setModifiedAt(now);
        target->setUid(uid);
        target->setInvoiced(activity->isInvoiced());
        target->setTimeFrom(activity->timeFrom());
        target->setTimeTo(activity->timeTo());
        target->setText(activity->text());
        copied.insert(uid);
        // An activity deleted here comes back: its local tombstones go.
        for (DeletedActivity *tombstone : stored.tombstones.take(uid))
            context.deleteObject(tombstone);
    }
    result.count = int(copied.size());
    return result;
}

// Whether the store's activities may all be new ones: nothing stored under any uid.
enum class Stored
{
    Unknown,
    Nothing,
};

// Copies the source activities into the context (not saved). With Stored::Nothing the store holds no
// activity and no tombstone of these uids, so none is looked up.
Copied copyInto(const QList<Activity *> &source, Context &context, Stored stored = Stored::Unknown)
{
    QList<QString> uids;
    if (stored == Stored::Unknown) {
        QSet<QString> seen;
        for (const Activity *activity : source) {
            if (!seen.contains(activity->uid())) {
                seen.insert(activity->uid());
                uids.append(activity->uid());
            }
        }
        uids = uidsToLookUp(uids, context);
    }
    return copyOver(source, context, lookUp(uids, context));
}

bool holdsNoActivities(Context &context)
{
    return context.count(EntityType::Activity).valueOr(-1) == 0 &&
           context.count(EntityType::DeletedActivity).valueOr(-1) == 0;
}

// Into a store without activities and tombstones, the activities and their task links are inserted
// without their indexes, which are made once at the end from all rows: much cheaper than inserting every
// row into every index. Answers the statements that make them again (none when the store holds anything).
// Inside the caller's transaction, so a rollback keeps them.
QStringList dropIndexesOfEmptyStore(Context &context)
{
    if (!holdsNoActivities(context))
        return {};
    return ContextWriter::dropActivityIndexes(context.database());
}

PdError saveFailure(const PdError &saveError)
{
    return saveError.isError()
               ? saveError
               : PdError::make(QStringLiteral("PDImportErrorDomain"), 3,
                               QCoreApplication::translate("ActivityImporter",
                                                           "The imported activities could not be saved."));
}

PdError noContext()
{
    return PdError::make(
        QStringLiteral("PDImportErrorDomain"), 2,
        QCoreApplication::translate("ActivityImporter", "Cannot open a context of the main store."));
}

} // namespace

ActivityImporter::Result ActivityImporter::importActivities(const QList<Activity *> &source,
                                                            ObjectStore &mainStore)
{
    Result result;
    std::unique_ptr<Context> context = mainStore.newContext(false);
    if (!context) {
        result.error = noContext();
        return result;
    }
    const Copied copied = copyInto(source, *context);
    result.count = copied.count;
    result.overwritten = copied.overwritten;
    if (const PdResult<void> saved = context->save(); !saved) {
        context->rollback();
        result.error = saveFailure(saved.error());
    }
    return result;
}

namespace {

PdError transactionFailure(const ObjectStore &mainStore, const std::exception &e)
{
    return saveFailure(PdError::make(
        StoreErrors::domain, StoreErrors::codeFor(e, StoreErrors::SaveFailed),
        QCoreApplication::translate("ActivityImporter", "The changes could not be saved to “%1”: %2")
            .arg(mainStore.filePath(), QString::fromUtf8(e.what()))));
}

bool isCopyableInBulk(const ActivityBulkCopy &bulkCopy)
{
    try {
        return bulkCopy.sourceIsCopyable();
    } catch (const std::exception &e) {
        qCWarning(lcExport, "Checking the import store failed: %s", e.what());
        return false;
    }
}

void rollBackQuietly(SQLite::Database &database)
{
    try {
        database.exec("ROLLBACK");
    } catch (const std::exception &) {
        // No transaction was left open.
    }
}

// Copies the import store object by object, a batch at a time, into the main store's open transaction.
void copyInBatches(ObjectStore &importStore, ObjectStore &mainStore, int batchSize, Stored stored,
                   ActivityImporter::Result &result)
{
    qint64 lastRowId = 0;
    while (result.ok()) {
        // Fresh contexts per batch: their objects go with them, so memory stays bounded.
        std::unique_ptr<Context> source = importStore.newContext(false);
        std::unique_ptr<Context> target = mainStore.newContext(false);
        if (!source || !target) {
            result.error = noContext();
            return;
        }
        const PdResult<QList<Activity *>> fetched =
            source->fetch<Activity>({QStringLiteral("id > ?"), {lastRowId}, QStringLiteral("id"), batchSize});
        if (!fetched) {
            result.error = fetched.error();
            return;
        }
        const QList<Activity *> &batch = *fetched;
        if (batch.isEmpty())
            return;
        lastRowId = batch.last()->objectId().rowId;
        const Copied copied = copyInto(batch, *target, stored);
        result.count += copied.count;
        result.overwritten += copied.overwritten;
        if (const PdResult<void> saved = target->save(); !saved) {
            target->rollback();
            result.error = saveFailure(saved.error());
        }
    }
}

} // namespace

ActivityImporter::Result ActivityImporter::importStore(ObjectStore &importStore, ObjectStore &mainStore,
                                                       int batchSize)
{
    Result result;
    if (const PdError refusal = mainStore.writeRefusal()) {
        result.error = saveFailure(refusal);
        return result;
    }
    std::unique_ptr<Context> bulkTarget = mainStore.newContext(false);
    if (!bulkTarget) {
        result.error = noContext();
        return result;
    }
    // Attached before the transaction begins (SQLite allows no ATTACH inside one); detached at the end.
    ActivityBulkCopy bulkCopy(*bulkTarget, importStore.filePath());
    SQLite::Database &database = mainStore.mainContext().database();
    const bool bulk =
        bulkCopy.isAttached() && holdsNoActivities(mainStore.mainContext()) && isCopyableInBulk(bulkCopy);
    // The bulk copy refers only to rows it makes or finds itself and deletes nothing. Should another
    // program fill the store meanwhile, the copy by objects below runs without the checks too: it
    // deletes only tombstones, which nothing refers to.
    ForeignKeysSuspended foreignKeys(database, bulk);
    try {
        database.exec("BEGIN IMMEDIATE");
    } catch (const std::exception &e) {
        result.error = transactionFailure(mainStore, e);
        return result;
    }
    SaveNotification bulkWritten;
    QStringList indexes;
    try {
        // The uids of the import store are distinct, so an empty store never holds any of them.
        indexes = dropIndexesOfEmptyStore(mainStore.mainContext());
        if (bulk && !indexes.isEmpty())
            result.count = bulkCopy.copy(bulkWritten);
        else
            copyInBatches(importStore, mainStore, batchSize,
                          indexes.isEmpty() ? Stored::Unknown : Stored::Nothing, result);
        if (result.ok()) {
            for (const QString &index : std::as_const(indexes))
                database.exec(index.toStdString());
        }
    } catch (const std::exception &e) {
        result.error = transactionFailure(mainStore, e);
    }
    try {
        database.exec(result.ok() ? "COMMIT" : "ROLLBACK");
    } catch (const std::exception &e) {
        if (result.ok()) {
            result.error = transactionFailure(mainStore, e);
            rollBackQuietly(database);
        }
    }
    if (result.ok())
        bulkTarget->announceWritten(bulkWritten);
    return result;
}

QString ActivityImporter::resultText(const Result &result)
{
    return result.ok() ? QStringLiteral("Imported %1 activities").arg(result.count) : FailureText;
}
