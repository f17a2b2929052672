/*
 * Turns a Toggl detailed report into entries. The bytes are decoded as UTF-8 and split into
 * records by parseCsv, and looksLikeHeader checks the first record as a header. Each later record
 * becomes one ForeignRecords::Entry whose fields are looked up by column name through columnsOf,
 * so column order does not matter, and a missing column or a short record yields empty values. The
 * only failure is a missing or unrecognised header; a null string means success.
 */
#include "export/foreign/TogglCsvReader.h"

#include "export/foreign/ForeignRecords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TogglCsvReader", text);
}

// The index of each column by its lower-case name.
QHash<QString, qsizetype> columnsOf(const QStringList &header)
{
    // Names are trimmed and lower-cased, so "Start date" and " start DATE " both map to "start
    // date"; when two columns share a name, insert keeps the later index.
    QHash<QString, qsizetype> columns;
    for (qsizetype i = 0; i < header.size(); ++i)
        columns.insert(header.at(i).trimmed().toLower(), i);
    return columns;
}

QDateTime dateTime(const QString &date, const QString &time)
{
    // Both parts are trimmed, joined with a space and read without a zone, so the moment is in
    // local time. The format with seconds is tried first, then one without them, such as
    // "2016-03-14 08:00"; empty or malformed parts give an invalid moment.
    QDateTime moment = QDateTime::fromString(date.trimmed() + QLatin1Char(' ') + time.trimmed(),
                                             QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime::fromString(date.trimmed() + QLatin1Char(' ') + time.trimmed(),
                                       QStringLiteral("yyyy-MM-dd HH:mm"));
    return moment;
}

} // namespace

QList<QStringList> TogglCsvReader::parseCsv(const QString &text)
{
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    bool lineHasContent = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character, and everything else,
            // commas and line breaks included, belongs to the field.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        // A quote outside quotes opens quoting, even in the middle of a field, and marks the
        // record as non-empty, so a lone "" still yields one empty field.
        if (c == u'"') {
            quoted = true;
            lineHasContent = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
            lineHasContent = true;
        } else if (c == u'\n' || c == u'\r') {
            // CRLF counts as one line break, and a line with no characters at all is skipped, so
            // blank lines produce no record.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            if (lineHasContent || !field.isEmpty()) {
                fields.append(field);
                lines.append(fields);
            }
            fields.clear();
            field.clear();
            lineHasContent = false;
        } else {
            field += c;
            lineHasContent = true;
        }
    }
    // The last record needs no trailing line break. Example: a,"b ""c""", gives three fields: a,
    // then b "c", then an empty one.
    if (lineHasContent || !field.isEmpty()) {
        fields.append(field);
        lines.append(fields);
    }
    return lines;
}

bool TogglCsvReader::looksLikeHeader(const QStringList &header)
{
    const QHash<QString, qsizetype> columns = columnsOf(header);
    return columns.contains(QStringLiteral("start date")) && columns.contains(QStringLiteral("start time")) &&
           columns.contains(QStringLiteral("end date")) && columns.contains(QStringLiteral("end time"));
}

QString TogglCsvReader::read(const QByteArray &data, ForeignRecords &records)
{
    QString text = QString::fromUtf8(data);
    // A leading byte order mark is dropped so that it does not stick to the first column name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<QStringList> lines = parseCsv(text);
    if (lines.isEmpty() || !looksLikeHeader(lines.first()))
        return tr("not a Toggl Track detailed report (its first line must name the columns \"Start date\", "
                  "\"Start time\", \"End date\" and \"End time\")");
    const QHash<QString, qsizetype> columns = columnsOf(lines.first());
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList &line = lines.at(i);
        // A missing column and a record shorter than the header both give an empty value rather
        // than an error.
        const auto value = [&](const char *name) {
            const qsizetype column = columns.value(QLatin1String(name), -1);
            return column >= 0 && column < line.size() ? line.at(column).trimmed() : QString();
        };
        ForeignRecords::Entry entry;
        // Numbers are 1-based with the header as record 1, so the first entry is 2; they count
        // parsed records, not text lines.
        entry.line = i + 1;
        entry.label = tr("line %1").arg(i + 1);
        entry.from = dateTime(value("start date"), value("start time"));
        entry.to = dateTime(value("end date"), value("end time"));
        // An id column, when present, gives the key, so id 42 becomes "id 42". Otherwise email, or
        // user when email is empty, joins the start, giving for example
        // "user1|2016-03-14T08:00:00".
        QString id = value("id");
        if (id.isEmpty())
            id = value("time entry id");
        const QString person = value("email").isEmpty() ? value("user") : value("email");
        entry.sourceKey = !id.isEmpty() ? QStringLiteral("id ") + id
                                        : person + QLatin1Char('|') + value("start date") + QLatin1Char('T') +
                                              value("start time");
        entry.project = value("project");
        // The task comes first among the tags, then each comma-separated tag trimmed, then
        // "billable" when that column reads yes in any case.
        if (!value("task").isEmpty())
            entry.tags.append(value("task"));
        for (const QString &tag : value("tags").split(QLatin1Char(','), Qt::SkipEmptyParts))
            entry.tags.append(tag.trimmed());
        if (value("billable").compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
            entry.tags.append(QStringLiteral("billable"));
        entry.description = value("description");
        // Records with unreadable times are still handed on, carrying invalid from or to moments.
        records.add(entry);
    }
    return {};
}
