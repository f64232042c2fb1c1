/*
 * Tests how GridData keeps merged blocks. MergeCells records a block in MergeRanges and hides its
 * cells: the top-left cell holds the block's range and each other cell points back to it. Splits,
 * inserts, deletes, row-count changes and loads must keep that list and the cells' fields in step.
 * Most cases build a fresh grid with Shape, whose defaults are one fixed row and column, rows 20
 * high and columns 40 wide. They then compare the list with the expected blocks and call
 * MergeProblems, which returns an empty string only when list and cells agree, lie inside the grid
 * and never overlap.
 */
#include <random>

#include <gtest/gtest.h>

#include "content/table/griddata.h"
#include "content/table/tablebody.h"
#include "gridtestkit.h"

namespace korva {
namespace {

using gridtest::MergeProblems;
using gridtest::Shape;
using Blocks = std::vector<MERGERANGE>;

// The block (1,1)-(2,3) spans 2 rows and 3 columns, so it is 3 * 40 = 120 wide and 2 * 20 = 40
// high. The covered cell (2,2) reports the whole block's width.
TEST(GridMerge, ABlockIsOwnedByItsTopLeftCell)
{
    GridData grid;
    Shape(grid, 5, 5);
    grid.SetItemText(1, 1, QStringLiteral("owner"));
    grid.SetItemText(2, 2, QStringLiteral("hidden"));
    ASSERT_TRUE(grid.MergeCells(1, 1, 2, 3));
    EXPECT_EQ(grid.MergeRanges(), (Blocks{{1, 1, 2, 3}}));
    EXPECT_EQ(MergeProblems(grid), "");
    EXPECT_EQ(grid.GetMergeOwnerOf(2, 3), CCellID(1, 1));
    // A cell outside every block is its own owner.
    EXPECT_EQ(grid.GetMergeOwnerOf(3, 3), CCellID(3, 3));
    EXPECT_EQ(grid.GetMergedWidth(2, 2), 3 * 40);
    EXPECT_EQ(grid.GetMergedHeight(1, 1), 2 * 20);
    EXPECT_EQ(grid.GetMergedWidth(4, 4), 40);
    // Merging hides a covered cell's text but keeps it in the cell.
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("hidden"));
}

TEST(GridMerge, RangesThatAreNoBlockOfTheGridAreRefused)
{
    // Each case runs on a fresh 5 x 5 grid, so one refused merge cannot leave state for the next.
    // Indices run from 0 to 4, so a 5 lies outside the grid.
    const CELLRANGE cases[] = {
        {1, 1, 1, 1},  // one cell
        {2, 2, 1, 3},  // inverted rows
        {1, 3, 2, 2},  // inverted columns
        {1, 1, 5, 2},  // below the grid
        {1, 1, 2, 5},  // right of the grid
        {-1, 0, 1, 1}, // above it
    };
    for (const CELLRANGE& r : cases) {
        GridData grid;
        Shape(grid, 5, 5);
        EXPECT_FALSE(grid.MergeCells(r.minRow, r.minCol, r.maxRow, r.maxCol)) << r.minRow << r.minCol << r.maxRow << r.maxCol;
        EXPECT_TRUE(grid.MergeRanges().empty());
        // A refused merge leaves the cell shown as well as the list empty.
        EXPECT_TRUE(grid.GetCell(1, 1)->IsShown());
    }
    GridData grid;
    Shape(grid, 5, 5);
    EXPECT_FALSE(grid.SplitCells(5, 5, -1, -1)); // what an empty selection gives
    // A range reaching past the grid is refused even though it starts inside it.
    EXPECT_FALSE(grid.SplitCells(1, 1, 9, 9));
}

TEST(GridMerge, MergingTheSelectionNeedsMoreThanOneCell)
{
    GridData grid;
    Shape(grid, 5, 5);
    // With nothing selected yet, and then with a one-cell selection, MergeSelectedCells makes no
    // block. The two-cell column selection below is enough to make one.
    grid.MergeSelectedCells();
    grid.SetSelectedRange(2, 2, 2, 2);
    grid.MergeSelectedCells();
    EXPECT_TRUE(grid.MergeRanges().empty());
    grid.SetSelectedRange(2, 2, 3, 2);
    grid.MergeSelectedCells();
    EXPECT_EQ(grid.MergeRanges(), (Blocks{{2, 2, 3, 2}}));
}

TEST(GridMerge, ANewerBlockSplitsTheOlderOnesItTouches)
{
    GridData grid;
    Shape(grid, 6, 6);
    ASSERT_TRUE(grid.MergeCells(1, 1, 2, 2));
    ASSERT_TRUE(grid.MergeCells(4, 4, 5, 5));
    // The new block (2,2)-(3,3) shares cell (2,2) with (1,1)-(2,2). The older block is dropped
    // whole, not trimmed, the untouched (4,4)-(5,5) keeps its place, and the new block is appended
    // after it.
    ASSERT_TRUE(grid.MergeCells(2, 2, 3, 3));
    EXPECT_EQ(grid.MergeRanges(), (Blocks{{4, 4, 5, 5}, {2, 2, 3, 3}}));
    EXPECT_EQ(MergeProblems(grid), "");
    // The dropped block's owner is shown again.
    EXPECT_TRUE(grid.GetCell(1, 1)->IsShown());
}

TEST(GridMerge, SplittingAnyCellOfABlockSplitsTheWholeBlock)
{
    struct Case {
        CELLRANGE split;
        Blocks left;
    };
    // Any cell of a block inside the split range removes the whole block. The range (3,3) touches
    // no block, so it leaves both, and SplitCells still returns true for it.
    const Case cases[] = {
        {{1, 1, 1, 1}, {{4, 4, 5, 5}}}, // the owner, as a click on the block selects it
        {{2, 2, 2, 2}, {{4, 4, 5, 5}}}, // a covered cell alone
        {{2, 2, 4, 4}, {}},             // parts of both
        {{3, 3, 3, 3}, {{1, 1, 2, 2}, {4, 4, 5, 5}}},
    };
    for (const Case& c : cases) {
        GridData grid;
        Shape(grid, 6, 6);
        ASSERT_TRUE(grid.MergeCells(1, 1, 2, 2));
        ASSERT_TRUE(grid.MergeCells(4, 4, 5, 5));
        ASSERT_TRUE(grid.SplitCells(c.split.minRow, c.split.minCol, c.split.maxRow, c.split.maxCol));
        EXPECT_EQ(grid.MergeRanges(), c.left);
        EXPECT_EQ(MergeProblems(grid), "");
    }
}

TEST(GridMerge, InsertsAndDeletesMoveGrowShrinkOrDropBlocks)
{
    // One block (2,2)-(3,4) in a 6 x 6 grid, then one change.
    struct Case {
        const char* name;
        std::function<bool(GridData&)> change;
        Blocks after;
        // An invalid owner, {-1, -1}, means there is no block left whose text could be checked.
        CCellID owner; // where the block's text is afterwards
    };
    // InsertRow and InsertColumn return the index they inserted at, which each lambda checks. An
    // insert at the block's top row pushes it down, an insert at or before its last row or column
    // grows it, and an insert just past it leaves it. Deleting columns 3, 3 and row 3 takes
    // (2,2)-(3,4) to (2,2)-(3,3), then (2,2)-(3,2), then the single cell (2,2), which is no longer
    // a block and is dropped. SetRowCount(2) removes row 2, so nothing of the block remains.
    const Case cases[] = {
        {"row inserted above", [](GridData& g) { return g.InsertRow(1) == 1; }, {{3, 2, 4, 4}}, {3, 2}},
        {"row inserted at its top", [](GridData& g) { return g.InsertRow(2) == 2; }, {{3, 2, 4, 4}}, {3, 2}},
        {"row inserted inside", [](GridData& g) { return g.InsertRow(3) == 3; }, {{2, 2, 4, 4}}, {2, 2}},
        {"row inserted below", [](GridData& g) { return g.InsertRow(4) == 4; }, {{2, 2, 3, 4}}, {2, 2}},
        {"column inserted inside", [](GridData& g) { return g.InsertColumn(0, 4) == 4; }, {{2, 2, 3, 5}}, {2, 2}},
        {"column inserted before", [](GridData& g) { return g.InsertColumn(0, 1) == 1; }, {{2, 3, 3, 5}}, {2, 3}},
        {"row deleted above", [](GridData& g) { return g.DeleteRow(1); }, {{1, 2, 2, 4}}, {1, 2}},
        {"last row of it deleted", [](GridData& g) { return g.DeleteRow(3); }, {{2, 2, 2, 4}}, {2, 2}},
        {"column deleted inside", [](GridData& g) { return g.DeleteColumn(3); }, {{2, 2, 3, 3}}, {2, 2}},
        {"columns shrink it to one", [](GridData& g) { return g.DeleteColumn(3) && g.DeleteColumn(3) && g.DeleteRow(3); }, {}, {-1, -1}},
        {"the grid shrinks into it", [](GridData& g) { return g.SetRowCount(3); }, {{2, 2, 2, 4}}, {2, 2}},
        {"the grid shrinks above it", [](GridData& g) { return g.SetRowCount(2); }, {}, {-1, -1}},
        {"everything deleted", [](GridData& g) { g.DeleteAllItems(); return true; }, {}, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridData grid;
        Shape(grid, 6, 6);
        grid.SetItemText(2, 2, QStringLiteral("block"));
        ASSERT_TRUE(grid.MergeCells(2, 2, 3, 4));
        ASSERT_TRUE(c.change(grid));
        EXPECT_EQ(grid.MergeRanges(), c.after);
        EXPECT_EQ(MergeProblems(grid), "");
        if (c.owner.IsValid()) {
            EXPECT_EQ(grid.GetItemText(c.owner.row, c.owner.col), QStringLiteral("block"));
        }
    }
}

TEST(GridMerge, DeletingTheOwnersRowLeavesTheNextRowOwning)
{
    GridData grid;
    Shape(grid, 6, 6);
    // After row 2 is deleted, the rows shift up: the block keeps rows 2 to 3, and the cell that
    // was (3,2) becomes its owner at (2,2).
    ASSERT_TRUE(grid.MergeCells(2, 2, 4, 3));
    ASSERT_TRUE(grid.DeleteRow(2));
    EXPECT_EQ(grid.MergeRanges(), (Blocks{{2, 2, 3, 3}}));
    EXPECT_EQ(MergeProblems(grid), "");
}

// Random merges, splits, inserts, deletes and loads: after every step the list and
// the cells agree, lie inside the grid and never overlap.
TEST(GridMerge, ListAndCellsAgreeWhateverHappens)
{
    // A fixed seed makes the step that fails reproducible.
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    GridData grid;
    Shape(grid, 8, 8);
    for (int step = 0; step < 3000; ++step) {
        const int rows = grid.GetRowCount();
        const int cols = grid.GetColumnCount();
        // Corners range from -1 to the count, and the far corner may lie before the near one.
        // Ranges can therefore be inverted or fall outside the grid, so refused input is exercised
        // too.
        const int r0 = pick(-1, rows), c0 = pick(-1, cols);
        const int r1 = r0 + pick(-1, 3), c1 = c0 + pick(-1, 3);
        std::string what;
        // Three of the ten choices merge, so blocks keep forming between splits and deletes.
        switch (pick(0, 9)) {
        case 0:
        case 1:
        case 2: grid.MergeCells(r0, c0, r1, c1); what = "merge"; break;
        case 3: grid.SplitCells(r0, c0, r1, c1); what = "split"; break;
        // The insert position is random below 14 rows, -1 included. From 14 rows on, the row count
        // itself is passed.
        case 4: grid.InsertRow(rows < 14 ? pick(-1, rows - 1) : rows); what = "insert row"; break;
        case 5: grid.InsertColumn(0, cols < 14 ? pick(-1, cols) : cols + 1); what = "insert column"; break;
        // Deletes run only above 3 rows or columns, and SetRowCount never goes below 2, so the
        // grid keeps room for blocks.
        case 6: if (rows > 3) grid.DeleteRow(pick(0, rows - 1)); what = "delete row"; break;
        case 7: if (cols > 3) grid.DeleteColumn(pick(0, cols - 1)); what = "delete column"; break;
        case 8: grid.SetRowCount(std::max(2, rows + pick(-2, 2))); what = "row count"; break;
        case 9: {
            // Saved and loaded again, with a stray block and a random one added.
            QByteArray body = grid.SaveBytes().value();
            // The saved merge section, from its first "|mc|", is cut off and rewritten. It holds
            // the current blocks, a block (0,0)-(1,1) over the fixed cells and the random range.
            // MergeProblems must still report nothing after the load.
            if (const qsizetype mc = body.indexOf("|mc|"); mc >= 0)
                body.truncate(mc);
            Blocks blocks = grid.MergeRanges();
            blocks.push_back({0, 0, 1, 1});
            blocks.push_back({r0, c0, r1, c1});
            // The section is "|mc|" count "|mc|" and a line break, then each block as
            // minRow*minCol*maxRow*maxCol followed by "|md|".
            body += "|mc|" + QByteArray::number(qsizetype(blocks.size())) + "|mc|\r\n";
            for (const MERGERANGE& m : blocks)
                body += QByteArray::number(m.minRow) + "*" + QByteArray::number(m.minCol) + "*"
                    + QByteArray::number(m.maxRow) + "*" + QByteArray::number(m.maxCol) + "|md|";
            grid.LoadBytes("title\r\n" + body);
            what = "load";
            break;
        }
        }
        const std::string problem = MergeProblems(grid);
        ASSERT_EQ(problem, "") << "step " << step << " " << what;
    }
}

// ---- hit-testing and rectangles ------------------------------------------------------

TEST(GridMergeGeometry, BlocksAnswerForTheirCells)
{
    GridData grid;
    // Rows are 20 high and columns 40 wide, so column c starts at 40 * c and row r at 20 * r.
    Shape(grid, 6, 6, 20, 40);
    grid.SetClientSize(400, 300);
    ASSERT_TRUE(grid.MergeCells(2, 2, 3, 4));
    // Column 2 starts at 80, row 2 at 40.
    EXPECT_EQ(grid.GetCellFromPt({80 + 100, 40 + 30}), CCellID(2, 2));
    // The point (180, 70) above lies in covered cell (3,4) but answers the owner (2,2). x = 79 is
    // the last pixel of column 1, outside the block.
    EXPECT_EQ(grid.GetCellFromPt({79, 45}), CCellID(2, 1));
    Rect rect;
    ASSERT_TRUE(grid.GetCellRect(2, 2, &rect));
    // The owner's rectangle covers the block, 3 columns by 2 rows = 120 x 40. Right and bottom are
    // inclusive, hence the - 1.
    EXPECT_EQ(rect, (Rect{80, 40, 80 + 120 - 1, 40 + 40 - 1}));
    ASSERT_TRUE(grid.GetCellRect(3, 3, &rect)); // a covered cell keeps its own
    // Column 3 starts at 120 and row 3 at 60, so the cell's own rectangle ends at 120 + 39 and 60
    // + 19.
    EXPECT_EQ(rect, (Rect{120, 60, 159, 79}));
    // Only the header row and column hold dividers; a block's right edge is one.
    EXPECT_TRUE(grid.IsOverColumnDivider({79, 5}));
    // At y = 5 (the header row), x = 81 is still close enough to the column edge at 80 to count as
    // its divider.
    EXPECT_TRUE(grid.IsOverColumnDivider({81, 5}));
    // At y = 45 the point is in a body row, where no column divider is reported.
    EXPECT_FALSE(grid.IsOverColumnDivider({79, 45}));
    EXPECT_TRUE(grid.IsOverRowDivider({5, 39}));
    // x = 45 lies in a body column, so y = 39 there is not a row divider.
    EXPECT_FALSE(grid.IsOverRowDivider({45, 39}));
}

} // namespace
} // namespace korva
