/*
 * Sets files to owner read and write only (0600), and folders to that plus the owner execute bit
 * (0700), which lets the owner enter the folder. Folders that already existed are left as they
 * are.
 */
#include "core/storage/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

namespace {

constexpr QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions ownerFolder = ownerFile | QFileDevice::ExeOwner;

} // namespace

namespace PrivateFiles {

bool restrict(QFileDevice &file)
{
    return file.setPermissions(ownerFile);
}

bool restrictFile(const QString &path)
{
    return QFile::setPermissions(path, ownerFile);
}

bool makeFolder(const QString &path)
{
    // Checked before mkpath because mkpath also succeeds on an existing folder, and only a folder
    // made here gets its permissions changed.
    const bool existed = QDir(path).exists();
    if (!existed && !QDir().mkpath(path))
        return false;
    // An existing folder the user chose (or shares) keeps its permissions.
    return existed || QFile::setPermissions(path, ownerFolder);
}

} // namespace PrivateFiles
