#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class ForeignRecords;

// Reads Watson's frames file (a JSON list of [start, stop, project, id, tags, updated] with the times
// in seconds since 1970) and the output of `watson log --json` (a list of objects with "id", "start"
// and "stop" in ISO 8601 with their offset, "project" and "tags"). Both name a frame by the same id, so
// importing one after the other overwrites instead of adding.
class WatsonReader
{
public:
    static inline const QString source = QStringLiteral("watson");

    static QString readFrames(const QByteArray &data, ForeignRecords &records);
    static QString readLog(const QByteArray &data, ForeignRecords &records);
};
