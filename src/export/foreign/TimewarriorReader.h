#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class ForeignRecords;

// Reads the JSON of `timew export`: a list of intervals with "id", "start" and "end" (UTC, as
// 20160314T080000Z), "tags" and "annotation". The tags become "#tag" words, the annotation the text.
// Timewarrior's ids count back from the latest interval and change as intervals are added, but no two
// intervals start at the same second: the start is the interval's identity here.
class TimewarriorReader
{
public:
    static inline const QString source = QStringLiteral("timewarrior");

    // Why the data is no Timewarrior export, or a null string.
    static QString read(const QByteArray &data, ForeignRecords &records);
    // "20160314T080000Z" as a moment; invalid for anything else.
    static QDateTime parseTime(const QString &text);
};
