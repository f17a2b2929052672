#include "core/settings/SettingsFileWatcher.h"

#include <QFileInfo>

namespace {

// Long enough to take a write and the lock file around it together, short against the two seconds in
// which a change made by another program is to take effect.
constexpr int SettleMilliseconds = 150;

} // namespace

SettingsFileWatcher::SettingsFileWatcher(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(QFileInfo(path).absoluteFilePath())
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, &SettingsFileWatcher::settled);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    watch();
}

// A file replaced by renaming another over it is no longer watched under its path: watch the new one.
// The folder is watched too, so that a file made after the start is seen.
void SettingsFileWatcher::watch()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!m_watcher.directories().contains(folder) && QFileInfo::exists(folder))
        m_watcher.addPath(folder);
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
}

void SettingsFileWatcher::settled()
{
    watch();
    Q_EMIT changed();
}
