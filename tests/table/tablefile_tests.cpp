#include <iterator>
#include <random>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/table/griddata.h"
#include "content/table/tablebody.h"
#include "content/table/tablecolours.h"
#include "content/table/tabledoc.h"
#include "content/table/tablefile.h"
#include "platform/textcodec.h"
#include "texts/languagefilereader.h"
#include "texts/uitexttable.h"
#include "gridtestkit.h"
#include "support/scripteddialogs.h"

namespace korva {
namespace {

// Code-page-936 bytes of the texts the fixtures use.
#define SONG "\xCB\xCE\xCC\xE5"         // 宋体
#define RED "\xBA\xEC\xC9\xAB"          // 红色
#define GREEN "\xC2\xCC\xC9\xAB"        // 绿色
#define CENTRE "\xBE\xD3\xA1\xA1\xD6\xD0" // 居　中
#define BIAOTI "\xB1\xEA\xCC\xE2"       // 标题

// A cell record of the fixtures: text, font 宋体 13 normal, the given colours and
// format, column width and row height.
QByteArray Cell(const char* text, int textColor, int backColor, int format, int w, int h)
{
    return QByteArray("|*|") + text + "|*|" SONG "|*|13|*|200|*|0|*|0|*|" + QByteArray::number(textColor) + "|*|"
           + QByteArray::number(backColor) + "|*|" + QByteArray::number(format) + "|*|" + QByteArray::number(w) + "|*|"
           + QByteArray::number(h) + "|*|`";
}

const QByteArray kDefaultTitleLine = "|t||t|0|t||tfont|" SONG "|tfont||tsize|13|tsize||tcolor|" RED
                                     "|tcolor||talign|" CENTRE "|talign||tbold|0|tbold||titalic|0|titalic|"
                                     "|tunderline|0|tunderline||align|2|align|\r\n";

TEST(TableTitleLine, WrittenAsTheEditorKeepsIt)
{
    TableTitle fresh;
    fresh.face = QStringLiteral("宋体");
    fresh.size = QStringLiteral("13");
    fresh.colour = QStringLiteral("红色");
    fresh.titleAlign = QStringLiteral("居　中");
    EXPECT_EQ(WriteTitleLine(fresh).toHex(' '), kDefaultTitleLine.toHex(' '));

    TableTitle set;
    set.title = QStringLiteral("标题");
    set.showTitle = true;
    set.face = QStringLiteral("Unifont");
    set.size = QStringLiteral("16");
    set.colour = QStringLiteral("绿色");
    set.titleAlign = QStringLiteral("3");
    set.bold = true;
    set.underline = true;
    set.tableAlign = 1;
    const QByteArray line = "|t|" BIAOTI "|t|1|t||tfont|Unifont|tfont||tsize|16|tsize||tcolor|" GREEN
                            "|tcolor||talign|3|talign||tbold|1|tbold||titalic|0|titalic||tunderline|1|tunderline|"
                            "|align|1|align|\r\n";
    EXPECT_EQ(WriteTitleLine(set).toHex(' '), line.toHex(' '));
    EXPECT_EQ(ReadTitleLine(line + "|clr|255|clr|\r\n"), set);
    EXPECT_EQ(ReadTitleLine(kDefaultTitleLine), fresh);
}

TEST(TableTitleLine, ReadByTheTagRule)
{
    struct Case {
        const char* line;
        bool show;
        bool bold;
        int align;
        const char* title;
        const char* size;
    };
    const Case cases[] = {
        // Flags are any non-zero number; an empty or non-numeric flag is off.
        {"|t|a|t|7|t||tbold|-1|tbold||align|3|align|", true, true, 3, "a", ""},
        {"|t|a|t|x|t||tbold||tbold||align|+2x|align|", false, false, 2, "a", ""},
        // The flag is searched from the title's closing tag.
        {"|t||t|1|t||tsize|9|tsize|", true, false, 0, "", "9"},
        // Missing tags give empty texts and 0; LF alone ends the line too.
        {"nothing here\n|t|second|t|1|t|", false, false, 0, "", ""},
        // A tag within a double-byte character is no tag: 0xB1 0x7C is one character.
        {"|t|\xB1|t||t|1|t|", true, false, 0, "\xB1|t|", ""},
    };
    for (const Case& c : cases) {
        const TableTitle t = ReadTitleLine(QByteArray(c.line));
        EXPECT_EQ(t.showTitle, c.show) << c.line;
        EXPECT_EQ(t.bold, c.bold) << c.line;
        EXPECT_EQ(t.tableAlign, c.align) << c.line;
        EXPECT_EQ(t.title, FromGbk(QByteArray(c.title))) << c.line;
        EXPECT_EQ(t.size, QString::fromLatin1(c.size)) << c.line;
    }
}

TEST(TableTitleLine, TitlesAreCheckedLikeCellTexts)
{
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("月报 2024"), true},
        {QString(), true},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a`b"), false},
        {QStringLiteral("a|*|b"), false},
        {QStringLiteral("a|mc|b"), false},
        {QStringLiteral("a|t|b"), false},
        // Judged between its two "|t|": "Tx|t" would close early; the body's marks do
        // not count in the title line.
        {QStringLiteral("Tx|t"), false},
        {QStringLiteral("|t"), false},
        {QStringLiteral("t|x"), true},
        {QStringLiteral("a|"), true},
        {QStringLiteral("mc"), true},
        {QStringLiteral("a|*"), true},
        {QStringLiteral("x|tsize|"), false},
        {QStringLiteral("|align|"), false},
        {QStringLiteral("é😀"), false},
        {QString(5000, QLatin1Char('x')), false},
    };
    for (const auto& [title, ok] : cases)
        EXPECT_EQ(TitleTextProblem(title).isEmpty(), ok) << title.toStdString();
}

TEST(TableFileNames, FolderAndFirstFreeName)
{
    EXPECT_EQ(TableFolder(QStringLiteral("/home/op/Documents")), QStringLiteral("/home/op/Documents/table"));
    QTemporaryDir dir;
    EXPECT_EQ(NextTableFileName(dir.path()), QStringLiteral("table1.tbe"));
    for (const char* name : {"table1.tbe", "table2.tbe", "table4.tbe"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(NextTableFileName(dir.path()), QStringLiteral("table3.tbe"));
}

// The colour names of a list: the current language's, the built-in ones and those of
// every shipped language, so a table keeps its colours over a language switch.
TEST(TableColours, NamesOfEveryShippedLanguageCount)
{
    UiTexts().SetBuiltinTexts();
    const ColourSlots title{341, 342, 343, 0};
    const ColourSlots background{300, 301, 302, 303};
    EXPECT_EQ(ColourOfName(QStringLiteral("红色"), title), LedColour::Red);
    EXPECT_EQ(ColourOfName(QStringLiteral("Green"), title), LedColour::Green);
    EXPECT_EQ(ColourOfName(QStringLiteral("黃色"), title), LedColour::Yellow);
    EXPECT_EQ(ColourOfName(QStringLiteral("空(黑色)"), title), std::nullopt); // no black in that list
    EXPECT_EQ(ColourOfName(QStringLiteral("None (black)"), background), LedColour::Black);
    EXPECT_EQ(ColourOfName(QStringLiteral("Blue"), title), std::nullopt);
    EXPECT_EQ(ColourOfName(QString(), title), std::nullopt);
    // The list names ("绿色") and the slot's own text ("绿色)") both mean green.
    EXPECT_EQ(ColourOfName(QStringLiteral("绿色"), background), LedColour::Green);
    EXPECT_EQ(ColourOfName(QStringLiteral("绿色)"), background), LedColour::Green);
    // A name a user's language file gives the slot counts as well.
    UiTexts().SetText(342, QStringLiteral("Verde"));
    EXPECT_EQ(ColourOfName(QStringLiteral("Verde"), title), LedColour::Green);
    UiTexts().SetBuiltinTexts();
    EXPECT_EQ(ColourValue(LedColour::Yellow), 65535);
    EXPECT_EQ(ColourValue(LedColour::Black, 3289650), 3289650);

    // Every shipped language file: each colour slot of the table lists names its colour.
    const std::pair<int, LedColour> slotColours[] = {
        {28, LedColour::Red},     {29, LedColour::Green},   {30, LedColour::Yellow},  {296, LedColour::Red},
        {297, LedColour::Green},  {298, LedColour::Yellow}, {299, LedColour::Black},  {300, LedColour::Red},
        {301, LedColour::Green},  {302, LedColour::Yellow}, {303, LedColour::Black},  {305, LedColour::Red},
        {329, LedColour::Red},    {330, LedColour::Green},  {331, LedColour::Yellow}, {332, LedColour::Black},
        {341, LedColour::Red},    {342, LedColour::Green},  {343, LedColour::Yellow}, {356, LedColour::Black},
        {357, LedColour::Red},    {358, LedColour::Green},  {359, LedColour::Yellow}, {452, LedColour::Red},
    };
    const ColourSlots any{28, 29, 30, 303};
    int files = 0;
    for (const QString& name : QDir(QStringLiteral(KORVA_TEST_DATA "/../../config/language")).entryList({"*.inf"})) {
        QFile file(QStringLiteral(KORVA_TEST_DATA "/../../config/language/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        std::map<int, QString> texts;
        LanguageFileReader::Read(file, [&](int slot, const QString& text) { texts[slot] = text; });
        for (const auto& [slot, colour] : slotColours) {
            ASSERT_TRUE(texts.count(slot)) << name.toStdString() << " " << slot;
            EXPECT_EQ(ColourOfName(texts[slot], any), colour) << name.toStdString() << " " << slot;
        }
        ++files;
    }
    EXPECT_EQ(files, 3);
}

// ---- the full reader ------------------------------------------------------------------

// A 3 x 3 file with a title, the editor's black grid lines, one block, a later row
// with an extra record and one with a record missing.
const QByteArray kSmallFile = "|t|" BIAOTI "|t|1|t||tfont|Unifont|tfont||tsize|16|tsize||tcolor|" GREEN
                              "|tcolor||talign|" CENTRE "|talign||tbold|1|tbold||titalic|1|titalic|"
                              "|tunderline|0|tunderline||align|3|align|\r\n"
                              "|clr|3289650|clr|\r\n"
                              "|row|20|row||col|30|col|"
                              + Cell("", 255, 0, 32813, 30, 20) + "|col|40|col|" + Cell("A", 255, 0, 32813, 40, 20)
                              + "|col|50|col|" + Cell("B", 255, 0, 32813, 50, 20) + "\r\n"
                              "|row|21|row|" + Cell("1", 255, 0, 32813, 30, 21) + Cell("x", 65280, 255, 32796, 40, 21)
                              + Cell("y", 65535, 0, 32789, 50, 21) + Cell("extra", 1, 1, 1, 1, 1) + "\r\n"
                              "|row|22|row|" + Cell("2", 255, 0, 32813, 30, 22) + Cell("z", 255, 0, 32798, 40, 22)
                              + "\r\n"
                              "|mc|1|mc|\r\n"
                              "1*1*2*2|md|";

TEST(TableModelReader, ReadsTheWholeFile)
{
    UiTexts().SetBuiltinTexts();
    CTableDoc doc;
    ASSERT_TRUE(ReadTableModel(kSmallFile, doc));

    CTableDoc expected;
    expected.Title = QStringLiteral("标题");
    expected.ShowTitle = true;
    expected.TitleFace = QStringLiteral("Unifont");
    expected.TitleSize = 16;
    expected.TitleColor = QStringLiteral("绿色");
    expected.TitleAlign = 0; // a name is no number
    expected.TitleBold = true;
    expected.TitleItalic = true;
    expected.TableAlign = 3;
    expected.GridColor = 0; // the editor's black
    expected.ColumnWidths = {30, 40, 50};
    expected.RowHeights = {20, 21, 22};
    expected.TableWidth = 90;
    expected.TableHeight = 43;
    expected.ColumnCount = 3;
    expected.RowCount = 3;
    auto cell = [](const char* text, int textColor, int backColor, int format, int w, int h) {
        CTableCell c;
        c.Text = QString::fromUtf8(text);
        c.Face = QStringLiteral("宋体");
        c.Size = 13;
        c.TextColor = textColor;
        c.BackColor = backColor;
        c.Format = format;
        c.ColumnWidth = w;
        c.RowHeight = h;
        return c;
    };
    // Row 1 keeps three cells (the extra record is dropped); row 2's missing cell is
    // made from its row and column.
    CTableCell missing;
    missing.ColumnWidth = 50;
    missing.RowHeight = 22;
    expected.Cells = {cell("1", 255, 0, 32813, 30, 21), cell("x", 65280, 255, 32796, 40, 21),
                      cell("y", 65535, 0, 32789, 50, 21), cell("2", 255, 0, 32813, 30, 22),
                      cell("z", 255, 0, 32798, 40, 22),   missing};
    expected.MergedRanges = {{1, 1, 2, 2}};
    EXPECT_EQ(doc, expected);
    EXPECT_EQ(doc.Cell(2, 1)->Text, QStringLiteral("z"));
    EXPECT_EQ(doc.Cell(3, 0), nullptr);
    EXPECT_EQ(doc.Cell(1, 3), nullptr);
}

TEST(TableModelReader, EdgeCases)
{
    UiTexts().SetBuiltinTexts();
    const QByteArray title = kDefaultTitleLine;
    const QByteArray row0 = "|row|20|row||col|50|col|" + Cell("", 255, 0, 32813, 50, 20) + "|col|50|col|"
                            + Cell("A", 255, 0, 32813, 50, 20) + "\r\n";
    const QByteArray row1 = "|row|20|row|" + Cell("1", 255, 0, 32813, 50, 20) + Cell("c", 255, 0, 32789, 50, 20) + "\r\n";

    // A title line alone: red grid lines stay, no rows; the title settings are read.
    CTableDoc doc;
    ASSERT_TRUE(ReadTableModel(title, doc));
    EXPECT_EQ(doc.GridColor, 255);
    EXPECT_TRUE(doc.RowHeights.empty());
    EXPECT_EQ(doc.TitleAlign, 0); // "居　中"
    EXPECT_EQ(doc.TitleColor, QStringLiteral("红色"));

    // An empty file reads nothing: the title settings keep their values.
    doc.TitleFace = QStringLiteral("kept");
    ASSERT_TRUE(ReadTableModel(QByteArray(), doc));
    EXPECT_EQ(doc.TitleFace, QStringLiteral("kept"));

    // Red grid lines stay red; a row holding "|mc|" starts the merge section; the merge
    // line without a line end is read.
    ASSERT_TRUE(ReadTableModel(title + "|clr|255|clr|\r\n" + row0 + row1 + "|row|9|mc|2|mc|\r\n1*1*1*1|md|2*2*1*1|md|",
                               doc));
    EXPECT_EQ(doc.GridColor, 255);
    EXPECT_EQ(doc.RowHeights, (std::vector<std::int32_t>{20, 20}));
    EXPECT_EQ(doc.MergedRanges, (std::vector<TABLE_RANG>{{1, 1, 1, 1}, {2, 2, 1, 1}}));

    // A cell text with "`" splits its record: the first piece has no text, the second
    // is one piece too many and is dropped.
    ASSERT_TRUE(ReadTableModel(title + "|clr|255|clr|\r\n" + row0 + "|row|20|row|" + Cell("1", 255, 0, 32813, 50, 20)
                                   + Cell("a`b", 255, 0, 32789, 50, 20) + "\r\n",
                               doc));
    ASSERT_EQ(doc.Cells.size(), 2u);
    EXPECT_EQ(doc.Cells[1].Text, QString());
    EXPECT_EQ(doc.Cells[1].Format, 0);

    // A negative size measures nothing.
    ASSERT_TRUE(ReadTableModel(title + "|clr|255|clr|\r\n" + row0 + "|row|-5|row|" + Cell("1", 255, 0, 32813, -3, -5)
                                   + "\r\n",
                               doc));
    EXPECT_EQ(doc.RowHeights, (std::vector<std::int32_t>{20, 0}));
    EXPECT_EQ(doc.Cells[0].ColumnWidth, 0);
    EXPECT_EQ(doc.Cells[1].RowHeight, 0); // made for the missing record
}

TEST(TableModelReader, TheGridsLimitsHold)
{
    const QByteArray title = kDefaultTitleLine;
    const QByteArray tooTall = title + "|clr|255|clr|\r\n|row|16385|row||col|5|col|" + Cell("", 0, 0, 0, 5, 5) + "\r\n";
    const QByteArray tooWide = title + "|clr|255|clr|\r\n|row|5|row||col|16385|col|" + Cell("", 0, 0, 0, 5, 5) + "\r\n";
    // Row 0 with 1001 records and 1000 empty rows after it: a million cells and more.
    QByteArray tooMany = title + "|clr|255|clr|\r\n|row|5|row|";
    for (int c = 0; c < 1001; ++c)
        tooMany += "|col|5|col|`";
    tooMany += "\r\n";
    for (int r = 0; r < 1000; ++r)
        tooMany += "|row|5|row|\r\n";
    for (const QByteArray& file : {tooTall, tooWide, tooMany}) {
        CTableDoc doc;
        EXPECT_FALSE(ReadTableModel(file, doc));
        EXPECT_TRUE(doc.RowHeights.empty() && doc.ColumnWidths.empty() && doc.Cells.empty());
        EXPECT_EQ(doc.Title, QString());
    }
}

// ---- what the editor takes reads back ----------------------------------------------

// Random texts over the readers' marks ("|", "*", "m", "c", "t", "`"), letters and GBK
// characters (亅 ends in the byte "|", 乣 in "`", others in "m" and "t"). Every cell text the editor's grid
// takes and every title the settings take read back unchanged through the title reader,
// the body reader, the grid and the table item, with the same counts and merged ranges;
// what they refuse either holds what no line may hold or would not read back.
TEST(TableFileRoundTrip, TextsTheEditorTakesReadBackUnchanged)
{
    UiTexts().SetBuiltinTexts();
    const QString alphabet[] = {"|", "*", "m", "c", "t", "`", "a", "Z", " ", "宋", "亅", "乣",
                                FromGbk(QByteArray("\x81\x6D")), FromGbk(QByteArray("\x81\x74"))};
    std::mt19937 random(1214);
    int cellsTaken = 0, titlesTaken = 0;
    for (int i = 0; i < 6000; ++i) {
        QString text;
        for (int n = int(random() % 9); n > 0; --n)
            text += alphabet[random() % std::size(alphabet)];
        SCOPED_TRACE(text.toStdString());

        // The editor's grid: a header row and column, a block of row 2.
        ScriptedDialogs dialogs;
        GridData grid;
        grid.SetDialogs(&dialogs);
        gridtest::Shape(grid, 3, 3);
        grid.SetItemText(1, 1, QStringLiteral("old"));
        ASSERT_TRUE(grid.MergeCells(2, 1, 2, 2));
        grid.OnEndEditCell(1, 1, text);
        const bool cellTaken = dialogs.shown.empty();
        EXPECT_EQ(grid.GetItemText(1, 1), cellTaken ? text : QStringLiteral("old"));
        // Refused texts are written all the same, to see whether they would read back.
        grid.SetItemText(1, 1, text);

        TableTitle title;
        title.title = text;
        title.showTitle = true;
        title.face = QStringLiteral("宋体");
        title.size = QStringLiteral("13");
        title.colour = QStringLiteral("红色");
        title.titleAlign = QStringLiteral("2");
        title.bold = true;
        title.tableAlign = 3;
        const bool titleTaken = TitleTextProblem(text).isEmpty();
        const QByteArray file = WriteTitleLine(title) + grid.SaveBytes().value();

        const TableBody body = ReadTableBody(file);
        GridData again;
        const bool gridLoads = again.LoadBytes(file);
        CTableDoc doc;
        const bool docLoads = ReadTableModel(file, doc);
        const bool cellReadsBack = body.rows.size() == 3 && body.rows[1].cells.size() == 3
                                   && body.rows[1].cells[1].text == text && body.rows[1].cells[1].face == QStringLiteral("宋体")
                                   && body.merges == grid.MergeRanges() && gridLoads && again.GetRowCount() == 3
                                   && again.GetColumnCount() == 3 && again.GetItemText(1, 1) == text
                                   && again.MergeRanges() == grid.MergeRanges() && docLoads && doc.RowCount == 3
                                   && doc.ColumnCount == 3 && doc.Cells.size() == 6 && doc.Cell(1, 1)->Text == text
                                   && doc.MergedRanges.size() == 1;
        if (cellTaken) {
            ++cellsTaken;
            EXPECT_TRUE(cellReadsBack);
        } else {
            EXPECT_TRUE(!cellReadsBack || !TableTextProblem(text).isEmpty());
        }

        TableTitle titleRead = ReadTitleLine(file);
        const bool titleReadsBack = titleRead == title && doc.Title == text && doc.ShowTitle && doc.TitleBold
                                    && doc.TableAlign == 3 && doc.TitleFace == QStringLiteral("宋体");
        if (titleTaken) {
            ++titlesTaken;
            EXPECT_TRUE(titleReadsBack);
        } else {
            const bool holdsATag = text.contains(QLatin1String("|t|"));
            EXPECT_TRUE(!titleReadsBack || !TableTextProblem(text).isEmpty() || holdsATag);
        }
    }
    // Both kinds of outcome occur often.
    EXPECT_GT(cellsTaken, 1000);
    EXPECT_GT(titlesTaken, 1000);
}

} // namespace
} // namespace korva
