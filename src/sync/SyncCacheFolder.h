#pragma once

#include <QSet>
#include <QString>

// The folder where a sync run keeps its copies of the remote files ("<name>.json"), private to the user.
class SyncCacheFolder
{
public:
    explicit SyncCacheFolder(const QString &path = QString())
        : m_path(path)
    {}

    // "Pendulo/<prefix>-sync" in the user's cache folder (XDG_CACHE_HOME, usually ~/.cache).
    static QString defaultPath(const QString &cachePrefix);

    QString path() const { return m_path; }
    // The path of a file in the folder.
    QString filePath(const QString &fileName) const;

    // Makes the folder when it is missing. The message of the failure, or a null string.
    QString prepare() const;
    // Removes a file of the folder if it is there. The message of the failure, or a null string.
    QString removeFile(const QString &fileName) const;
    // Removes everything in the folder but the named files.
    void keepOnly(const QSet<QString> &fileNames) const;

private:
    QString m_path;
};
