/*
 * Builds a report table in two steps. addRow encodes each cell as UTF-8 behind a native quint32
 * length prefix in m_cells and widens m_widths to the longest cell of each column. writeTable then
 * walks m_cells with CellReader and pads each line with LineBuilder. All rows must be added before
 * writeTable runs, because the widths are final only then. table gathers writeTable's pieces into
 * one array.
 */
#include "cli/ReportTableWriter.h"

#include "core/time/PDDurationTransformer.h"

#include <QString>

#include <cstring>
#include <string>

namespace {

const QStringList headings{QStringLiteral("Start"),   QStringLiteral("End"),   QStringLiteral("Duration"),
                           QStringLiteral("Project"), QStringLiteral("Tasks"), QStringLiteral("Text")};

bool breaksLine(char16_t c)
{
    // Besides CR, LF and tab, the Unicode line and paragraph separators would also break a
    // terminal line.
    return c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// Line breaks (CR LF as one) and tabs as single spaces, so that each activity keeps one line.
QString oneLine(const QString &text)
{
    // When nothing needs replacing, the text is returned as it is, without a copy.
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return breaksLine(c.unicode()); }))
        return text;
    QString line = text;
    // CR LF is replaced first so that the pair becomes one space; the loop would otherwise make
    // two.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : line) {
        if (breaksLine(c.unicode()))
            c = u' ';
    }
    return line;
}

// The length of UTF-8 text in UTF-16 code units (what the column widths count).
qsizetype utf16Length(QByteArrayView utf8)
{
    qsizetype length = 0;
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        // Only lead bytes are counted, since continuation bytes match 10xxxxxx. A four-byte
        // sequence is a surrogate pair in UTF-16 and counts 2. Example: "é" (2 bytes) counts 1,
        // and a 4-byte character counts 2. This matches the QString sizes that the widths hold.
        if ((b & 0xC0) != 0x80)
            length += b >= 0xF0 ? 2 : 1;
    }
    return length;
}

// Reads the cells back in the order they were appended.
class CellReader
{
public:
    explicit CellReader(const QByteArray &cells)
        : m_cells(cells)
    {}
    bool atEnd() const { return m_position >= m_cells.size(); }
    // The length is copied with memcpy because it has no alignment inside the byte array. The view
    // returned points into m_cells and stays valid only while that buffer is unchanged.
    QByteArrayView next()
    {
        quint32 length = 0;
        std::memcpy(&length, m_cells.constData() + m_position, sizeof length);
        const QByteArrayView cell(m_cells.constData() + m_position + sizeof length, length);
        m_position += qsizetype(sizeof length) + length;
        return cell;
    }

private:
    const QByteArray &m_cells;
    qsizetype m_position = 0;
};

// Pads and joins the cells of one line, then drops the spaces at its end.
class LineBuilder
{
public:
    LineBuilder(const QList<qsizetype> &widths, qsizetype rightAlignedColumn)
        : m_widths(widths)
        , m_rightAlignedColumn(rightAlignedColumn)
    {}

    // nextCell is called once per column, in order. The last column is not padded, so a long text
    // does not push trailing spaces.
    QByteArrayView line(const std::function<QByteArrayView()> &nextCell, bool heading)
    {
        m_line.clear();
        const qsizetype columns = m_widths.size();
        for (qsizetype column = 0; column < columns; ++column) {
            const QByteArrayView cell = nextCell();
            if (column == columns - 1) {
                m_line.append(cell.data(), cell.size());
                break;
            }
            // Each width is at least every cell's length in that column, so the padding is never
            // negative.
            const qsizetype padding = m_widths.at(column) - utf16Length(cell);
            // Heading cells are always left-aligned; only the data cells of the duration column
            // are right-aligned.
            const bool rightAligned = column == m_rightAlignedColumn && !heading;
            if (rightAligned)
                m_line.append(size_t(padding), ' ');
            m_line.append(cell.data(), cell.size());
            if (!rightAligned)
                m_line.append(size_t(padding), ' ');
            m_line.append("  ");
        }
        // Drops the padding and separator left by empty trailing cells, such as an empty text.
        while (!m_line.empty() && m_line.back() == ' ')
            m_line.pop_back();
        m_line.push_back('\n');
        // The view points into m_line and is valid only until the next call, so `write` must use
        // it at once.
        return QByteArrayView(m_line.data(), qsizetype(m_line.size()));
    }

private:
    const QList<qsizetype> &m_widths;
    const qsizetype m_rightAlignedColumn;
    std::string m_line;
};

} // namespace

ReportTableWriter::ReportTableWriter(const PDDurationTransformer &durations, bool withUids)
    : m_durations(durations)
    , m_withUids(withUids)
{
    // Widths start at the heading lengths, so a column is never narrower than its heading.
    const QStringList columns = withUids ? QStringList{QStringLiteral("Uid")} + headings : headings;
    for (const QString &heading : columns)
        m_widths.append(heading.size());
}

void ReportTableWriter::appendCell(const QString &cell, qsizetype column)
{
    // The width is counted in UTF-16 units, the same unit utf16Length gives back at output.
    m_widths[column] = std::max(m_widths.at(column), cell.size());
    const qsizetype start = m_cells.size();
    // requiredSpace is an upper bound for the encoded size; the buffer is cut back to the real end
    // below.
    const qsizetype needed = start + qsizetype(sizeof(quint32)) + m_encoder.requiredSpace(cell.size());
    // Grown by doubling: resize() alone would allocate no more than asked, and copy every time.
    if (needed > m_cells.capacity())
        m_cells.reserve(std::max(needed, 2 * m_cells.capacity()));
    m_cells.resize(needed);
    char *const bytes = m_cells.data() + start + sizeof(quint32);
    const char *const end = m_encoder.appendToBuffer(bytes, cell);
    // The length is known only after encoding, so its prefix is written into the space reserved
    // before the bytes.
    const auto length = quint32(end - bytes);
    std::memcpy(m_cells.data() + start, &length, sizeof length);
    m_cells.resize(end - m_cells.constData());
}

void ReportTableWriter::addRow(const ReportRow &row)
{
    qsizetype column = 0;
    if (m_withUids)
        appendCell(row.uid, column++);
    // Cells are appended in heading order; the column index also selects which width to widen.
    appendCell(m_dates.text(row.timeFrom), column++);
    appendCell(m_dates.text(row.timeTo), column++);
    appendCell(m_durations.transformedValue(row.durationSecs), column++);
    appendCell(oneLine(row.projectName), column++);
    appendCell(oneLine(row.tasksStr), column++);
    QString text = oneLine(row.text);
    if (row.invoiced)
        text += QStringLiteral(" [Invoiced]");
    appendCell(text, column++);
    ++m_rowCount;
    // The total counts every added row.
    m_totalSeconds += double(row.durationSecs);
}

void ReportTableWriter::writeTable(const std::function<void(QByteArrayView)> &write) const
{
    // Right-aligns Duration, which is column 2, or column 3 when Uid comes first.
    LineBuilder builder(m_widths, m_withUids ? 3 : 2);

    const QStringList columns = m_withUids ? QStringList{QStringLiteral("Uid")} + headings : headings;
    QList<QByteArray> headingCells;
    for (const QString &heading : columns)
        headingCells.append(heading.toUtf8());
    qsizetype headingColumn = 0;
    // The counter steps through the heading cells in the same order LineBuilder asks for them.
    write(builder.line([&] { return QByteArrayView(headingCells.at(headingColumn++)); }, true));

    CellReader reader(m_cells);
    while (!reader.atEnd())
        write(builder.line([&reader] { return reader.next(); }, false));
}

QByteArray ReportTableWriter::table() const
{
    QByteArray result;
    writeTable([&result](QByteArrayView piece) { result += piece; });
    return result;
}
