/*
 * Stores passwords per account in a map; each call checks the failing switch first and then fails
 * without touching the map.
 */
#include "platform/fakes/FakeKeychain.h"

FakeKeychain::FakeKeychain(const QString &service)
    : m_service(service)
{}

bool FakeKeychain::saveGenericPassword(const QString &password, const QString &account)
{
    // An empty password is refused and not stored.
    if (m_failing || password.isEmpty())
        return false;
    m_items.insert(account, password);
    return true;
}

std::optional<QString> FakeKeychain::getGenericAccountPassword(const QString &account)
{
    const auto item = m_items.constFind(account);
    // An empty stored item, which only setItem can place, reads as absent.
    if (m_failing || item == m_items.constEnd() || item->isEmpty())
        return std::nullopt;
    return *item;
}

bool FakeKeychain::deleteGenericPasswordForAccount(const QString &account)
{
    // Deleting an account that holds nothing still succeeds; only an empty account name is
    // refused.
    if (m_failing || account.isEmpty())
        return false;
    m_items.remove(account);
    return true;
}
