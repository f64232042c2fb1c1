#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/sharedvector.h"

namespace korva {

// One cell of a table item's model: what its record in the table file says.
struct CTableCell {
    std::int32_t RowHeight = 0;
    std::int32_t ColumnWidth = 0;
    QString Text;
    QString Face;
    std::int32_t Size = 0; // font height in pixels
    std::int32_t TextColor = 255;
    std::int32_t BackColor = 0;
    bool Italic = false;
    std::int32_t Weight = 200;
    std::int32_t Underline = 0;
    std::int32_t Format = 32813; // text-drawing flags
    bool operator==(const CTableCell&) const = default;
};

// A merged range in grid coordinates: the header row and column count, so the first
// table cell is row 1, column 1.
struct TABLE_RANG {
    std::int32_t minRow = 0;
    std::int32_t minCol = 0;
    std::int32_t maxRow = 0;
    std::int32_t maxCol = 0;
    bool operator==(const TABLE_RANG&) const = default;
};

// One page of the layout: the height of its rows and how many there are.
struct TABLE_HEIGHT {
    std::int64_t height = 0;
    std::int32_t rows = 0;
    bool operator==(const TABLE_HEIGHT&) const = default;
};

// The table model of a table item: the title settings, the grid's sizes, the cells
// of rows 1 on (row-major, column 0 included) and the merged ranges. Row 0 and column
// 0 are the editor's headers: their sizes are kept, they are never drawn.
class CTableDoc {
public:
    CTableDoc();

    QString Title;
    bool ShowTitle = false;
    QString TitleFace;      // text slot 451 at construction
    std::int32_t TitleSize = 13;
    QString TitleColor;     // text slot 452 at construction
    std::int32_t TitleAlign = 2; // 1 left, 2 centre, 3 right
    bool TitleBold = false;
    bool TitleItalic = false;
    bool TitleUnderline = false;
    std::int32_t GridColor = 255;
    std::int32_t BackColor = 0; // kept in the project; pages are always drawn on black
    std::int32_t TableAlign = 2; // 1 left, 2 centre, 3 right
    std::vector<std::int32_t> ColumnWidths; // column 0 included
    std::vector<std::int32_t> RowHeights;   // row 0 included
    std::int32_t TableWidth = 0;  // widths of columns 1 on
    std::int32_t TableHeight = 0; // heights of rows 1 on
    std::int32_t ColumnCount = 0;
    std::int32_t RowCount = 0;
    // Shared by copies until one writes a cell: a pane change copies the area with
    // every table, which can hold hundreds of thousands of cells.
    SharedVector<CTableCell> Cells;
    std::vector<TABLE_RANG> MergedRanges; // in file order

    bool operator==(const CTableDoc&) const = default;

    // What reading a file starts from: no cells, sizes or ranges, no title, black
    // background, red grid lines. The title's font, colour and alignment and the
    // table's alignment stay until a title line sets them.
    void Empty();

    // The cell of row r (1 on) and column c, or null where the model has none.
    const CTableCell* Cell(int row, int col) const;

    // Rows 1 on into pages of at most pageHeight: a row closes its page when the next
    // row (the last row: itself) would reach the page height, so a page holds at least
    // one row and a taller row stands alone, cut at the bottom.
    std::vector<TABLE_HEIGHT> Paginate(std::int64_t pageHeight) const;

    // The merged ranges that are drawn, in file order. As in the editor's grid, a range
    // counts when it lies inside the grid, is not inverted and has more than one cell,
    // and it drops every earlier range it overlaps; of those left, the ones inside the
    // table (rows and columns from 1 on) are drawn.
    std::vector<TABLE_RANG> DrawnRanges() const;
};

// Reads a whole table file into an emptied model (the full reader): the title line,
// the grid-line colour (the editor's black, 3289650, becomes 0), the sizes of every
// row and of row 0's columns, one cell per column of row 0 in every later row (extra
// records dropped, missing ones made from the row and column sizes) and the merged
// ranges. False, with the model left empty, when the file passes the grid's limits.
bool ReadTableModel(const QByteArray& file, CTableDoc& doc);

} // namespace korva
