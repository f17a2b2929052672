/*
 * Decides the sync method for settings written before that setting existed. The file is checked
 * for leftover Dropbox keys first, and only then is the keychain asked for stored tokens;
 * choosesDropbox() needs both.
 */
#include "core/settings/SyncMethodUpgrade.h"

#include "core/settings/SettingDescriptions.h"
#include "core/settings/SettingsStorage.h"
#include "platform/Keychain.h"

namespace SyncMethodUpgrade {

bool needed(const SettingsStorage &file)
{
    return !file.contains(SettingDescriptions::SyncMethod);
}

bool hasDropboxTraces(const SettingsStorage &file)
{
    for (const char *key :
         {"dropbox_account_id", "dropbox_account_name", "dropbox_hash", "dropbox_sync_date"}) {
        if (file.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

bool keychainHoldsDropboxAccount(Keychain &keychain)
{
    // A missing entry and an empty password both count as absent; the older token pair counts only
    // when both halves are filled.
    const auto filled = [&keychain](const QString &account) {
        const auto value = keychain.getGenericAccountPassword(account);
        return value && !value->isEmpty();
    };
    return filled(QStringLiteral("oauth2_token")) ||
           (filled(QStringLiteral("oauth_token")) && filled(QStringLiteral("oauth_token_secret")));
}

bool choosesDropbox(const SettingsStorage &file, Keychain &keychain)
{
    return hasDropboxTraces(file) && keychainHoldsDropboxAccount(keychain);
}

} // namespace SyncMethodUpgrade
