#pragma once

#include <QList>
#include <QStringList>

class ReportWindowController;

// What the tests of the report window read and do in its table.
namespace ReportWindowProbe {

// The texts of the listed activities, sorted.
QStringList listedTexts(const ReportWindowController &window);
// Selects exactly these rows of the table, as clicks with Ctrl held would.
void selectRows(ReportWindowController &window, const QList<int> &rows);

} // namespace ReportWindowProbe
