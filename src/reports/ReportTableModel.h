#pragma once

#include "core/report/ReportRow.h"
#include "core/time/PDDurationTransformer.h"

#include <QAbstractTableModel>
#include <QLocale>

// The report's rows for the activity table: the query's plain values, turned into text only when a
// cell is shown or copied (no per-row work up front, so "All" of a large store lists at once).
class ReportTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The tags drawn in front of the activity text (a QStringList): "Invoiced" for invoiced rows.
    static constexpr int ActivityTagsRole = Qt::UserRole + 40;
    // The row's duration in whole seconds (qint64).
    static constexpr int DurationSecondsRole = Qt::UserRole + 41;

    explicit ReportTableModel(QObject *parent = nullptr);

    // Replaces every row (a model reset).
    void setRows(ReportRows rows);
    const ReportRows &rows() const { return m_rows; }
    const ReportRow &rowAt(int row) const { return m_rows.at(row); }
    // The row of an activity, or -1.
    int rowOf(const ObjectId &id) const;
    // Puts new values into one row (the same activity, in the same place).
    void replaceRow(int row, ReportRow values);

    int durationFormat() const { return m_durations.format(); }
    // Redraws the duration column in the new format.
    void setDurationFormat(int format);
    QString formattedDuration(qint64 seconds) const { return m_durations.transformedValue(seconds); }

    // A cell's text as shown and as copied: times in the short local format, the duration in the
    // current format, empty project and tasks when there are none.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString timeText(const QDateTime &time) const;

    ReportRows m_rows;
    PDDurationTransformer m_durations;
    QLocale m_locale;
};
