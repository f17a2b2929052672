/*
 * Turns report rows into CSV rows. The constructor builds one Column per format field and gives
 * each Date field a DateColumn that holds a shared formatter. appendRow() walks the columns in
 * format order, and valueOf() picks the row member by token type. Each value is quoted by
 * ActivityCSVFormatter and joined with the separator.
 */
#include "export/ReportRowCSVFormatter.h"

#include "core/time/PDDurationTransformer.h"
#include "export/ActivityCSVFormatter.h"
#include "export/DateFormatterCache.h"

// One date field's formatter, with the texts already made for days. (Times of day are not kept: the
// patterns write their numbers cheaply, and a table of every second of the day costs more in cache
// misses than it saves.)
class ReportRowCSVFormatter::DateColumn
{
public:
    // The formatter is fetched and its dependence read once per column, not once per row.
    explicit DateColumn(int value)
        : m_formatter(DateFormatterCache::getFormatterForValue(value))
        , m_dependence(m_formatter->dependence())
    {}

    QString text(const ReportRow &row)
    {
        // End-time formatters read the row's end, all others its start.
        const QDateTime &moment = m_formatter->isEndTime() ? row.timeTo : row.timeFrom;
        if (!moment.isValid())
            return QString();
        // Both paths use local time, so the day key is the local date; an evening moment in UTC
        // can fall on the next local day.
        const QDateTime local = moment.toLocalTime();
        switch (m_dependence) {
        // Only texts that depend on the day alone are cached; TimeOfDay and Moment texts are
        // formatted for every row.
        case ActivityDateFormatter::Dependence::Day:
            return dayText(local);
        case ActivityDateFormatter::Dependence::TimeOfDay:
        case ActivityDateFormatter::Dependence::Moment:
            break;
        }
        return m_formatter->stringFromLocal(local);
    }

private:
    QString dayText(const QDateTime &local)
    {
        const QDate date = local.date();
        auto found = m_days.constFind(date);
        // The first row of each local date formats the text, and later rows on that date reuse it.
        // The map grows by one entry per distinct date.
        if (found == m_days.constEnd())
            found = m_days.insert(date, m_formatter->stringFromLocal(local));
        return *found;
    }

    const std::shared_ptr<const ActivityDateFormatter> m_formatter;
    const ActivityDateFormatter::Dependence m_dependence;
    QHash<QDate, QString> m_days;
};

namespace {

QString activityValue(const ReportRow &row, int value)
{
    switch (value) {
    case ActivityTokenValue::Text:
        return row.text;
    case ActivityTokenValue::ProjectName:
        return row.projectName;
    case ActivityTokenValue::TaskTags:
        return row.tasksStr;
    case ActivityTokenValue::Uid:
        return row.uid;
    case ActivityTokenValue::InvoicedStatus:
        return row.invoiced ? QStringLiteral("1") : QStringLiteral("0");
    // Any other activity value gives empty text.
    default:
        return QString();
    }
}

} // namespace

ReportRowCSVFormatter::ReportRowCSVFormatter(const QList<CSVTokenField> &format, const QString &separator)
    : m_separator(separator)
{
    for (const CSVTokenField &field : format) {
        // Column holds a unique_ptr and cannot be copied, so the list holds shared pointers to
        // columns.
        auto column = std::make_shared<Column>();
        column->field = field;
        // Only Date fields get a DateColumn, and valueOf() relies on it being set for that type.
        if (field.tokenType().valueType() == ActivityTokenType::Date)
            column->date = std::make_unique<DateColumn>(field.tokenValue().value());
        m_columns.append(column);
    }
}

ReportRowCSVFormatter::~ReportRowCSVFormatter() = default;

QString ReportRowCSVFormatter::valueOf(Column &column, const ReportRow &row)
{
    switch (column.field.tokenType().valueType()) {
    case ActivityTokenType::Activity:
        return activityValue(row, column.field.tokenValue().value());
    case ActivityTokenType::Duration: {
        const PDDurationTransformer *transformer = column.field.tokenValue().transformer();
        // A duration value without a transformer gives empty text.
        return transformer ? transformer->transformedValue(row.durationSecs) : QString();
    }
    case ActivityTokenType::Date:
        return column.date->text(row);
    default:
        return QString();
    }
}

void ReportRowCSVFormatter::appendRow(QString &out, const ReportRow &row)
{
    bool first = true;
    // The separator goes only between values, and no line break is added after the last one.
    for (const std::shared_ptr<Column> &column : std::as_const(m_columns)) {
        if (!first)
            out += m_separator;
        first = false;
        ActivityCSVFormatter::appendQuoted(out, valueOf(*column, row));
    }
}
