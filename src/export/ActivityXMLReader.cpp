/*
 * Reads activity XML into Records and stores Records as Activity objects in a context. read()
 * streams the document token by token. It rejects DTDs that declare entities, requires an
 * "activities" root and takes only that root's direct "activity" children. Each child's attributes
 * become a Record, with times pinned to fixed offsets, and its text is collected without
 * recursion. The Record is then checked against ActivityRules. Valid records are either collected
 * with duplicate uids merged, or handed to a sink a batch at a time. readFile, readFileInBatches
 * and readData are the entry points; insertRecords and upsertRecords write Records into a context
 * and save it.
 */
#include "export/ActivityXMLReader.h"

#include "core/entities/Activity.h"
#include "core/entities/ActivityRules.h"
#include "core/store/Context.h"
#include "export/ImportStore.h"
#include "export/UnicodeDatePattern.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

// Built into a single UnicodeDatePattern per read and used to parse both time attributes of every
// record.
const QString DateTimePattern = QStringLiteral("yyy-MM-dd'T'HH:mm:ss");

// Only the status and message are set. A failed read therefore carries no records and zero counts,
// even if elements were parsed before the failure.
ActivityXMLReader::Result failure(ActivityXMLReader::Status status, const QString &message)
{
    ActivityXMLReader::Result result;
    result.status = status;
    result.message = message;
    return result;
}

// The later instant with the same local wall-clock reading, in the hour that happens twice when clocks go
// back; invalid for any other time.
QDateTime laterOccurrence(const QDateTime &moment)
{
    // The search tries shifts of 15 minutes up to 3 hours. A shift that lands on the same date and
    // time means the clock went back by that amount. Example: clocks go back from 03:00 to 02:00,
    // and the moment is the first 02:30; adding 60 minutes reads 02:30 again, so that later
    // instant is returned.
    for (int minutes = 15; minutes <= 180; minutes += 15) {
        const QDateTime candidate = moment.addSecs(minutes * 60);
        if (candidate.time() == moment.time() && candidate.date() == moment.date())
            return candidate;
    }
    // No shift in range repeats the reading. This covers an ordinary time, or a moment that is
    // already the second occurrence.
    return QDateTime();
}

// The same moment and wall-clock reading with the offset fixed. Every later step asks for the moment
// (validation, storing, the month), and a local time answers each time by asking the time zone, which is
// the costliest part of reading a large file.
QDateTime withFixedOffset(const QDateTime &local)
{
    // Invalid times, including missing attributes, pass through unchanged.
    if (!local.isValid())
        return local;
    const qint64 msecs = local.toMSecsSinceEpoch();
    // Reading the same date and time as UTC and subtracting the real instant gives the local
    // offset. Example: 10:00 local at UTC+2 is 08:00Z, while the wall clock read as UTC is 10:00Z,
    // so the offset is 7200 seconds.
    const qint64 wallClock = QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
    const qint64 offsetSecs = (wallClock - msecs) / 1000;
    constexpr qint64 largestOffsetSecs = 18 * 3600; // what Qt accepts as a fixed offset
    // An offset beyond 18 hours keeps the zone-aware local time rather than failing.
    if (offsetSecs < -largestOffsetSecs || offsetSecs > largestOffsetSecs)
        return local;
    // Same instant, same wall-clock reading, but later comparisons and conversions no longer
    // consult the time zone.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, static_cast<int>(offsetSecs));
}

ActivityXMLReader::Record recordOf(const QXmlStreamAttributes &attributes, const UnicodeDatePattern &pattern)
{
    ActivityXMLReader::Record record;
    // Surrounding spaces are trimmed; a missing uid gives an empty string.
    record.uid = attributes.value(QLatin1StringView("uid")).trimmed().toString();
    // Only the exact value "1" marks an activity invoiced. Any other value, or no attribute, means
    // not invoiced.
    record.invoiced = attributes.value(QLatin1StringView("invoiced")) == u"1";
    // A missing "from" or "to" gives an invalid QDateTime, which the activity rules judge later.
    record.timeFrom = attributes.hasAttribute(QLatin1StringView("from"))
                          ? pattern.parse(attributes.value(QLatin1StringView("from")).toString())
                          : QDateTime();
    record.timeTo = attributes.hasAttribute(QLatin1StringView("to"))
                        ? pattern.parse(attributes.value(QLatin1StringView("to")).toString())
                        : QDateTime();
    // Files carry local times without offset: an end in the repeated hour that reads as lying before
    // the start means its second occurrence.
    record.timeFrom = withFixedOffset(record.timeFrom);
    // The zone-aware end is kept because laterOccurrence needs local time. A fixed-offset moment
    // never repeats its wall-clock reading.
    const QDateTime timeTo = record.timeTo;
    record.timeTo = withFixedOffset(timeTo);
    // Example: the start is the first 02:40 and the end reads 02:10, which falls before the start.
    // The second 02:10, an hour later, lies after the start, so it becomes the end.
    if (record.timeFrom.isValid() && record.timeTo.isValid() && record.timeTo <= record.timeFrom) {
        const QDateTime later = withFixedOffset(laterOccurrence(timeTo));
        // If the later reading does not pass the start either, the end stays as read and
        // ActivityRules decides on it.
        if (later.isValid() && later > record.timeFrom)
            record.timeTo = later;
    }
    return record;
}

// The string value of the element just started (all text inside it, child elements included), read in a
// loop rather than by recursion: a crafted file may nest elements many thousands deep. Null when the
// nesting goes deeper than maxNesting or the document is broken; the reader then stands inside.
std::optional<QString> elementText(QXmlStreamReader &reader)
{
    // Depth counts the element just started as 1.
    QString text;
    int depth = 1;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The reader stays inside the activity element when this returns, so the caller must
            // not continue the normal element loop.
            if (++depth > ActivityXMLReader::maxNesting)
                return std::nullopt;
            break;
        case QXmlStreamReader::EndElement:
            // Depth back at zero means the activity's own end tag was read, leaving the reader
            // just past it.
            if (--depth == 0)
                return text;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            // Text from nested children is appended directly, with no separator between pieces.
            text += reader.text();
            break;
        default:
            break;
        }
    }
    // Input ended, or the document broke, before the closing tag.
    return std::nullopt;
}

QString describe(const ActivityXMLReader::Record &record, const QString &problem)
{
    // Elements without a uid are identified by line only.
    if (record.uid.isEmpty())
        return QCoreApplication::translate("ActivityXMLReader", "line %1: %2").arg(record.line).arg(problem);
    return QCoreApplication::translate("ActivityXMLReader", "uid %1 (line %2): %3")
        .arg(record.uid)
        .arg(record.line)
        .arg(problem);
}

} // namespace

// Parses the whole file into Result::records, with no sink.
ActivityXMLReader::Result ActivityXMLReader::readFile(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return failure(Status::Unreadable,
                       QCoreApplication::translate("ActivityXMLReader", "Cannot read %1: %2")
                           .arg(filePath, file.errorString()));
    // Read from the file in pieces rather than all at once: a large file is not held in memory twice
    // (as bytes and as decoded text).
    QXmlStreamReader reader(&file);
    Result result = read(reader);
    // A device error during reading overrides whatever read() answered, so the message names the
    // file problem rather than a parse error.
    if (file.error() != QFileDevice::NoError)
        return failure(Status::Unreadable,
                       QCoreApplication::translate("ActivityXMLReader", "Cannot read %1: %2")
                           .arg(filePath, file.errorString()));
    return result;
}

ActivityXMLReader::Result ActivityXMLReader::readFileInBatches(const QString &filePath, int batchSize,
                                                               const BatchSink &sink)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return failure(Status::Unreadable,
                       QCoreApplication::translate("ActivityXMLReader", "Cannot read %1: %2")
                           .arg(filePath, file.errorString()));
    QXmlStreamReader reader(&file);
    // A batch size of zero or less becomes 1, so each record is handed on alone.
    Result result = read(reader, sink, std::max(batchSize, 1));
    if (file.error() != QFileDevice::NoError)
        return failure(Status::Unreadable,
                       QCoreApplication::translate("ActivityXMLReader", "Cannot read %1: %2")
                           .arg(filePath, file.errorString()));
    return result;
}

// Reads from memory, so there is no device error to check.
ActivityXMLReader::Result ActivityXMLReader::readData(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    return read(reader);
}

ActivityXMLReader::Result ActivityXMLReader::read(QXmlStreamReader &reader, const BatchSink &sink,
                                                  int batchSize)
{
    // Used only when a sink is given; it holds at most batchSize records.
    QList<Record> batch;
    // Set when the sink answers false, which cancels the read.
    bool stopped = false;
    const UnicodeDatePattern pattern(DateTimePattern);
    Result result;
    bool sawRoot = false;
    bool rootIsActivities = false;
    int activityElements = 0;
    // Position of each uid in result.records; used only without a sink, to merge duplicates.
    QHash<QString, qsizetype> indexByUid;

    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The raw DTD text is checked as well, so a declaration the reader does not list still
        // rejects the file.
        if (token == QXmlStreamReader::DTD) {
            if (!reader.entityDeclarations().isEmpty() ||
                reader.text().contains(QLatin1StringView("<!ENTITY")))
                return failure(
                    Status::EntitiesRejected,
                    QCoreApplication::translate("ActivityXMLReader",
                                                "The file declares XML entities, which are not accepted."));
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // The first start element is the root. A root other than "activities" is skipped whole, so
        // nothing after it is read as an activity, and WrongRoot is reported after the loop.
        if (!sawRoot) {
            sawRoot = true;
            rootIsActivities = reader.name() == u"activities";
            if (!rootIsActivities)
                reader.skipCurrentElement();
            continue;
        }
        // Direct children of the root only.
        if (reader.name() != u"activity") {
            // Skipping every non-activity child, together with elementText consuming each
            // activity, means the loop only ever sees the root's direct children.
            reader.skipCurrentElement();
            continue;
        }
        // Counted before validation, so a file whose activities are all invalid is not reported as
        // NoActivities.
        ++activityElements;
        Record record = recordOf(reader.attributes(), pattern);
        // The line of the start tag, taken before elementText moves the reader on.
        record.line = reader.lineNumber();
        const std::optional<QString> text = elementText(reader);
        if (!text) {
            // A broken document leaves the loop and is reported below as NotXml; otherwise the
            // nesting limit was exceeded.
            if (reader.hasError())
                break;
            return failure(Status::TooDeep,
                           QCoreApplication::translate(
                               "ActivityXMLReader",
                               "The \"activity\" element at line %1 nests elements deeper than %2 "
                               "levels.")
                               .arg(record.line)
                               .arg(maxNesting));
        }
        record.text = *text;
        // An element without a uid is checked under the name "new". A null answer means the record
        // keeps the rules.
        const QString problem = ActivityRules::violation(
            record.uid.isEmpty() ? QStringLiteral("new") : record.uid, record.timeFrom, record.timeTo);
        if (!problem.isNull()) {
            ++result.skipped;
            // Every violation is counted, but only the first describedSkips are described.
            if (result.skippedElements.size() < describedSkips)
                result.skippedElements.append(describe(record, problem));
            continue;
        }
        if (sink) {
            batch.append(std::move(record));
            // Records already handed to the sink stay there when a later batch answers false; the
            // read just stops.
            if (batch.size() >= batchSize) {
                stopped = !sink(batch);
                batch.clear();
                if (stopped)
                    break;
            }
            continue;
        }
        // Without a sink, a repeated uid replaces the earlier record in its original position.
        // Records without a uid are never merged. Example: uids A, B, A give records [second A, B]
        // with merged 1.
        if (!record.uid.isEmpty()) {
            const auto known = indexByUid.constFind(record.uid);
            if (known != indexByUid.constEnd()) {
                result.records[*known] = std::move(record);
                ++result.merged;
                continue;
            }
            indexByUid.insert(record.uid, result.records.size());
        }
        result.records.append(std::move(record));
    }

    // The last partial batch is handed on only if the read was neither cancelled nor broken.
    if (sink && !stopped && !batch.isEmpty() && !reader.hasError())
        stopped = !sink(batch);
    // A cancelled read returns what it has, skipping the root and count checks below.
    if (stopped)
        return result;
    // A parse error wins over every root and count check.
    if (reader.hasError()) {
        return failure(Status::NotXml,
                       QCoreApplication::translate("ActivityXMLReader",
                                                   "Not a well-formed XML file (line %1, column %2: %3)")
                           .arg(reader.lineNumber())
                           .arg(reader.columnNumber())
                           .arg(reader.errorString()));
    }
    if (!sawRoot)
        return failure(Status::NotXml, QCoreApplication::translate(
                                           "ActivityXMLReader", "Not an XML file: it has no root element"));
    if (!rootIsActivities)
        return failure(Status::WrongRoot,
                       QCoreApplication::translate("ActivityXMLReader",
                                                   "The file's root element is not \"activities\""));
    // Zero only when no "activity" child appeared at all, valid or not.
    if (activityElements == 0)
        return failure(
            Status::NoActivities,
            QCoreApplication::translate("ActivityXMLReader", "The file holds no \"activity\" element"));
    return result;
}

// Inserts one new activity per record without looking for stored ones, so duplicates across calls
// become separate activities. A record without a uid keeps whatever uid insertActivity gives it.
// The activities are returned even when the save fails; no rollback is done here, and the error is
// reported only when saveError is given.
QList<Activity *> ActivityXMLReader::insertRecords(const QList<Record> &records, Context &context,
                                                   PdError *saveError)
{
    QList<Activity *> activities;
    activities.reserve(records.size());
    for (const Record &record : records) {
        Activity *activity = context.insertActivity();
        if (!record.uid.isEmpty())
            activity->setUid(record.uid);
        activity->setInvoiced(record.invoiced);
        activity->setTimeFrom(record.timeFrom);
        activity->setTimeTo(record.timeTo);
        activity->setText(record.text);
        activities.append(activity);
    }
    if (const PdResult<void> saved = context.save(); !saved && saveError)
        *saveError = saved.error();
    return activities;
}

int ActivityXMLReader::upsertRecords(const QList<Record> &records, Context &context, PdError *saveError,
                                     QSet<QString> *storedSoFar)
{
    // uid to the activity it should overwrite: a stored one, or one inserted earlier in this call.
    QHash<QString, Activity *> byUid;
    constexpr qsizetype lookupSize = 500;
    // Uids are looked up in chunks of 500 records, keeping the statement's parameter count
    // bounded.
    for (qsizetype start = 0; start < records.size(); start += lookupSize) {
        QVariantList uids;
        for (qsizetype i = start; i < std::min(records.size(), start + lookupSize); ++i) {
            const QString &uid = records.at(i).uid;
            // With storedSoFar, only uids that earlier batches saved are looked up; without it,
            // every non-empty uid is.
            if (!uid.isEmpty() && (!storedSoFar || storedSoFar->contains(uid)))
                uids.append(uid);
        }
        if (uids.isEmpty())
            continue;
        QString marks = QStringLiteral("?");
        // One "?" per uid, for example three uids give "?,?,?".
        marks += QStringLiteral(",?").repeated(uids.size() - 1);
        // Rows come in id order and insert replaces, so the last stored activity of a uid by id
        // wins. A failed fetch counts as nothing stored, so those records are inserted anew.
        for (Activity *stored :
             context
                 .fetch<Activity>({QStringLiteral("uid IN (%1)").arg(marks), uids, QStringLiteral("id"), -1})
                 .valueOr({}))
            byUid.insert(stored->uid(), stored);
    }
    int overwrote = 0;
    for (const Record &record : records) {
        // A record without a uid is always inserted.
        Activity *activity = record.uid.isEmpty() ? nullptr : byUid.value(record.uid);
        if (activity) {
            ++overwrote;
        } else {
            activity = context.insertActivity();
            if (!record.uid.isEmpty()) {
                activity->setUid(record.uid);
                // Registered here, so a later record of the same uid in this call overwrites this
                // new activity; that overwrite is counted too.
                byUid.insert(record.uid, activity);
            }
        }
        activity->setInvoiced(record.invoiced);
        activity->setTimeFrom(record.timeFrom);
        activity->setTimeTo(record.timeTo);
        activity->setText(record.text);
    }
    // A failed save is rolled back and storedSoFar is left unchanged, so those uids are not
    // treated as stored.
    if (const PdResult<void> saved = context.save(); !saved) {
        context.rollback();
        if (saveError)
            *saveError = saved.error();
    } else if (storedSoFar) {
        // Only after a successful save do this batch's uids count as stored for the batches that
        // follow.
        for (const Record &record : records)
            storedSoFar->insert(record.uid);
    }
    // The count is returned even when the save failed.
    return overwrote;
}

ActivityXMLReader::Result ActivityXMLReader::importActivitiesFromFile(const QString &filePath,
                                                                      ImportStore &importStore)
{
    // The whole file is parsed first, so a failed read never touches the import store.
    Result result = readFile(filePath);
    if (!result.ok())
        return result;
    PdError storeError;
    // A store that cannot be made ready gives StoreFailed, carrying the store's error both as the
    // message and as saveError.
    if (!importStore.ensurePersistentStore(&storeError)) {
        Result failed = failure(Status::StoreFailed, storeError.toString());
        failed.saveError = storeError;
        return failed;
    }
    // A failed save is not turned into a failure status here; it appears only in result.saveError.
    result.activities =
        insertRecords(result.records, *importStore.importManagedObjectContext(), &result.saveError);
    return result;
}
