/*
 * Tests the table body format that a grid writes after a file's title line and reads back from it.
 * GridData::SaveBytes and Save write a colour line, one line per row of tagged cell records and an
 * optional merge section. ReadTableBody parses such bytes into a TableBody of rows, cells and
 * merge ranges, and GridData::LoadBytes, Load and LoadBody rebuild a grid from them. Fill3x3
 * builds the fixture whose exact serialization is k3x3Body. Failures are checked through
 * ScriptedDialogs, which records each message shown, and by confirming a refused operation leaves
 * the grid saving k3x3Body.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/nonregularfiles.h"

#include "content/table/griddata.h"
#include "content/table/tablebody.h"
#include "content/table/tablefile.h"
#include "gridtestkit.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "texts/readfailure.h"

namespace korva {
namespace {

using gridtest::MergeProblems;

// Code-page-936 bytes of the texts the fixtures use.
#define SONG "\xCB\xCE\xCC\xE5" // 宋体
#define HEI "\xBA\xDA\xCC\xE5"  // 黑体
#define JIA "\xBC\xD7"          // 甲
#define YIBING "\xD2\xD2\xB1\xFB" // 乙丙

// QByteArray(const char*) stops at the first NUL byte, so these literals must not contain one.
QByteArray Bytes(const char* s)
{
    return QByteArray(s);
}

// A 3 x 3 grid with sizes 20/21/22 by 50/60/70, red grid lines, headers in the first
// row and column, one bold italic underlined cell and one coloured cell.
void Fill3x3(GridData& grid)
{
    // An ASSERT failing here returns only from Fill3x3, not from the calling test, which then goes
    // on with a partly filled grid.
    ASSERT_TRUE(grid.SetRowCount(3));
    ASSERT_TRUE(grid.SetColumnCount(3));
    for (int i = 0; i < 3; ++i) {
        grid.SetRowHeight(i, 20 + i);
        grid.SetColumnWidth(i, 50 + 10 * i);
    }
    // This value becomes the first body line, "|clr|255|clr|".
    grid.GridLineColor = 255;
    const QString texts[3][3] = {{"", "A", "B"}, {"1", "甲", "x"}, {"2", "", "乙丙"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            GRIDITEM item;
            item.row = r;
            item.col = c;
            // The mask names every field set below, so SetItem applies them all; lfItalic and
            // lfUnderline keep their defaults unless set, and those defaults are written as 0.
            item.mask = GVIF_TEXT | GVIF_FONT | GVIF_FGCLR | GVIF_BKCLR | GVIF_FORMAT;
            item.text = texts[r][c];
            item.font.lfHeight = 13;
            item.font.lfWeight = 200;
            item.font.lfFaceName = QStringLiteral("宋体");
            item.textColor = 255;
            item.backColor = 0;
            // Header cells in row 0 and column 0 get 32813 and inner cells 32789; the value is
            // written as the ninth field of each record.
            item.format = (r == 0 || c == 0) ? 32813 : 32789;
            if (r == 1 && c == 1) {
                item.font.lfFaceName = QStringLiteral("黑体");
                item.font.lfHeight = 16;
                item.font.lfWeight = 800;
                item.font.lfItalic = 1;
                item.font.lfUnderline = 1;
            }
            if (r == 2 && c == 2) {
                item.textColor = 65280;
                item.backColor = 65535;
            }
            ASSERT_TRUE(grid.SetItem(item));
        }
    }
}

// Layout: the colour line, then one CRLF-ended line per row that starts with "|row|height|row|".
// Each cell of the first row is preceded by "|col|width|col|". A record holds text, face, height,
// weight, italic, underline, text colour, back colour, format, column width and row height,
// separated by "|*|" and closed by a backquote. For example, cell (1,1) is JIA, HEI, 16, 800, 1,
// 1, 255, 0, 32789, 60, 21. There is no title line.
const QByteArray k3x3Body = Bytes(
    "|clr|255|clr|\r\n"
    "|row|20|row|"
    "|col|50|col||*||*|" SONG "|*|13|*|200|*|0|*|0|*|255|*|0|*|32813|*|50|*|20|*|`"
    "|col|60|col||*|A|*|" SONG "|*|13|*|200|*|0|*|0|*|255|*|0|*|32813|*|60|*|20|*|`"
    "|col|70|col||*|B|*|" SONG "|*|13|*|200|*|0|*|0|*|255|*|0|*|32813|*|70|*|20|*|`\r\n"
    "|row|21|row|"
    "|*|1|*|" SONG "|*|13|*|200|*|0|*|0|*|255|*|0|*|32813|*|50|*|21|*|`"
    "|*|" JIA "|*|" HEI "|*|16|*|800|*|1|*|1|*|255|*|0|*|32789|*|60|*|21|*|`"
    "|*|x|*|" SONG "|*|13|*|200|*|0|*|0|*|255|*|0|*|32789|*|70|*|21|*|`\r\n"
    "|row|22|row|"
    "|*|2|*|" SONG "|*|13|*|200|*|0|*|0|*|255|*|0|*|32813|*|50|*|22|*|`"
    "|*||*|" SONG "|*|13|*|200|*|0|*|0|*|255|*|0|*|32789|*|60|*|22|*|`"
    "|*|" YIBING "|*|" SONG "|*|13|*|200|*|0|*|0|*|65280|*|65535|*|32789|*|70|*|22|*|`\r\n");

// The merge section is "|mc|count|mc|" and a line of ranges, each four numbers joined by "*" and
// closed by "|md|", with no line end after it. MergeCells(1, 1, 2, 2) gives "1*1*2*2".
const QByteArray kBlockTail = Bytes("|mc|1|mc|\r\n1*1*2*2|md|");

TEST(TableBodySave, ThreeByThreeGridWithAndWithoutABlock)
{
    GridData grid;
    Fill3x3(grid);
    EXPECT_EQ(grid.SaveBytes().value(), k3x3Body);

    // Merging leaves every cell record unchanged, so the bytes before the tail still equal
    // k3x3Body.
    ASSERT_TRUE(grid.MergeCells(1, 1, 2, 2));
    EXPECT_EQ(grid.SaveBytes().value(), k3x3Body + kBlockTail);

    // The stream form writes the same bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(grid.Save(buffer));
    EXPECT_EQ(buffer.data(), k3x3Body + kBlockTail);
}

// A 1 x 1 grid that is only sized shows what the default cell serializes to.
TEST(TableBodySave, ACellWithoutOwnValuesWritesItsDefaults)
{
    // Default colours stay "default" (CLR_DEFAULT as a signed number); the font and
    // format are the default cell's.
    GridData grid;
    ASSERT_TRUE(grid.SetRowCount(1));
    ASSERT_TRUE(grid.SetColumnCount(1));
    grid.SetRowHeight(0, 20);
    grid.SetColumnWidth(0, 30);
    EXPECT_EQ(grid.SaveBytes().value(),
              Bytes("|clr|12632256|clr|\r\n"
                    "|row|20|row||col|30|col||*||*|" SONG
                    "|*|-12|*|400|*|0|*|0|*|-16777216|*|-16777216|*|34852|*|30|*|20|*|`\r\n"));
}

// The file already holds a title line, and the expected contents show that Save(path) keeps it and
// writes the body after it.
TEST(TableBodySave, AppendsToTheFileAfterItsTitleLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tbe"));
    QFile title(path);
    ASSERT_TRUE(title.open(QIODevice::WriteOnly));
    title.write("|t|T|t|1|t|\r\n");
    title.close();

    GridData grid;
    Fill3x3(grid);
    ASSERT_TRUE(grid.Save(path));
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("|t|T|t|1|t|\r\n") + k3x3Body);
}

// A path in a folder that does not exist cannot be opened, so exactly one dialog is shown, with
// OpenFailedText for that path.
TEST(TableBodySave, FailuresAreToldAndReportFalse)
{
    ScriptedDialogs dialogs;
    GridData grid;
    grid.SetDialogs(&dialogs);
    Fill3x3(grid);
    EXPECT_FALSE(grid.Save(QStringLiteral("/nonexistent-folder/t.tbe")));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, OpenFailedText(QStringLiteral("/nonexistent-folder/t.tbe")));

    // A body past the file limit is not written.
    GridData big;
    big.SetDialogs(&dialogs);
    // 42 x 100 cells of kMaxCellTextLength characters each push the body past the file limit,
    // although the row and column counts are small.
    ASSERT_TRUE(big.SetRowCount(42));
    ASSERT_TRUE(big.SetColumnCount(100));
    const QString text(kMaxCellTextLength, QLatin1Char('x'));
    for (int r = 0; r < 42; ++r)
        for (int c = 0; c < 100; ++c)
            big.SetItemText(r, c, text);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_FALSE(big.Save(buffer));
    EXPECT_TRUE(buffer.data().isEmpty());
    EXPECT_EQ(dialogs.shown.back().text, QStringLiteral("Unable to save grid list"));
}

// ---- reading ------------------------------------------------------------------------

TEST(TableBodyRead, TagsAreFoundOnCharacterBoundaries)
{
    // 乣 is 81 60 and 亅 is 81 7C: their second bytes are "`" and "|".
    const QByteArray file = Bytes("title\n|clr|65280|clr|\n"
                                  "|row|16|row||col|40|col||*|\x81\x60\x81\x7C*|*|F|*|12|*|400|*|1|*|0|*|255|*|0|*|"
                                  "37|*|40|*|16|*|`\n");
    // The first line, "title", is skipped. The bytes 0x60 and 0x7C are second bytes of double-byte
    // characters. A bytewise scan would split the record at the backquote, or read 0x7C with the
    // following "*|" as a separator. Scanning by characters keeps the text whole, including its
    // trailing "*".
    const TableBody body = ReadTableBody(file);
    // gridColor comes from the clr tag, colTag from the col tag and the row height from the row
    // tag; italic is the fifth field.
    EXPECT_EQ(body.gridColor, 65280u);
    ASSERT_EQ(body.rows.size(), 1u);
    ASSERT_EQ(body.rows[0].cells.size(), 1u);
    const TableCellRecord& cell = body.rows[0].cells[0];
    EXPECT_EQ(cell.text, QStringLiteral("乣亅*"));
    EXPECT_EQ(cell.face, QStringLiteral("F"));
    EXPECT_EQ(cell.italic, 1);
    EXPECT_EQ(cell.format, 37u);
    EXPECT_EQ(cell.colTag, 40);
    EXPECT_EQ(body.rows[0].height, 16);
}

TEST(TableBodyRead, LinesSplitAsTheFileSays)
{
    // cellsPerRow and firstTexts give, per row read, its record count and its first record's text;
    // merges gives the ranges expected, in order.
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<int> cellsPerRow;
        std::vector<QString> firstTexts;
        std::vector<MERGERANGE> merges;
    };
    // In the backquote case, "a`b" yields two records, and the first, "|*|a", has no closing
    // "|*|", so its text reads empty. In the mc case, the second row line opens the merge section
    // with count 2. The next line gives both ranges, and the row line after them is not read as a
    // row.
    const Case cases[] = {
        {"LF line ends", "t\n|clr|1|clr|\n|row|5|row||*|a|*|`|*|b|*|`\n|row|6|row||*|c|*|`\n", {2, 1}, {"a", "c"}, {}},
        {"a backquote in a text splits its record", "t\r\n|clr|1|clr|\r\n|row|5|row||*|a`b|*|`\r\n", {2}, {""}, {}},
        {"text after the last backquote is no record", "t\r\n|clr|1|clr|\r\n|row|5|row||*|a|*|`|*|b|*|\r\n", {1}, {"a"}, {}},
        {"|mc| in a row line starts the merge section", "t\n|clr|1|clr|\n|row|5|row||*|a|*|`\n|row|5|row||*||mc|2|mc|*|`\n1*1*2*2|md|0*1*0*2|md|\n|row|5|row|`\n",
         {1}, {"a"}, {{1, 1, 2, 2}, {0, 1, 0, 2}}},
        {"the merge line needs no line end; count limits it", "t\n|clr|1|clr|\n|row|5|row||*|a|*|`\n|mc|1|mc|\n1*2*3*4|md|5*6*7*8|md|",
         {1}, {"a"}, {{1, 2, 3, 4}}},
        {"a count beyond the ranges reads what is there", "t\n|clr|1|clr|\n|mc|9|mc|\n1*2*3*4|md|", {}, {}, {{1, 2, 3, 4}}},
        {"missing parts of a range read 0", "t\n|clr|1|clr|\n|mc|1|mc|\n1*2|md|", {}, {}, {{1, 2, 0, 0}}},
        {"missing tags give empty values", "t\n|clr|1|clr|\n|row|5|row||*|a`\n", {1}, {""}, {}},
        {"no title line, no body", "", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TableBody body = ReadTableBody(c.file);
        // ASSERT here keeps the indexing into cellsPerRow in range; firstTexts is compared only
        // for rows that have at least one record.
        ASSERT_EQ(body.rows.size(), c.cellsPerRow.size());
        for (std::size_t i = 0; i < body.rows.size(); ++i) {
            EXPECT_EQ(int(body.rows[i].cells.size()), c.cellsPerRow[i]);
            if (!body.rows[i].cells.empty()) {
                EXPECT_EQ(body.rows[i].cells[0].text, c.firstTexts[i]);
            }
        }
        EXPECT_EQ(body.merges, c.merges);
    }
}

TEST(TableBodyRead, ReadingStopsPastWhatAnyTableHolds)
{
    // 100000 backquotes are 100000 empty records. Reading stops at kMaxGridColumns cells, sets
    // overLimit and does not reach the second row line.
    const TableBody wide = ReadTableBody("t\n|clr|0|clr|\n|row|1|row|" + QByteArray(100000, '`') + "\n|row|1|row|`\n");
    EXPECT_TRUE(wide.overLimit);
    ASSERT_EQ(wide.rows.size(), 1u);
    EXPECT_EQ(std::ssize(wide.rows[0].cells), kMaxGridColumns);
    // kMaxGridRows + 1 blank lines after the colour line are enough to set overLimit.
    QByteArray tall = "t\n|clr|0|clr|\n";
    for (int i = 0; i <= kMaxGridRows; ++i)
        tall += "\n";
    EXPECT_TRUE(ReadTableBody(tall).overLimit);
    // k3x3Body has no title line, so its colour line is taken as the title; the body is still
    // within the limits.
    EXPECT_FALSE(ReadTableBody(k3x3Body).overLimit);
}

TEST(TableBodyRead, NumbersReadAsTheCLibraryDoes)
{
    // Leading spaces and a sign are accepted and reading stops at the first non-digit. Text with
    // no digits gives 0, and values outside the int range saturate at INT_MAX or INT_MIN.
    const std::pair<const char*, int> cases[] = {
        {"", 0}, {"12", 12}, {" -7x", -7}, {"+3", 3}, {"abc", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(TableNumber(QByteArray(text)), value) << text;
}

// ---- Load into the grid -----------------------------------------------------------

TEST(TableBodyLoad, WhatSaveWroteComesBack)
{
    // The source has a merged block and fixed header rows and columns, so the round trip covers
    // merges and fixed counts as well as cell fields.
    GridData source;
    Fill3x3(source);
    ASSERT_TRUE(source.MergeCells(1, 1, 2, 2));
    // As the editor keeps it: one header row and column, in the default colours.
    ASSERT_TRUE(source.SetFixedRowCount(1));
    ASSERT_TRUE(source.SetFixedColumnCount(1));
    GridData grid;
    // SaveBytes writes only the body, while LoadBytes expects a title line first, so a title is
    // prepended.
    ASSERT_TRUE(grid.LoadBytes("title\r\n" + source.SaveBytes().value()));
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetColumnCount(), 3);
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    EXPECT_EQ(grid.GetFixedColumnCount(), 1);
    EXPECT_EQ(grid.GridLineColor, 255u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(grid.GetRowHeight(i), 20 + i);
        EXPECT_EQ(grid.GetColumnWidth(i), 50 + 10 * i);
    }
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            GRIDITEM a, b;
            a.row = b.row = r;
            a.col = b.col = c;
            // Only font and format are requested, so GetItem fills just those fields for the
            // comparison.
            a.mask = b.mask = GVIF_FONT | GVIF_FORMAT;
            source.GetItem(a);
            grid.GetItem(b);
            EXPECT_EQ(grid.GetItemText(r, c), source.GetItemText(r, c));
            EXPECT_EQ(b.font.lfFaceName, a.font.lfFaceName);
            EXPECT_EQ(b.font.lfHeight, a.font.lfHeight);
            EXPECT_EQ(b.font.lfWeight, a.font.lfWeight);
            EXPECT_EQ(b.font.lfItalic, a.font.lfItalic);
            EXPECT_EQ(b.font.lfUnderline, a.font.lfUnderline);
            EXPECT_EQ(b.format, a.format);
        }
    }
    EXPECT_EQ(grid.GetCell(2, 2)->GetTextColor(), 65280u);
    EXPECT_EQ(grid.GetCell(2, 2)->GetBackColor(), 65535u);
    // Fill3x3 gave cell (0,1) back colour 0, yet it reads back as CLR_DEFAULT once the first row
    // is fixed.
    EXPECT_EQ(grid.GetCell(0, 1)->GetBackColor(), CLR_DEFAULT);
    EXPECT_EQ(grid.MergeRanges(), (std::vector<MERGERANGE>{{1, 1, 2, 2}}));
    // The top-left cell of the merged block keeps the text of cell (1,1), and MergeProblems
    // reports nothing amiss.
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("甲"));
    EXPECT_EQ(MergeProblems(grid), "");
    // And written again, the same bytes.
    EXPECT_EQ(grid.SaveBytes().value(), source.SaveBytes().value());
}

TEST(TableBodyLoad, ColumnsComeFromTheFirstRow)
{
    // Row 1 has one record more than row 0, row 2 one less.
    GridData grid;
    // Row 0 has two records, so the grid gets two columns with widths 30 and 31 from its col tags.
    // Row 1's third record has no column and is dropped.
    ASSERT_TRUE(grid.LoadBytes("t\n|clr|0|clr|\n"
                               "|row|10|row||col|30|col||*|a|*|`|col|31|col||*|b|*|`\n"
                               "|row|11|row||*|c|*|`|*|d|*|`|*|extra|*|`\n"
                               "|row|12|row||*|e|*|`\n"));
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetColumnCount(), 2);
    EXPECT_EQ(grid.GetColumnWidth(0), 30);
    EXPECT_EQ(grid.GetColumnWidth(1), 31);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("d"));
    EXPECT_EQ(grid.GetItemText(2, 0), QStringLiteral("e"));
    EXPECT_EQ(grid.GetItemText(2, 1), QString());
    // The missing cell keeps a new cell's values.
    EXPECT_EQ(grid.GetCell(2, 1)->GetTextColor(), CLR_DEFAULT);
}

// The three files give no rows, a row with no records, and one row with one record; each still
// loads with at least one row and column.
TEST(TableBodyLoad, AlwaysEndsWithOneFixedRowAndColumn)
{
    for (const char* file : {"t\n|clr|0|clr|\n", "t\n|clr|0|clr|\n|row|5|row|\n", "t\n|clr|0|clr|\n|row|5|row||*|a|*|`\n"}) {
        GridData grid;
        ASSERT_TRUE(grid.LoadBytes(file)) << file;
        EXPECT_GE(grid.GetRowCount(), 1) << file;
        EXPECT_GE(grid.GetColumnCount(), 1) << file;
        EXPECT_EQ(grid.GetFixedRowCount(), 1) << file;
        EXPECT_EQ(grid.GetFixedColumnCount(), 1) << file;
    }
}

TEST(TableBodyLoad, LongRowsAreReadWhole)
{
    // A row line far beyond any fixed line buffer stays one row.
    const QByteArray text(20000, 'x');
    GridData grid;
    // The 20000-character text sits in cell (0,1), and the row after it must still be read as its
    // own row.
    ASSERT_TRUE(grid.LoadBytes("t\n|clr|0|clr|\n|row|5|row||*|a|*|`|*|" + text + "|*|`\n|row|6|row||*|b|*|`|*|c|*|`\n"));
    EXPECT_EQ(grid.GetRowCount(), 2);
    EXPECT_EQ(grid.GetItemText(0, 1).size(), 20000);
    EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("c"));
}

TEST(TableBodyLoad, BlocksThatDoNotFitAreLeftOutAndTheNewerWins)
{
    GridData grid;
    // The grid is 3 rows by 4 columns. Of the six ranges, only the fifth {1,1,2,2} and the sixth
    // {2,2,2,3} fit. They share cell (2,2), so the fifth is dropped whole, and the text "k" of
    // cell (2,2) survives.
    ASSERT_TRUE(grid.LoadBytes("t\n|clr|0|clr|\n"
                               "|row|5|row||*|a|*|`|*|b|*|`|*|c|*|`|*|d|*|`\n"
                               "|row|5|row||*|e|*|`|*|f|*|`|*|g|*|`|*|h|*|`\n"
                               "|row|5|row||*|i|*|`|*|j|*|`|*|k|*|`|*|l|*|`\n"
                               "|mc|6|mc|\n"
                               "1*1*9*1|md|2*2*1*1|md|1*1*1*1|md|-1*0*1*1|md|1*1*2*2|md|2*2*2*3|md|"));
    // Outside the grid, inverted, one cell, negative: left out. The last block takes
    // over the cell it shares with the one before, which is split whole.
    EXPECT_EQ(grid.MergeRanges(), (std::vector<MERGERANGE>{{2, 2, 2, 3}}));
    EXPECT_EQ(MergeProblems(grid), "");
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("k"));
}

TEST(TableBodyLoad, BeyondTheLimitsTheGridStaysAsItWas)
{
    // rows builds a file with a title, a colour line and count copies of one row line.
    auto rows = [](int count, const QByteArray& line) {
        QByteArray file = "t\n|clr|0|clr|\n";
        for (int i = 0; i < count; ++i)
            file += line;
        return file;
    };
    // In order: 65536 rows, 65536 records in one row, and 1001 rows of 1000 records, which stay
    // within the row and column limits but pass the cell limit. Then a row height and a column
    // width of 16385, one above the accepted 16384, and one cell text of kMaxTableFileBytes bytes.
    const std::pair<const char*, QByteArray> cases[] = {
        {"too many rows", rows(65536, "|row|1|row|\n")},
        {"too many columns", "t\n|clr|0|clr|\n|row|1|row|" + QByteArray(65536, '`') + "\n"},
        {"too many cells", rows(1001, "|row|1|row|" + QByteArray(1000, '`') + "\n")},
        {"too high a row", rows(1, "|row|16385|row||*|a|*|`\n")},
        {"too wide a column", rows(1, "|row|5|row||col|16385|col||*|a|*|`\n")},
        {"too large a file", rows(1, "|row|5|row||*|" + QByteArray(kMaxTableFileBytes, 'x') + "|*|`\n")},
    };
    for (const auto& [name, file] : cases) {
        SCOPED_TRACE(name);
        ScriptedDialogs dialogs;
        GridData grid;
        grid.SetDialogs(&dialogs);
        Fill3x3(grid);
        EXPECT_FALSE(grid.LoadBytes(file));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("Unable to load grid data"));
        // After each refused load the grid still saves exactly what Fill3x3 built.
        EXPECT_EQ(grid.SaveBytes().value(), k3x3Body);
    }
    // At the limits it loads (the cell limit itself: GridStructure).
    GridData grid;
    ASSERT_TRUE(grid.LoadBytes(rows(kMaxGridRows, "|row|16384|row||col|16384|col||*|a|*|`\n")));
    EXPECT_EQ(grid.GetRowCount(), kMaxGridRows);
    EXPECT_EQ(grid.GetColumnWidth(0), 16384);
    // The LL literal keeps the expected product out of int range, matching a virtual height held
    // as a 64-bit value.
    EXPECT_EQ(grid.GetVirtualHeight(), 65535LL * 16384);
}

// A table file that cannot be opened, or a pipe, a socket, a folder or a device in its
// place (a pipe held the window in its open for good), is refused at once and told,
// by the grid's load and by the reader of a table item's file alike.
TEST(TableBodyLoad, AFileThatCannotBeOpenedIsToldAndChangesNothing)
{
    // SpecialFiles supplies the non-regular entries to try, and a missing path is added as one
    // more case.
    const test::SpecialFiles special(QStringLiteral("t.tbe"));
    std::vector<test::SpecialFiles::Entry> cases = special.Entries();
    cases.push_back({"a missing file", QStringLiteral("/nonexistent-folder/t.tbe")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        GridData grid;
        grid.SetDialogs(&dialogs);
        Fill3x3(grid);
        EXPECT_FALSE(grid.Load(c.path));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, OpenFailedText(c.path));
        EXPECT_EQ(grid.SaveBytes().value(), k3x3Body);

        // ReadTableFileBytes empties its output buffer on failure, so the earlier "kept" does not
        // survive.
        QByteArray bytes = "kept";
        EXPECT_FALSE(ReadTableFileBytes(c.path, bytes, &dialogs));
        ASSERT_EQ(dialogs.shown.size(), 2u);
        EXPECT_EQ(dialogs.shown[1].text, OpenFailedText(c.path));
        EXPECT_TRUE(bytes.isEmpty());
    }
    EXPECT_EQ(special.Released(), 0);
}

TEST(TableBodyLoad, AFaceCutToItsSizeIsCutBackToWhatReadsBackWhole)
{
    // A face holds 31 characters; a cut that ends in part of a mark would end the value
    // early ("|*") or start the merge section ("|mc") once written again.
    const QByteArray f28(28, 'F');
    // 28 F plus four characters is 32, one over the 31 a face holds. The first cut leaves f28 +
    // "a|*", which ends in "|*", so it drops back to f28 + "a|". The second leaves f28 + "|mc",
    // which drops back to f28 + "|m".
    const std::pair<QByteArray, QByteArray> cases[] = {
        {f28 + "a|*b", f28 + "a|"},
        {f28 + "|mcd", f28 + "|m"},
        {f28 + "ab|c", f28 + "ab|"}, // an ordinary cut
    };
    for (const auto& [face, kept] : cases) {
        SCOPED_TRACE(face.toStdString());
        const QByteArray file = "t\r\n|clr|0|clr|\r\n|row|5|row||col|9|col||*|x|*|" + face + "|*|13|*|`\r\n";
        GridData grid;
        ASSERT_TRUE(grid.LoadBytes(file));
        GRIDITEM item;
        item.mask = GVIF_FONT;
        grid.GetItem(item);
        EXPECT_EQ(item.font.lfFaceName, QString::fromLatin1(kept));
        const QByteArray saved = grid.SaveBytes().value();
        // The saved record must hold the shortened face between the text and the height, and
        // loading that save must write the same bytes again.
        EXPECT_TRUE(saved.contains("|*|x|*|" + kept + "|*|13|*|")) << saved.toStdString();
        GridData again;
        ASSERT_TRUE(again.LoadBytes("t\r\n" + saved));
        EXPECT_EQ(again.SaveBytes().value(), saved);
    }
}

TEST(TableBodyLoad, EverySeedOfTheFuzzerSavesToBytesThatLoadTheSame)
{
    // The fuzz target's own check over its seeds, which hold inputs it once failed on.
    const QDir seeds(QStringLiteral(KORVA_TEST_DATA "/../../fuzz/corpus/tablebody_fuzz"));
    const QStringList names = seeds.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        GridData grid;
        // Seeds the grid refuses to load are skipped. The check applies only to bodies LoadBody
        // accepts, and it needs no title prefix because ReadTableBody itself skips the first line.
        if (!grid.LoadBody(ReadTableBody(file.readAll())))
            continue;
        const QByteArray saved = grid.SaveBytes().value();
        GridData again;
        // The resaved body gets a title line again, since LoadBytes skips the first line.
        ASSERT_TRUE(again.LoadBytes("t\r\n" + saved));
        EXPECT_EQ(again.SaveBytes().value(), saved);
    }
}

} // namespace
} // namespace korva
