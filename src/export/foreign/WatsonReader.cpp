/*
 * Turns Watson's two export shapes into ForeignRecords entries: readFrames takes the frames file
 * of positional lists with epoch seconds, and readLog takes the list of objects with ISO 8601
 * times. Both first require the data to parse as a JSON array. Each element then becomes one entry
 * with a source key, a label, a 1-based line, times, project and tags, and an element without an
 * id is keyed by its start.
 */
#include "export/foreign/WatsonReader.h"

#include "export/foreign/ForeignRecords.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("WatsonReader", text);
}

bool readList(const QByteArray &data, QJsonArray *list)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Fails on any parse error or when the top level is not an array; *list is written only on
    // success.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    *list = document.array();
    return true;
}

QDateTime fromEpochSeconds(const QJsonValue &value)
{
    // Non-numbers, NaN and infinities give an invalid moment; fractions are floored, so
    // 1457942400.7 becomes 1457942400000 ms.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(value.toDouble())) * 1000);
}

QDateTime fromIso(const QJsonValue &value)
{
    // The offset in the text is honoured, then the moment is expressed in local time; unreadable
    // text gives a null moment.
    const QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODate);
    return moment.isValid() ? moment.toLocalTime() : QDateTime();
}

QString label(const QString &id, qsizetype index)
{
    // With an id the label carries its first seven characters; without one it carries the 1-based
    // position.
    return id.isEmpty() ? QCoreApplication::translate("WatsonReader", "frame %1").arg(index + 1)
                        : QCoreApplication::translate("WatsonReader", "frame %1").arg(id.left(7));
}

QStringList strings(const QJsonValue &value)
{
    QStringList result;
    for (const QJsonValue &item : value.toArray())
        result.append(item.toString());
    return result;
}

} // namespace

QString WatsonReader::readFrames(const QByteArray &data, ForeignRecords &records)
{
    QJsonArray frames;
    if (!readList(data, &frames))
        return tr("not a Watson frames file (a JSON list of frames)");
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QJsonArray frame = frames.at(i).toArray();
        // A frame with fewer than four items stops the whole read, although entries for earlier
        // frames have already been added.
        if (frame.size() < 4)
            return tr("not a Watson frames file: frame %1 is not a list of start, stop, project and id")
                .arg(i + 1);
        ForeignRecords::Entry entry;
        const QString id = frame.at(3).toString();
        // Without an id, the start seconds printed without decimals stand in, so 1457942400 gives
        // "1457942400".
        entry.sourceKey = id.isEmpty() ? QString::number(frame.at(0).toDouble(), 'f', 0) : id;
        entry.label = label(id, i);
        entry.from = fromEpochSeconds(frame.at(0));
        entry.to = fromEpochSeconds(frame.at(1));
        entry.project = frame.at(2).toString();
        // A fifth item that is missing or is not a list gives no tags.
        entry.tags = strings(frame.at(4));
        entry.line = i + 1;
        records.add(entry);
    }
    return {};
}

QString WatsonReader::readLog(const QByteArray &data, ForeignRecords &records)
{
    QJsonArray frames;
    if (!readList(data, &frames))
        return tr("not the output of \"watson log --json\" (a JSON list of frames)");
    for (qsizetype i = 0; i < frames.size(); ++i) {
        // Elements that are not objects read as empty objects and still become entries, with
        // invalid times.
        const QJsonObject frame = frames.at(i).toObject();
        ForeignRecords::Entry entry;
        const QString id = frame.value(QLatin1String("id")).toString();
        entry.sourceKey = id.isEmpty() ? frame.value(QLatin1String("start")).toString() : id;
        entry.label = label(id, i);
        entry.from = fromIso(frame.value(QLatin1String("start")));
        entry.to = fromIso(frame.value(QLatin1String("stop")));
        entry.project = frame.value(QLatin1String("project")).toString();
        entry.tags = strings(frame.value(QLatin1String("tags")));
        entry.line = i + 1;
        records.add(entry);
    }
    return {};
}
