/*
 * Shows the manager's two lists as a two-level tree: two group rows at the top, each entry under
 * its group. Every index carries an internal id, 0 for a group row or 1 + group for an entry, so
 * parent() and groupOf() work without any lookup. m_shown keeps a copy of what the view was last
 * told. refresh() compares it with the manager's lists and either reports changed contents or
 * removes and re-inserts the whole group. Ticking, visibility changes and drops first call the
 * manager, then copy its list back into m_shown.
 */
#include "reports/ReportSidebarModel.h"

#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QMimeData>

namespace {

// Internal ids: 0 for the group rows, 1 + group for an entry of a group.
constexpr quintptr groupRowId = 0;

// Never 0, so an entry is never taken for a group row: Projects (0) gives 1, Tasks (1) gives 2.
quintptr entryId(ReportSidebarItemsManager::Group group)
{
    return quintptr(group) + 1;
}

// Compares only the object ids, in order. Titles, ticks and visibility may differ; refreshGroup
// reports those as changed data instead of new rows.
bool sameEntries(const QList<ReportSidebarItem> &a, const QList<ReportSidebarItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].objectId != b[i].objectId)
            return false;
    }
    return true;
}

} // namespace

ReportSidebarModel::ReportSidebarModel(ReportSidebarItemsManager &manager, QObject *parent)
    : QAbstractItemModel(parent)
    , m_manager(manager)
{
    // The manager marks its lists for reload and emits contentChanged; refresh fetches them again
    // through items().
    connect(&m_manager, &ReportSidebarItemsManager::contentChanged, this, &ReportSidebarModel::refresh);
    // Fills m_shown at once, so a view set on the new model sees the entries without waiting for a
    // signal.
    refresh();
}

QModelIndex ReportSidebarModel::groupIndex(ReportSidebarItemsManager::Group group) const
{
    // A group row's row number is the group's value, so Projects is row 0 and Tasks is row 1 at
    // the top level.
    return createIndex(int(group), 0, groupRowId);
}

bool ReportSidebarModel::isGroup(const QModelIndex &index)
{
    return index.isValid() && index.internalId() == groupRowId;
}

ReportSidebarItemsManager::Group ReportSidebarModel::groupOf(const QModelIndex &entry)
{
    // Reverses entryId: internal id 2 gives Tasks. Only meaningful for an entry; on a group row it
    // gives -1.
    return ReportSidebarItemsManager::Group(int(entry.internalId()) - 1);
}

void ReportSidebarModel::refresh()
{
    // Read before the groups are refreshed, so data() answers for the refreshed rows in the new
    // mode (tick or visibility).
    m_editMode = m_manager.isEditMode();
    refreshGroup(ReportSidebarItemsManager::Projects);
    refreshGroup(ReportSidebarItemsManager::Tasks);
}

void ReportSidebarModel::refreshGroup(ReportSidebarItemsManager::Group group)
{
    // items() fetches the list again first if a reload is due.
    const QList<ReportSidebarItem> &current = m_manager.items(group);
    QList<ReportSidebarItem> &shown = m_shown[group];
    const QModelIndex parentIndex = groupIndex(group);
    // Same entries in the same order: the rows stay and only their contents are reported changed.
    // Persistent indexes into the group, such as the view's pressed entry, stay valid.
    if (sameEntries(shown, current)) {
        shown = current;
        if (!shown.isEmpty())
            Q_EMIT dataChanged(index(0, 0, parentIndex), index(int(shown.size()) - 1, 0, parentIndex));
        return;
    }
    // Otherwise the group is emptied and then filled, two separate steps. The group row itself is
    // never removed, which is what keeps it expanded in the view.
    if (!shown.isEmpty()) {
        beginRemoveRows(parentIndex, 0, int(shown.size()) - 1);
        shown.clear();
        endRemoveRows();
    }
    if (!current.isEmpty()) {
        beginInsertRows(parentIndex, 0, int(current.size()) - 1);
        shown = current;
        endInsertRows();
    }
}

void ReportSidebarModel::toggle(const QModelIndex &entry)
{
    // Invalid indexes and group rows are ignored, so a click on a group header ticks nothing.
    if (!entry.isValid() || isGroup(entry))
        return;
    const ReportSidebarItemsManager::Group group = groupOf(entry);
    // The manager changes the tick, and its list is copied back so that data() reports the new
    // state. Only this one row is announced as changed.
    m_manager.toggleItem(group, entry.row());
    m_shown[group] = m_manager.items(group);
    Q_EMIT dataChanged(entry, entry);
}

QModelIndex ReportSidebarModel::index(int row, int column, const QModelIndex &parent) const
{
    // One column only; negative rows have no index.
    if (column != 0 || row < 0)
        return {};
    // The top level always has exactly two rows, the groups.
    if (!parent.isValid())
        return row < 2 ? createIndex(row, 0, groupRowId) : QModelIndex();
    // parent.row() picks the list, because a group row's number equals its group. Rows beyond the
    // shown list have no index.
    if (!isGroup(parent) || row >= m_shown[parent.row()].size())
        return {};
    return createIndex(row, 0, entryId(ReportSidebarItemsManager::Group(parent.row())));
}

QModelIndex ReportSidebarModel::parent(const QModelIndex &child) const
{
    // Group rows and invalid indexes sit at the top level; an entry's parent comes from its
    // internal id.
    if (!child.isValid() || isGroup(child))
        return {};
    return groupIndex(groupOf(child));
}

int ReportSidebarModel::rowCount(const QModelIndex &parent) const
{
    // The root has the two group rows, a group its shown entries, and an entry has no children.
    if (!parent.isValid())
        return 2;
    if (isGroup(parent))
        return int(m_shown[parent.row()].size());
    return 0;
}

int ReportSidebarModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ReportSidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Group rows show only their fixed bold title; they have no check state.
    if (isGroup(index)) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return index.row() == ReportSidebarItemsManager::Projects ? tr("@Projects") : tr("#Tasks");
        case Qt::FontRole: {
            QFont font;
            font.setBold(true);
            return font;
        }
        default:
            return {};
        }
    }
    const QList<ReportSidebarItem> &items = m_shown[groupOf(index)];
    // Guards against an index left over from a longer list.
    if (index.row() >= items.size())
        return {};
    const ReportSidebarItem &item = items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return item.title;
    case Qt::AccessibleTextRole:
        // In edit mode the name tells whether the entry is shown or hidden; otherwise ", ticked"
        // is added only when the entry is ticked.
        if (m_editMode)
            return item.visible ? tr("%1, shown").arg(item.title) : tr("%1, hidden").arg(item.title);
        return item.selected ? tr("%1, ticked").arg(item.title) : item.title;
    case Qt::CheckStateRole:
        // The check box means visibility in edit mode and the tick otherwise.
        if (m_editMode)
            return item.visible ? Qt::Checked : Qt::Unchecked;
        return item.selected ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
        // Ticked entries are bold in both modes.
        if (item.selected) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::ToolTipRole:
        if (m_editMode)
            return tr("Check to list %1 in the sidebar").arg(item.title);
        return item.selected ? tr("Click to list activities regardless of %1").arg(item.title)
                             : tr("Click to list only activities of %1").arg(item.title);
    default:
        return {};
    }
}

bool ReportSidebarModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only check-state changes of entries in edit mode are accepted; the visibility is the only
    // thing the user sets directly.
    if (role != Qt::CheckStateRole || !m_editMode || !index.isValid() || isGroup(index))
        return false;
    const ReportSidebarItemsManager::Group group = groupOf(index);
    // Any value other than Qt::Checked hides the entry. The manager saves the visibility at once.
    m_manager.setItemVisible(group, index.row(), value.toInt() == Qt::Checked);
    m_shown[group] = m_manager.items(group);
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags ReportSidebarModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A group row accepts drops: canDropMimeData lets an entry land only between the entries of
    // its own group.
    if (isGroup(index))
        return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    // Only in edit mode can the user change the check state.
    if (m_editMode)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QStringList ReportSidebarModel::mimeTypes() const
{
    return {ItemMimeType};
}

QMimeData *ReportSidebarModel::mimeData(const QModelIndexList &indexes) const
{
    // Only the first index is dragged; group rows and invalid indexes give no data and so no drag.
    if (indexes.isEmpty() || isGroup(indexes.first()) || !indexes.first().isValid())
        return nullptr;
    const QModelIndex entry = indexes.first();
    QByteArray encoded;
    QDataStream stream(&encoded, QIODevice::WriteOnly);
    // The payload is the group and then the row, each a qint32; draggedEntry reads them back in
    // the same order.
    stream << qint32(groupOf(entry)) << qint32(entry.row());
    auto *data = new QMimeData;
    data->setData(ItemMimeType, encoded);
    // Plain text (the title) for drop targets outside the sidebar.
    data->setText(entry.data().toString());
    return data;
}

ReportSidebarModel::DraggedEntry ReportSidebarModel::draggedEntry(const QMimeData *data)
{
    // Missing data, or a payload too short to read, gives {-1, -1}; canDropMimeData rejects that
    // because no group is -1 and the row must be 0 or more.
    if (!data || !data->hasFormat(ItemMimeType))
        return {};
    QDataStream stream(data->data(ItemMimeType));
    qint32 group = -1;
    qint32 row = -1;
    stream >> group >> row;
    if (stream.status() != QDataStream::Ok)
        return {};
    return {group, row};
}

Qt::DropActions ReportSidebarModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions ReportSidebarModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

bool ReportSidebarModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int,
                                         const QModelIndex &parent) const
{
    // Only between the entries of the dragged entry's own group, never onto an entry.
    if (action != Qt::MoveAction || row < 0 || !isGroup(parent))
        return false;
    // The entry must come from this group and still be listed. The target row may equal the size,
    // which means after the last entry. Example: with 3 tasks the dragged row is 0 to 2 and the
    // target 0 to 3.
    const DraggedEntry dragged = draggedEntry(data);
    return dragged.group == parent.row() && dragged.row >= 0 && dragged.row < m_shown[parent.row()].size() &&
           row <= m_shown[parent.row()].size();
}

bool ReportSidebarModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                      const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    const DraggedEntry dragged = draggedEntry(data);
    const auto group = ReportSidebarItemsManager::Group(dragged.group);
    // The entry would land where it already is. Example: row 2 dropped at 2 (above itself) or at 3
    // (below itself). The drop counts as accepted, but nothing moves.
    if (row == dragged.row || row == dragged.row + 1)
        return true;
    // The destination counts places before the move, as moveItem's `to` does. Example: in a list
    // of 3, moving row 0 to 3 makes it the last.
    beginMoveRows(parent, dragged.row, dragged.row, parent, row);
    m_manager.moveItem(group, dragged.row, row);
    // Copied inside the move bracket, so the row counts match when endMoveRows is called.
    m_shown[group] = m_manager.items(group);
    endMoveRows();
    return true;
}
