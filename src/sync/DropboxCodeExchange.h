#pragma once

#include "sync/DropboxAuthorization.h"

#include <QObject>

#include <functional>
#include <optional>

class CloudCourierConnection;
class Keychain;
class PdSettings;

// Finishes an authorisation: the Dropbox service trades the code for tokens and then asks whose account
// they open; the tokens go into the keychain and the account into the settings only when both steps
// succeeded. Runs on the thread it was made on, which needs an event loop. `done` gets nothing on
// success, else the message to show; it is called once, and the object may be deleted from it.
class DropboxCodeExchange : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const std::optional<QString> &error)>;

    // `settings` and `keychain` must outlive the exchange.
    DropboxCodeExchange(PdSettings &settings, Keychain &keychain, QObject *parent = nullptr);
    ~DropboxCodeExchange() override;

    void start(const DropboxAuthorizationCode &code, Done done);
    // The account's display name once connected.
    QString accountName() const { return m_accountName; }

private:
    void finish(const std::optional<QString> &error);

    PdSettings &m_settings;
    Keychain &m_keychain;
    CloudCourierConnection *m_connection = nullptr;
    Done m_done;
    QString m_accountName;
};
