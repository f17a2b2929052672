/*
 * Turns remote file names and local PDSyncFile records into PDTmpSyncFile values, and writes those
 * values back as records. Names are recognised by two anchored patterns, one for "YYYY-MM.json"
 * month files and one for "deleted.json". A revision is held without its method prefix and gets
 * the prefix only when composed or stored. store and remove change the context without saving, so
 * the caller decides whether to save or roll back.
 */
#include "sync/PDTmpSyncFile.h"

#include "core/store/SyncRecords.h"

#include "core/entities/PDSyncFile.h"
#include "core/store/Context.h"

#include <QRegularExpression>

namespace {

// Compiled once per process, only read afterwards.
const QRegularExpression &monthFilePattern()
{
    // Capture 1 is the optional folder, 2 the four-digit year and 3 the two-digit month. A leading
    // slash is left out of the capture, so "/sync/2016-03.json" gives folder "sync"; the greedy
    // (.*) keeps inner slashes, so "a/b/2016-03.json" gives "a/b".
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:\/?(.*)\/)?(\d{4})-(\d{2})\.json$)"));
    return pattern;
}

const QRegularExpression &deletedIndexPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^(?:\/?(.*)\/)?deleted\.json$)"));
    return pattern;
}

bool folderMatches(const QRegularExpressionMatch &match, const QString &pathPrefix)
{
    // A null prefix skips the folder check. Otherwise the captured folder must equal the prefix
    // exactly, so a bare "2016-03.json" fails.
    if (pathPrefix.isNull())
        return true;
    return match.hasCaptured(1) && match.captured(1) == pathPrefix;
}

} // namespace

PDTmpSyncFile::PDTmpSyncFile(qint64 year, qint64 month, qint64 syncMethod, const QString &revisionValue)
    : m_year(year)
    , m_month(month)
    , m_syncMethod(syncMethod)
    , m_revisionValue(revisionValue)
{}

PDTmpSyncFile PDTmpSyncFile::deletedIndexFile(qint64 syncMethod, const QString &revisionValue)
{
    PDTmpSyncFile file;
    file.m_isDeletedIndexFile = true;
    file.m_syncMethod = syncMethod;
    file.m_revisionValue = revisionValue;
    return file;
}

std::optional<PDTmpSyncFile> PDTmpSyncFile::fromFileName(const QString &fileName, const QString &pathPrefix,
                                                         qint64 syncMethod, const QString &revisionValue)
{
    const QRegularExpressionMatch month = monthFilePattern().match(fileName);
    if (month.hasMatch()) {
        if (!folderMatches(month, pathPrefix))
            return std::nullopt;
        // "0000" reads as year 0 and is rejected by the check below.
        const qint64 yearValue = month.captured(2).toLongLong();
        const qint64 monthValue = month.captured(3).toLongLong();
        // Only real months: a name like "2016-13.json" must never become a month range.
        if (yearValue < 1 || monthValue < 1 || monthValue > 12)
            return std::nullopt;
        return PDTmpSyncFile(yearValue, monthValue, syncMethod, revisionValue);
    }
    const QRegularExpressionMatch deleted = deletedIndexPattern().match(fileName);
    if (deleted.hasMatch() && folderMatches(deleted, pathPrefix))
        return deletedIndexFile(syncMethod, revisionValue);
    return std::nullopt;
}

std::optional<PDTmpSyncFile> PDTmpSyncFile::deletedFileFromFileName(const QString &fileName,
                                                                    const QString &pathPrefix)
{
    // Uses the same recognition with method none and a null revision, then marks the result
    // deleted.
    std::optional<PDTmpSyncFile> file = fromFileName(fileName, pathPrefix, syncMethodNone, {});
    if (file)
        file->m_wasDeleted = true;
    return file;
}

std::optional<PDTmpSyncFile> PDTmpSyncFile::fromSyncFile(const PDSyncFile *record, qint64 syncMethod)
{
    if (!record)
        return std::nullopt;
    // Example with method 1: a record revision "dropbox:abc" gives the value "abc", and
    // "other:abc" gives a null value. A revision without a colon is taken whole.
    const QString expectedPrefix = revisionPrefix(syncMethod);
    const QString revision = record->revision();
    QString value = revision;
    const qsizetype colon = revision.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        const QString prefix = revision.left(colon);
        value = (expectedPrefix.isNull() || prefix != expectedPrefix) ? QString() : revision.mid(colon + 1);
    }
    std::optional<PDTmpSyncFile> file =
        fromFileName(record->name() + QStringLiteral(".json"), QString(), syncMethod, value);
    if (file)
        file->m_activityHash = record->activityHash();
    return file;
}

QString PDTmpSyncFile::revisionPrefix(qint64 syncMethod)
{
    // Null rather than empty, because composedRevision tests isNull to decide whether to add a
    // prefix.
    return syncMethod == syncMethodDropbox ? QStringLiteral("dropbox") : QString();
}

QString PDTmpSyncFile::composedRevision(qint64 syncMethod, const QString &revisionValue)
{
    if (revisionValue.isNull())
        return {};
    const QString prefix = revisionPrefix(syncMethod);
    // Example: (1, "abc") gives "dropbox:abc" and (0, "abc") gives "abc".
    return prefix.isNull() ? revisionValue : prefix + QLatin1Char(':') + revisionValue;
}

void PDTmpSyncFile::setSyncMethod(qint64 syncMethod, const QString &revisionValue)
{
    m_syncMethod = syncMethod;
    m_revisionValue = revisionValue;
}

QString PDTmpSyncFile::name() const
{
    if (m_isDeletedIndexFile)
        return QStringLiteral("deleted");
    // Only the month is zero-padded: year 2016 and month 3 give "2016-03".
    return QStringLiteral("%1-%2").arg(m_year).arg(m_month, 2, 10, QLatin1Char('0'));
}

PdResult<void> PDTmpSyncFile::store(Context &context) const
{
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(context).syncFilesNamed(name());
    if (!records)
        return records.error();
    const QList<PDSyncFile *> &found = *records;
    PDSyncFile *record = nullptr;
    // A single matching record is updated in place. Zero records, or several duplicates, are
    // replaced by one fresh record.
    if (found.size() == 1) {
        record = found.first();
    } else {
        for (PDSyncFile *duplicate : found)
            context.deleteObject(duplicate);
        record = context.insertSyncFile();
    }
    record->setName(name());
    record->setRevision(revision());
    record->setActivityHash(m_activityHash);
    return {};
}

PdResult<void> PDTmpSyncFile::remove(Context &context) const
{
    const PdResult<QList<PDSyncFile *>> records = SyncRecords(context).syncFilesNamed(name());
    if (!records)
        return records.error();
    for (PDSyncFile *record : *records)
        context.deleteObject(record);
    return {};
}
