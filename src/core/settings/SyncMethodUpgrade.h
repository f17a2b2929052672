#pragma once

class Keychain;
class SettingsStorage;

// The one-time choice of the sync method for settings of a version that had no such setting: Dropbox
// when the keychain holds a Dropbox account, none otherwise.
namespace SyncMethodUpgrade {

// True while "syncMethod" has never been stored.
bool needed(const SettingsStorage &file);
// Whether the settings show an earlier Dropbox connection (an account, a cursor or a sync date).
bool hasDropboxTraces(const SettingsStorage &file);
// A Dropbox account counts as connected with a non-empty "oauth2_token", or with both a non-empty
// "oauth_token" and "oauth_token_secret".
bool keychainHoldsDropboxAccount(Keychain &keychain);
// Whether the upgrade chooses Dropbox. The keychain is asked only when the settings show traces of
// Dropbox, so that a launch without Dropbox never starts the secret store.
bool choosesDropbox(const SettingsStorage &file, Keychain &keychain);

} // namespace SyncMethodUpgrade
