/*
 * Stores the local record of one remote sync file and parses its name into a year and a month on
 * first use. Each setter marks a change only on a real difference, comparing null-ness too.
 * Setting the name or loading a row resets the parse, so year() and month() parse again on their
 * next call.
 */
#include "core/entities/PDSyncFile.h"

#include "core/store/SqlValues.h"

#include <QStringList>

const EntityTable &PDSyncFile::storedTable()
{
    static const EntityTable table{
        EntityType::SyncFile, "sync_file", {"name", "revision", "activity_hash"}, [](Context *context) {
            return std::unique_ptr<StoredObject>(new PDSyncFile(context));
        }};
    return table;
}

void PDSyncFile::setName(const QString &name)
{
    if (name == m_name && name.isNull() == m_name.isNull())
        return;
    willChange();
    m_name = name;
    m_nameParsed = false;
}

void PDSyncFile::setRevision(const QString &revision)
{
    if (revision == m_revision && revision.isNull() == m_revision.isNull())
        return;
    willChange();
    m_revision = revision;
}

void PDSyncFile::setActivityHash(const QString &activityHash)
{
    if (activityHash == m_activityHash && activityHash.isNull() == m_activityHash.isNull())
        return;
    willChange();
    m_activityHash = activityHash;
}

void PDSyncFile::parseName() const
{
    if (m_nameParsed)
        return;
    m_nameParsed = true;
    m_year.reset();
    m_month.reset();
    const QStringList parts = m_name.split(QLatin1Char('-'));
    // Only a name with exactly one "-" is parsed: "2016-03" gives 2016 and 3, and "deleted" gives
    // neither. Each part parses on its own, so "2016-xx" yields a year without a month.
    if (parts.size() != 2)
        return;
    bool yearOk = false;
    bool monthOk = false;
    const qint64 year = parts.at(0).toLongLong(&yearOk);
    const qint64 month = parts.at(1).toLongLong(&monthOk);
    if (yearOk)
        m_year = year;
    if (monthOk)
        m_month = month;
}

qint64 PDSyncFile::year() const
{
    parseName();
    Q_ASSERT_X(m_year.has_value(), "PDSyncFile::year", "year != nil");
    // Once the assert is compiled out, a missing value returns 0.
    return m_year.value_or(0);
}

qint64 PDSyncFile::month() const
{
    parseName();
    Q_ASSERT_X(m_month.has_value(), "PDSyncFile::month", "month != nil");
    return m_month.value_or(0);
}

bool PDSyncFile::hasRevisionPrefix(const QString &prefix) const
{
    if (prefix.isNull())
        return false;
    const qsizetype colon = m_revision.indexOf(QLatin1Char(':'));
    // "abc:12:3" with prefix "abc" gives true; a revision without ":" gives false. An empty prefix
    // matches a revision that begins with ":".
    return colon >= 0 && m_revision.left(colon) == prefix;
}

QVariantList PDSyncFile::columnValues() const
{
    // A null name is written as an empty string; the revision and hash go through
    // SqlValues::fromText.
    return {m_name.isNull() ? QStringLiteral("") : m_name, SqlValues::fromText(m_revision),
            SqlValues::fromText(m_activityHash)};
}

void PDSyncFile::setColumnValues(const QVariantList &values)
{
    m_name = SqlValues::toText(values.at(0));
    m_revision = SqlValues::toText(values.at(1));
    m_activityHash = SqlValues::toText(values.at(2));
    m_nameParsed = false;
}
