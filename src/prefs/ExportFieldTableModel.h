#pragma once

#include "export/CSVTokenField.h"

#include <QAbstractTableModel>

// The fields of one export format as an editable table: the columns of a CSV row (type, value) or the
// attributes of an XML activity element (name, type, value). CSV rows can be dragged into a new order.
class ExportFieldTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn,
        TypeColumn,
        ValueColumn
    };

    // The mime type of a dragged row: its index as decimal text.
    static inline const QString RowMimeType = QStringLiteral("application/x-pendulo-export-field-row");

    explicit ExportFieldTableModel(CSVTokenField::Mode mode, QObject *parent = nullptr);

    CSVTokenField::Mode mode() const { return m_mode; }
    QList<CSVTokenField> fields() const { return m_fields; }
    void setFields(const QList<CSVTokenField> &fields);
    const CSVTokenField &field(int row) const { return m_fields.at(row); }
    // The column shown in `section` of the view.
    Column column(int section) const;
    int section(Column column) const;

    // A new Activity field showing the project name (named "prop" in XML). Returns its row.
    int appendField();
    // Removes the given rows that may be edited.
    void removeFields(QList<int> rows);
    // Moves row `from` so that it lands before the row that was at `to` (`to` may be the row count).
    bool moveField(int from, int to);

    // Why a row cannot be saved, or an empty text when it can: a value that does not belong to the
    // field's type, or an XML name that another attribute already has.
    QString rowProblem(int row) const;
    // The first row with a problem, or -1.
    int firstInvalidRow() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

Q_SIGNALS:
    // Any change of the fields by the user.
    void edited();

private:
    bool isReorderable() const { return m_mode == CSVTokenField::CSVMode; }

    CSVTokenField::Mode m_mode;
    QList<CSVTokenField> m_fields;
};
