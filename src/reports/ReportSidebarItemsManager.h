#pragma once

#include "core/report/ReportPeriod.h"
#include "core/store/ObjectId.h"
#include "reports/ReportSidebarItem.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <optional>

class Context;
class PdSettings;

// The report sidebar's content: the projects and the tasks that have activities, the ticked entries
// that narrow the report, the edit mode in which hidden entries are listed with their visibility, and
// the hand-made order, all read from and written to the report's context.
class ReportSidebarItemsManager : public QObject
{
    Q_OBJECT

public:
    enum Group
    {
        Projects = 0,
        Tasks = 1,
    };

    ReportSidebarItemsManager(Context &context, PdSettings &settings, QObject *parent = nullptr);

    // The entries of a group, fetched again first when a reload is due.
    const QList<ReportSidebarItem> &items(Group group);
    // Fetches both lists now. Ticked entries that are no longer listed are unticked for good.
    void reloadData();
    // The lists are fetched again when next asked for; contentChanged() tells the view so.
    void forceDataReload();
    // Dynamic items: list only entries with an activity overlapping the period (none: the usual lists).
    void filterItemsByDate(const std::optional<ReportBounds> &period);
    std::optional<ReportBounds> filterPeriod() const { return m_filterPeriod; }

    // Ticks or unticks an entry.
    void toggleItem(Group group, int row);
    QSet<ObjectId> selectedProjectIds() const { return m_selectedProjectIds; }
    QSet<ObjectId> selectedTaskIds() const { return m_selectedTaskIds; }

    bool isEditMode() const { return m_editMode; }
    void toggleEditMode();
    // Edit mode: shows or hides an entry in the usual lists, saved at once.
    void setItemVisible(Group group, int row, bool visible);
    void markProjectsVisible() { setGroupVisible(Projects, true); }
    void markProjectsHidden() { setGroupVisible(Projects, false); }
    void markTasksVisible() { setGroupVisible(Tasks, true); }
    void markTasksHidden() { setGroupVisible(Tasks, false); }

    // Moves an entry to another place in its group (`to` counts the places before the move, as a drop
    // between rows does) and stores the group's order: the group is ordered by hand from then on.
    // False when nothing moved.
    bool moveItem(Group group, int from, int to);
    // Numbers the listed entries of the group 0, 1, 2, ... in their current order and saves.
    void updateOrder(Group group);
    // Back to alphabetical order: the group is no longer ordered by hand and the listed entries lose
    // their positions.
    void resetProjectsOrder() { resetOrder(Projects); }
    void resetTasksOrder() { resetOrder(Tasks); }

Q_SIGNALS:
    // The lists must be shown again (they are fetched when next asked for).
    void contentChanged();
    // The ticked entries changed: the report lists other activities.
    void selectionChanged();

private:
    void reloadGroup(Group group);
    void setGroupVisible(Group group, bool visible);
    void resetOrder(Group group);
    bool isOrdered(Group group) const;
    void setOrdered(Group group, bool ordered);
    void saveQuietly(const char *what);

    Context &m_context;
    PdSettings &m_settings;
    QList<ReportSidebarItem> m_items[2];
    QSet<ObjectId> m_selectedProjectIds;
    QSet<ObjectId> m_selectedTaskIds;
    std::optional<ReportBounds> m_filterPeriod;
    bool m_editMode = false;
    bool m_needsReload = true;
};
