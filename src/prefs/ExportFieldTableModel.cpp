/*
 * Holds a list of CSVTokenField entries and shows it to a Qt view as a flat table whose visible
 * columns depend on the mode. XML shows name, type and value, while CSV hides the name by shifting
 * each view section up by one in column() and section(). setData, appendField, removeFields and
 * moveField change the list, and each of them emits edited() when it actually changes something.
 * rowProblem checks one row when asked, firstInvalidRow scans from the top, and the same text
 * serves as the cell tool tip. In CSV mode, drag and drop carries a row number as text and turns
 * each drop into a moveField call.
 */
#include "prefs/ExportFieldTableModel.h"

#include <QMimeData>

#include <algorithm>

namespace {

// True only when the field's own menu has an item of kind Value equal to its current token value;
// items of other kinds never match, so an empty menu, or one without Value items, gives false.
bool valueBelongsToType(const CSVTokenField &field)
{
    const QList<CSVTokenField::MenuItem> menu = field.menu();
    return std::any_of(menu.begin(), menu.end(), [&field](const CSVTokenField::MenuItem &item) {
        return item.kind == CSVTokenField::MenuItem::Kind::Value && item.value == field.tokenValue().value();
    });
}

} // namespace

ExportFieldTableModel::ExportFieldTableModel(CSVTokenField::Mode mode, QObject *parent)
    : QAbstractTableModel(parent)
    , m_mode(mode)
{}

void ExportFieldTableModel::setFields(const QList<CSVTokenField> &fields)
{
    // The whole list is replaced, so a model reset is signalled instead of row signals. Every
    // stored field gets the short description flag, as appendField and setData also give it.
    beginResetModel();
    m_fields = fields;
    for (CSVTokenField &field : m_fields)
        field.setShowShortDescription(true);
    endResetModel();
}

ExportFieldTableModel::Column ExportFieldTableModel::column(int section) const
{
    // In CSV mode section 0 maps to TypeColumn and section 1 to ValueColumn, so NameColumn is
    // never reached from a view section there. In XML mode section and column are equal. section()
    // is the inverse, and in CSV mode it gives -1 for NameColumn.
    return Column(m_mode == CSVTokenField::XMLMode ? section : section + 1);
}

int ExportFieldTableModel::section(Column col) const
{
    return m_mode == CSVTokenField::XMLMode ? int(col) : int(col) - 1;
}

int ExportFieldTableModel::appendField()
{
    CSVTokenField field(m_mode, ActivityTokenType::Activity, ActivityTokenValue::ProjectName);
    field.setShowShortDescription(true);
    field.setXmlPropertyName(QStringLiteral("prop"));
    // The row is the count before the append, so the new field's index equals the old size; the
    // begin/end calls bracket the append so that attached views update.
    const int row = int(m_fields.size());
    beginInsertRows(QModelIndex(), row, row);
    m_fields.append(field);
    endInsertRows();
    Q_EMIT edited();
    return row;
}

void ExportFieldTableModel::removeFields(QList<int> rows)
{
    // Removing from the highest row down keeps the lower indexes valid. For example {2, 5, 2}
    // sorts to {5, 2, 2} and unique gives {5, 2}, so row 5 goes first and row 2 still names the
    // same field; without unique, the second 2 would remove whatever had moved into that slot.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    bool removed = false;
    for (const int row : rows) {
        // Indexes out of range and fields that are not enabled are skipped without notice;
        // edited() fires once, and only if at least one row went.
        if (row < 0 || row >= m_fields.size() || !m_fields.at(row).isEnabled())
            continue;
        beginRemoveRows(QModelIndex(), row, row);
        m_fields.removeAt(row);
        endRemoveRows();
        removed = true;
    }
    if (removed)
        Q_EMIT edited();
}

bool ExportFieldTableModel::moveField(int from, int to)
{
    const int count = int(m_fields.size());
    // A target of from or from + 1 would leave the row where it is, and beginMoveRows refuses such
    // moves, so they return false before any signal is sent.
    if (from < 0 || from >= count || to < 0 || to > count || to == from || to == from + 1)
        return false;
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to);
    const CSVTokenField moved = m_fields.takeAt(from);
    // After takeAt, targets below from are unchanged, but targets above it drop by one. Example
    // with 4 rows, from 1 and to 3: takeAt(1) leaves 3 rows and insert at 2 puts the field just
    // before the row that was at 3.
    m_fields.insert(from < to ? to - 1 : to, moved);
    endMoveRows();
    Q_EMIT edited();
    return true;
}

QString ExportFieldTableModel::rowProblem(int row) const
{
    // row must be a valid index; at() does not check bounds for callers.
    const CSVTokenField &candidate = m_fields.at(row);
    if (!valueBelongsToType(candidate))
        return tr("Row %1: choose a value for the type \"%2\".")
            .arg(row + 1)
            .arg(candidate.displayStringTemplate());
    // CSV fields have no attribute name, so the value check is the only one for them.
    if (m_mode != CSVTokenField::XMLMode)
        return QString();
    const QString name = candidate.xmlPropertyName();
    if (name.isEmpty())
        return tr("Row %1: give the attribute a name.").arg(row + 1);
    // Only earlier rows are compared, so of two rows sharing a name only the later one is
    // reported. With rows 0 and 2 both named "a", row 0 passes and row 2 reports "Row 3";
    // firstInvalidRow therefore points at the second copy.
    for (int other = 0; other < row; ++other) {
        if (m_fields.at(other).xmlPropertyName() == name)
            return tr("Row %1: another attribute is already named \"%2\".").arg(row + 1).arg(name);
    }
    return QString();
}

int ExportFieldTableModel::firstInvalidRow() const
{
    // Each row runs the full rowProblem check, including its scan of earlier XML names.
    for (int row = 0; row < m_fields.size(); ++row) {
        if (!rowProblem(row).isEmpty())
            return row;
    }
    return -1;
}

int ExportFieldTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_fields.size());
}

int ExportFieldTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Three columns for XML and two for CSV, matching the offset in column().
    return m_mode == CSVTokenField::XMLMode ? 3 : 2;
}

QVariant ExportFieldTableModel::data(const QModelIndex &index, int role) const
{
    // A stale index past the end of the list gives an empty value instead of reading out of range.
    if (!index.isValid() || index.row() >= m_fields.size())
        return QVariant();
    const CSVTokenField &entry = m_fields.at(index.row());
    const Column col = column(index.column());
    // Display and accessible text are readable strings. The edit role gives the raw type and value
    // numbers, which setData turns back into tokens with toInt.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (col) {
        case NameColumn:
            return entry.xmlPropertyName();
        case TypeColumn:
            return entry.displayStringTemplate();
        case ValueColumn:
            return entry.displayStringField();
        }
    }
    if (role == Qt::EditRole) {
        switch (col) {
        case NameColumn:
            return entry.xmlPropertyName();
        case TypeColumn:
            return entry.tokenType().valueType();
        case ValueColumn:
            return entry.tokenValue().value();
        }
    }
    // The tool tip of every cell in a row is that row's problem text, which is empty when the row
    // can be saved.
    if (role == Qt::ToolTipRole)
        return rowProblem(index.row());
    return QVariant();
}

bool ExportFieldTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Rejects any role other than edit, and any row that flags() does not mark editable. That
    // check also bounds the row, so m_fields[] below is never indexed out of range.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    CSVTokenField &entry = m_fields[index.row()];
    const CSVTokenField before = entry;
    switch (column(index.column())) {
    case NameColumn: {
        // A null result refuses the name and returns false, leaving the old name in place.
        const QString cleaned = CSVTokenField::cleanedPropertyName(value.toString(), entry.isEnabled());
        if (cleaned.isNull())
            return false;
        entry.setXmlPropertyName(cleaned);
        break;
    }
    case TypeColumn:
        entry.setTokenType(ActivityTokenType(value.toInt()));
        break;
    case ValueColumn:
        entry.setTokenValue(ActivityTokenValue(value.toInt()));
        break;
    }
    entry.setShowShortDescription(true);
    // When both checks show no change, the edit still reports success but sends neither
    // dataChanged nor edited.
    if (entry == before && entry.tokenValue().value() == before.tokenValue().value())
        return true;
    // The whole row is refreshed because a new type or value can change the problem text shown in
    // every column's tool tip.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    Q_EMIT edited();
    return true;
}

QVariant ExportFieldTableModel::headerData(int sectionIndex, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Vertical headers number the rows from 1, matching the "Row %1" messages.
    if (orientation == Qt::Vertical)
        return sectionIndex + 1;
    // Goes through column(), so in CSV mode header section 0 reads "Type".
    switch (column(sectionIndex)) {
    case NameColumn:
        return tr("Attribute name");
    case TypeColumn:
        return tr("Type");
    case ValueColumn:
        return tr("Value");
    }
    return QVariant();
}

Qt::ItemFlags ExportFieldTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    // Only CSV rows can be reordered. Valid items can be dragged, and only the root index accepts
    // drops, so a drop lands between rows instead of onto an item.
    if (isReorderable())
        result |= index.isValid() ? Qt::ItemIsDragEnabled : Qt::ItemIsDropEnabled;
    // Editable only for enabled fields, the same test removeFields uses.
    if (index.isValid() && index.row() < m_fields.size() && m_fields.at(index.row()).isEnabled())
        result |= Qt::ItemIsEditable;
    return result;
}

Qt::DropActions ExportFieldTableModel::supportedDropActions() const
{
    // XML mode offers no drop action at all.
    return isReorderable() ? Qt::MoveAction : Qt::IgnoreAction;
}

QStringList ExportFieldTableModel::mimeTypes() const
{
    return {RowMimeType};
}

QMimeData *ExportFieldTableModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // Only the first dragged row moves.
    auto *mime = new QMimeData;
    // The row is stored as decimal text; the other selected indexes are ignored.
    mime->setData(RowMimeType, QByteArray::number(indexes.first().row()));
    return mime;
}

bool ExportFieldTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                            const QModelIndex &) const
{
    // Row, column and parent do not matter here: any move with the row format is accepted in CSV
    // mode.
    return isReorderable() && action == Qt::MoveAction && data && data->hasFormat(RowMimeType);
}

bool ExportFieldTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int col,
                                         const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, col, parent))
        return false;
    bool ok = false;
    // A payload that is not a number fails toInt and refuses the drop.
    const int from = data->data(RowMimeType).toInt(&ok);
    if (!ok)
        return false;
    int to = row;
    // A row of -1 means the drop landed on an item or on empty space: an item gives its own row,
    // and empty space appends at the end.
    if (to < 0)
        to = parent.isValid() ? parent.row() : int(m_fields.size());
    // moveField checks the bounds of from and to, so a stale row number is ignored; its result is
    // not needed here.
    moveField(from, to);
    // The move is done here; the view must not remove the dragged row afterwards.
    return false;
}
