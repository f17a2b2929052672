#pragma once

#include "prefs/PrefPane.h"

#include <functional>

class DropboxAuthorization;
class Keychain;
class PdSettings;
class QComboBox;
class QLabel;
class QPushButton;
class QUrl;

// The Dropbox pane of the Sync page: whether an account is connected (and which), when it last synced,
// the button that connects (opening Dropbox's authorisation page in the browser) or disconnects, and the
// sync interval. It redraws whenever the connected account changes.
class PrefPaneSyncDropboxViewController : public PrefPane
{
    Q_OBJECT

public:
    struct Services
    {
        PdSettings *settings = nullptr;
        Keychain *keychain = nullptr;
        // The authorisation the browser's return is handed to; absent: this build cannot connect.
        DropboxAuthorization *authorization = nullptr;
        // Opens an address in the browser; false when nothing could open it.
        std::function<bool(const QUrl &)> openUrl;
    };

    explicit PrefPaneSyncDropboxViewController(const Services &services, QWidget *parent = nullptr);

    void loadSettings() override;
    void saveSettings() override {}

    // Redraws the account, the date and the button.
    void refresh();
    void onConnectButton();

    // The texts of the interval list in order; "---" marks the separator.
    static QStringList intervalTitles();

private:
    void connectWithDropbox();
    void disconnectFromDropbox();
    void showMessage(const QString &text, bool isError);

    Services m_services;
    bool m_connected = false;
    QLabel *m_accountLabel;
    QLabel *m_dateLabel;
    QPushButton *m_connectButton;
    QComboBox *m_intervalChoice;
    QLabel *m_messageLabel;
};
