/*
 * Drives the Dropbox sync preference pane through its widgets, backed by an INI settings file in a
 * temporary folder, a fake keychain, and an openUrl callback that records each address it is given
 * and returns a chosen success flag. init gives every test and data row a fresh store. pane() then
 * wires settings, keychain, an authorization object and that callback into the controller's
 * Services, and loads settings before returning. Checks read labels and buttons by object name, so
 * they cover what the user sees: account and last-sync text, the connect button, messages after a
 * connect attempt, and the sync interval list. Changes made elsewhere (the sync backend, the auth
 * notifier, the settings) must redraw the pane.
 */
#include "prefs/PrefPaneSyncDropboxViewController.h"

#include "core/settings/PdSettings.h"
#include "platform/fakes/FakeKeychain.h"
#include "sync/DropboxAuthorization.h"
#include "sync/PDDropboxSyncBackend.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

class TestDropboxPane : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the settings.ini path stays valid across test functions
    // while init rebuilds the QSettings over it.
    QTemporaryDir m_folder;
    std::unique_ptr<QSettings> m_store;
    std::unique_ptr<PdSettings> m_settings;
    FakeKeychain m_keychain;
    // An authorization with a non-empty application key; connectOpensTheAuthorizationPage swaps in
    // a keyless one to reach the no-key message.
    DropboxAuthorization m_authorization{QUrl(QStringLiteral("https://www.dropbox.com/oauth2/authorize")),
                                         QStringLiteral("abc123def456ghi")};
    // Every URL handed to openUrl, in order; cleared in init so the size check counts only the
    // current row.
    QList<QUrl> m_opened;
    // What openUrl reports back; false stands for a browser that could not be opened, and the pane
    // must then show the address itself.
    bool m_browserOpens = true;

    // The returned pane is owned by the caller, while its Services point into this test object,
    // which outlives it. loadSettings is called here so the widgets already show the stored values
    // before any check.
    std::unique_ptr<PrefPaneSyncDropboxViewController> pane(DropboxAuthorization *authorization)
    {
        PrefPaneSyncDropboxViewController::Services services;
        services.settings = m_settings.get();
        services.keychain = &m_keychain;
        services.authorization = authorization;
        // The lambda captures this, so it reads m_browserOpens when the button is clicked, not
        // when the pane is built.
        services.openUrl = [this](const QUrl &url) {
            m_opened.append(url);
            return m_browserOpens;
        };
        auto made = std::make_unique<PrefPaneSyncDropboxViewController>(services);
        made->loadSettings();
        return made;
    }
    std::unique_ptr<PrefPaneSyncDropboxViewController> pane() { return pane(&m_authorization); }

    // A hidden label reads as an empty string, so a message that is not shown compares equal to
    // nothing. A name that matches no QLabel is looked up as a QPushButton, so the name must
    // belong to one or the other.
    static QString text(QWidget &pane, const char *name)
    {
        if (auto *label = pane.findChild<QLabel *>(QLatin1String(name)))
            return label->isHidden() ? QString() : label->text();
        return pane.findChild<QPushButton *>(QLatin1String(name))->text();
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so one row's token, account or opened URL
    // cannot show up in the next. Every test starts with Dropbox as the sync method.
    void init()
    {
        m_store = std::make_unique<QSettings>(m_folder.filePath(QStringLiteral("settings.ini")),
                                              QSettings::IniFormat);
        m_store->clear();
        m_settings = std::make_unique<PdSettings>(m_store.get());
        m_settings->setSyncMethod(PdSettings::SyncDropbox);
        for (const QString &account : m_keychain.items().keys())
            m_keychain.deleteGenericPasswordForAccount(account);
        m_opened.clear();
        m_browserOpens = true;
    }

    // Columns: the stored token (empty means none is stored), the account name, the last-sync
    // time, and the expected account text, date text and button text. With a token but an empty
    // name the status is plain "connected", and an invalid QDateTime reads "not synced yet".
    void showsTheConnection_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDateTime>("synced");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("button");
        // A fixed time, so the formatted date in the expected text is predictable.
        const QDateTime synced(QDate(2016, 3, 14), QTime(9, 5, 7));
        QTest::newRow("not connected") << ""
                                       << "Ada" << synced << "Dropbox status: not connected"
                                       << "Last sync date: not synced yet"
                                       << "Connect with Dropbox";
        QTest::newRow("connected with a name")
            << "t"
            << "Ada Lovelace" << synced << "Dropbox status: connected with Ada Lovelace"
            << "Last sync date: Monday, March 14, 2016 9:05:07\u202fAM"
            << "Disconnect from Dropbox";
        QTest::newRow("connected, not synced yet") << "t"
                                                   << "" << QDateTime() << "Dropbox status: connected"
                                                   << "Last sync date: not synced yet"
                                                   << "Disconnect from Dropbox";
    }

    void showsTheConnection()
    {
        QFETCH(QString, token);
        QFETCH(QString, name);
        QFETCH(QDateTime, synced);
        QFETCH(QString, account);
        QFETCH(QString, date);
        QFETCH(QString, button);
        // Only a non-empty token is stored, so the "not connected" row leaves the keychain empty.
        if (!token.isEmpty())
            m_keychain.setItem(QStringLiteral("oauth2_token"), token);
        m_settings->setDropboxConnectedAccountName(name, QStringLiteral("dbid:1"));
        m_settings->setDropboxSyncDate(synced);
        auto shown = pane();
        QCOMPARE(text(*shown, "dropboxAccountLabel"), account);
        // The time's spacing before AM/PM differs between ICU versions.
        QCOMPARE(text(*shown, "dropboxSyncDateLabel").replace(QChar(0x202f), QLatin1Char(' ')),
                 date.replace(QChar(0x202f), QLatin1Char(' ')));
        QCOMPARE(text(*shown, "dropboxConnectButton"), button);
        // The button's accessible name must follow its visible text for each state.
        QCOMPARE(shown->findChild<QPushButton *>(QStringLiteral("dropboxConnectButton"))->accessibleName(),
                 button);
    }

    void redrawsWhenTheAccountChanges()
    {
        auto shown = pane();
        QCOMPARE(text(*shown, "dropboxAccountLabel"), QStringLiteral("Dropbox status: not connected"));
        PDDropboxSyncBackend backend(*m_settings, m_keychain);
        QVERIFY(backend.connectDropboxAccountWithName(QStringLiteral("Ada"), QStringLiteral("dbid:1"),
                                                      QStringLiteral("t"), QStringLiteral("r"),
                                                      QDateTime::currentDateTimeUtc().addSecs(14400)));
        // QTRY_COMPARE spins the event loop until the label changes, so the pane may pick up the
        // backend's write through a signal delivered after the connect call returns.
        QTRY_COMPARE(text(*shown, "dropboxAccountLabel"),
                     QStringLiteral("Dropbox status: connected with Ada"));
        QCOMPARE(text(*shown, "dropboxConnectButton"), QStringLiteral("Disconnect from Dropbox"));

        // Disconnecting forgets the tokens and the account, and the pane says so at once.
        shown->findChild<QPushButton *>(QStringLiteral("dropboxConnectButton"))->click();
        QCOMPARE(text(*shown, "dropboxAccountLabel"), QStringLiteral("Dropbox status: not connected"));
        QVERIFY(m_keychain.items().isEmpty());
        QCOMPARE(m_settings->dropboxAccountName(), QString());

        // A refused authorisation found during a run is shown here too.
        Q_EMIT PdDropboxAuthNotifier::instance()->pdDropboxAuthorizationRefused(QStringLiteral("Refused."));
        QCOMPARE(text(*shown, "dropboxMessageLabel"), QStringLiteral("Refused."));
    }

    void connectOpensTheAuthorizationPage_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<QString>("message");
        QTest::newRow("browser") << true << true << "Allow Pendulo access to your Dropbox in the web browser";
        QTest::newRow("no browser") << true << false << "No web browser could be opened.";
        QTest::newRow("no application key")
            << false << true << "This build of Pendulo has no Dropbox application key";
    }

    // A keyless authorization opens nothing, so m_opened stays empty. With a key, exactly one URL
    // is opened, whether or not the browser reports success. Its query must ask for
    // response_type=code and carry the same state as m_authorization's pendingState().
    void connectOpensTheAuthorizationPage()
    {
        QFETCH(bool, withKey);
        QFETCH(bool, browserOpens);
        QFETCH(QString, message);
        DropboxAuthorization keyless(QUrl(QStringLiteral("https://www.dropbox.com/oauth2/authorize")),
                                     QString());
        m_browserOpens = browserOpens;
        auto shown = pane(withKey ? &m_authorization : &keyless);
        shown->findChild<QPushButton *>(QStringLiteral("dropboxConnectButton"))->click();
        // QVERIFY2 prints the actual message text when the prefix does not match.
        QVERIFY2(text(*shown, "dropboxMessageLabel").startsWith(message),
                 qPrintable(text(*shown, "dropboxMessageLabel")));
        QCOMPARE(m_opened.size(), withKey ? 1 : 0);
        if (!withKey)
            return;
        const QUrlQuery query(m_opened.first());
        QCOMPARE(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
        QCOMPARE(query.queryItemValue(QStringLiteral("state")), m_authorization.pendingState());
        if (!browserOpens) // the address to open by hand
            QVERIFY(text(*shown, "dropboxMessageLabel").contains(m_opened.first().toString()));
    }

    // The stored interval is not the row index, because the separator takes row 1. A stored 2
    // shows "Every 30 minutes" at row 3, and Key_Down moves to row 4, "Every hour", which is
    // stored as 3.
    void intervalList()
    {
        m_settings->setDropboxSyncInterval(2);
        auto shown = pane();
        auto *list = shown->findChild<QComboBox *>(QStringLiteral("dropboxSyncInterval"));
        QStringList titles;
        // The separator row is recognised by the "separator" value that QComboBox::insertSeparator
        // puts in AccessibleDescriptionRole. It is replaced by "---" so the whole list can be
        // compared as plain strings.
        for (int i = 0; i < list->count(); ++i)
            titles << (list->itemData(i, Qt::AccessibleDescriptionRole).toString() == u"separator"
                           ? QStringLiteral("---")
                           : list->itemText(i));
        QCOMPARE(titles,
                 (QStringList{"Manually", "---", "Every 15 minutes", "Every 30 minutes", "Every hour"}));
        QCOMPARE(list->currentText(), QStringLiteral("Every 30 minutes"));
        QCOMPARE(list->accessibleName(), QStringLiteral("Sync interval"));

        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(m_settings->dropboxSyncInterval(), 3);
        // A change made elsewhere shows here.
        m_settings->setDropboxSyncInterval(0);
        // Setting the value directly on PdSettings, with no widget involved, must move the list's
        // current item.
        QCOMPARE(list->currentText(), QStringLiteral("Manually"));
    }
};

QTEST_MAIN(TestDropboxPane)
#include "tst_DropboxPane.moc"
