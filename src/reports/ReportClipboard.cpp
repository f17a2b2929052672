/*
 * Builds what Copy puts on the clipboard for chosen table rows and columns. plainText joins each
 * row's cell texts with tabs. rtf writes the same cells as an RTF table: it computes one row
 * definition and repeats it before every row, and passes each cell's text through rtfEscaped.
 * mimeData allocates a new QMimeData carrying both forms and keeps no pointer to it, so whoever
 * receives it decides what happens to it.
 */
#include "reports/ReportClipboard.h"

#include "reports/ReportTableModel.h"

#include <QMimeData>

namespace ReportClipboard {

namespace {

// Twips are twentieths of a point, so every cell is 300 points, that is 6000 twips, wide.
constexpr int cellWidthTwips = 300 * 20;

} // namespace

// Rows and columns are taken in the order given. No rows gives an empty string; no columns gives
// one empty line per row.
QString plainText(const ReportTableModel &model, const QList<int> &rows, const QList<int> &columns)
{
    QString text;
    for (int row : rows) {
        QStringList values;
        values.reserve(columns.size());
        for (int column : columns)
            values.append(model.cellText(row, column));
        text += values.join(QLatin1Char('\t'));
        text += QLatin1Char('\n');
    }
    return text;
}

QByteArray rtfEscaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    // Works on whole code points, so a character beyond the BMP reaches the last branch as one
    // value and is split into its surrogate pair there.
    for (const char32_t code : text.toUcs4()) {
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += char(code);
        } else if (code == '\n') {
            out += "\\line ";
        } else if (code == '\t') {
            out += "\\tab ";
        } else if (code < 0x20) {
            continue;
        } else if (code < 0x80) {
            out += char(code);
        } else {
            // \uN takes a signed 16-bit value; characters beyond the BMP go as their surrogate pair.
            // Readers without Unicode take the fallback after it: the Latin-1 letter where there is
            // one, else a question mark (written as hex, which some readers handle more reliably).
            const QString units = QString::fromUcs4(&code, 1);
            for (const QChar unit : units) {
                const ushort value = unit.unicode();
                const int fallback = value >= 0xA0 && value <= 0xFF ? value : '?';
                out += "\\u" + QByteArray::number(qint16(value)) + "\\'" +
                       QByteArray::number(fallback, 16).rightJustified(2, '0');
            }
        }
    }
    return out;
}

QByteArray rtf(const ReportTableModel &model, const QList<int> &rows, const QList<int> &columns)
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs24\n";
    QByteArray rowDefinition = "\\trowd\\trgaph0\\trleft0";
    // \cellx gives each cell's right edge measured from the left, so the edges add up: three
    // columns give 6000, 12000 and 18000. \clftsWidth3 marks \clwWidth as a value in twips.
    for (qsizetype column = 0; column < columns.size(); ++column)
        rowDefinition += "\\clftsWidth3\\clwWidth" + QByteArray::number(cellWidthTwips) + "\\cellx" +
                         QByteArray::number((column + 1) * cellWidthTwips);
    for (int row : rows) {
        out += rowDefinition + '\n';
        for (int column : columns)
            out += "\\pard\\intbl " + rtfEscaped(model.cellText(row, column)) + "\\cell\n";
        out += "\\row\n";
    }
    // The last \pard leaves table paragraph mode before the document group closes.
    out += "\\pard}\n";
    return out;
}

QMimeData *mimeData(const ReportTableModel &model, const QList<int> &rows, const QList<int> &columns)
{
    auto *data = new QMimeData;
    data->setText(plainText(model, rows, columns));
    data->setData(QStringLiteral("text/rtf"), rtf(model, rows, columns));
    return data;
}

} // namespace ReportClipboard
