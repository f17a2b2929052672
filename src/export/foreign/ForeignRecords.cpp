/*
 * Turns entries read from other trackers into import records. Each entry passes the checks in add
 * and gets a uid derived only from the source name and its key. It then either joins the list or
 * replaces, in place, the earlier record with that uid. Rejected entries are counted through skip,
 * which keeps only the first describedSkips reasons.
 */
#include "export/foreign/ForeignRecords.h"

#include "core/entities/ActivityRules.h"
#include "core/time/DateHelpers.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace {

// The namespace of the uids made for imported entries.
const QUuid importNamespace(QStringLiteral("6f1d3c2a-8e4b-4f7a-9c1e-2b5d8a7f3e10"));

QString tr(const char *text)
{
    return QCoreApplication::translate("ForeignRecords", text);
}

} // namespace

ForeignRecords::ForeignRecords(const QString &source)
    : m_source(source)
{}

QString ForeignRecords::tagWord(const QString &name)
{
    // After trimming, each run of white space or stop characters becomes one underscore, so
    // "Client A, B" gives "Client_A_B".
    static const QRegularExpression stoppers(QStringLiteral("[\\s;:,?!@#]+"));
    QString word = name.trimmed();
    word.replace(stoppers, QStringLiteral("_"));
    return word;
}

QString ForeignRecords::activityText(const QString &project, const QStringList &tags,
                                     const QString &description)
{
    QStringList words;
    if (const QString name = tagWord(project); !name.isEmpty())
        words.append(QLatin1Char('@') + name);
    for (const QString &tag : tags) {
        if (const QString name = tagWord(tag); !name.isEmpty())
            words.append(QLatin1Char('#') + name);
    }
    if (!description.trimmed().isEmpty())
        words.append(description.trimmed());
    return words.join(QLatin1Char(' '));
}

QString ForeignRecords::uidFor(const QString &source, const QString &key)
{
    // Version 5 UUIDs are name-based, so the same source and key always give the same uid, and
    // importing the same file again overwrites its earlier records.
    return QUuid::createUuidV5(importNamespace, source + QLatin1Char('\n') + key)
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

bool ForeignRecords::isInvoicedTag(const QString &tag)
{
    return tag.trimmed().compare(QLatin1String("invoiced"), Qt::CaseInsensitive) == 0;
}

void ForeignRecords::skip(const QString &label, const QString &reason)
{
    // Every skip is counted, even after the list of described examples is full.
    ++m_notCarried;
    if (m_examples.size() < describedSkips)
        m_examples.append(QStringLiteral("%1: %2").arg(label, reason));
}

void ForeignRecords::add(const Entry &entry)
{
    // The checks run in this order, and only the first one an entry fails is reported for it.
    if (!entry.from.isValid())
        return skip(entry.label, tr("it has no valid start"));
    if (!entry.to.isValid())
        return skip(entry.label, tr("it has no end (still running)"));
    if (!ActivityRules::isYearInRange(entry.from) || !ActivityRules::isYearInRange(entry.to))
        return skip(entry.label, tr("it lies outside the years 1000 to 9999"));
    if (DateHelpers::flooredSeconds(entry.to) - DateHelpers::flooredSeconds(entry.from) < 1)
        return skip(entry.label, tr("it lasts less than a second"));

    ActivityXMLReader::Record record;
    record.uid = uidFor(m_source, entry.sourceKey);
    record.timeFrom = entry.from;
    record.timeTo = entry.to;
    record.text = activityText(entry.project, entry.tags, entry.description);
    record.invoiced = std::any_of(entry.tags.begin(), entry.tags.end(), isInvoicedTag);
    record.line = entry.line;
    // A repeated uid overwrites the record in the slot of its first occurrence. The list keeps the
    // order of first appearance, and merged counts the replacements.
    if (const auto known = m_indexOfUid.constFind(record.uid); known != m_indexOfUid.constEnd()) {
        m_records[*known] = record;
        ++m_merged;
        return;
    }
    m_indexOfUid.insert(record.uid, m_records.size());
    m_records.append(record);
}
