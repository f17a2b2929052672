/*
 * Picks an import format from a name or from the file's bytes, reads the file with the matching
 * reader and, for the import store, inserts the records. detectData checks the SQLite header
 * first, then XML and JSON by their first character, then a Toggl CSV header line. readFile routes
 * Pendulo XML to ActivityXMLReader and every other format through a ForeignRecords collector whose
 * source depends on the format. A Result counts as ok while its message is null, and
 * importActivitiesFromFile stops at the first message it gets.
 */
#include "export/foreign/ForeignImport.h"

#include "export/ImportStore.h"
#include "export/foreign/ForeignRecords.h"
#include "export/foreign/HamsterReader.h"
#include "export/foreign/TimewarriorReader.h"
#include "export/foreign/TogglCsvReader.h"
#include "export/foreign/WatsonReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ForeignImport", text);
}

// The 15 letters plus the terminating zero make a 16-byte prefix, so a text file that merely
// begins with those words, with no zero byte after them, is not taken for a database.
const QByteArray sqliteHeader("SQLite format 3", 16); // with its terminating zero

// The format of a JSON list by its first entry; an empty list reads as any of them.
ForeignImport::Format jsonFormat(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return ForeignImport::Format::Unknown;
    const QJsonArray list = document.array();
    // An empty list carries no entries to tell the formats apart, so it is read as Timewarrior,
    // which yields no records and no message.
    if (list.isEmpty())
        return ForeignImport::Format::Timewarrior;
    const QJsonValue first = list.first();
    if (first.isArray())
        return ForeignImport::Format::WatsonFrames;
    const QJsonObject object = first.toObject();
    // The order of checks matters. An object with both keys is a Watson log entry, one with only
    // "start" is Timewarrior, and a list of lists was already taken as Watson frames.
    if (object.contains(QLatin1String("project")) && object.contains(QLatin1String("start")))
        return ForeignImport::Format::WatsonLog;
    if (object.contains(QLatin1String("start")))
        return ForeignImport::Format::Timewarrior;
    return ForeignImport::Format::Unknown;
}

ForeignImport::Result fromXml(const ActivityXMLReader::Result &xml)
{
    ForeignImport::Result result;
    result.format = ForeignImport::Format::PenduloXml;
    // An XML file that holds no activities is not an error here: the message stays null and the
    // result is ok with an empty record list.
    if (!xml.ok() && xml.status != ActivityXMLReader::Status::NoActivities)
        result.message = xml.message.isEmpty() ? tr("not an activities file") : xml.message;
    result.records = xml.records;
    result.notCarried = xml.skipped;
    result.notCarriedExamples = xml.skippedElements;
    result.merged = xml.merged;
    return result;
}

} // namespace

QStringList ForeignImport::formatNames()
{
    return {QStringLiteral("xml"),     QStringLiteral("timewarrior"), QStringLiteral("toggl"),
            QStringLiteral("hamster"), QStringLiteral("watson"),      QStringLiteral("watson-log")};
}

QString ForeignImport::nameOf(Format format)
{
    switch (format) {
    case Format::PenduloXml:
        return QStringLiteral("xml");
    case Format::Timewarrior:
        return QStringLiteral("timewarrior");
    case Format::Toggl:
        return QStringLiteral("toggl");
    case Format::Hamster:
        return QStringLiteral("hamster");
    case Format::WatsonFrames:
        return QStringLiteral("watson");
    case Format::WatsonLog:
        return QStringLiteral("watson-log");
    case Format::Unknown:
        break;
    }
    return {};
}

ForeignImport::Format ForeignImport::formatNamed(const QString &name)
{
    for (Format format : {Format::PenduloXml, Format::Timewarrior, Format::Toggl, Format::Hamster,
                          Format::WatsonFrames, Format::WatsonLog}) {
        // The name is trimmed and matched case-insensitively, so " Watson-Log " finds WatsonLog.
        if (nameOf(format).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return format;
    }
    return Format::Unknown;
}

QString ForeignImport::titleOf(Format format)
{
    switch (format) {
    case Format::PenduloXml:
        return tr("Pendulo XML export");
    case Format::Timewarrior:
        return tr("Timewarrior (timew export)");
    case Format::Toggl:
        return tr("Toggl Track (detailed report, CSV)");
    case Format::Hamster:
        return tr("Hamster (hamster.db)");
    case Format::WatsonFrames:
        return tr("Watson (frames file)");
    case Format::WatsonLog:
        return tr("Watson (watson log --json)");
    case Format::Unknown:
        break;
    }
    return tr("Unknown format");
}

ForeignImport::Format ForeignImport::detectData(const QByteArray &data)
{
    if (data.startsWith(sqliteHeader))
        return Format::Hamster;
    QByteArray text = data;
    // A UTF-8 byte order mark and the surrounding white space are dropped before the first
    // character is looked at.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text = text.trimmed();
    if (text.startsWith('<'))
        return Format::PenduloXml;
    if (text.startsWith('['))
        return jsonFormat(text);
    // Only the first line is parsed as CSV. Without a newline, indexOf gives -1 and left(-1) keeps
    // the whole text.
    const QList<QStringList> lines =
        TogglCsvReader::parseCsv(QString::fromUtf8(text.left(text.indexOf('\n'))));
    if (!lines.isEmpty() && TogglCsvReader::looksLikeHeader(lines.first()))
        return Format::Toggl;
    return Format::Unknown;
}

ForeignImport::Format ForeignImport::detect(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Format::Unknown;
    return detectData(file.readAll());
}

ForeignImport::Result ForeignImport::readFile(const QString &filePath, Format format)
{
    // Detection happens only when no format is named, so a named format is used even when the
    // content says otherwise.
    if (format == Format::Unknown)
        format = detect(filePath);
    if (format == Format::PenduloXml)
        return fromXml(ActivityXMLReader::readFile(filePath));

    Result result;
    result.format = format;
    if (format == Format::Unknown) {
        result.message =
            tr("cannot tell the format of %1; name it (one of %2)")
                .arg(QDir::toNativeSeparators(filePath), formatNames().join(QStringLiteral(", ")));
        return result;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = tr("cannot read %1: %2").arg(QDir::toNativeSeparators(filePath), file.errorString());
        return result;
    }
    // The Hamster reader opens the database by its path, so the file's bytes are not loaded here.
    const QByteArray data = format == Format::Hamster ? QByteArray() : file.readAll();
    file.close();

    // Both Watson formats share WatsonReader::source, so their uids come from one name space.
    // PenduloXml returned above, and Unknown returned with a message, so neither reaches this
    // choice.
    ForeignRecords records(format == Format::Timewarrior ? TimewarriorReader::source
                           : format == Format::Toggl     ? TogglCsvReader::source
                           : format == Format::Hamster   ? HamsterReader::source
                                                         : WatsonReader::source);
    switch (format) {
    case Format::Timewarrior:
        result.message = TimewarriorReader::read(data, records);
        break;
    case Format::Toggl:
        result.message = TogglCsvReader::read(data, records);
        break;
    case Format::Hamster:
        result.message = HamsterReader::read(filePath, records);
        break;
    case Format::WatsonFrames:
        result.message = WatsonReader::readFrames(data, records);
        break;
    case Format::WatsonLog:
        result.message = WatsonReader::readLog(data, records);
        break;
    case Format::PenduloXml:
    case Format::Unknown:
        break;
    }
    // Reader messages do not name the file, so the path is put in front. Records gathered before a
    // failure are not copied into the result.
    if (!result.ok()) {
        result.message = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(filePath), result.message);
        return result;
    }
    result.records = records.records();
    result.notCarried = records.notCarried();
    result.notCarriedExamples = records.notCarriedExamples();
    result.merged = records.merged();
    return result;
}

ForeignImport::Result ForeignImport::importActivitiesFromFile(const QString &filePath,
                                                              ImportStore &importStore, Format format)
{
    // Reading comes first, so an unreadable file never leads to the import store being made.
    Result result = readFile(filePath, format);
    if (!result.ok())
        return result;
    PdError storeError;
    if (!importStore.ensurePersistentStore(&storeError)) {
        result.message = tr("cannot make the temporary import store: %1").arg(storeError.description);
        result.saveError = storeError;
        return result;
    }
    // Problems while inserting reach the caller only through saveError; message keeps the null
    // that readFile left, so ok() stays true.
    result.activities = ActivityXMLReader::insertRecords(
        result.records, *importStore.importManagedObjectContext(), &result.saveError);
    return result;
}
