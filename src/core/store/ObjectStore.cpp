#include "core/store/ObjectStore.h"
#include "platform/Logging.h"

#include "core/storage/PrivateFiles.h"
#include "core/storage/StoreSchema.h"
#include "core/store/SessionMarker.h"
#include "core/store/StoreErrors.h"

#include "platform/Clock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtEndian>

#include <mutex>
#include <string>

namespace {

const QStringList requiredTables = {
    QStringLiteral("activity"),      QStringLiteral("project"),          QStringLiteral("task"),
    QStringLiteral("activity_task"), QStringLiteral("deleted_activity"), QStringLiteral("sync_file")};

PdError storeError(StoreErrors::Code code, const QString &description)
{
    return PdError::make(StoreErrors::domain, code, description);
}

QString shown(const QString &filePath)
{
    return QDir::toNativeSeparators(filePath);
}

void configure(SQLite::Database &database)
{
    // Another connection may hold the write lock for a while (a sync saving many months).
    database.exec("PRAGMA busy_timeout = 10000");
    database.exec("PRAGMA journal_mode = WAL");
    database.exec("PRAGMA foreign_keys = ON");
    // In WAL mode NORMAL loses no committed transaction when the process dies, only on power loss.
    database.exec("PRAGMA synchronous = NORMAL");
    // Up to 32 MiB of pages per connection (the default is 2 MiB): inserting thousands of activities
    // updates several indexes at random places (uids), which otherwise rereads pages from the file.
    // The cache only grows as far as a connection actually uses it.
    database.exec("PRAGMA cache_size = -32768");
}

std::atomic<int> integrityCheckCount = 0;

PdError damaged(const QString &filePath, const QString &problem)
{
    return storeError(StoreErrors::Damaged,
                      QCoreApplication::translate("ObjectStore", "The store file “%1” is damaged: %2")
                          .arg(shown(filePath), problem));
}

quint32 bigEndian32(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// The database header as far as it can be trusted without SQLite: its page size, and the page count
// when SQLite marked it valid (0 otherwise).
struct FileHeader
{
    qint64 pageSize = 0;
    qint64 pageCount = 0;
};

FileHeader headerOf(const QByteArray &header)
{
    FileHeader result;
    const quint16 pageSize = qFromBigEndian<quint16>(header.constData() + 16);
    result.pageSize = pageSize == 1 ? 65536 : pageSize;
    if (bigEndian32(header, 24) == bigEndian32(header, 92))
        result.pageCount = bigEndian32(header, 28);
    return result;
}

bool hasWalContent(const QString &filePath)
{
    return QFileInfo(filePath + QLatin1String("-wal")).size() > 0;
}

// Without a write-ahead log the file alone holds the store, so its length and the first byte of every
// table's and index's root page can be compared with what they must be. This reads a page per tree,
// whatever the size of the store; damage elsewhere shows when SQLite reads it.
PdError checkFileStructure(const QString &filePath, const FileHeader &header, SQLite::Database &database)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    if (header.pageSize < 512 || (header.pageSize & (header.pageSize - 1)) != 0)
        return damaged(filePath,
                       QCoreApplication::translate("ObjectStore", "its header names no valid page size."));
    if (header.pageCount > 0 && file.size() < header.pageCount * header.pageSize)
        return damaged(filePath, QCoreApplication::translate("ObjectStore",
                                                             "the file is shorter than its header says."));
    SQLite::Statement roots(database, "SELECT name, rootpage FROM sqlite_schema WHERE rootpage > 1");
    while (roots.executeStep()) {
        const qint64 page = roots.getColumn(1).getInt64();
        if (!file.seek((page - 1) * header.pageSize))
            return damaged(
                filePath, QCoreApplication::translate("ObjectStore", "the file is shorter than its tables."));
        const QByteArray type = file.read(1);
        // The page types of a b-tree: interior or leaf of an index or a table.
        if (type.size() != 1 || !QByteArrayView("\x02\x05\x0a\x0d").contains(type.at(0)))
            return damaged(
                filePath, QCoreApplication::translate("ObjectStore", "the first page of “%1” is overwritten.")
                              .arg(QString::fromUtf8(roots.getColumn(0).getText())));
    }
    return {};
}

PdError checkIntegrity(const QString &filePath, SQLite::Database &database)
{
    ++integrityCheckCount;
    database.exec("PRAGMA busy_timeout = 10000");
    SQLite::Statement check(database, "PRAGMA quick_check");
    QStringList problems;
    while (check.executeStep()) {
        const QString line = QString::fromUtf8(check.getColumn(0).getText());
        if (line != QLatin1String("ok"))
            problems.append(line);
    }
    if (!problems.isEmpty())
        return damaged(filePath, problems.first());
    return {};
}

PdError checkVersion(const QString &filePath, SQLite::Database &database)
{
    const qint64 applicationId = database.execAndGet("PRAGMA application_id").getInt64();
    // Stores made before the id was written have 0 and get it when opened.
    if (applicationId != 0 && applicationId != StoreErrors::applicationId)
        return storeError(
            StoreErrors::NotAStore,
            QCoreApplication::translate(
                "ObjectStore", "The file “%1” is not a Pendulo store (it is another program's database).")
                .arg(shown(filePath)));
    const int version = database.execAndGet("PRAGMA user_version").getInt();
    if (version != StoreSchema::currentVersion) {
        const QString which =
            version > StoreSchema::currentVersion
                ? QCoreApplication::translate("ObjectStore", "a newer Pendulo")
                : QCoreApplication::translate("ObjectStore", "an older Pendulo and needs migrating");
        return storeError(StoreErrors::OtherVersion,
                          QCoreApplication::translate(
                              "ObjectStore", "The store file “%1” has model version %2 (written by %3); this "
                                             "Pendulo opens version %4.")
                              .arg(shown(filePath))
                              .arg(version)
                              .arg(which)
                              .arg(StoreSchema::currentVersion));
    }
    for (const QString &table : requiredTables) {
        if (!database.tableExists(table.toStdString()))
            return damaged(
                filePath,
                QCoreApplication::translate("ObjectStore", "the table “%1” is missing.").arg(table));
    }
    return {};
}

// Checks an existing, non-empty file without writing to it: an SQLite database whose header and tree
// roots are sound, that has Pendulo's application id, tables and the current model version, and that
// passes SQLite's quick integrity check when `fullCheck` asks for it.
PdError checkExistingStore(const QString &filePath, bool fullCheck)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return storeError(
            StoreErrors::CannotOpen,
            QCoreApplication::translate("ObjectStore", "The store file “%1” could not be read: %2")
                .arg(shown(filePath), file.errorString()));
    const QByteArray header = file.read(100);
    file.close();
    if (!header.startsWith(QByteArray("SQLite format 3\0", 16)))
        return storeError(
            StoreErrors::NotAStore,
            QCoreApplication::translate("ObjectStore",
                                        "The file “%1” is not a Pendulo store (it is no SQLite database).")
                .arg(shown(filePath)));
    if (header.size() < 100)
        return damaged(filePath, QCoreApplication::translate("ObjectStore", "its header is cut short."));
    const bool fileHoldsEverything = !hasWalContent(filePath);
    try {
        SQLite::Database database(filePath.toStdString(), SQLite::OPEN_READONLY);
        database.exec("PRAGMA busy_timeout = 10000");
        if (fileHoldsEverything) {
            if (const PdError problem = checkFileStructure(filePath, headerOf(header), database))
                return problem;
        }
        if (fullCheck) {
            if (const PdError problem = checkIntegrity(filePath, database))
                return problem;
        }
        if (const PdError problem = checkVersion(filePath, database))
            return problem;
    } catch (const SQLite::Exception &e) {
        return StoreErrors::openFailure(filePath, e.getErrorCode(), QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        return damaged(filePath, QString::fromUtf8(e.what()));
    }
    return {};
}

// Reading a WAL-mode file creates its "-wal" and "-shm" companions, and opening makes the "-session"
// marker; a refused file keeps none that were not there before (a read-only connection writes nothing
// into them).
class CompanionFilesGuard
{
public:
    explicit CompanionFilesGuard(const QString &filePath)
    {
        for (const char *suffix : {"-wal", "-shm", "-session"}) {
            const QString companion = filePath + QLatin1String(suffix);
            if (!QFile::exists(companion))
                m_absent.append(companion);
        }
    }
    void removeCreated() const
    {
        for (const QString &companion : m_absent)
            QFile::remove(companion);
    }

private:
    QStringList m_absent;
};

void createSchema(SQLite::Database &database)
{
    SQLite::Transaction transaction(database);
    database.exec(StoreSchema::createSql(StoreSchema::currentVersion).toStdString());
    database.exec("PRAGMA application_id = " + std::to_string(StoreErrors::applicationId));
    transaction.commit();
}

// Guards the handle of a background check's connection against being interrupted while it closes.
std::mutex backgroundConnectionMutex;

class BackgroundConnection
{
public:
    BackgroundConnection(std::atomic<void *> &published, sqlite3 *connection)
        : m_published(published)
    {
        const std::lock_guard lock(backgroundConnectionMutex);
        m_published = connection;
    }
    ~BackgroundConnection()
    {
        const std::lock_guard lock(backgroundConnectionMutex);
        m_published = nullptr;
    }
    BackgroundConnection(const BackgroundConnection &) = delete;
    BackgroundConnection &operator=(const BackgroundConnection &) = delete;

private:
    std::atomic<void *> &m_published;
};

void registerMetaTypes()
{
    qRegisterMetaType<SaveNotification>();
    qRegisterMetaType<ObjectId>();
}

} // namespace

PdResult<std::unique_ptr<ObjectStore>> ObjectStore::open(const QString &filePath)
{
    return open(filePath, Clock::system());
}

PdResult<std::unique_ptr<ObjectStore>> ObjectStore::open(const QString &filePath, Clock &clock)
{
    registerMetaTypes();
    auto fail = [](const PdError &failure) -> PdResult<std::unique_ptr<ObjectStore>> {
        qCWarning(lcStore, "%s", qUtf8Printable(failure.description));
        return failure;
    };
    const QFileInfo info(filePath);
    if (info.exists() && !info.isFile())
        return fail(storeError(StoreErrors::CannotOpen,
                               QCoreApplication::translate("ObjectStore", "The store “%1” is not a file.")
                                   .arg(shown(filePath))));
    if (!info.exists() && !info.dir().exists())
        return fail(storeError(
            StoreErrors::CannotOpen,
            QCoreApplication::translate("ObjectStore", "The folder of the store “%1” does not exist.")
                .arg(shown(filePath))));
    const bool fresh = !info.exists() || info.size() == 0;
    if (!info.exists()) {
        // SQLite gives its companion files (-wal, -shm) the permissions of the store file.
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly))
            PrivateFiles::restrict(file);
    }
    const CompanionFilesGuard companions(filePath);
    auto session = std::make_unique<SessionMarker>(filePath);
    const bool fullCheck = session->begin() == SessionMarker::Verdict::CheckNeeded;
    if (!fresh) {
        if (const PdError problem = checkExistingStore(filePath, fullCheck)) {
            companions.removeCreated();
            return fail(problem);
        }
    }
    try {
        auto database = std::make_unique<SQLite::Database>(filePath.toStdString(),
                                                           SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        configure(*database);
        if (fresh)
            createSchema(*database);
        else if (database->execAndGet("PRAGMA application_id").getInt64() == 0)
            database->exec("PRAGMA application_id = " + std::to_string(StoreErrors::applicationId));
        session->markOpen();
        auto store = std::unique_ptr<ObjectStore>(new ObjectStore(filePath, std::move(database), clock));
        store->m_session = std::move(session);
        return store;
    } catch (const SQLite::Exception &e) {
        return fail(StoreErrors::openFailure(filePath, e.getErrorCode(), QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        return fail(storeError(
            StoreErrors::CannotOpen,
            QCoreApplication::translate("ObjectStore", "The store file “%1” could not be opened: %2")
                .arg(shown(filePath), QString::fromUtf8(e.what()))));
    }
}

int ObjectStore::integrityChecksRun()
{
    return integrityCheckCount;
}

ObjectStore::ObjectStore(const QString &filePath, std::unique_ptr<SQLite::Database> database, Clock &clock)
    : m_filePath(filePath)
    , m_clock(clock)
    , m_database(std::move(database))
{
    m_mainContext.reset(new Context(*this, Context::Kind::Main, m_database.get()));
    // Saves on the main thread merge at once; saves on worker threads are queued to the main thread.
    connect(this, &ObjectStore::saved, this, &ObjectStore::mergeIntoMainContext);
}

ObjectStore::~ObjectStore()
{
    if (m_backgroundCheck.joinable()) {
        {
            const std::lock_guard lock(backgroundConnectionMutex);
            if (void *connection = m_backgroundConnection.load())
                sqlite3_interrupt(static_cast<sqlite3 *>(connection));
        }
        m_backgroundCheck.join();
    }
    m_mainContext.reset();
    // The connection closes (and checkpoints its log) before the session is marked clean.
    m_database.reset();
    if (m_session)
        m_session->close();
}

std::unique_ptr<SQLite::Database> ObjectStore::openConnection() const
{
    auto database = std::make_unique<SQLite::Database>(m_filePath.toStdString(), SQLite::OPEN_READWRITE);
    configure(*database);
    if (m_scratch)
        database->exec("PRAGMA synchronous = OFF");
    if (writeRefusal())
        database->exec("PRAGMA query_only = ON");
    return database;
}

void ObjectStore::checkIntegrityInBackground()
{
    if (m_backgroundCheck.joinable())
        return;
    m_backgroundCheck = std::thread([this, filePath = m_filePath] {
        PdError problem;
        try {
            SQLite::Database database(filePath.toStdString(), SQLite::OPEN_READONLY);
            // Lets the store interrupt the check while the connection is open, and not a moment longer.
            const BackgroundConnection published(m_backgroundConnection, database.getHandle());
            problem = checkIntegrity(filePath, database);
        } catch (const SQLite::Exception &e) {
            // Interrupted because the store closes: nobody waits for the answer.
            if (e.getErrorCode() == SQLITE_INTERRUPT)
                return;
            if (StoreErrors::codeFor(e, StoreErrors::FetchFailed) == StoreErrors::Damaged)
                problem = damaged(filePath, QString::fromUtf8(e.what()));
            else
                qCWarning(lcStore, "Checking %s failed: %s", qUtf8Printable(filePath), e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, problem] { finishBackgroundCheck(problem); }, Qt::QueuedConnection);
    });
}

void ObjectStore::finishBackgroundCheck(const PdError &problem)
{
    if (problem) {
        qCWarning(lcStore, "%s", qUtf8Printable(problem.description));
        refuseWrites(problem);
    }
    Q_EMIT backgroundCheckFinished(problem);
}

void ObjectStore::refuseWrites(const PdError &reason)
{
    {
        const QMutexLocker lock(&m_refusalMutex);
        m_writeRefusal = reason;
    }
    try {
        m_database->exec("PRAGMA query_only = ON");
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Making the connection read-only failed: %s", e.what());
    }
    if (m_session)
        m_session->markDamaged();
}

PdError ObjectStore::writeRefusal() const
{
    const QMutexLocker lock(&m_refusalMutex);
    return m_writeRefusal;
}

std::unique_ptr<Context> ObjectStore::newContext(bool privateQueue)
{
    if (!privateQueue)
        return std::unique_ptr<Context>(new Context(*this, Context::Kind::MainThread, m_database.get()));
    try {
        std::unique_ptr<SQLite::Database> database = openConnection();
        std::unique_ptr<Context> context(new Context(*this, Context::Kind::Private, database.get()));
        context->m_ownDatabase = std::move(database);
        return context;
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Opening another connection to %s failed: %s", qUtf8Printable(m_filePath),
                  e.what());
        return nullptr;
    }
}

void ObjectStore::setScratch(bool scratch)
{
    m_scratch = scratch;
    m_database->exec(scratch ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = NORMAL");
}

void ObjectStore::setOrderedByHand(EntityType entity, bool ordered)
{
    if (entity == EntityType::Project)
        m_projectsOrderedByHand = ordered;
    else if (entity == EntityType::Task)
        m_tasksOrderedByHand = ordered;
}

bool ObjectStore::isOrderedByHand(EntityType entity) const
{
    if (entity == EntityType::Project)
        return m_projectsOrderedByHand;
    if (entity == EntityType::Task)
        return m_tasksOrderedByHand;
    return false;
}

void ObjectStore::announceSave(const SaveNotification &notification)
{
    Q_EMIT saved(notification);
}

void ObjectStore::mergeIntoMainContext(const SaveNotification &notification)
{
    if (m_mergingSuspended || notification.source == m_mainContext.get())
        return;
    m_mainContext->mergeChanges(notification);
    Q_EMIT mainContextMerged(notification);
}
