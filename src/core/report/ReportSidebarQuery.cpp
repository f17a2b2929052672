/*
 * Builds one FetchRequest from a Request and fetches projects or tasks through the context. The
 * WHERE text is picked by the request's flags, and in the period case it comes with three bound
 * arguments. The conditions name the tables directly (project.id, task.id), so each one fits only
 * the table of the requested entity. The results come back as TagEntity pointers in fetch order.
 */
#include "core/report/ReportSidebarQuery.h"

#include "core/entities/Project.h"
#include "core/entities/Task.h"
#include "core/store/Context.h"
#include "core/store/SqlValues.h"

namespace {

// Records referred to by any activity.
QString usedCondition(EntityType entity)
{
    // Any entity other than Project is treated as a task.
    if (entity == EntityType::Project)
        return QStringLiteral("EXISTS (SELECT 1 FROM activity WHERE activity.project_id = project.id)");
    return QStringLiteral("EXISTS (SELECT 1 FROM activity_task WHERE activity_task.task_id = task.id)");
}

// Records of an activity overlapping the period. The activities of the period are found through the
// start index first (few in a day or a week), not the activities of every record in turn.
QString usedInPeriodCondition(EntityType entity)
{
    // The same overlap test as the report's filter, with the lower bound on the start taken from
    // the longest span, which is computed inside the SQL and counts as 0 when no activity has both
    // ends.
    const QString overlapping = QStringLiteral(
        "activity.time_to >= ? AND activity.time_from < ? AND activity.time_from >= ? - "
        "IFNULL((SELECT time_to - time_from FROM activity WHERE time_to - time_from IS NOT NULL ORDER BY "
        "time_to - time_from DESC LIMIT 1), 0) - 1");
    if (entity == EntityType::Project)
        return QStringLiteral("id IN (SELECT activity.project_id FROM activity WHERE %1)").arg(overlapping);
    return QStringLiteral("id IN (SELECT activity_task.task_id FROM activity JOIN activity_task ON "
                          "activity_task.activity_id = activity.id WHERE %1)")
        .arg(overlapping);
}

} // namespace

QList<TagEntity *> ReportSidebarQuery::tags(Context &context, const Request &request, PdError *error)
{
    FetchRequest fetch;
    if (request.everyUsed) {
        fetch.where = usedCondition(request.entity);
    } else if (request.period) {
        fetch.where = usedInPeriodCondition(request.entity);
        const QVariant start = SqlValues::fromDate(request.period->start);
        // Bound in the order of the placeholders: start, end, then start again for the lower
        // bound.
        fetch.arguments << start << SqlValues::fromDate(request.period->end) << start;
    } else {
        fetch.where = QStringLiteral("visible = 1 AND ") + usedCondition(request.entity);
    }
    // `position IS NULL` is 0 for records with a position, which sorts them first and the rest
    // last.
    fetch.orderBy = request.orderedByHand ? QStringLiteral("position IS NULL, position, name_key, id")
                                          : QStringLiteral("name_key, id");

    QList<TagEntity *> tags;
    if (request.entity == EntityType::Project) {
        for (Project *project : context.fetch<Project>(fetch).valueReportingTo(error))
            tags.append(project);
    } else {
        for (Task *task : context.fetch<Task>(fetch).valueReportingTo(error))
            tags.append(task);
    }
    return tags;
}
