/*
 * Reads and drives the report window's table for tests: listedTexts gathers each model row's text
 * and sorts it so checks ignore row order, and selectRows clears the selection and then selects
 * each given row whole.
 */
#include "ReportWindowProbe.h"

#include "reports/ReportTableModel.h"
#include "reports/ReportWindowController.h"

#include <QTableView>

namespace ReportWindowProbe {

QStringList listedTexts(const ReportWindowController &window)
{
    QStringList texts;
    for (const ReportRow &row : window.model()->rows())
        texts.append(row.text);
    texts.sort();
    return texts;
}

void selectRows(ReportWindowController &window, const QList<int> &rows)
{
    QTableView *table = window.tableView();
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace ReportWindowProbe
