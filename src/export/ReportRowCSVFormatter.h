#pragma once

#include "core/report/ReportRow.h"
#include "export/ActivityDateFormatter.h"
#include "export/CSVTokenField.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// CSV rows made from report rows rather than activities, for exports of long lists: the same text that
// ActivityCSVFormatter writes for the activities of the rows. A date field's text is made once per local
// day where it depends on nothing else. The date formatters are those of
// DateFormatterCache at construction.
class ReportRowCSVFormatter
{
public:
    ReportRowCSVFormatter(const QList<CSVTokenField> &format, const QString &separator);
    ~ReportRowCSVFormatter();
    ReportRowCSVFormatter(const ReportRowCSVFormatter &) = delete;
    ReportRowCSVFormatter &operator=(const ReportRowCSVFormatter &) = delete;

    // Appends the row's values, each quoted, joined with the separator.
    void appendRow(QString &out, const ReportRow &row);

private:
    class DateColumn;
    struct Column
    {
        CSVTokenField field;
        std::unique_ptr<DateColumn> date;
    };

    QString valueOf(Column &column, const ReportRow &row);

    QList<std::shared_ptr<Column>> m_columns;
    QString m_separator;
};
