#include "export/ImportStore.h"

#include "core/store/ObjectStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <csignal>

ImportStore::ImportStore(Clock &clock)
    : m_clock(clock)
{}

namespace {

void removeWithCompanions(const QString &filePath)
{
    for (const char *suffix : {"", "-wal", "-shm", "-journal", "-session"})
        QFile::remove(filePath + QLatin1StringView(suffix));
}

bool isRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

ImportStore::~ImportStore()
{
    m_store.reset();
    if (m_removeFiles && !m_filePath.isEmpty())
        removeWithCompanions(m_filePath);
}

int ImportStore::removeStaleFiles(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^pendulo\\.(\\d+)\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
    int removed = 0;
    for (const QString &entry : dir.entryList({QStringLiteral("pendulo.*")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch() || isRunning(match.captured(1).toLongLong()))
            continue;
        removeWithCompanions(dir.filePath(entry));
        ++removed;
    }
    return removed;
}

bool ImportStore::ensurePersistentStore(PdError *error)
{
    if (m_store)
        return true;
    if (m_filePath.isEmpty()) {
        removeStaleFiles();
        QTemporaryFile file(QDir::tempPath() +
                            QStringLiteral("/pendulo.%1.XXXXXX").arg(QCoreApplication::applicationPid()));
        file.setAutoRemove(false);
        if (!file.open()) {
            if (error) {
                *error = PdError::make(
                    QStringLiteral("PDImportErrorDomain"), 1,
                    QCoreApplication::translate("ImportStore", "Cannot create a temporary import file in %1.")
                        .arg(QDir::toNativeSeparators(QDir::tempPath())),
                    file.errorString());
            }
            return false;
        }
        m_filePath = file.fileName();
        file.close();
    }
    PdResult<std::unique_ptr<ObjectStore>> opened = ObjectStore::open(m_filePath, m_clock);
    if (!opened) {
        if (error)
            *error = opened.error();
        return false;
    }
    m_store = std::move(opened).value();
    m_store->setScratch(true);
    return true;
}

Context *ImportStore::importManagedObjectContext() const
{
    return m_store ? &m_store->mainContext() : nullptr;
}
