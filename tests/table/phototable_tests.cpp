// The table editor and the table settings dialog offscreen, their file dialogs and
// messages scripted.
#include <algorithm>
#include <array>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "content/table/ui/gridctrl.h"
#include "content/table/ui/inplaceedit.h"
#include "content/table/ui/phototable.h"
#include "content/table/ui/phototableset.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/uitexttable.h"
#include "texts/readfailure.h"

namespace korva {
namespace {

// These byte strings are pasted into the expected file contents by literal concatenation, so files
// are compared byte for byte.
#define SONG "\xCB\xCE\xCC\xE5"           // 宋体
#define RED "\xBA\xEC\xC9\xAB"            // 红色
#define GREEN "\xC2\xCC\xC9\xAB"          // 绿色
#define CENTRE "\xBE\xD3\xA1\xA1\xD6\xD0" // 居　中
#define BIAOTI "\xB1\xEA\xCC\xE2"         // 标题
#define JIA "\xBC\xD7"                    // 甲

// An unreadable file reads as an empty array, which then fails any comparison with expected
// contents.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A header cell and a new cell of the editor's files: 宋体 13 normal, 50 x 20. Header
// cells keep the grid's default colours (written as the signed "default" value).
QByteArray Header(const char* text, int width = 50)
{
    // Fields are separated by "|*|" and the record ends with "`". Only the text and width vary.
    // Both "-16777216" fields are the default colours noted above.
    return QByteArray("|*|") + text + "|*|" SONG "|*|13|*|200|*|0|*|0|*|-16777216|*|-16777216|*|32813|*|"
           + QByteArray::number(width) + "|*|20|*|`";
}
// The fields after the font name are size 13, the weight, two zeros, text colour 255, the
// background, format 32789, width 50 and height 20.
QByteArray NewCell(const char* text = "", int back = 0, int weight = 200)
{
    return QByteArray("|*|") + text + "|*|" SONG "|*|13|*|" + QByteArray::number(weight) + "|*|0|*|0|*|255|*|"
           + QByteArray::number(back) + "|*|32789|*|50|*|20|*|`";
}

class TableEditorTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folders. The editor's message boxes and file dialogs go
    // through ScriptedDialogs, which answers from scripts and records in shown what was asked.
    void SetUp() override
    {
        // Built-in texts make the window titles, list entries and messages match the strings the
        // tests expect.
        UiTexts().SetBuiltinTexts();
        editor = std::make_unique<CPhotoTable>(&dialogs);
        editor->SetDocumentsFolder(documents.path());
        // Closing the editor writes the table to this path, which is what Close reads back.
        editor->FilePath = dir.filePath(QStringLiteral("表格1.tbe"));
    }
    CGridCtrl& Grid() { return *editor->Grid(); }
    template <typename W>
    W* Control(const char* id)
    {
        // Controls are found by object name, which here is the numeric id string.
        return editor->findChild<W*>(QString::fromLatin1(id));
    }
    // A click on a cell, as the grid reports it, with that cell selected.
    void ClickCell(int row, int col)
    {
        // Focus and selection are set before OnGridClick, so the editor reads the cell as a real
        // click would leave it.
        Grid().SetFocusCell(row, col);
        Grid().SetSelectedRange(row, col, row, col);
        editor->OnGridClick(row, col);
    }
    void Select(int minRow, int minCol, int maxRow, int maxCol)
    {
        Grid().SetSelectedRange(minRow, minCol, maxRow, maxCol);
    }
    QByteArray Close()
    {
        // As these tests show, reject closes the editor and writes the table to FilePath, unless
        // saving fails and the user stays.
        editor->reject();
        return ReadAll(editor->FilePath);
    }

    QTemporaryDir dir;
    QTemporaryDir documents;
    ScriptedDialogs dialogs;
    // Members are destroyed in reverse order, so the editor goes before the dialogs and folders it
    // uses.
    std::unique_ptr<CPhotoTable> editor;
};

// This is the title line of a new table: an empty title, not shown, with the default font, size,
// colour and alignment fields.
const QByteArray kNewTitleLine = "|t||t|0|t||tfont|" SONG "|tfont||tsize|13|tsize||tcolor|" RED
                                 "|tcolor||talign|" CENTRE "|talign||tbold|0|tbold||titalic|0|titalic|"
                                 "|tunderline|0|tunderline||align|2|align|\r\n";

TEST_F(TableEditorTest, ANewTableClosesIntoTheFileWorkedOutByHand)
{
    editor->Start();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("表格编辑"));
    EXPECT_EQ(Grid().GetRowCount(), 5);
    EXPECT_EQ(Grid().GetColumnCount(), 5);
    EXPECT_EQ(Control<QLineEdit>("1130")->text(), QStringLiteral("50"));
    EXPECT_EQ(Control<QLineEdit>("1131")->text(), QStringLiteral("20"));
    EXPECT_EQ(Control<QComboBox>("1141")->currentText(), QStringLiteral("红色"));
    EXPECT_EQ(Control<QComboBox>("1148")->currentText(), QStringLiteral("空(黑色)"));
    EXPECT_EQ(Control<QComboBox>("1140")->currentText(), QStringLiteral("13"));
    EXPECT_EQ(Control<QComboBox>("1139")->currentText(), QStringLiteral("宋体"));

    // After the title line comes the grid colour line. The header row's record gives the row
    // height once, then each column's width before its header cell.
    QByteArray expected = kNewTitleLine + "|clr|255|clr|\r\n|row|20|row|";
    for (const char* h : {"", "A", "B", "C", "D"})
        expected += "|col|50|col|" + Header(h);
    expected += "\r\n";
    // Each body row is its height, a header cell with the row number and four empty new cells, so
    // 5 x 5 gives four such rows.
    for (const char* r : {"1", "2", "3", "4"})
        expected += "|row|20|row|" + Header(r) + NewCell() + NewCell() + NewCell() + NewCell() + "\r\n";
    EXPECT_EQ(Close(), expected);
    // A fresh table closes with no message shown.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(TableEditorTest, TitleSettingsAndABlockInTheFile)
{
    editor->Start();
    ClickCell(1, 1);
    ASSERT_TRUE(Grid().ApplyCellText(1, 1, QStringLiteral("甲")));
    Select(1, 1, 2, 2);
    editor->OnMerge();
    // RunSettings is replaced, so the dialog is filled and accepted in code. Its result goes back
    // to OnCellSettings as the dialog's exec would.
    editor->RunSettings = [](CPhotoTableSet& set) {
        set.Start();
        // Turning on the title box enables the title's controls, bold included, before they are
        // set.
        set.findChild<QCheckBox*>(QStringLiteral("1019"))->click();
        set.findChild<QLineEdit*>(QStringLiteral("1148"))->setText(QStringLiteral("标题"));
        set.findChild<QComboBox*>(QStringLiteral("1174"))->setCurrentText(QStringLiteral("16"));
        set.findChild<QComboBox*>(QStringLiteral("1175"))->setCurrentText(QStringLiteral("绿色"));
        set.findChild<QComboBox*>(QStringLiteral("1165"))->setCurrentText(QStringLiteral("右对齐"));
        set.findChild<QComboBox*>(QStringLiteral("1164"))->setCurrentText(QStringLiteral("左对齐"));
        set.findChild<QComboBox*>(QStringLiteral("1149"))->setCurrentText(QStringLiteral("空(黑色)"));
        set.findChild<QComboBox*>(QStringLiteral("1150"))->setCurrentText(QStringLiteral("黄色"));
        set.findChild<CControlButton*>(QStringLiteral("1176"))->click();
        set.accept();
        return set.result();
    };
    editor->OnCellSettings();
    // The title's list took the right-aligned entry and gives "3"; the table's list took the
    // left-aligned entry and gives 1.
    EXPECT_EQ(editor->TitleAlign, QStringLiteral("3"));
    EXPECT_EQ(editor->TableAlign, 1);

    // The grid colour chosen in list 1149 is written as 3289650. The background chosen in list
    // 1150 reaches every body cell as 65535.
    QByteArray expected = "|t|" BIAOTI "|t|1|t||tfont|" SONG "|tfont||tsize|16|tsize||tcolor|" GREEN
                          "|tcolor||talign|3|talign||tbold|1|tbold||titalic|0|titalic||tunderline|0|tunderline|"
                          "|align|1|align|\r\n"
                          "|clr|3289650|clr|\r\n|row|20|row|";
    for (const char* h : {"", "A", "B", "C", "D"})
        expected += "|col|50|col|" + Header(h);
    expected += "\r\n";
    // Cell (1,1) keeps its text through the merge; the covered cells stay empty.
    expected += "|row|20|row|" + Header("1") + NewCell(JIA, 65535) + NewCell("", 65535) + NewCell("", 65535)
                + NewCell("", 65535) + "\r\n";
    for (const char* r : {"2", "3", "4"})
        expected += "|row|20|row|" + Header(r) + NewCell("", 65535) + NewCell("", 65535) + NewCell("", 65535)
                    + NewCell("", 65535) + "\r\n";
    // The merge section follows the last row: a count of 1, then the block (1,1)-(2,2).
    expected += "|mc|1|mc|\r\n1*1*2*2|md|";
    EXPECT_EQ(Close(), expected);
}

TEST_F(TableEditorTest, AModifiedTableIsReadBackAsItWasWritten)
{
    editor->Start();
    ClickCell(2, 3);
    ASSERT_TRUE(Grid().ApplyCellText(2, 3, QStringLiteral("x y")));
    Select(1, 1, 1, 2);
    editor->OnMerge();
    editor->ShowTitle = true;
    editor->Title = QStringLiteral("月报");
    editor->TitleAlign = QStringLiteral("1");
    const QByteArray written = Close();

    CPhotoTable again(&dialogs);
    again.FilePath = editor->FilePath;
    // "Modify" makes Start read the table from FilePath instead of starting a new one.
    again.Mode = QStringLiteral("Modify");
    again.Start();
    EXPECT_EQ(again.TitleSettings(), editor->TitleSettings());
    EXPECT_EQ(again.Grid()->GetItemText(2, 3), QStringLiteral("x y"));
    EXPECT_EQ(again.Grid()->MergeRanges(), (std::vector<MERGERANGE>{{1, 1, 1, 2}}));
    again.reject();
    // Closing the reopened table unchanged writes the same bytes, so reading and writing are
    // symmetrical for this table.
    EXPECT_EQ(ReadAll(again.FilePath), written);
}

TEST_F(TableEditorTest, ACellTextThatWouldReadAsAMarkIsRefusedAndTheTableKept)
{
    editor->Start();
    ClickCell(1, 1);
    ASSERT_TRUE(Grid().ApplyCellText(1, 1, QStringLiteral("kept")));
    // Each text could read as a mark once written. For example, "mc" between the cell's separators
    // gives "|*|mc|*|", which holds "|mc|", and "a|*" gives an extra "|*|".
    for (const QString& text : {QStringLiteral("mc"), QStringLiteral("ab|mc"), QStringLiteral("mc|x"), QStringLiteral("a|*")}) {
        dialogs.shown.clear();
        // The refusal returns false and shows exactly one message, and the cell keeps "kept".
        EXPECT_FALSE(Grid().ApplyCellText(1, 1, text)) << text.toStdString();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("表格单元格不能包含换行、“`”、“|*|”或“|mc|”。"));
    }
    // The refused texts never reached the cell, so the file reopens as a 5 x 5 table with "kept".
    Close();

    CPhotoTable again(&dialogs);
    again.FilePath = editor->FilePath;
    again.Mode = QStringLiteral("Modify");
    again.Start();
    EXPECT_EQ(again.Grid()->GetRowCount(), 5);
    EXPECT_EQ(again.Grid()->GetItemText(1, 1), QStringLiteral("kept"));
    again.reject();
}

TEST_F(TableEditorTest, EscapeInTheGridClosesTheEditorIntoItsFile)
{
    editor->Start();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    Grid().setFocus();
    ClickCell(1, 1);
    // The keys go where the focus is, as a user's do: the grid, then its open edit.
    auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
    ASSERT_EQ(QApplication::focusWidget(), &Grid());
    // A typed character on the focused grid opens an in-place edit.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    ASSERT_NE(Grid().InPlaceEdit(), nullptr);
    // The first Escape ends the edit with the old text and leaves the editor open.
    key(Qt::Key_Escape);
    EXPECT_EQ(Grid().InPlaceEdit(), nullptr);
    EXPECT_TRUE(editor->isVisible());
    // After the edit is cancelled, the cell's text is set directly so the written file shows which
    // text was kept.
    ASSERT_TRUE(Grid().ApplyCellText(1, 1, QStringLiteral("y")));
    Grid().setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &Grid());
    // With no edit open, Escape on the grid closes the editor, and it writes its file.
    key(Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(ReadAll(editor->FilePath).contains("|row|20|row|" + Header("1") + NewCell("y")));
}

TEST_F(TableEditorTest, AWideTableKeepsItsColumnsInTheFile)
{
    // Column 32's letter (code 64 + 32) is the file's separator "`": written as it is,
    // it would split the header record and shift every later column.
    editor->Start();
    ClickCell(1, 4);
    // With (1,4) clicked, each insert adds a column, taking 5 columns to 34 in 29 calls.
    while (Grid().GetColumnCount() < 34)
        editor->OnInsertColumn();
    // Header letters are QChar(64 + column): 64 + 31 = 95 is '_' and 64 + 33 = 97 is 'a', while
    // column 32 is left empty.
    EXPECT_EQ(Grid().GetItemText(0, 31), QStringLiteral("_"));
    EXPECT_EQ(Grid().GetItemText(0, 32), QString());
    EXPECT_EQ(Grid().GetItemText(0, 33), QStringLiteral("a"));
    // A width on the last column shows whether any column moved when the table is read back.
    Grid().SetColumnWidth(33, 77);
    Close();

    CPhotoTable again(&dialogs);
    again.FilePath = editor->FilePath;
    again.Mode = QStringLiteral("Modify");
    again.Start();
    EXPECT_EQ(again.Grid()->GetColumnCount(), 34);
    EXPECT_EQ(again.Grid()->GetColumnWidth(33), 77);
    EXPECT_EQ(again.Grid()->GetItemText(0, 33), QStringLiteral("a"));
    again.reject();
}

TEST_F(TableEditorTest, DeletingEveryColumnOrRowLeavesOneEmpty)
{
    editor->Start();
    ASSERT_TRUE(Grid().ApplyCellText(1, 1, QStringLiteral("gone")));
    Select(1, 1, 4, 4);
    editor->OnDeleteColumn();
    // Deleting all four body columns leaves the header column and one empty column, relabelled
    // "A".
    EXPECT_EQ(Grid().GetColumnCount(), 2);
    EXPECT_EQ(Grid().GetItemText(0, 1), QStringLiteral("A"));
    EXPECT_EQ(Grid().GetItemText(1, 1), QString());
    EXPECT_EQ(Grid().GetItemText(1, 0), QStringLiteral("1"));

    Select(1, 1, 4, 1);
    editor->OnDeleteRow();
    // Likewise deleting all body rows leaves the header row and one row, numbered "1".
    EXPECT_EQ(Grid().GetRowCount(), 2);
    EXPECT_EQ(Grid().GetItemText(1, 0), QStringLiteral("1"));
    EXPECT_EQ(Grid().GetItemText(0, 0), QString());
    // The header column stays even when the selection holds it.
    Select(0, 0, 1, 1);
    editor->OnDeleteColumn();
    EXPECT_EQ(Grid().GetColumnCount(), 2);
    EXPECT_EQ(Grid().GetItemText(1, 0), QStringLiteral("1"));
}

TEST_F(TableEditorTest, InsertedColumnsAndRowsTakeTheClickedCell)
{
    editor->Start();
    // Before any click a column is appended with the new-cell values.
    editor->OnInsertColumn();
    EXPECT_EQ(Grid().GetColumnCount(), 6);
    EXPECT_EQ(Grid().GetItemText(0, 5), QStringLiteral("E"));

    // GetItem fills the masked fields of (2,2). They are changed and written back before the
    // click, so the inserted column copies a look that differs from the new-cell values.
    GRIDITEM look;
    look.row = 2;
    look.col = 2;
    look.mask = GVIF_FGCLR | GVIF_BKCLR | GVIF_FORMAT | GVIF_FONT;
    Grid().GetItem(look);
    look.textColor = 65280;
    look.backColor = 65535;
    look.format = 32798;
    look.font.lfHeight = 16;
    Grid().SetItem(look);
    ASSERT_TRUE(Grid().ApplyCellText(2, 2, QStringLiteral("old B")));
    ClickCell(2, 2);
    editor->ColumnWidth = 33;
    // After the click on (2,2), the new column goes in at column 2 with the editor's ColumnWidth,
    // and the old column 2 moves right.
    editor->OnInsertColumn();
    EXPECT_EQ(Grid().GetColumnCount(), 7);
    EXPECT_EQ(Grid().GetItemText(2, 3), QStringLiteral("old B")); // moved right
    EXPECT_EQ(Grid().GetColumnWidth(2), 33);
    EXPECT_EQ(Grid().GetItemText(0, 2), QStringLiteral("B"));
    // Headers are relabelled after the insert, so the last of 7 columns reads "F".
    EXPECT_EQ(Grid().GetItemText(0, 6), QStringLiteral("F"));
    // Every body cell of the new column takes the clicked cell's colours, format and font height.
    for (int r = 1; r < 5; ++r) {
        GRIDITEM item;
        item.row = r;
        item.col = 2;
        item.mask = GVIF_FGCLR | GVIF_BKCLR | GVIF_FORMAT | GVIF_FONT;
        Grid().GetItem(item);
        EXPECT_EQ(std::tuple(item.textColor, item.backColor, item.format, item.font.lfHeight),
                  std::tuple(ColorRef(65280), ColorRef(65535), 32798u, 16))
            << r;
    }

    editor->RowHeight = 25;
    // The new row goes in at the clicked row, 2, with RowHeight 25, pushing "old B" down to (3,3).
    // The row numbers run on to "5".
    editor->OnInsertRow();
    EXPECT_EQ(Grid().GetRowCount(), 6);
    EXPECT_EQ(Grid().GetRowHeight(2), 25);
    EXPECT_EQ(Grid().GetItemText(3, 3), QStringLiteral("old B"));
    EXPECT_EQ(Grid().GetItemText(5, 0), QStringLiteral("5"));
}

TEST_F(TableEditorTest, BoldFollowsTheClickedCell)
{
    editor->Start();
    GRIDITEM item;
    item.row = 1;
    item.col = 1;
    item.mask = GVIF_FONT;
    Grid().GetItem(item);
    item.font.lfWeight = 400;
    Grid().SetItem(item);
    ClickCell(1, 1);
    Select(1, 1, 2, 3);
    // OnBold reads the clicked cell's weight: 200 becomes 800 and 800 becomes 200, while any other
    // weight is given unchanged to the whole selection.
    editor->OnBold();
    auto weight = [&](int r, int c) {
        GRIDITEM i;
        i.row = r;
        i.col = c;
        i.mask = GVIF_FONT;
        Grid().GetItem(i);
        return i.font.lfWeight;
    };
    // 400 is neither normal nor bold here: it stays, and every selected cell gets it.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(weight(r, c), 400);
    EXPECT_EQ(weight(3, 1), 200);

    ClickCell(3, 1);
    Select(3, 1, 3, 2);
    editor->OnBold();
    // Here the clicked cell (3,1) is at 200, so both selected cells become 800. The next call
    // reads 800 and gives 200.
    EXPECT_EQ(weight(3, 1), 800);
    EXPECT_EQ(weight(3, 2), 800);
    editor->OnBold();
    EXPECT_EQ(weight(3, 2), 200);
}

TEST_F(TableEditorTest, SizesFromTheEditsAndSpinButtons)
{
    editor->Start();
    ClickCell(1, 2);
    Select(1, 2, 1, 3);
    QLineEdit* width = Control<QLineEdit>("1130");
    width->clear();
    // Each key applies the edit's number to both selected columns: "12a" counts as 120, and column
    // 1, outside the selection, keeps 50.
    QTest::keyClicks(width, QStringLiteral("12a"));
    // "a" counts as "0".
    EXPECT_EQ(Grid().GetColumnWidth(2), 120);
    EXPECT_EQ(Grid().GetColumnWidth(3), 120);
    EXPECT_EQ(Grid().GetColumnWidth(1), 50);
    // A spin of -1 raises the width by one and +1 lowers it, so 120 becomes 121, and two +1 steps
    // take it to 119.
    editor->OnWidthSpin(-1);
    EXPECT_EQ(width->text(), QStringLiteral("121"));
    EXPECT_EQ(Grid().GetColumnWidth(3), 121);
    editor->OnWidthSpin(1);
    editor->OnWidthSpin(1);
    EXPECT_EQ(Grid().GetColumnWidth(2), 119);
    // The arrow keys in the edit step as the buttons beside it do.
    QTest::keyClick(width, Qt::Key_Up);
    EXPECT_EQ(width->text(), QStringLiteral("120"));
    EXPECT_EQ(Grid().GetColumnWidth(3), 120);
    QTest::keyClick(width, Qt::Key_Down);
    QTest::keyClick(width, Qt::Key_Down);
    EXPECT_EQ(width->text(), QStringLiteral("118"));
    EXPECT_EQ(Grid().GetColumnWidth(2), 118);

    QLineEdit* height = Control<QLineEdit>("1131");
    height->clear();
    // "3x" counts as 30, and only the selected row 1 changes.
    QTest::keyClicks(height, QStringLiteral("3x"));
    EXPECT_EQ(Grid().GetRowHeight(1), 30);
    EXPECT_EQ(Grid().GetRowHeight(2), 20);
    QTest::keyClick(height, Qt::Key_Up);
    EXPECT_EQ(height->text(), QStringLiteral("31"));
    EXPECT_EQ(Grid().GetRowHeight(1), 31);

    // A click shows the clicked cell's sizes without changing any.
    ClickCell(2, 1);
    EXPECT_EQ(width->text(), QStringLiteral("50"));
    EXPECT_EQ(height->text(), QStringLiteral("20"));
    EXPECT_EQ(Grid().GetColumnWidth(2), 118);
}

TEST_F(TableEditorTest, ListsFormatTheSelection)
{
    editor->Start();
    ClickCell(1, 1);
    Select(1, 1, 1, 2);
    auto choose = [&](const char* id, const QString& text) {
        QComboBox* list = Control<QComboBox>(id);
        list->setCurrentText(text);
        // setCurrentText alone does not emit activated, which Qt sends only on a user's choice, so
        // the signal is emitted by hand to reach the editor.
        emit list->activated(list->currentIndex());
    };
    choose("1141", QStringLiteral("绿色"));
    choose("1148", QStringLiteral("黄色"));
    choose("1140", QStringLiteral("24"));
    // OnAlign sets this format on the selected cells.
    editor->OnAlign(32798);
    GRIDITEM item;
    item.row = 1;
    item.col = 2;
    item.mask = GVIF_FGCLR | GVIF_BKCLR | GVIF_FORMAT | GVIF_FONT;
    Grid().GetItem(item);
    EXPECT_EQ(std::tuple(item.textColor, item.backColor, item.format, item.font.lfHeight),
              std::tuple(ColorRef(65280), ColorRef(65535), 32798u, 24));
    // A click shows the cell's look in the lists.
    ClickCell(1, 3);
    // Clicking another cell first and then coming back makes the lists refill from cell (1,2)'s
    // own values.
    ClickCell(1, 2);
    EXPECT_EQ(Control<QComboBox>("1141")->currentText(), QStringLiteral("绿色"));
    EXPECT_EQ(Control<QComboBox>("1148")->currentText(), QStringLiteral("黄色"));
    EXPECT_EQ(Control<QComboBox>("1140")->currentText(), QStringLiteral("24"));
}

TEST_F(TableEditorTest, AClosedThatCannotBeWrittenKeepsTheEditorOpen)
{
    // Asked whether to leave without saving, the user stays each time here.
    dialogs.answers = {IDOK, IDNO, IDOK, IDNO};
    // The folder does not exist, so writing fails: first the open-failed message, then a yes/no
    // question. The answers are taken in order, OK for the message and No to stay.
    editor->FilePath = dir.filePath(QStringLiteral("no-such-folder/t.tbe"));
    editor->Start();
    editor->show();
    editor->reject();
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, OpenFailedText(editor->FilePath));
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("表格未能保存。是否不保存而关闭表格编辑？表格项保持编辑前的样子。"));
    EXPECT_EQ(dialogs.shown[1].buttons, MB_YESNO);
    // An existing file stays as it was when the table cannot be written: here one too
    // large for a table file.
    const QString kept = dir.filePath(QStringLiteral("kept.tbe"));
    {
        // The file is closed at the end of this block, so its contents are on disk before the
        // editor tries to replace them.
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old table");
    }
    ASSERT_TRUE(Grid().SetRowCount(66));
    ASSERT_TRUE(Grid().SetColumnCount(66));
    // The body texts alone come to 65 * 65 * 4096 = 17,305,600 bytes.
    const QString full(4096, QLatin1Char('x'));
    for (int r = 1; r < 66; ++r)
        for (int c = 1; c < 66; ++c)
            Grid().SetItemText(r, c, full);
    editor->FilePath = kept;
    editor->reject();
    EXPECT_TRUE(editor->isVisible());
    // The failed write leaves the existing file's contents untouched.
    EXPECT_EQ(ReadAll(kept), QByteArray("old table"));
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[2].text, QStringLiteral("Unable to save grid list"));
    EXPECT_EQ(dialogs.shown[3].buttons, MB_YESNO);
    // OK and Enter do not close it; "C:\" closes without writing.
    editor->accept();
    EXPECT_TRUE(editor->isVisible());
    // With this path, reject closes without writing, as the comment above says.
    editor->FilePath = QStringLiteral("C:\\");
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
}

// A table file in the form the editor writes, made to be `size` bytes once written
// again: rows "1" to "70" of 63 cells whose texts of "x" (4096 at most) take up what the
// records leave; the header texts are left empty. `firstWeight` is cell (1, 1)'s weight. The fields a reader does not
// use are written back from the grid: a last record whose row height reads "2" is
// written one byte longer than it stands in the file.
QByteArray TableOfSize(long long size, bool shortLastHeight = false, int firstWeight = 200)
{
    // The header line, every record's fixed fields and the line breaks are counted first. The byte
    // count still needed then goes to cell texts in order, each cell taking up to
    // kMaxCellTextLength, so early cells fill and later ones stay empty.
    constexpr int kRows = 70;
    constexpr int kCols = 63;
    QByteArray head = kNewTitleLine + "|clr|255|clr|\r\n|row|20|row|";
    for (int c = 0; c <= kCols; ++c)
        head += "|col|50|col|" + Header("");
    head += "\r\n";
    long long fixed = head.size();
    for (int r = 1; r <= kRows; ++r)
        fixed += 12 + Header(QByteArray::number(r).constData()).size() + kCols * NewCell().size() + 2;
    long long left = size - fixed;
    QByteArray file = head;
    for (int r = 1; r <= kRows; ++r) {
        file += "|row|20|row|" + Header(QByteArray::number(r).constData());
        for (int c = 1; c <= kCols; ++c) {
            const long long length = std::min<long long>(left, kMaxCellTextLength);
            left -= length;
            // Weights 200 and 800 both have three digits, so firstWeight never changes the file's
            // size.
            file += NewCell(QByteArray(length, 'x').constData(), 0, r == 1 && c == 1 ? firstWeight : 200);
        }
        file += "\r\n";
    }
    // left reaching 0 shows that the texts absorbed exactly the bytes the records left.
    EXPECT_EQ(left, 0);
    EXPECT_EQ(file.size(), size);
    if (shortLastHeight) {
        const qsizetype at = file.lastIndexOf("|*|20|*|`");
        // The 9-byte "|*|20|*|`" becomes the 8-byte "|*|2|*|`", so the file on disk is one byte
        // short of size. Writing it back as 20 restores size.
        file.replace(at, 9, "|*|2|*|`");
    }
    return file;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An ASSERT in this helper returns only from the helper, so the calling test carries on after
    // a failed write.
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST_F(TableEditorTest, ATableAtTheLimitOpensIsEditedAndClosed)
{
    const QByteArray atLimit = TableOfSize(kMaxTableFileBytes);
    WriteFile(editor->FilePath, atLimit);
    editor->Mode = QStringLiteral("Modify");
    editor->Start();
    EXPECT_TRUE(dialogs.shown.empty());
    // There are 70 body rows plus the header row, and 63 body columns plus the header column.
    EXPECT_EQ(Grid().GetRowCount(), 71);
    EXPECT_EQ(Grid().GetColumnCount(), 64);
    ClickCell(1, 1);
    // Bold turns the clicked cell's 200 into 800. The weight has the same length, so the file
    // written is still exactly at the limit.
    editor->OnBold();
    EXPECT_EQ(Close(), TableOfSize(kMaxTableFileBytes, false, 800));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(TableEditorTest, ATableEditedPastTheLimitLeavesWithItsFileAsItWas)
{
    const QByteArray atLimit = TableOfSize(kMaxTableFileBytes);
    WriteFile(editor->FilePath, atLimit);
    editor->Mode = QStringLiteral("Modify");
    editor->Start();
    editor->show();
    // The last cell is empty: one letter more passes the limit.
    ASSERT_EQ(Grid().GetItemText(70, 63), QString());
    // The texts fill cells in order, so the last cell is empty, and one letter there makes the
    // written file one byte over.
    ASSERT_TRUE(Grid().ApplyCellText(70, 63, QStringLiteral("y")));
    // OK answers the save failure and No to leaving keeps the editor open. The pair below uses Yes
    // to leave without saving.
    dialogs.answers = {IDOK, IDNO};
    editor->reject();
    EXPECT_TRUE(editor->isVisible());
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Unable to save grid list"));
    EXPECT_EQ(dialogs.shown[1].buttons, MB_YESNO);
    // Made too large another way, the user leaves: the file stays as it was.
    ASSERT_TRUE(Grid().ApplyCellText(70, 63, QString()));
    ASSERT_TRUE(Grid().ApplyCellText(70, 62, QStringLiteral("y")));
    dialogs.answers = {IDOK, IDYES};
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(dialogs.shown.size(), 4u);
    // Leaving after a failed save leaves the file as it stood before editing.
    EXPECT_EQ(ReadAll(editor->FilePath), atLimit);
}

TEST_F(TableEditorTest, ATableOnePastTheLimitIsRefusedAtOpen)
{
    // On disk this file is exactly at the limit, but written again it would be one byte over. The
    // refusal therefore goes by the size it would be written at, not the size it has.
    const QByteArray past = TableOfSize(kMaxTableFileBytes + 1, true);
    ASSERT_EQ(past.size(), kMaxTableFileBytes);
    const QString tooLarge = QStringLiteral("此表格过大，无法编辑：再次保存将超过表格文件允许的16 MB。表格项保持原样。");
    WriteFile(editor->FilePath, past);
    editor->Mode = QStringLiteral("Modify");
    // The editor does not open: exec() returns at once, before any event is served.
    bool sawWindow = false;
    // The timer fires only when events are served. exec returns at once, so this runs in the
    // processEvents call below, finds the window hidden, and closes it with a path that writes
    // nothing.
    QTimer::singleShot(0, editor.get(), [&] {
        sawWindow = editor->isVisible();
        editor->FilePath = QStringLiteral("C:\\");
        editor->done(QDialog::Accepted);
    });
    EXPECT_EQ(editor->exec(), QDialog::Rejected);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sawWindow);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, tooLarge);
    // The refused file is left byte for byte as it was.
    EXPECT_EQ(ReadAll(dir.filePath(QStringLiteral("表格1.tbe"))), past);

    // Opened from within the editor, the table shown stays.
    CPhotoTable other(&dialogs);
    // A second editor with its own file opens the large table through OnOpen, the file dialog
    // answered from fileAnswers. The refusal leaves its own 5 x 5 table in place.
    other.SetDocumentsFolder(documents.path());
    other.FilePath = dir.filePath(QStringLiteral("other.tbe"));
    other.Start();
    dialogs.fileAnswers.push_back(dir.filePath(QStringLiteral("表格1.tbe")));
    other.OnOpen();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text, tooLarge);
    EXPECT_EQ(other.Grid()->GetRowCount(), 5);
    EXPECT_EQ(other.Grid()->GetColumnCount(), 5);
    // The same file one byte shorter in writing opens.
    WriteFile(dir.filePath(QStringLiteral("fits.tbe")), TableOfSize(kMaxTableFileBytes, true));
    dialogs.fileAnswers.push_back(dir.filePath(QStringLiteral("fits.tbe")));
    other.OnOpen();
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(other.Grid()->GetRowCount(), 71);
    // This path lets reject close the editor without writing.
    other.FilePath = QStringLiteral("C:\\");
    other.reject();
}

TEST_F(TableEditorTest, OpenAndSaveInTheTableFolder)
{
    editor->Start();
    const QString folder = documents.filePath(QStringLiteral("table"));
    // Save makes the folder and proposes the first free name.
    dialogs.fileAnswers.push_back(folder + QStringLiteral("/table1.tbe"));
    // The folder is created under the documents folder, and the first free name proposed is
    // table1.tbe.
    editor->Title = QStringLiteral("saved");
    editor->OnSave();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].folder, folder);
    EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("table1.tbe"));
    EXPECT_EQ(dialogs.fileRequests[0].filters,
              (QStringList{QStringLiteral("Data Files (*.tbe)"), QStringLiteral("All Files (*.*)")}));
    EXPECT_TRUE(ReadAll(folder + QStringLiteral("/table1.tbe")).startsWith("|t|saved|t|0|t|"));

    // A nullopt answer cancels the dialog. table1.tbe now exists, so the next proposal is
    // table2.tbe.
    dialogs.fileAnswers.push_back(std::nullopt);
    editor->OnSave();
    EXPECT_EQ(dialogs.fileRequests.back().fileName, QStringLiteral("table2.tbe"));

    // Open reads only files whose extension holds "tbe".
    QFile::copy(folder + QStringLiteral("/table1.tbe"), folder + QStringLiteral("/copy.txt"));
    // copy.txt holds a valid table, but its extension lacks "tbe", so Open reads nothing and Title
    // stays empty.
    editor->Title = QString();
    dialogs.fileAnswers.push_back(folder + QStringLiteral("/copy.txt"));
    editor->OnOpen();
    EXPECT_EQ(editor->Title, QString());
    EXPECT_EQ(dialogs.fileRequests.back().fileName, QStringLiteral("table.tbe"));
    dialogs.fileAnswers.push_back(folder + QStringLiteral("/table1.tbe"));
    editor->OnOpen();
    EXPECT_EQ(editor->Title, QStringLiteral("saved"));
}

TEST_F(TableEditorTest, AClickOnTheGridReachesTheEditor)
{
    editor->Start();
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    QPoint origin;
    ASSERT_TRUE(Grid().GetCellOrigin(3, 2, &origin));
    // A real click on the viewport goes through the grid's own handling to the editor's
    // OnGridClick.
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, origin + QPoint(10, 5));
    EXPECT_EQ(std::pair(editor->ClickedCell.row, editor->ClickedCell.col), std::pair(3, 2));
    // ClickedCell also takes the clicked cell's format, here the new-cell format.
    EXPECT_EQ(editor->ClickedCell.format, 32789u);
    // A cell still open for editing is written with what was typed.
    Grid().OnEditCell(1, 1, QPoint(), EditStart::Mouse());
    // Closing with an edit still open writes the typed text, not the cell's earlier empty text.
    ASSERT_NE(Grid().InPlaceEdit(), nullptr);
    Grid().InPlaceEdit()->setText(QStringLiteral("typed"));
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(ReadAll(editor->FilePath).contains("|*|typed|*|"));
}

// ---- the settings dialog ---------------------------------------------------------------

// The spread of grey levels over a picture, and its most coloured pixel.
int Contrast(const QImage& image)
{
    // Grey levels run from 0 to 255, so the result is 0 for a flat picture and up to 255.
    int low = 255, high = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            low = std::min(low, grey);
            high = std::max(high, grey);
        }
    }
    return high - low;
}
// A pixel's colourfulness is its largest channel minus its smallest, which is 0 for any grey.
int MostColour(const QImage& image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            most = std::max(most, std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}));
        }
    }
    return most;
}

TEST(TableSettings, StyleButtonsLookDisabledWhileTheTitleIsOff)
{
    UiTexts().SetBuiltinTexts();
    ScriptedDialogs dialogs;
    // The buttons are checked with their styles both off and on, so the greyed look does not
    // depend on the pressed state.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "style on" : "style off");
        CPhotoTableSet set(&dialogs);
        set.Bold = set.Italic = set.Underline = on;
        set.Start();
        set.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&set));
        for (const char* id : {"1176", "1177", "1178"}) {
            auto* button = set.findChild<CControlButton*>(QString::fromLatin1(id));
            ASSERT_FALSE(button->isEnabled()) << id;
        }
        std::vector<QImage> disabled;
        for (const char* id : {"1176", "1177", "1178"})
            disabled.push_back(set.findChild<CControlButton*>(QString::fromLatin1(id))->grab().toImage());
        // The title box enables the three buttons. Each enabled image must differ from its
        // disabled one, be clearly less contrasted, and be nearly colourless.
        set.findChild<QCheckBox*>(QStringLiteral("1019"))->click();
        for (int i = 0; i < 3; ++i) {
            const char* id = std::array{"1176", "1177", "1178"}[std::size_t(i)];
            auto* button = set.findChild<CControlButton*>(QString::fromLatin1(id));
            ASSERT_TRUE(button->isEnabled()) << id;
            const QImage enabled = button->grab().toImage();
            EXPECT_NE(disabled[std::size_t(i)], enabled) << id;
            // Greyed: paler than the enabled look, and without its colour.
            EXPECT_LT(Contrast(disabled[std::size_t(i)]), Contrast(enabled) * 3 / 4) << id;
            EXPECT_LE(MostColour(disabled[std::size_t(i)]), 24) << id;
        }
    }
}

TEST(TableSettings, TitleControlsFollowTheCheckBox)
{
    UiTexts().SetBuiltinTexts();
    ScriptedDialogs dialogs;
    CPhotoTableSet set(&dialogs);
    set.Start();
    EXPECT_EQ(set.windowTitle(), QStringLiteral("单元格设置"));
    auto* box = set.findChild<QCheckBox*>(QStringLiteral("1019"));
    EXPECT_FALSE(box->isChecked());
    // Each of these controls is disabled until the title box is ticked. The grid colour list 1149
    // is enabled either way.
    for (const char* id : {"1148", "1173", "1174", "1175", "1165", "1176", "1177", "1178"})
        EXPECT_FALSE(set.findChild<QWidget*>(QString::fromLatin1(id))->isEnabled()) << id;
    EXPECT_TRUE(set.findChild<QWidget*>(QStringLiteral("1149"))->isEnabled());
    box->click();
    for (const char* id : {"1148", "1173", "1174", "1175", "1165", "1176", "1177", "1178"})
        EXPECT_TRUE(set.findChild<QWidget*>(QString::fromLatin1(id))->isEnabled()) << id;
    // The defaults as the lists show them.
    EXPECT_EQ(set.findChild<QComboBox*>(QStringLiteral("1149"))->currentText(), QStringLiteral("红色"));
    EXPECT_EQ(set.findChild<QComboBox*>(QStringLiteral("1150"))->currentText(), QStringLiteral("空(黑色)"));
    EXPECT_EQ(set.findChild<QComboBox*>(QStringLiteral("1164"))->currentText(), QStringLiteral("居　中"));
    EXPECT_EQ(set.findChild<QComboBox*>(QStringLiteral("1174"))->currentText(), QStringLiteral("13"));
    // The title colour list holds 3 entries, with no black one.
    EXPECT_EQ(set.findChild<QComboBox*>(QStringLiteral("1175"))->count(), 3); // no black entry
}

TEST(TableSettings, UnknownNamesAndStyles)
{
    UiTexts().SetBuiltinTexts();
    ScriptedDialogs dialogs;
    CPhotoTableSet set(&dialogs);
    set.GridColour = QStringLiteral("Purple");
    set.TitleColour = QStringLiteral("Purple");
    set.TableAlign = QStringLiteral("middle");
    set.TitleAlign = QStringLiteral("2");
    set.Bold = true;
    set.Start();
    auto* bold = set.findChild<CControlButton*>(QStringLiteral("1176"));
    auto* italic = set.findChild<CControlButton*>(QStringLiteral("1177"));
    // A style that is on shows its pressed look throughout.
    EXPECT_EQ(bold->NormalBitmap().toImage(), bold->PressedBitmap().toImage());
    // Italic is off, so its normal and pressed images differ.
    EXPECT_NE(italic->NormalBitmap().toImage(), italic->PressedBitmap().toImage());
    set.findChild<QCheckBox*>(QStringLiteral("1019"))->click();
    // Ticking the title and clicking italic and bold turns italic on and bold off.
    italic->click();
    bold->click();
    set.accept();
    EXPECT_EQ(set.result(), QDialog::Accepted);
    // A colour not in a list: its first entry; an alignment not in a list: nothing.
    EXPECT_EQ(set.GridColour, QStringLiteral("红色"));
    // Accept writes the lists back as names: both unknown colours become the first entry, and both
    // unknown alignments come back empty.
    EXPECT_EQ(set.TitleColour, QStringLiteral("红色"));
    EXPECT_EQ(set.TableAlign, QString());
    EXPECT_EQ(set.TitleAlign, QString());
    EXPECT_TRUE(set.ShowTitle);
    EXPECT_TRUE(set.Italic);
    EXPECT_FALSE(set.Bold);
    EXPECT_EQ(italic->NormalBitmap().toImage(), italic->PressedBitmap().toImage());
}

TEST(TableSettings, ATitleTheFileCannotHoldIsRefused)
{
    UiTexts().SetBuiltinTexts();
    // A title holding a file mark is refused. For example, "Tx|t" between the title's "|t|"
    // separators gives "|t|Tx|t|t|", an extra "|t|".
    for (const QString& title : {QStringLiteral("a|t|b"), QStringLiteral("a`b"), QStringLiteral("😀"), QStringLiteral("Tx|t")}) {
        ScriptedDialogs dialogs;
        CPhotoTableSet set(&dialogs);
        set.Title = QStringLiteral("kept");
        set.Start();
        set.findChild<QLineEdit*>(QStringLiteral("1148"))->setText(title);
        set.accept();
        // A refused title keeps the dialog from accepting, leaves Title as "kept" and shows one
        // message.
        EXPECT_NE(set.result(), QDialog::Accepted) << title.toStdString();
        EXPECT_EQ(set.Title, QStringLiteral("kept"));
        EXPECT_EQ(dialogs.shown.size(), 1u);
    }
}

TEST_F(TableEditorTest, SettingsRoundTheirNamesIntoValues)
{
    editor->Start();
    // The settings dialog gets the names of the editor's values.
    editor->TableAlign = 3;
    // The editor hands its numeric alignments to the dialog as list names: table 3 shows as
    // right-aligned and title "1" as left-aligned.
    editor->TitleAlign = QStringLiteral("1");
    QString shownTable, shownTitle;
    editor->RunSettings = [&](CPhotoTableSet& set) {
        set.Start();
        shownTable = set.TableAlign;
        shownTitle = set.TitleAlign;
        set.findChild<QComboBox*>(QStringLiteral("1149"))->setCurrentText(QStringLiteral("绿色"));
        set.findChild<QComboBox*>(QStringLiteral("1150"))->setCurrentText(QStringLiteral("绿色"));
        set.accept();
        return set.result();
    };
    editor->OnCellSettings();
    EXPECT_EQ(shownTable, QStringLiteral("右对齐"));
    EXPECT_EQ(shownTitle, QStringLiteral("左对齐"));
    // The grid colour name from list 1149 becomes the value 65280, and the same name in list 1150
    // becomes that background for body cells.
    EXPECT_EQ(Grid().GridLineColor, ColorRef(65280));
    GRIDITEM item;
    item.row = 4;
    item.col = 4;
    item.mask = GVIF_BKCLR;
    Grid().GetItem(item);
    EXPECT_EQ(item.backColor, ColorRef(65280));
    // Cells the editor makes later take the background by its name too.
    editor->OnInsertColumn();
    // A column inserted later takes the chosen background too, not the new-cell default.
    item.col = 5;
    Grid().GetItem(item);
    EXPECT_EQ(item.backColor, ColorRef(65280));
    // Cancel takes nothing.
    editor->RunSettings = [](CPhotoTableSet&) { return int(QDialog::Rejected); };
    // With a rejected dialog, even a changed GridColour name is not applied, so the line colour
    // stays 65280.
    editor->GridColour = QStringLiteral("红色");
    editor->OnCellSettings();
    EXPECT_EQ(Grid().GridLineColor, ColorRef(65280));
}

} // namespace
} // namespace korva
