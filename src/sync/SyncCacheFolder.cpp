/*
 * Manages a backend's cache folder on disk: it resolves file paths inside it, creates it when
 * missing, and deletes files from it. prepare and removeFile return a translated message on
 * failure and a null string on success. keepOnly ignores individual removal failures.
 */
#include "sync/SyncCacheFolder.h"

#include "core/storage/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString SyncCacheFolder::defaultPath(const QString &cachePrefix)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Pendulo/%1-sync").arg(cachePrefix));
}

QString SyncCacheFolder::filePath(const QString &fileName) const
{
    return QDir(m_path).filePath(fileName);
}

QString SyncCacheFolder::prepare() const
{
    const QFileInfo info(m_path);
    if (info.exists()) {
        // A file already at this path is reported, never replaced by a folder.
        if (info.isDir())
            return QString();
        return QCoreApplication::translate("SyncCacheFolder", "Cache path is not a directory: \"%1\"!")
            .arg(m_path);
    }
    if (!PrivateFiles::makeFolder(m_path))
        return QCoreApplication::translate("SyncCacheFolder", "Failed to create caches directory: \"%1\"!")
            .arg(m_path);
    return QString();
}

QString SyncCacheFolder::removeFile(const QString &fileName) const
{
    const QString copy = filePath(fileName);
    // A missing file is not a failure, so removing the same name twice is harmless.
    if (!QFileInfo::exists(copy))
        return QString();
    QFile local(copy);
    if (local.remove())
        return QString();
    return QCoreApplication::translate("SyncCacheFolder", "Failed to remove file from cache: %1. %2")
        .arg(copy, local.errorString());
}

void SyncCacheFolder::keepOnly(const QSet<QString> &fileNames) const
{
    const QDir folder(m_path);
    if (!folder.exists())
        return;
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (fileNames.contains(entry.fileName()))
            continue;
        // Real subfolders are removed with their contents. A symbolic link to a folder goes
        // through QFile::remove, which deletes only the link, so its target stays.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}
