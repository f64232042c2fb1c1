// The texts the program added to the table: in all three languages, in the
// shipped language files, and in the messages that use them.
#include <functional>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/table/tablebody.h"
#include "content/table/tablefile.h"
#include "link/datasend.h"
#include "platform/costbudget.h"
#include "texts/costtexts.h"
#include "texts/builtintexts.h"
#include "texts/messageslots.h"
#include "texts/textformat.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

// Both folders are found by going two levels up from the test data folder.
const QString kConfig = QStringLiteral(KORVA_TEST_DATA "/../../config/language/");
const QString kTools = QStringLiteral(KORVA_TEST_DATA "/../../tools/texts/");

// Each line is a slot number, a tab, then the text, which is kept as it stands with no unescaping.
// A slot that appears twice keeps the text of its last line.
std::map<int, QString> ReadTsv(const QString& path)
{
    std::map<int, QString> out;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).chopped(1);
        const qsizetype tab = line.indexOf(u'\t');
        out[line.left(tab).toInt()] = line.mid(tab + 1);
    }
    return out;
}

// Shows a language as the program does: built-in texts, then the file over them.
void Show(int language)
{
    // Language 0 loads no file, so it shows only the built-in texts.
    UiTexts().SetBuiltinTexts();
    if (language == 1) {
        ASSERT_TRUE(UiTexts().LoadLanguageFile(kConfig + QStringLiteral("TraditionalChinese.inf")));
    } else if (language == 2) {
        ASSERT_TRUE(UiTexts().LoadLanguageFile(kConfig + QStringLiteral("English.inf")));
    }
}

TEST(AddedTexts, SlotsStandApartFromTheTablesOwn)
{
    // The table's own slots end at 1281, slots 1282 to 1300 are not slots at all, and the added
    // texts take 1301 to 1599.
    EXPECT_TRUE(UiTextTable::IsSlot(1281));
    EXPECT_FALSE(UiTextTable::IsSlot(1282));
    EXPECT_FALSE(UiTextTable::IsSlot(1300));
    EXPECT_TRUE(UiTextTable::IsSlot(1301));
    EXPECT_TRUE(UiTextTable::IsSlot(1400));
    EXPECT_TRUE(UiTextTable::IsSlot(1599));
    EXPECT_FALSE(UiTextTable::IsSlot(1600));
    // 1290 lies in the gap, so it has no built-in text.
    EXPECT_TRUE(BuiltinTextOf(1290).isEmpty());
    int previous = 0;
    // The added texts must rise strictly and lie at or above the first added slot.
    for (const BuiltinText& b : AddedTexts()) {
        EXPECT_GT(b.slot, previous);
        previous = b.slot;
        EXPECT_TRUE(UiTextTable::IsSlot(b.slot) && b.slot >= UiTextTable::kFirstAddedSlot) << b.slot;
    }
    // The Simplified Chinese TSV has one line for each added text.
    EXPECT_EQ(ReadTsv(kTools + QStringLiteral("added_zh_CN.tsv")).size(), AddedTexts().size());
}

// Each added text in each language is that language's text, carried by the shipped
// file, with the built-in text's conversions: Chinese words in the Chinese files,
// English words and no Chinese in the English one.
TEST(AddedTexts, EveryLanguageHasItsOwnText)
{
    // The index into this array is the language number that Show takes: 0 for Simplified Chinese,
    // 1 for Traditional Chinese, 2 for English.
    const std::map<int, QString> expected[3] = {ReadTsv(kTools + QStringLiteral("added_zh_CN.tsv")),
                                                ReadTsv(kTools + QStringLiteral("zh_TW.tsv")),
                                                ReadTsv(kTools + QStringLiteral("en.tsv"))};
    const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // Words a Chinese text may carry: units, names and marks.
    const QRegularExpression foreignWord(QStringLiteral("\\b(?!(?:MB|KB|GBK|IPv4|CHM|xchm|mc|x)\\b)[A-Za-z]{2,}"));
    for (int language : {0, 1, 2}) {
        Show(language);
        for (const BuiltinText& b : AddedTexts()) {
            const QString text = UiTexts().Text(b.slot);
            ASSERT_TRUE(expected[language].count(b.slot)) << language << " " << b.slot;
            EXPECT_EQ(text, expected[language].at(b.slot)) << language << " " << b.slot;
            // The placeholders must match the built-in text's, so that a translation cannot change
            // a message's conversions.
            EXPECT_TRUE(SamePlaceholders(BuiltinTextOf(b.slot), text)) << language << " " << b.slot;
            if (language == 2)
                EXPECT_FALSE(text.contains(chinese)) << b.slot << " " << text.toStdString();
            else
                EXPECT_FALSE(text.contains(foreignWord)) << language << " " << b.slot << " " << text.toStdString();
        }
    }
    // The built-in texts are put back so that later tests do not see the last language loaded.
    UiTexts().SetBuiltinTexts();
}

struct MessageCase {
    const char* name;
    std::function<QString()> make;
    const char16_t* text[3]; // Simplified Chinese, Traditional Chinese, English
};

// The folder is static, so the file lasts for the whole run. It is resized to 16 * 1024 * 1024 =
// 16777216 bytes, one more than the 16777215 the message gives as the card's limit.
QString BigCardFile()
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KORVAD.BIN"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.resize(16 * 1024 * 1024);
    return path;
}

// CardFileTooLarge calls BigCardFile twice: each call returns the same path, and remove() strips
// it from the message, which leaves the double space in the English text. CellTooLong uses one
// character more than kMaxCellTextLength.
const MessageCase kMessages[] = {
    {"ProjectTooLarge", [] { return ProjectTooLargeMessage(QStringLiteral("a.ZQ")); },
     {u"a.ZQ 太大：整个工程总共需要超过512 MB内存。", u"a.ZQ 太大：整個工程總共需要超過512 MB記憶體。",
      u"a.ZQ is too large: the project would need more than 512 MB in all."}},
    {"UnnamedProjectTooLarge", [] { return ProjectTooLargeMessage(QString()); },
     {u"工程 太大：整个工程总共需要超过512 MB内存。", u"工程 太大：整個工程總共需要超過512 MB記憶體。",
      u"The project is too large: the project would need more than 512 MB in all."}},
    {"CardFileTooLarge", [] { return CardFileTooLargeMessage(BigCardFile()).remove(BigCardFile()); },
     {u"数据文件太大，控制卡装不下：文件有16777216字节，控制卡最多容纳16777215字节。",
      u"資料檔案太大，控制卡裝不下：檔案有16777216位元組，控制卡最多容納16777215位元組。",
      u"The data file  is too large for the card: it has 16777216 bytes, the card can take 16777215."}},
    {"CellTooLong", [] { return TableTextProblem(QString(kMaxCellTextLength + 1, u'a')); },
     {u"表格单元格最多容纳4096个字符。", u"表格儲存格最多容納4096個字元。", u"A table cell holds at most 4096 characters."}},
    {"CellMarks", [] { return TableTextProblem(QStringLiteral("a`b")); },
     {u"表格单元格不能包含换行、“`”、“|*|”或“|mc|”。", u"表格儲存格不能包含換行、「`」、「|*|」或「|mc|」。",
      u"A table cell cannot hold a line break, \"`\", \"|*|\" or \"|mc|\"."}},
    {"CellNotGbk", [] { return TableTextProblem(QStringLiteral("\U0001F600")); },
     {u"表格单元格只能容纳中文（GBK）字符集中的字符。", u"表格儲存格只能容納中文（GBK）字元集中的字元。",
      u"A table cell can only hold characters of the Chinese (GBK) character set."}},
    {"TitleMark", [] { return TitleTextProblem(QStringLiteral("a|tfont|b")); },
     {u"表格标题不能包含“|tfont|”。", u"表格標題不能包含「|tfont|」。", u"A table title cannot hold \"|tfont|\"."}},
};

class AddedMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(AddedMessages, SpeakTheLanguageShown)
{
    // Each message is built after its language is shown, so it must take its words from the texts
    // loaded for that language.
    for (int language : {0, 1, 2}) {
        Show(language);
        EXPECT_EQ(GetParam().make(), QString::fromUtf16(GetParam().text[language])) << language;
    }
    UiTexts().SetBuiltinTexts();
}

// Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(Messages, AddedMessages, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace korva
