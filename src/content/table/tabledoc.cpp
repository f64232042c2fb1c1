#include "content/table/tabledoc.h"

#include <algorithm>

#include "content/table/gridtypes.h"
#include "content/table/tablebody.h"
#include "content/table/tablefile.h"
#include "platform/textcodec.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The editor's black grid lines; the item draws them black.
constexpr std::int32_t kEditorBlack = 3289650;

// A size taken from a cell record: the grid never uses these, so they are only kept
// within what a row or column may measure.
std::int32_t CellSize(int value)
{
    return std::clamp(value, 0, kMaxGridSize);
}

bool Overlap(const TABLE_RANG& a, const TABLE_RANG& b)
{
    return a.minRow <= b.maxRow && b.minRow <= a.maxRow && a.minCol <= b.maxCol && b.minCol <= a.maxCol;
}

// How many ranges cover the cells of a rectangle, with ranges added as a whole: a
// two-dimensional Fenwick tree over range additions, so that many large ranges cost
// no more than their count.
class Coverage {
public:
    Coverage(int rows, int cols) : rows_(rows), cols_(cols), tree_(std::size_t(rows + 2) * std::size_t(cols + 2)) {}

    void Add(const TABLE_RANG& m)
    {
        Point(m.minRow, m.minCol, 1);
        Point(m.minRow, m.maxCol + 1, -1);
        Point(m.maxRow + 1, m.minCol, -1);
        Point(m.maxRow + 1, m.maxCol + 1, 1);
    }
    bool AnyIn(const TABLE_RANG& m) const
    {
        return Sum(m.maxRow, m.maxCol) - Sum(m.minRow - 1, m.maxCol) - Sum(m.maxRow, m.minCol - 1)
                   + Sum(m.minRow - 1, m.minCol - 1)
               > 0;
    }

private:
    struct Node {
        std::int64_t a = 0, ar = 0, ac = 0, arc = 0;
    };
    // Adds v to every cell (r', c') with r' >= row and c' >= col (grid coordinates).
    void Point(int row, int col, std::int64_t v)
    {
        const std::int64_t r0 = row, c0 = col;
        for (int r = row + 1; r <= rows_ + 1; r += r & -r) {
            for (int c = col + 1; c <= cols_ + 1; c += c & -c) {
                Node& n = tree_[std::size_t(r) * std::size_t(cols_ + 2) + std::size_t(c)];
                n.a += v;
                n.ar += v * r0;
                n.ac += v * c0;
                n.arc += v * r0 * c0;
            }
        }
    }
    // Coverage summed over the cells with r' <= row and c' <= col.
    std::int64_t Sum(int row, int col) const
    {
        if (row < 0 || col < 0)
            return 0;
        Node s;
        for (int r = row + 1; r > 0; r -= r & -r) {
            for (int c = col + 1; c > 0; c -= c & -c) {
                const Node& n = tree_[std::size_t(r) * std::size_t(cols_ + 2) + std::size_t(c)];
                s.a += n.a;
                s.ar += n.ar;
                s.ac += n.ac;
                s.arc += n.arc;
            }
        }
        const std::int64_t R = row + 1, C = col + 1;
        return s.a * R * C - s.ar * C - s.ac * R + s.arc;
    }

    int rows_;
    int cols_;
    std::vector<Node> tree_;
};

// Few ranges are compared pair by pair.
constexpr std::size_t kPairwiseRanges = 2000;

} // namespace

CTableDoc::CTableDoc() : TitleFace(UiTexts().Text(451)), TitleColor(UiTexts().Text(452)) {}

void CTableDoc::Empty()
{
    Cells.clear();
    ColumnWidths.clear();
    RowHeights.clear();
    MergedRanges.clear();
    Title.clear();
    ShowTitle = false;
    BackColor = 0;
    TableWidth = 0;
    TableHeight = 0;
    ColumnCount = 0;
    RowCount = 0;
    GridColor = 255;
}

const CTableCell* CTableDoc::Cell(int row, int col) const
{
    if (row < 1 || col < 0 || col >= ColumnCount)
        return nullptr;
    const std::int64_t index = std::int64_t(row - 1) * ColumnCount + col;
    if (index >= std::int64_t(Cells.size()))
        return nullptr;
    return &Cells[std::size_t(index)];
}

std::vector<TABLE_HEIGHT> CTableDoc::Paginate(std::int64_t pageHeight) const
{
    std::vector<TABLE_HEIGHT> pages;
    const std::size_t rows = RowHeights.size();
    std::int64_t s = 0;
    std::int32_t k = 0;
    for (std::size_t r = 1; r < rows; ++r) {
        s += RowHeights[r];
        ++k;
        const std::int64_t next = r + 1 < rows ? RowHeights[r + 1] : RowHeights[r];
        if (next + s >= pageHeight) {
            pages.push_back({s, k});
            s = 0;
            k = 0;
        }
    }
    if (s > 0)
        pages.push_back({s, k});
    return pages;
}

std::vector<TABLE_RANG> CTableDoc::DrawnRanges() const
{
    const int rows = int(RowHeights.size());
    const int cols = int(ColumnWidths.size());
    // The blocks the editor's grid makes of the list: inside the grid (headers
    // included), not inverted, of more than one cell.
    std::vector<TABLE_RANG> valid;
    for (const TABLE_RANG& m : MergedRanges) {
        const bool inside = m.minRow >= 0 && m.minCol >= 0 && m.maxRow < rows && m.maxCol < cols
                            && m.minRow <= m.maxRow && m.minCol <= m.maxCol;
        if (inside && (m.minRow != m.maxRow || m.minCol != m.maxCol))
            valid.push_back(m);
    }
    if (valid.empty() || std::int64_t(rows) * cols > kMaxGridCells)
        return {};
    // A range splits every earlier one it touches, whether or not a still later range
    // splits it in turn: a range stays when no later range touches it.
    std::vector<bool> keep(valid.size(), true);
    if (valid.size() <= kPairwiseRanges) {
        for (std::size_t i = 0; i < valid.size(); ++i)
            for (std::size_t j = i + 1; j < valid.size() && keep[i]; ++j)
                keep[i] = !Overlap(valid[i], valid[j]);
    } else {
        Coverage later(rows, cols);
        for (std::size_t i = valid.size(); i-- > 0;) {
            keep[i] = !later.AnyIn(valid[i]);
            later.Add(valid[i]);
        }
    }
    std::vector<TABLE_RANG> drawn;
    for (std::size_t i = 0; i < valid.size(); ++i) {
        // The card shows no headers: a block that reaches into them is not drawn.
        const TABLE_RANG& m = valid[i];
        if (keep[i] && m.minRow >= 1 && m.minCol >= 1 && Cell(m.minRow, m.minCol))
            drawn.push_back(m);
    }
    return drawn;
}

bool ReadTableModel(const QByteArray& file, CTableDoc& doc)
{
    doc.Empty();
    if (file.isEmpty())
        return true;
    const TableBody body = ReadTableBody(file);
    // The editor's grid refuses what passes its limits; so does the item.
    const std::int64_t rows = std::int64_t(body.rows.size());
    const std::int64_t cols = body.rows.empty() ? 0 : std::int64_t(body.rows.front().cells.size());
    bool fits = !body.overLimit && rows * cols <= kMaxGridCells;
    for (const TableRowLine& line : body.rows)
        fits = fits && line.height <= kMaxGridSize;
    if (!body.rows.empty()) {
        for (const TableCellRecord& cell : body.rows.front().cells)
            fits = fits && cell.colTag <= kMaxGridSize;
    }
    if (!fits)
        return false;

    const TableTitle title = ReadTitleLine(file);
    doc.Title = title.title;
    doc.ShowTitle = title.showTitle;
    doc.TitleFace = title.face;
    doc.TitleSize = TableNumber(ToGbk(title.size));
    doc.TitleColor = title.colour;
    doc.TitleAlign = TableNumber(ToGbk(title.titleAlign));
    doc.TitleBold = title.bold;
    doc.TitleItalic = title.italic;
    doc.TitleUnderline = title.underline;
    doc.TableAlign = title.tableAlign;

    // A file of the title line alone keeps the red grid lines.
    const qsizetype firstEnd = file.indexOf('\n');
    if (firstEnd >= 0 && firstEnd + 1 < file.size())
        doc.GridColor = std::int32_t(body.gridColor) == kEditorBlack ? 0 : std::int32_t(body.gridColor);
    if (body.rows.empty())
        return true;
    // A negative size, which the grid ignores, measures nothing here.
    const std::vector<TableCellRecord>& head = body.rows.front().cells;
    for (std::size_t c = 0; c < head.size(); ++c) {
        const std::int32_t width = std::max(0, head[c].colTag);
        doc.ColumnWidths.push_back(width);
        if (c > 0)
            doc.TableWidth += width;
    }
    doc.ColumnCount = std::int32_t(head.size());
    doc.Cells.reserve(std::size_t((rows - 1) * cols));
    for (std::size_t r = 0; r < body.rows.size(); ++r) {
        const TableRowLine& line = body.rows[r];
        const std::int32_t height = std::max(0, line.height);
        doc.RowHeights.push_back(height);
        if (r == 0)
            continue;
        doc.TableHeight += height;
        // Every row has row 0's columns: extra records are dropped, missing cells
        // take their row's and column's sizes.
        for (std::size_t c = 0; c < head.size(); ++c) {
            CTableCell cell;
            if (c < line.cells.size()) {
                const TableCellRecord& rec = line.cells[c];
                cell.Text = rec.text;
                cell.Face = rec.face;
                cell.Size = rec.height;
                cell.Weight = rec.weight;
                cell.Italic = rec.italic != 0;
                cell.Underline = rec.underline;
                cell.TextColor = std::int32_t(rec.textColor);
                cell.BackColor = std::int32_t(rec.backColor);
                cell.Format = std::int32_t(rec.format);
                cell.ColumnWidth = CellSize(rec.columnWidth);
                cell.RowHeight = CellSize(rec.rowHeight);
            } else {
                cell.ColumnWidth = doc.ColumnWidths[c];
                cell.RowHeight = height;
            }
            doc.Cells.push_back(std::move(cell));
        }
    }
    doc.RowCount = std::int32_t(body.rows.size());
    for (const MERGERANGE& m : body.merges)
        doc.MergedRanges.push_back({m.minRow, m.minCol, m.maxRow, m.maxCol});
    return true;
}

} // namespace korva
