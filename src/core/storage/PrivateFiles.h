#pragma once

#include <QString>

class QFileDevice;

// Pendulo's own data is the user's alone: files it writes are readable and writable by the owner only
// (0600) and folders it makes are the owner's only (0700), whatever the umask.
namespace PrivateFiles {

// Restricts an open or existing file to its owner.
bool restrict(QFileDevice &file);
bool restrictFile(const QString &path);
// Makes the folder (and missing parents) and restricts the folder itself to its owner.
bool makeFolder(const QString &path);

} // namespace PrivateFiles
