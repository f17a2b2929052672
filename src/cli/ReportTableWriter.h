#pragma once

#include "core/report/ReportRow.h"
#include "core/time/ShortDateTimeText.h"

#include <QByteArray>
#include <QList>
#include <QStringEncoder>

#include <functional>

class PDDurationTransformer;

// Builds the report's text table (see ReportTable) from rows handed over one at a time, so that a long
// list is never held as row values: each row is kept only as its cells' UTF-8 text in one buffer until
// every column's width is known.
class ReportTableWriter
{
public:
    ReportTableWriter(const PDDurationTransformer &durations, bool withUids);

    void addRow(const ReportRow &row);

    qsizetype rowCount() const { return m_rowCount; }
    double totalSeconds() const { return m_totalSeconds; }

    // The heading line and one line per row added, as UTF-8 text, handed to `write` in pieces.
    void writeTable(const std::function<void(QByteArrayView)> &write) const;
    QByteArray table() const;

private:
    void appendCell(const QString &cell, qsizetype column);

    const PDDurationTransformer &m_durations;
    const bool m_withUids;
    ShortDateTimeText m_dates;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    QList<qsizetype> m_widths;
    // Per row, per column: the cell's length in bytes (native quint32), then its bytes.
    QByteArray m_cells;
    qsizetype m_rowCount = 0;
    double m_totalSeconds = 0;
};
