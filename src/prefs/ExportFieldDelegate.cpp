/*
 * Supplies the editors for an ExportFieldTableModel's cells. The name column gets the default text
 * editor, the type column a combo box of the XML token types, and any other column a combo box
 * built from the row's field menu. Each combo box stores its choices' values as item data, so
 * setEditorData and setModelData match by data rather than by text. Any other model or editor
 * falls back to the base delegate.
 */
#include "prefs/ExportFieldDelegate.h"

#include "prefs/ExportFieldTableModel.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace {

void addValueChoices(QComboBox *box, const CSVTokenField &field)
{
    for (const CSVTokenField::MenuItem &item : field.menu()) {
        if (item.kind == CSVTokenField::MenuItem::Kind::Separator) {
            box->insertSeparator(box->count());
            continue;
        }
        // Only Value items get data; headers and titles get an invalid QVariant, which
        // setModelData ignores.
        box->addItem(item.title,
                     item.kind == CSVTokenField::MenuItem::Kind::Value ? QVariant(item.value) : QVariant());
        if (item.kind == CSVTokenField::MenuItem::Kind::Header) {
            auto *items = qobject_cast<QStandardItemModel *>(box->model());
            // The disabled state is set on the combo's standard item model; with any other model
            // the heading stays selectable.
            if (items)
                items->item(box->count() - 1)->setEnabled(false);
        }
    }
}

} // namespace

QWidget *ExportFieldDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    const auto *fields = qobject_cast<const ExportFieldTableModel *>(index.model());
    if (!fields)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const ExportFieldTableModel::Column column = fields->column(index.column());
    if (column == ExportFieldTableModel::NameColumn) {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setAccessibleName(tr("Attribute name"));
        return editor;
    }
    auto *box = new QComboBox(parent);
    if (column == ExportFieldTableModel::TypeColumn) {
        box->setAccessibleName(tr("Field type"));
        for (const ActivityTokenType &type : CSVTokenField::xmlMenu())
            box->addItem(type.description(), type.valueType());
    } else {
        box->setAccessibleName(tr("Field value"));
        addValueChoices(box, fields->field(index.row()));
    }
    // A choice is a finished edit.
    connect(box, &QComboBox::activated, this, [this, box] {
        // commitData is a signal and createEditor is const, hence the cast. Committing on
        // activation stores a choice without waiting for focus to leave the cell.
        auto *self = const_cast<ExportFieldDelegate *>(this);
        Q_EMIT self->commitData(box);
    });
    return box;
}

void ExportFieldDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // findData gives -1 for a value not in the list, which leaves no item chosen.
    box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
}

void ExportFieldDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    auto *box = qobject_cast<QComboBox *>(editor);
    if (!box) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const QVariant chosen = box->currentData();
    if (chosen.isValid())
        model->setData(index, chosen, Qt::EditRole);
}
