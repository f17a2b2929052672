/*
 * Reads the report's activities straight from SQLite. conditionFor turns a ReportFilter into one
 * WHERE text with bound arguments; forEachRow runs that text inside a hand-written select, and
 * rows collects what it visits. activities and activitiesOf instead pass a condition to the
 * context's fetch to get objects. Project and task names come from per-query caches, each filled
 * by one read of its table, and text search goes through an SQL function registered on the
 * connection whenever the filter has search text. Failures from SQLite arrive as exceptions and
 * fetchError turns them into a PdError.
 */
#include "core/report/ReportQuery.h"
#include "platform/Logging.h"

#include "core/entities/Activity.h"
#include "core/report/SearchPattern.h"
#include "core/store/Context.h"
#include "core/store/SqlValues.h"
#include "core/store/StoreErrors.h"
#include "core/time/DateHelpers.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace {

// The name under which the search function is registered and by which conditionFor calls it in
// SQL, so both places always use the same text.
const char *const searchFunction = "pendulo_search";
// The tie on id keeps the order fixed for activities that start at the same moment.
const QString orderNewestFirst = QStringLiteral("activity.time_from DESC, activity.id DESC");

// pendulo_search(searchText, text): whether the text contains the search text (see SearchPattern).
// The pattern is made once per statement: SQLite keeps it with the constant first argument.
void searchFunctionCall(sqlite3_context *call, int, sqlite3_value **arguments)
{
    // Slot 0 is the data kept with the first argument, the search text; it is set only while
    // SQLite holds it for this statement.
    auto *pattern = static_cast<SearchPattern *>(sqlite3_get_auxdata(call, 0));
    if (!pattern) {
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
        // The byte count is passed so the text is read to its exact length.
        pattern = new SearchPattern(QString::fromUtf8(utf8, sqlite3_value_bytes(arguments[0])));
        // From here SQLite owns the pattern and frees it through the lambda, also when it drops it
        // at once, so the pointer is read back before use.
        sqlite3_set_auxdata(call, 0, pattern, [](void *p) { delete static_cast<SearchPattern *>(p); });
        // SQLite may have dropped it at once; then ask again for the one that it keeps, if any.
        if (void *kept = sqlite3_get_auxdata(call, 0))
            pattern = static_cast<SearchPattern *>(kept);
        else
            pattern = nullptr;
    }
    // An activity without text never matches.
    if (sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(call, 0);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[1]));
    const std::string_view view(text, size_t(sqlite3_value_bytes(arguments[1])));
    if (pattern) {
        sqlite3_result_int(call, pattern->matchesUtf8(view) ? 1 : 0);
        return;
    }
    // Without a kept pattern, one is built for this row alone and dropped after it, so the match
    // still runs, only with more work per row.
    const SearchPattern once(
        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]))));
    sqlite3_result_int(call, once.matchesUtf8(view) ? 1 : 0);
}

// SQLITE_DETERMINISTIC tells SQLite that equal arguments give equal results, and SQLITE_DIRECTONLY
// allows the function only in statements written directly, not in triggers or views.
void registerSearchFunction(SQLite::Database &database)
{
    // Registering again replaces the same function (and makes SQLite prepare statements again, hence
    // only for searches); it fails only while statements run, when the function is there already.
    sqlite3_create_function_v2(database.getHandle(), searchFunction, 2,
                               SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                               &searchFunctionCall, nullptr, nullptr, nullptr);
}

// Row ids of one entity, joined by commas in ascending order, for an SQL IN list; ids of other
// entities and null ids are dropped. For example {Project 7, Project 3, Task 5} with Project gives
// "3,7". The numbers go into the SQL text itself, not into bound arguments.
QString idList(const QSet<ObjectId> &ids, EntityType entity)
{
    QList<qint64> rowIds;
    for (const ObjectId &id : ids) {
        if (id.entity == entity && !id.isNull())
            rowIds.append(id.rowId);
    }
    std::sort(rowIds.begin(), rowIds.end());
    QStringList parts;
    parts.reserve(rowIds.size());
    for (qint64 rowId : rowIds)
        parts.append(QString::number(rowId));
    return parts.join(QLatin1Char(','));
}

// The longest span of any activity in seconds, read from the index on (time_to - time_from); none
// when there is no activity with both ends.
std::optional<double> longestSpan(SQLite::Database &database)
{
    SQLite::Statement query(database, "SELECT time_to - time_from FROM activity WHERE time_to - time_from "
                                      "IS NOT NULL ORDER BY time_to - time_from DESC LIMIT 1");
    if (!query.executeStep())
        return std::nullopt;
    return query.getColumn(0).getDouble();
}

// A WHERE text with `?` placeholders and the values for them in the same order; an empty `where`
// means no condition.
struct Condition
{
    QString where;
    QVariantList arguments;
};

// The conditions on the activity table (columns written "activity.x", so that the same text serves
// joins and plain fetches).
Condition conditionFor(SQLite::Database &database, const ReportFilter &filter)
{
    QStringList parts;
    QVariantList arguments;
    if (filter.bounds) {
        const QVariant start = SqlValues::fromDate(filter.bounds->start);
        const QVariant end = SqlValues::fromDate(filter.bounds->end);
        // An activity without an end has a null time_to, so the comparison is not true and it is
        // left out.
        parts.append(QStringLiteral("activity.time_to >= ? AND activity.time_from < ?"));
        arguments << start << end;
        // Says nothing new, but gives the start index a lower bound too: nothing that overlaps the
        // period can start earlier than its start minus the longest span.
        if (const std::optional<double> span = longestSpan(database); span && start.isValid()) {
            parts.append(QStringLiteral("activity.time_from >= ?"));
            // For example, with a start of 1000 s and a longest span of 3600 s the lower bound is
            // 1000 - 3600 - 1 = -2601, one second below the earliest possible start. A negative
            // longest span counts as zero.
            arguments << start.toDouble() - std::max(*span, 0.0) - 1.0;
        }
    }
    // The search text is bound as the first argument, so it stays constant for the statement and
    // its pattern can be kept.
    if (!filter.searchText.isEmpty()) {
        registerSearchFunction(database);
        parts.append(QStringLiteral("%1(?, activity.text)").arg(QLatin1String(searchFunction)));
        arguments << filter.searchText;
    }
    // Only project ids go into the list; ids of other entities in the set are dropped by idList.
    if (!filter.projectIds.isEmpty())
        parts.append(QStringLiteral("activity.project_id IN (%1)")
                         .arg(idList(filter.projectIds, EntityType::Project)));
    // EXISTS counts an activity once, however many of its tasks are among the ids.
    if (!filter.taskIds.isEmpty())
        parts.append(QStringLiteral("EXISTS (SELECT 1 FROM activity_task WHERE activity_task.activity_id = "
                                    "activity.id AND activity_task.task_id IN (%1))")
                         .arg(idList(filter.taskIds, EntityType::Task)));
    // Invoiced::All adds no condition.
    if (filter.invoiced == ReportFilter::Invoiced::OnlyInvoiced)
        parts.append(QStringLiteral("activity.is_invoiced = 1"));
    else if (filter.invoiced == ReportFilter::Invoiced::OnlyNotInvoiced)
        parts.append(QStringLiteral("activity.is_invoiced = 0"));
    // Every part must hold; with no parts the text is empty, which the callers read as no WHERE
    // clause.
    return {parts.join(QStringLiteral(" AND ")), arguments};
}

// Stored seconds become milliseconds rounded to the nearest one, so 12.3456 s gives 12346 ms; null
// gives none.
std::optional<qint64> msecsOf(const SQLite::Column &column)
{
    if (column.isNull())
        return std::nullopt;
    return std::llround(column.getDouble() * 1000.0);
}

// Read as raw bytes of the stated length and decoded as UTF-8; null gives a null string, which
// ReportRow uses for "none".
QString textOf(const SQLite::Column &column)
{
    if (column.isNull())
        return {};
    return QString::fromUtf8(static_cast<const char *>(column.getBlob()), column.getBytes());
}

// The names of every project or task, read in one pass when first needed.
class TagNamesById
{
public:
    // `table` is stored as a pointer and put into the SQL as it is, so it must outlive this
    // object; here it is always a fixed literal.
    TagNamesById(SQLite::Database &database, const char *table)
        : m_database(database)
        , m_table(table)
    {}

    // Null for an id with no record.
    const QString *nameOf(qint64 id)
    {
        // Loaded at the first lookup, so a query that never needs a name never reads the table.
        if (!m_loaded)
            load();
        const auto found = m_names.constFind(id);
        // The pointer refers into m_names, which no longer changes after loading, so it stays
        // valid as long as this object.
        return found == m_names.constEnd() ? nullptr : &*found;
    }

private:
    void load()
    {
        // Set before the read, so each object reads its table at most once.
        m_loaded = true;
        SQLite::Statement query(m_database, std::string("SELECT id, name FROM ") + m_table);
        while (query.executeStep())
            m_names.insert(query.getColumn(0).getInt64(), textOf(query.getColumn(1)));
    }

    SQLite::Database &m_database;
    const char *m_table;
    bool m_loaded = false;
    QHash<qint64, QString> m_names;
};

// Task ids arrive as a comma-separated list; shown as the names sorted, distinct, with ", " between
// them.
class TasksStrings
{
public:
    explicit TasksStrings(SQLite::Database &database)
        : m_names(database, "task")
    {}

    // Ids without a record are dropped. For example "4,2,4" with 4 named "a" and 2 named "b"
    // collects [a, b, a], sorts it to [a, a, b], drops the repeat and gives "a, b".
    QString fromIdList(const SQLite::Column &column)
    {
        if (column.isNull())
            return {};
        m_list.clear();
        const QByteArrayView ids(static_cast<const char *>(column.getBlob()), column.getBytes());
        // `<=` makes the loop also read the part after the last comma, or the whole text when
        // there is no comma.
        for (qsizetype start = 0; start <= ids.size();) {
            qsizetype comma = ids.indexOf(',', start);
            if (comma < 0)
                comma = ids.size();
            // A part that is not a number reads as 0 through toLongLong.
            if (const QString *name = m_names.nameOf(ids.sliced(start, comma - start).toLongLong()))
                m_list.append(*name);
            start = comma + 1;
        }
        // A single name needs no sorting.
        if (m_list.size() == 1)
            return m_list.constFirst();
        // Only unknown ids gives null, the same as no tasks.
        if (m_list.isEmpty())
            return {};
        std::sort(m_list.begin(), m_list.end());
        // Names compare as plain strings, so letter case counts, and two tasks with the same name
        // show only once.
        m_list.erase(std::unique(m_list.begin(), m_list.end()), m_list.end());
        return m_list.join(QStringLiteral(", "));
    }

private:
    TagNamesById m_names;
    // Kept between rows for its storage.
    QStringList m_list;
};

// Logs the message, then wraps it in a store error whose code StoreErrors::codeFor picks from the
// exception, with FetchFailed passed along with it; the translated text carries SQLite's own
// message.
PdError fetchError(const std::exception &e)
{
    const QString message = QString::fromUtf8(e.what());
    qCWarning(lcReport, "Report query failed: %s", qUtf8Printable(message));
    return PdError::make(
        StoreErrors::domain, StoreErrors::codeFor(e, StoreErrors::FetchFailed),
        QCoreApplication::translate("ReportQuery", "The activities could not be read: %1").arg(message));
}

} // namespace

// Any failure gives an empty list rather than the rows read before it; only `error` tells an empty
// result from a failed one.
ReportRows ReportQuery::rows(Context &context, const ReportFilter &filter, PdError *error)
{
    ReportRows result;
    if (!forEachRow(
            context, filter, [&result](const ReportRow &row) { result.append(row); }, error))
        return {};
    return result;
}

bool ReportQuery::forEachRow(Context &context, const ReportFilter &filter,
                             const std::function<void(const ReportRow &)> &visit, PdError *error)
{
    try {
        SQLite::Database &database = context.database();
        // Built before the statement is prepared, since it registers the search function that the
        // SQL calls.
        const Condition condition = conditionFor(database, filter);
        // Names come from one read of each table rather than from a join per row.
        QString sql = QStringLiteral(
            "SELECT activity.id, activity.uid, activity.text, activity.time_from, activity.time_to, "
            "activity.is_invoiced, activity.project_id, "
            "(SELECT group_concat(activity_task.task_id) FROM activity_task "
            "WHERE activity_task.activity_id = activity.id) "
            "FROM activity");
        // Without conditions the statement lists every activity.
        if (!condition.where.isEmpty())
            sql += QStringLiteral(" WHERE ") + condition.where;
        sql += QStringLiteral(" ORDER BY ") + orderNewestFirst;

        SQLite::Statement query(database, sql.toStdString());
        // Bound in the order in which conditionFor added them.
        SqlValues::bindAll(query, condition.arguments);
        // Both caches live as long as this query and read their tables when the first row needs a
        // name.
        TasksStrings tasks(database);
        TagNamesById projects(database, "project");
        // One row object is reused for every step, which is why `visit` may only use it during the
        // call.
        ReportRow row;
        while (query.executeStep()) {
            row.id = {EntityType::Activity, query.getColumn(0).getInt64()};
            row.uid = textOf(query.getColumn(1));
            row.text = textOf(query.getColumn(2));
            const std::optional<qint64> from = msecsOf(query.getColumn(3));
            const std::optional<qint64> to = msecsOf(query.getColumn(4));
            // A null end gives an invalid QDateTime.
            row.timeFrom = from ? QDateTime::fromMSecsSinceEpoch(*from) : QDateTime();
            row.timeTo = to ? QDateTime::fromMSecsSinceEpoch(*to) : QDateTime();
            // Each end is floored to whole seconds before subtracting: from 10.9 s to 12.1 s gives
            // 12 - 10 = 2. An activity without both ends counts 0.
            row.durationSecs =
                from && to ? DateHelpers::flooredSeconds(*to) - DateHelpers::flooredSeconds(*from) : 0;
            row.invoiced = query.getColumn(5).getInt() != 0;
            const SQLite::Column projectId = query.getColumn(6);
            // A project id with no record gives a null name, the same as no project.
            const QString *projectName = projectId.isNull() ? nullptr : projects.nameOf(projectId.getInt64());
            row.projectName = projectName ? *projectName : QString();
            row.tasksStr = tasks.fromIdList(query.getColumn(7));
            visit(row);
        }
    } catch (const std::exception &e) {
        // Rows already visited stay visited; only the false result and `error` tell the caller.
        if (error)
            *error = fetchError(e);
        return false;
    }
    return true;
}

// Only building the condition is wrapped here, since it reads the database for the longest span
// and registers the search function; the fetch reports its own errors through valueReportingTo.
QList<Activity *> ReportQuery::activities(Context &context, const ReportFilter &filter, PdError *error)
{
    Condition condition;
    try {
        condition = conditionFor(context.database(), filter);
    } catch (const std::exception &e) {
        if (error)
            *error = fetchError(e);
        return {};
    }
    // Same condition and order as forEachRow, so the objects come in the order of its rows.
    return context.fetch<Activity>({condition.where, condition.arguments, orderNewestFirst})
        .valueReportingTo(error);
}

QList<Activity *> ReportQuery::activitiesOf(Context &context, const ReportRows &rows, PdError *error)
{
    // Fetched in batches, then put into row order.
    constexpr qsizetype batchSize = 500;
    QHash<qint64, Activity *> byRowId;
    // Batches keep each IN list at most 500 ids long; for example 1200 rows make fetches of 500,
    // 500 and 200.
    for (qsizetype first = 0; first < rows.size(); first += batchSize) {
        // Being a set, a row listed twice is fetched once, yet it still appears twice in the
        // result.
        QSet<ObjectId> ids;
        for (qsizetype i = first; i < std::min(rows.size(), first + batchSize); ++i)
            ids.insert(rows.at(i).id);
        const PdResult<QList<Activity *>> batch = context.fetch<Activity>(
            {QStringLiteral("activity.id IN (%1)").arg(idList(ids, EntityType::Activity)), {}, {}});
        // A failed batch gives an empty result, even when earlier batches were fetched.
        if (!batch) {
            if (error)
                *error = batch.error();
            return {};
        }
        for (Activity *activity : *batch)
            byRowId.insert(activity->objectId().rowId, activity);
    }
    QList<Activity *> result;
    result.reserve(rows.size());
    for (const ReportRow &row : rows) {
        // Rows with no fetched object give null from value() and are left out.
        if (Activity *activity = byRowId.value(row.id.rowId))
            result.append(activity);
    }
    return result;
}
