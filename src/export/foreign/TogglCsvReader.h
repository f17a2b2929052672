#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class ForeignRecords;

// Reads Toggl Track's detailed report as CSV: a header line naming the columns, of which "Start date",
// "Start time", "End date" and "End time" (local time, 2016-03-14 and 08:00:00) are needed and
// "Project", "Task", "Description", "Tags" (separated by commas), "Billable" (Yes or No) and "Email"
// or "User" are used. The project becomes "@project", the task and the tags "#tag" words, a billable
// entry gets "#billable"; the description is the text. The export has no id of an entry: the person
// and the start stand for it (a column "Id" or "Time entry ID" is used when present).
class TogglCsvReader
{
public:
    static inline const QString source = QStringLiteral("toggl");

    static QString read(const QByteArray &data, ForeignRecords &records);
    // The fields of every line of RFC 4180 CSV (quoted fields may hold commas, quotes and line breaks).
    static QList<QStringList> parseCsv(const QString &text);
    // Whether a first line looks like the header of a Toggl detailed report.
    static bool looksLikeHeader(const QStringList &header);
};
