#pragma once

#include "export/ActivityXMLReader.h"
#include "export/foreign/ForeignImport.h"

#include <QString>

#include <functional>

class ObjectStore;

// Reads an activities file into an import store, a batch at a time, on any thread: every batch is
// stored through a private context of its own, so memory stays bounded. A file that fails part-way, or
// a read that is cancelled, leaves the import store without activities, projects and tasks: the
// preview never shows half a file.
//
// This is the one place the import preview reads files through; another format plugs in here.
class ActivityFileImport
{
public:
    struct Result
    {
        ActivityXMLReader::Status status = ActivityXMLReader::Status::Ok;
        // What went wrong, in the reader's words (empty when nothing did).
        QString message;
        bool cancelled = false;
        // Activities stored in the import store.
        int activities = 0;
        // Elements left out because they break the activity rules, and elements merged into a later
        // one of the same uid.
        int skipped = 0;
        int merged = 0;
        // The format the file was read as, and (for other trackers' files) the entries that could not be
        // carried over with the first few of them described.
        ForeignImport::Format format = ForeignImport::Format::Unknown;
        int notCarried = 0;
        QStringList notCarriedExamples;

        // Read completely (a file without activities included).
        bool ok() const
        {
            return !cancelled && (status == ActivityXMLReader::Status::Ok ||
                                  status == ActivityXMLReader::Status::NoActivities);
        }
    };

    // Told now and then how far the reading is, in units of `total` (0 when unknown); answers false to
    // cancel. Called on the reading thread.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    static constexpr int batchSize = 5000;

    // The format is told from the file's content unless one is named; Pendulo's XML is read a batch at
    // a time, other trackers' files through ForeignImport.
    static Result readIntoStore(const QString &filePath, ObjectStore &importStore,
                                const Progress &progress = {},
                                ForeignImport::Format format = ForeignImport::Format::Unknown);

private:
    static Result readAnyIntoStore(const QString &filePath, ObjectStore &importStore,
                                   const Progress &progress, ForeignImport::Format format);
};
