#pragma once

#include <QStyledItemDelegate>

// Edits a cell of an ExportFieldTableModel: the type and the value with a choice list (the value list
// shows the type's choices under their headings), the attribute name as text.
class ExportFieldDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
