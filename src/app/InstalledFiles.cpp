/*
 * Finds an installed file by first trying share/pendulo beside the program's folder, then the
 * generic data locations.
 */
#include "app/InstalledFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString InstalledFiles::locate(const QString &relativePath)
{
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("../share/pendulo/") + relativePath);
    if (QFileInfo::exists(besideProgram))
        return QDir::cleanPath(besideProgram);
    // Files and folders both count; an empty string comes back when no data folder holds the path.
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("pendulo/") + relativePath,
                                  QStandardPaths::LocateFile | QStandardPaths::LocateDirectory);
}
