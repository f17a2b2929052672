/*
 * Renders an activity as one CSV row: each field of the format is looked up, wrapped in double
 * quotes with its inner quotes doubled, and the values are joined with the separator.
 */
#include "export/ActivityCSVFormatter.h"

#include "export/ActivityFieldValue.h"

QString ActivityCSVFormatter::rowForActivity(const Activity &activity, const QString &separator) const
{
    QString row;
    appendRow(row, activity, separator);
    return row;
}

void ActivityCSVFormatter::appendRow(QString &out, const Activity &activity, const QString &separator) const
{
    // The separator goes before every value but the first; an empty format yields an empty row.
    bool first = true;
    for (const CSVTokenField &field : m_format) {
        if (!first)
            out += separator;
        first = false;
        appendQuoted(out, ActivityFieldValue::valueForField(activity, field));
    }
}

void ActivityCSVFormatter::appendQuoted(QString &out, const QString &value)
{
    out += u'"';
    qsizetype start = 0;
    // Each pass copies up to and including a quote, then adds a second one, so a"b becomes "a""b".
    for (qsizetype quote = value.indexOf(u'"'); quote >= 0; quote = value.indexOf(u'"', start)) {
        out += QStringView(value).mid(start, quote + 1 - start);
        out += u'"';
        start = quote + 1;
    }
    out += QStringView(value).mid(start);
    out += u'"';
}
