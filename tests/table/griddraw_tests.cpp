/*
 * Paints a GridData into a bitmap and checks single pixels: where grid lines fall, and how back
 * colours, blocks, hidden columns, selection and text fill their cells. The scroll tests check bar
 * visibility, steps and bringing cells into view. The line colour is a pure red that no cell uses,
 * so a red pixel is a line. RecordingGrid keeps each area the grid asked to repaint, with nullopt
 * for a null rectangle.
 */
#include <optional>

#include <gtest/gtest.h>

#include "content/table/griddata.h"
#include "gridtestkit.h"

namespace korva {
namespace {

using gridtest::Shape;

constexpr ColorRef kLine = RGBColor(255, 0, 0);
constexpr ColorRef kBlue = RGBColor(0, 0, 255);
constexpr ColorRef kGreen = RGBColor(0, 255, 0);

// A grid that remembers what it asked to have repainted.
class RecordingGrid : public GridData {
public:
    std::vector<std::optional<Rect>> invalidated;

protected:
    void OnInvalidate(const Rect* rect) override { invalidated.push_back(rect ? std::optional<Rect>(*rect) : std::nullopt); }
};

// One fixed row and column, rows 20 high and columns 40 wide: the fixed part ends at
// W = 40 and H = 20, column c (from 1) starts at 40c, row r at 20r.
class GridDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Six rows and five columns, so the cells outside the headers span x 40 to 199 and y 20 to
        // 119.
        Shape(grid, 6, 5, 20, 40);
        grid.GridLineColor = kLine;
        grid.SetClientSize(300, 200);
    }
    const Bitmap& Paint()
    {
        // A new bitmap filled with 0 for each paint, so no pixel from an earlier paint remains.
        bmp = Bitmap(grid.ClientWidth(), grid.ClientHeight(), 0);
        Painter dc(bmp);
        grid.OnDraw(dc, {0, 0, bmp.Width(), bmp.Height()});
        return bmp;
    }
    // x positions of grid-line pixels along row y between x0 and x1.
    std::vector<int> LinesAlongRow(int y, int x0, int x1) const
    {
        std::vector<int> out;
        for (int x = x0; x < x1; ++x)
            if (bmp.GetPixel(x, y) == kLine)
                out.push_back(x);
        return out;
    }
    std::vector<int> LinesAlongColumn(int x, int y0, int y1) const
    {
        std::vector<int> out;
        for (int y = y0; y < y1; ++y)
            if (bmp.GetPixel(x, y) == kLine)
                out.push_back(y);
        return out;
    }
    void Colour(int row, int col, ColorRef back)
    {
        GRIDITEM item;
        item.row = row;
        item.col = col;
        item.mask = GVIF_BKCLR;
        item.backColor = back;
        grid.SetItem(item);
    }

    RecordingGrid grid;
    Bitmap bmp;
};

TEST_F(GridDrawTest, GridLinesLieOnTheLastPixelOfEachColumnAndRow)
{
    Paint();
    // Column c spans 40c to 40c + 39, so lines sit at 79, 119, 159 and 199. Down column x 60, rows
    // end at 39 through 119, and the header's 19 has no line.
    EXPECT_EQ(LinesAlongRow(50, 0, 300), (std::vector<int>{79, 119, 159, 199}));
    EXPECT_EQ(LinesAlongColumn(60, 0, 200), (std::vector<int>{39, 59, 79, 99, 119}));
    // Lines start at the fixed part and end with the last cell.
    EXPECT_NE(bmp.GetPixel(79, 19), kLine);
    EXPECT_NE(bmp.GetPixel(79, 120), kLine);
    EXPECT_NE(bmp.GetPixel(39, 39), kLine);
    EXPECT_NE(bmp.GetPixel(200, 39), kLine);
    // Outside the cells: the grid background.
    EXPECT_EQ(bmp.GetPixel(250, 50), grid.GetGridBkColor());
    EXPECT_EQ(bmp.GetPixel(100, 150), grid.GetGridBkColor());
}

TEST_F(GridDrawTest, BackColoursFillTheCellButNeverItsLines)
{
    // The fill runs from x 80 to 118 and from y 40 to 58. The right and bottom lines, 119 and 59,
    // are this cell's own; the left and top lines, 79 and 39, belong to its neighbours.
    Colour(2, 2, kBlue); // x 80..119, y 40..59
    Paint();
    EXPECT_EQ(bmp.GetPixel(80, 40), kBlue);
    EXPECT_EQ(bmp.GetPixel(118, 58), kBlue);
    EXPECT_EQ(bmp.GetPixel(119, 50), kLine);
    EXPECT_EQ(bmp.GetPixel(100, 59), kLine);
    EXPECT_EQ(bmp.GetPixel(79, 50), kLine);
    EXPECT_EQ(bmp.GetPixel(100, 39), kLine);
}

TEST_F(GridDrawTest, ABlockHasNoInnerLinesAndKeepsItsOuterOnes)
{
    Colour(2, 2, kBlue);
    ASSERT_TRUE(grid.MergeCells(2, 2, 3, 3)); // x 80..159, y 40..79
    Paint();
    // The inner line positions 119 and 59 are filled with the block's colour, while the outer
    // edges at 159, 79 and the top at 39 stay lines.
    EXPECT_EQ(bmp.GetPixel(119, 50), kBlue);
    EXPECT_EQ(bmp.GetPixel(100, 59), kBlue);
    EXPECT_EQ(bmp.GetPixel(119, 59), kBlue);
    EXPECT_EQ(bmp.GetPixel(158, 78), kBlue);
    EXPECT_EQ(bmp.GetPixel(159, 50), kLine);
    EXPECT_EQ(bmp.GetPixel(100, 79), kLine);
    EXPECT_EQ(bmp.GetPixel(79, 50), kLine);
    EXPECT_EQ(bmp.GetPixel(100, 39), kLine);
}

TEST_F(GridDrawTest, ABlockDrawsWhenItsOwnerIsScrolledOut)
{
    ASSERT_TRUE(grid.SetRowCount(20));
    for (int r = 0; r < 20; ++r)
        grid.SetRowHeight(r, 20);
    grid.SetClientSize(300, 100);
    Colour(1, 1, kGreen);
    ASSERT_TRUE(grid.MergeCells(1, 1, 3, 2)); // rows 1-3, columns 1-2
    // Twenty rows of 20 scrolled down 20 pixels put row 2 at the top, just under the header: row 2
    // spans y 20 to 39 and row 3 spans 40 to 59. The block's owner, row 1, is off screen.
    grid.SetScrollPos32(true, 20);            // row 2 at the top
    ASSERT_EQ(grid.GetTopLeftNonFixedCell().row, 2);
    Paint();
    // Rows 2 and 3 show at y 20..59, all green, with no line between the columns.
    EXPECT_EQ(bmp.GetPixel(60, 25), kGreen);
    EXPECT_EQ(bmp.GetPixel(79, 30), kGreen);
    EXPECT_EQ(bmp.GetPixel(100, 39), kGreen);
    EXPECT_EQ(bmp.GetPixel(119, 30), kLine);
    EXPECT_EQ(bmp.GetPixel(60, 59), kLine);
    // The header row stays above it.
    EXPECT_NE(bmp.GetPixel(60, 10), kGreen);
}

TEST_F(GridDrawTest, AZeroWidthColumnIsNeitherDrawnNorLined)
{
    grid.SetItemText(2, 2, QStringLiteral("XXXXXX"));
    Colour(2, 2, kBlue);
    grid.SetColumnWidth(2, 0);
    Paint();
    // With column 2 at zero width, columns 3 and 4 move 40 to the left, so one line fewer appears,
    // and no part of the blue cell is painted.
    EXPECT_EQ(LinesAlongRow(50, 0, 300), (std::vector<int>{79, 119, 159}));
    for (int x = 0; x < 300; ++x)
        EXPECT_NE(bmp.GetPixel(x, 50), kBlue) << x;
}

TEST_F(GridDrawTest, SelectionShowsInTheSystemHighlight)
{
    Colour(2, 2, kBlue);
    grid.SetSelectedRange(2, 2, 2, 3);
    Paint();
    const ColorRef highlight = grid.Colors().highlight;
    // The highlight covers the selected cells' own back colour, and the lines stay.
    EXPECT_EQ(bmp.GetPixel(82, 42), highlight);
    EXPECT_EQ(bmp.GetPixel(125, 42), highlight);
    EXPECT_EQ(bmp.GetPixel(119, 50), kLine);
    // The focus cell, selected, is framed in the highlight text colour.
    grid.SetFocusCell(2, 3);
    Paint();
    // The frame sits on the focus cell's left edge at x 120, while its inside at (125, 50) stays
    // highlighted.
    EXPECT_EQ(bmp.GetPixel(120, 45), grid.Colors().highlightText);
    EXPECT_EQ(bmp.GetPixel(125, 50), highlight);
}

TEST_F(GridDrawTest, CellTextStaysInsideItsCell)
{
    grid.SetItemText(2, 2, QStringLiteral("国国国国国国国国国国"));
    GRIDITEM item;
    item.row = item.col = 2;
    item.mask = GVIF_FGCLR;
    item.textColor = kGreen;
    grid.SetItem(item);
    Paint();
    int ink = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (bmp.GetPixel(x, y) != kGreen)
                continue;
            ++ink;
            // Every green pixel must lie within x 80 to 117 and y 40 to 57, inside the cell's
            // fill, and more than 20 of them must exist so the text really drew.
            EXPECT_TRUE(x >= 80 && x <= 117 && y >= 40 && y <= 57) << x << "," << y;
        }
    }
    EXPECT_GT(ink, 20);
}

// ---- scrolling --------------------------------------------------------------------

TEST(GridScroll, FixedPartsAloneShowNoScrollBars)
{
    GridData grid;
    Shape(grid, 1, 1, 20, 40);
    // A client area smaller than the fixed part shows no bars even when the grid has many cells;
    // the larger client area shows both.
    grid.SetClientSize(30, 10); // smaller than the fixed part
    EXPECT_FALSE(grid.HorzScrollBarShown());
    EXPECT_FALSE(grid.VertScrollBarShown());
    Shape(grid, 40, 40, 20, 40);
    grid.SetClientSize(30, 10);
    EXPECT_FALSE(grid.VertScrollBarShown());
    grid.SetClientSize(300, 200);
    EXPECT_TRUE(grid.VertScrollBarShown());
    EXPECT_TRUE(grid.HorzScrollBarShown());
}

TEST(GridScroll, LinesStepByCellsAndStopAtTheEnd)
{
    RecordingGrid grid;
    Shape(grid, 10, 3, 20, 40);
    grid.SetRowHeight(2, 0);
    grid.SetClientSize(200, 100);
    ASSERT_TRUE(grid.VertScrollBarShown());
    const int max = grid.ScrollMax(true);
    grid.OnVScroll(SB_LINEDOWN);
    // A line down moves by the top row's height. The second step passes the hidden row 2 and row 3
    // together, leaving row 4 at the top.
    EXPECT_EQ(grid.GetScrollPos32(true), 20);
    grid.OnVScroll(SB_LINEDOWN); // the hidden row 2 gives no step of its own
    EXPECT_EQ(grid.GetScrollPos32(true), 40);
    EXPECT_EQ(grid.GetTopLeftNonFixedCell().row, 4);
    grid.OnVScroll(SB_BOTTOM);
    EXPECT_EQ(grid.GetScrollPos32(true), max);
    grid.invalidated.clear();
    // At the maximum, a further line down leaves the position unchanged and asks for no repaint.
    grid.OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(grid.GetScrollPos32(true), max);
    EXPECT_TRUE(grid.invalidated.empty());
    grid.OnVScroll(SB_TOP);
    EXPECT_EQ(grid.GetScrollPos32(true), 0);
}

TEST(GridScroll, EnsureVisibleBringsACellIntoView)
{
    GridData grid;
    Shape(grid, 30, 30, 20, 40);
    grid.SetClientSize(200, 100);
    // Afterward the cell's right and bottom edges lie within the client area; EnsureVisible(1, 1)
    // scrolls back so the first cell is at the top left.
    grid.EnsureVisible(25, 20);
    EXPECT_TRUE(grid.IsCellVisible(25, 20));
    Rect rect;
    ASSERT_TRUE(grid.GetCellRect(25, 20, &rect));
    EXPECT_LE(rect.right, grid.ClientWidth());
    EXPECT_LE(rect.bottom, grid.ClientHeight());
    grid.EnsureVisible(1, 1);
    EXPECT_EQ(grid.GetTopLeftNonFixedCell(), CCellID(1, 1));
    // A column wider than the window ends the scrolling instead of looping.
    grid.SetColumnWidth(29, 1000);
    // Column 29 is 1000 pixels wide against a 200 wide window, yet the call returns with the cell
    // counted as visible.
    grid.EnsureVisible(29, 29);
    EXPECT_TRUE(grid.IsCellVisible(29, 29));
}

} // namespace
} // namespace korva
