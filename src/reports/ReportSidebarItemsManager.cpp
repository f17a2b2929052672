/*
 * Keeps the report sidebar's project and task lists with the ticked ids of each, and writes
 * visibility and hand-made order back to the store. Lists are fetched lazily: changes that affect
 * them (period, edit mode, order reset) only set m_needsReload and emit contentChanged, and the
 * next items() call refetches both groups. Ticked ids are kept in sets apart from the lists, so
 * ticks survive a reload; reloadData drops ids that are no longer listed and emits
 * selectionChanged when that changed a set. Visibility and order edits go through the context's
 * records and are saved at once, with failures only logged.
 */
#include "reports/ReportSidebarItemsManager.h"
#include "platform/Logging.h"

#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/report/ReportSidebarQuery.h"
#include "core/settings/PdSettings.h"
#include "core/store/Context.h"
#include "core/store/ObjectStore.h"

#include <QLoggingCategory>

namespace {

// Any group other than Projects means tasks.
EntityType entityOf(ReportSidebarItemsManager::Group group)
{
    return group == ReportSidebarItemsManager::Projects ? EntityType::Project : EntityType::Task;
}

ReportSidebarItem itemFromTag(const TagEntity &tag, ReportSidebarItem::Type type)
{
    ReportSidebarItem item;
    item.title = tag.name();
    item.objectId = tag.objectId();
    item.itemType = type;
    item.visible = tag.isVisible();
    return item;
}

} // namespace

ReportSidebarItemsManager::ReportSidebarItemsManager(Context &context, PdSettings &settings, QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_settings(settings)
{}

const QList<ReportSidebarItem> &ReportSidebarItemsManager::items(Group group)
{
    // The first read after forceDataReload refetches both groups, not only the one asked for.
    if (m_needsReload)
        reloadData();
    return m_items[group];
}

void ReportSidebarItemsManager::reloadData()
{
    m_needsReload = false;
    // The sets are copied first so that ticks dropped by the reload can be detected.
    const QSet<ObjectId> projectsBefore = m_selectedProjectIds;
    const QSet<ObjectId> tasksBefore = m_selectedTaskIds;
    reloadGroup(Projects);
    reloadGroup(Tasks);
    if (m_selectedProjectIds != projectsBefore || m_selectedTaskIds != tasksBefore)
        Q_EMIT selectionChanged();
}

void ReportSidebarItemsManager::reloadGroup(Group group)
{
    ReportSidebarQuery::Request request;
    request.entity = entityOf(group);
    // In edit mode the query asks for every used entry, so hidden ones are listed and can be shown
    // again.
    request.everyUsed = m_editMode;
    request.period = m_filterPeriod;
    request.orderedByHand = isOrdered(group);
    PdError error;
    const QList<TagEntity *> tags = ReportSidebarQuery::tags(m_context, request, &error);
    // A failed query is only logged; the group is rebuilt from whatever tags came back, possibly
    // none.
    if (error)
        qCWarning(lcReport, "Reading the sidebar's entries failed: %s", qUtf8Printable(error.description));

    QSet<ObjectId> &selected = group == Projects ? m_selectedProjectIds : m_selectedTaskIds;
    QSet<ObjectId> stillListed;
    QList<ReportSidebarItem> &items = m_items[group];
    items.clear();
    items.reserve(tags.size());
    for (const TagEntity *tag : tags) {
        ReportSidebarItem item = itemFromTag(*tag, group == Projects ? ReportSidebarItem::ProjectItem
                                                                     : ReportSidebarItem::TaskItem);
        item.selected = selected.contains(item.objectId);
        if (item.selected)
            stillListed.insert(item.objectId);
        items.append(item);
    }
    // A ticked entry that is no longer listed (hidden, out of the period, deleted) stays unticked.
    selected = stillListed;
}

void ReportSidebarItemsManager::forceDataReload()
{
    m_needsReload = true;
    Q_EMIT contentChanged();
}

void ReportSidebarItemsManager::filterItemsByDate(const std::optional<ReportBounds> &period)
{
    // An equal period, including none against none, keeps the current lists.
    if (period == m_filterPeriod)
        return;
    m_filterPeriod = period;
    forceDataReload();
}

void ReportSidebarItemsManager::toggleItem(Group group, int row)
{
    QList<ReportSidebarItem> &items = m_items[group];
    if (row < 0 || row >= items.size())
        return;
    ReportSidebarItem &item = items[row];
    // The row's tick flips first; the id set and selectionChanged follow only for a record that
    // still exists.
    item.selected = !item.selected;
    QSet<ObjectId> &selected = group == Projects ? m_selectedProjectIds : m_selectedTaskIds;
    // Only an entry whose record still exists narrows the report.
    if (!m_context.objectWithId(item.objectId))
        return;
    if (item.selected)
        selected.insert(item.objectId);
    else
        selected.remove(item.objectId);
    Q_EMIT selectionChanged();
}

void ReportSidebarItemsManager::toggleEditMode()
{
    m_editMode = !m_editMode;
    forceDataReload();
}

void ReportSidebarItemsManager::setItemVisible(Group group, int row, bool visible)
{
    QList<ReportSidebarItem> &items = m_items[group];
    if (row < 0 || row >= items.size())
        return;
    // Rows whose record is gone are left unchanged.
    auto *tag = static_cast<TagEntity *>(m_context.objectWithId(items[row].objectId));
    if (!tag)
        return;
    items[row].visible = visible;
    // The cached row always takes the flag; the store is written only when the record's flag
    // differs.
    if (tag->isVisible() == visible)
        return;
    tag->setVisible(visible);
    saveQuietly("the visibility of a sidebar entry");
}

void ReportSidebarItemsManager::setGroupVisible(Group group, bool visible)
{
    PdError error;
    const EntityType entity = entityOf(group);
    bool changed = false;
    const auto apply = [&](TagEntity *tag) {
        if (tag->isVisible() != visible) {
            tag->setVisible(visible);
            changed = true;
        }
    };
    // Every record of the entity is set, including ones not listed for the current period or mode.
    if (entity == EntityType::Project) {
        for (Project *project : m_context.fetch<Project>().valueReportingTo(&error))
            apply(project);
    } else {
        for (Task *task : m_context.fetch<Task>().valueReportingTo(&error))
            apply(task);
    }
    if (error)
        qCWarning(lcReport, "Reading the sidebar's records failed: %s", qUtf8Printable(error.description));
    // The cached rows follow without a refetch, and contentChanged lets views redraw.
    for (ReportSidebarItem &item : m_items[group])
        item.visible = visible;
    if (changed)
        saveQuietly("the visibility of the sidebar entries");
    Q_EMIT contentChanged();
}

bool ReportSidebarItemsManager::moveItem(Group group, int from, int to)
{
    QList<ReportSidebarItem> &items = m_items[group];
    if (from < 0 || from >= items.size() || to < 0 || to > items.size())
        return false;
    // `to` is a place between rows before the move: past the moved row it is one less afterwards.
    const int target = to > from ? to - 1 : to;
    // With from 2 and to 3, target is 2, the row's own place, so nothing moves and false is
    // returned.
    if (target == from)
        return false;
    items.move(from, target);
    updateOrder(group);
    return true;
}

void ReportSidebarItemsManager::updateOrder(Group group)
{
    // The first move by hand switches the group to hand ordering.
    if (!isOrdered(group))
        setOrdered(group, true);
    const QList<ReportSidebarItem> &items = m_items[group];
    // Each listed entry gets its list index as position: moving row 0 below row 2 turns A, B, C
    // into B, C, A with positions 0, 1, 2. Unlisted records keep theirs.
    for (qsizetype place = 0; place < items.size(); ++place) {
        if (auto *tag = static_cast<TagEntity *>(m_context.objectWithId(items[place].objectId))) {
            if (tag->position() != place)
                tag->setPosition(place);
        }
    }
    saveQuietly("the order of the sidebar entries");
}

void ReportSidebarItemsManager::resetOrder(Group group)
{
    if (isOrdered(group))
        setOrdered(group, false);
    for (const ReportSidebarItem &item : m_items[group]) {
        if (auto *tag = static_cast<TagEntity *>(m_context.objectWithId(item.objectId))) {
            // Only records with a position set are cleared.
            if (tag->position())
                tag->setPosition(std::nullopt);
        }
    }
    saveQuietly("the order of the sidebar entries");
    // The reload brings the list back in the query's default order.
    forceDataReload();
}

bool ReportSidebarItemsManager::isOrdered(Group group) const
{
    return group == Projects ? m_settings.reportSidebarProjectsOrdered()
                             : m_settings.reportSidebarTasksOrdered();
}

void ReportSidebarItemsManager::setOrdered(Group group, bool ordered)
{
    if (group == Projects)
        m_settings.setReportSidebarProjectsOrdered(ordered);
    else
        m_settings.setReportSidebarTasksOrdered(ordered);
    // New records then get the next place (or none).
    m_context.store().setOrderedByHand(entityOf(group), ordered);
}

void ReportSidebarItemsManager::saveQuietly(const char *what)
{
    // With no pending changes nothing is written.
    if (!m_context.hasChanges())
        return;
    // A failed save is only logged and not reported to the caller.
    if (const PdResult<void> saved = m_context.save(); !saved)
        qCWarning(lcReport, "Saving %s failed: %s", what, qUtf8Printable(saved.error().toString()));
}
