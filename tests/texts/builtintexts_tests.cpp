/*
 * Checks the compiled-in built-in texts and the UiTextTable that starts out holding them. The
 * tests cover which slots carry text, that every text matches the committed TSV, and exact values
 * in which spaces, tabs, line feeds and backslashes matter. They also check the card-model marks
 * that end four scan-type texts. The UiTextTable tests cover the language list and index,
 * placeholder filling, slot bounds, and how SetBuiltinTexts treats slots without text. Tests that
 * change texts build their own table instead of changing the shared UiTexts().
 */
#include "texts/builtintexts.h"
#include "texts/uitexttable.h"

#include <gtest/gtest.h>

#include <set>

#include <QFile>

namespace korva {
namespace {

// Slots that hold no text at all, as the table's description lists them.
std::set<int> SlotsWithoutText()
{
    // The runs are inclusive, and together they hold 46 slots: 6 + 3 + 4 + 4 + 1 + 1 + 2 + 12 + 2
    // + 1 + 2 + 5 + 2 + 1.
    std::set<int> s;
    const std::pair<int, int> runs[] = {{67, 72},     {80, 82},     {87, 90},     {95, 98},     {160, 160},
                                        {173, 173},   {218, 219},   {558, 569},   {1044, 1045}, {1053, 1053},
                                        {1069, 1070}, {1215, 1219}, {1232, 1233}, {1281, 1281}};
    for (auto [a, b] : runs)
        for (int n = a; n <= b; ++n)
            s.insert(n);
    return s;
}

TEST(BuiltinTexts, EverySlotButTheListedOnesHasAText)
{
    const std::set<int> empty = SlotsWithoutText();
    EXPECT_EQ(empty.size(), 46u);
    int filled = 0;
    int previous = 0;
    for (const BuiltinText& b : BuiltinTexts()) {
        // Each entry must lie inside the table, sit outside the listed runs and carry a non-empty
        // text.
        EXPECT_GT(b.slot, previous) << "slots must rise";
        previous = b.slot;
        EXPECT_TRUE(UiTextTable::IsSlot(b.slot)) << b.slot;
        EXPECT_EQ(empty.count(b.slot), 0u) << "slot " << b.slot << " should have no text";
        EXPECT_FALSE(BuiltinTextOf(b.slot).isEmpty()) << b.slot;
        ++filled;
    }
    // Slots run from 5 to 1281, which makes 1277. Take away the 46 without text and 1231 remain.
    EXPECT_EQ(filled, UiTextTable::kSlotCount - 46);
    EXPECT_EQ(filled, 1231);
    for (int slot : empty)
        EXPECT_TRUE(BuiltinTextOf(slot).isEmpty()) << slot;
}

// A backslash followed by t becomes a tab, by n a line feed, and by any other character that
// character alone. So two backslashes give one, and a backslash at the very end is kept.
QString Unescape(const QString& escaped)
{
    QString out;
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == u'\\' && i + 1 < escaped.size()) {
            const QChar next = escaped[++i];
            out += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next;
        } else {
            out += escaped[i];
        }
    }
    return out;
}

// The compiled-in table is generated from this TSV; the translators work from it too.
TEST(BuiltinTexts, MatchTheCommittedTable)
{
    QFile tsv(QStringLiteral(KORVA_TEST_DATA "/../../tools/texts/builtin_zh_CN.tsv"));
    ASSERT_TRUE(tsv.open(QIODevice::ReadOnly));
    int rows = 0;
    while (!tsv.atEnd()) {
        const QString line = QString::fromUtf8(tsv.readLine()).chopped(1);
        const qsizetype tab = line.indexOf(u'\t');
        // The tab must come after at least one character, so every row has a slot number.
        ASSERT_GT(tab, 0) << line.toStdString();
        const QString text = Unescape(line.mid(tab + 1));
        const int slot = line.left(tab).toInt();
        EXPECT_EQ(BuiltinTextOf(slot), text) << slot;
        ++rows;
    }
    // There is one TSV row for each built-in text, which is the same 1231 counted above.
    EXPECT_EQ(rows, 1231);
}

struct Expected {
    int slot;
    const char16_t* text;
};

class BuiltinSpotChecks : public ::testing::TestWithParam<Expected> {};

TEST_P(BuiltinSpotChecks, HoldTheTextExactly)
{
    // A new table already holds the built-in texts, so no loading is needed.
    UiTextTable table;
    EXPECT_EQ(table.Text(GetParam().slot), QString::fromUtf16(GetParam().text)) << GetParam().slot;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BuiltinSpotChecks,
    ::testing::Values(
        Expected{5, u"应用程序向导生成的本地应用程序"}, Expected{164, u"动画.Gif"}, Expected{474, u"静态文本%d"},
        Expected{433, u"水平居中"},
        // full-width and ordinary spaces are part of the text
        Expected{101, u"居\u3000\u3000中"}, Expected{104, u"居\u3000中"}, Expected{212, u"居  中"},
        Expected{247, u"剪\u3000切"}, Expected{245, u"撤  销"}, Expected{958, u"格   \u3000 式"},
        Expected{489, u"正在发送数据...      字节数:%dbytes"}, Expected{490, u"正在发送数据...      字节数:%dbytes"},
        Expected{426, u"%d  屏"},
        // a real tab before the shortcut; none where there is no shortcut
        Expected{965, u"新建(&N)\tCtrl+N"}, Expected{966, u"打开(&O)...\tCtrl+O"}, Expected{974, u"粘贴(&P)\tCtrl+V"},
        Expected{968, u"另存为(&A)..."}, Expected{1016, u"关于 (&A)..."},
        // line feed at the end of the main frame's failure texts only
        Expected{176, u"未能创建文件管理工具栏\n"}, Expected{184, u"未能创建标签窗口\n"}, Expected{174, u"控制窗口"},
        Expected{175, u"属性窗口"},
        // a real backslash in the relative GIF path
        Expected{161, u"gif\\tel.gif"}, Expected{482, u"gif\\tel.gif"},
        Expected{301, u"绿色)"}, Expected{302, u"黄色)"}, Expected{162, u"文件格式不正确！"},
        Expected{163, u"文件格式不正确！"}, Expected{545, u"在0x%.6d地址，写数据出错！"},
        Expected{39, u"%.2d天%.2d时%.2d分%.2d秒"}, Expected{61, u"%.4d年%.2d月%.2d日"},
        Expected{885, u"提示：如果不需要对以下内容设置请点击 '确定' 跳过。"},
        Expected{832, u"注:\u201c随机\u201d按钮,随机抽取切换方式。"}, Expected{685, u"微秒 (注:1秒=1000微秒)"},
        Expected{1013, u"语言"}, Expected{1014, u"简体中文"}, Expected{990, u"表     盘(&B)"},
        Expected{1046, u"单色16行R1输出"}, Expected{1060, u"单色16行R1输出"}, Expected{1066, u"单色16行R1下上输出"},
        Expected{1214, u"自右向左划出"}, Expected{1280, u"网络参数读取成功！"}, Expected{579, u"语言文件读取失败，请检查翻译的文件是否正确！"}));

// Four scan types end in a card-model mark: 1057 in one, 1052, 1059 and 1067 in another.
TEST(BuiltinTexts, ScanTypeModelMarks)
{
    // The mark is what slot 1057 has beyond slot 1049's text; the next line checks that 1057
    // starts with that text.
    const QString mark1 = BuiltinTextOf(1057).mid(BuiltinTextOf(1049).size());
    ASSERT_TRUE(BuiltinTextOf(1057).startsWith(BuiltinTextOf(1049)));
    ASSERT_TRUE(mark1.startsWith(u'(') && mark1.endsWith(u')')) << mark1.toStdString();

    const std::pair<int, const char16_t*> second[] = {
        {1052, u"单色16行R1,下上输出"}, {1059, u"双色16行16列R1,G1输出"}, {1067, u"单色16行R1下上字节反"}};
    QString mark2;
    // The first of the three texts sets the mark, and the other two must end in the same one.
    for (auto [slot, stem] : second) {
        const QString text = BuiltinTextOf(slot);
        ASSERT_TRUE(text.startsWith(QString::fromUtf16(stem))) << slot;
        const QString mark = text.mid(QString::fromUtf16(stem).size());
        if (mark2.isEmpty())
            mark2 = mark;
        EXPECT_EQ(mark, mark2) << slot;
    }
    EXPECT_TRUE(mark2.startsWith(u'(') && mark2.endsWith(u')'));
    // The two marks must be different.
    EXPECT_NE(mark1, mark2);
}

TEST(UiTextTable, CreatedWithBuiltinTextsAndIndexZero)
{
    UiTextTable table;
    // A new table starts at index 0 with an empty language list.
    EXPECT_EQ(table.CurrentLanguageIndex(), 0);
    EXPECT_TRUE(table.Languages().isEmpty());
    for (int slot : SlotsWithoutText())
        EXPECT_TRUE(table.Text(slot).isEmpty()) << slot;

    EXPECT_EQ(UiTexts().Text(5), QStringLiteral("应用程序向导生成的本地应用程序"));
    EXPECT_EQ(UiTexts().Text(164), QStringLiteral("动画.Gif"));
}

TEST(UiTextTable, SetBuiltinTextsLeavesSlotsWithoutTextAlone)
{
    UiTextTable table;
    // SetBuiltinTexts rewrites only slots that have a built-in text. Slots 160, 67 and 1281 are in
    // the no-text runs, so they keep what was set; slot 5 goes back to its built-in text.
    table.SetText(160, QStringLiteral("from a file"));
    table.SetText(67, QStringLiteral("spare"));
    table.SetText(5, QStringLiteral("replaced"));
    table.SetText(1281, QStringLiteral("last"));
    table.SetBuiltinTexts();
    EXPECT_EQ(table.Text(160), QStringLiteral("from a file"));
    EXPECT_EQ(table.Text(67), QStringLiteral("spare"));
    EXPECT_EQ(table.Text(1281), QStringLiteral("last"));
    EXPECT_EQ(table.Text(5), BuiltinTextOf(5));
}

TEST(UiTextTable, LanguageListAndIndex)
{
    UiTextTable table;
    table.AppendLanguage({1991, QStringLiteral("config\\language\\English.inf")});
    table.AppendLanguage({1992, QStringLiteral("config\\language\\TraditionalChinese.inf")});
    ASSERT_EQ(table.Languages().size(), 2);
    EXPECT_EQ(table.Languages()[1].commandId, 1992);
    EXPECT_EQ(table.Languages()[0].path, QStringLiteral("config\\language\\English.inf"));
    table.ClearLanguages();
    EXPECT_TRUE(table.Languages().isEmpty());

    // The index is kept as given even though no language has been appended.
    table.SetCurrentLanguageIndex(2);
    EXPECT_EQ(table.CurrentLanguageIndex(), 2);
}

TEST(UiTextTable, FormatSlotFillsTheSlotsPlaceholders)
{
    UiTextTable table;
    // %.2d pads 3 to 03 and %.6d pads 4096 to 004096. After SetText, the new text's placeholder is
    // the one that gets filled.
    EXPECT_EQ(table.FormatSlot(474, {3}), QStringLiteral("静态文本3"));
    EXPECT_EQ(table.FormatSlot(61, {2024, 3, 9}), QStringLiteral("2024年03月09日"));
    EXPECT_EQ(table.FormatSlot(545, {4096}), QStringLiteral("在0x004096地址，写数据出错！"));
    table.SetText(474, QStringLiteral("Text %d"));
    EXPECT_EQ(table.FormatSlot(474, {7}), QStringLiteral("Text 7"));
}

TEST(UiTextTable, SlotNumbersOutsideTheTable)
{
    UiTextTable table;
    EXPECT_FALSE(UiTextTable::IsSlot(4));
    EXPECT_FALSE(UiTextTable::IsSlot(1282));
    EXPECT_TRUE(UiTextTable::IsSlot(5));
    EXPECT_TRUE(UiTextTable::IsSlot(1281));
#ifdef QT_NO_DEBUG
    EXPECT_TRUE(table.Text(4).isEmpty());
    EXPECT_TRUE(table.Text(1282).isEmpty());
    table.SetText(0, QStringLiteral("x"));
    EXPECT_TRUE(table.Text(-1).isEmpty());
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(table.Text(4), "");
    EXPECT_DEATH(table.SetText(1282, QStringLiteral("x")), "");
#endif
}

} // namespace
} // namespace korva
