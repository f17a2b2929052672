#pragma once

#include "reports/ReportSidebarItem.h"
#include "reports/ReportSidebarItemsManager.h"

#include <QAbstractItemModel>

// The sidebar as a two-level tree: the groups "@Projects" and "#Tasks" with their entries. An entry's
// check state is whether it is ticked, or in edit mode whether it is visible (then the user checks it
// directly). Entries move by drag and drop within their group. The groups stay where they are when the
// entries are fetched again, so a view keeps them expanded.
class ReportSidebarModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    static inline const QString ItemMimeType = QStringLiteral("application/x-pendulo-sidebar-item");

    explicit ReportSidebarModel(ReportSidebarItemsManager &manager, QObject *parent = nullptr);

    ReportSidebarItemsManager &manager() const { return m_manager; }
    // The index of a group row, and the group and row of an entry (none for a group row).
    QModelIndex groupIndex(ReportSidebarItemsManager::Group group) const;
    static bool isGroup(const QModelIndex &index);
    static ReportSidebarItemsManager::Group groupOf(const QModelIndex &entry);
    // Ticks or unticks an entry (a group row does nothing).
    void toggle(const QModelIndex &entry);
    // Shows the manager's current lists.
    void refresh();

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    struct DraggedEntry
    {
        int group = -1;
        int row = -1;
    };
    static DraggedEntry draggedEntry(const QMimeData *data);
    void refreshGroup(ReportSidebarItemsManager::Group group);

    ReportSidebarItemsManager &m_manager;
    // What the view was last told, per group.
    QList<ReportSidebarItem> m_shown[2];
    bool m_editMode = false;
};
