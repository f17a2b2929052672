/*
 * Manages the scratch store that an XML import fills. ensurePersistentStore() first removes
 * leftover files of processes that have ended, then makes a uniquely named temporary file and
 * opens an ObjectStore on it. dropIndexesWhileEmpty() and rebuildIndexes() go around the bulk
 * fill, and both run in their own write transaction. The destructor closes the store before it
 * removes any files.
 */
#include "export/ImportStore.h"

#include "core/store/ContextWriter.h"

#include "core/store/Context.h"
#include "core/store/ObjectStore.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cerrno>
#include <csignal>

ImportStore::ImportStore(Clock &clock)
    : m_clock(clock)
{}

namespace {

void removeWithCompanions(const QString &filePath)
{
    // Removes the database file and the side files with these suffixes; a suffix with no file is
    // passed over, because QFile::remove() then just answers false.
    for (const char *suffix : {"", "-wal", "-shm", "-journal", "-session"})
        QFile::remove(filePath + QLatin1StringView(suffix));
}

bool isRunning(qint64 pid)
{
    // Signal 0 checks that the process exists without sending anything, and EPERM means it exists
    // under another user. The pid must be positive, because 0 and negative pids address process
    // groups.
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

ImportStore::~ImportStore()
{
    // The store is closed first, so its database no longer has the files open when they are
    // removed.
    m_store.reset();
    if (m_removeFiles && !m_filePath.isEmpty())
        removeWithCompanions(m_filePath);
}

int ImportStore::removeStaleFiles(const QString &folder)
{
    // "pendulo.4242.a1B2c3" matches with pid 4242, while "pendulo.4242.db" does not and is left
    // alone. Files of this process are kept, because its own pid is running.
    static const QRegularExpression name(QStringLiteral("^pendulo\\.(\\d+)\\.[A-Za-z0-9]{6}$"));
    const QDir dir(folder.isEmpty() ? QDir::tempPath() : folder);
    int removed = 0;
    // Hidden files are listed too.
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
        // Old files are cleared only when a new file is about to be made.
        removeStaleFiles();
        // QTemporaryFile replaces XXXXXX with six unique characters, which gives the name that
        // removeStaleFiles() looks for.
        QTemporaryFile file(QDir::tempPath() +
                            QStringLiteral("/pendulo.%1.XXXXXX").arg(QCoreApplication::applicationPid()));
        // Without this, closing the file below would delete it before the store could open it.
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
        // The path is kept once the file exists, so a retry after a failed open reuses the same
        // file.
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

QStringList ImportStore::dropIndexesWhileEmpty(ObjectStore &importStore)
{
    SQLite::Database &database = importStore.mainContext().database();
    QStringList statements;
    try {
        {
            // The inner block finishes the statement before the transaction begins. EXISTS gives 0
            // or 1, so no row or a 1 leaves the indexes as they are.
            SQLite::Statement rows(database, "SELECT EXISTS (SELECT 1 FROM activity)");
            if (!rows.executeStep() || rows.getColumn(0).getInt() != 0)
                return {};
        }
        // IMMEDIATE takes the write lock at the start, so the indexes are dropped and the rebuild
        // statements are collected as one step.
        database.exec("BEGIN IMMEDIATE");
        // The uid index stays: the reader looks up repeated uids while it fills the store.
        statements = ContextWriter::dropActivityIndexes(database, QStringLiteral("activity_uid"));
        database.exec("COMMIT");
    } catch (const std::exception &e) {
        // Reading with the indexes in place is only slower.
        qCWarning(lcExport, "Deferring the import store's indexes failed: %s", e.what());
        try {
            database.exec("ROLLBACK"); // throws when no transaction was open
        } catch (const std::exception &) {
        }
        return {};
    }
    return statements;
}

QString ImportStore::rebuildIndexes(ObjectStore &importStore, const QStringList &statements)
{
    // Nothing was dropped, so there is nothing to rebuild, and empty text means success.
    if (statements.isEmpty())
        return {};
    SQLite::Database &database = importStore.mainContext().database();
    try {
        database.exec("BEGIN IMMEDIATE");
        // The statements run in the order that dropActivityIndexes() returned them.
        for (const QString &statement : statements)
            database.exec(statement.toStdString());
        database.exec("COMMIT");
    } catch (const std::exception &e) {
        try {
            database.exec("ROLLBACK");
        } catch (const std::exception &) {
        }
        // After the rollback none of the indexes are rebuilt, and the caller gets SQLite's
        // message.
        return QString::fromUtf8(e.what());
    }
    return {};
}

Context *ImportStore::importManagedObjectContext() const
{
    return m_store ? &m_store->mainContext() : nullptr;
}
