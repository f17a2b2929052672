/*
 * Builds one simulated sync participant inside a folder and drives it from tests. The constructor
 * puts the cache folder, an INI settings file and the object store under that folder, and wraps
 * the given remote in a new in-memory backend. A store that cannot be opened aborts the process.
 * Each sync() call makes a fresh PDSyncService over a new context, spies on its signals and waits
 * for a finish, error or cancel signal. It then drains events so that merges reach the main
 * context. The other helpers change the main context and save at once, and snapshot() reads back a
 * sorted view that does not depend on fetch order.
 */
#include "SyncComputer.h"

#include "core/entities/Activity.h"
#include "core/entities/DeletedActivity.h"
#include "core/settings/PdSettings.h"
#include "core/time/DateHelpers.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

// Members are initialised in declaration order, so m_settingsStore exists before m_settings takes
// its raw pointer. The moved shared pointer keeps the remote shared with whoever else holds it.
SyncComputer::SyncComputer(const QString &folder, std::shared_ptr<InMemoryRemote> remote, FakeClock &clock,
                           InMemoryBackend::Delivery delivery)
    : m_clock(clock)
    , m_cacheFolder(QDir(folder).filePath(QStringLiteral("cache/dropbox-sync")))
    , m_settingsStore(std::make_unique<QSettings>(QDir(folder).filePath(QStringLiteral("settings.ini")),
                                                  QSettings::IniFormat))
    , m_settings(std::make_unique<PdSettings>(m_settingsStore.get()))
    , m_backend(std::make_shared<InMemoryBackend>(std::move(remote), delivery))
{
    // The folder must exist before the store opens its file inside it; mkpath also returns true
    // when the path is already there.
    QDir().mkpath(folder);
    PdError error;
    m_store =
        ObjectStore::open(QDir(folder).filePath(QStringLiteral("storedata")), clock).valueReportingTo(&error);
    // qFatal ends the process, so every later method may treat m_store as non-null.
    if (!m_store)
        qFatal("Cannot open the store in %s: %s", qPrintable(folder), qPrintable(error.toString()));
}

SyncComputer::~SyncComputer() = default;

// Only the backend, store, settings and cache folder carry over between calls; the service and its
// context are new each time.
SyncComputer::Result SyncComputer::sync(const std::function<void(PDSyncService &)> &prepare)
{
    // The service receives currentActivity as it is at this moment, so a test must set it before
    // calling sync().
    PDSyncService service(m_backend, currentActivity, m_store->newContext(true), m_settings.get());
    service.setLocalCacheFolder(m_cacheFolder);
    // The spies are attached before prepare and sync() run, so no signal emitted while the run
    // starts is missed.
    QSignalSpy progress(&service, &PDSyncService::syncServiceProgress);
    QSignalSpy finish(&service, &PDSyncService::syncServiceFinish);
    QSignalSpy error(&service, &PDSyncService::syncServiceError);
    QSignalSpy cancelled(&service, &PDSyncService::syncServiceCancelled);
    if (prepare)
        prepare(service);
    service.sync();
    // Waits up to 30000 ms while processing events, until any of the three ending signals has
    // fired. A timeout only warns, and the Result then reports whatever status the service holds.
    const bool ended =
        QTest::qWaitFor([&] { return finish.count() + error.count() + cancelled.count() > 0; }, 30000);
    if (!ended)
        qWarning("The sync run did not end: %s", qPrintable(service.activityLog()));
    // Let late signals and the merges into the main context arrive.
    QTest::qWait(1);
    QCoreApplication::processEvents();
    Result result;
    result.status = service.syncStatus();
    result.message = service.currentProgressMessage();
    result.log = service.activityLogLines();
    result.progressSignals = static_cast<int>(progress.count());
    result.finishSignals = static_cast<int>(finish.count());
    result.errorSignals = static_cast<int>(error.count());
    result.cancelSignals = static_cast<int>(cancelled.count());
    // The finish signal's second argument must equal the last progress message; a mismatch only
    // warns and leaves the result as it is.
    if (!finish.isEmpty() && finish.first().at(1).toString() != result.message)
        qWarning("Finish message differs from the progress message");
    return result;
}

Activity *SyncComputer::addActivity(const QString &text, const QDateTime &from, const QDateTime &to)
{
    // The new activity lives in the main context, and the returned pointer stays owned by that
    // context.
    Activity *activity = context().insertActivity();
    activity->setText(text);
    activity->setTimeFrom(from);
    activity->setTimeTo(to);
    const PdError error = context().save().error();
    if (error)
        qFatal("Saving a new activity failed: %s", qPrintable(error.toString()));
    return activity;
}

Activity *SyncComputer::activity(const QString &uid)
{
    return context().activityWithUid(uid);
}

void SyncComputer::edit(const QString &uid, const std::function<void(Activity *)> &change)
{
    Activity *found = activity(uid);
    if (!found)
        qFatal("No activity %s to edit", qPrintable(uid));
    change(found);
    // The modification time is stamped after the change runs and comes from the shared fake clock,
    // so tests order edits by advancing that clock.
    found->setModifiedAt(m_clock.now());
    const PdError error = context().save().error();
    if (error)
        qFatal("Saving an edit failed: %s", qPrintable(error.toString()));
}

void SyncComputer::remove(const QString &uid)
{
    Activity *found = activity(uid);
    if (!found)
        qFatal("No activity %s to delete", qPrintable(uid));
    // The deletion lives only in the context until the save below succeeds.
    DeletedActivity::deleteActivity(found, context());
    const PdError error = context().save().error();
    if (error)
        qFatal("Saving a deletion failed: %s", qPrintable(error.toString()));
}

QStringList SyncComputer::snapshot()
{
    QStringList lines;
    // Times are floored to whole seconds, so two computers holding the same activity at different
    // sub-second precision produce equal lines.
    for (const Activity *activity : context().fetch<Activity>().value()) {
        lines.append(QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(activity->uid(), activity->text())
                         .arg(DateHelpers::flooredSeconds(activity->timeFrom()))
                         .arg(DateHelpers::flooredSeconds(activity->timeTo()))
                         .arg(activity->isInvoiced() ? 1 : 0));
    }
    // Sorting makes the list independent of fetch order, so snapshots from different computers can
    // be compared directly.
    lines.sort();
    return lines;
}
