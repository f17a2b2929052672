/*
 * Reads a Hamster SQLite database into ForeignRecords. The tags of all facts are gathered in one
 * query first. Then each fact is joined with its activity and, when that table exists, with the
 * activity's category, and each row becomes an entry keyed by the fact id. Any exception from
 * SQLiteCpp ends the read with a message, and entries added before it stay in records.
 */
#include "export/foreign/HamsterReader.h"

#include "export/foreign/ForeignRecords.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HamsterReader", text);
}

QString textOf(SQLite::Statement &query, int column)
{
    // A SQL NULL becomes a null QString, which localTime turns into an invalid time, so a fact
    // without an end is skipped as still running.
    return query.getColumn(column).isNull() ? QString()
                                            : QString::fromUtf8(query.getColumn(column).getText());
}

QDateTime localTime(const QString &text)
{
    // Only the first 19 characters are read, which drops fractional seconds or any suffix. The
    // patterns are tried in order: with a space, then with "T", then minutes only on the first 16
    // characters. The result is in local time, as the stored times are.
    const QString trimmed = text.trimmed().left(19);
    QDateTime moment = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime::fromString(trimmed, QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!moment.isValid())
        moment = QDateTime::fromString(trimmed.left(16), QStringLiteral("yyyy-MM-dd HH:mm"));
    return moment;
}

QHash<qint64, QStringList> tagsByFact(SQLite::Database &database)
{
    QHash<qint64, QStringList> tags;
    // Tags are appended in fact_tags rowid order, so each fact's list follows that table's order.
    SQLite::Statement query(database, "SELECT fact_tags.fact_id, tags.name FROM fact_tags "
                                      "JOIN tags ON tags.id = fact_tags.tag_id ORDER BY fact_tags.rowid");
    while (query.executeStep())
        tags[query.getColumn(0).getInt64()].append(textOf(query, 1));
    return tags;
}

} // namespace

QString HamsterReader::read(const QString &filePath, ForeignRecords &records)
{
    try {
        SQLite::Database database(filePath.toStdString(), SQLite::OPEN_READONLY);
        // Tags and categories are optional. Without their tables, facts get no tags, or a NULL
        // project column that yields no "@" word.
        if (!database.tableExists("facts") || !database.tableExists("activities"))
            return tr("not a Hamster database (it has no facts and activities)");
        const QHash<qint64, QStringList> tags =
            database.tableExists("fact_tags") && database.tableExists("tags") ? tagsByFact(database)
                                                                              : QHash<qint64, QStringList>();
        const bool hasCategories = database.tableExists("categories");
        SQLite::Statement query(
            database, hasCategories
                          ? "SELECT facts.id, facts.start_time, facts.end_time, facts.description, "
                            "activities.name, categories.name FROM facts "
                            "LEFT JOIN activities ON activities.id = facts.activity_id "
                            "LEFT JOIN categories ON categories.id = activities.category_id ORDER BY facts.id"
                          : "SELECT facts.id, facts.start_time, facts.end_time, facts.description, "
                            "activities.name, NULL FROM facts "
                            "LEFT JOIN activities ON activities.id = facts.activity_id ORDER BY facts.id");
        while (query.executeStep()) {
            const qint64 id = query.getColumn(0).getInt64();
            ForeignRecords::Entry entry;
            entry.sourceKey = QString::number(id);
            entry.label = tr("fact %1").arg(id);
            entry.from = localTime(textOf(query, 1));
            entry.to = localTime(textOf(query, 2));
            const QString activity = textOf(query, 4);
            const QString description = textOf(query, 3).trimmed();
            // Activity and description are joined by ", " only when both are present. "Coding" and
            // "fix bug" give "Coding, fix bug", and either one alone is used as it is.
            entry.description = description.isEmpty() || activity.isEmpty()
                                    ? activity + description
                                    : activity + QStringLiteral(", ") + description;
            entry.project = textOf(query, 5);
            entry.tags = tags.value(id);
            entry.line = id;
            records.add(entry);
        }
    } catch (const std::exception &e) {
        return tr("cannot read the Hamster database: %1").arg(QString::fromUtf8(e.what()));
    }
    return {};
}
