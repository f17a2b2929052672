#pragma once

#include "core/PdError.h"
#include "export/ActivityXMLReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Activity;
class ImportStore;

// The one entry point of every import file: Pendulo's own XML and the files of other trackers. It
// tells the format from the file's content (or takes the one named), reads the file and fills the
// temporary import store the same way as the XML import, so the import preview and the command line
// go on from there alike.
class ForeignImport
{
public:
    enum class Format
    {
        Unknown,      // not told from the content: the caller may name one
        PenduloXml,   // Pendulo's XML export
        Timewarrior,  // the JSON of `timew export`
        Toggl,        // Toggl Track's detailed report as CSV
        Hamster,      // Hamster's SQLite database
        WatsonFrames, // Watson's frames file
        WatsonLog,    // the output of `watson log --json`
    };

    struct Result
    {
        Format format = Format::Unknown;
        // Why the file could not be read at all; null when it was read.
        QString message;
        QList<ActivityXMLReader::Record> records;
        // Entries that could not be carried over (still running, no valid times, shorter than a second,
        // outside the years 1000 to 9999) and the first few of them described.
        int notCarried = 0;
        QStringList notCarriedExamples;
        // Entries whose uid an earlier entry of the file had: the later one replaced it.
        int merged = 0;
        // The activities inserted into the import store (importActivitiesFromFile only).
        QList<Activity *> activities;
        PdError saveError;

        bool ok() const { return message.isNull(); }
    };

    // The names the command line takes ("xml", "timewarrior", "toggl", "hamster", "watson",
    // "watson-log"), in that order.
    static QStringList formatNames();
    static QString nameOf(Format format);
    // Unknown for a name not in the list (letter case does not matter).
    static Format formatNamed(const QString &name);
    // A line for a format choice: "Timewarrior (timew export)".
    static QString titleOf(Format format);

    // The format of the file's content, Unknown when it cannot be told (or the file cannot be read).
    static Format detect(const QString &filePath);
    static Format detectData(const QByteArray &head);

    // Reads the file as `format` (Unknown: as its content says) without touching any store.
    static Result readFile(const QString &filePath, Format format = Format::Unknown);
    // readFile, then the import store is made (when needed) and filled.
    static Result importActivitiesFromFile(const QString &filePath, ImportStore &importStore,
                                           Format format = Format::Unknown);
};
