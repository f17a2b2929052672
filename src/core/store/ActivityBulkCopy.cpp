/*
 * Copies activities from another SQLite file over the target context's own connection. The
 * constructor attaches the source as the schema import_source, and every later statement reads
 * import_source and writes main. copy runs projects, then tasks, then activities, then task links:
 * the activity insert finds projects in main by name_key, and the link insert reuses the row-id
 * offset the activity insert answers. Each step reads back the ids it inserted or renamed into the
 * SaveNotification.
 */
#include "core/store/ActivityBulkCopy.h"

#include "core/entities/ActivityRules.h"
#include "core/store/Context.h"
#include "core/store/EntityTable.h"
#include "core/store/ObjectStore.h"
#include "core/store/SqlValues.h"
#include "core/store/StoredObject.h"
#include "platform/Logging.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDateTime>

namespace {

// Whole seconds of a stored time, rounded to milliseconds and floored as the activity does it.
QString flooredSeconds(const char *column)
{
    // Rounded milliseconds, then floored to seconds. SQLite's integer division truncates toward
    // zero, so negatives use -((999 - ms) / 1000): -1500 ms gives -(2499 / 1000) = -2, the floor
    // of -1.5.
    const QString msecs = QStringLiteral("CAST(round(%1 * 1000) AS INTEGER)").arg(QLatin1String(column));
    return QStringLiteral("(CASE WHEN %1 >= 0 THEN %1 / 1000 ELSE -((999 - %1) / 1000) END)").arg(msecs);
}

// The stored time (seconds) of the first local moment of a year.
double startOfYear(int year)
{
    // Uses the default local time zone of QDateTime, divided to match the stored seconds.
    return static_cast<double>(QDateTime(QDate(year, 1, 1), QTime(0, 0)).toMSecsSinceEpoch()) / 1000.0;
}

// The source's activities referring to a tag, for each tag: the first (lowest) row id. Tags are made in
// the order the copy meets them.
QString firstReferences(EntityType entity)
{
    // Projects are named by activity.project_id, so their first activity is the lowest activity
    // id. Tasks are named through the activity_task links, so theirs is the lowest linked
    // activity_id.
    return entity == EntityType::Project
               ? QStringLiteral("SELECT project_id AS tag_id, MIN(id) AS first FROM import_source.activity "
                                "WHERE project_id IS NOT NULL GROUP BY project_id")
               : QStringLiteral("SELECT task_id AS tag_id, MIN(activity_id) AS first "
                                "FROM import_source.activity_task GROUP BY task_id");
}

QSet<ObjectId> rowIds(SQLite::Database &database, EntityType entity, const QString &query, qint64 bound = 0)
{
    QSet<ObjectId> ids;
    SQLite::Statement rows(database, query.toStdString());
    // The bound is bound only when the SQL has a parameter, so queries without one share this
    // helper.
    if (rows.getBindParameterCount() > 0)
        rows.bind(1, static_cast<int64_t>(bound));
    while (rows.executeStep())
        ids.insert({entity, rows.getColumn(0).getInt64()});
    return ids;
}

} // namespace

ActivityBulkCopy::ActivityBulkCopy(Context &target, const QString &sourceFilePath)
    : m_target(target)
{
    // An empty path or a Qt resource path (starting with ':') stays unattached, since SQLite opens
    // files, not resources; isAttached then answers false.
    if (sourceFilePath.isEmpty() || sourceFilePath.startsWith(QLatin1Char(':')))
        return;
    try {
        SQLite::Statement attach(m_target.database(), "ATTACH DATABASE ? AS import_source");
        attach.bind(1, sourceFilePath.toStdString());
        attach.exec();
        m_attached = true;
    } catch (const std::exception &e) {
        // Logged, not thrown: m_attached stays false and the destructor skips the detach.
        qCWarning(lcStore, "Attaching the import store failed: %s", e.what());
    }
}

ActivityBulkCopy::~ActivityBulkCopy()
{
    if (!m_attached)
        return;
    // Failures are logged and swallowed, so the destructor never throws.
    try {
        m_target.database().exec("DETACH DATABASE import_source");
    } catch (const std::exception &e) {
        qCWarning(lcStore, "Detaching the import store failed: %s", e.what());
    }
}

bool ActivityBulkCopy::sourceIsCopyable() const
{
    SQLite::Database &database = m_target.database();
    // ?1 is the start of the first accepted year and ?2 the start of the year after the last, a
    // half-open range. Pairs less than a second apart are refused when both floor to one second:
    // 10.2 to 10.9 gives 10 - 10 = 0 and is refused, while 10.9 to 11.1 gives 11 - 10 = 1 and
    // passes.
    const QString invalid =
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM import_source.activity WHERE uid IS NULL OR uid = '' "
                       "OR time_from IS NULL OR time_to IS NULL "
                       "OR time_from < ?1 OR time_to < ?1 OR time_from >= ?2 OR time_to >= ?2 "
                       // Whole seconds apart when a second or more apart: the exact test only below.
                       "OR (time_to - time_from < 1 AND %1 - %2 <= 0))")
            .arg(flooredSeconds("time_to"), flooredSeconds("time_from"));
    SQLite::Statement invalidRows(database, invalid.toStdString());
    invalidRows.bind(1, startOfYear(ActivityRules::firstYear));
    invalidRows.bind(2, startOfYear(ActivityRules::lastYear + 1));
    if (!invalidRows.executeStep() || invalidRows.getColumn(0).getInt() != 0)
        return false;
    // NULL and empty uids were refused above, so any group of two or more is a real repeat.
    SQLite::Statement repeatedUids(database, "SELECT EXISTS (SELECT 1 FROM import_source.activity "
                                             "GROUP BY uid HAVING COUNT(*) > 1)");
    return repeatedUids.executeStep() && repeatedUids.getColumn(0).getInt() == 0;
}

int ActivityBulkCopy::copy(SaveNotification &written)
{
    // Tags come first, because activities and links find them in main by name_key.
    copyTags(EntityType::Project, written);
    copyTags(EntityType::Task, written);
    const qint64 rowIdOffset = copyActivities(written);
    copyTaskLinks(rowIdOffset);
    // Counts only the activity ids among everything written.
    return static_cast<int>(SaveNotification::ofEntity(written.inserted, EntityType::Activity).size());
}

void ActivityBulkCopy::copyTags(EntityType entity, SaveNotification &written)
{
    SQLite::Database &database = m_target.database();
    const QLatin1String table(EntityTable::of(entity).name);
    // The source's tags that activities name, each with the first activity naming it; materialized, so
    // that the grouping runs once per statement rather than once per stored tag.
    const QString named =
        QStringLiteral("WITH named AS MATERIALIZED (SELECT s.id AS id, s.name AS name, "
                       "s.name_key AS name_key, f.first AS first FROM import_source.%1 AS s "
                       "JOIN (%2) AS f ON f.tag_id = s.id) ")
            .arg(table, firstReferences(entity));
    const bool tagsStored =
        database.execAndGet(QStringLiteral("SELECT EXISTS (SELECT 1 FROM main.%1)").arg(table).toStdString())
            .getInt() != 0;

    // Stored tags the activities name take the source's spelling, as a find-or-create by name would.
    if (tagsStored) {
        const QString renamedWhere = QStringLiteral("FROM named AS s WHERE s.name_key = main.%1.name_key "
                                                    "AND s.name <> main.%1.name")
                                         .arg(table);
        // The renamed ids are read before the update, because afterwards the names match and the
        // same query would find none.
        written.updated += rowIds(
            database, entity,
            named +
                QStringLiteral("SELECT id FROM main.%1 WHERE EXISTS (SELECT 1 %2)").arg(table, renamedWhere));
        database.exec((named + QStringLiteral("UPDATE main.%1 SET name = (SELECT s.name %2) "
                                              "WHERE EXISTS (SELECT 1 %2)")
                                   .arg(table, renamedWhere))
                          .toStdString());
    }

    // New tags in the order the activities meet them, positioned after the stored ones when the
    // sidebar orders them by hand.
    const qint64 lastRowId =
        database
            .execAndGet(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM main.%1").arg(table).toStdString())
            .getInt64();
    QString position = QStringLiteral("NULL");
    if (m_target.store().isOrderedByHand(entity)) {
        const qint64 firstPosition =
            database
                .execAndGet(QStringLiteral("SELECT COALESCE(MAX(position) + 1, 0) FROM main.%1")
                                .arg(table)
                                .toStdString())
                .getInt64();
        // Window functions number only the rows left after the NOT IN filter. So stored positions
        // up to 4 and three new tags give 5, 6 and 7; with no stored tag they start at 0.
        position = QStringLiteral("%1 + ROW_NUMBER() OVER (ORDER BY s.first, s.id) - 1").arg(firstPosition);
    }
    // Name keys already in main are skipped, since those tags were kept or renamed above.
    database.exec((QStringLiteral("INSERT INTO main.%1 (name, name_key, position) ").arg(table) + named +
                   QStringLiteral("SELECT s.name, s.name_key, %2 FROM named AS s "
                                  "WHERE s.name_key NOT IN (SELECT name_key FROM main.%1) "
                                  "ORDER BY s.first, s.id")
                       .arg(table, position))
                      .toStdString());
    // New rows are those above the highest id read before the insert.
    written.inserted +=
        rowIds(database, entity, QStringLiteral("SELECT id FROM main.%1 WHERE id > ?").arg(table), lastRowId);
}

// Answers what was added to each source row id to make the new one: the source's order and gaps are kept,
// so task links follow without a lookup.
qint64 ActivityBulkCopy::copyActivities(SaveNotification &written)
{
    SQLite::Database &database = m_target.database();
    // The offset exceeds both the highest stored id and the table's sqlite_sequence entry. For
    // example, a sequence of 40 and source ids 1, 2 and 5 give 41, 42 and 45, keeping the gaps.
    const qint64 offset = database
                              .execAndGet("SELECT MAX(COALESCE((SELECT MAX(id) FROM main.activity), 0), "
                                          "COALESCE((SELECT seq FROM main.sqlite_sequence "
                                          "WHERE name = 'activity'), 0))")
                              .getInt64();
    // An activity with no project, or none matching by name_key, gets NULL through the LEFT JOIN.
    // created_at and modified_at both take ?2, the target clock's time.
    SQLite::Statement insert(
        database,
        "INSERT INTO main.activity (id, uid, text, time_from, time_to, created_at, modified_at, is_invoiced, "
        "year_month, project_id) "
        "WITH projects AS MATERIALIZED (SELECT sp.id AS source_id, p.id AS id FROM import_source.project AS "
        "sp "
        "JOIN main.project AS p ON p.name_key = sp.name_key) "
        "SELECT a.id + ?1, a.uid, a.text, a.time_from, a.time_to, ?2, ?2, a.is_invoiced, a.year_month, p.id "
        "FROM import_source.activity AS a LEFT JOIN projects AS p ON p.source_id = a.project_id ORDER BY "
        "a.id");
    insert.bind(1, static_cast<int64_t>(offset));
    insert.bind(2, SqlValues::fromMSecs(m_target.nowMSecsSinceEpoch()).toDouble());
    insert.exec();
    written.inserted += rowIds(database, EntityType::Activity,
                               QStringLiteral("SELECT id FROM main.activity WHERE id > ?"), offset);
    return offset;
}

void ActivityBulkCopy::copyTaskLinks(qint64 rowIdOffset)
{
    // Activity ids are mapped by adding the offset and tasks by name_key. The inner join drops
    // links whose task has no match.
    SQLite::Statement insert(m_target.database(),
                             "INSERT INTO main.activity_task (activity_id, task_id) "
                             "WITH tasks AS MATERIALIZED (SELECT st.id AS source_id, t.id AS id "
                             "FROM import_source.task AS st JOIN main.task AS t ON t.name_key = st.name_key) "
                             "SELECT l.activity_id + ?, t.id FROM import_source.activity_task AS l "
                             "JOIN tasks AS t ON t.source_id = l.task_id ORDER BY l.rowid");
    insert.bind(1, static_cast<int64_t>(rowIdOffset));
    insert.exec();
}
