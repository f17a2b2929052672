/*
 * Moves a folder to a path that must not exist yet, by renaming when possible and by copying when
 * the rename fails, for example across file systems. The copy goes into a hidden staging folder
 * beside the target and is renamed onto the target only when complete, so the target never appears
 * half-filled. The source is deleted only after that rename succeeds.
 */
#include "core/storage/FolderMove.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

bool copyTree(const QString &from, const QString &to, QString *errorText)
{
    // Hidden and system entries are included so the copy is complete, and empty folders are
    // recreated through the mkpath branch.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) {
                *errorText = QCoreApplication::translate("FolderMove", "could not create %1").arg(target);
                return false;
            }
        } else {
            QFile file(path);
            if (!file.copy(target)) {
                *errorText = QCoreApplication::translate("FolderMove", "could not copy %1 to %2: %3")
                                 .arg(path, target, file.errorString());
                // The first failure stops the copy; the caller's QTemporaryDir then removes the
                // partial staging folder.
                return false;
            }
        }
    }
    return true;
}

} // namespace

namespace FolderMove {

bool move(const QString &from, const QString &to, QString *errorText)
{
    if (!QFileInfo(from).isDir()) {
        *errorText = QCoreApplication::translate("FolderMove", "%1 is not a folder").arg(from);
        return false;
    }
    if (QFileInfo::exists(to)) {
        *errorText = QCoreApplication::translate("FolderMove", "%1 already exists").arg(to);
        return false;
    }
    // The rename is tried first as the cheap path; moveByCopy() runs only when it fails.
    return QDir().rename(from, to) || moveByCopy(from, to, errorText);
}

bool moveByCopy(const QString &from, const QString &to, QString *errorText)
{
    const QFileInfo target(to);
    QTemporaryDir staging(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                          QStringLiteral(".moving-XXXXXX"));
    if (!staging.isValid()) {
        *errorText = QCoreApplication::translate("FolderMove", "could not move %1 to %2: %3")
                         .arg(from, to, staging.errorString());
        return false;
    }
    if (!copyTree(from, staging.path(), errorText))
        return false;
    // The staging folder sits in the target's own folder, so the final step is a single rename.
    if (!QDir().rename(staging.path(), to)) {
        *errorText =
            QCoreApplication::translate("FolderMove", "could not move %1 to %2").arg(staging.path(), to);
        return false;
    }
    // Auto-remove is turned off because the staging path now names the target; the source is
    // deleted only once the target is in place.
    staging.setAutoRemove(false);
    QDir(from).removeRecursively();
    return true;
}

} // namespace FolderMove
