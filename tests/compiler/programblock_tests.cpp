/*
 * Pins the byte layout of compiled card files by building tiny projects of fake areas and
 * comparing exact regions. As these tests read it, a file starts with a 256-byte header, then a
 * program table of 32-byte entries at 256. Each program has its own 256-byte area table, at 512
 * for the first, whose 32-byte entries point at 16-byte page records or 32-byte clock records.
 * Data bytes follow the records, and a record starting FF FF FF FF ends a run. Build also runs the
 * validator, so every test checks that the file holds together.
 */
#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "compiler/barledlayout.h"
#include "compiler/posterledlayout.h"
#include "texts/uitexttable.h"

#include "cardtestkit.h"

using namespace korva;
using namespace cardtest;

namespace {

class ProgramBlock : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }

    // Compiles the fixture's view and sources into file for AreaEntry and At to read, and
    // validates the result, using the vertical walk on bar screens.
    std::vector<std::uint8_t> Build()
    {
        file = BuildCard(view, sources);
        EXPECT_EQ(ValidateCardFile(file, view.LedParameters.LedType == BarLed), "");
        return file;
    }
    // Entry j of the first program's area table, 32 bytes from 512; empty when the file is too
    // short.
    std::vector<std::uint8_t> AreaEntry(int j) const { return Slice(file, std::size_t(512 + 32 * j), 32); }
    std::vector<std::uint8_t> At(std::size_t offset, std::size_t n) const { return Slice(file, offset, n); }

    CKORVAView view;
    FakeSources sources;
    ProjectBuilder project{view};
    std::vector<std::uint8_t> file;
};

TEST_F(ProgramBlock, StaticTextEntryRecordsAndData)
{
    CLEDView& p = project.AddProgram();
    FakeArea& text = project.Add(p, KindStaticText, 0, 0, 64, 16);
    text.Card.Data = Pattern(128, 3);
    Build();
    // 768 to the records, one 16-byte page record, a 16-byte end record, then 128 data bytes: 928.
    ASSERT_EQ(file.size(), 928u);
    // Byte 0 is 1 for a paged area; x and y at 4 and 8 are zero; 16 holds 0x300, the records at
    // 768; 20 and 24 hold width 64 and height 16.
    EXPECT_EQ(AreaEntry(0), Hex("01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                "00 03 00 00 40 00 00 00 10 00 00 00 00 00 00 00"));
    // The seven unused entries stay zero.
    EXPECT_EQ(At(544, 224), Zeros(224));
    // One record whose last word is 0x320, the data at 800, then the end record.
    EXPECT_EQ(At(768, 32), Hex("01 00 00 00 00 00 00 00 88 13 00 00 20 03 00 00"
                               "FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(At(800, 128), text.Card.Data);
}

TEST_F(ProgramBlock, EmptyTextGivesEntryKindZeroAndNothingElseChanges)
{
    CLEDView& p = project.AddProgram();
    FakeArea& text = project.Add(p, KindStaticText, 0, 0, 64, 16);
    text.Card.Data = Pattern(128, 3);
    // TextEmpty changes only byte 0 of the entry; records and data keep their sizes.
    text.Card.TextEmpty = true;
    Build();
    EXPECT_EQ(AreaEntry(0), Hex("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                "00 03 00 00 40 00 00 00 10 00 00 00 00 00 00 00"));
    EXPECT_EQ(file.size(), 928u);
}

// The entry and exit switches, and the record bytes they give for three pages.
struct SwitchCase {
    std::uint8_t entryOn, exitOn;
    std::size_t blockBytes;
};

class MultiLineRecords : public ProgramBlock, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(MultiLineRecords, FollowTheEffectSwitches)
{
    CLEDView& p = project.AddProgram();
    FakeArea& m = project.Add(p, KindMoving, 0, 0, 64, 16);
    m.Card.Data = Pattern(3 * 128, 4); // three pages of 64 x 16
    m.Card.Effects = {GetParam().entryOn, 17, 3, 2000, GetParam().exitOn, 18, 4};
    Build();
    // With both switches on, each of three pages takes an entry and an exit record: 6 x 16 + 16 =
    // 112. With one switch or none, each page takes one record: 3 x 16 + 16 = 64. The end record
    // fills the last 16 bytes.
    EXPECT_EQ(Int32At(file, 768 + GetParam().blockBytes - 16), -1);
    EXPECT_EQ(file.size(), 768 + GetParam().blockBytes + 384);
}

INSTANTIATE_TEST_SUITE_P(Switches, MultiLineRecords,
                         ::testing::Values(SwitchCase{1, 1, 112}, SwitchCase{0, 0, 64}, SwitchCase{1, 0, 64},
                                           SwitchCase{0, 1, 64}));

TEST_F(ProgramBlock, MultiLineRecordsByteForByte)
{
    CLEDView& p = project.AddProgram();
    FakeArea& m = project.Add(p, KindMoving, 0, 0, 64, 16);
    m.Card.Data = Pattern(3 * 128, 4);
    m.Card.Effects = {1, 17, 3, 2000, 1, 18, 4};
    Build();
    // D = 768 + 112 = 880 (0x370); pages at D, D + 128, D + 256.
    const auto entry = [](const char* offset) {
        return Hex(std::string("11 00 00 00 03 00 00 00 8E 00 00 00 ") + offset);
    };
    // Exit records hold effect 18 and value 4, with no hold and no data offset.
    const auto exit = Hex("12 00 00 00 04 00 00 00 00 00 00 00 00 00 00 00");
    std::vector<std::uint8_t> expected;
    // 0x370 = 880, 0x3F0 = 1008, 0x470 = 1136: 128 bytes a page.
    for (const char* offset : {"70 03 00 00", "F0 03 00 00", "70 04 00 00"}) {
        const auto e = entry(offset);
        expected.insert(expected.end(), e.begin(), e.end());
        expected.insert(expected.end(), exit.begin(), exit.end());
    }
    const auto end = Hex("FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00");
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_EQ(At(768, 112), expected);
    EXPECT_EQ(At(880, 384), m.Card.Data);
}

TEST_F(ProgramBlock, TwoColourPagesAreTwoPlanesApart)
{
    view.LedParameters.Color = TwoColor;
    CLEDView& p = project.AddProgram();
    FakeArea& first = project.Add(p, KindStaticText, 0, 0, 32, 16);
    first.Card.Data = Pattern(128, 1); // 32 x 16, two planes
    FakeArea& m = project.Add(p, KindMoving, 0, 16, 64, 16);
    m.Card.Data = Pattern(512, 5);
    m.Card.Effects = {1, 1, 0, 0, 0, 0, 0};
    Build();
    // Page records: static text 32 bytes at 768, multi-line 48 bytes at 800; data from 848.
    const std::int32_t d = 848 + 128;
    EXPECT_EQ(Int32At(file, 800 + 12), d);
    // The multi-line area's second page sits 256 bytes on: two 128-byte planes of 64 x 16.
    EXPECT_EQ(Int32At(file, 816 + 12), d + 256);
    EXPECT_EQ(Int32At(file, 768 + 12), 848);
}

struct PlaneCase {
    int width, height, border;
    std::int64_t horizontal, vertical;
};

class PlaneBytes : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneBytes, AreOfTheInnerSizePaddedAlongTheCardLine)
{
    const PlaneCase& c = GetParam();
    const int w = c.width - 2 * c.border;
    const int h = c.height - 2 * c.border;
    // The expected values fit a horizontal layout padding the width to a multiple of 32 and a
    // vertical one padding the height. 106 x 16 gives 128 x 16 / 8 = 256 and 106 x 32 / 8 = 424.
    EXPECT_EQ(PosterLedLayout().PlaneBytes(w, h), c.horizontal);
    EXPECT_EQ(BarLedLayout().PlaneBytes(w, h), c.vertical);
}

// A 2-pixel border on 4 x 4 leaves no inner pixels, hence no bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, PlaneBytes,
                         ::testing::Values(PlaneCase{100, 20, 2, 192, 384},  // 96 x 16
                                           PlaneCase{110, 20, 2, 256, 424},  // 106 x 16
                                           PlaneCase{64, 16, 0, 128, 256},
                                           PlaneCase{48, 40, 0, 320, 384},
                                           PlaneCase{20, 100, 2, 384, 192},  // 16 x 96
                                           PlaneCase{4, 4, 2, 0, 0}));

TEST_F(ProgramBlock, PageCountUsesTheInnerSize)
{
    // 110 x 20 with a 2-pixel border: inner 106 x 16, 256 bytes a page.
    CLEDView& p = project.AddProgram();
    // At 10, 4; the entry holds the inner rectangle, moved in by the border: 12, 6, 106 x 16.
    FakeArea& c = project.Add(p, KindCaption, 10, 4, 110, 20);
    c.BorderOn = true;
    c.BorderWidth = 2;
    c.Card.Data = Pattern(768, 6);
    c.Card.Effects = {1, 5, 0, 1400, 0, 0, 0};
    Build();
    EXPECT_EQ(AreaEntry(0), Hex("01 00 00 00 0C 00 00 00 06 00 00 00 00 00 00 00"
                                "00 03 00 00 6A 00 00 00 10 00 00 00 00 00 00 00"));
    // Three pages of 256 bytes: 3 records and the end record.
    EXPECT_EQ(Int32At(file, 768 + 12), 832);
    EXPECT_EQ(Int32At(file, 784 + 12), 832 + 256);
    EXPECT_EQ(Int32At(file, 800 + 12), 832 + 512);
    // The third page's hold of 1400 ms is written as 1400 / 14 = 100.
    EXPECT_EQ(Int32At(file, 800 + 8), 100);
    // The fourth record is the end record.
    EXPECT_EQ(Int32At(file, 816), -1);
}

TEST_F(ProgramBlock, NegativePositionIsWrittenAsZeroWidthUnchanged)
{
    CLEDView& p = project.AddProgram();
    FakeArea& t = project.Add(p, KindStaticText, -5, -3, 64, 16);
    t.Card.Data = Pattern(128, 1);
    Build();
    // x and y come out zero; width and height stay 64 and 16.
    EXPECT_EQ(Slice(AreaEntry(0), 4, 8), Zeros(8));
    EXPECT_EQ(Slice(AreaEntry(0), 20, 8), Hex("40 00 00 00 10 00 00 00"));
}

TEST_F(ProgramBlock, ProgramBorderStepRecords)
{
    CLEDView& p = project.AddProgram();
    p.BorderOn = true;
    p.BorderWidth = 1;
    p.BorderSpeed = 3;
    project.AddBorderItem(p, p.Key);
    sources.Borders[p.Key] = {2, Pattern(360, 7)}; // two steps of 180 bytes
    Build();
    // Kind 4 marks a border item; the program's own border spans 480 x 240 (0x1E0, 0xF0).
    EXPECT_EQ(AreaEntry(0), Hex("04 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                                "00 03 00 00 E0 01 00 00 F0 00 00 00 00 00 00 00"));
    // 2 x 2 x 1 x (480 + 240 - 2) = 1436 bits, padded to 1440: 180 (B4) step bytes.
    EXPECT_EQ(At(768, 48), Hex("01 00 00 00 03 00 00 00 B4 00 00 00 30 03 00 00"
                               "01 00 00 00 03 00 00 00 B4 00 00 00 E4 03 00 00"
                               "FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00"));
    // Both step records hold width 1, speed 3 and 180 bytes, with data at 0x330 = 816 and 0x3E4 =
    // 996, one step apart. The data follows the end record directly.
    EXPECT_EQ(At(816, 360), sources.Borders[p.Key].Data);
    EXPECT_EQ(file.size(), 816u + 360u);
}

TEST_F(ProgramBlock, AreaBorderItemCarriesTheAreasOwnRectangle)
{
    CLEDView& p = project.AddProgram();
    FakeArea& t = project.Add(p, KindStaticText, 16, 8, 64, 32);
    t.BorderOn = true;
    t.BorderWidth = 4;
    t.BorderSpeed = 2;
    t.Card.Data = Pattern(8 * 24, 1); // inner 56 x 24, rows of 64 pixels
    project.AddBorderItem(p, t.Key);
    sources.Borders[t.Key] = {1, Pattern(88, 8)}; // 2 x 4 x (64 + 32 - 8) = 704 bits
    Build();
    // The text's entry holds its inner rectangle: 16 + 4 = 20 (0x14), 8 + 4 = 12, 56 x 24. The
    // border item holds the full 64 x 32 at 16, 8, with records at 0x320 = 800.
    EXPECT_EQ(AreaEntry(0), Hex("01 00 00 00 14 00 00 00 0C 00 00 00 00 00 00 00"
                                "00 03 00 00 38 00 00 00 18 00 00 00 00 00 00 00"));
    EXPECT_EQ(AreaEntry(1), Hex("04 00 00 00 10 00 00 00 08 00 00 00 00 00 00 00"
                                "20 03 00 00 40 00 00 00 20 00 00 00 00 00 00 00"));
    // Static text records at 768, border records at 800; data at 832: text, then border.
    EXPECT_EQ(At(800, 16), Hex("04 00 00 00 02 00 00 00 58 00 00 00 00 04 00 00"));
    // The border record holds width 4, speed 2 and 88 bytes, with data at 0x400 = 1024, after the
    // text's 192 bytes from 832.
    EXPECT_EQ(Int32At(file, 768 + 12), 832);
    EXPECT_EQ(At(1024, 88), sources.Borders[t.Key].Data);
    EXPECT_EQ(sources.BorderCompiles[t.Key], 1);
}

// A program away from the screen's corner: the area's rectangles start at its
// place on the screen, the program's origin plus its place in the program.
TEST_F(ProgramBlock, RectanglesStartAtTheProgramOrigin)
{
    CLEDView& p = project.AddProgram();
    p.Origin = QPoint(40, 8);
    FakeArea& t = project.Add(p, KindStaticText, 0, 0, 64, 16);
    t.BorderOn = true;
    t.BorderWidth = 2;
    t.Card.Data = Pattern(96, 1); // inner 60 x 12, rows of 64 pixels
    project.AddBorderItem(p, t.Key);
    sources.Borders[t.Key] = {1, Pattern(40, 8)}; // 2 x 2 x 64 + 2 x 2 x 12 = 304 bits
    Build();
    // Origin 40, 8 plus the 2-pixel border puts the inner rectangle at 42 (0x2A), 10, 60 x 12. The
    // border item keeps 40, 8 and 64 x 16.
    EXPECT_EQ(AreaEntry(0), Hex("01 00 00 00 2A 00 00 00 0A 00 00 00 00 00 00 00"
                                "00 03 00 00 3C 00 00 00 0C 00 00 00 00 00 00 00"));
    EXPECT_EQ(AreaEntry(1), Hex("04 00 00 00 28 00 00 00 08 00 00 00 00 00 00 00"
                                "20 03 00 00 40 00 00 00 10 00 00 00 00 00 00 00"));
    // Third word 0x1388 = 5000; data at 0x340 = 832.
    EXPECT_EQ(At(768, 16), Hex("01 00 00 00 00 00 00 00 88 13 00 00 40 03 00 00"));
    // The border record holds width 2, then 1, and 40 bytes, with data at 0x3A0 = 928, after the
    // text's 96.
    EXPECT_EQ(At(800, 16), Hex("02 00 00 00 01 00 00 00 28 00 00 00 A0 03 00 00"));
}

TEST_F(ProgramBlock, ClockBlockWithFourPiecesEndsItsRecords)
{
    CLEDView& p = project.AddProgram();
    FakeArea& clock = project.Add(p, KindDate, 0, 0, 64, 16);
    for (int k = 0; k < 4; ++k)
        clock.Card.Pieces.push_back({k + 1, 4, 100 * k, 8 * k, 2, 8, 16, Pattern(std::size_t(10 + k), k)});
    Build();
    // Clock areas get entry kind 2.
    EXPECT_EQ(Slice(AreaEntry(0), 0, 1), Hex("02"));
    EXPECT_EQ(Int32At(file, 512 + 16), 768);
    // Records at 768, the end record at 896, data from 928: 10, 11, 12, 13 bytes.
    EXPECT_EQ(At(768, 64), Hex("01 00 00 00 A0 03 00 00 04 00 00 00 00 00 00 00"
                               "00 00 00 00 02 00 00 00 08 00 00 00 10 00 00 00"
                               "02 00 00 00 AA 03 00 00 04 00 00 00 64 00 00 00"
                               "08 00 00 00 02 00 00 00 08 00 00 00 10 00 00 00"));
    // Each 32-byte record holds the piece kind, its data offset, the piece's next two fields, then
    // x, y, width and height. Offsets run 928, 938, 949, 961 as pieces of 10, 11 and 12 bytes pile
    // up.
    EXPECT_EQ(Int32At(file, 768 + 64 + 4), 928 + 21);
    EXPECT_EQ(Int32At(file, 768 + 96 + 4), 928 + 33);
    // Below 32 pieces a whole 32-byte end record follows the last, so data starts at 928.
    EXPECT_EQ(At(896, 32), Hex("FF FF FF FF") + Zeros(28));
    // 46 = 10 + 11 + 12 + 13.
    EXPECT_EQ(file.size(), 928u + 46u);
    EXPECT_EQ(At(928, 10), clock.Card.Pieces[0].Data);
}

TEST_F(ProgramBlock, ClockBlockWithThirtyTwoPiecesHasNoEndRecord)
{
    CLEDView& p = project.AddProgram();
    FakeArea& clock = project.Add(p, KindTemperature, 0, 0, 64, 16);
    for (int k = 0; k < 32; ++k)
        clock.Card.Pieces.push_back({3, 1, 0, k, 0, 1, 1, Pattern(2, k)});
    Build();
    // 32 records fill 1024 bytes, and the first piece's data follows at once with no end record;
    // 32 pieces of 2 bytes add 64.
    EXPECT_EQ(Int32At(file, 768 + 4), 768 + 32 * 32);
    EXPECT_EQ(file.size(), std::size_t(768 + 32 * 32 + 64));
}

TEST_F(ProgramBlock, DialEntryKindIsThree)
{
    CLEDView& p = project.AddProgram();
    FakeArea& dial = project.Add(p, KindDial, 0, 0, 64, 64);
    for (int k = 0; k < 4; ++k)
        dial.Card.Pieces.push_back({k, 8, 0, 0, 0, 64, 64, Pattern(8, k)});
    Build();
    EXPECT_EQ(AreaEntry(0)[0], 3);
    // Four records, an end record and 4 x 8 data bytes.
    EXPECT_EQ(file.size(), std::size_t(768 + 5 * 32 + 32));
}

TEST_F(ProgramBlock, CountdownTargetRecordTakesThePlaceOfItsPiece)
{
    CLEDView& p = project.AddProgram();
    FakeArea& c = project.Add(p, KindCipherTime, 0, 0, 64, 16);
    c.Card.CountdownTarget = OleDateTime(2025, 1, 2, 3, 4, 5);
    c.Card.Pieces.push_back({1, 8, 0, 0, 0, 64, 16, Pattern(16, 1)});
    c.Card.Pieces.push_back({2, 0, 0, 0, 0, 0, 0, Pattern(40, 2)}); // its data is never written
    c.Card.Pieces.push_back({5, 1, 0, 8, 0, 8, 16, Pattern(6, 3)});
    Build();
    // The second record holds kind 2 and the countdown target's fields as single bytes, in place
    // of a data offset and piece fields.
    EXPECT_EQ(At(800, 32), Hex("02 00 00 00 02 01 19 14 05 04 03") + Zeros(21));
    // Three records and the end record take 128 bytes; the first piece's 16 data bytes start
    // there.
    EXPECT_EQ(Int32At(file, 768 + 4), 768 + 128);
    // The third piece follows the first directly, since the second piece's 40 bytes take no space.
    EXPECT_EQ(Int32At(file, 832 + 4), 768 + 128 + 16);
    // 16 + 6 data bytes.
    EXPECT_EQ(file.size(), std::size_t(768 + 128 + 22));
}

TEST_F(ProgramBlock, PictureTextPagesStepThroughEachItem)
{
    CLEDView& p = project.AddProgram();
    FakeArea& photo = project.Add(p, KindPhoto, 0, 0, 64, 16);
    // A caption item of two pages, then a picture item whose page only leaves.
    photo.Card.Items.push_back({Pattern(256, 1), {{1, 3, 0, 1400, 0, 0, 0}, {1, 5, 0, 2800, 0, 0, 0}}});
    photo.Card.Items.push_back({Pattern(128, 2), {{0, 7, 0, 0, 1, 8, 2}}});
    // The caption item's two pages have their entry switches on, so each gives an entry record:
    // 1400 / 14 = 100 and 2800 / 14 = 200, at offsets 832 and 960. The picture item has only its
    // exit switch on, so it gives one exit record with no offset. Its data still follows at 1088.
    Build();
    // Records at 768: two entries, one exit, the end record; data from 832.
    EXPECT_EQ(At(768, 64), Hex("03 00 00 00 00 00 00 00 64 00 00 00 40 03 00 00"
                               "05 00 00 00 00 00 00 00 C8 00 00 00 C0 03 00 00"
                               "08 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00"
                               "FF FF FF FF 00 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(At(832, 256), photo.Card.Items[0].Data);
    EXPECT_EQ(At(1088, 128), photo.Card.Items[1].Data);
    EXPECT_EQ(file.size(), 1216u);
}

TEST_F(ProgramBlock, AnimationFramesStayFrameTimeOverFourteen)
{
    CLEDView& p = project.AddProgram();
    FakeArea& flash = project.Add(p, KindFlash, 0, 0, 32, 16);
    flash.Card.Data = Pattern(5 * 64, 1); // five frames of 32 x 16
    flash.Card.FrameTime = 100;
    Build();
    EXPECT_EQ(AreaEntry(0)[0], 1);
    // Each frame gives one record with third word 100 / 14 = 7. Offsets start at 0x360 = 864,
    // after five records and the end record, and step by 64.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(At(768 + 16 * std::size_t(k), 16),
                  Hex("01 00 00 00 00 00 00 00 07 00 00 00") + Hex(k == 0   ? "60 03 00 00"
                                                                   : k == 1 ? "A0 03 00 00"
                                                                   : k == 2 ? "E0 03 00 00"
                                                                   : k == 3 ? "20 04 00 00"
                                                                            : "60 04 00 00"));
    EXPECT_EQ(Int32At(file, 768 + 80), -1);
}

TEST_F(ProgramBlock, PlaceholdersReserveAnEmptyClockBlock)
{
    CLEDView& p = project.AddProgram();
    auto& h = project.AddPlaceholder<CHumidityCrol>(p, KindHumidity, -4, 8, 32, 16);
    project.AddPlaceholder<CNoiseCrol>(p, KindNoise, 32, 0, 32, 16);
    h.Number = 8;
    FakeArea& clock = project.Add(p, KindTemperature, 0, 16, 32, 16);
    clock.Card.Pieces.push_back({1, 4, 0, 0, 16, 32, 16, Pattern(64, 1)});
    Build();
    // The placeholder gets a clock entry, its x of -4 written as zero.
    EXPECT_EQ(AreaEntry(0), Hex("02 00 00 00 00 00 00 00 08 00 00 00 00 00 00 00"
                                "00 03 00 00 20 00 00 00 10 00 00 00 00 00 00 00"));
    // The humidity placeholder, with Number 8, reserves 72 bytes holding only an end record; the
    // noise placeholder reserves 64.
    EXPECT_EQ(Int32At(file, 512 + 32 + 16), 768 + 72);
    EXPECT_EQ(Int32At(file, 512 + 64 + 16), 768 + 72 + 64);
    EXPECT_EQ(At(768, 72), Hex("FF FF FF FF") + Zeros(68));
    // The temperature clock takes one record, an end record and 64 data bytes.
    EXPECT_EQ(file.size(), std::size_t(768 + 72 + 64 + 64 + 64));
}

TEST_F(ProgramBlock, TableOrderIsByKindNotByCreation)
{
    CLEDView& p = project.AddProgram();
    project.Add(p, KindDate, 0, 0, 32, 16);
    project.AddBorderItem(p, p.Key);
    project.Add(p, KindCaption, 0, 0, 32, 16);
    project.Add(p, KindStaticText, 0, 0, 32, 16);
    project.AddPlaceholder<CNoiseCrol>(p, KindNoise, 0, 0, 32, 16);
    project.Add(p, KindFlash, 0, 0, 32, 16);
    Build();
    std::vector<std::uint8_t> kinds;
    // Creation order was date, border, caption, static text, noise, animation; the table ignores
    // it, and the two unused entries read 0.
    for (int j = 0; j < 8; ++j)
        kinds.push_back(AreaEntry(j)[0]);
    // static text (empty data still one page), caption, animation, border, noise, date
    EXPECT_EQ(kinds, Hex("01 01 01 04 02 02 00 00"));
}

TEST_F(ProgramBlock, EveryAreaIsCompiledOnce)
{
    CLEDView& p = project.AddProgram();
    FakeArea& a = project.Add(p, KindStaticText, 0, 0, 32, 16);
    FakeArea& b = project.Add(p, KindCaption, 0, 16, 32, 16);
    Build();
    // A build calls each area's Compile once.
    EXPECT_EQ(a.Compiles, 1);
    EXPECT_EQ(b.Compiles, 1);
}

TEST_F(ProgramBlock, AreasOfOtherProgramsStayOut)
{
    CLEDView& p = project.AddProgram();
    CLEDView& q = project.AddProgram();
    // q's area is added first, but p is the first program, and its block holds only its own text.
    project.Add(q, KindStaticText, 0, 0, 32, 16).Card.Data = Pattern(64, 1);
    project.Add(p, KindStaticText, 0, 0, 32, 16).Card.Data = Pattern(64, 2);
    Build();
    EXPECT_EQ(At(800, 64), Pattern(64, 2));
    // The second program's block starts at 864: p's table from 512, then one record, the end
    // record and 64 data bytes.
    EXPECT_EQ(Int32At(file, 256 + 32 + 16), 512 + 256 + 32 + 64);
}

TEST_F(ProgramBlock, MoreThanEightAreasIsRefused)
{
    CLEDView& p = project.AddProgram();
    for (int k = 0; k < 9; ++k)
        project.Add(p, KindStaticText, 0, 0, 32, 16);
    QString error;
    // Nine areas in one program: BuildCard returns no bytes and sets the error.
    EXPECT_TRUE(BuildCard(view, sources, &error).empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ProgramBlock, EmptyProjectIsHeaderAndTable)
{
    Build();
    // The header and an all-zero 256-byte program table, with no program blocks.
    EXPECT_EQ(file.size(), 512u);
    EXPECT_EQ(At(256, 256), Zeros(256));
}

} // namespace
