#pragma once

#include "core/PdError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class Activity;
class Context;
class ImportStore;

// Reads activity XML files (root "activities", one "activity" element per activity).
class QXmlStreamReader;

class ActivityXMLReader
{
public:
    // One "activity" element that gave a valid start and end.
    struct Record
    {
        QString uid; // trimmed; empty when the file gives none
        bool invoiced = false;
        QDateTime timeFrom;
        QDateTime timeTo;
        QString text;
        qint64 line = 0; // of the element's start tag
    };

    enum class Status
    {
        Ok,
        Unreadable,       // the file cannot be read
        NotXml,           // not a well-formed XML document
        EntitiesRejected, // a document type declaration that declares entities
        WrongRoot,        // the root element is not "activities"
        NoActivities,     // no "activity" element under the root
        TooDeep,          // elements nested deeper than maxNesting inside an activity
        StoreFailed,      // the import store cannot be made
    };

    struct Result
    {
        Status status = Status::Ok;
        // One line saying what went wrong; empty for Ok.
        QString message;
        QList<Record> records;
        // "activity" elements left out because they break the activity rules (no valid "from" or "to",
        // shorter than a second, outside the years 1000 to 9999), and the first few of them described
        // ("uid 1A2B (line 7): it has no valid start").
        int skipped = 0;
        QStringList skippedElements;
        // Elements whose uid an earlier element of the file had: the later one replaced it.
        int merged = 0;
        // The activities inserted into the import store (importFile only).
        QList<Activity *> activities;
        // Set when saving the import store failed (the activities stay unsaved in its context).
        PdError saveError;

        bool ok() const { return status == Status::Ok; }
    };

    // Elements nested deeper than this inside one "activity" refuse the file.
    static constexpr int maxNesting = 100;
    // How many skipped elements are described one by one.
    static constexpr int describedSkips = 5;

    // Parses a file or its bytes into records without touching any store. The uid is trimmed; invoiced
    // exactly for "1"; "from" and "to" are read as "yyy-MM-dd'T'HH:mm:ss" in local time and an element
    // that breaks the activity rules is skipped; the text is the element's string value. A uid given
    // twice keeps the later element (in the place of the earlier one). Other attributes are ignored.
    // Entities are never expanded from outside the file: a document type declaration that declares
    // entities is refused.
    static Result readFile(const QString &filePath);
    static Result readData(const QByteArray &data);

    // Reads the file the same way but hands the records on in batches of up to `batchSize` (in file
    // order, a repeated uid not merged) instead of keeping them; `records` stays empty. The sink answers
    // false to stop reading (the result then tells only what was read until then).
    using BatchSink = std::function<bool(const QList<Record> &batch)>;
    static Result readFileInBatches(const QString &filePath, int batchSize, const BatchSink &sink);

    // Stores the records in the context and saves: a record whose uid the store (or an earlier record)
    // has already overwrites that activity, any other is inserted (with a fresh uid when it has none).
    // Answers how many records overwrote; a failed save is returned in `saveError` and rolled back.
    // With `storedSoFar`, the store held no activities before the first batch and the set holds the uids
    // stored since (kept up to date here): only those are looked up.
    static int upsertRecords(const QList<Record> &records, Context &context, PdError *saveError,
                             QSet<QString> *storedSoFar = nullptr);

    // Inserts one new activity per record into the context (the record's uid when it has one) and
    // saves. A failed save leaves the activities unsaved in the context and is returned in `saveError`.
    static QList<Activity *> insertRecords(const QList<Record> &records, Context &context,
                                           PdError *saveError = nullptr);

    // readFile, then the import store is made (when needed) and filled.
    static Result importActivitiesFromFile(const QString &filePath, ImportStore &importStore);

private:
    static Result read(QXmlStreamReader &reader, const BatchSink &sink = {}, int batchSize = 0);
};
