/*
 * Reads and writes the text body of a table file. The body is a grid-colour line, then one line
 * per row, then an optional merge section. Each row line holds cells as '`'-terminated records of
 * |*|-delimited fields, and the first row also carries a |col| tag per cell. The merge section is
 * a |mc| count line followed by one line of '*'-separated ranges, each closed by |md|.
 * ReadTableBody splits the bytes into lines and passes row lines to ReadRow and ReadCell and merge
 * lines to ReadMerges; WriteTableBody emits the same layout with CRLF line ends. Rows, cells per
 * row, all cells and merges stop at the grid limits and set overLimit, and IsWholeCellValue and
 * TableTextProblem check that a value would read back unchanged.
 */
#include "content/table/tablebody.h"

#include <cstring>

#include "content/table/tablescan.h"
#include "platform/textcodec.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The marks of the body format; a number sits between two copies of its tag, as in |row|24|row|.
constexpr char kClr[] = "|clr|";
constexpr char kRow[] = "|row|";
constexpr char kCol[] = "|col|";
constexpr char kField[] = "|*|";
constexpr char kMc[] = "|mc|";
constexpr char kMd[] = "|md|";

// Lines end at LF, with a CR before it dropped; bytes after the last LF make a last
// line of their own (the merge line has no line end).
std::vector<TableSpan> SplitLines(const QByteArray& file)
{
    std::vector<TableSpan> lines;
    const char* d = file.constData();
    const qsizetype size = file.size();
    qsizetype begin = 0;
    while (begin < size) {
        const void* lf = std::memchr(d + begin, '\n', std::size_t(size - begin));
        const qsizetype next = lf ? static_cast<const char*>(lf) - d : size;
        qsizetype end = next;
        // The end > begin test keeps an empty line from stepping back before its own start.
        if (lf && end > begin && d[end - 1] == '\r')
            --end;
        lines.push_back({begin, end});
        // Steps past the LF, so a file ending in LF makes no empty last line.
        begin = next + 1;
    }
    return lines;
}

TableCellRecord ReadCell(const GbkText& text, TableSpan piece, bool firstRow)
{
    TableCellRecord cell;
    if (firstRow) {
        qsizetype at = piece.begin;
        cell.colTag = text.Number(text.Value(at, piece.end, kCol));
    }
    // Eleven fields in stored order: text, face, height, weight, italic, underline, text colour,
    // back colour, format, column width and row height.
    TableSpan values[11];
    // The column tag above used its own cursor, so the field search starts again at the record's
    // start.
    qsizetype at = piece.begin;
    for (TableSpan& v : values)
        v = text.Value(at, piece.end, kField);
    cell.text = text.Text(values[0]);
    cell.face = text.Text(values[1]);
    cell.height = text.Number(values[2]);
    cell.weight = text.Number(values[3]);
    cell.italic = text.Number(values[4]);
    cell.underline = text.Number(values[5]);
    cell.textColor = ColorRef(text.Number(values[6]));
    cell.backColor = ColorRef(text.Number(values[7]));
    cell.format = unsigned(text.Number(values[8]));
    cell.columnWidth = text.Number(values[9]);
    cell.rowHeight = text.Number(values[10]);
    return cell;
}

TableRowLine ReadRow(const GbkText& text, TableSpan line, bool firstRow, long long& records, bool& over)
{
    TableRowLine row;
    qsizetype at = line.begin;
    row.height = text.Number(text.Value(at, line.end, kRow));
    // Each "`" closes the record before it; what follows the last one is not a record.
    qsizetype begin = line.begin;
    // Steps by whole GBK characters, so a '`' byte inside a double-byte character does not end a
    // record.
    for (qsizetype i = line.begin; i < line.end; i += GbkCharLength(text.Data(), line.end, i)) {
        if (text.Data()[i] != '`')
            continue;
        // Checked before a record is added: a row stops at kMaxGridColumns cells, and records,
        // counted across all rows, stop at kMaxGridCells; over then ends the caller's loop.
        if (std::ssize(row.cells) >= kMaxGridColumns || records >= kMaxGridCells) {
            over = true;
            break;
        }
        ++records;
        row.cells.push_back(ReadCell(text, {begin, i}, firstRow));
        begin = i + 1;
    }
    return row;
}

void ReadMerges(const GbkText& text, TableSpan countLine, const TableSpan* rangeLine, TableBody& body)
{
    qsizetype at = countLine.begin;
    body.hasMergeSection = true;
    body.mergeCount = text.Number(text.Value(at, countLine.end, kMc));
    if (!rangeLine)
        return;
    qsizetype from = rangeLine->begin;
    // Reads at most the count on the |mc| line, and fewer when the range line runs out of |md|
    // marks.
    for (int i = 0; i < body.mergeCount; ++i) {
        if (std::ssize(body.merges) >= kMaxGridCells / 2) {
            body.overLimit = true;
            break;
        }
        const qsizetype md = text.Find(from, rangeLine->end, kMd);
        if (md < 0)
            break;
        // minRow*minCol*maxRow*maxCol; a missing part reads as 0.
        int parts[4] = {0, 0, 0, 0};
        qsizetype begin = from;
        // For "5*6|md|" the parts are 5 and 6; the second part ends at md, begin passes it and the
        // loop stops, giving {5,6,0,0}.
        for (int& part : parts) {
            if (begin > md)
                break;
            qsizetype star = begin;
            while (star < md && text.Data()[star] != '*')
                ++star;
            part = text.Number({begin, star});
            begin = star + 1;
        }
        body.merges.push_back({parts[0], parts[1], parts[2], parts[3]});
        from = md + qsizetype(std::strlen(kMd));
    }
}

void BodyAppend(QByteArray& out, const char* tag, long long number)
{
    out += tag;
    out += QByteArray::number(number);
    out += tag;
}

} // namespace

bool IsWholeCellValue(const QByteArray& value)
{
    // The value as it stands in its record: the reader walks the same characters.
    const QByteArray record = kField + value + kField;
    const GbkText text(record);
    const qsizetype end = record.size();
    for (qsizetype i = 0; i < end; i += GbkCharLength(record.constData(), end, i)) {
        if (record[i] == '`' || record[i] == '\n')
            return false;
    }
    if (text.Find(0, end, kMc) >= 0)
        return false;
    qsizetype at = 0;
    const TableSpan read = text.Value(at, end, kField);
    return read.begin == qsizetype(std::strlen(kField)) && read.end == end - qsizetype(std::strlen(kField));
}

QString TableTextProblem(const QString& text)
{
    // Checks run in this order and the first failure's message is returned; an empty string means
    // the text can be stored. The length counts UTF-16 units.
    if (text.size() > kMaxCellTextLength)
        return UiTexts().Format(msg::CellTooLong, {qint64(kMaxCellTextLength)});
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('`'))
        || text.contains(QLatin1String(kField)) || text.contains(QLatin1String(kMc)))
        return TableMarkProblemText();
    // Text that changes through a GBK encode and decode would not be written as typed.
    if (FromGbk(ToGbk(text)) != text)
        return UiTexts().Text(msg::CellNotGbk);
    return QString();
}

QString TableMarkProblemText()
{
    return UiTexts().Text(msg::CellMarks);
}

int TableNumber(const QByteArray& value)
{
    qsizetype i = 0;
    const qsizetype n = value.size();
    // Skips leading spaces and \t to \r, takes one sign, then digits up to the first non-digit:
    // "12ab" gives 12 and "" gives 0.
    while (i < n && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < n && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    long long v = 0;
    for (; i < n && value[i] >= '0' && value[i] <= '9'; ++i) {
        v = v * 10 + (value[i] - '0');
        // The magnitude is held at 2^31, so "-2147483648" gives INT_MIN, "99999999999" gives
        // INT_MAX, and later digits cannot overflow.
        if (v > 0x80000000LL) {
            v = 0x80000000LL;
            break;
        }
    }
    if (negative)
        return int(-v);
    return int(v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
}

QByteArray WriteTableBody(const TableBody& body)
{
    QByteArray out;
    // Output starts at the grid-colour line; ReadTableBody expects one title line before it.
    BodyAppend(out, kClr, std::int32_t(body.gridColor));
    out += "\r\n";
    for (std::size_t r = 0; r < body.rows.size(); ++r) {
        const TableRowLine& row = body.rows[r];
        BodyAppend(out, kRow, row.height);
        for (const TableCellRecord& cell : row.cells) {
            if (r == 0)
                BodyAppend(out, kCol, cell.colTag);
            out += kField;
            out += ToGbk(cell.text);
            out += kField;
            out += ToGbk(cell.face);
            // Colours and format are written as signed 32-bit values, so TableNumber reads them
            // back to the same bits.
            for (long long v : {(long long)cell.height, (long long)cell.weight, (long long)cell.italic,
                                (long long)cell.underline, (long long)std::int32_t(cell.textColor),
                                (long long)std::int32_t(cell.backColor), (long long)std::int32_t(cell.format),
                                (long long)cell.columnWidth, (long long)cell.rowHeight}) {
                out += kField;
                out += QByteArray::number(v);
            }
            // This closing |*| ends the row-height field before '`' ends the record.
            out += kField;
            out += '`';
        }
        out += "\r\n";
    }
    // The merge section is written only when there are ranges, and its range line has no line end.
    if (!body.merges.empty()) {
        BodyAppend(out, kMc, qsizetype(body.merges.size()));
        out += "\r\n";
        for (const MERGERANGE& m : body.merges) {
            out += QByteArray::number(m.minRow) + '*' + QByteArray::number(m.minCol) + '*'
                + QByteArray::number(m.maxRow) + '*' + QByteArray::number(m.maxCol) + kMd;
        }
    }
    return out;
}

TableBody ReadTableBody(const QByteArray& file)
{
    TableBody body;
    const GbkText text(file);
    const std::vector<TableSpan> lines = SplitLines(file);
    // Line 1 is the title line.
    if (lines.size() < 2)
        return body;
    qsizetype at = lines[1].begin;
    body.gridColor = ColorRef(text.Number(text.Value(at, lines[1].end, kClr)));
    long long records = 0;
    // Row lines start at the third line; only the first row line read (rows still empty) takes
    // column tags.
    for (std::size_t i = 2; i < lines.size() && !body.overLimit; ++i) {
        const TableSpan line = lines[i];
        // The first line holding |mc| ends the rows; the next line, if any, holds the ranges, and
        // nothing after it is read.
        if (text.Find(line.begin, line.end, kMc) >= 0) {
            ReadMerges(text, line, i + 1 < lines.size() ? &lines[i + 1] : nullptr, body);
            break;
        }
        if (std::ssize(body.rows) >= kMaxGridRows) {
            body.overLimit = true;
            break;
        }
        body.rows.push_back(ReadRow(text, line, body.rows.empty(), records, body.overLimit));
    }
    return body;
}

} // namespace korva
