#pragma once

#include "export/CSVTokenField.h"

#include <QWidget>

class ExportFieldTableModel;
class QLabel;
class QPushButton;
class QTableView;

// A table of export fields with its buttons: add, remove, move up and down (CSV only; rows are also
// dragged), and restore the default format. Shows the first row that cannot be saved.
class ExportFieldTableEditor : public QWidget
{
    Q_OBJECT

public:
    ExportFieldTableEditor(CSVTokenField::Mode mode, QList<CSVTokenField> defaultFields,
                           QWidget *parent = nullptr);

    ExportFieldTableModel *model() const { return m_model; }
    QTableView *table() const { return m_table; }

    QList<CSVTokenField> fields() const;
    void setFields(const QList<CSVTokenField> &fields);

    void addField();
    void removeSelectedFields();
    void moveSelectedField(int offset);
    void restoreDefaultFields();

    // Writes an edit in progress into the table.
    void commitEdit();
    // Ends an edit in progress, then true when every row can be saved; otherwise selects the first
    // row that cannot, shows why and returns false.
    bool validate();

private:
    void updateButtons();
    void showProblem();

    QList<CSVTokenField> m_defaultFields;
    ExportFieldTableModel *m_model;
    QTableView *m_table;
    QPushButton *m_add;
    QPushButton *m_remove;
    QPushButton *m_moveUp = nullptr;
    QPushButton *m_moveDown = nullptr;
    QPushButton *m_restore;
    QLabel *m_problem;
};
