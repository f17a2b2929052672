/*
 * Builds the widget that edits a list of export fields: a table over an ExportFieldTableModel with
 * ExportFieldDelegate editors, and buttons to add, remove and restore fields. In CSV mode it also
 * offers move buttons and drag and drop to reorder. The model holds the fields, and the editor
 * reacts to selection changes and model edits by updating the buttons and the problem label.
 * validate fills that label with the first invalid row's message. Callers read and replace the
 * list through fields and setFields, and restore replaces it with the defaults given at
 * construction.
 */
#include "prefs/ExportFieldTableEditor.h"

#include "prefs/ExportFieldDelegate.h"
#include "prefs/ExportFieldTableModel.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

ExportFieldTableEditor::ExportFieldTableEditor(CSVTokenField::Mode mode, QList<CSVTokenField> defaultFields,
                                               QWidget *parent)
    : QWidget(parent)
    , m_defaultFields(std::move(defaultFields))
    , m_model(new ExportFieldTableModel(mode, this))
    , m_table(new QTableView(this))
    , m_add(new QPushButton(tr("&Add"), this))
    , m_remove(new QPushButton(tr("&Remove"), this))
    , m_restore(new QPushButton(tr("Restore &default format"), this))
    , m_problem(new QLabel(this))
{
    const bool csv = mode == CSVTokenField::CSVMode;
    m_table->setObjectName(QStringLiteral("fieldTable"));
    m_table->setAccessibleName(csv ? tr("CSV columns") : tr("XML attributes"));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new ExportFieldDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Row numbers, drag and drop and the move buttons exist only in CSV mode.
    m_table->verticalHeader()->setVisible(csv);
    if (csv) {
        m_table->setDragEnabled(true);
        m_table->setAcceptDrops(true);
        m_table->setDropIndicatorShown(true);
        // InternalMove with overwrite mode off makes a drop move the row between rows instead of
        // replacing the target row.
        m_table->setDragDropMode(QAbstractItemView::InternalMove);
        m_table->setDefaultDropAction(Qt::MoveAction);
        m_table->setDragDropOverwriteMode(false);
    }

    m_add->setObjectName(QStringLiteral("addField"));
    m_add->setAccessibleName(csv ? tr("Add column") : tr("Add attribute"));
    m_remove->setObjectName(QStringLiteral("removeField"));
    m_remove->setAccessibleName(csv ? tr("Remove selected columns") : tr("Remove selected attributes"));
    m_restore->setObjectName(QStringLiteral("restoreFormat"));
    m_restore->setAccessibleName(tr("Restore default format"));
    m_problem->setObjectName(QStringLiteral("fieldProblem"));
    m_problem->setAccessibleName(tr("Problem"));
    m_problem->setWordWrap(true);
    QPalette warning = m_problem->palette();
    warning.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
    m_problem->setPalette(warning);
    // The problem label stays hidden until validate finds an invalid row.
    m_problem->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    if (csv) {
        m_moveUp = new QPushButton(tr("Move &up"), this);
        m_moveUp->setObjectName(QStringLiteral("moveFieldUp"));
        m_moveUp->setAccessibleName(tr("Move column up"));
        m_moveDown = new QPushButton(tr("Move do&wn"), this);
        m_moveDown->setObjectName(QStringLiteral("moveFieldDown"));
        m_moveDown->setAccessibleName(tr("Move column down"));
        buttons->addWidget(m_moveUp);
        buttons->addWidget(m_moveDown);
        connect(m_moveUp, &QPushButton::clicked, this, [this] { moveSelectedField(-1); });
        connect(m_moveDown, &QPushButton::clicked, this, [this] { moveSelectedField(1); });
    }
    buttons->addStretch();
    buttons->addWidget(m_restore);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_problem);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &ExportFieldTableEditor::addField);
    connect(m_remove, &QPushButton::clicked, this, &ExportFieldTableEditor::removeSelectedFields);
    connect(m_restore, &QPushButton::clicked, this, &ExportFieldTableEditor::restoreDefaultFields);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ExportFieldTableEditor::updateButtons);
    connect(m_model, &ExportFieldTableModel::edited, this, [this] {
        // Once shown, the problem text follows later edits and hides when no row is invalid; an
        // edit alone never shows it.
        if (m_problem->isVisible())
            showProblem();
        updateButtons();
    });
    updateButtons();
}

QList<CSVTokenField> ExportFieldTableEditor::fields() const
{
    return m_model->fields();
}

void ExportFieldTableEditor::setFields(const QList<CSVTokenField> &fields)
{
    m_model->setFields(fields);
    m_problem->hide();
    updateButtons();
}

void ExportFieldTableEditor::addField()
{
    const int row = m_model->appendField();
    const QModelIndex index = m_model->index(row, 0);
    // The new row is made current, selected and scrolled into view so it can be edited at once.
    m_table->setCurrentIndex(index);
    m_table->selectRow(row);
    m_table->scrollTo(index);
}

void ExportFieldTableEditor::removeSelectedFields()
{
    QList<int> rows;
    // selectedRows lists rows whose every column is selected; with whole-row selection, that is
    // each selected row.
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    m_model->removeFields(rows);
}

void ExportFieldTableEditor::moveSelectedField(int offset)
{
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    // Moving applies only to a single selected row, matching the button state set in
    // updateButtons.
    if (selected.size() != 1)
        return;
    const int from = selected.first().row();
    const int target = from + offset;
    if (target < 0 || target >= m_model->rowCount())
        return;
    // moveField places the row before the row that was at its destination.
    m_model->moveField(from, offset > 0 ? target + 1 : target);
    m_table->selectRow(target);
}

void ExportFieldTableEditor::restoreDefaultFields()
{
    setFields(m_defaultFields);
}

bool ExportFieldTableEditor::validate()
{
    // An open editor's value is committed first, so a value still being typed is checked too.
    commitEdit();
    const int row = m_model->firstInvalidRow();
    if (row < 0) {
        m_problem->hide();
        return true;
    }
    // Selecting the invalid row points to it next to the message.
    m_table->selectRow(row);
    showProblem();
    return false;
}

void ExportFieldTableEditor::commitEdit()
{
    QWidget *editor = m_table->indexWidget(m_table->currentIndex());
    if (!editor)
        return;
    // commitData and closeEditor are protected slots of the view, so they are called by name
    // through the meta-object system.
    QMetaObject::invokeMethod(m_table, "commitData", Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(m_table, "closeEditor", Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void ExportFieldTableEditor::showProblem()
{
    const int row = m_model->firstInvalidRow();
    if (row < 0) {
        m_problem->hide();
        return;
    }
    m_problem->setText(m_model->rowProblem(row));
    m_problem->show();
}

void ExportFieldTableEditor::updateButtons()
{
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    bool removable = false;
    for (const QModelIndex &index : selected)
        removable = removable || m_model->field(index.row()).isEnabled();
    m_remove->setEnabled(removable);
    if (m_moveUp) {
        const int row = selected.size() == 1 ? selected.first().row() : -1;
        m_moveUp->setEnabled(row > 0);
        // Example: with 4 rows and row 3 selected, up is enabled and down is not; with no row or
        // several rows selected, both are off.
        m_moveDown->setEnabled(row >= 0 && row + 1 < m_model->rowCount());
    }
}
