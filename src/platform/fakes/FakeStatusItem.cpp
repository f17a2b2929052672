/*
 * Keeps a status menu in memory and lets a test open it and choose entries by id and data, as a
 * user would.
 */
#include "platform/fakes/FakeStatusItem.h"

namespace {

// Searches depth first, each entry before its children, and returns the first match. A null or
// empty data matches on id alone; otherwise the entry's data must equal it too.
const StatusMenuEntry *findEntry(const QList<StatusMenuEntry> &entries, const QString &id,
                                 const QString *data)
{
    for (const StatusMenuEntry &entry : entries) {
        if (entry.id == id && (!data || data->isEmpty() || entry.data == *data))
            return &entry;
        if (const StatusMenuEntry *found = findEntry(entry.children, id, data))
            return found;
    }
    return nullptr;
}

} // namespace

void FakeStatusItem::setPresentation(StatusItemType type, const QString &timerText)
{
    m_type = type;
    m_timerText = timerText;
}

QList<StatusMenuEntry> FakeStatusItem::openMenu()
{
    // The menu is read after the signal, so any change its handlers make to it is in the returned
    // list.
    Q_EMIT menuAboutToShow();
    return m_menu;
}

const StatusMenuEntry *FakeStatusItem::entry(const QString &id) const
{
    return findEntry(m_menu, id, nullptr);
}

bool FakeStatusItem::choose(const QString &id, const QString &data)
{
    const StatusMenuEntry *found = findEntry(m_menu, id, &data);
    // Missing, disabled and submenu entries cannot be chosen.
    if (!found || !found->enabled || !found->children.isEmpty())
        return false;
    // Copied before the signal, since handlers may change the menu that found points into; when no
    // data was asked for, this is the matched entry's own data.
    const QString chosenData = found->data;
    Q_EMIT triggered(id, chosenData);
    return true;
}
