// The Dropbox service through its real process boundary: CloudCourierConnection starts pendulo-courier,
// which talks to the fake Dropbox server.

#include "FakeDropboxServer.h"
#include "courier/protocol/CloudCourierConnection.h"
#include "courier/protocol/CourierMessage.h"
#include "courier/protocol/FrameCodec.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The two accounts every test can use; init registers each one together with its own bearer token,
// so a connection's token decides which account's file tree it sees.
const QString AccountA = QStringLiteral("dbid:AAH4f99T0taONIb-OurWxbNQ6ywGRopQngc");
const QString AccountB = QStringLiteral("dbid:BBBB");
const QString TokenA = QStringLiteral("token-a");
const QString TokenB = QStringLiteral("token-b");
// Upper bound for every wait in this file: a reply, a process start or end, a count of server
// requests. await ends the whole run through qFatal when it passes, while the QTRY waits fail only
// the current row.
constexpr int ReplyTimeoutMs = 15000;

// Collects the replies of one call; shared so that a late reply after a failed wait cannot write into a
// finished test.
template <typename Reply> struct Replies
{
    // Every reply delivered for one call, in arrival order. The tests that must see exactly one
    // reply wait a little longer after the first and then compare the size.
    QList<Reply> received;
};

// Hands `start` a callback that appends to a shared Replies and then runs the event loop until the
// first reply arrives. Because the callback holds its own shared_ptr, a reply that comes after
// this function has returned, or after a timed-out wait, still writes into a live object and not
// into a destroyed local.
template <typename Reply, typename Start> Reply await(Start start)
{
    auto replies = std::make_shared<Replies<Reply>>();
    start([replies](const Reply &reply) { replies->received.append(reply); });
    if (!QTest::qWaitFor([&] { return !replies->received.isEmpty(); }, ReplyTimeoutMs))
        qFatal("No reply within %d ms", ReplyTimeoutMs);
    // Only the first reply counts here; a second reply to the same call goes unnoticed, which is
    // why the tests about one-reply-only use Replies directly.
    return replies->received.first();
}

// Content-endpoint calls (upload, download) carry their JSON arguments in the dropbox-api-arg
// header. A missing header or text that is not a JSON object gives an empty QJsonObject, so a
// comparison then fails instead of crashing.
QJsonObject argumentHeader(const FakeDropboxServer::Request &request)
{
    return QJsonDocument::fromJson(request.headers.value("dropbox-api-arg")).object();
}

// API-endpoint calls carry their JSON arguments in the body; a body that is not an object reads as
// an empty object.
QJsonObject jsonBody(const FakeDropboxServer::Request &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Turns each entry into "tag:path_lower", so a single list comparison checks the kind, the path
// and the order at once. For example {".tag": "deleted", "path_lower": "/sync/a.json"} becomes
// "deleted:/sync/a.json".
QStringList pathsOf(const QJsonArray &entries)
{
    QStringList paths;
    for (const QJsonValue &entry : entries)
        paths.append(entry.toObject().value(QLatin1String(".tag")).toString() + QLatin1Char(':') +
                     entry.toObject().value(QLatin1String("path_lower")).toString());
    return paths;
}

// Runs the test program itself as a stand-in service that answers the first request with the bytes in
// TST_COURIER_REPLY_HEX and ends.
int runAsFakeCourier()
{
    // The reply bytes come hex-encoded in the environment the parent test sets, so arbitrary and
    // deliberately broken frames survive the trip.
    const QByteArray reply = QByteArray::fromHex(qgetenv("TST_COURIER_REPLY_HEX"));
    char buffer[4096];
    if (::read(3, buffer, sizeof(buffer)) <= 0)
        return 0;
    // Sends the whole reply in a single write and then returns, so the process ends right after
    // answering. A short write gives exit status 1.
    return ::write(3, reply.constData(), reply.size()) == reply.size() ? 0 : 1;
}

} // namespace

// Each test row runs against a new fake server started in init, and every connection it opens is
// deleted in cleanup.
class TestCloudCourierConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void accountInfo_data();
    void accountInfo();
    void syncRootGetsLeadingSlash_data();
    void syncRootGetsLeadingSlash();
    void tokenUpgradeIsUsedForLaterRequests();
    void tokenUpgradeFailures_data();
    void tokenUpgradeFailures();
    void listingOfThreePagesThenChanges();
    void invalidCursorRestartsOnceThenFails();
    void resetCursorRestartsFullListing();
    void missingFolderIsCreated();
    void uploadAddThenUpdate();
    void uploadConflicts_data();
    void uploadConflicts();
    void uploadAndDownloadNonAsciiName();
    void download();
    void downloadOfMissingFile();
    void deletion_data();
    void deletion();
    void serverFailures_data();
    void serverFailures();
    void plainHttpToAnotherHostIsRefused();
    void unusualAnswers_data();
    void unusualAnswers();
    void connectionsDoNotShareTokenOrFolder();
    void killedServiceGivesOneErrorThenRestarts();
    void requestWrittenToADeadServiceFails();
    void missingServiceProgram();
    void replySentJustBeforeTheServiceEndsIsDelivered();
    void malformedReplyClosesConnection_data();
    void malformedReplyClosesConnection();
    void malformedRequestEndsService_data();
    void malformedRequestEndsService();

private:
    // Defaults to account A's token and the folder "sync", which most tests use.
    CloudCourierConnection *connect(const QString &token = TokenA,
                                    const QString &root = QStringLiteral("sync"));
    // Builds a complete framed request with id 1, to be written straight to a service socket.
    QByteArray requestFrame(const QString &operation, const QCborMap &arguments);

    // Replaced in every init, so each row begins with an empty request log, new accounts and no
    // pending failures.
    std::unique_ptr<FakeDropboxServer> m_server;
    // Owned here: cleanup deletes every connection made through connect() or added by hand.
    QList<CloudCourierConnection *> m_connections;
};

// The server must be started and its addresses exported before any connection exists, because the
// service processes take their environment from this process when they start. The qunsetenv calls
// undo any settings an earlier row made, so none of them leaks into the next row.
void TestCloudCourierConnection::init()
{
    m_server = std::make_unique<FakeDropboxServer>();
    QVERIFY(m_server->start());
    m_server->exportEnvironment();
    m_server->addAccount(AccountA, QStringLiteral("Franz Ferdinand (Personal)"));
    m_server->addToken(TokenA, AccountA);
    m_server->addAccount(AccountB, QStringLiteral("Berta Beispiel"));
    m_server->addToken(TokenB, AccountB);
    // The tests that run this program itself as the service set this variable; clearing it brings
    // back the real service program.
    qunsetenv("PENDULO_COURIER_PATH");
    qunsetenv("PENDULO_COURIER_TRANSFER_TIMEOUT_MS");
    qunsetenv("PENDULO_DROPBOX_APP_KEY");
    qunsetenv("PENDULO_DROPBOX_APP_SECRET");
    // A second of the service's waits before a retry lasts a millisecond here.
    qputenv("PENDULO_COURIER_RETRY_MS_PER_SECOND", "1");
}

// Connections are deleted before the server is reset, so no connection outlives the server it was
// talking to.
void TestCloudCourierConnection::cleanup()
{
    qDeleteAll(m_connections);
    m_connections.clear();
    m_server.reset();
}

// Sends the set-up call with the folder and the token before any other call, so every later call
// on the connection runs against that account and folder.
CloudCourierConnection *TestCloudCourierConnection::connect(const QString &token, const QString &root)
{
    auto *connection = new CloudCourierConnection;
    m_connections.append(connection);
    connection->syncInitWithSyncRoot(root, token);
    return connection;
}

// The error column is compared with startsWith, so a row fixes only the beginning of the message;
// an empty value means the call must succeed.
void TestCloudCourierConnection::accountInfo_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("error"); // expected start of the error; empty: success
    QTest::newRow("valid token") << TokenA << "";
    QTest::newRow("unknown token") << "nope"
                                   << "Dropbox access revoked or access token expired (401)\n"
                                      "Error summary: invalid_access_token/..\nError details: {";
    QTest::newRow("expired token") << "expired"
                                   << "Dropbox access revoked or access token expired (401)\n"
                                      "Error summary: expired_access_token/.";
    // For an empty token only the status part of the message is fixed.
    QTest::newRow("empty token") << ""
                                 << "(400): ";
}

void TestCloudCourierConnection::accountInfo()
{
    QFETCH(QString, token);
    QFETCH(QString, error);
    // Every row adds and expires the "expired" token, though only the row that uses it depends on
    // it.
    m_server->addToken(QStringLiteral("expired"), AccountA);
    m_server->expireToken(QStringLiteral("expired"));
    CloudCourierConnection *courier = connect(token);

    const auto reply = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    // Even a refused token must come back as a service error. A connectionError would mean that
    // the link to the service process itself broke.
    QVERIFY(!reply.connectionError);
    if (error.isEmpty()) {
        QCOMPARE(reply.displayName, QStringLiteral("Franz Ferdinand (Personal)"));
        QCOMPARE(reply.accountId, AccountA);
        QVERIFY(!reply.error);
    } else {
        // A failed call must carry neither of the account fields, not even empty strings.
        QVERIFY(!reply.displayName && !reply.accountId);
        QVERIFY2(reply.error && reply.error->startsWith(error), qPrintable(reply.error.value_or("(none)")));
    }
}

// Both spellings of the folder must lead to the same Dropbox path, "/sync".
void TestCloudCourierConnection::syncRootGetsLeadingSlash_data()
{
    QTest::addColumn<QString>("root");
    QTest::newRow("plain name") << "sync";
    QTest::newRow("with slash") << "/sync";
}

void TestCloudCourierConnection::syncRootGetsLeadingSlash()
{
    QFETCH(QString, root);
    // The folder exists beforehand so that the listing does not take the folder-creation path
    // tested in missingFolderIsCreated.
    m_server->createFolder(AccountA, QStringLiteral("/sync"));
    CloudCourierConnection *courier = connect(TokenA, root);
    await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(std::nullopt, done); });
    const auto requests = m_server->requestsFor(QStringLiteral("files/list_folder"));
    QCOMPARE(requests.size(), 1);
    const QJsonObject body = jsonBody(requests.first());
    QCOMPARE(body.value(QLatin1String("path")).toString(), QStringLiteral("/sync"));
    QCOMPARE(body.value(QLatin1String("include_deleted")).toBool(), true);
    // toBool(true) makes a missing "recursive" key read as true, so the check passes only when the
    // request states false explicitly.
    QCOMPARE(body.value(QLatin1String("recursive")).toBool(true), false);
}

void TestCloudCourierConnection::tokenUpgradeIsUsedForLaterRequests()
{
    // The service reads the application key and secret from its environment, and the fake server
    // accepts the same pair. The token secret has a non-ASCII character, so it must go through the
    // OAuth 1 signing intact.
    qputenv("PENDULO_DROPBOX_APP_KEY", "abcdefghij12345");
    qputenv("PENDULO_DROPBOX_APP_SECRET", "zyxwvutsrq98765");
    m_server->setAppCredentials(QStringLiteral("abcdefghij12345"), QStringLiteral("zyxwvutsrq98765"));
    m_server->addOAuth1Token(QStringLiteral("old-token"), QString::fromUtf8("old secret Ä"), AccountA);
    m_server->createFolder(AccountA, QStringLiteral("/sync"));
    CloudCourierConnection *courier = connect(QStringLiteral("old-token"));

    const auto upgrade = await<UpgradeTokenReply>(
        [&](auto done) { courier->upgradeTokenWithTokenSecret(QString::fromUtf8("old secret Ä"), done); });
    QVERIFY2(!upgrade.error, qPrintable(upgrade.error.value_or(QString())));
    QVERIFY(upgrade.token && upgrade.token->startsWith(QLatin1String("upgraded-")));
    const auto upgradeRequest = m_server->requestsFor(QStringLiteral("auth/token/from_oauth1")).first();
    // The upgrade call itself is signed with the old OAuth 1 scheme, not with a bearer token.
    QVERIFY(upgradeRequest.headers.value("authorization").startsWith("OAuth "));

    const auto listing =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(std::nullopt, done); });
    QVERIFY(!listing.error);
    const auto listRequest = m_server->requestsFor(QStringLiteral("files/list_folder")).first();
    // After the upgrade, the same connection sends the new token as its bearer token; the old
    // token is no longer used.
    QCOMPARE(listRequest.headers.value("authorization"), "Bearer " + upgrade.token->toUtf8());
}

void TestCloudCourierConnection::tokenUpgradeFailures_data()
{
    // An empty appKey leaves both variables unset (init has cleared them), which gives the "no
    // key" error without any call reaching the server.
    QTest::addColumn<QByteArray>("appKey");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("error");
    QTest::newRow("wrong token secret") << QByteArray("abcdefghij12345") << "wrong"
                                        << "Dropbox access revoked or access token expired (401)";
    QTest::newRow("build without key") << QByteArray() << "old secret"
                                       << "This build of Pendulo has no Dropbox application key";
}

void TestCloudCourierConnection::tokenUpgradeFailures()
{
    QFETCH(QByteArray, appKey);
    QFETCH(QString, secret);
    QFETCH(QString, error);
    if (!appKey.isEmpty()) {
        qputenv("PENDULO_DROPBOX_APP_KEY", appKey);
        qputenv("PENDULO_DROPBOX_APP_SECRET", "zyxwvutsrq98765");
    }
    m_server->setAppCredentials(QStringLiteral("abcdefghij12345"), QStringLiteral("zyxwvutsrq98765"));
    m_server->addOAuth1Token(QStringLiteral("old-token"), QStringLiteral("old secret"), AccountA);
    CloudCourierConnection *courier = connect(QStringLiteral("old-token"));

    const auto reply =
        await<UpgradeTokenReply>([&](auto done) { courier->upgradeTokenWithTokenSecret(secret, done); });
    QVERIFY(!reply.token);
    QVERIFY2(reply.error && reply.error->startsWith(error), qPrintable(reply.error.value_or("(none)")));
}

void TestCloudCourierConnection::listingOfThreePagesThenChanges()
{
    // Each file's content is its own name, so the five files under /sync all differ; the file
    // under /other must never appear in the listing.
    for (const char *name : {"2016-01.json", "2016-02.json", "2016-03.json", "2016-04.json", "deleted.json"})
        m_server->putFile(AccountA, QStringLiteral("/sync/") + QLatin1String(name), name);
    m_server->putFile(AccountA, QStringLiteral("/other/2016-05.json"), "elsewhere");
    // With two entries per page, the five entries arrive in pages of 2, 2 and 1: one list_folder
    // call followed by two continue calls, which the count below checks.
    m_server->setPageSize(2);
    CloudCourierConnection *courier = connect();

    const auto full =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(std::nullopt, done); });
    QVERIFY(!full.error);
    QVERIFY(full.fullFetch);
    QCOMPARE(pathsOf(*full.entries),
             QStringList({"file:/sync/2016-01.json", "file:/sync/2016-02.json", "file:/sync/2016-03.json",
                          "file:/sync/2016-04.json", "file:/sync/deleted.json"}));
    const auto continues = m_server->requestsFor(QStringLiteral("files/list_folder/continue"));
    QCOMPARE(continues.size(), 2);
    // The cursor in the reply belongs to the last page, so it differs from the cursor that the
    // last continue call sent.
    QVERIFY(full.cursor &&
            *full.cursor != jsonBody(continues.last()).value(QLatin1String("cursor")).toString());
    // Entries are handed on as Dropbox gave them, including the revision the server assigned at
    // putFile.
    const QJsonObject first = full.entries->first().toObject();
    QCOMPARE(first.value(QLatin1String("rev")).toString(),
             m_server->fileRevision(AccountA, QStringLiteral("/sync/2016-01.json")));

    // One file is changed and one deleted after the cursor was given out. The change listing must
    // hold exactly these two entries, the deletion tagged "deleted", and must not be marked as a
    // full fetch.
    m_server->putFile(AccountA, QStringLiteral("/sync/2016-02.json"), "changed");
    m_server->deletePath(AccountA, QStringLiteral("/sync/2016-03.json"));
    const auto changes =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(full.cursor, done); });
    QVERIFY(!changes.error);
    QVERIFY(!changes.fullFetch);
    QCOMPARE(pathsOf(*changes.entries),
             QStringList({"file:/sync/2016-02.json", "deleted:/sync/2016-03.json"}));
    QVERIFY(changes.cursor);

    // A listing with nothing new still gives an entry list, only an empty one; if entries were
    // absent, this dereference would fail.
    const auto nothing =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(changes.cursor, done); });
    QVERIFY(!nothing.error);
    QCOMPARE(nothing.entries->size(), 0);
}

void TestCloudCourierConnection::invalidCursorRestartsOnceThenFails()
{
    m_server->putFile(AccountA, QStringLiteral("/sync/2016-01.json"), "a");
    m_server->putFile(AccountA, QStringLiteral("/sync/2016-02.json"), "b");
    CloudCourierConnection *courier = connect();

    // An unknown cursor: the listing starts again from scratch.
    const auto restarted = await<ChangesReply>(
        [&](auto done) { courier->syncGetChangesForCursor(QStringLiteral("stale"), done); });
    QVERIFY(!restarted.error);
    QVERIFY(restarted.fullFetch);
    QCOMPARE(restarted.entries->size(), 2);
    QCOMPARE(m_server->requestsFor(QStringLiteral("files/list_folder")).size(), 1);

    // The restarted listing's own continuation is refused as well: give up.
    m_server->clearRequests();
    m_server->setPageSize(1);
    // With one entry per page the restarted listing needs a continue call, and that one is refused
    // as well. The sequence is continue("stale") refused, list_folder, continue refused, then the
    // service gives up, which makes one list_folder call and two continue calls.
    m_server->setCursorsRejected(true);
    const auto failed = await<ChangesReply>(
        [&](auto done) { courier->syncGetChangesForCursor(QStringLiteral("stale"), done); });
    QCOMPARE(failed.error, QStringLiteral("Failed to load sync content"));
    // A failed listing carries neither entries nor a cursor, so the caller cannot store a partial
    // result.
    QVERIFY(!failed.entries && !failed.cursor);
    QCOMPARE(m_server->requestsFor(QStringLiteral("files/list_folder")).size(), 1);
    QCOMPARE(m_server->requestsFor(QStringLiteral("files/list_folder/continue")).size(), 2);
}

void TestCloudCourierConnection::resetCursorRestartsFullListing()
{
    m_server->putFile(AccountA, QStringLiteral("/sync/2016-01.json"), "a");
    CloudCourierConnection *courier = connect();
    const auto first =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(std::nullopt, done); });
    // The server answers the next continue with 409 "reset". The service answers this with a full
    // listing from the start, marked as a full fetch.
    m_server->resetNextContinue();
    const auto reset =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(first.cursor, done); });
    QVERIFY(!reset.error);
    QVERIFY(reset.fullFetch);
    QCOMPARE(pathsOf(*reset.entries), QStringList({"file:/sync/2016-01.json"}));
}

void TestCloudCourierConnection::missingFolderIsCreated()
{
    // The account has no /sync folder. The service creates it with a single create_folder call
    // that has autorename off, and its reply has neither entries nor a cursor but still counts as
    // a full fetch.
    CloudCourierConnection *courier = connect();
    const auto reply =
        await<ChangesReply>([&](auto done) { courier->syncGetChangesForCursor(std::nullopt, done); });
    QVERIFY(!reply.error);
    QVERIFY(!reply.entries);
    QVERIFY(!reply.cursor);
    QVERIFY(reply.fullFetch);
    QVERIFY(m_server->folderExists(AccountA, QStringLiteral("/sync")));
    const auto create = m_server->requestsFor(QStringLiteral("files/create_folder"));
    QCOMPARE(create.size(), 1);
    QCOMPARE(jsonBody(create.first()), QJsonObject({{"path", "/sync"}, {"autorename", false}}));
}

namespace {

// Writes the content and rewinds, so whoever reads the handle starts at the first byte. The shared
// pointer owns the file and deletes it when the last copy goes.
QSharedPointer<QTemporaryFile> fileWith(const QByteArray &content)
{
    auto file = QSharedPointer<QTemporaryFile>::create();
    file->open();
    file->write(content);
    file->seek(0);
    return file;
}

} // namespace

// An upload without a known revision must use mode "add" with autorename off, so it can never
// silently overwrite a file. An upload with the returned revision must use mode "update" tied to
// that revision.
void TestCloudCourierConnection::uploadAddThenUpdate()
{
    CloudCourierConnection *courier = connect();
    const auto added = await<PutFileReply>([&](auto done) {
        courier->syncPutFile(fileWith("first")->handle(), QStringLiteral("2016-03.json"), std::nullopt, done);
    });
    QVERIFY2(!added.error, qPrintable(added.error.value_or(QString())));
    // The upload reply carries Dropbox's metadata as raw JSON; its "rev" must match what the
    // server stored.
    const QString firstRev = QJsonDocument::fromJson(*added.metadata).object().value("rev").toString();
    QCOMPARE(firstRev, m_server->fileRevision(AccountA, QStringLiteral("/sync/2016-03.json")));
    QCOMPARE(argumentHeader(m_server->requestsFor(QStringLiteral("files/upload")).last()),
             QJsonObject(
                 {{"path", "/sync/2016-03.json"}, {"mode", "add"}, {"autorename", false}, {"mute", false}}));

    const auto updated = await<PutFileReply>([&](auto done) {
        courier->syncPutFile(fileWith("second")->handle(), QStringLiteral("2016-03.json"), firstRev, done);
    });
    QVERIFY(!updated.error);
    const auto request = m_server->requestsFor(QStringLiteral("files/upload")).last();
    QCOMPARE(argumentHeader(request).value("mode").toObject(),
             QJsonObject({{".tag", "update"}, {"update", firstRev}}));
    QCOMPARE(request.headers.value("content-type"), "application/octet-stream");
    // The body is sent as raw bytes with an exact length: "second" is six bytes.
    QCOMPARE(request.headers.value("content-length"), "6");
    QCOMPARE(m_server->fileContent(AccountA, QStringLiteral("/sync/2016-03.json")), QByteArray("second"));
    // A successful update gives the file a new revision.
    QVERIFY(QJsonDocument::fromJson(*updated.metadata).object().value("rev").toString() != firstRev);
}

void TestCloudCourierConnection::uploadConflicts_data()
{
    QTest::addColumn<bool>("withStaleRevision");
    QTest::newRow("add over another file") << false;
    QTest::newRow("update of a replaced version") << true;
}

void TestCloudCourierConnection::uploadConflicts()
{
    QFETCH(bool, withStaleRevision);
    // putFile returns the revision it created. The second putFile replaces that revision, so
    // `stale` now names an outdated version and "theirs" is the content that is current.
    const QString stale = m_server->putFile(AccountA, QStringLiteral("/sync/2016-03.json"), "mine");
    m_server->putFile(AccountA, QStringLiteral("/sync/2016-03.json"), "theirs");
    CloudCourierConnection *courier = connect();
    const auto reply = await<PutFileReply>([&](auto done) {
        // One row sends an add over a file that exists, the other an update of the outdated
        // revision; Dropbox refuses both with 409 path/conflict/file.
        courier->syncPutFile(fileWith("new")->handle(), QStringLiteral("2016-03.json"),
                             withStaleRevision ? std::optional(stale) : std::nullopt, done);
    });
    QVERIFY(!reply.metadata);
    // The service's words, never its raw JSON.
    QVERIFY2(reply.error &&
                 *reply.error == QStringLiteral("(409): 2016-03.json was changed on another computer since "
                                                "the last sync (Dropbox: path/conflict/file/.)"),
             qPrintable(reply.error.value_or("(none)")));
    // The refused upload leaves the other computer's content untouched.
    QCOMPARE(m_server->fileContent(AccountA, QStringLiteral("/sync/2016-03.json")), QByteArray("theirs"));
}

void TestCloudCourierConnection::uploadAndDownloadNonAsciiName()
{
    // A name with a two-byte and a four-byte UTF-8 character, to test how the name is encoded in
    // the argument header and read back.
    const QString name = QString::fromUtf8("Ärger 😀.json");
    CloudCourierConnection *courier = connect();
    const auto put = await<PutFileReply>(
        [&](auto done) { courier->syncPutFile(fileWith("x")->handle(), name, std::nullopt, done); });
    QVERIFY2(!put.error, qPrintable(put.error.value_or(QString())));
    // The header must carry no raw UTF-8 byte of "Ä", so characters outside ASCII have to be
    // escaped in the JSON of the header.
    QVERIFY(!m_server->requestsFor(QStringLiteral("files/upload"))
                 .first()
                 .headers.value("dropbox-api-arg")
                 .contains("\xc3"));

    const auto get = await<GetFileReply>([&](auto done) { courier->syncGetFile(name, done); });
    QVERIFY2(!get.error, qPrintable(get.error.value_or(QString())));
    QCOMPARE(get.file->readAll(), QByteArray("x"));
    // The name comes back unchanged in the download metadata.
    QCOMPARE(QJsonDocument::fromJson(*get.metadata).object().value("name").toString(), name);
}

void TestCloudCourierConnection::download()
{
    // The service's temporary download file is gone once the handle has been passed on.
    QTemporaryDir temporaryFolder;
    // The service is started later by connect() and inherits TMPDIR, so its temporary download
    // file is created inside this folder. The guard unsets TMPDIR when the test returns, before
    // the folder itself is removed.
    qputenv("TMPDIR", QFile::encodeName(temporaryFolder.path()));
    auto restoreTemporaryFolder = qScopeGuard([] { qunsetenv("TMPDIR"); });

    // 200 KiB, so the transfer cannot fit in a single small read. Each byte is i * 7 modulo 256 (i
    // = 37 gives 259, stored as 3), which is not text and repeats only every 256 bytes.
    QByteArray content(200 * 1024, Qt::Uninitialized);
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    const QString rev = m_server->putFile(AccountA, QStringLiteral("/sync/2016-03.json"), content);
    CloudCourierConnection *courier = connect();

    const auto reply =
        await<GetFileReply>([&](auto done) { courier->syncGetFile(QStringLiteral("2016-03.json"), done); });
    QVERIFY2(!reply.error, qPrintable(reply.error.value_or(QString())));
    // Status 0 marks success here; downloadOfMissingFile shows the HTTP status carried on failure.
    QCOMPARE(reply.status, 0);
    QVERIFY(reply.file);
    QCOMPARE(reply.file->readAll(), content);
    const QJsonObject metadata = QJsonDocument::fromJson(*reply.metadata).object();
    QCOMPARE(metadata.value("rev").toString(), rev);
    QCOMPARE(metadata.value("path_lower").toString(), QStringLiteral("/sync/2016-03.json"));
    // A download sends its path only in the argument header, with no other keys.
    QCOMPARE(argumentHeader(m_server->requestsFor(QStringLiteral("files/download")).first()),
             QJsonObject({{"path", "/sync/2016-03.json"}}));
    // The service removes its file after handing the handle over, in its own process: wait for that.
    QTRY_COMPARE(QDir(temporaryFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestCloudCourierConnection::downloadOfMissingFile()
{
    CloudCourierConnection *courier = connect();
    const auto reply =
        await<GetFileReply>([&](auto done) { courier->syncGetFile(QStringLiteral("2016-03.json"), done); });
    // A missing file gives neither a file handle nor metadata, only the 409 status and the Dropbox
    // error summary.
    QVERIFY(!reply.file);
    QVERIFY(!reply.metadata);
    QCOMPARE(reply.status, 409);
    QVERIFY2(reply.error && reply.error->contains("\nError summary: path/not_found/..."),
             qPrintable(reply.error.value_or("(none)")));
}

void TestCloudCourierConnection::deletion_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("serverFails");
    QTest::addColumn<QString>("error");
    QTest::newRow("existing file") << true << false << "";
    // Deleting a file that is not there counts as success, with an empty error.
    QTest::newRow("missing file") << false << false << "";
    QTest::newRow("server failure") << true << true << "DELETE file operation failed.";
}

void TestCloudCourierConnection::deletion()
{
    QFETCH(bool, exists);
    QFETCH(bool, serverFails);
    QFETCH(QString, error);
    if (exists)
        m_server->putFile(AccountA, QStringLiteral("/sync/2016-03.json"), "x");
    else
        m_server->createFolder(AccountA, QStringLiteral("/sync"));
    if (serverFails) // every try of the service
        m_server->failNextRequests(FakeDropboxServer::Failure::ServiceUnavailable, 3);
    CloudCourierConnection *courier = connect();
    const auto reply = await<DeleteFileReply>(
        [&](auto done) { courier->syncDeleteFile(QStringLiteral("2016-03.json"), done); });
    // value_or turns "no error" into the empty string that the success rows expect.
    QCOMPARE(reply.error.value_or(QString()), error);
    // The file survives only when every try failed; in both other rows it must be gone afterwards.
    QCOMPARE(m_server->fileContent(AccountA, QStringLiteral("/sync/2016-03.json")).has_value(), serverFails);
}

void TestCloudCourierConnection::serverFailures_data()
{
    // The failure kind is stored as an int so it fits a test column, and is cast back in
    // serverFailures.
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("transferTimeoutMs");
    QTest::addColumn<QString>("error");
    // Three 503 answers exhaust the service's tries. init makes each second of waiting between
    // tries last only a millisecond, so the row runs quickly.
    QTest::newRow("503 on every try")
        << int(FakeDropboxServer::Failure::ServiceUnavailable) << 3 << QByteArray()
        << "Access rate limited, too many requests (503)\nError details: Service Unavailable";
    // The server's default Retry-After of 300 seconds is longer than the service is willing to
    // wait, so it gives up at once and reports the wait Dropbox asked for.
    QTest::newRow("429 asking for longer than the service waits")
        << int(FakeDropboxServer::Failure::RateLimited) << 1 << QByteArray()
        << "Dropbox asked to wait 300 seconds before more requests (too many requests). Please sync again "
           "later.";
    QTest::newRow("dropped connection")
        << int(FakeDropboxServer::Failure::DropConnection) << 1 << QByteArray() << "(0): ";
    // The answer comes after 1000 ms while the transfer timeout is 300 ms, so the service abandons
    // the transfer and reports status 0. The next row keeps the default timeout and waits long
    // enough.
    QTest::newRow("slower than the transfer timeout")
        << int(FakeDropboxServer::Failure::Slow) << 1 << QByteArray("300") << "(0): ";
    QTest::newRow("slow but in time") << int(FakeDropboxServer::Failure::Slow) << 1 << QByteArray() << "";
}

void TestCloudCourierConnection::serverFailures()
{
    QFETCH(int, failure);
    QFETCH(int, count);
    QFETCH(QByteArray, transferTimeoutMs);
    QFETCH(QString, error);
    // The timeout is set only for its own row; the next init unsets it again.
    if (!transferTimeoutMs.isEmpty())
        qputenv("PENDULO_COURIER_TRANSFER_TIMEOUT_MS", transferTimeoutMs);
    // Failures hit only the account route, so the set-up call cannot use them up. The 1000 ms
    // delay matters only to the Slow rows.
    m_server->failNextRequests(FakeDropboxServer::Failure(failure), count,
                               QStringLiteral("users/get_current_account"), 1000);
    CloudCourierConnection *courier = connect();
    const auto reply = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    if (error.isEmpty()) {
        QVERIFY(!reply.error);
        QCOMPARE(reply.accountId, AccountA);
        return;
    }
    QVERIFY2(reply.error && reply.error->startsWith(error), qPrintable(reply.error.value_or("(none)")));
}

void TestCloudCourierConnection::plainHttpToAnotherHostIsRefused()
{
    // This overrides the address that init exported, for this test only; the next init points it
    // back at the fake server.
    qputenv("PENDULO_DROPBOX_API_URL", "http://api.dropboxapi.com/2/");
    CloudCourierConnection *courier = connect();
    const auto reply = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QVERIFY2(reply.error && reply.error->startsWith("(0): Invalid Dropbox endpoint address"),
             qPrintable(reply.error.value_or("(none)")));
    // The address is refused before anything is sent, so the fake server sees no request at all.
    QVERIFY(m_server->requests().isEmpty());
}

void TestCloudCourierConnection::unusualAnswers_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A failed call is described as "error: " plus its message, and a successful one by what the
    // reply held; unusualAnswers builds the same form for comparison.
    QTest::addColumn<QString>("outcome"); // "error: ..." or what the successful reply held

    const QString upgrade = QStringLiteral("auth/token/from_oauth1");
    QTest::newRow("upgrade without body")
        << upgrade << 200 << QByteArray() << "error: Failed to update oauth token";
    QTest::newRow("upgrade answer not an object")
        << upgrade << 200 << QByteArray("[1]") << "error: Invalid upgrade token response";
    QTest::newRow("upgrade to another token type")
        << upgrade << 200 << QByteArray(R"({"token_type": "mac", "access_token": "x"})")
        << "error: Invalid upgrade token type";
    QTest::newRow("upgrade to an empty token")
        << upgrade << 200 << QByteArray(R"({"token_type": "bearer", "access_token": ""})")
        << "error: Invalid upgrade token";
    // unusualAnswers gives the oauth1 route a text/plain content type, so this row checks that a
    // correct body is read whatever the content type says.
    QTest::newRow("upgrade answered as text is still read")
        << upgrade << 200 << QByteArray(R"({"token_type": "bearer", "access_token": "new"})") << "token: new";

    const QString account = QStringLiteral("users/get_current_account");
    // Missing account fields count as a failure whose message carries the status and the body
    // Dropbox sent.
    QTest::newRow("account without a name")
        << account << 200 << QByteArray(R"({"account_id": "dbid:x"})")
        << QStringLiteral("error: (200): \nError details: ") + QLatin1String(R"({"account_id": "dbid:x"})");

    const QString continuation = QStringLiteral("files/list_folder/continue");
    // A 304 on continue means nothing new: the reply holds no entries and hands back the same
    // cursor that was sent.
    QTest::newRow("listing not modified") << continuation << 304 << QByteArray() << "cursor: sent-cursor";
    QTest::newRow("listing not JSON")
        << continuation << 200 << QByteArray("<html>") << "error: Invalid folder content";

    const QString upload = QStringLiteral("files/upload");
    QTest::newRow("upload without metadata")
        << upload << 200 << QByteArray()
        << "error: Invalid return data for PUT file command. Metadata not found!";
    QTest::newRow("upload metadata not JSON")
        << upload << 200 << QByteArray("{") << "error: Invalid metadata for PUT file command. Invalid JSON!";
    QTest::newRow("upload metadata without path")
        << upload << 200 << QByteArray(R"({"rev": "a1b2c3d4e5"})")
        << "error: Invalid metadata for PUT file command. 'path_lower' property not found!";
    // Dropbox stored the upload under another path than the one requested, which the service
    // reports as a revision mismatch.
    QTest::newRow("upload stored elsewhere")
        << upload << 200 << QByteArray(R"({"path_lower": "/sync/2016-03 (conflicted copy).json"})")
        << "error: Failed to update file: 2016-03.json. Revision mismatch.";

    const QString remove = QStringLiteral("files/delete");
    // When Dropbox sends a user_message, its text alone becomes the error; otherwise the error
    // quotes the raw body.
    QTest::newRow("delete refused with a user message")
        << remove << 409
        << QByteArray(R"({"error": {".tag": "other"}, "user_message": {"locale": "en", "text": "Not now"}})")
        << "error: Not now";
    QTest::newRow("delete refused otherwise")
        << remove << 409 << QByteArray(R"({"error": {".tag": "other"}})")
        << R"(error: DELETE file operation failed: {"error": {".tag": "other"}})";
    // A 404 on delete is treated as done, in the same way as deleting a missing file.
    QTest::newRow("delete answered 404") << remove << 404 << QByteArray() << "done";
}

void TestCloudCourierConnection::unusualAnswers()
{
    QFETCH(QString, route);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    // The upgrade rows need an application key, or the service would refuse before any request
    // reached the server (see tokenUpgradeFailures).
    qputenv("PENDULO_DROPBOX_APP_KEY", "abcdefghij12345");
    m_server->answerNextRequest(route, status, body,
                                route.contains(QLatin1String("oauth1")) ? "text/plain" : "application/json");
    CloudCourierConnection *courier = connect();

    auto describe = [](const std::optional<QString> &error, const QString &success) {
        return error ? QStringLiteral("error: ") + *error : success;
    };
    QString actual;
    // The route decides which call is made, and each branch turns its reply into the form used in
    // the outcome column.
    if (route == QLatin1String("auth/token/from_oauth1")) {
        const auto r =
            await<UpgradeTokenReply>([&](auto done) { courier->upgradeTokenWithTokenSecret("s", done); });
        actual = describe(r.error, QStringLiteral("token: ") + r.token.value_or("(none)"));
    } else if (route == QLatin1String("users/get_current_account")) {
        const auto r = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
        actual = describe(r.error, QStringLiteral("account"));
    } else if (route == QLatin1String("files/list_folder/continue")) {
        const auto r = await<ChangesReply>(
            [&](auto done) { courier->syncGetChangesForCursor(QStringLiteral("sent-cursor"), done); });
        // No continuation row may hand back entries, whether it failed or not.
        QVERIFY(!r.entries);
        actual = describe(r.error, QStringLiteral("cursor: ") + r.cursor.value_or("(none)"));
    } else if (route == QLatin1String("files/upload")) {
        const auto r = await<PutFileReply>([&](auto done) {
            courier->syncPutFile(fileWith("x")->handle(), QStringLiteral("2016-03.json"), std::nullopt, done);
        });
        // The upload reply has metadata exactly when it has no error.
        QCOMPARE(r.metadata.has_value(), !r.error);
        actual = describe(r.error, QStringLiteral("stored"));
    } else {
        const auto r = await<DeleteFileReply>(
            [&](auto done) { courier->syncDeleteFile(QStringLiteral("a.json"), done); });
        actual = describe(r.error, QStringLiteral("done"));
    }
    QCOMPARE(actual, outcome);
}

void TestCloudCourierConnection::connectionsDoNotShareTokenOrFolder()
{
    m_server->putFile(AccountA, QStringLiteral("/sync/a.json"), "a");
    m_server->putFile(AccountB, QStringLiteral("/other/b.json"), "b");
    // Two connections with different tokens and folders, each in its own service process. Sharing
    // either token or folder would make one of the listings show the other account's file.
    CloudCourierConnection *first = connect(TokenA, QStringLiteral("sync"));
    CloudCourierConnection *second = connect(TokenB, QStringLiteral("other"));

    const auto listingA =
        await<ChangesReply>([&](auto done) { first->syncGetChangesForCursor(std::nullopt, done); });
    const auto listingB =
        await<ChangesReply>([&](auto done) { second->syncGetChangesForCursor(std::nullopt, done); });
    QCOMPARE(pathsOf(*listingA.entries), QStringList({"file:/sync/a.json"}));
    QCOMPARE(pathsOf(*listingB.entries), QStringList({"file:/other/b.json"}));
    QVERIFY(first->processId() != second->processId());

    // The two list_folder requests arrive in the order of the awaits above, so index 0 belongs to
    // the first connection.
    const auto requests = m_server->requestsFor(QStringLiteral("files/list_folder"));
    QCOMPARE(requests.at(0).headers.value("authorization"), "Bearer " + TokenA.toUtf8());
    QCOMPARE(requests.at(1).headers.value("authorization"), "Bearer " + TokenB.toUtf8());
}

void TestCloudCourierConnection::killedServiceGivesOneErrorThenRestarts()
{
    // Both requests are held for three seconds, so both calls are still waiting when the service
    // is killed.
    m_server->failNextRequests(FakeDropboxServer::Failure::Slow, 2, {}, 3000);
    CloudCourierConnection *courier = connect();
    auto accountReplies = std::make_shared<Replies<AccountInfoReply>>();
    auto listingReplies = std::make_shared<Replies<ChangesReply>>();
    courier->getAccountInfoWithReply(
        [accountReplies](const AccountInfoReply &r) { accountReplies->received.append(r); });
    courier->syncGetChangesForCursor(
        std::nullopt, [listingReplies](const ChangesReply &r) { listingReplies->received.append(r); });
    // The server has received both requests, so both are truly pending in the service before the
    // kill.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 2, ReplyTimeoutMs);
    const qint64 firstProcess = courier->processId();
    QVERIFY(firstProcess > 0);
    QCOMPARE(::kill(pid_t(firstProcess), SIGKILL), 0);

    // Each pending call must get exactly one reply, an interruption error, and no service error or
    // account data.
    QTRY_COMPARE_WITH_TIMEOUT(accountReplies->received.size(), 1, ReplyTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(listingReplies->received.size(), 1, ReplyTimeoutMs);
    const AccountInfoReply &broken = accountReplies->received.first();
    QVERIFY(broken.connectionError);
    QCOMPARE(broken.connectionError->code, qint64(CourierConnectionError::ConnectionInterrupted));
    QVERIFY(!broken.connectionError->description.isEmpty());
    QVERIFY(!broken.error && !broken.accountId);
    QCOMPARE(listingReplies->received.first().connectionError->code, broken.connectionError->code);
    // After a short wait the counts must still be one, so no call is answered twice once the death
    // has been noticed.
    QTest::qWait(200);
    QCOMPARE(accountReplies->received.size(), 1);
    QCOMPARE(listingReplies->received.size(), 1);

    // The next call starts a new service, which gets the connection's set-up again.
    const auto again = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QVERIFY(!again.connectionError);
    QCOMPARE(again.accountId, AccountA);
    // The new call starts a new process, which gets the connection's set-up again; without it the
    // account reply would not be account A's.
    QVERIFY(courier->processId() != firstProcess);
}

namespace {

// Waits, without handling any event, until the process has ended (a zombie or reaped).
bool waitUntilEnded(qint64 process)
{
    // Checks up to 500 times, 10 ms apart, so about five seconds in all. It uses a blocking sleep
    // and no event processing, so the connection cannot notice the death before the next call is
    // written.
    for (int i = 0; i < 500; ++i) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
        // Once /proc no longer holds the process, it has been reaped.
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        // The state follows the command name, which stands in parentheses and may itself contain
        // ')'. The last ')' is therefore searched for, and the state sits two bytes after it: in
        // "42 (name) Z ..." that is the "Z" of a zombie.
        const qsizetype end = line.lastIndexOf(')');
        if (end > 0 && line.mid(end + 2, 1) == "Z")
            return true;
        ::usleep(10000);
    }
    return false;
}

} // namespace

// The service dies while a call waits; the next call is written before the connection has noticed and
// finds the socket closed. Both must fail: a call left waiting for a reply would hold a sync run for ever.
void TestCloudCourierConnection::requestWrittenToADeadServiceFails()
{
    // A single slow request keeps the account call pending while the process is killed.
    m_server->failNextRequests(FakeDropboxServer::Failure::Slow, 1, {}, 3000);
    CloudCourierConnection *courier = connect();
    auto accountReplies = std::make_shared<Replies<AccountInfoReply>>();
    courier->getAccountInfoWithReply(
        [accountReplies](const AccountInfoReply &r) { accountReplies->received.append(r); });
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests().size(), 1, ReplyTimeoutMs);
    const qint64 process = courier->processId();
    QVERIFY(process > 0);
    QCOMPARE(::kill(pid_t(process), SIGKILL), 0);
    // The kill is confirmed before the next call, so that call is written to a socket whose other
    // end is already dead.
    QVERIFY(waitUntilEnded(process));

    auto listingReplies = std::make_shared<Replies<ChangesReply>>();
    courier->syncGetChangesForCursor(
        std::nullopt, [listingReplies](const ChangesReply &r) { listingReplies->received.append(r); });
    // The pending call and the call written afterwards must each get an error reply; neither may
    // be left waiting.
    QTRY_COMPARE_WITH_TIMEOUT(accountReplies->received.size(), 1, ReplyTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(listingReplies->received.size(), 1, ReplyTimeoutMs);
    QVERIFY(accountReplies->received.first().connectionError);
    QVERIFY(listingReplies->received.first().connectionError);
    QCOMPARE(listingReplies->received.first().connectionError->code,
             qint64(CourierConnectionError::ConnectionInterrupted));
}

void TestCloudCourierConnection::missingServiceProgram()
{
    // A path that cannot exist, so the process cannot start at all; this is reported as the
    // service being unavailable, not as an interruption.
    qputenv("PENDULO_COURIER_PATH", "/nonexistent/pendulo-courier");
    CloudCourierConnection *courier = connect();
    const auto reply = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QVERIFY(reply.connectionError);
    QCOMPARE(reply.connectionError->code, qint64(CourierConnectionError::ServiceUnavailable));
    QCOMPARE(reply.connectionError->message(),
             QStringLiteral("The Dropbox service program pendulo-courier was not found. (code: 1)"));
}

namespace {

QByteArray replyFrame(const QCborMap &arguments, quint64 id = 1, int files = 0)
{
    CourierMessage message;
    message.kind = CourierMessage::Kind::Reply;
    message.requestId = id;
    message.arguments = arguments;
    QByteArray payload = message.encode();
    if (files) {
        QCborMap map = QCborValue::fromCbor(payload).toMap();
        map.insert(QStringLiteral("files"), files);
        payload = map.toCborValue().toCbor();
    }
    return FrameCodec::encode(payload);
}

} // namespace

void TestCloudCourierConnection::replySentJustBeforeTheServiceEndsIsDelivered()
{
    qputenv("PENDULO_COURIER_PATH", QCoreApplication::applicationFilePath().toUtf8());
    qputenv("TST_COURIER_REPLY_HEX",
            replyFrame({{QStringLiteral("displayName"), "Ann"}, {QStringLiteral("accountId"), "dbid:1"}})
                .toHex());
    auto restore = qScopeGuard([] { qunsetenv("TST_COURIER_REPLY_HEX"); });
    auto *courier = new CloudCourierConnection;
    m_connections.append(courier);
    const auto reply = await<AccountInfoReply>([&](auto done) { courier->getAccountInfoWithReply(done); });
    QVERIFY(!reply.connectionError);
    QCOMPARE(reply.displayName, QStringLiteral("Ann"));
    QCOMPARE(reply.accountId, QStringLiteral("dbid:1"));
}

void TestCloudCourierConnection::malformedReplyClosesConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The length column of each row is taken from its name; each of these inputs must close the
    // connection with exactly one connectionError.
    QTest::newRow("length over the limit") << QByteArray::fromHex("7fffffff00");
    QTest::newRow("zero length") << QByteArray::fromHex("00000000");
    QTest::newRow("not CBOR") << FrameCodec::encode(QByteArray::fromHex("ff00ff"));
    QTest::newRow("CBOR but not a map") << FrameCodec::encode(QCborValue(42).toCbor());
    QTest::newRow("reply to an unknown request") << replyFrame({}, 99);
    QTest::newRow("member of the wrong type") << replyFrame({{QStringLiteral("displayName"), 7}});
    QTest::newRow("announces a descriptor it does not send") << replyFrame({}, 1, 1);
    QTest::newRow("truncated frame, then end") << FrameCodec::encode(QByteArray(100, 'x')).left(50);
}

void TestCloudCourierConnection::malformedReplyClosesConnection()
{
    QFETCH(QByteArray, bytes);
    qputenv("PENDULO_COURIER_PATH", QCoreApplication::applicationFilePath().toUtf8());
    qputenv("TST_COURIER_REPLY_HEX", bytes.toHex());
    auto *courier = new CloudCourierConnection;
    m_connections.append(courier);
    auto replies = std::make_shared<Replies<AccountInfoReply>>();
    courier->getAccountInfoWithReply([replies](const AccountInfoReply &r) { replies->received.append(r); });
    QTRY_COMPARE_WITH_TIMEOUT(replies->received.size(), 1, ReplyTimeoutMs);
    QVERIFY(replies->received.first().connectionError);
    QVERIFY(!replies->received.first().displayName);
    // A short wait that makes sure the broken reply produces no second callback.
    QTest::qWait(100);
    QCOMPARE(replies->received.size(), 1);
    qunsetenv("TST_COURIER_REPLY_HEX");
}

// Id 1 and the given operation, with no file descriptors, written raw to the service socket by
// malformedRequestEndsService.
QByteArray TestCloudCourierConnection::requestFrame(const QString &operation, const QCborMap &arguments)
{
    CourierMessage message;
    message.operation = operation;
    message.requestId = 1;
    message.arguments = arguments;
    return FrameCodec::encode(message.encode());
}

// Every row must make the real service end with exit status 1 without sending anything back.
void TestCloudCourierConnection::malformedRequestEndsService_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("length over the limit") << QByteArray::fromHex("ffffffff");
    QTest::newRow("not CBOR") << FrameCodec::encode("garbage");
    QTest::newRow("unknown operation") << requestFrame(QStringLiteral("formatDisk"), {});
    QTest::newRow("download without a name") << requestFrame(CloudCourierProtocol::SyncGetFile, {});
    QTest::newRow("set-up with a number as folder")
        << requestFrame(CloudCourierProtocol::SyncInit, {{CloudCourierProtocol::SyncRootKey, 5}});
    QTest::newRow("upload without its file")
        << requestFrame(CloudCourierProtocol::SyncPutFile, {{CloudCourierProtocol::NameKey, "a.json"}});
    // A reply frame sent to the service, where a request is expected.
    QTest::newRow("reply instead of request") << replyFrame({});
}

void TestCloudCourierConnection::malformedRequestEndsService()
{
    QFETCH(QByteArray, bytes);
    int sockets[2];
    // SOCK_CLOEXEC closes both original descriptors when the child runs exec, but the dup2 copy at
    // descriptor 3 has no close-on-exec flag, so the service keeps only descriptor 3.
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    const int childEnd = sockets[1];
    QProcess service;
    service.setProgram(CloudCourierConnection::courierProgramPath());
    service.setArguments({QStringLiteral("--socket-fd=3")});
    service.setProcessChannelMode(QProcess::ForwardedChannels);
    // This runs in the child between fork and exec, putting the child's end at the descriptor
    // named by --socket-fd=3.
    service.setChildProcessModifier([childEnd] { ::dup2(childEnd, 3); });
    service.start();
    ::close(childEnd);
    QVERIFY(service.waitForStarted(ReplyTimeoutMs));
    QCOMPARE(::write(sockets[0], bytes.constData(), bytes.size()), bytes.size());

    // The service must end by itself, on its own, after reading the bad input.
    QVERIFY(service.waitForFinished(ReplyTimeoutMs));
    QCOMPARE(service.exitStatus(), QProcess::NormalExit);
    QCOMPARE(service.exitCode(), 1);
    char byte;
    // A read of 0 means the peer closed the socket; had the service answered, the read would
    // return data instead.
    QCOMPARE(::read(sockets[0], &byte, 1), 0); // closed without answering
    ::close(sockets[0]);
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("TST_COURIER_REPLY_HEX"))
        return runAsFakeCourier();
    QCoreApplication app(argc, argv);
    TestCloudCourierConnection test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CloudCourierConnection.moc"
