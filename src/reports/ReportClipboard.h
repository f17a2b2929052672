#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QMimeData;
class ReportTableModel;

// What "Copy" puts on the clipboard: the given rows, each with the given columns (in the table's
// order, hidden ones included), as tab-separated text and as an RTF table.
namespace ReportClipboard {

// One line per row, values separated by tabs, each line ended by a line feed; no header line.
QString plainText(const ReportTableModel &model, const QList<int> &rows, const QList<int> &columns);
// A table of fixed-width cells (300 points each), one paragraph per cell.
QByteArray rtf(const ReportTableModel &model, const QList<int> &rows, const QList<int> &columns);
// Both, as text/plain and text/rtf.
QMimeData *mimeData(const ReportTableModel &model, const QList<int> &rows, const QList<int> &columns);

// Text as RTF: the control characters escaped, non-ASCII characters as Unicode escapes, line breaks as
// line controls.
QByteArray rtfEscaped(const QString &text);

} // namespace ReportClipboard
