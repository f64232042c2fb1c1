/*
 * Drives GridData without a window: structure changes and their limits, item fields and default
 * cells, selection ranges, the checks an edited text must pass, and clipboard text. RecordingOwner
 * records the notices the grid sends and holds scripted answers for them, and ScriptedDialogs
 * records each message shown. Each test reads both to see what was asked and shown.
 */
#include <gtest/gtest.h>

#include "content/table/griddata.h"
#include "gridtestkit.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"

namespace korva {
namespace {

using gridtest::RecordingOwner;
using gridtest::Shape;
using Note = RecordingOwner::Note;

TEST(GridStructure, InsertsAppendAndRefuseAsTheirIndexesSay)
{
    GridData grid;
    Shape(grid, 3, 3);
    // Rows and columns differ at the end. A row index equal to the count is refused and -1
    // appends, while a column index equal to the count appends and one past it (9 here) is
    // refused.
    EXPECT_EQ(grid.InsertRow(grid.GetRowCount()), -1);
    EXPECT_EQ(grid.InsertRow(0), -1); // into the fixed rows
    EXPECT_EQ(grid.InsertRow(-1), 3);
    EXPECT_EQ(grid.InsertColumn(0x25, grid.GetColumnCount()), 3);
    EXPECT_EQ(grid.InsertColumn(0x25, 0), -1);
    EXPECT_EQ(grid.InsertColumn(0x25, 9), -1);
    EXPECT_EQ(grid.GetCell(1, 3)->GetFormat(), 0x25u);
    // A new column is as wide as an empty text: four margins.
    EXPECT_EQ(grid.GetColumnWidth(3), 4 * grid.GetDefaultCell(false, false)->GetMargin());
    EXPECT_EQ(grid.GetRowHeight(3), grid.GetDefaultCell(true, false)->GetHeight());
}

TEST(GridStructure, InsertingIntoAnEmptyGridMakesTheOtherAxis)
{
    GridData rows;
    // An empty grid gets one column for its first row, and one row for its first column, so a cell
    // (0, 0) exists.
    EXPECT_EQ(rows.InsertRow(-1), 0);
    EXPECT_EQ(rows.GetColumnCount(), 1);
    GridData cols;
    EXPECT_EQ(cols.InsertColumn(0, -1), 0);
    EXPECT_EQ(cols.GetRowCount(), 1);
    ASSERT_NE(cols.GetCell(0, 0), nullptr);
}

TEST(GridStructure, FixedRowsGrowTheGridAndCarryTheirBits)
{
    GridData grid;
    ASSERT_TRUE(grid.SetRowCount(2));
    ASSERT_TRUE(grid.SetColumnCount(2));
    grid.GetCell(1, 1)->SetBackColor(255);
    // Raising the fixed row count past the two rows grows the grid to three. Every row then
    // carries the fixed bits, and cell (1, 1) comes back with the default back colour.
    ASSERT_TRUE(grid.SetFixedRowCount(3));
    EXPECT_EQ(grid.GetRowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(grid.GetItemState(r, 1) & (GVIS_FIXED | GVIS_FIXEDROW), GVIS_FIXED | GVIS_FIXEDROW) << r;
    EXPECT_EQ(grid.GetCell(1, 1)->GetBackColor(), CLR_DEFAULT);
    ASSERT_TRUE(grid.SetFixedColumnCount(1));
    // Lowering the count to one takes the fixed-row bits off row 2; column 0 keeps only the
    // fixed-column bits.
    ASSERT_TRUE(grid.SetFixedRowCount(1));
    EXPECT_EQ(grid.GetItemState(2, 1) & (GVIS_FIXED | GVIS_FIXEDROW), 0u);
    EXPECT_EQ(grid.GetItemState(2, 0) & (GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL), GVIS_FIXED | GVIS_FIXEDCOL);
}

TEST(GridStructure, LimitsRefuseAndLeaveTheGrid)
{
    GridData grid;
    EXPECT_FALSE(grid.SetRowCount(kMaxGridRows + 1));
    EXPECT_FALSE(grid.SetRowCount(-1));
    // 2000 rows by 500 columns is exactly the cell limit, so the 501st column, the next row insert
    // and the next column insert are refused, and the counts stay as they were.
    ASSERT_TRUE(grid.SetRowCount(2000));
    EXPECT_FALSE(grid.SetColumnCount(501)); // a million cells at most
    ASSERT_TRUE(grid.SetColumnCount(500));
    EXPECT_EQ(grid.InsertRow(-1), -1);
    EXPECT_EQ(grid.InsertColumn(0, -1), -1);
    EXPECT_EQ(grid.GetRowCount(), 2000);
    EXPECT_EQ(grid.GetColumnCount(), 500);
    EXPECT_FALSE(grid.SetRowHeight(0, kMaxGridSize + 1));
    // A size must lie from 0 to kMaxGridSize; -1 and kMaxGridSize + 1 are refused.
    EXPECT_FALSE(grid.SetColumnWidth(0, -1));
    EXPECT_TRUE(grid.SetColumnWidth(0, kMaxGridSize));
}

TEST(GridStructure, StructureChangesClearTheFocus)
{
    // Every insert and delete starts by clearing the selection and the focus.
    for (int deleted : {1, 2, 3}) {
        GridData grid;
        Shape(grid, 5, 3);
        grid.SetFocusCell(2, 1);
        ASSERT_TRUE(grid.DeleteRow(deleted));
        EXPECT_EQ(grid.GetFocusCell(), CCellID()) << deleted;
        EXPECT_EQ(grid.GetItemState(1, 1) & GVIS_FOCUSED, 0u) << deleted;
    }
    GridData grid;
    Shape(grid, 5, 3);
    grid.SetFocusCell(4, 2);
    // Shrinking the row count to drop row 4, the focus row, clears the focus too.
    ASSERT_TRUE(grid.SetRowCount(4));
    EXPECT_EQ(grid.GetFocusCell(), CCellID());
}

TEST(GridStructure, AFontChangesTheSizeOfNewRowsOnly)
{
    GridData grid;
    Shape(grid, 2, 2);
    LOGFONT big = CGridDefaultCell::MessageFont();
    big.lfHeight = -24;
    grid.SetFont(big);
    // The existing row keeps its 20. Only the row added after the change is sized from the larger
    // font.
    EXPECT_EQ(grid.GetRowHeight(1), 20);
    ASSERT_TRUE(grid.SetRowCount(3));
    EXPECT_GT(grid.GetRowHeight(2), 30);
    EXPECT_EQ(grid.GetFont().lfHeight, -24);
}

TEST(GridItems, SetItemMarksModifiedEvenWithAnEmptyMask)
{
    GridData grid;
    Shape(grid, 2, 2);
    GRIDITEM item;
    item.row = 1;
    item.col = 1;
    // An empty mask still marks the cell as modified; a row outside the grid (5 of 2) makes
    // SetItem fail.
    EXPECT_TRUE(grid.SetItem(item));
    EXPECT_TRUE(grid.GetCell(1, 1)->IsModified());
    item.row = 5;
    EXPECT_FALSE(grid.SetItem(item));
}

TEST(GridItems, TheDefaultFontStandsInUntilACellHasItsOwn)
{
    GridData grid;
    Shape(grid, 2, 2);
    GRIDITEM item;
    item.row = item.col = 1;
    item.mask = GVIF_TEXT;
    item.text = QStringLiteral("x");
    grid.SetItem(item);
    EXPECT_TRUE(grid.GetCell(1, 1)->IsDefaultFont());
    GRIDITEM read;
    read.row = read.col = 1;
    read.mask = GVIF_FONT;
    grid.GetItem(read);
    EXPECT_EQ(read.font, CGridDefaultCell::MessageFont());
    // A face longer than a font record holds is cut, not written past it.
    item.mask = GVIF_FONT;
    item.font.lfFaceName = QString(40, QLatin1Char('F'));
    grid.SetItem(item);
    // The 40-character face is cut to one less than FaceSize.
    EXPECT_EQ(grid.GetCell(1, 1)->GetFont()->lfFaceName.size(), LOGFONT::FaceSize - 1);
}

TEST(GridCells, DefaultCellsAreReadOnlyAndMeasureTheirFont)
{
    GridData grid;
    CGridDefaultCell* def = grid.GetDefaultCell(false, false);
    def->SetState(GVIS_SELECTED);
    def->SetData(7);
    // The default cell ignores the state and data written to it: it keeps the read-only state and
    // data 0.
    EXPECT_EQ(def->GetState(), GVIS_READONLY);
    EXPECT_EQ(def->GetData(), 0);
    EXPECT_EQ(def->GetFormat(), 0x8824u);
    // 宋体 12: six pixels a space, fourteen characters wide, one and a half lines high.
    EXPECT_EQ(def->GetMargin(), 6);
    EXPECT_EQ(def->GetWidth(), 84);
    EXPECT_EQ(def->GetHeight(), 18);
    Shape(grid, 2, 2);
    // An empty text measures four margins wide (4 × 6 = 24), and its height is the font's 12 plus
    // two margins of 6.
    EXPECT_EQ(grid.GetCell(1, 1)->GetTextExtent(QString()), QSize(24, 12 + 12));
}

TEST(GridSelection, NothingSelectedGivesAnEmptyRange)
{
    GridData grid;
    Shape(grid, 4, 5);
    const CELLRANGE none = grid.GetSelectedCellRange();
    // With nothing selected, the range is the row and column counts followed by -1 and -1, here
    // {4, 5, -1, -1}, which is not valid.
    EXPECT_EQ(none, (CELLRANGE{4, 5, -1, -1}));
    EXPECT_FALSE(none.IsValid());
    grid.SetSelectedRange(1, 2, 2, 3);
    EXPECT_EQ(grid.GetSelectedCellRange(), (CELLRANGE{1, 2, 2, 3}));
    // Rows 1 to 2 by columns 2 to 3 make four cells; SelectAllCells covers every cell outside the
    // headers, rows 1 to 3 by columns 1 to 4.
    EXPECT_EQ(grid.SelectedCount(), 4u);
    grid.SelectAllCells();
    EXPECT_EQ(grid.GetSelectedCellRange(), (CELLRANGE{1, 1, 3, 4}));
    grid.ResetSelectedRange();
    EXPECT_EQ(grid.SelectedCount(), 0u);
}

// ---- editing -----------------------------------------------------------------------

TEST(GridEditing, TextsATableFileCannotCarryAreRefused)
{
    // kMaxCellTextLength is the exact limit. Line breaks, the backquote and the record marks "|*|"
    // and "|mc|" are refused, while "|md|" and "|col|" pass.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("表格 text 123"), true},
        {QString(kMaxCellTextLength, QLatin1Char('x')), true},
        {QString(kMaxCellTextLength + 1, QLatin1Char('x')), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a\rb"), false},
        {QStringLiteral("a`b"), false},
        {QStringLiteral("a|*|b"), false},
        {QStringLiteral("a|mc|b"), false},
        {QStringLiteral("a|md|b|col|"), true},
        // Judged between the record's own "|*|" marks: "mc" would be read as "|mc|",
        // "a|*" would end at "|*|".
        {QStringLiteral("mc"), false},
        {QStringLiteral("ab|mc"), false},
        {QStringLiteral("mc|x"), false},
        {QStringLiteral("a|*"), false},
        {QStringLiteral("m c"), true},
        {QStringLiteral("|m"), true},
        {QStringLiteral("c|"), true},
        {QStringLiteral("a|"), true},
        {QStringLiteral("*|a"), true},
        {QStringLiteral("a|*b"), true},
        {QStringLiteral("亅*"), true}, // 81 7C: its "|" is no mark
        {QString::fromUtf8("\xF0\x9F\x98\x80"), false}, // outside code page 936
        {QStringLiteral("한"), false},
    };
    // Each case runs in a fresh grid. An accepted text replaces "old" with no message and one
    // end-edit notice; a refused text keeps "old", shows one message and sends no notice.
    for (const auto& [text, ok] : cases) {
        ScriptedDialogs dialogs;
        RecordingOwner owner;
        GridData grid;
        grid.SetDialogs(&dialogs);
        grid.SetOwner(&owner);
        Shape(grid, 2, 2);
        grid.SetItemText(1, 1, QStringLiteral("old"));
        grid.OnEndEditCell(1, 1, text);
        EXPECT_EQ(grid.GetItemText(1, 1), ok ? text : QStringLiteral("old")) << text.left(20).toStdString();
        EXPECT_EQ(dialogs.shown.size(), ok ? 0u : 1u) << text.left(20).toStdString();
        // A refused text never reaches the owner.
        EXPECT_EQ(owner.Only({LVN_ENDLABELEDIT}).size(), ok ? 1u : 0u) << text.left(20).toStdString();
    }
}

TEST(GridEditing, TheOwnerMayRefuseAnEditedText)
{
    RecordingOwner owner;
    GridData grid;
    grid.SetOwner(&owner);
    Shape(grid, 2, 2);
    grid.SetItemText(1, 1, QStringLiteral("old"));
    // The single scripted answer refuses the first edit; the second edit, with no refusal for it,
    // keeps "new".
    owner.answers = {{LVN_ENDLABELEDIT, -1}};
    QString seen;
    owner.onNotify = [&](const GRIDNOTIFY& n) {
        if (n.hdr.code == LVN_ENDLABELEDIT)
            seen = grid.GetItemText(n.row, n.col);
    };
    grid.OnEndEditCell(1, 1, QStringLiteral("new"));
    EXPECT_EQ(seen, QStringLiteral("new")); // the owner reads the new text while it decides
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("old"));
    grid.OnEndEditCell(1, 1, QStringLiteral("new"));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("new"));
    EXPECT_EQ(owner.notes, (std::vector<Note>{{LVN_ENDLABELEDIT, 1, 1}, {LVN_ENDLABELEDIT, 1, 1}}));
}

// ---- clipboard text ---------------------------------------------------------------

TEST(GridClipboard, CopyLeavesHiddenRowsAndColumnsOut)
{
    GridData grid;
    Shape(grid, 4, 5);
    for (int r = 1; r < 4; ++r)
        for (int c = 1; c < 5; ++c)
            grid.SetItemText(r, c, QStringLiteral("%1%2").arg(r).arg(c));
    // Hiding column 2 and row 2 leaves rows 1 and 3 by columns 1, 3 and 4 to copy. Nothing is
    // selected before the range is set, so there is no text.
    grid.SetColumnWidth(2, 0);
    grid.SetRowHeight(2, 0);
    EXPECT_FALSE(grid.CopySelectionText().has_value());
    grid.SetSelectedRange(1, 1, 3, 4);
    // A cell of the rectangle that is not selected gives an empty field.
    grid.SetItemState(3, 3, grid.GetItemState(3, 3) & ~GVIS_SELECTED);
    // Each cell's text is its row and column numbers, so "31\t\t34" is row 3 with the deselected
    // (3, 3) as an empty field.
    EXPECT_EQ(grid.CopySelectionText().value(), QStringLiteral("11\t13\t14\n31\t\t34"));
}

TEST(GridClipboard, PasteSplitsAtTabsCommasAndLines)
{
    RecordingOwner owner;
    GridData grid;
    grid.SetOwner(&owner);
    Shape(grid, 4, 5);
    grid.SetColumnWidth(2, 0); // skipped, shifting the later fields
    grid.SetItemText(3, 1, QStringLiteral("keep"));
    // The fields are trimmed. "a" goes to (1, 1), the hidden column 2 is skipped so "b" and "c" go
    // to columns 3 and 4, and "d" goes to (2, 1).
    ASSERT_TRUE(grid.PasteText({1, 1}, QStringLiteral(" a ,b\tc\nd\r\n"), true));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("a"));
    EXPECT_EQ(grid.GetItemText(1, 2), QString());
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("b"));
    EXPECT_EQ(grid.GetItemText(1, 4), QStringLiteral("c"));
    EXPECT_EQ(grid.GetItemText(2, 1), QStringLiteral("d"));
    // The final line end opens no empty line that would clear the next row.
    EXPECT_EQ(grid.GetItemText(3, 1), QStringLiteral("keep"));
    // The selection becomes the pasted area, rows 1 to 2 by columns 1 to 4.
    EXPECT_EQ(grid.GetSelectedCellRange(), (CELLRANGE{1, 1, 2, 4}));
    // Each pasted cell is asked for like an edit.
    EXPECT_EQ(owner.Only({LVN_BEGINLABELEDIT}).size(), 4u);
}

TEST(GridClipboard, ReadOnlyCellsAndRefusedTextsKeepTheirText)
{
    ScriptedDialogs dialogs;
    GridData grid;
    grid.SetDialogs(&dialogs);
    Shape(grid, 3, 4);
    for (int c = 1; c < 4; ++c)
        grid.SetItemText(1, c, QStringLiteral("old"));
    grid.SetItemState(1, 1, GVIS_READONLY);
    // A paste whose only target cell is read-only changes nothing and returns false.
    EXPECT_FALSE(grid.PasteText({1, 1}, QStringLiteral("x"), false));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("old"));

    grid.SetItemState(1, 2, GVIS_READONLY);
    grid.SetItemState(1, 1, 0);
    // The paste still succeeds as a whole: "a" lands, the read-only (1, 2) keeps "old", and "c`d"
    // is refused at (1, 3).
    ASSERT_TRUE(grid.PasteText({1, 1}, QStringLiteral("a\tb\tc`d\te`f"), false));
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("a"));
    EXPECT_EQ(grid.GetItemText(1, 2), QStringLiteral("old"));
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("old"));
    EXPECT_EQ(dialogs.shown.size(), 1u); // one message for the whole paste
}

TEST(GridClipboard, CutEmptiesTheEditableSelectedCells)
{
    GridData grid;
    Shape(grid, 3, 3);
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 3; ++c)
            grid.SetItemText(r, c, QStringLiteral("t"));
    grid.SetSelectedRange(1, 1, 2, 2);
    grid.SetItemState(2, 2, grid.GetItemState(2, 2) | GVIS_READONLY);
    // The selection is rows 1 to 2 by columns 1 to 2. Only its editable cells are emptied, and the
    // read-only (2, 2) keeps "t".
    grid.CutSelection();
    EXPECT_EQ(grid.GetItemText(1, 1), QString());
    EXPECT_EQ(grid.GetItemText(2, 1), QString());
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("t"));
    grid.SetEditable(false);
    grid.SetItemText(1, 1, QStringLiteral("t"));
    // A grid that is not editable ignores the cut altogether.
    grid.CutSelection();
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("t"));
}

} // namespace
} // namespace korva
