// The grid control driven with the mouse and the keyboard, its owner's notifications
// recorded in order.
#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "content/table/ui/gridctrl.h"
#include "content/table/ui/inplaceedit.h"
#include "content/table/ui/titletip.h"
#include "gridtestkit.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"

namespace korva {
namespace {

using gridtest::RecordingOwner;
using Note = RecordingOwner::Note;

// Five rows and four columns of cells under a header row and column; rows 20 high and
// columns 50 wide.
class GridCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = std::make_unique<CGridCtrl>();
        grid->SetOwner(&owner);
        grid->SetDialogs(&dialogs);
        // Six rows and five columns, counting the header row and column, so the cells run from 1
        // to 5 down and from 1 to 4 across.
        gridtest::Shape(*grid, 6, 5, 20, 50);
        grid->resize(400, 300);
        grid->show();
        grid->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
        grid->setFocus();
    }
    void TearDown() override { grid.reset(); }

    QWidget* Viewport() const { return grid->viewport(); }
    // The default offset lands mid-cell in a 50 by 20 cell; for example, At(0, 3) is column 3's
    // origin at x 150 plus (25, 10).
    QPoint At(int row, int col, QPoint offset = {25, 10}) const
    {
        QPoint origin;
        grid->GetCellOrigin(row, col, &origin);
        return origin + offset;
    }
    void Click(QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // A move comes first so the grid sees the pointer over the point before the press, as it
        // would with a real mouse.
        Move(p, Qt::NoButton);
        QTest::mouseClick(Viewport(), Qt::LeftButton, m, p);
    }
    void Move(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // buttons are those held during the move; with the left button held, the grid reads the
        // move as a drag.
        QMouseEvent e(QEvent::MouseMove, p, Viewport()->mapToGlobal(p), Qt::NoButton, buttons, m);
        QApplication::sendEvent(Viewport(), &e);
    }
    void Drag(QPoint from, QPoint to)
    {
        Move(from, Qt::NoButton);
        QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
        // Four moves in even steps toward the end point, each with the left button held, then the
        // release.
        for (int i = 1; i <= 4; ++i)
            Move(from + (to - from) * i / 4, Qt::LeftButton);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, to);
    }
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Keys go to the open in-place edit if there is one, and otherwise to the grid itself.
        QWidget* target = grid->InPlaceEdit() ? static_cast<QWidget*>(grid->InPlaceEdit()) : grid.get();
        QTest::keyClick(target, Qt::Key(key), m);
    }
    void Type(const QString& text)
    {
        for (QChar c : text) {
            // The target is chosen again for each character, because the first typed character can
            // open the edit and the rest must land in it.
            QWidget* target = grid->InPlaceEdit() ? static_cast<QWidget*>(grid->InPlaceEdit()) : grid.get();
            QTest::keyClicks(target, QString(c));
        }
    }
    std::vector<CCellID> Selected() const
    {
        // Every cell is scanned, headers included, row by row, so the result is ordered by row and
        // then by column.
        std::vector<CCellID> out;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->GetColumnCount(); ++c)
                if (grid->IsCellSelected(r, c))
                    out.push_back({r, c});
        return out;
    }

    RecordingOwner owner;
    ScriptedDialogs dialogs;
    std::unique_ptr<CGridCtrl> grid;
};

TEST_F(GridCtrlTest, AClickSelectsTheCellAndEndsInClickNotices)
{
    QSignalSpy clicked(grid.get(), &CGridCtrl::clicked);
    Click(At(2, 2));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
    EXPECT_EQ(Selected(), (std::vector<CCellID>{{2, 2}}));
    // The owner hears the selection change before the click itself.
    EXPECT_EQ(owner.notes, (std::vector<Note>{{LVN_ITEMCHANGING, 2, 2}, {LVN_ITEMCHANGED, 2, 2}, {NM_CLICK, 2, 2}}));
    // The click notice for the owner's command comes queued.
    EXPECT_EQ(clicked.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(GridCtrlTest, ShiftAndCtrlClicksExtendAddAndRemove)
{
    // Shift extends from (1, 1) to (3, 2): three rows by two columns, six cells. A Ctrl click adds
    // (5, 4) for seven, and a second Ctrl click takes it out again while the focus stays there.
    Click(At(1, 1));
    Click(At(3, 2), Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedCellRange(), (CELLRANGE{1, 1, 3, 2}));
    EXPECT_EQ(grid->SelectedCount(), 6u);
    Click(At(5, 4), Qt::ControlModifier);
    EXPECT_EQ(grid->SelectedCount(), 7u);
    EXPECT_TRUE(grid->IsCellSelected(5, 4));
    Click(At(5, 4), Qt::ControlModifier);
    EXPECT_FALSE(grid->IsCellSelected(5, 4));
    EXPECT_EQ(grid->SelectedCount(), 6u);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(5, 4));
}

TEST_F(GridCtrlTest, ClickingTheFocusCellAgainOpensItsEdit)
{
    grid->SetItemText(2, 2, QStringLiteral("abc"));
    Click(At(2, 2));
    owner.notes.clear();
    // The first click makes (2, 2) the focus cell; a second click on it opens the edit with the
    // caret at the end (3 for "abc") and no text selected.
    Click(At(2, 2));
    ASSERT_NE(grid->InPlaceEdit(), nullptr);
    EXPECT_EQ(grid->InPlaceEdit()->text(), QStringLiteral("abc"));
    EXPECT_EQ(grid->InPlaceEdit()->cursorPosition(), 3);
    EXPECT_FALSE(grid->InPlaceEdit()->hasSelectedText());
    EXPECT_EQ(owner.Only({NM_CLICK, LVN_BEGINLABELEDIT}), (std::vector<Note>{{LVN_BEGINLABELEDIT, 2, 2}}));
}

TEST_F(GridCtrlTest, MovingBeforeTheReleaseCancelsTheEditAndTheSelection)
{
    Click(At(2, 2));
    owner.notes.clear();
    // A press on the focus cell followed by moves before the release drops the pending edit and
    // clears the selection; the final notice, with -1 and -1, moves the focus to no cell.
    Drag(At(2, 2), At(2, 2, {30, 12}));
    EXPECT_EQ(grid->InPlaceEdit(), nullptr);
    EXPECT_EQ(grid->SelectedCount(), 0u);
    EXPECT_EQ(grid->GetFocusCell(), CCellID());
    EXPECT_EQ(owner.notes, (std::vector<Note>{{NM_CLICK, 2, 2}, {LVN_ITEMCHANGING, 2, 2}, {LVN_ITEMCHANGED, -1, -1}}));
}

TEST_F(GridCtrlTest, HeaderClicksSelectColumnsRowsAndAll)
{
    struct Case {
        const char* name;
        QPoint from;
        QPoint to;
        CELLRANGE selected;
    };
    // A column header selects that column in rows 1 to 5; a drag along the header row selects
    // columns 2 to 4; the corner selects all twenty cells.
    const Case cases[] = {
        {"a column header", At(0, 2), At(0, 2), {1, 2, 5, 2}},
        {"along the header row", At(0, 2), At(0, 4), {1, 2, 5, 4}},
        {"a row header", At(3, 0), At(3, 0), {3, 1, 3, 4}},
        {"the corner", At(0, 0), At(0, 0), {1, 1, 5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->ResetSelectedRange();
        Drag(c.from, c.to);
        EXPECT_EQ(grid->GetSelectedCellRange(), c.selected);
        EXPECT_EQ(grid->SelectedCount(), std::size_t(c.selected.Count()));
    }
}

TEST_F(GridCtrlTest, DividersMoveOnlyInTheHeaders)
{
    // Just right of a divider sizes the column left of it: column 2 starts at 100.
    Drag(At(0, 3, {0, 10}), At(0, 3, {30, 10}));
    // The expected sizes equal the pointer position less the origin: the drag ends at x 180 and
    // column 2 starts at 100, giving 80. For the row, the drag ends at y 70 and row 2 starts at
    // 40, giving 30.
    EXPECT_EQ(grid->GetColumnWidth(2), 80);
    Drag(At(3, 0, {25, 0}), At(3, 0, {25, 10}));
    EXPECT_EQ(grid->GetRowHeight(2), 30);
    // Inside the table a divider is just a place in a cell.
    Drag(At(2, 3, {0, 10}), At(2, 3, {30, 10}));
    EXPECT_EQ(grid->GetColumnWidth(2), 80);
    // The drag inside the table selects the cell it started in and leaves column 2 at 80.
    EXPECT_EQ(grid->GetSelectedCellRange(), (CELLRANGE{2, 3, 2, 3}));
    // A block in the header row: its right edge sizes its first column.
    ASSERT_TRUE(grid->MergeCells(0, 3, 0, 4));
    Drag(At(0, 3, {99, 10}), At(0, 3, {120, 10}));
    // The block spans x 150 to 249, and the drag ends at 270. Column 4 keeps its 50, so column 3
    // takes the rest: 270 - 150 - 50 = 70.
    EXPECT_EQ(grid->GetColumnWidth(3), 70);
    EXPECT_EQ(grid->GetColumnWidth(4), 50);
}

TEST_F(GridCtrlTest, TypingReplacesTheTextAndF2OrEnterKeepIt)
{
    grid->SetItemText(2, 2, QStringLiteral("abc"));
    Click(At(2, 2));
    // Typing on a selected cell opens the edit with the typed text in place of "abc"; Return then
    // commits it.
    Type(QStringLiteral("x"));
    ASSERT_NE(grid->InPlaceEdit(), nullptr);
    EXPECT_EQ(grid->InPlaceEdit()->text(), QStringLiteral("x"));
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->InPlaceEdit(), nullptr);
    EXPECT_EQ(grid->GetItemText(2, 2), QStringLiteral("x"));

    // F2 and Return open the edit with the caret at the end, so each typed "d" is appended: "x"
    // becomes "xd" and then "xdd".
    for (int key : {int(Qt::Key_F2), int(Qt::Key_Return)}) {
        Key(key);
        ASSERT_NE(grid->InPlaceEdit(), nullptr) << key;
        EXPECT_EQ(grid->InPlaceEdit()->cursorPosition(), grid->InPlaceEdit()->text().size()) << key;
        Type(QStringLiteral("d"));
        Key(Qt::Key_Return);
    }
    EXPECT_EQ(grid->GetItemText(2, 2), QStringLiteral("xdd"));
    // Characters that share their codes with the navigation keys are typed too.
    Type(QStringLiteral("(%"));
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->GetItemText(2, 2), QStringLiteral("(%"));
    // Escape puts the old text back.
    Type(QStringLiteral("zz"));
    Key(Qt::Key_Escape);
    EXPECT_EQ(grid->GetItemText(2, 2), QStringLiteral("(%"));
    EXPECT_EQ(grid->InPlaceEdit(), nullptr);
}

TEST_F(GridCtrlTest, TabWalksTheRowsAndEditingGoesOn)
{
    // Tab from the last column wraps to the first cell of the next row, and Shift+Tab wraps back;
    // focus stays on the grid, not on an edit.
    Click(At(2, 4));
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(3, 1));
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 4));
    EXPECT_EQ(Selected(), (std::vector<CCellID>{{2, 4}}));
    EXPECT_TRUE(grid->hasFocus());

    grid->SetItemText(3, 2, QStringLiteral("next"));
    Click(At(3, 1));
    Type(QStringLiteral("a"));
    // Tab from an open edit commits "a" into (3, 1) and opens the next cell's edit with its text
    // selected.
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->GetItemText(3, 1), QStringLiteral("a"));
    ASSERT_NE(grid->InPlaceEdit(), nullptr);
    EXPECT_EQ(grid->InPlaceEdit()->Col(), 2);
    EXPECT_EQ(grid->InPlaceEdit()->selectedText(), QStringLiteral("next"));
    // An arrow ends an edit started by typing, and goes on below.
    Type(QStringLiteral("b"));
    Key(Qt::Key_Down);
    EXPECT_EQ(grid->GetItemText(3, 2), QStringLiteral("b"));
    ASSERT_NE(grid->InPlaceEdit(), nullptr);
    EXPECT_EQ(grid->InPlaceEdit()->Row(), 4);
}

TEST_F(GridCtrlTest, ArrowsMoveAndShiftExtends)
{
    Click(At(2, 2));
    Key(Qt::Key_Down);
    EXPECT_EQ(Selected(), (std::vector<CCellID>{{3, 2}}));
    // Shift extends from (3, 2), so Right and then Down give the range (3, 2) to (4, 3), with
    // focus at (4, 3). The four Ups go to rows 3, 2 and 1, and the last one leaves row 1
    // unchanged.
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedCellRange(), (CELLRANGE{3, 2, 4, 3}));
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    Key(Qt::Key_Up);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 3)); // never into the header
    // Ctrl+End goes to the last cell and Ctrl+Home to the first cell outside the headers.
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(5, 4));
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 1));
}

TEST_F(GridCtrlTest, ARightClickMovesTheFocusAndKeepsTheSelection)
{
    Click(At(1, 1));
    Click(At(2, 2), Qt::ShiftModifier);
    owner.notes.clear();
    // A right click moves only the focus; the owner gets the right-click notice and nothing about
    // the selection.
    QTest::mouseClick(Viewport(), Qt::RightButton, Qt::NoModifier, At(4, 4));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(4, 4));
    EXPECT_EQ(grid->GetSelectedCellRange(), (CELLRANGE{1, 1, 2, 2}));
    EXPECT_EQ(owner.notes, (std::vector<Note>{{NM_RCLICK, 4, 4}}));
}

TEST_F(GridCtrlTest, TheOwnerAndTheFileFormatMayRefuseEdits)
{
    grid->SetItemText(2, 2, QStringLiteral("old"));
    Click(At(2, 2));
    // Answering -1 to the begin-edit notice keeps the edit closed on the next typing.
    owner.answers = {{LVN_BEGINLABELEDIT, -1}};
    Type(QStringLiteral("x"));
    EXPECT_EQ(grid->InPlaceEdit(), nullptr);

    // The next typing does open the edit. The backquote is refused when the edit commits, "old"
    // stays, and one message names the character.
    Type(QStringLiteral("a`b"));
    Key(Qt::Key_Return);
    EXPECT_EQ(grid->GetItemText(2, 2), QStringLiteral("old"));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].text.contains(QStringLiteral("`")));
}

TEST_F(GridCtrlTest, AStructureChangeEndsAnOpenEditIntoItsCell)
{
    Click(At(3, 2));
    Type(QStringLiteral("kept"));
    ASSERT_NE(grid->InPlaceEdit(), nullptr);
    // InsertRow returns the new row's index. The open edit is committed first, and its text moves
    // down with its row from 3 to 4.
    EXPECT_EQ(grid->InsertRow(2), 2);
    EXPECT_EQ(grid->InPlaceEdit(), nullptr);
    EXPECT_EQ(grid->GetItemText(4, 2), QStringLiteral("kept"));
}

TEST_F(GridCtrlTest, ABlockIsClickedAndEditedAsOneCell)
{
    grid->SetItemText(2, 2, QStringLiteral("block"));
    ASSERT_TRUE(grid->MergeCells(2, 2, 3, 3));
    // A click anywhere in the block goes to its top-left cell, (2, 2), which takes the focus and
    // the click notice.
    Click(At(3, 3));
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 2));
    EXPECT_EQ(owner.Only({NM_CLICK}), (std::vector<Note>{{NM_CLICK, 2, 2}}));
    Type(QStringLiteral("x"));
    ASSERT_NE(grid->InPlaceEdit(), nullptr);
    // The block spans two 50-wide columns and two 20-high rows, 100 by 40. The edit covers it less
    // one pixel each way, 99 by 39.
    EXPECT_EQ(grid->InPlaceEdit()->geometry(), QRect(At(2, 2, {0, 0}), QSize(99, 39)));
}

TEST_F(GridCtrlTest, TheTitleTipShowsTextThatDoesNotFit)
{
    grid->SetItemText(2, 2, QStringLiteral("a text far too long for its cell"));
    grid->SetItemText(4, 4, QStringLiteral("ok"));
    // A hover alone shows the tip over text wider than its cell and hides it over text that fits.
    Move(At(2, 2), Qt::NoButton);
    ASSERT_TRUE(grid->TitleTip()->IsShown());
    EXPECT_EQ(grid->TitleTip()->Text(), QStringLiteral("a text far too long for its cell"));
    Move(At(4, 4), Qt::NoButton);
    EXPECT_FALSE(grid->TitleTip()->IsShown());
}

TEST_F(GridCtrlTest, CopyAndPasteGoThroughTheClipboard)
{
    grid->SetItemText(1, 1, QStringLiteral("a"));
    grid->SetItemText(1, 2, QStringLiteral("b"));
    Click(At(1, 1));
    Click(At(1, 2), Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    // The selected cells (1, 1) and (1, 2) are copied as one line with a tab between the fields,
    // and pasting at (3, 1) fills across from there.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb"));
    Click(At(3, 1));
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->GetItemText(3, 1), QStringLiteral("a"));
    EXPECT_EQ(grid->GetItemText(3, 2), QStringLiteral("b"));
    Click(At(4, 1));
    // Up from (4, 1) makes (3, 1) the only selected cell, so Delete empties it alone and (3, 2)
    // keeps its "b".
    Key(Qt::Key_Up);
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid->GetItemText(3, 1), QString());
    EXPECT_EQ(grid->GetItemText(3, 2), QStringLiteral("b"));
    // With the edit open, a paste goes into the edit.
    Click(At(4, 1));
    Key(Qt::Key_F2);
    ASSERT_NE(grid->InPlaceEdit(), nullptr);
    grid->OnEditPaste();
    EXPECT_TRUE(grid->InPlaceEdit()->text().startsWith(QStringLiteral("a")));
    // The pasted text went into the edit, and no cell to its right was filled.
    EXPECT_EQ(grid->GetItemText(4, 2), QString());
}

} // namespace
} // namespace korva
