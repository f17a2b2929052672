#pragma once

#include <QString>

// Files Pendulo installs under share/pendulo: the user guide and the translations. They are looked up
// next to the program first (share/pendulo beside bin/, which also holds in a build folder), then in
// the XDG data folders ($XDG_DATA_HOME, $XDG_DATA_DIRS).
namespace InstalledFiles {

// The path of a file or folder under share/pendulo, or an empty string when none exists.
QString locate(const QString &relativePath);

} // namespace InstalledFiles
