/*
 * Watches the folder holding the localtime link. Once changes settle, it resolves the system zone
 * again and pins TZ anew when the zone differs.
 */
#include "platform/linux/LocalTimeZoneWatcher.h"
#include "platform/Logging.h"

#include <QFileSystemWatcher>
#include <QLoggingCategory>
#include <QTimer>

namespace {

// A zone change touches the folder several times (new link, rename); look once it has settled.
constexpr int SettleMs = 200;

} // namespace

LocalTimeZoneWatcher::LocalTimeZoneWatcher(const SystemZonePaths &paths, QObject *parent)
    : QObject(parent)
    , m_paths(paths)
{
    // Unless the process itself set TZ, nothing is created and isWatching stays false.
    if (!LocalTimeZone::isPinnedByProcess())
        return;

    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(SettleMs);
    connect(m_settle, &QTimer::timeout, this, &LocalTimeZoneWatcher::checkZone);

    m_watcher = new QFileSystemWatcher(this);
    // When adding the path fails, the timer exists but never starts, and isWatching is false
    // because the watcher has no directories.
    if (!m_watcher->addPath(m_paths.etcDirectory)) {
        qCWarning(lcTimeZone) << "Cannot watch" << m_paths.etcDirectory
                              << "for time zone changes; local times keep the zone the program started with.";
        return;
    }
    // Each change restarts the single-shot timer, so a burst of changes gives one check 200 ms
    // after the last one.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle, qOverload<>(&QTimer::start));
}

bool LocalTimeZoneWatcher::isWatching() const
{
    return m_watcher && !m_watcher->directories().isEmpty();
}

void LocalTimeZoneWatcher::checkZone()
{
    if (!LocalTimeZone::isPinnedByProcess())
        return; // TZ was set by someone else since: theirs wins
    const QString zone = LocalTimeZone::resolveSystemZone(m_paths);
    if (zone == LocalTimeZone::pinnedZone())
        return;
    qCInfo(lcTimeZone) << "System time zone changed to" << zone;
    LocalTimeZone::repin(zone);
    Q_EMIT zoneChanged(zone);
}
