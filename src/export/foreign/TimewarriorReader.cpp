/*
 * Reads the JSON list of `timew export` into ForeignRecords, one entry per interval, with the
 * interval's start text as its key.
 */
#include "export/foreign/TimewarriorReader.h"

#include "export/foreign/ForeignRecords.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

QDateTime TimewarriorReader::parseTime(const QString &text)
{
    // The fields are first read as local time. setTimeZone then relabels the same wall-clock
    // values as UTC before the conversion, so no offset is applied twice.
    QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (!moment.isValid())
        return {};
    moment.setTimeZone(QTimeZone::utc());
    return moment.toLocalTime();
}

QString TimewarriorReader::read(const QByteArray &data, ForeignRecords &records)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return QCoreApplication::translate("TimewarriorReader",
                                           "not a Timewarrior export (a JSON list of intervals)");
    const QJsonArray intervals = document.array();
    for (qsizetype i = 0; i < intervals.size(); ++i) {
        // A list item that is not an object reads as an empty one: it has no start and is skipped
        // for that reason.
        const QJsonObject interval = intervals.at(i).toObject();
        ForeignRecords::Entry entry;
        const QString start = interval.value(QLatin1String("start")).toString();
        // The raw start text is the key, so two intervals with the same start share a uid, and the
        // later one replaces the earlier.
        entry.sourceKey = start;
        entry.label = interval.contains(QLatin1String("id"))
                          ? QCoreApplication::translate("TimewarriorReader", "interval @%1")
                                .arg(interval.value(QLatin1String("id")).toInteger())
                          : QCoreApplication::translate("TimewarriorReader", "interval %1").arg(i + 1);
        if (!start.isEmpty())
            entry.label += QStringLiteral(" (%1)").arg(start);
        entry.from = parseTime(start);
        entry.to = parseTime(interval.value(QLatin1String("end")).toString());
        for (const QJsonValue &tag : interval.value(QLatin1String("tags")).toArray())
            entry.tags.append(tag.toString());
        entry.description = interval.value(QLatin1String("annotation")).toString();
        entry.line = i + 1;
        records.add(entry);
    }
    return {};
}
