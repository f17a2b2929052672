/*
 * Lets the sync engine use Dropbox as its store. Each operation queues a request through send to a
 * CloudCourierConnection that lives on the backend's own thread, and handles the reply there.
 * Errors go to reportError and results go to the caller's completion. xpcGetConnection creates the
 * connection on first use from the tokens in the keychain, and renewed or refused credentials come
 * back through takeCredentials. The change cursor is held in memory under m_mutex and reaches the
 * settings only through onSettingsThread. Account changes are announced by the
 * PdDropboxAuthNotifier singleton from that thread.
 */
#include "sync/PDDropboxSyncBackend.h"

#include "platform/Logging.h"

#include "core/settings/PdSettings.h"
#include "courier/protocol/CloudCourierConnection.h"
#include "platform/Keychain.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QThread>

// Used as the sync root given to the connection and as the folder PDTmpSyncFile resolves listed
// paths against.
const QString PDDropboxSyncBackend::syncFolder = QStringLiteral("sync");
// QT_TRANSLATE_NOOP only marks the text for extraction, so the constant holds the untranslated
// English text. It is translated where it is used, through translated().
const QString PDDropboxSyncBackend::notConnectedMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "PDDropboxSyncBackend", "Dropbox is not connected. Please configure Dropbox sync in preferences"));
// Keychain account names. The old token and secret pair is kept only until upgradeToken replaces
// it with an "oauth2_token".
const QString PDDropboxSyncBackend::tokenAccount = QStringLiteral("oauth2_token");
const QString PDDropboxSyncBackend::oldTokenAccount = QStringLiteral("oauth_token");
const QString PDDropboxSyncBackend::oldSecretAccount = QStringLiteral("oauth_token_secret");
const QString PDDropboxSyncBackend::refreshTokenAccount = QStringLiteral("oauth2_refresh_token");
const QString PDDropboxSyncBackend::tokenExpiryAccount = QStringLiteral("oauth2_token_expiry");
// Translated at use and carried by pdDropboxAuthorizationRefused after the account has been
// disconnected.
const QString PDDropboxSyncBackend::authorizationRefusedMessage = QStringLiteral(QT_TRANSLATE_NOOP(
    "PDDropboxSyncBackend",
    "Dropbox no longer accepts Pendulo's access to your account, so Pendulo has disconnected "
    "from Dropbox. Connect with Dropbox again in the preferences to go on syncing."));

namespace {

// One of the backend's message constants in the language of the loaded translation.
QString translated(const QString &message)
{
    // The context must equal the one given to QT_TRANSLATE_NOOP; if no translation is found, Qt
    // returns the English source text.
    return QCoreApplication::translate("PDDropboxSyncBackend", message.toUtf8().constData());
}

// A missing value and an empty string both count as no text, so a stored "" token is treated like
// no token.
bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// A member that must be a text, or nothing when it is missing or of another type.
std::optional<QString> textMember(const QJsonObject &object, const QString &name)
{
    // A missing member yields an undefined QJsonValue, so it falls into the same nullopt branch as
    // a number; a numeric "rev": 5 gives nothing, not "5".
    const QJsonValue value = object.value(name);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

// The function-local static is initialised once, even under concurrent first calls, and is never
// deleted. Moving it to the application's thread gives it main-thread affinity. If no application
// exists yet, it stays on the thread of the first caller.
PdDropboxAuthNotifier *PdDropboxAuthNotifier::instance()
{
    static PdDropboxAuthNotifier *notifier = [] {
        auto *made = new PdDropboxAuthNotifier;
        if (QCoreApplication *application = QCoreApplication::instance())
            made->moveToThread(application->thread());
        return made;
    }();
    return notifier;
}

// The cursor is read only here; an empty stored hash leaves m_dropboxHash empty, so "never synced"
// and "cleared" look the same.
PDDropboxSyncBackend::PDDropboxSyncBackend(PdSettings &settings, Keychain &keychain)
    : m_settings(&settings)
    , m_keychain(keychain)
{
    const QString hash = settings.dropboxHash();
    if (!hash.isEmpty())
        m_dropboxHash = hash;
}

// The thread and connection are created together in xpcGetConnection, so a backend that never
// connected has nothing to tear down.
PDDropboxSyncBackend::~PDDropboxSyncBackend()
{
    if (!m_thread)
        return;
    CloudCourierConnection *connection = m_connection;
    const auto close = [connection] {
        connection->invalidate();
        delete connection;
    };
    if (QThread::currentThread() == m_thread) {
        // The last owner let go inside a reply: the thread cannot wait for itself, so it ends on its own.
        close();
        // No one waits for the thread on this path, so deleteLater on finished frees the QThread
        // once its event loop has exited.
        QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        m_thread->quit();
        return;
    }
    // The blocking queued call waits until the connection has been invalidated and deleted on its
    // own thread. It would deadlock on that thread, which the branch above excludes. Quit and wait
    // then make sure the thread has stopped before it is deleted.
    QMetaObject::invokeMethod(connection, close, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

// ---- The service connection ----

CloudCourierConnection &PDDropboxSyncBackend::xpcGetConnection()
{
    // The lock makes concurrent first calls create a single thread and connection; it is held
    // across the keychain reads.
    QMutexLocker lock(&m_mutex);
    if (m_connection)
        return *m_connection;

    // A non-empty "oauth2_token" wins, and only then are the refresh token and expiry read.
    // Example: token "abc", refresh token present, expiry text "x" gives an invalid QDateTime, so
    // the connection gets no expiry.
    std::optional<QString> token = m_keychain.getGenericAccountPassword(tokenAccount);
    std::optional<QString> refreshToken;
    std::optional<QDateTime> expiry;
    if (hasText(token)) {
        refreshToken = m_keychain.getGenericAccountPassword(refreshTokenAccount);
        if (refreshToken) {
            const QDateTime stored = QDateTime::fromString(
                m_keychain.getGenericAccountPassword(tokenExpiryAccount).value_or(QString()), Qt::ISODate);
            if (stored.isValid())
                expiry = stored;
        }
    } else {
        // Fallback to the pre-oauth2 token. The upgrade flag is set only here, on first creation;
        // initializeBackend reads it right after calling this. If neither token has text, the
        // value is passed on as it is.
        token = m_keychain.getGenericAccountPassword(oldTokenAccount);
        m_requireTokenUpgrade = hasText(token);
    }

    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("DropboxCourier"));
    // Created on the calling thread and moved before the thread starts, so all its events run on
    // the courier thread. The credentials handler captures this, which the destructor keeps valid
    // by deleting the connection first.
    m_connection = new CloudCourierConnection;
    m_connection->moveToThread(m_thread);
    m_connection->setCredentialsHandler([this](const CredentialsUpdate &update) { takeCredentials(update); });
    m_thread->start();
    // Queued rather than called directly, so it runs on the courier thread. It is posted before
    // any request that send posts afterwards, so initialisation precedes them.
    QMetaObject::invokeMethod(
        m_connection,
        [connection = m_connection, token, refreshToken, expiry] {
            connection->syncInitWithSyncRoot(syncFolder, token, refreshToken, expiry);
        },
        Qt::QueuedConnection);
    return *m_connection;
}

void PDDropboxSyncBackend::takeCredentials(const CredentialsUpdate &update)
{
    // A refusal wipes the settings, the cursor and every keychain item, then emits the translated
    // message from the settings thread.
    if (update.authorizationRefused) {
        qCWarning(lcSync) << "Dropbox refused the refresh token; disconnecting the account";
        disconnectDropbox();
        onSettingsThread([](PdSettings &) {
            Q_EMIT PdDropboxAuthNotifier::instance()->pdDropboxAuthorizationRefused(
                translated(authorizationRefusedMessage));
        });
        return;
    }
    // An update carrying neither a refusal nor an access token changes nothing.
    if (!update.accessToken)
        return;
    // When the token cannot be stored, the expiry is left untouched, so the stored expiry still
    // belongs to the stored token.
    if (!m_keychain.saveGenericPassword(*update.accessToken, tokenAccount)) {
        qCWarning(lcSync) << "The renewed Dropbox access token could not be stored in the keychain";
        return;
    }
    // UTC ISO 8601 is the form xpcGetConnection parses back. When no expiry comes with the token,
    // the old expiry is deleted so it cannot be applied to the new one.
    if (update.expiresAt)
        m_keychain.saveGenericPassword(update.expiresAt->toUTC().toString(Qt::ISODate), tokenExpiryAccount);
    else
        m_keychain.deleteGenericPasswordForAccount(tokenExpiryAccount);
}

void PDDropboxSyncBackend::send(std::function<void(CloudCourierConnection &)> call)
{
    // The reference captured below points at the heap connection, which stays alive until the
    // destructor. The call is always queued, so even on the courier thread it runs later, not
    // inline.
    CloudCourierConnection &connection = xpcGetConnection();
    QMetaObject::invokeMethod(
        &connection, [&connection, call = std::move(call)] { call(connection); }, Qt::QueuedConnection);
}

void PDDropboxSyncBackend::onSettingsThread(std::function<void(PdSettings &)> change) const
{
    // The QPointer drops the change silently once the settings object is destroyed. It is checked
    // again inside the queued lambda, because the object can die between posting and running.
    QPointer<PdSettings> settings = m_settings;
    if (!settings)
        return;
    // On the settings thread the change takes effect before this returns, so the caller can rely
    // on it immediately.
    if (QThread::currentThread() == settings->thread()) {
        change(*settings);
        return;
    }
    QMetaObject::invokeMethod(
        settings.data(),
        [settings, change = std::move(change)] {
            if (settings)
                change(*settings);
        },
        Qt::QueuedConnection);
}

// ---- Cursor ----

std::optional<QString> PDDropboxSyncBackend::cursor() const
{
    // Locked because getFilesToMerge replaces the cursor from the courier thread while callers
    // read it elsewhere.
    QMutexLocker lock(&m_mutex);
    return m_dropboxHash;
}

bool PDDropboxSyncBackend::requiresTokenUpgrade() const
{
    QMutexLocker lock(&m_mutex);
    return m_requireTokenUpgrade;
}

void PDDropboxSyncBackend::storeCursor(const std::optional<QString> &cursor)
{
    // No cursor is stored as an empty string, which the constructor reads back as no cursor.
    onSettingsThread([cursor](PdSettings &settings) { settings.setDropboxHash(cursor.value_or(QString())); });
}

void PDDropboxSyncBackend::saveSavepoint()
{
    // getFilesToMerge changes only the in-memory cursor; a listing's cursor reaches the settings
    // only when the engine calls this.
    storeCursor(cursor());
}

void PDDropboxSyncBackend::deleteSavepoint()
{
    {
        QMutexLocker lock(&m_mutex);
        // Cleared in memory first, so a fetch started right away sends no cursor even before the
        // queued settings write runs.
        m_dropboxHash.reset();
    }
    storeCursor(std::nullopt);
}

// ---- Initialisation ----

void PDDropboxSyncBackend::initializeBackend(Completion completion)
{
    // When not connected, an error is reported and the completion is never called.
    if (!isDropboxConnected(m_keychain)) {
        reportError(translated(notConnectedMessage));
        return;
    }
    // Must run before requiresTokenUpgrade, since creating the connection is what sets the upgrade
    // flag.
    xpcGetConnection();
    if (!requiresTokenUpgrade()) {
        completion();
        return;
    }
    upgradeToken(std::move(completion));
}

void PDDropboxSyncBackend::upgradeToken(Completion completion)
{
    reportProgress(QCoreApplication::translate("PDDropboxSyncBackend", "Updating oauth token..."));
    // A missing secret is sent as an empty string.
    const QString secret = m_keychain.getGenericAccountPassword(oldSecretAccount).value_or(QString());
    // The reply lambdas capture this and run on the courier thread, so the backend must outlive
    // the pending reply.
    send([this, secret, completion = std::move(completion)](CloudCourierConnection &connection) {
        connection.upgradeTokenWithTokenSecret(secret, [this, completion](const UpgradeTokenReply &reply) {
            if (reply.connectionError) {
                reportError(reply.connectionError->message());
                return;
            }
            if (reply.error) {
                reportError(*reply.error);
                return;
            }
            // An empty or missing token is handled like a keychain refusal. The flag stays set, so
            // the next initializeBackend on this backend tries the upgrade again.
            if (!hasText(reply.token) || !m_keychain.saveGenericPassword(*reply.token, tokenAccount)) {
                reportError(
                    QCoreApplication::translate("PDDropboxSyncBackend", "Failed to store new oauth token"));
                return;
            }
            {
                QMutexLocker lock(&m_mutex);
                // Cleared only after the new token is stored, so a failed step leaves the upgrade
                // pending.
                m_requireTokenUpgrade = false;
            }
            // Runs on the courier thread, like every completion here.
            completion();
        });
    });
}

// ---- Fetch ----

void PDDropboxSyncBackend::fetchChangesWithLocalCache(const QList<PDTmpSyncFile> &, FetchHandler handler)
{
    reportProgress(QCoreApplication::translate("PDDropboxSyncBackend", "Retrieving account info ..."));
    // Account info is fetched and stored before the change listing; any failure reports an error
    // and the handler is never called.
    send([this, handler = std::move(handler)](CloudCourierConnection &connection) {
        connection.getAccountInfoWithReply([this, handler](const AccountInfoReply &reply) {
            if (reply.connectionError) {
                reportError(reply.connectionError->message());
                return;
            }
            if (reply.error) {
                reportError(QCoreApplication::translate("PDDropboxSyncBackend",
                                                        "Failed to retrieve Dropbox account info: %1")
                                .arg(*reply.error));
                return;
            }
            // A missing id or name is stored as an empty string.
            saveAccountID(reply.accountId.value_or(QString()), reply.displayName.value_or(QString()));
            fetchChanges(handler);
        });
    });
}

void PDDropboxSyncBackend::fetchChanges(FetchHandler handler)
{
    reportProgress(QCoreApplication::translate("PDDropboxSyncBackend", "Retrieving list of changes..."));
    // Snapshot taken on the calling thread before the request is queued; nullopt when there is no
    // cursor.
    const std::optional<QString> cursor = this->cursor();
    qCInfo(lcSync).noquote()
        << QStringLiteral("Fetch Dropbox changes with cursor: %1").arg(cursor.value_or(QString()));
    send([this, cursor, handler = std::move(handler)](CloudCourierConnection &connection) {
        connection.syncGetChangesForCursor(cursor, [this, handler](const ChangesReply &reply) {
            if (reply.connectionError) {
                reportError(reply.connectionError->message());
                return;
            }
            if (reply.error) {
                // A service error drops the cursor in memory and in the settings, so the next
                // fetch sends no cursor.
                deleteSavepoint();
                reportError(*reply.error);
                return;
            }
            // getFilesToMerge gives nothing when the reply has no entries, and the handler
            // receives that as it is.
            handler(getFilesToMerge(reply.entries, reply.cursor), reply.fullFetch);
        });
    });
}

std::optional<QList<PDTmpSyncFile>>
PDDropboxSyncBackend::getFilesToMerge(const std::optional<QJsonArray> &entries,
                                      const std::optional<QString> &newCursor)
{
    // Returning before the assignment below keeps the previous cursor when there is no listing.
    if (!entries)
        return std::nullopt;
    {
        QMutexLocker lock(&m_mutex);
        // Replaced even by an empty newCursor, which leaves no cursor for the next fetch.
        m_dropboxHash = newCursor;
    }
    reportProgress(QCoreApplication::translate("PDDropboxSyncBackend", "Merging changes"));

    QList<PDTmpSyncFile> files;
    for (const QJsonValue &value : *entries) {
        // A non-object value becomes an empty object, so its tag is nothing and the entry is
        // skipped.
        const QJsonObject entry = value.toObject();
        const std::optional<QString> tag = textMember(entry, QStringLiteral(".tag"));
        const std::optional<QString> path = textMember(entry, QStringLiteral("path_lower"));
        std::optional<PDTmpSyncFile> file;
        // Comparing an empty optional with a string is false, so entries with a missing tag and
        // tags such as "folder" fall through and are not added.
        if (tag == u"file") {
            const std::optional<QString> rev = textMember(entry, QStringLiteral("rev"));
            // A file entry needs a path and a non-empty revision; an empty path string still
            // passes.
            if (!path || !hasText(rev)) {
                qCWarning(lcSync) << "Skipping a Dropbox file entry without a path or revision:" << entry;
                continue;
            }
            qCDebug(lcSync).noquote() << QStringLiteral("Dropbox file: %1; rev: %2").arg(*path, *rev);
            // fromFileName yields an optional, and only a present result is appended below.
            file = PDTmpSyncFile::fromFileName(*path, syncFolder, PDTmpSyncFile::syncMethodDropbox, *rev);
        } else if (tag == u"deleted") {
            if (!path) {
                qCWarning(lcSync) << "Skipping a Dropbox deletion entry without a path:" << entry;
                continue;
            }
            qCDebug(lcSync).noquote() << QStringLiteral("Dropbox deleted file: %1").arg(*path);
            file = PDTmpSyncFile::deletedFileFromFileName(*path, syncFolder);
        }
        if (file)
            files.append(*file);
    }
    return files;
}

// ---- Download ----

std::optional<QString>
PDDropboxSyncBackend::getRevisionFromMetadata(const std::optional<QByteArray> &metadata, QString *error)
{
    // Missing metadata, invalid JSON, a non-object document, and a missing, non-string or empty
    // "rev" all end in nothing. Example: {"rev": ""} gives nothing plus the error text.
    std::optional<QString> rev;
    if (metadata) {
        const QJsonDocument document = QJsonDocument::fromJson(*metadata);
        if (document.isObject())
            rev = textMember(document.object(), QStringLiteral("rev"));
    }
    if (hasText(rev))
        return rev;
    // The error pointer may be null; callers then get only the empty result.
    if (error)
        *error = QCoreApplication::translate("PDDropboxSyncBackend", "No revision found in metadata");
    return std::nullopt;
}

bool PDDropboxSyncBackend::copyFile(QFile &file, const QString &cachePath, QString *error)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    // Rewinds first, because the reply's file position may not be at its start.
    if (!file.seek(0))
        return fail(file.errorString());
    // The temporary file sits beside cachePath, with Qt replacing XXXXXX by unique characters, so
    // the final rename stays within one directory.
    QTemporaryFile copy(cachePath + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return fail(copy.errorString());
    char block[1024];
    for (;;) {
        const qint64 read = file.read(block, sizeof block);
        if (read < 0)
            return fail(file.errorString());
        if (read == 0)
            break;
        // A short write counts as a failure, like a write error.
        if (copy.write(block, read) != read)
            return fail(copy.errorString());
    }
    if (!copy.flush())
        return fail(copy.errorString());
    // Both files are closed before the remove and rename, so the complete, flushed content is what
    // takes the cache path.
    copy.close();
    file.close();
    // QFile::rename does not overwrite, so an existing cache file is removed first; until the
    // rename succeeds, no file exists at that path.
    if (QFileInfo::exists(cachePath) && !QFile::remove(cachePath))
        return fail(QCoreApplication::translate("PDDropboxSyncBackend", "Cannot replace %1").arg(cachePath));
    if (!copy.rename(cachePath))
        return fail(copy.errorString());
    // Set only after a successful rename. On every earlier failure the QTemporaryFile destructor
    // still deletes the partial copy.
    copy.setAutoRemove(false);
    return true;
}

void PDDropboxSyncBackend::downloadFileWithName(const QString &fileName,
                                                const std::optional<PDTmpSyncFile> &expected,
                                                const QString &localPath, DownloadCallback callback)
{
    // All arguments are copied into the lambdas, which run later on the courier thread.
    send([this, fileName, expected, localPath,
          callback = std::move(callback)](CloudCourierConnection &connection) {
        connection.syncGetFile(fileName, [this, fileName, expected, localPath,
                                          callback](const GetFileReply &reply) {
            if (reply.connectionError) {
                reportError(reply.connectionError->message());
                return;
            }
            // A missing file is no failure when none was expected: the service names it by its status
            // (Dropbox answers 409 with "not_found" for a missing path), with or without a message.
            const bool missing = reply.status == 404 || (reply.status == 409 && reply.error &&
                                                         reply.error->contains(QStringLiteral("not_found")));
            // A missing file with a revision expected falls through. Example: status 404 with no
            // error message fails the status check below and is reported as "Status code: 404".
            // Status 409 with a "not_found" error and nothing expected returns false.
            if (missing && !expected) {
                callback(false);
                return;
            }
            if (reply.error) {
                reportError(*reply.error);
                return;
            }
            // Status 0 is taken as success here, and a file must also be present.
            if (reply.status != 0 || !reply.file) {
                reportError(QCoreApplication::translate("PDDropboxSyncBackend",
                                                        "Failed to retrieve %1 file. Status code: %2")
                                .arg(fileName)
                                .arg(reply.status));
                return;
            }
            QString error;
            const std::optional<QString> rev = getRevisionFromMetadata(reply.metadata, &error);
            if (!rev) {
                reportError(QCoreApplication::translate("PDDropboxSyncBackend",
                                                        "Failed to get revision data for file %1. %2")
                                .arg(fileName, error));
                return;
            }
            // An exact text comparison; on a mismatch nothing is copied and the cache keeps its
            // old content.
            if (expected && expected->revisionValue() != *rev) {
                reportError(QCoreApplication::translate(
                                "PDDropboxSyncBackend",
                                "Invalid revision for %1 file. Expected revision: %2, received "
                                "revision: %3. File has been changed on Dropbox.")
                                .arg(fileName, expected->revisionValue(), *rev));
                return;
            }
            // callback(true) runs only after the content has been copied to localPath.
            if (!copyFile(*reply.file, localPath, &error)) {
                reportError(
                    QCoreApplication::translate("PDDropboxSyncBackend", "Failed to move file %1 to cache. %2")
                        .arg(fileName, error));
                return;
            }
            callback(true);
        });
    });
}

// ---- Upload and delete ----

void PDDropboxSyncBackend::uploadFile(const QString &localPath, const std::optional<PDTmpSyncFile> &revision,
                                      UploadBlock block)
{
    // The shared pointer keeps the file open until the reply arrives, since both lambdas hold a
    // copy. handle() passes the open descriptor rather than the path.
    auto file = std::make_shared<QFile>(localPath);
    if (!file->open(QIODevice::ReadOnly)) {
        reportError(QCoreApplication::translate("PDDropboxSyncBackend", "Failed to read file %1. %2")
                        .arg(localPath, file->errorString()));
        return;
    }
    const QString name = QFileInfo(localPath).fileName();
    std::optional<QString> revisionValue;
    // Only a null revision value means no revision is sent; an empty but non-null value is sent as
    // it is.
    if (revision && !revision->revisionValue().isNull())
        revisionValue = revision->revisionValue();

    send([this, file, name, revisionValue, block = std::move(block)](CloudCourierConnection &connection) {
        connection.syncPutFile(
            file->handle(), name, revisionValue,
            [this, file, name, revisionValue, block](const PutFileReply &reply) {
                // Closed first, so every exit path below releases the file.
                file->close();
                if (reply.connectionError) {
                    reportError(reply.connectionError->message());
                    return;
                }
                if (reply.error) {
                    qCCritical(lcSync).noquote() << QStringLiteral("Failed to upload Dropbox file (file: %1; "
                                                                   "revision: %2), clear cursor")
                                                        .arg(name, revisionValue.value_or(QString()));
                    // A failed upload drops the cursor, so the next fetch sends no cursor.
                    deleteSavepoint();
                    reportError(QStringLiteral("%1\n\nPlease retry sync").arg(*reply.error));
                    return;
                }
                QString error;
                const std::optional<QString> rev = getRevisionFromMetadata(reply.metadata, &error);
                if (!rev) {
                    reportError(QCoreApplication::translate("PDDropboxSyncBackend",
                                                            "Failed to parse revision from uploaded file "
                                                            "%1. %2")
                                    .arg(name, error));
                    return;
                }
                // The block receives the revision Dropbox assigned to the uploaded file.
                block(*rev);
            });
    });
}

void PDDropboxSyncBackend::deleteFile(const PDTmpSyncFile &file, Completion block)
{
    // Only the name is sent; no revision guards the deletion.
    const QString name = file.fileName();
    send([this, name, block = std::move(block)](CloudCourierConnection &connection) {
        connection.syncDeleteFile(name, [this, block](const DeleteFileReply &reply) {
            if (reply.connectionError) {
                reportError(reply.connectionError->message());
                return;
            }
            if (reply.error) {
                reportError(*reply.error);
                return;
            }
            block();
        });
    });
}

// ---- The account ----

bool PDDropboxSyncBackend::isDropboxConnected(Keychain &keychain)
{
    // A new token alone is enough; the old scheme needs both the token and the secret.
    if (hasText(keychain.getGenericAccountPassword(tokenAccount)))
        return true;
    return hasText(keychain.getGenericAccountPassword(oldTokenAccount)) &&
           hasText(keychain.getGenericAccountPassword(oldSecretAccount));
}

bool PDDropboxSyncBackend::connectDropboxAccountWithName(const QString &name, const QString &accountID,
                                                         const QString &token)
{
    // Without a refresh token or expiry, the account is stored as holding a long-lived token.
    return connectDropboxAccountWithName(name, accountID, token, std::nullopt, std::nullopt);
}

bool PDDropboxSyncBackend::connectDropboxAccountWithName(const QString &name, const QString &accountID,
                                                         const QString &token,
                                                         const std::optional<QString> &refreshToken,
                                                         const std::optional<QDateTime> &expiresAt)
{
    // The refresh token first: an access token stored without it would look long-lived.
    bool stored = true;
    // With a refresh token, the expiry is stored only when given. Because && short-circuits, a
    // failed refresh-token save skips the expiry and the token.
    if (hasText(refreshToken)) {
        stored = m_keychain.saveGenericPassword(*refreshToken, refreshTokenAccount) &&
                 (!expiresAt || m_keychain.saveGenericPassword(expiresAt->toUTC().toString(Qt::ISODate),
                                                               tokenExpiryAccount));
    } else {
        stored = m_keychain.deleteGenericPasswordForAccount(refreshTokenAccount) &&
                 m_keychain.deleteGenericPasswordForAccount(tokenExpiryAccount);
    }
    // On failure the refresh token and expiry are deleted, and the account name is not written.
    if (!stored || !m_keychain.saveGenericPassword(token, tokenAccount)) {
        qCWarning(lcSync)
            << "The Dropbox token could not be stored in the keychain; the account stays unconnected";
        m_keychain.deleteGenericPasswordForAccount(refreshTokenAccount);
        m_keychain.deleteGenericPasswordForAccount(tokenExpiryAccount);
        return false;
    }
    // The account name is written only after the token has been stored.
    updateAccountName(name, accountID);
    return true;
}

void PDDropboxSyncBackend::disconnectDropbox()
{
    // The settings are cleared on their own thread, possibly later, while the in-memory cursor is
    // cleared at once below.
    onSettingsThread([](PdSettings &settings) {
        settings.setDropboxConnectedAccountName(QString(), QString());
        settings.setDropboxHash(QString());
        settings.setDropboxSyncDate(QDateTime());
    });
    {
        QMutexLocker lock(&m_mutex);
        m_dropboxHash.reset();
    }
    // Deletes every token item, new and old, so isDropboxConnected becomes false.
    for (const QString &account :
         {tokenAccount, refreshTokenAccount, tokenExpiryAccount, oldTokenAccount, oldSecretAccount})
        m_keychain.deleteGenericPasswordForAccount(account);
    // Queued after the settings change to the same thread, so listeners see the cleared settings;
    // on the settings thread both run at once, in this order.
    onSettingsThread([](PdSettings &) { Q_EMIT PdDropboxAuthNotifier::instance()->pdDropboxAuthChanged(); });
}

void PDDropboxSyncBackend::updateAccountName(const QString &name, const QString &accountID)
{
    // The signal is emitted in the same lambda, so it always follows the settings write.
    onSettingsThread([name, accountID](PdSettings &settings) {
        settings.setDropboxConnectedAccountName(name, accountID);
        Q_EMIT PdDropboxAuthNotifier::instance()->pdDropboxAuthChanged();
    });
}

void PDDropboxSyncBackend::saveAccountID(const QString &accountID, const QString &name)
{
    // The parameter order differs between the two methods: the id comes first here and second in
    // updateAccountName.
    updateAccountName(name, accountID);
}

void PDDropboxSyncBackend::retrieveAccountInfoWithReply(AccountReply reply)
{
    send([this, reply = std::move(reply)](CloudCourierConnection &connection) {
        connection.getAccountInfoWithReply([this, reply](const AccountInfoReply &answer) {
            // A connection error replaces any service error message.
            std::optional<QString> error = answer.error;
            if (answer.connectionError)
                error = answer.connectionError->message();
            // The account is stored only when neither kind of error occurred.
            if (!error)
                saveAccountID(answer.accountId.value_or(QString()), answer.displayName.value_or(QString()));
            // Queued after the account's settings, so the reply sees them stored.
            onSettingsThread([reply, error](PdSettings &) { reply(error); });
        });
    });
}

void PDDropboxSyncBackend::syncDropboxAccountInfo(PdSettings &settings, Keychain &keychain)
{
    // When not connected, nothing is created and no request is made.
    if (!isDropboxConnected(keychain))
        return;
    // The backend goes once its reply has run (on the settings thread), after the reply's call returned.
    auto *backend = new PDDropboxSyncBackend(settings, keychain);
    backend->retrieveAccountInfoWithReply([backend](const std::optional<QString> &error) {
        if (error)
            qCWarning(lcSync).noquote() << "Could not fetch the Dropbox account name:" << *error;
        // Deletion is queued to the application object, so it runs after the reply returns, on the
        // main thread. There the destructor's blocking call to the courier thread can wait,
        // because it is not that thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [backend] { delete backend; }, Qt::QueuedConnection);
    });
}
