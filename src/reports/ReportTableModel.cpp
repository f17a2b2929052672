/*
 * A flat table over a list of report rows, built into text cell by cell when asked. cellText
 * serves display, accessibility and copying alike. setRows resets the whole model, replaceRow
 * announces one row with all its columns, and setDurationFormat announces only the duration
 * column. The locale is the system's, taken once at construction.
 */
#include "reports/ReportTableModel.h"

#include "reports/ReportColumns.h"

ReportTableModel::ReportTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_locale(QLocale::system())
{}

void ReportTableModel::setRows(ReportRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A linear search that returns the first match, so its cost grows with the number of listed rows.
int ReportTableModel::rowOf(const ObjectId &id) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).id == id)
            return int(row);
    }
    return -1;
}

void ReportTableModel::replaceRow(int row, ReportRow values)
{
    // Rows out of range are ignored without a signal.
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row] = std::move(values);
    // Every column of the row, since any of its values may have changed.
    Q_EMIT dataChanged(index(row, 0), index(row, ReportColumns::Count - 1));
}

void ReportTableModel::setDurationFormat(int format)
{
    // Same format: nothing to redraw.
    if (format == m_durations.format())
        return;
    m_durations.setFormat(format);
    // A dataChanged range needs at least one row. The alignment role is included because the
    // column's alignment depends on the format too.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, ReportColumns::Duration), index(rowCount() - 1, ReportColumns::Duration),
                           {Qt::DisplayRole, Qt::TextAlignmentRole});
}

QString ReportTableModel::timeText(const QDateTime &time) const
{
    // An invalid time, such as one that is not set, shows as an empty cell.
    if (!time.isValid())
        return {};
    // Stored times are turned into local time before formatting.
    return m_locale.toString(time.toLocalTime(), QLocale::ShortFormat);
}

QString ReportTableModel::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const ReportRow &activity = m_rows.at(row);
    switch (column) {
    case ReportColumns::From:
        return timeText(activity.timeFrom);
    case ReportColumns::To:
        return timeText(activity.timeTo);
    case ReportColumns::Duration:
        return m_durations.transformedValue(activity.durationSecs);
    case ReportColumns::Project:
        // A null name becomes an empty, non-null string.
        return activity.projectName.isNull() ? QStringLiteral("") : activity.projectName;
    case ReportColumns::Tasks:
        return activity.tasksStr.isNull() ? QStringLiteral("") : activity.tasksStr;
    case ReportColumns::Text:
        return activity.text;
    default:
        return {};
    }
}

int ReportTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ReportColumns::Count;
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    // Also guards against an index left over from a longer list.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Only the duration column has its own alignment.
        if (index.column() != ReportColumns::Duration)
            return {};
        // Minutes and decimal hours line up by their last digit; hh:mm:ss reads best centred.
        return m_durations.format() == PDDurationTransformer::Formatted
                   ? int(Qt::AlignCenter)
                   : int(Qt::AlignRight | Qt::AlignVCenter);
    case ActivityTagsRole:
        if (index.column() != ReportColumns::Text)
            return {};
        // The tags go only with the text column, and only invoiced rows have one.
        return m_rows.at(index.row()).invoiced ? QStringList{tr("Invoiced")} : QStringList();
    case DurationSecondsRole:
        // The raw seconds, for uses that need the number and not the formatted text.
        return m_rows.at(index.row()).durationSecs;
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers use the base class; only column headers have titles here.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return ReportColumns::title(section);
    if (role == Qt::TextAlignmentRole && section == ReportColumns::Duration)
        return int(Qt::AlignCenter);
    return {};
}
