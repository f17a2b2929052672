/*
 * Tests DropboxConnection::handleRedirect with return addresses that carry an implicit-grant
 * fragment. Each test makes a DropboxAuthorization and calls authorizationUrl so that pendingState
 * has a value. It then builds a return address from that state and hands it to a new connection.
 * The connection writes to a FakeKeychain, an INI-backed PdSettings and FakeNotifications, and
 * init rebuilds all three before each test. The fake server is started once and knows one account
 * and the token "token-7". An accepted return stores the token and account id, shows one notice
 * and later gets the account's name from the server. A refused return leaves the keychain, the
 * settings and the notices untouched.
 */
#include "sync/DropboxAuthorization.h"
#include "sync/DropboxConnection.h"
#include "sync/PDDropboxSyncBackend.h"

#include "FakeDropboxServer.h"
#include "core/settings/PdSettings.h"
#include "platform/fakes/FakeKeychain.h"
#include "platform/fakes/FakeNotifications.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QUrl Page(QStringLiteral("https://www.dropbox.com/oauth2/authorize"));
const QString Key = QStringLiteral("abc123def456ghi");

} // namespace

// Handing back the address Dropbox redirected to: a real service process asks the fake server for
// the account's name.
class TestDropboxConnection : public QObject
{
    Q_OBJECT

private:
    FakeDropboxServer m_server;
    QTemporaryDir m_folder;
    // The QSettings is owned here and PdSettings gets only its pointer. It is declared before
    // m_settings so that it is destroyed after it. init clears the file so no test sees an account
    // id left by an earlier one.
    std::unique_ptr<QSettings> m_store;
    std::unique_ptr<PdSettings> m_settings;
    std::unique_ptr<FakeKeychain> m_keychain;
    std::unique_ptr<FakeNotifications> m_notifications;

    // A new connection over the current test's settings, keychain and notices. Each use is a
    // temporary that lives for one handleRedirect call, and it holds the authorization by
    // reference.
    std::unique_ptr<DropboxConnection> connection(DropboxAuthorization &authorization)
    {
        return std::make_unique<DropboxConnection>(authorization, *m_settings, *m_keychain, *m_notifications);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_server.exportEnvironment();
        m_server.addAccount(QStringLiteral("dbid:7"), QStringLiteral("Ada Lovelace"));
        m_server.addToken(QStringLiteral("token-7"), QStringLiteral("dbid:7"));
    }

    void init()
    {
        m_store = std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("settings.ini")),
                                              QSettings::IniFormat);
        m_store->clear();
        m_settings = std::make_unique<PdSettings>(m_store.get());
        m_keychain = std::make_unique<FakeKeychain>();
        m_notifications = std::make_unique<FakeNotifications>();
    }

    void connectsTheAccountAndLearnsItsName()
    {
        QSignalSpy changed(PdDropboxAuthNotifier::instance(), &PdDropboxAuthNotifier::pdDropboxAuthChanged);
        DropboxAuthorization authorization(Page, Key);
        QVERIFY(authorization.authorizationUrl());
        // "dbid%3A7" is the percent-encoded form of "dbid:7", which is the account id the settings
        // must end up with.
        const QUrl returned(QStringLiteral("penduloapp://dropbox#access_token=token-7&token_type=bearer"
                                           "&account_id=dbid%3A7&state=%1")
                                .arg(authorization.pendingState()));

        QVERIFY(connection(authorization)->handleRedirect(returned));
        QCOMPARE(m_keychain->items().value(QStringLiteral("oauth2_token")), QStringLiteral("token-7"));
        QCOMPARE(m_settings->dropboxAccountID(), QStringLiteral("dbid:7"));
        // Exactly one notice is expected, titled "Dropbox", so a duplicate notice would fail here.
        QCOMPARE(m_notifications->shown,
                 (QList<QPair<QString, QString>>{{"Dropbox", "Connected with Dropbox"}}));
        // The name arrives later from the server lookup, not during handleRedirect, so
        // QTRY_COMPARE polls for it.
        QTRY_COMPARE(m_settings->dropboxAccountName(), QStringLiteral("Ada Lovelace"));
        QCOMPARE(changed.count(), 2); // connected, then named
        // The name is asked for once per connection, not once per change signal.
        QCOMPARE(m_server.requestsFor(QStringLiteral("users/get_current_account")).size(), 1);

        // The same address again is no answer to a request of ours any more.
        m_keychain->deleteGenericPasswordForAccount(QStringLiteral("oauth2_token"));
        // The first return used up the pending state, so replaying the same address is refused.
        // Because of that refusal the deleted token is not written again.
        QVERIFY(!connection(authorization)->handleRedirect(returned));
        QVERIFY(m_keychain->items().isEmpty());
    }

    void ignoresAddressesThatConnectNothing_data()
    {
        QTest::addColumn<QString>("fragment"); // STATE stands for the pending state value

        // The state matches here, so the rejection can only come from the token type not being
        // "bearer".
        QTest::newRow("mac token") << "access_token=token-7&token_type=mac&account_id=dbid:7&state=STATE";
        QTest::newRow("foreign state") << "access_token=token-7&token_type=bearer&account_id=dbid:7&state=x";
        QTest::newRow("no state") << "access_token=token-7&token_type=bearer&account_id=dbid:7";
        QTest::newRow("refused by the user") << "error=access_denied&state=STATE";
    }

    void ignoresAddressesThatConnectNothing()
    {
        QFETCH(QString, fragment);
        DropboxAuthorization authorization(Page, Key);
        QVERIFY(authorization.authorizationUrl());
        // replace changes the fetched copy in place, turning "state=STATE" into the real pending
        // state. That makes the state the only fault in rows that expect a match.
        const QUrl returned(QStringLiteral("penduloapp://dropbox#") +
                            fragment.replace(QStringLiteral("STATE"), authorization.pendingState()));

        // Every row is refused by handleRedirect itself: nothing is stored and no notice is shown.
        QVERIFY(!connection(authorization)->handleRedirect(returned));
        QVERIFY(m_keychain->items().isEmpty());
        QCOMPARE(m_settings->dropboxAccountID(), QString());
        QVERIFY(m_notifications->shown.isEmpty());
    }

    void saysSoWhenTheKeychainRefusesTheToken()
    {
        DropboxAuthorization authorization(Page, Key);
        QVERIFY(authorization.authorizationUrl());
        // The keychain refuses every write from here on. So the token from an otherwise valid
        // return cannot be stored.
        m_keychain->setFailing(true);
        const QUrl returned(QStringLiteral("penduloapp://dropbox#access_token=token-7&token_type=bearer"
                                           "&account_id=dbid:7&state=%1")
                                .arg(authorization.pendingState()));

        // A failed store makes handleRedirect return false. The account id stays unset and one
        // "Could not connect" notice is shown.
        QVERIFY(!connection(authorization)->handleRedirect(returned));
        QCOMPARE(m_settings->dropboxAccountID(), QString());
        QCOMPARE(m_notifications->shown.size(), 1);
        QVERIFY(m_notifications->shown.first().second.startsWith(
            QStringLiteral("Could not connect with Dropbox")));
    }
};

QTEST_GUILESS_MAIN(TestDropboxConnection)
#include "tst_DropboxConnection.moc"
