#pragma once

#include "export/ActivityXMLReader.h"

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

    static Result readIntoStore(const QString &filePath, ObjectStore &importStore,
                                const Progress &progress = {});
};
