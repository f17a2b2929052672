/*
 * Writes activities to a CSV or XML file. List-based exports build the whole text in memory with
 * csvData or xmlData and pass it to writeAtomically, which replaces the file through QSaveFile.
 * The report-based CSV export streams rows from ReportQuery into the save file in pieces. Every
 * export holds a FormatterCacheReset, so the date-formatter cache filled by field formatting is
 * emptied on every return path.
 */
#include "export/ActivityExporter.h"
#include "platform/Logging.h"

#include "core/storage/PrivateFiles.h"

#include "core/entities/Activity.h"
#include "core/report/ReportQuery.h"
#include "export/ActivityCSVFormatter.h"
#include "export/ActivityFieldValue.h"
#include "export/DateFormatterCache.h"
#include "export/ExportFormatSettings.h"
#include "export/ReportRowCSVFormatter.h"
#include "export/XmlText.h"

#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>

namespace {

// Empties the date-formatter cache when an export ends, however it ends.
struct FormatterCacheReset
{
    // Runs on scope exit, so early returns and failed writes also clear the cache.
    ~FormatterCacheReset() { DateFormatterCache::clearCache(); }
};

} // namespace

QString ActivityExporter::exportActivities(const QList<Activity *> &activities, const QString &filePath,
                                           int format, const ExportFormatSettings &settings)
{
    switch (format) {
    case CSV:
        return exportCSV(activities, filePath, settings.getCSVFormat(), settings.csvSeparator());
    case XML:
        return exportXML(activities, filePath, settings.getXMLFormat());
    default:
        // Any other number returns the message without touching the file.
        return UnknownFormat;
    }
}

QString ActivityExporter::exportCSV(const QList<Activity *> &activities, const QString &filePath,
                                    const QList<CSVTokenField> &format, const QString &separator)
{
    FormatterCacheReset reset;
    return writeAtomically(filePath, csvData(activities, format, separator)) ? QString() : CsvWriteFailed;
}

QString ActivityExporter::exportCSV(Context &context, const ReportFilter &filter, const QString &filePath,
                                    const QList<CSVTokenField> &format, const QString &separator,
                                    qsizetype *count, PdError *readError)
{
    FormatterCacheReset reset;
    QSaveFile file(filePath);
    // Existence is checked before opening: only a file that did not exist is restricted by
    // PrivateFiles, while a replaced file keeps its permissions.
    const bool fresh = !QFile::exists(filePath);
    if (!file.open(QIODevice::WriteOnly) || (fresh && !PrivateFiles::restrict(file))) {
        qCWarning(lcExport, "Cannot write %s: %s", qUtf8Printable(filePath),
                  qUtf8Printable(file.errorString()));
        return CsvWriteFailed;
    }

    // Rows are gathered into pieces of about this size before they are written.
    constexpr qsizetype pieceSize = 256 * 1024;
    ReportRowCSVFormatter formatter(format, separator);
    // The Stateless flag keeps no state between calls, so each line is encoded on its own.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QString line;
    QByteArray piece;
    qsizetype rows = 0;
    bool written = true;
    const auto writePiece = [&] {
        // Once a write comes up short, written stays false and later pieces are dropped without
        // being written.
        written = written && file.write(piece) == piece.size();
        piece.clear();
    };
    PdError queryError;
    const bool read = ReportQuery::forEachRow(
        context, filter,
        [&](const ReportRow &row) {
            line.clear();
            // CR LF goes before every row but the first, so none follows the last, matching
            // csvData.
            if (rows++ > 0)
                line += QLatin1StringView("\r\n");
            formatter.appendRow(line, row);
            piece += encoder.encode(line);
            // A piece is flushed once it reaches 256 KiB, so it can exceed that by at most one
            // row.
            if (piece.size() >= pieceSize)
                writePiece();
        },
        &queryError);
    if (!read) {
        // Cancelling discards the temporary file, so an existing file stays as it was.
        file.cancelWriting();
        if (readError)
            *readError = queryError;
        return queryError.description;
    }
    // Writes the last, possibly empty, piece.
    writePiece();
    // The commit that replaces the target happens only if every piece was written whole.
    if (!written || !file.commit()) {
        qCWarning(lcExport, "Writing %s failed: %s", qUtf8Printable(filePath),
                  qUtf8Printable(file.errorString()));
        return CsvWriteFailed;
    }
    // The count is set only on success.
    if (count)
        *count = rows;
    return QString();
}

QString ActivityExporter::exportXML(const QList<Activity *> &activities, const QString &filePath,
                                    const QList<CSVTokenField> &fields)
{
    FormatterCacheReset reset;
    return writeAtomically(filePath, xmlData(activities, fields)) ? QString() : XmlWriteFailed;
}

QByteArray ActivityExporter::csvData(const QList<Activity *> &activities, const QList<CSVTokenField> &format,
                                     const QString &separator)
{
    const ActivityCSVFormatter formatter(format);
    QString text;
    text.reserve(activities.size() * 64);
    for (const Activity *activity : activities) {
        formatter.appendRow(text, *activity, separator);
        text += QLatin1StringView("\r\n");
    }
    // Removes the trailing CR LF; an empty list gives empty data.
    if (!text.isEmpty())
        text.chop(2);
    return text.toUtf8();
}

QByteArray ActivityExporter::xmlData(const QList<Activity *> &activities, const QList<CSVTokenField> &fields)
{
    // The attributes to write: the first field of each valid name.
    QList<const CSVTokenField *> attributes;
    QSet<QString> names;
    for (const CSVTokenField &field : fields) {
        const QString name = field.xmlPropertyName();
        // If two fields are both named "date", only the first is written; invalid names are
        // skipped.
        if (!XmlText::isAttributeName(name) || names.contains(name))
            continue;
        names.insert(name);
        // The pointers point into fields, which outlives this function's use of them.
        attributes.append(&field);
    }

    QString xml;
    xml.reserve(activities.size() * 160);
    xml += QLatin1StringView("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<activities>");
    for (const Activity *activity : activities) {
        xml += QLatin1StringView("<activity");
        for (const CSVTokenField *field : attributes) {
            xml += u' ';
            xml += field->xmlPropertyName();
            xml += QLatin1StringView("=\"");
            XmlText::appendAttributeValue(xml, ActivityFieldValue::valueForField(*activity, *field));
            xml += u'"';
        }
        xml += u'>';
        // Attribute values and the activity text are escaped by XmlText.
        XmlText::appendContent(xml, activity->text());
        xml += QLatin1StringView("</activity>");
    }
    xml += QLatin1StringView("</activities>\n");
    return xml.toUtf8();
}

bool ActivityExporter::writeAtomically(const QString &filePath, const QByteArray &data)
{
    QSaveFile file(filePath);
    // A new file is the user's alone; one replaced keeps the permissions it had.
    const bool fresh = !QFile::exists(filePath);
    if (!file.open(QIODevice::WriteOnly) || (fresh && !PrivateFiles::restrict(file))) {
        qCWarning(lcExport, "Cannot write %s: %s", qUtf8Printable(filePath),
                  qUtf8Printable(file.errorString()));
        return false;
    }
    // A short write or a failed commit leaves the existing file in place, since the save file is
    // only swapped in by a successful commit.
    if (file.write(data) != data.size() || !file.commit()) {
        qCWarning(lcExport, "Writing %s failed: %s", qUtf8Printable(filePath),
                  qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}
