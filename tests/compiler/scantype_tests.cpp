/*
 * Checks scan-type encoding. A name made of a scan text joined to a wiring text selects one of 26
 * rows, which gives the first three bytes of a four-byte code. The fourth byte is either the flag
 * byte passed to the free EncodeScanType or, in CKORVAView::EncodeScanType, a byte built from the
 * view's five flags. Names are compared exactly with the current UI texts, so any extra space, a
 * missing half, or a change to those texts makes a name match nothing. When nothing matches, the
 * view's ScanCode is left as it was.
 */
#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "compiler/scantype.h"
#include "texts/uitexttable.h"

#include "cardtestkit.h"

using namespace korva;
using cardtest::Hex;

namespace {

struct ScanRow {
    // The scan-count part of the name.
    const char16_t* scan;
    const char16_t* wiring; // the words the row is known by, without a card-model mark
    const char* bytes;      // mode, lines less one, wiring code
};

// The 26 scan types as the scan-type table gives them.
const ScanRow kRows[] = {
    {u"16扫描", u"双色16行", "02 0F 21"},
    {u"16扫描", u"双色32行", "02 0F 41"},
    {u"16扫描", u"单色16行", "01 0F 11"},
    {u"16扫描", u"单色32行", "01 0F 21"},
    {u"8扫描", u"单色16行R1输出", "01 07 12"},
    {u"8扫描", u"单色16行R1输出下半字节反", "01 07 92"},
    {u"8扫描", u"单色16行R1,R2输出", "01 07 21"},
    {u"8扫描", u"双色16行R1,R2,G1,G2输出", "07 07 29"},
    {u"8扫描", u"单色24行R1输出", "01 07 13"},
    {u"8扫描", u"单色24行R1,R2,G1输出", "01 07 31"},
    {u"8扫描", u"单色16行R1,下上输出", "01 07 1A"},
    {u"4扫描", u"单色8行R1输出", "01 03 12"},
    {u"4扫描", u"双色8行R1,G1输出", "02 03 22"},
    {u"4扫描", u"双色16行R1,G1输出", "02 03 24"},
    {u"4扫描", u"双色16行R1,R2,G1,G2输出", "02 03 42"},
    {u"4扫描", u"双色16行R1,G1,16列大折输出", "02 03 2C"},
    {u"4扫描", u"双色16行16列R1,G1输出", "02 03 94"},
    {u"4扫描", u"单色16行R1输出", "01 03 14"},
    {u"4扫描", u"单色16行R1,R2上下输出", "01 03 22"},
    {u"4扫描", u"单色16行R1,R2下上输出", "01 03 2A"},
    {u"4扫描", u"单色24行R1,R2,G1输出", "01 03 32"},
    {u"4扫描", u"单色32行R1,G1输出", "01 03 24"},
    {u"4扫描", u"单色32行R1,R2,G1,G2输出", "01 03 42"},
    {u"4扫描", u"单色16行R1下上输出", "01 03 1C"},
    {u"4扫描", u"单色16行R1下上字节反", "01 03 9C"},
    {u"4扫描", u"双色16行R1,R2,G1,G2下上输出", "02 03 4A"},
};

// Resets the texts before and after each row, so a change made by this suite or another does not
// leak into the name lookups.
class ScanType : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
    void TearDown() override { UiTexts().SetBuiltinTexts(); }
};

TEST_P(ScanType, RowGivesItsThreeBytesAndTheFlags)
{
    const ScanRow& row = kRows[GetParam()];
    // The name is built from kRows, which lacks the card-model mark, and it must still match.
    const QString name = QString::fromUtf16(row.scan) + QString::fromUtf16(row.wiring);
    CKORVAView view;
    // Every byte is prefilled with 0xAA, so each byte of the result shows it was written.
    view.ScanCode = {0xAA, 0xAA, 0xAA, 0xAA};
    view.RowReverse = true;
    view.DataReverse = false;
    view.LatchReverse = true;
    view.BlankDouble = false;
    view.RedGreenSwap = true;
    view.EncodeScanType(name);
    std::vector<std::uint8_t> expected = Hex(row.bytes);
    expected.push_back(0xA8); // 0x80 | 0x20 | 0x08
    EXPECT_EQ(std::vector<std::uint8_t>(view.ScanCode.begin(), view.ScanCode.end()), expected)
        << name.toStdString();
}

// The texts as the table holds them (a card-model mark included) name the same row.
TEST_P(ScanType, NameFromTheCurrentTextsMatchesTheSameRow)
{
    // ScanTypeRows is taken to be in the same order as kRows, index for index.
    const ScanTypeRow& row = ScanTypeRows()[std::size_t(GetParam())];
    const QString name = UiTexts().Text(row.scanSlot) + UiTexts().Text(row.wiringSlot);
    std::array<std::uint8_t, 4> code{};
    // The free function copies the given flag byte, here 0x40, into byte 3 unchanged.
    ASSERT_TRUE(EncodeScanType(name, 0x40, code)) << name.toStdString();
    std::vector<std::uint8_t> expected = Hex(kRows[GetParam()].bytes);
    expected.push_back(0x40);
    EXPECT_EQ(std::vector<std::uint8_t>(code.begin(), code.end()), expected);
    // The current wiring text may carry a mark after the kRows words but must begin with them.
    EXPECT_TRUE(UiTexts().Text(row.wiringSlot).startsWith(QString::fromUtf16(kRows[GetParam()].wiring)));
}

// Range(0, 26) gives indices 0 to 25, one per row.
INSTANTIATE_TEST_SUITE_P(AllRows, ScanType, ::testing::Range(0, 26));

struct FlagCase {
    const char16_t* name;
    bool row, data, latch, blank, swap;
    const char* bytes;
};

class ScanTypeExamples : public ::testing::TestWithParam<FlagCase> {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

TEST_P(ScanTypeExamples, GiveTheFourBytes)
{
    const FlagCase& c = GetParam();
    CKORVAView view;
    view.RowReverse = c.row;
    view.DataReverse = c.data;
    view.LatchReverse = c.latch;
    view.BlankDouble = c.blank;
    view.RedGreenSwap = c.swap;
    view.EncodeScanType(QString::fromUtf16(c.name));
    EXPECT_EQ(std::vector<std::uint8_t>(view.ScanCode.begin(), view.ScanCode.end()), Hex(c.bytes));
}

// From these cases, DataReverse alone gives 0x40 and BlankDouble alone gives 0x10, and with all
// five flags the byte is 0xF8 = 0x80 + 0x40 + 0x20 + 0x10 + 0x08.
INSTANTIATE_TEST_SUITE_P(
    Flags, ScanTypeExamples,
    ::testing::Values(FlagCase{u"16扫描双色16行", false, true, false, false, false, "02 0F 21 40"},
                      FlagCase{u"8扫描双色16行R1,R2,G1,G2输出", true, true, true, true, true, "07 07 29 F8"},
                      FlagCase{u"4扫描单色16行R1输出", false, false, false, false, false, "01 03 14 00"},
                      FlagCase{u"8扫描单色16行R1输出", false, false, false, true, false, "01 07 12 10"}));

class ScanTypeNoMatch : public ::testing::TestWithParam<const char16_t*> {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

TEST_P(ScanTypeNoMatch, LeavesTheScanCodeAsItWas)
{
    CKORVAView view;
    view.ScanCode = {1, 2, 3, 4};
    view.RowReverse = true; // a changed flag does not reach the code either
    view.EncodeScanType(QString::fromUtf16(GetParam()));
    EXPECT_EQ(std::vector<std::uint8_t>(view.ScanCode.begin(), view.ScanCode.end()), Hex("01 02 03 04"));
}

// These names have a trailing or inner space, only one half of a name, or a scan count with no
// row, so none matches.
INSTANTIATE_TEST_SUITE_P(Names, ScanTypeNoMatch,
                         ::testing::Values(u"", u"16扫描双色16行 ", u"16扫描 双色16行", u"16扫描", u"双色16行",
                                           u"32扫描双色16行"));

TEST(ScanTypeLanguage, AfterTheTextsChangeABuiltInNameMatchesNothing)
{
    UiTexts().SetBuiltinTexts();
    // Slots 1039 and 1040 hold the two halves of the first row's name.
    UiTexts().SetText(1039, QStringLiteral("16 scan"));
    UiTexts().SetText(1040, QStringLiteral("two colour 16 rows"));
    CKORVAView view;
    view.ScanCode = {9, 9, 9, 9};
    // The built-in name no longer equals the current texts, so the code keeps its 9s.
    view.EncodeScanType(QStringLiteral("16扫描双色16行"));
    EXPECT_EQ(view.ScanCode[0], 9);
    // The new halves are joined with no separator, and they give the first row's bytes 02 and 21.
    view.EncodeScanType(QStringLiteral("16 scantwo colour 16 rows"));
    EXPECT_EQ(view.ScanCode[0], 2);
    EXPECT_EQ(view.ScanCode[2], 0x21);
    // Restored because the text table outlives this test.
    UiTexts().SetBuiltinTexts();
}

} // namespace
