/*
 * Converts between the sync folder's JSON and the store's records in both directions. Month files
 * are read element by element: readElement runs its checks in a fixed order and fills a
 * SyncActivityRecord, and readMonthFile keeps the accepted records plus one message for each
 * rejected element. The deleted index is read all or nothing, so one bad entry leaves no entries
 * at all. The writers build compact arrays from the same key constants the readers use. readFile
 * and writeFile do the file input and output, under a size cap and with atomic replacement.
 */
#include "sync/SyncJson.h"

#include "core/entities/Activity.h"
#include "core/entities/ActivityRules.h"
#include "core/entities/DeletedActivity.h"
#include "core/storage/PrivateFiles.h"
#include "core/time/DateHelpers.h"
#include "sync/SyncDate.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cmath>

namespace {

// Readers and writers share these keys, so a file written here reads back with the same field
// names.
const QString keyUid = QStringLiteral("uid");
const QString keyText = QStringLiteral("text");
const QString keyTimeFrom = QStringLiteral("time_from");
const QString keyTimeTo = QStringLiteral("time_to");
const QString keyCreatedAt = QStringLiteral("created_at");
const QString keyModifiedAt = QStringLiteral("modified_at");
const QString keyInvoiced = QStringLiteral("is_invoiced");
const QString keyDeletedAt = QStringLiteral("deleted_at");

// The checks of one element in their order; an empty result accepts it.
QString readElement(const QJsonValue &value, SyncActivityRecord &record)
{
    // The first failing check decides the message. The four time fields are only type-checked here
    // (numbered 1 to 4) and are parsed later. Fields already set in record when a check fails stay
    // there, and the caller drops the record.
    if (!value.isObject())
        return QCoreApplication::translate("SyncJson", "Invalid json file content!");
    const QJsonObject object = value.toObject();
    const QJsonValue timeFrom = object.value(keyTimeFrom);
    const QJsonValue timeTo = object.value(keyTimeTo);
    const QJsonValue createdAt = object.value(keyCreatedAt);
    const QJsonValue modifiedAt = object.value(keyModifiedAt);
    if (!timeFrom.isString())
        return QCoreApplication::translate("SyncJson", "Invalid data for activity(1)!");
    if (!timeTo.isString())
        return QCoreApplication::translate("SyncJson", "Invalid data for activity(2)!");
    if (!createdAt.isString())
        return QCoreApplication::translate("SyncJson", "Invalid data for activity(3)!");
    if (!modifiedAt.isString())
        return QCoreApplication::translate("SyncJson", "Invalid data for activity(4)!");
    const QJsonValue uid = object.value(keyUid);
    // A uid that is missing, is not a string, or is an empty string fails here.
    if (!uid.isString() || uid.toString().isEmpty())
        return QCoreApplication::translate("SyncJson", "No UID for activity!");
    record.uid = uid.toString();
    record.timeFrom = SyncDate::fromString(timeFrom.toString());
    if (!record.timeFrom.isValid())
        return QCoreApplication::translate("SyncJson", "No start time for activity!");
    record.timeTo = SyncDate::fromString(timeTo.toString());
    if (!record.timeTo.isValid())
        return QCoreApplication::translate("SyncJson", "No end time for activity!");
    // Only a start after the end fails, so an activity whose start equals its end passes.
    if (DateHelpers::compareBySeconds(record.timeFrom, record.timeTo) > 0)
        return QCoreApplication::translate("SyncJson", "Start time for activity is greater than end time");
    const QString broken = ActivityRules::violation(record.uid, record.timeFrom, record.timeTo);
    // violation reports a broken rule as a non-null string, so even an empty non-null string
    // rejects the element.
    if (!broken.isNull())
        return QCoreApplication::translate("SyncJson", "Invalid activity: %1").arg(broken);
    record.createdAt = SyncDate::fromString(createdAt.toString());
    if (!record.createdAt.isValid())
        return QCoreApplication::translate("SyncJson", "No 'created at' time for activity!");
    record.modifiedAt = SyncDate::fromString(modifiedAt.toString());
    if (!record.modifiedAt.isValid())
        return QCoreApplication::translate("SyncJson", "No 'modified at' time for activity!");
    // Any text: stores in use may hold an empty one. A missing text is an empty one.
    const QJsonValue text = object.value(keyText);
    // A string, a missing key and JSON null pass, and toString turns the last two into an empty
    // text. A number, bool, array or object fails.
    if (!text.isString() && !text.isUndefined() && !text.isNull())
        return QCoreApplication::translate("SyncJson", "No text for activity!");
    record.text = text.toString();
    const QJsonValue invoiced = object.value(keyInvoiced);
    if (!invoiced.isBool() && !invoiced.isDouble())
        return QCoreApplication::translate("SyncJson", "Invalid invoiced value for activity!");
    // A number is truncated toward zero before the 0/1 check. For example, 1.7 becomes 1 and
    // counts as invoiced; 0.4 and -0.5 become 0 and count as not invoiced; 2 is rejected.
    const double number =
        invoiced.isBool() ? (invoiced.toBool() ? 1.0 : 0.0) : std::trunc(invoiced.toDouble());
    if (number != 0.0 && number != 1.0)
        return QCoreApplication::translate("SyncJson", "Invalid invoiced value for activity (0/1)!");
    record.isInvoiced = number == 1.0;
    return {};
}

// Renders a value for a log line: strings as they stand, missing or null as "(null)", anything
// else as compact JSON. A scalar cannot be the root of a QJsonDocument, so it is wrapped in a
// one-element array and the brackets are cut off: 5 becomes "[5]" and then "5".
QString orNull(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return QStringLiteral("(null)");
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

QJsonObject activityObject(const SyncActivityRecord &record)
{
    // Invoiced is written as a JSON bool, one of the two forms readElement accepts.
    return QJsonObject{{keyUid, record.uid},
                       {keyText, record.text},
                       {keyTimeFrom, SyncDate::toString(record.timeFrom)},
                       {keyTimeTo, SyncDate::toString(record.timeTo)},
                       {keyCreatedAt, SyncDate::toString(record.createdAt)},
                       {keyModifiedAt, SyncDate::toString(record.modifiedAt)},
                       {keyInvoiced, record.isInvoiced}};
}

} // namespace

SyncJson::MonthFile SyncJson::readMonthFile(const QByteArray &json)
{
    // A parse error or a root that is not an array rejects the whole file, with no activities.
    MonthFile result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = QCoreApplication::translate("SyncJson", "Failed to load json file. %1")
                           .arg(parseError.errorString());
        return result;
    }
    if (!document.isArray()) {
        result.error = QCoreApplication::translate(
            "SyncJson", "Failed to load json file. The file holds no list of activities.");
        return result;
    }
    const QJsonArray array = document.array();
    result.activities.reserve(array.size());
    // Counts from 1, so the first element is reported as "element 1".
    qsizetype position = 0;
    for (const QJsonValue &value : array) {
        ++position;
        SyncActivityRecord record;
        const QString error = readElement(value, record);
        if (error.isEmpty()) {
            result.activities.append(std::move(record));
            continue;
        }
        // A non-object element gives an empty object here, and a non-string uid gives an empty
        // string, so both fall back to the "element N" form.
        const QString uid = value.toObject().value(keyUid).toString();
        result.skipped.append(
            uid.isEmpty() ? QCoreApplication::translate("SyncJson", "element %1: %2").arg(position).arg(error)
                          : QCoreApplication::translate("SyncJson", "activity %1: %2").arg(uid, error));
    }
    return result;
}

SyncJson::MonthFile SyncJson::readMonthFileAt(const QString &path)
{
    QString description;
    const std::optional<QByteArray> content = readFile(path, &description);
    if (!content) {
        MonthFile result;
        result.error =
            QCoreApplication::translate("SyncJson", "Failed to load json file. %1").arg(description);
        return result;
    }
    return readMonthFile(*content);
}

SyncJson::DeletedIndex SyncJson::readDeletedIndex(const QByteArray &json,
                                                  const std::function<void(const QString &)> &log)
{
    // Entries collect in a local list that reaches the result only after every element has passed.
    // Any return inside the loop leaves result with no entries and an empty error.
    DeletedIndex result;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = QCoreApplication::translate("SyncJson", "Failed to read deleted.json %1")
                           .arg(parseError.errorString());
        return result;
    }
    if (!document.isArray()) {
        result.error =
            QCoreApplication::translate("SyncJson", "deleted.json does not contain array of items!");
        return result;
    }
    const QJsonArray array = document.array();
    QList<ActivityHashItem> entries;
    entries.reserve(array.size());
    for (const QJsonValue &value : array) {
        // A non-object element ends reading like a failed entry, but writes no log line.
        if (!value.isObject())
            return result;
        const QJsonObject object = value.toObject();
        const QJsonValue uid = object.value(keyUid);
        const QJsonValue deletedAt = object.value(keyDeletedAt);
        if (!uid.isString() || !deletedAt.isString()) {
            // log is empty by default, so it is called only when set.
            if (log)
                log(QCoreApplication::translate("SyncJson",
                                                "Invalid deleted.json entity (uid: %1; deleted_at: %2).")
                        .arg(orNull(uid), orNull(deletedAt)));
            return result;
        }
        // A string that SyncDate cannot parse ends reading the same way as a missing field.
        const QDateTime date = SyncDate::fromString(deletedAt.toString());
        if (!date.isValid()) {
            if (log)
                log(QCoreApplication::translate(
                        "SyncJson", "Invalid date for deleted.json entity (uid: %1; deleted_at: %2).")
                        .arg(orNull(uid), orNull(deletedAt)));
            return result;
        }
        entries.append(ActivityHashItem(uid.toString(), date));
    }
    result.entries = std::move(entries);
    return result;
}

SyncJson::DeletedIndex SyncJson::readDeletedIndexAt(const QString &path,
                                                    const std::function<void(const QString &)> &log)
{
    QString description;
    const std::optional<QByteArray> content = readFile(path, &description);
    if (!content) {
        DeletedIndex result;
        result.error =
            QCoreApplication::translate("SyncJson", "Failed to read deleted.json %1").arg(description);
        return result;
    }
    return readDeletedIndex(*content, log);
}

QByteArray SyncJson::monthFileJson(const QList<Activity *> &activities)
{
    QJsonArray array;
    for (const Activity *activity : activities) {
        // Aggregate initialisation fills SyncActivityRecord in declaration order, so the arguments
        // must stay in the order uid, text, timeFrom, timeTo, createdAt, modifiedAt, isInvoiced.
        array.append(
            activityObject({activity->uid(), activity->text(), activity->timeFrom(), activity->timeTo(),
                            activity->createdAt(), activity->modifiedAt(), activity->isInvoiced()}));
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray SyncJson::monthFileJson(const QList<SyncActivityRecord> &activities)
{
    QJsonArray array;
    for (const SyncActivityRecord &record : activities)
        array.append(activityObject(record));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray SyncJson::deletedIndexJson(const QList<DeletedActivity *> &tombstones)
{
    QJsonArray array;
    for (const DeletedActivity *tombstone : tombstones) {
        // Each tombstone becomes an object with the two keys readDeletedIndex requires, with its
        // date in SyncDate's string form.
        array.append(QJsonObject{{keyUid, tombstone->uid()},
                                 {keyDeletedAt, SyncDate::toString(tombstone->deletedAt())}});
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QByteArray> SyncJson::readFile(const QString &path, QString *errorDescription)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorDescription = file.errorString();
        return std::nullopt;
    }
    // The reported size is checked before anything is read. With maxFileSize at 64 MiB, the
    // message shows 64.
    if (file.size() > maxFileSize) {
        *errorDescription = QCoreApplication::translate("SyncJson", "The file is larger than %1 MiB.")
                                .arg(maxFileSize / (1024 * 1024));
        return std::nullopt;
    }
    // Reading one byte past the limit catches content larger than the reported size: at most
    // 67108865 bytes are read, and only content over 67108864 bytes trips the check.
    QByteArray content = file.read(maxFileSize + 1);
    if (content.size() > maxFileSize) {
        *errorDescription = QCoreApplication::translate("SyncJson", "The file is larger than %1 MiB.")
                                .arg(maxFileSize / (1024 * 1024));
        return std::nullopt;
    }
    // A read error can leave partial content, so the content is rejected rather than returned.
    if (file.error() != QFileDevice::NoError) {
        *errorDescription = file.errorString();
        return std::nullopt;
    }
    return content;
}

bool SyncJson::writeFile(const QString &path, const QByteArray &content, QString *errorDescription)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. If any step
    // fails before that, the target keeps its old content.
    QSaveFile file(path);
    // The steps short-circuit in order: open, PrivateFiles::restrict on the open file, a write of
    // the whole content, then commit. The first failing step ends the chain, and its errorString
    // is reported.
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file) ||
        file.write(content) != content.size() || !file.commit()) {
        *errorDescription = file.errorString();
        return false;
    }
    return true;
}
