// Connecting with the authorisation code flow and syncing with short-lived tokens, end to end: the
// returned address through DropboxConnection, the real service program against the fake Dropbox
// server, and the tokens in the test session's Secret Service.

#include "sync/DropboxAuthorization.h"
#include "sync/DropboxConnection.h"
#include "sync/PDDropboxSyncBackend.h"
#include "sync/PDSyncManager.h"
#include "sync/PDSyncService.h"

#include "FakeDropboxServer.h"
#include "SyncComputer.h"
#include "core/settings/PdSettings.h"
#include "platform/fakes/FakeClock.h"
#include "platform/fakes/FakeNotifications.h"
#include "platform/linux/PdKeychain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

namespace {

// The authorisation page given to every DropboxAuthorization here. The fake server's authorize()
// takes the page address built from it and returns the redirect the browser would bring back.
const QUrl Page(QStringLiteral("https://www.dropbox.com/oauth2/authorize"));
// The same value goes to DropboxAuthorization, to the fake server's app credentials and to the
// environment in initTestCase. All three must change together.
const QString Key = QStringLiteral("abc123def456ghi");
const QString Account = QStringLiteral("dbid:7");
// The keychain accounts that init empties and that the failure tests expect to stay empty. The
// first three are the access token, refresh token and expiry; the last two are the older OAuth1
// token pair.
const QStringList KeychainAccounts{QStringLiteral("oauth2_token"), QStringLiteral("oauth2_refresh_token"),
                                   QStringLiteral("oauth2_token_expiry"), QStringLiteral("oauth_token"),
                                   QStringLiteral("oauth_token_secret")};

QUrl withQueryItem(const QString &address, const QString &name, const QString &value)
{
    QUrl url(address);
    QUrlQuery query(url);
    query.removeAllQueryItems(name);
    query.addQueryItem(name, value);
    url.setQuery(query);
    return url;
}

} // namespace

class TestDropboxCodeFlow : public QObject
{
    Q_OBJECT

private:
    // Started once for the whole class, so accounts and app credentials carry over between tests.
    // Failures, recorded requests and the token lifetime are reset in init.
    FakeDropboxServer m_server;
    QTemporaryDir m_folder;
    // Fake time is fixed at 09:00 on 14 March 2016, so synced activities land in
    // /sync/2016-03.json. Token expiries in the keychain use the wall clock instead.
    FakeClock m_clock{QDateTime(QDate(2016, 3, 14), QTime(9, 0))};
    // Replaced in each init by a computer in a fresh folder and destroyed in cleanup.
    std::unique_ptr<SyncComputer> m_machine;
    // A service of its own, so that a run outside the test keyring never touches real tokens.
    PdKeychain m_keychain{QStringLiteral("com.penduloapp.dropbox-oauth.test")};
    FakeNotifications m_notifications;
    // Numbers the folders as 1, 2, ... so that no test reuses another test's store.
    int m_machines = 0;

    // A missing item reads as an empty string, so "absent" and "empty" compare alike in the
    // checks.
    QString item(const QString &account)
    {
        return m_keychain.getGenericAccountPassword(account).value_or(QString());
    }

    // Connects through the code flow as the user does: the page's address, the user's consent at Dropbox,
    // the browser's return to Pendulo.
    bool connectAccount()
    {
        DropboxAuthorization authorization(Page, Key);
        const std::optional<QUrl> page = authorization.authorizationUrl();
        if (!page)
            return false;
        DropboxConnection connection(authorization, m_machine->settings(), m_keychain, m_notifications);
        // The fake server plays the user's consent at Dropbox. handleRedirect returns false for a
        // return it refuses, and the attempt ends there.
        if (!connection.handleRedirect(QUrl(m_server.authorize(page->toString(), Account))))
            return false;
        // The exchange carries on after handleRedirect returns, so isConnecting is polled for up
        // to 15 s. value(0) gives an empty pair when no notice was shown, so the comparison fails
        // rather than reading out of range.
        return QTest::qWaitFor([&] { return !connection.isConnecting(); }, 15000) &&
               m_notifications.shown.value(0).second == u"Connected with Dropbox";
    }

    // Holds the service's state when the manager last reported something other than Started. If no
    // such report came, status stays NotStarted.
    struct Run
    {
        PDSyncService::SyncStatus status = PDSyncService::NotStarted;
        QString message;
        QString log;
    };

    Run sync()
    {
        PDSyncManager::Dependencies dependencies;
        // Every run gets a new store context and a backend over the shared test keychain. So a
        // token renewed by one run is the token the next run reads.
        dependencies.makeContext = [this] { return m_machine->store().newContext(true); };
        dependencies.makeBackend = [this] {
            return std::make_shared<PDDropboxSyncBackend>(m_machine->settings(), m_keychain);
        };
        dependencies.cacheFolder = m_machine->cacheFolder();
        PDSyncManager manager(m_machine->settings(), m_clock, std::move(dependencies));
        Run run;
        QObject::connect(&manager, &PDSyncManager::syncOperationChanged,
                         [&run](PDSyncManager *, int status, PDSyncService *service) {
                             // The Started report is skipped, so only the run's closing report
                             // fills in the status, message and log.
                             if (status == PDSyncManager::Started)
                                 return;
                             run.status = service->syncStatus();
                             run.message = service->currentProgressMessage();
                             run.log = service->activityLog();
                         });
        manager.startSync();
        // A timeout only warns. The caller's status check then fails with NotStarted.
        if (!QTest::qWaitFor([&] { return run.status != PDSyncService::NotStarted; }, 30000))
            qWarning("The sync run did not end");
        // Cancels any run the manager scheduled by itself, so only runs the test starts take
        // place.
        manager.cancelScheduledSync();
        return run;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.exportEnvironment();
        m_server.setAppCredentials(Key, QStringLiteral("app-secret"));
        m_server.addAccount(Account, QStringLiteral("Ada Lovelace"));
        qputenv("PENDULO_DROPBOX_APP_KEY", Key.toUtf8());
        qputenv("PENDULO_COURIER_RETRY_MS_PER_SECOND", "1");
        // Saving a throwaway item shows whether a Secret Service answers in this session. If none
        // does, every test is skipped instead of failing, and the probe is deleted right away.
        if (!m_keychain.saveGenericPassword(QStringLiteral("probe"), QStringLiteral("probe")))
            QSKIP("no Secret Service in this session (run the tests through scripts/with-test-keyring)");
        m_keychain.deleteGenericPasswordForAccount(QStringLiteral("probe"));
    }

    void init()
    {
        for (const QString &account : KeychainAccounts)
            QVERIFY(m_keychain.deleteGenericPasswordForAccount(account));
        m_machine = std::make_unique<SyncComputer>(m_folder.filePath(QString::number(++m_machines)),
                                                   std::make_shared<InMemoryRemote>(), m_clock);
        m_machine->settings().setSyncMethod(PdSettings::SyncDropbox);
        m_notifications.shown.clear();
        m_server.clearFailures();
        m_server.clearRequests();
        // Restores the four-hour lifetime (14400 s) because runAcrossAnExpiredAccessTokenRenewsIt
        // lowers it to 3600.
        m_server.setAccessTokenLifetime(14400);
    }

    void cleanup() { m_machine.reset(); }

    void connectsThroughTheCodeFlow()
    {
        QSignalSpy changed(PdDropboxAuthNotifier::instance(), &PdDropboxAuthNotifier::pdDropboxAuthChanged);
        QVERIFY(connectAccount());
        QCOMPARE(item(PDDropboxSyncBackend::tokenAccount), m_server.lastIssuedAccessToken());
        QCOMPARE(item(PDDropboxSyncBackend::refreshTokenAccount), m_server.lastIssuedRefreshToken());
        const QDateTime expiry =
            QDateTime::fromString(item(PDDropboxSyncBackend::tokenExpiryAccount), Qt::ISODate);
        // The expiry is computed from the wall clock, so it is checked to within a minute of now
        // plus 14400 s. For example, a connection at 12:00:00 UTC must store an expiry between
        // 15:59:01 and 16:00:59.
        QVERIFY(qAbs(QDateTime::currentDateTimeUtc().secsTo(expiry) - 14400) < 60);
        QCOMPARE(m_machine->settings().dropboxAccountID(), Account);
        QCOMPARE(m_machine->settings().dropboxAccountName(), QStringLiteral("Ada Lovelace"));
        // At least one change signal, because a second one may follow when the account's name
        // arrives.
        QVERIFY(changed.count() >= 1);
        QVERIFY(PDDropboxSyncBackend::isDropboxConnected(m_keychain));

        // The exchange sent the verifier and the same return address.
        const FakeDropboxServer::Request exchange =
            m_server.requestsFor(QStringLiteral("oauth2/token")).constFirst();
        QVERIFY(exchange.body.contains("code_verifier="));
        // In the form body, the ':' and '/' characters of the return address are percent-encoded,
        // so the check looks for the encoded text.
        QVERIFY(exchange.body.contains("redirect_uri=penduloapp%3A%2F%2Fdropbox"));
    }

    // Five ways a return address can fail to be a genuine answer to our own request.
    void forgedReturnsConnectNothing_data()
    {
        QTest::addColumn<QString>("forgery");
        QTest::newRow("wrong state") << "state";
        QTest::newRow("no request of ours") << "no request";
        QTest::newRow("code made for another verifier") << "verifier";
        QTest::newRow("the user refused") << "refused";
        QTest::newRow("the implicit grant's fragment") << "fragment";
    }

    void forgedReturnsConnectNothing()
    {
        QFETCH(QString, forgery);
        DropboxAuthorization ours(Page, Key);
        // A second, independent request has its own state and challenge. The "verifier" row takes
        // a genuine code from it.
        DropboxAuthorization other(Page, Key);
        const std::optional<QUrl> page = ours.authorizationUrl();
        const std::optional<QUrl> otherPage = other.authorizationUrl();
        QVERIFY(page && otherPage);
        // A genuine return for our request. Each branch below spoils it in exactly one way.
        QUrl returned(m_server.authorize(page->toString(), Account));
        if (forgery == u"state")
            returned = withQueryItem(returned.toString(), QStringLiteral("state"), QStringLiteral("guessed"));
        else if (forgery == u"verifier") // a genuine code, requested with another challenge, under our state
            returned = withQueryItem(m_server.authorize(otherPage->toString(), Account),
                                     QStringLiteral("state"), ours.pendingState());
        else if (forgery == u"refused")
            returned = QUrl(
                QStringLiteral("penduloapp://dropbox?error=access_denied&state=%1").arg(ours.pendingState()));
        else if (forgery == u"fragment")
            returned = QUrl(QStringLiteral("penduloapp://dropbox#access_token=t&token_type=bearer&state=%1")
                                .arg(ours.pendingState()));
        // For "no request", the genuine return goes to an authorization that never built a page.
        // It therefore has no pending request to match.
        DropboxAuthorization fresh(Page, Key);
        DropboxAuthorization &receiver = forgery == u"no request" ? fresh : ours;

        DropboxConnection connection(receiver, m_machine->settings(), m_keychain, m_notifications);
        const bool accepted = connection.handleRedirect(returned);
        // Only the "verifier" row passes the local checks, since its state is ours and its code is
        // real. The mismatch shows up only when the server checks the verifier during the
        // exchange.
        QCOMPARE(accepted, forgery == u"verifier"); // only the server can tell that one
        // Even refused returns are waited out, so that an exchange finishing late could not write
        // items after the checks below.
        QVERIFY(QTest::qWaitFor([&] { return !connection.isConnecting(); }, 15000));
        for (const QString &account : KeychainAccounts)
            QCOMPARE(item(account), QString());
        QCOMPARE(m_machine->settings().dropboxAccountID(), QString());
        if (accepted) {
            // The failure notice comes after the server's answer, so QTRY_COMPARE waits for it.
            // Its text carries the server's reason.
            QTRY_COMPARE(m_notifications.shown.size(), 1);
            QCOMPARE(
                m_notifications.shown.first().second,
                QStringLiteral("Could not connect with Dropbox: Dropbox refused the authorisation: invalid "
                               "code verifier"));
        } else {
            // A return refused locally is dropped with no notice at all.
            QVERIFY(m_notifications.shown.isEmpty());
        }
    }

    void runAcrossAnExpiredAccessTokenRenewsIt()
    {
        QVERIFY(connectAccount());
        // The activity ends at the fake clock's 09:00 on 14 March 2016, so the run must write
        // /sync/2016-03.json.
        m_machine->addActivity(QStringLiteral("Write offer @Acme"), m_clock.now().addSecs(-3600),
                               m_clock.now());
        const QString firstToken = item(PDDropboxSyncBackend::tokenAccount);
        // The server now rejects the token even though the stored expiry is still about four hours
        // ahead. The run can only complete by getting a new token.
        m_server.expireIssuedAccessTokens();

        const Run run = sync();
        QCOMPARE(run.status, PDSyncService::Completed);
        const QString renewed = item(PDDropboxSyncBackend::tokenAccount);
        QVERIFY(renewed != firstToken);
        QCOMPARE(renewed, m_server.lastIssuedAccessToken());
        QVERIFY(m_server.isTokenValid(renewed));
        QVERIFY(m_server.fileContent(Account, QStringLiteral("/sync/2016-03.json")));

        // A token about to expire is renewed before the run sends anything else.
        m_server.setAccessTokenLifetime(3600);
        m_server.expireIssuedAccessTokens();
        m_server.clearRequests();
        // The stored expiry is moved to 30 s from the wall clock, close enough that the backend is
        // expected to refresh first. So the first request recorded since clearRequests must be the
        // token refresh.
        m_keychain.saveGenericPassword(QDateTime::currentDateTimeUtc().addSecs(30).toString(Qt::ISODate),
                                       PDDropboxSyncBackend::tokenExpiryAccount);
        QCOMPARE(sync().status, PDSyncService::Completed);
        QCOMPARE(m_server.requests().constFirst().route, QStringLiteral("oauth2/token"));
    }

    void refusedRefreshTokenDisconnects()
    {
        QVERIFY(connectAccount());
        QSignalSpy refused(PdDropboxAuthNotifier::instance(),
                           &PdDropboxAuthNotifier::pdDropboxAuthorizationRefused);
        // With the refresh token revoked and the access tokens expired, the run has no way left to
        // get a working token.
        m_server.revokeRefreshToken(m_server.lastIssuedRefreshToken());
        m_server.expireIssuedAccessTokens();

        const Run run = sync();
        QCOMPARE(run.status, PDSyncService::Failed);
        QVERIFY2(run.log.contains(QStringLiteral("Dropbox no longer accepts Pendulo's access")),
                 qPrintable(run.log));
        // The refusal signal may come after the run's closing report, so QTRY_COMPARE waits for
        // it. Its first argument is the message the user sees.
        QTRY_COMPARE(refused.count(), 1);
        QVERIFY(refused.first().first().toString().contains(QStringLiteral("Connect with Dropbox again")));
        QVERIFY(!PDDropboxSyncBackend::isDropboxConnected(m_keychain));
        for (const QString &account : KeychainAccounts)
            QCOMPARE(item(account), QString());
        // The account id is cleared apart from the run's report, so QTRY_COMPARE polls for it.
        QTRY_COMPARE(m_machine->settings().dropboxAccountID(), QString());

        // The next run says plainly that Dropbox is not connected.
        const Run next = sync();
        QCOMPARE(next.status, PDSyncService::Failed);
        QVERIFY(next.log.contains(PDDropboxSyncBackend::notConnectedMessage));
    }

    void rateLimitedRunIsWaitedOut()
    {
        QVERIFY(connectAccount());
        m_machine->addActivity(QStringLiteral("Write offer @Acme"), m_clock.now().addSecs(-3600),
                               m_clock.now());
        // Two upload attempts are answered 429 with a Retry-After of 3 s. The run must wait them
        // out and complete without the status code appearing in its log.
        m_server.setRetryAfter(3);
        m_server.failNextRequests(FakeDropboxServer::Failure::RateLimited, 2, QStringLiteral("files/upload"));
        const Run run = sync();
        QCOMPARE(run.status, PDSyncService::Completed);
        QVERIFY(!run.log.contains(QStringLiteral("429")));
        QVERIFY(m_server.fileContent(Account, QStringLiteral("/sync/2016-03.json")));

        // Asked to wait longer than a run waits: the run ends saying so, without the raw transfer error.
        m_machine->addActivity(QStringLiteral("Call @Acme"), m_clock.now().addSecs(-600), m_clock.now());
        m_server.setRetryAfter(600);
        // A 600-second wait on the listing continuation is longer than a run will wait.
        m_server.failNextRequests(FakeDropboxServer::Failure::RateLimited, 1,
                                  QStringLiteral("files/list_folder/continue"));
        const Run limited = sync();
        QCOMPARE(limited.status, PDSyncService::Failed);
        QVERIFY2(limited.log.contains(QStringLiteral("Dropbox asked to wait 600 seconds")),
                 qPrintable(limited.log));
        QVERIFY(!limited.log.contains(QStringLiteral("Error transferring")));
    }
};

QTEST_GUILESS_MAIN(TestDropboxCodeFlow)
#include "tst_DropboxCodeFlow.moc"
