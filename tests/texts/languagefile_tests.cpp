#include "texts/builtintexts.h"
#include "texts/languagefilereader.h"
#include "texts/textformat.h"
#include "texts/textsections.h"
#include "texts/uitexttable.h"

#include <gtest/gtest.h>

#include "support/nonregularfiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korva {
namespace {

const QString kTestData = QStringLiteral(KORVA_TEST_DATA);
const QString kShippedLanguages = QStringLiteral(KORVA_TEST_DATA "/../../config/language");

bool LoadBytes(UiTextTable& table, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return table.LoadLanguage(buffer);
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every slot of the table against what it should hold: `changed` where given, the
// built-in text elsewhere.
void ExpectSlots(const UiTextTable& table, const std::map<int, QString>& changed)
{
    for (int slot = UiTextTable::kFirstSlot; slot <= UiTextTable::kLastSlot; ++slot) {
        const auto it = changed.find(slot);
        const QString want = it != changed.end() ? it->second : BuiltinTextOf(slot);
        EXPECT_EQ(table.Text(slot), want) << "slot " << slot;
    }
}

std::map<int, QString> ReadExpected(const QString& path)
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

// Each section line carries its own marker: the file must fill exactly the slots of
// its sections, in the listed order, scrambled orders included, and nothing else.
TEST(LanguageFile, EverySectionFillsExactlyItsSlots)
{
    UiTextTable table;
    ASSERT_TRUE(table.LoadLanguageFile(kTestData + "/texts/markers.inf"));
    EXPECT_TRUE(table.LastRejectedSlots().isEmpty());
    const std::map<int, QString> expected = ReadExpected(kTestData + "/texts/markers_expected.tsv");
    EXPECT_EQ(expected.size(), 982u - 1u); // the 982 section lines, slot 576 counted once
    ExpectSlots(table, expected);

    // Spot checks written out by hand from the line-to-slot lists.
    EXPECT_EQ(table.Text(174), QStringLiteral("S13L6"));  // DT_MAINFRM line 6
    EXPECT_EQ(table.Text(175), QStringLiteral("S13L8"));
    EXPECT_EQ(table.Text(518), QStringLiteral("S39L1"));  // DT_KORVAVIEW line 1
    EXPECT_EQ(table.Text(576), QStringLiteral("S39L76")); // line 76 wins over line 56
    EXPECT_EQ(table.Text(581), QStringLiteral("S39L83"));
    EXPECT_EQ(table.Text(982), QStringLiteral("S65L18")); // DT_MENU skips 981
    EXPECT_EQ(table.Text(981), BuiltinTextOf(981));
    EXPECT_EQ(table.Text(1054), QStringLiteral("S67L4")); // DT_SCAN_TYPE
    EXPECT_EQ(table.Text(1040), QStringLiteral("S67L26"));
    EXPECT_EQ(table.Text(1053), QString());
    EXPECT_EQ(table.Text(160), QStringLiteral("S9L24"));
    EXPECT_EQ(table.Text(435), QStringLiteral("S34L6"));
    EXPECT_EQ(table.Text(474), QStringLiteral("S39L5 %d"));
}

struct ReaderCase {
    const char* name;
    QByteArray file;
    bool result;
    std::map<int, QString> changed; // slots that differ from the built-in texts afterwards
};

class LanguageFileCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LanguageFileCases, ReadAsTheFormatSays)
{
    UiTextTable table;
    EXPECT_EQ(LoadBytes(table, GetParam().file), GetParam().result);
    ExpectSlots(table, GetParam().changed);
}

const QString kCannotOpen = QStringLiteral("文件格式不正确！");

INSTANTIATE_TEST_SUITE_P(
    Reader, LanguageFileCases,
    ::testing::Values(
        ReaderCase{"EndFirst", "END\nDT_FLASHPRO\nk = X\n", true, {}},
        ReaderCase{"EndAfterSection", "DT_FLASHPRO\nk = X\nEND\n", true, {{164, "X"}}},
        ReaderCase{"EmptyFile", "", true, {}},
        ReaderCase{"HeaderWithBlank", "DT_FLASHPRO \nk = X\nEND\n", true, {}},
        ReaderCase{"LowercaseHeader", "dt_flashpro\nk = X\nEND\n", true, {}},
        ReaderCase{"ByteOrderMark", "\xEF\xBB\xBF" "DT_FLASHPRO\nk = X\nDT_KORVA\nk = K\nEND\n", true, {{5, "K"}}},
        ReaderCase{"NotesAndBlankLinesSkipped", "; notes\n\nDT_UNKNOWN\nk = Z\nDT_FLASHPRO\nk = X\nEND\n", true,
                   {{164, "X"}}},
        // A short section takes the next header as its last value; testing goes on
        // down the table with it, so a later section is still read...
        ReaderCase{"ShortSectionLaterHeader", "DT_FLASHCROL\nk = a\nk = b\nDT_FLASHPRO\nk = P\nEND\n", true,
                   {{161, "a"}, {162, "b"}, {163, "_FLASHPRO"}, {164, "P"}}},
        // ...and an earlier one is missed, its lines skipped.
        ReaderCase{"ShortSectionEarlierHeader", "DT_FLASHPRO\nDT_KORVA\nk = K\nEND\n", true, {{164, "_KORVA"}}},
        ReaderCase{"SectionTwice", "DT_FLASHPRO\nk = one\nDT_FLASHPRO\nk = two\nEND\n", true, {{164, "two"}}},
        ReaderCase{"NoEndCompleteSection", "DT_FLASHPRO\nk = X\n", true, {{164, "X"}}},
        ReaderCase{"NoEndNoFinalLineFeed", "DT_FLASHPRO\nk = X", true, {{164, "X"}}},
        ReaderCase{"CutShortByEndOfFile", "DT_FLASHCROL\nk = a\n", false, {{161, "a"}, {162, ""}, {163, ""}}},
        ReaderCase{"EmptyTextAfterSeparator", "DT_FLASHPRO\nk = \nEND\n", true, {{164, ""}}},
        ReaderCase{"OnlyFirstSeparatorCounts", "DT_FLASHPRO\nk = a = b\nEND\n", true, {{164, "a = b"}}},
        ReaderCase{"BlanksStay", "DT_FLASHPRO\nkey =  x  \nEND\n", true, {{164, " x  "}}},
        ReaderCase{"KeyIsNotLookedAt", "DT_FLASHPRO\n = X\nEND\n", true, {{164, "X"}}},
        ReaderCase{"NoSeparatorFromThirdCharacter", "DT_FLASHCROL\nabcdef\nab\n\xCB\xCE\xCC\xE5\xCA\xBE\nEND\n", true,
                   {{161, "cdef"}, {162, ""}, {163, "示"}}},
        ReaderCase{"CrBeforeLfDropped", "DT_FLASHPRO\r\nk = X\r\nEND\r\n", true, {{164, "X"}}},
        ReaderCase{"LoneCrStays", "DT_FLASHPRO\nk = X\rY\nEND\n", true, {{164, "X\rY"}}},
        ReaderCase{"TabAndBackslashStay", "DT_FLASHCROL\nk = a\tb\nk = a\\tb\nk = gif\\x.gif\nEND\n", true,
                   {{161, "a\tb"}, {162, "a\\tb"}, {163, "gif\\x.gif"}}},
        ReaderCase{"EndAsAValueLine", "DT_FLASHPRO\nEND\nDT_KORVA\nk = K\nEND\n", true, {{164, "D"}, {5, "K"}}},
        ReaderCase{"NulEndsTheText", QByteArray("DT_FLASHPRO\nk = A\0B\nEND\0junk\nDT_KORVA\nk = K\n", 40), true,
                   {{164, "A"}}},
        ReaderCase{"CodePage936Text", "DT_FLASHPRO\nk = \xCC\xE1\xCA\xBE = \xCB\xCE\nEND\n", true,
                   {{164, "提示 = 宋"}}},
        ReaderCase{"StaticTextAlignmentWords",
                   "DT_STATICTEXTCROL\nk = f\nk = l1\nk = l2\nk = hc\nk = r\nk = top\nk = vc\nk = bottom\nEND\n", true,
                   {{430, "f"}, {431, "l1"}, {432, "l2"}, {433, "hc"}, {434, "r"}, {435, "top"}, {436, "vc"},
                    {437, "bottom"}}},
        // The keyed section: each line names its slot; the first other line ends it and
        // is tested as a header in its own right.
        ReaderCase{"KeyedLinesFillTheirSlots", "DT_SLOTS\nIDS_0543 = Erasing\nIDS_172 = Scan = x\nIDS_0557 = \nEND\n",
                   true, {{543, "Erasing"}, {172, "Scan = x"}, {557, ""}}},
        ReaderCase{"KeyedSectionEndsAtABlankLine", "DT_SLOTS\nIDS_0543 = E\n\nIDS_0544 = F\nEND\n", true, {{543, "E"}}},
        ReaderCase{"KeyedSectionEndsAtAHeader", "DT_SLOTS\nIDS_0543 = E\nDT_FLASHPRO\nk = X\nDT_SLOTS\nIDS_0544 = F\nEND\n",
                   true, {{543, "E"}, {164, "X"}, {544, "F"}}},
        ReaderCase{"KeyedSectionEndsAtEnd", "DT_SLOTS\nIDS_0543 = E\nEND\nDT_FLASHPRO\nk = X\n", true, {{543, "E"}}},
        ReaderCase{"KeyedSectionWithoutEnd", "DT_SLOTS\r\nIDS_0543 = E\r\nIDS_0544 = F", true, {{543, "E"}, {544, "F"}}},
        ReaderCase{"KeyedSlotsOutsideTheTableDropped",
                   "DT_SLOTS\nIDS_0004 = a\nIDS_1282 = b\nIDS_999999999 = c\nIDS_0 = d\nIDS_0164 = X\nEND\n", true,
                   {{164, "X"}}},
        ReaderCase{"MalformedKeysEndTheKeyedSection",
                   "DT_SLOTS\nIDS_0543 = E\nIDS_0544=F\nIDS_0545 = G\nDT_SLOTS\nids_0546 = H\nIDS_0547 = I\n"
                   "DT_SLOTS\nIDS_1234567890 = J\nIDS_0548 = K\nDT_SLOTS\nIDS_ = L\nIDS_0549 = M\n"
                   "DT_SLOTS\nIDS_05x0 = N\nIDS_0550 = O\nEND\n",
                   true, {{543, "E"}}},
        ReaderCase{"KeyedLinesOutsideTheSectionIgnored", "IDS_0543 = E\nDT_FLASHPRO\nIDS_0544 = F\nEND\n", true,
                   {{164, "F"}}},
        ReaderCase{"KeyedPlaceholdersMustMatch",
                   "DT_SLOTS\nIDS_0556 = Error at 0x%s\nIDS_0545 = Error at 0x%.6d!\nEND\n", true,
                   {{545, "Error at 0x%.6d!"}}},
        // Replacements that change a format's conversions are refused.
        ReaderCase{"PlaceholdersMustMatch",
                   "DT_PROJECT\nk = mono/h\nk = mono/v\nk = two/h\nk = two/v\nk = %s screens\n"
                   "DT_PHOTOPRO\nk = Caption %d\nk = Text %d %d\nk = Table\nk = Picture %.2d\nk = Item %d\n",
                   false,
                   {{422, "mono/h"}, {423, "mono/v"}, {424, "two/h"}, {425, "two/v"}, {260, "Caption %d"},
                    {264, "Item %d"}, {265, ""}, {266, ""}, {267, ""}, {268, ""}, {269, ""}, {270, ""}, {271, ""},
                    {272, ""}, {273, ""}, {274, ""}, {275, ""}, {276, ""}, {277, ""}, {278, ""}, {279, ""},
                    {280, ""}, {281, ""}, {282, ""}, {283, ""}, {284, ""}, {285, ""}, {286, ""}, {287, ""},
                    {288, ""}, {289, ""}, {290, ""}, {291, ""}, {292, ""}, {293, ""}, {294, ""}, {295, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageFile, RefusedSlotsAreReported)
{
    UiTextTable table;
    table.SetText(426, QStringLiteral("%d screens"));
    EXPECT_TRUE(LoadBytes(table, "DT_PROJECT\nk = a\nk = b\nk = c\nk = d\nk = %d%s\nDT_FLASHPRO\nk = 100%\nEND\n"));
    EXPECT_EQ(table.LastRejectedSlots(), QList<int>({426, 164}));
    EXPECT_EQ(table.Text(426), QStringLiteral("%d screens")); // keeps its current text
    EXPECT_EQ(table.Text(164), BuiltinTextOf(164));
}

// A missing file, no name, or a pipe, a socket, a folder or a device in the file's
// place (refused at once: a pipe held the window in its open for good) changes nothing.
TEST(LanguageFile, MissingOrEmptyPathChangesNothing)
{
    UiTextTable table;
    table.SetText(164, QStringLiteral("kept"));
    QTemporaryDir dir;
    EXPECT_FALSE(table.LoadLanguageFile(dir.filePath("missing.inf")));
    EXPECT_FALSE(table.LoadLanguageFile(QString()));
    EXPECT_FALSE(table.LoadLanguageFile(dir.path())); // a folder
    const test::SpecialFiles special(QStringLiteral("English.inf"));
    for (const auto& entry : special.Entries()) {
        SCOPED_TRACE(entry.what);
        EXPECT_FALSE(table.LoadLanguageFile(entry.path));
    }
    EXPECT_EQ(special.Released(), 0);
    EXPECT_EQ(table.Text(164), QStringLiteral("kept"));
}

QByteArray OverlongLine()
{
    return QByteArray(LanguageFileReader::kMaxLineLength + 1, 'x') + "\n";
}

TEST(LanguageFile, ReadErrorBringsBackTheBuiltinTexts)
{
    UiTextTable table;
    QByteArray file = "DT_FLASHPRO\nk = X\nDT_DIALCROL\n";
    for (int i = 0; i < 23; ++i)
        file += "k = d\n";
    file += "k = dial spare\n" + OverlongLine() + "DT_KORVA\nk = K\nEND\n";
    QTemporaryDir dir;
    ASSERT_TRUE(WriteFile(dir.filePath("broken.inf"), file));
    table.SetText(1281, QStringLiteral("untouched"));

    EXPECT_FALSE(table.LoadLanguageFile(dir.filePath("broken.inf")));
    // Index 0: every built-in text is back; a slot without one keeps what the read put there.
    ExpectSlots(table, {{160, "dial spare"}, {1281, "untouched"}});
}

TEST(LanguageFile, OverlongLineInAValueIsAReadErrorToo)
{
    UiTextTable table;
    EXPECT_FALSE(LoadBytes(table, "DT_FLASHCROL\nk = a\n" + OverlongLine()));
    ExpectSlots(table, {});
    // A line just at the limit is still a line.
    UiTextTable other;
    EXPECT_TRUE(LoadBytes(other, "DT_FLASHPRO\nk = " + QByteArray(LanguageFileReader::kMaxLineLength - 4, 'y') + "\nEND\n"));
    EXPECT_EQ(other.Text(164).size(), LanguageFileReader::kMaxLineLength - 4);
    // Without any line end at all.
    EXPECT_FALSE(LoadBytes(other, QByteArray(3 * LanguageFileReader::kMaxLineLength, 'z')));
}

// A device without a size, as a pipe would be, that hands out a few bytes per read
// and can fail after a given number of bytes.
class TrickleDevice : public QIODevice {
public:
    TrickleDevice(QByteArray data, qint64 step, qint64 failAt = -1)
        : data_(std::move(data)), step_(step), failAt_(failAt)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        if (failAt_ >= 0 && pos_ >= failAt_)
            return -1;
        qint64 n = std::min({max, step_, qint64(data_.size()) - pos_});
        if (failAt_ >= 0)
            n = std::min(n, failAt_ - pos_);
        std::memcpy(out, data_.constData() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 step_;
    qint64 failAt_;
    qint64 pos_ = 0;
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lines split over many reads, CR and LF in different reads included, read the same.
TEST(LanguageFile, SmallReadsGiveTheSameTexts)
{
    QByteArray file = ReadAll(kTestData + "/texts/markers.inf");
    ASSERT_FALSE(file.isEmpty());
    file.replace("\n", "\r\n");
    UiTextTable whole;
    ASSERT_TRUE(LoadBytes(whole, file));
    for (qint64 step : {1, 2, 3, 7}) {
        UiTextTable table;
        TrickleDevice device(file, step);
        EXPECT_TRUE(table.LoadLanguage(device)) << step;
        for (int slot = UiTextTable::kFirstSlot; slot <= UiTextTable::kLastSlot; ++slot)
            ASSERT_EQ(table.Text(slot), whole.Text(slot)) << "slot " << slot << " step " << step;
    }
}

TEST(LanguageFile, DeviceErrorIsAReadError)
{
    UiTextTable table;
    table.SetText(160, QStringLiteral("spare"));
    table.SetText(164, QStringLiteral("before"));
    const QByteArray file = "DT_KORVA\nk = K\nDT_FLASHPRO\nk = X\nEND\n";
    TrickleDevice device(file, 4, file.indexOf("DT_FLASHPRO"));
    EXPECT_FALSE(table.LoadLanguage(device));
    ExpectSlots(table, {{160, "spare"}}); // index 0: built-in texts again

    QBuffer closed;
    EXPECT_FALSE(table.LoadLanguage(closed));
}

class FixedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir(dir_.path()).mkdir("language"));
        table_.SetProgramFolder(dir_.path());
    }
    QString Fixed(const char* name) const { return dir_.path() + "/language/" + name; }

    QTemporaryDir dir_;
    UiTextTable table_;
};

TEST_F(FixedFiles, MissingFixedFileKeepsTheTexts)
{
    table_.SetCurrentLanguageIndex(2);
    table_.LoadEnglishTexts();
    table_.ApplyLanguage();
    ExpectSlots(table_, {});
    EXPECT_EQ(table_.CurrentLanguageIndex(), 2);
}

TEST_F(FixedFiles, ApplyLanguageLoadsTheFileOfTheIndex)
{
    ASSERT_TRUE(WriteFile(Fixed("TraditionalChinese.inf"), "DT_FLASHPRO\nk = TC\nEND\n"));
    ASSERT_TRUE(WriteFile(Fixed("English.inf"), "DT_FLASHPRO\nk = EN\nEND\n"));
    table_.SetCurrentLanguageIndex(1);
    table_.ApplyLanguage();
    EXPECT_EQ(table_.Text(164), QStringLiteral("TC"));
    table_.SetCurrentLanguageIndex(2);
    table_.ApplyLanguage();
    EXPECT_EQ(table_.Text(164), QStringLiteral("EN"));
    table_.SetCurrentLanguageIndex(0);
    table_.ApplyLanguage();
    EXPECT_EQ(table_.Text(164), BuiltinTextOf(164));
    table_.SetText(164, QStringLiteral("stays"));
    table_.SetCurrentLanguageIndex(7);
    table_.ApplyLanguage();
    EXPECT_EQ(table_.Text(164), QStringLiteral("stays"));
}

TEST_F(FixedFiles, ReadErrorRecoversWithTheFixedFile)
{
    ASSERT_TRUE(WriteFile(Fixed("TraditionalChinese.inf"), "DT_FLASHPRO\nk = TC\nEND\n"));
    ASSERT_TRUE(WriteFile(dir_.filePath("picked.inf"), "DT_KORVA\nk = picked\nDT_FLASHPRO\nk = P\n" + OverlongLine()));
    table_.SetCurrentLanguageIndex(1);
    EXPECT_FALSE(table_.LoadLanguageFile(dir_.filePath("picked.inf")));
    // The fixed file is read over the half-read one; what it does not hold stays.
    EXPECT_EQ(table_.Text(164), QStringLiteral("TC"));
    EXPECT_EQ(table_.Text(5), QStringLiteral("picked"));
}

TEST_F(FixedFiles, ReadErrorInTheFixedFileItselfStopsAtOnce)
{
    ASSERT_TRUE(WriteFile(Fixed("TraditionalChinese.inf"), "DT_FLASHPRO\nk = half\n" + OverlongLine() + "DT_KORVA\nk = K\nEND\n"));
    table_.SetCurrentLanguageIndex(1);
    table_.LoadTraditionalChineseTexts();
    // The recovery cannot open the file still held by the failed read: what that read
    // left stays, and nothing after the error was read.
    EXPECT_EQ(table_.Text(164), QStringLiteral("half"));
    EXPECT_EQ(table_.Text(5), BuiltinTextOf(5));
    // Once the read is over the file opens again (and fails the same way).
    table_.SetText(164, QStringLiteral("other"));
    EXPECT_FALSE(table_.LoadLanguageFile(Fixed("TraditionalChinese.inf")));
    EXPECT_EQ(table_.Text(164), QStringLiteral("half"));
}

// The generation moves whenever what the windows would show changes, and only then: a
// file read again with the texts it gave is no change.
TEST_F(FixedFiles, TheGenerationMovesWithWhatIsShown)
{
    ASSERT_TRUE(WriteFile(Fixed("English.inf"), "DT_FLASHPRO\nk = EN\nEND\n"));
    ASSERT_TRUE(WriteFile(dir_.filePath("MyTraditionalChinese.inf"), "DT_FLASHPRO\nk = EN\nEND\n"));
    ASSERT_TRUE(table_.LoadLanguageFile(Fixed("English.inf")));
    const auto shown = table_.Generation();
    ASSERT_TRUE(table_.LoadLanguageFile(Fixed("English.inf")));
    table_.SetText(164, QStringLiteral("EN"));
    EXPECT_EQ(table_.Generation(), shown);

    table_.SetText(164, QStringLiteral("other"));
    EXPECT_NE(table_.Generation(), shown);
    const auto changed = table_.Generation();
    // The same texts under another language: Qt's own texts follow the language.
    ASSERT_TRUE(table_.LoadLanguageFile(dir_.filePath("MyTraditionalChinese.inf")));
    EXPECT_NE(table_.Generation(), changed);
    const auto other = table_.Generation();
    table_.SetBuiltinTexts();
    EXPECT_NE(table_.Generation(), other);
}

// The shipped files are complete: every replacement is taken.
TEST(ShippedLanguageFiles, LoadWithNoSlotRefused)
{
    for (const char* name : {"SimplifiedChinese.inf", "TraditionalChinese.inf", "English.inf"}) {
        UiTextTable table;
        EXPECT_TRUE(table.LoadLanguageFile(kShippedLanguages + "/" + name)) << name;
        EXPECT_TRUE(table.LastRejectedSlots().isEmpty()) << name;
    }
}

// Every slot that a section loads and that has a built-in text is translated: the
// English file leaves no Chinese behind but the face names the font table maps.
TEST(ShippedLanguageFiles, EnglishTranslatesEveryLoadedSlot)
{
    UiTextTable table;
    ASSERT_TRUE(table.LoadLanguageFile(kShippedLanguages + "/English.inf"));
    int checked = 0;
    for (const TextSection& section : TextSections())
        for (int slot : section.lineSlots) {
            if (BuiltinTextOf(slot).isEmpty())
                continue;
            const QString text = table.Text(slot);
            ++checked;
            EXPECT_FALSE(text.isEmpty()) << slot;
            if (text == QStringLiteral("宋体"))
                continue;
            for (QChar c : text)
                ASSERT_FALSE(c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) << "slot " << slot << " stays Chinese";
        }
    EXPECT_GT(checked, 900);
}

// The generated Simplified Chinese file holds the built-in texts, so loading it
// changes nothing but the line feeds that a line cannot carry.
TEST(ShippedLanguageFiles, SimplifiedChineseMatchesTheBuiltinTexts)
{
    UiTextTable table;
    ASSERT_TRUE(table.LoadLanguageFile(kShippedLanguages + "/SimplifiedChinese.inf"));
    std::map<int, QString> changed;
    for (int slot = 176; slot <= 184; ++slot)
        changed[slot] = BuiltinTextOf(slot).chopped(1);
    ExpectSlots(table, changed);
}

TEST(ShippedLanguageFiles, TraditionalChineseKeepsFormatsFontsAndKindWords)
{
    UiTextTable table;
    ASSERT_TRUE(table.LoadLanguageFile(kShippedLanguages + "/TraditionalChinese.inf"));
    EXPECT_EQ(table.Text(6), QStringLiteral("宋体"));      // a face name the font table knows
    EXPECT_EQ(table.Text(164), QStringLiteral("動畫.Gif"));
    EXPECT_EQ(table.Text(161), QStringLiteral("gif\\tel.gif"));
    EXPECT_EQ(table.Text(965), QStringLiteral("新建(&N)\tCtrl+N"));
    EXPECT_EQ(table.Text(975), QStringLiteral("檢視(&V)"));
    // Item names must contain the item kind words of the same language.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.Text(290 + i), table.Text(254 + i));
        EXPECT_EQ(table.Text(491 + i), table.Text(254 + i));
    }
    EXPECT_TRUE(table.Text(260).startsWith(table.Text(254)));
    EXPECT_TRUE(table.Text(261).startsWith(table.Text(255)));
    EXPECT_TRUE(table.Text(262).startsWith(table.Text(257)));
    EXPECT_TRUE(table.Text(263).startsWith(table.Text(256)));
    // Slots that no positional section holds come from the keyed section.
    EXPECT_EQ(table.Text(172), QStringLiteral("掃描頻率設定失敗！請檢查通訊線路！"));
    EXPECT_EQ(table.Text(543), QStringLiteral("正在擦除儲存區"));
    EXPECT_EQ(table.Text(556), QStringLiteral("在0x%.6d地址，寫資料出錯！"));
    EXPECT_EQ(table.Text(1250), QStringLiteral("參數設定完成！正在重啟。。。"));
}

// Every slot with a built-in text has a line in every shipped file and the loader
// takes each of them, so no message stays in another language after a switch.
TEST(ShippedLanguageFiles, HoldEverySlotThatHasABuiltinText)
{
    for (const char* name : {"SimplifiedChinese.inf", "TraditionalChinese.inf", "English.inf"}) {
        QFile file(kShippedLanguages + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        std::map<int, QString> lines;
        EXPECT_EQ(LanguageFileReader::Read(file, [&](int slot, const QString& text) { lines[slot] = text; }),
                  LanguageFileReader::Result::End)
            << name;
        for (const BuiltinText& b : BuiltinTexts()) {
            const auto it = lines.find(b.slot);
            ASSERT_NE(it, lines.end()) << name << ": no line for slot " << b.slot;
            EXPECT_TRUE(SamePlaceholders(BuiltinTextOf(b.slot), it->second)) << name << ": slot " << b.slot;
            EXPECT_FALSE(it->second.isEmpty()) << name << ": slot " << b.slot;
        }
    }
}

// After Traditional Chinese, English replaces every text: nothing of the previous
// language is left, face names the font table maps aside.
TEST(ShippedLanguageFiles, EnglishAfterTraditionalChineseLeavesNoChinese)
{
    UiTextTable table;
    ASSERT_TRUE(table.LoadLanguageFile(kShippedLanguages + "/TraditionalChinese.inf"));
    ASSERT_TRUE(table.LoadLanguageFile(kShippedLanguages + "/English.inf"));
    for (const BuiltinText& b : BuiltinTexts()) {
        const QString text = table.Text(b.slot);
        if (text == QStringLiteral("宋体"))
            continue;
        for (QChar c : text)
            ASSERT_FALSE(c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF) << "slot " << b.slot << " stays Chinese";
    }
}

} // namespace
} // namespace korva
