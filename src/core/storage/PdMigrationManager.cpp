/*
 * Brings an on-disk SQLite store up to the current model version. The constructor reads the
 * store's user_version read-only, loads the bundled models by version and, when the versions
 * differ, takes the store's model as current. Each migrateToVersion() builds a fresh store of the
 * target model in a temporary folder, copies data from the read-only attached source with a
 * bundled or inferred mapping, then swaps the folders, keeping a backup until the swap succeeds.
 * The first error is kept under a mutex and makes later steps return false. migrateStore()
 * separately moves store files into the db subfolder.
 */
#include "core/storage/PdMigrationManager.h"

#include "core/storage/FolderMove.h"
#include "core/storage/PDActivityToActivityPolicy.h"
#include "core/storage/StorageErrors.h"
#include "core/store/TagEntity.h"
#include "platform/Clock.h"
#include "platform/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTemporaryDir>
#include <QUrl>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

namespace {

// The store lives in this subfolder of the application files folder; migrateStore() moves older
// stores into it.
const QString dbFolderName = QStringLiteral("db");
// Up to 99 numbered alternatives, from "-1" to "-99" after the stamped name, are tried before
// backupFolderName() gives up.
constexpr int maxBackupSuffix = 99;

struct StoreMetadata
{
    // user_version 0 with no tables means a blank file, which examineStore() treats as nothing to
    // migrate.
    int userVersion = 0;
    int tableCount = 0;
};

// Reads the store's model version without writing to it: a read-only connection never rewrites the
// file. Reading a store in WAL mode makes SQLite create empty "-wal" and "-shm" companions; those that
// were not there before are removed again, so a store that is then refused is left as it was found.
bool readMetadata(const QString &path, StoreMetadata *metadata, int *errorCode, QString *errorText)
{
    // The companions are recorded before opening, because only those this read creates may be
    // removed afterwards.
    const QString wal = path + QStringLiteral("-wal");
    const QString shm = path + QStringLiteral("-shm");
    const bool hadWal = QFileInfo::exists(wal);
    const bool hadShm = QFileInfo::exists(shm);
    bool read = false;
    try {
        SQLite::Database db(QFile::encodeName(path).toStdString(), SQLite::OPEN_READONLY);
        metadata->userVersion = db.execAndGet("PRAGMA user_version").getInt();
        metadata->tableCount =
            db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type = 'table'").getInt();
        read = true;
    } catch (const SQLite::Exception &e) {
        *errorCode = e.getErrorCode();
        *errorText = QString::fromUtf8(e.what());
    }
    // A log that was there before, or that now has content, is kept: its committed changes belong
    // to the store.
    if (!hadWal && QFileInfo(wal).size() == 0)
        QFile::remove(wal);
    // The shared-memory file is removed only once the log is gone, so a remaining log keeps its
    // companion.
    if (!hadShm && !QFileInfo::exists(wal))
        QFile::remove(shm);
    return read;
}

// The store's case folding that makes project and task names unique regardless of letter case.
void nameKey(sqlite3_context *context, int, sqlite3_value **arguments)
{
    // NULL in gives NULL out rather than the key of an empty string.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    const QByteArray key = TagEntity::nameKeyFor(QString::fromUtf8(text)).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, needed because key is freed when this function
    // returns.
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

struct Column
{
    QString name;
    bool required = false; // NOT NULL without a default and not the row id
};

// Builds the model's schema in a throwaway in-memory database and asks SQLite for each table's
// columns, so the schema text is never parsed here. E.g. name TEXT NOT NULL is required; id
// INTEGER PRIMARY KEY is not. SQLite errors propagate as SQLite::Exception to inferMapping().
QMap<QString, QList<Column>> tablesOf(const StoreModel &model)
{
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    db.exec(model.sql.toStdString());
    QMap<QString, QList<Column>> tables;
    SQLite::Statement names(db, "SELECT name FROM sqlite_master WHERE type = 'table' "
                                "AND name NOT LIKE 'sqlite_%'");
    while (names.executeStep()) {
        const QString table = QString::fromStdString(names.getColumn(0).getString());
        SQLite::Statement info(db,
                               "SELECT name, \"notnull\", dflt_value IS NULL, pk FROM pragma_table_info(?)");
        info.bind(1, table.toStdString());
        QList<Column> columns;
        while (info.executeStep()) {
            const bool notNull = info.getColumn(1).getInt() != 0;
            const bool noDefault = info.getColumn(2).getInt() != 0;
            const bool primaryKey = info.getColumn(3).getInt() != 0;
            columns.append(
                {QString::fromStdString(info.getColumn(0).getString()), notNull && noDefault && !primaryKey});
        }
        tables.insert(table, columns);
    }
    return tables;
}

QString quoted(const QString &identifier)
{
    // Doubles embedded quotes, e.g. a"b becomes "a""b", so any table or column name is a valid SQL
    // identifier.
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

} // namespace

// ---- Earlier layout -------------------------------------------------------------------------------

bool PdMigrationManager::migrateStore(const QString &name, const QString &applicationFilesDir, PdError *error)
{
    // Every failure goes through failWith, which fills error only when the caller passed one and
    // returns false; error is reset first so success leaves it empty.
    auto failWith = [error](const PdError &e) {
        if (error)
            *error = e;
        return false;
    };
    if (error)
        *error = PdError();

    const QString dbDir = applicationFilesDir + QLatin1Char('/') + dbFolderName;
    const QString storePath = dbDir + QLatin1Char('/') + name;
    const QFileInfo store(storePath);
    // An existing store file means the move was done already; a folder under that name is refused.
    if (store.exists()) {
        if (store.isDir()) {
            qCWarning(lcStorage, "Error: Expects db/storedata to be a file, but it's a directory");
            return failWith(StorageErrors::storeIsFolder(storePath));
        }
        return true;
    }

    const QFileInfo db(dbDir);
    if (db.exists() && !db.isDir()) {
        qCWarning(lcStorage, "Error: Expects db/ to be a directory but it's a file");
        return failWith(StorageErrors::dbFolderIsFile(dbDir));
    }
    if (!db.exists() && !QDir().mkpath(dbDir)) {
        qCWarning(lcStorage, "Error: Failed to create db/ directory");
        return failWith(StorageErrors::file(
            StorageErrors::CreateFolderFailed,
            QCoreApplication::translate("PdMigrationManager", "Could not create the folder %1.").arg(dbDir)));
    }

    // The store, its write-ahead log and its shared-memory file, in that order; the code below
    // relies on index 2 being the shared-memory file.
    const QStringList names = {name, name + QStringLiteral("-wal"), name + QStringLiteral("-shm")};
    QStringList moved;
    for (const QString &fileName : names) {
        const QString from = applicationFilesDir + QLatin1Char('/') + fileName;
        const QString to = dbDir + QLatin1Char('/') + fileName;
        if (!QFileInfo::exists(from)) {
            // Without the store itself in the application folder there is nothing to move; the
            // companions are only looked at after it.
            if (fileName == name)
                return true;
            continue;
        }
        QFile file(from);
        // Each file that moved is remembered so that a later failure can put it back.
        if (file.rename(to)) {
            moved.append(fileName);
            continue;
        }
        qCWarning(lcStorage).noquote() << QStringLiteral("ERROR: Failed to move %1").arg(from);
        if (fileName == names.at(2))
            continue; // the shared-memory index is rebuilt by SQLite
        // Without its write-ahead log the store would lose committed changes: put back what moved.
        for (const QString &done : std::as_const(moved))
            QFile::rename(dbDir + QLatin1Char('/') + done, applicationFilesDir + QLatin1Char('/') + done);
        return failWith(StorageErrors::file(
            StorageErrors::MoveFailed,
            QCoreApplication::translate("PdMigrationManager", "Could not move %1 to %2: %3")
                .arg(from, to, file.errorString())));
    }
    return true;
}

// ---- Examination ------------------------------------------------------------------------------------

PdMigrationManager::PdMigrationManager(const StoreModel &objectModel, const QString &storeType,
                                       const QString &url, const QString &name, Clock &clock,
                                       const Bundle &bundle)
    : m_currentModelVersion(StoreModel::versionOf(objectModel))
    , m_currentModel(objectModel)
    , m_storeType(storeType)
    , m_sourceDir(url)
    , m_dbName(name)
    , m_clock(clock)
    , m_bundle(bundle)
{
    // Examination happens in the constructor, so error() and the current version are settled
    // before any migrateToVersion() call.
    examineStore();
}

void PdMigrationManager::examineStore()
{
    const QFileInfo store(storePath());
    // A missing, non-regular or empty file leaves m_requiresMigrations false, so every later
    // migrateToVersion() succeeds without work.
    if (!store.isFile() || store.size() == 0)
        return; // nothing to migrate: a new store is made in the current version

    StoreMetadata metadata;
    int errorCode = 0;
    QString errorText;
    // An unreadable store records no error: migration is skipped and the store is used as it is.
    if (!readMetadata(store.absoluteFilePath(), &metadata, &errorCode, &errorText)) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Failed to get metadata when performing migration, will skip migration. "
                              "Error domain: %1, error code: %2, description: %3")
                   .arg(QStringLiteral("SQLite"))
                   .arg(errorCode)
                   .arg(errorText);
        return;
    }

    const int targetVersion = StoreModel::versionOf(m_currentModel);
    // Equal versions need nothing and version 0 with no tables is a blank file; e.g. a store at 3
    // with a current model at 5 goes on to migration.
    if (metadata.userVersion == targetVersion || (metadata.userVersion == 0 && metadata.tableCount == 0))
        return;

    // Set before the models load, so after a failure below the manager still counts as needing
    // migration while error() blocks every step.
    m_requiresMigrations = true;
    if (!loadModelPaths())
        return;
    // A store from a newer program is refused rather than reported as unknown.
    if (metadata.userVersion > targetVersion) {
        fail(StorageErrors::migration(
            QCoreApplication::translate(
                "PdMigrationManager",
                "The store %1 has model version %2, which is newer than this version of "
                "Pendulo can open (%3).")
                .arg(storePath())
                .arg(metadata.userVersion)
                .arg(targetVersion)));
        return;
    }
    // value() gives a default StoreModel for a version with no bundled model, which isValid()
    // rejects.
    const StoreModel storeModel = m_models.value(metadata.userVersion);
    if (!storeModel.isValid()) {
        qCWarning(lcStorage, "Failed to get version for current model");
        fail(StorageErrors::migration(
            QCoreApplication::translate(
                "PdMigrationManager",
                "The store %1 has no known model version (found %2); it is not a Pendulo store.")
                .arg(storePath())
                .arg(metadata.userVersion)));
        return;
    }
    // From here the current version is the store's, e.g. 3, which migrateToVersion() compares
    // against.
    setCurrentModel(storeModel);
}

bool PdMigrationManager::loadModelPaths()
{
    // Loads only once; later calls return the outcome of the first through error().
    if (m_modelsLoaded || error())
        return !error();
    m_modelsLoaded = true;

    const QDir dir(m_bundle.modelsDir);
    // Files are read in name order but keyed by the version each declares, not by file name.
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    // An empty models folder is an error, as the store's version could not be matched to any
    // model.
    if (files.isEmpty())
        return fail(StorageErrors::migration(
            QCoreApplication::translate("PdMigrationManager", "No models found in bundle")));

    for (const QString &file : files) {
        const StoreModel model = StoreModel::load(dir.filePath(file));
        const int version = versionForModel(model);
        if (version < 0)
            return fail(StorageErrors::migration(
                QCoreApplication::translate("PdMigrationManager", "Failed to get version for model")));
        qCDebug(lcStorage).noquote() << QStringLiteral("Discovered model version: %1").arg(version);
        // Two files declaring one version leave the later by name in the map.
        m_models.insert(version, model);
    }
    return true;
}

int PdMigrationManager::versionForModel(const StoreModel &model) const
{
    // A negative result means the model declares no version; loadModelPaths() turns that into an
    // error.
    const int version = StoreModel::versionOf(model);
    if (version >= 0)
        qCDebug(lcStorage).noquote() << QStringLiteral("Version for model: %1").arg(version);
    return version;
}

void PdMigrationManager::setCurrentModel(const StoreModel &model)
{
    m_currentModel = model;
    m_currentModelVersion = versionForModel(model);
}

PdError PdMigrationManager::error() const
{
    // The mutex keeps this read consistent with the first-wins write in fail().
    QMutexLocker lock(&m_errorMutex);
    return m_error;
}

// Only the first error is kept, so the reported cause is the original failure rather than a
// follow-on; it returns false so callers can write return fail(...).
bool PdMigrationManager::fail(const PdError &error)
{
    QMutexLocker lock(&m_errorMutex);
    if (!m_error)
        m_error = error;
    return false;
}

// ---- One step ---------------------------------------------------------------------------------------

bool PdMigrationManager::migrateToVersion(int version, bool useMappingModel)
{
    // An earlier error blocks every later step.
    if (error())
        return false;
    // Steps at or below the current version succeed without work, so a caller can request a chain
    // of versions; e.g. with the store at 3, migrateToVersion(2) returns true and
    // migrateToVersion(4) migrates.
    if (!m_requiresMigrations || version <= m_currentModelVersion)
        return true;

    qCInfo(lcStorage).noquote() << QStringLiteral("Migrate store to version: %1").arg(version);
    if (!loadModelPaths())
        return false;
    const StoreModel target = m_models.value(version);
    if (!target.isValid())
        return fail(StorageErrors::migration(
            QCoreApplication::translate("PdMigrationManager", "No model found for version %1").arg(version)));

    // A bundled mapping file is used when the caller asks for one; otherwise the mapping is
    // derived from column names.
    const QString mappingSql =
        useMappingModel ? mappingModel(m_currentModelVersion, version) : inferMapping(m_currentModel, target);
    // An empty mapping stops the step; inferMapping() never returns an empty string on success.
    if (mappingSql.isEmpty())
        return false;

    // The new store is built outside the data folder, so a failed build leaves the source
    // untouched.
    const QString workDir = makeWorkFolder(version);
    if (workDir.isEmpty())
        return false;
    if (!buildMigratedStore(workDir + QLatin1Char('/') + m_dbName, version, mappingSql) ||
        !swapInMigratedStore(workDir)) {
        // The work folder is removed after any failure of build or swap; after a successful swap
        // it has been moved into place.
        QDir(workDir).removeRecursively();
        return false;
    }

    // Only now does the current version advance, so the next step maps from this target.
    setCurrentModel(target);
    return true;
}

// Copies, for each target table, the columns whose names also exist in the source table. A missing
// column fails only when required and its table exists in the source; a table new in the target
// gets no rows. E.g. source task(id, name) and target task(id, name, note) give one INSERT of
// "id", "name" from src."task".
QString PdMigrationManager::inferMapping(const StoreModel &from, const StoreModel &to)
{
    const int fromVersion = StoreModel::versionOf(from);
    const int toVersion = StoreModel::versionOf(to);
    QString sql;
    try {
        // Both schemas are built in memory, so a model with bad SQL surfaces here as an
        // SQLite::Exception.
        const auto sourceTables = tablesOf(from);
        const auto targetTables = tablesOf(to);
        for (auto table = targetTables.cbegin(); table != targetTables.cend(); ++table) {
            const QList<Column> sourceColumns = sourceTables.value(table.key());
            QStringList shared;
            for (const Column &column : table.value()) {
                const bool inSource = std::any_of(sourceColumns.cbegin(), sourceColumns.cend(),
                                                  [&](const Column &c) { return c.name == column.name; });
                if (inSource)
                    shared.append(quoted(column.name));
                else if (column.required && sourceTables.contains(table.key())) {
                    fail(StorageErrors::migration(
                        QCoreApplication::translate(
                            "PdMigrationManager",
                            "Cannot infer a mapping from model version %1 to %2: %3.%4 has no "
                            "value in the older model")
                            .arg(fromVersion)
                            .arg(toVersion)
                            .arg(table.key(), column.name)));
                    return {};
                }
            }
            if (shared.isEmpty())
                continue;
            const QString columns = shared.join(QStringLiteral(", "));
            // %2 appears twice and is replaced in both places by the same column list, keeping the
            // inserted and selected columns aligned.
            sql += QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM src.%1;\n")
                       .arg(quoted(table.key()), columns);
        }
    } catch (const SQLite::Exception &e) {
        fail(StorageErrors::migration(
            QCoreApplication::translate("PdMigrationManager",
                                        "Cannot infer a mapping from model version %1 to %2: %3")
                .arg(fromVersion)
                .arg(toVersion)
                .arg(QString::fromUtf8(e.what()))));
        return {};
    }
    // An empty mapping still has to run (it sets the version), so it is never an empty string.
    return sql.isEmpty() ? QStringLiteral("-- nothing to copy\n") : sql;
}

QString PdMigrationManager::mappingModel(int fromVersion, int toVersion)
{
    // Mapping files are named by version pair, e.g. 3-4.sql for the step from 3 to 4.
    QFile file(
        QDir(m_bundle.mappingsDir).filePath(QStringLiteral("%1-%2.sql").arg(fromVersion).arg(toVersion)));
    if (!file.open(QIODevice::ReadOnly)) {
        fail(StorageErrors::migration(
            QCoreApplication::translate("PdMigrationManager", "Mapping model not found!")));
        return {};
    }
    // The file's content is run as SQL as it stands.
    return QString::fromUtf8(file.readAll());
}

QString PdMigrationManager::makeWorkFolder(int toVersion)
{
    // Created atomically under a unique name, so no other process can take it in between.
    const QString pattern =
        QDir::tempPath() +
        QStringLiteral("/pendulo-migration-%1-%2.XXXXXXXX").arg(m_currentModelVersion).arg(toVersion);
    // The name carries both versions; QTemporaryDir replaces the X's to make it unique.
    QTemporaryDir dir(pattern);
    if (!dir.isValid()) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Error: Failed to create temporary dir %1").arg(pattern);
        fail(StorageErrors::file(StorageErrors::CreateFolderFailed,
                                 QCoreApplication::translate(
                                     "PdMigrationManager", "Could not create a migration folder from %1: %2")
                                     .arg(pattern, dir.errorString())));
        return {};
    }
    // Kept after this function returns, because the later steps build in it and then move it into
    // place.
    dir.setAutoRemove(false);
    qCInfo(lcStorage).noquote() << QStringLiteral("Migration store path: %1").arg(dir.path());
    return dir.path();
}

bool PdMigrationManager::buildMigratedStore(const QString &targetPath, int version, const QString &mappingSql)
{
    try {
        // OPEN_URI lets the ATTACH below take a file URI with a query.
        SQLite::Database db(QFile::encodeName(targetPath).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_URI);
        // name_key is registered as deterministic, so the model can use it in indexes; the
        // year-month function is installed by the policy only for version 5.
        db.createFunction("name_key", 1, true, nullptr, &nameKey);
        PDActivityToActivityPolicy(version).install(db);

        // The source is only ever read: a failed step leaves it exactly as it was.
        QUrl source = QUrl::fromLocalFile(QFileInfo(storePath()).absoluteFilePath());
        // mode=ro opens the attached source read-only whatever the main connection allows.
        source.setQuery(QStringLiteral("mode=ro"));
        SQLite::Statement attach(db, "ATTACH DATABASE ? AS src");
        attach.bind(1, source.toString(QUrl::FullyEncoded).toStdString());
        attach.exec();

        // The schema and the copy run in one transaction, so an exception unwinds before commit
        // and rolls back, leaving no partly filled store.
        SQLite::Transaction transaction(db);
        db.exec(m_models.value(version).sql.toStdString());
        db.exec(mappingSql.toStdString());
        transaction.commit();
        // The source is detached before the connection closes, ending this connection's use of it.
        db.exec("DETACH DATABASE src");
        return true;
    } catch (const SQLite::Exception &e) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Error: failed to migrate store: %1").arg(QString::fromUtf8(e.what()));
        return fail(StorageErrors::migration(
            QCoreApplication::translate("PdMigrationManager",
                                        "Failed to migrate the store %1 to model version %2: %3")
                .arg(storePath())
                .arg(version)
                .arg(QString::fromUtf8(e.what()))));
    }
}

QString PdMigrationManager::backupFolderName()
{
    // Minute resolution: a second migration in the same minute gets a numbered suffix.
    const QString stamp = m_clock.now().toString(QStringLiteral("yyyy-MM-dd-HH-mm"));
    const QString base = applicationFilesDir() + QStringLiteral("/db-backup-") + stamp;
    if (!QFileInfo::exists(base))
        return base;
    for (int suffix = 1; suffix <= maxBackupSuffix; ++suffix) {
        const QString candidate = base + QStringLiteral("-%1").arg(suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    // Empty when every name is taken; the caller reports that as a failure.
    return {};
}

bool PdMigrationManager::swapInMigratedStore(const QString &workDir)
{
    // The whole data folder is renamed to the backup and the work folder moved into its place, so
    // the application never sees a mix of old and new files.
    const QString backup = backupFolderName();
    if (backup.isEmpty()) {
        qCWarning(lcStorage, "Error: failed to generate backup dir name");
        return fail(StorageErrors::migration(QCoreApplication::translate(
            "PdMigrationManager", "Can't create backup of current store, can't generate unique dir")));
    }
    // Renaming the data folder away first frees its path for FolderMove::move, which refuses an
    // existing target.
    if (!QDir().rename(m_sourceDir, backup)) {
        qCWarning(lcStorage).noquote()
            << QStringLiteral("Error: Failed to backup existing db to %1").arg(backup);
        return fail(
            StorageErrors::file(StorageErrors::MoveFailed,
                                QCoreApplication::translate("PdMigrationManager", "Could not move %1 to %2.")
                                    .arg(m_sourceDir, backup)));
    }

    QString reason;
    if (!moveFolder(workDir, m_sourceDir, &reason)) {
        qCWarning(lcStorage, "Error: failed to copy migrated store to final destination");
        // Put the previous data back where the application looks for it; failing that, it stays in the
        // backup.
        const bool restored = !QFileInfo::exists(m_sourceDir) && QDir().rename(backup, m_sourceDir);
        // The message tells the user where the data is: unchanged at its path when the rename back
        // worked, else in the backup folder.
        const QString where =
            restored ? QCoreApplication::translate("PdMigrationManager", "The store was left unchanged.")
                     : QCoreApplication::translate("PdMigrationManager", "The previous data is in %1.")
                           .arg(backup);
        return fail(StorageErrors::file(
            StorageErrors::MoveFailed,
            QCoreApplication::translate("PdMigrationManager",
                                        "Could not put the migrated store in place at %1: %2. %3")
                .arg(m_sourceDir, reason, where)));
    }

    // The backup is removed only after the new store is in place.
    QDir(backup).removeRecursively();
    return true;
}

bool PdMigrationManager::moveFolder(const QString &from, const QString &to, QString *errorText)
{
    return FolderMove::move(from, to, errorText);
}

QString PdMigrationManager::storePath() const
{
    // applicationFilesDir() is the parent of this folder, which is where the backup folders are
    // made.
    return m_sourceDir + QLatin1Char('/') + m_dbName;
}

QString PdMigrationManager::applicationFilesDir() const
{
    return QFileInfo(m_sourceDir).absolutePath();
}
