/*
 * Checks card files for a bar screen 480 wide and 240 high, where all geometry is written turned.
 * The header stores height before width. Content rectangles are turned and clamped at 0, while
 * border and piece rectangles are turned without clamping. Page sizes come from the turned plane.
 * Build validates each file, and Rect reads a rectangle by first following the program's table
 * entry to its block.
 */
#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "texts/uitexttable.h"

#include "cardtestkit.h"

using namespace korva;
using namespace cardtest;

namespace {

class VerticalScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTexts().SetBuiltinTexts();
        // Set before any area is added so every test builds for the same 480 x 240 bar.
        view.LedParameters.LedType = BarLed;
        view.LedParameters.LedWidth = 480;
        view.LedParameters.LedHeight = 240;
    }
    void Build()
    {
        file = BuildCard(view, sources);
        // An empty string from ValidateCardFile means the file passed its checks.
        EXPECT_EQ(ValidateCardFile(file, true), "");
    }
    std::vector<std::uint8_t> Rect(int program, int j) const
    {
        // Bytes 16 to 19 of the program's entry hold the offset of its block.
        const std::size_t block = std::size_t(Int32At(file, std::size_t(256 + 32 * program + 16)));
        // Record j starts at block + 32 * j; bytes 4 to 11 and 20 to 27 are joined as x, y, width,
        // height, four bytes each.
        return Slice(file, block + std::size_t(32 * j + 4), 8) + Slice(file, block + std::size_t(32 * j + 20), 8);
    }

    CKORVAView view;
    FakeSources sources;
    ProjectBuilder project{view};
    std::vector<std::uint8_t> file;
};

TEST_F(VerticalScreen, HeaderHoldsHeightThenWidth)
{
    project.AddProgram();
    Build();
    // 0xF0 = 240 comes before 0x1E0 = 480.
    EXPECT_EQ(Slice(file, 128, 8), Hex("F0 00 00 00 E0 01 00 00"));
}

struct TurnCase {
    const char* name;
    int x, y, w, h, border;
    const char* rect; // x, y, width, height as written
};

class TurnedContentRect : public VerticalScreen, public ::testing::WithParamInterface<TurnCase> {};

// The turned rectangle takes x from the source y, y = 480 - x - width, width from the source
// height and height from the source width; for example, 0, 0, 64 x 32 gives 0, 416, 32 x 64.
TEST_P(TurnedContentRect, IsTheInnerRectangleTurned)
{
    const TurnCase& c = GetParam();
    CLEDView& p = project.AddProgram();
    FakeArea& t = project.Add(p, KindStaticText, c.x, c.y, c.w, c.h);
    t.BorderOn = c.border > 0;
    t.BorderWidth = c.border;
    Build();
    EXPECT_EQ(Rect(0, 0), Hex(c.rect));
}

INSTANTIATE_TEST_SUITE_P(
    Areas, TurnedContentRect,
    ::testing::Values(TurnCase{"AtOrigin", 0, 0, 64, 32, 0, "00 00 00 00 A0 01 00 00 20 00 00 00 40 00 00 00"},
                      TurnCase{"WithBorder", 0, 0, 64, 32, 8, "08 00 00 00 A8 01 00 00 10 00 00 00 30 00 00 00"},
                      TurnCase{"BeyondTheRightEdge", 460, 16, 64, 32, 0,
                               "10 00 00 00 00 00 00 00 20 00 00 00 40 00 00 00"},
                      TurnCase{"AboveTheTop", 100, -8, 64, 32, 0, "00 00 00 00 3C 01 00 00 20 00 00 00 40 00 00 00"}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST_F(VerticalScreen, ProgramBorderCoversTheTurnedScreen)
{
    CLEDView& p = project.AddProgram();
    project.AddBorderItem(p, p.Key);
    Build();
    // Record 0 of a program border covers the whole turned screen: 240 wide and 480 high at 0, 0.
    EXPECT_EQ(Rect(0, 0), Hex("00 00 00 00 00 00 00 00 F0 00 00 00 E0 01 00 00"));
}

TEST_F(VerticalScreen, AreaBorderIsTurnedWithoutClamping)
{
    CLEDView& p = project.AddProgram();
    FakeArea& t = project.Add(p, KindStaticText, 460, 0, 64, 32);
    t.BorderOn = true;
    t.BorderWidth = 2;
    project.AddBorderItem(p, t.Key);
    Build();
    // x = 0, y = 480 - 460 - 64 = -44, width 32, height 64.
    EXPECT_EQ(Rect(0, 1), Hex("00 00 00 00 D4 FF FF FF 20 00 00 00 40 00 00 00"));
}

TEST_F(VerticalScreen, RectanglesStartAtTheProgramOrigin)
{
    CLEDView& p = project.AddProgram();
    // The origin moves both the inner and the border rectangle by 40, 8 before turning.
    p.Origin = QPoint(40, 8);
    FakeArea& t = project.Add(p, KindStaticText, 0, 0, 64, 16);
    t.BorderOn = true;
    t.BorderWidth = 2;
    project.AddBorderItem(p, t.Key);
    Build();
    // Inner 42, 10, 60 x 12: x = 10, y = 480 - 42 - 60 = 378, width 12, height 60.
    EXPECT_EQ(Rect(0, 0), Hex("0A 00 00 00 7A 01 00 00 0C 00 00 00 3C 00 00 00"));
    // Own 40, 8, 64 x 16: x = 8, y = 480 - 40 - 64 = 376, width 16, height 64.
    EXPECT_EQ(Rect(0, 1), Hex("08 00 00 00 78 01 00 00 10 00 00 00 40 00 00 00"));
}

struct PagesCase {
    int colour;
    int w, h, border;
    std::size_t dataBytes;
    int pages;
};

class VerticalPages : public VerticalScreen, public ::testing::WithParamInterface<PagesCase> {};

// Page bytes come from the vertical plane: width x height raised to 32, over 8.
TEST_P(VerticalPages, CountByTheVerticalPlane)
{
    const PagesCase& c = GetParam();
    view.LedParameters.Color = c.colour;
    CLEDView& p = project.AddProgram();
    FakeArea& m = project.Add(p, KindMoving, 0, 0, c.w, c.h);
    m.BorderOn = c.border > 0;
    m.BorderWidth = c.border;
    m.Card.Data = Pattern(c.dataBytes, 1);
    m.Card.Effects = {1, 1, 0, 0, 0, 0, 0};
    Build();
    // There are 16 bytes of record for each page plus a 16-byte end record, starting at 768, after
    // the file table and the program's 256-byte table.
    const std::size_t recordBytes = std::size_t(16 * c.pages + 16);
    // The end record starts with -1.
    EXPECT_EQ(Int32At(file, 768 + recordBytes - 16), -1);
    if (c.pages > 1) {
        // Consecutive page offsets differ by one page's bytes.
        EXPECT_EQ(Int32At(file, 768 + 16 + 12) - Int32At(file, 768 + 12), std::int32_t(c.dataBytes) / c.pages);
    }
    // The data follows the records directly and ends the file.
    EXPECT_EQ(file.size(), 768 + recordBytes + c.dataBytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, VerticalPages,
                         ::testing::Values(PagesCase{OneColor, 48, 40, 0, 1152, 3},   // 384 a page
                                           PagesCase{TwoColor, 48, 40, 0, 2304, 3},   // 768 a page
                                           PagesCase{OneColor, 20, 100, 2, 576, 3},   // 16 x 96: 192
                                           PagesCase{OneColor, 64, 16, 0, 512, 2}));  // 64 x 32 / 8

TEST_F(VerticalScreen, AnimationOfFiveFrames)
{
    CLEDView& p = project.AddProgram();
    FakeArea& f = project.Add(p, KindFlash, 0, 0, 32, 16);
    // 32 x 16 turns to 16 columns raised to 32 by 32 rows, 128 bytes a frame.
    f.Card.Data = Pattern(5 * 128, 1); // 32 columns of 32 rows
    f.Card.FrameTime = 100;
    Build();
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(Int32At(file, std::size_t(768 + 16 * k + 8)), 7);
        // Five 16-byte records plus the end record make 96 bytes, so frame k's data starts at 864
        // + 128 * k.
        EXPECT_EQ(Int32At(file, std::size_t(768 + 16 * k + 12)), 768 + 96 + 128 * k);
    }
    EXPECT_EQ(Int32At(file, 768 + 80), -1); // a block of 96 bytes
}

TEST_F(VerticalScreen, DialPiecesHaveNoEndRecord)
{
    CLEDView& p = project.AddProgram();
    FakeArea& dial = project.Add(p, KindDial, 0, 0, 64, 64);
    for (int k = 0; k < 4; ++k)
        dial.Card.Pieces.push_back({k, 8, 0, 0, 0, 64, 64, Pattern(8, k)});
    Build();
    // Four 32-byte piece records take 128 bytes with no end record, so the data starts at 896.
    EXPECT_EQ(Int32At(file, 768 + 4), 768 + 128); // data right behind the fourth record
    EXPECT_EQ(Slice(file, 768 + 128, 8), Pattern(8, 0));
    // The data is four pieces of 8 bytes, 32 in all, and nothing follows it.
    EXPECT_EQ(file.size(), std::size_t(768 + 128 + 32));
}

TEST_F(VerticalScreen, TemperatureKeepsItsEndRecord)
{
    CLEDView& p = project.AddProgram();
    FakeArea& t = project.Add(p, KindTemperature, 0, 0, 64, 16);
    for (int k = 0; k < 3; ++k)
        t.Card.Pieces.push_back({k + 1, 2, 0, 8 * k, 0, 8, 16, Pattern(4, k)});
    Build();
    // After three 32-byte piece records, the end record at 864 is FF FF FF FF followed by 28 zero
    // bytes.
    EXPECT_EQ(Slice(file, 768 + 96, 32), Hex("FF FF FF FF") + Zeros(28));
    EXPECT_EQ(Int32At(file, 768 + 4), 768 + 128);
}

TEST_F(VerticalScreen, PieceRectanglesAreTurnedWithoutClamping)
{
    CLEDView& p = project.AddProgram();
    FakeArea& t = project.Add(p, KindDate, 0, 0, 64, 16);
    t.Card.Pieces.push_back({1, 2, 7, 8, 2, 8, 16, Pattern(4, 1)});
    t.Card.Pieces.push_back({2, 2, 7, 476, 0, 8, 16, Pattern(4, 2)});
    Build();
    // A piece at x 8, width 8, turns to y = 480 - 8 - 8 = 464, with width and height swapped to 16
    // and 8.
    EXPECT_EQ(Slice(file, 768 + 8, 24), Hex("02 00 00 00 07 00 00 00 02 00 00 00 D0 01 00 00 10 00 00 00 08 00 00 00"));
    // The second record is at 800; 480 - 476 - 8 = -4 is written as FC FF FF FF, not clamped.
    EXPECT_EQ(Slice(file, 800 + 16, 16), Hex("00 00 00 00 FC FF FF FF 10 00 00 00 08 00 00 00"));
}

TEST_F(VerticalScreen, SecondProgramStartsWhereItsEntrySays)
{
    CLEDView& first = project.AddProgram();
    FakeArea& clock = project.Add(first, KindDate, 0, 0, 64, 16);
    clock.Card.Pieces.push_back({1, 2, 0, 0, 0, 16, 64, Pattern(10, 1)});
    CLEDView& second = project.AddProgram();
    project.Add(second, KindStaticText, 0, 0, 32, 16).Card.Data = Pattern(64, 2);
    Build();
    // The first block holds its 256-byte table, 64 bytes of records and the clock's 10 data bytes,
    // so the second block starts at 842.
    const std::int32_t secondBlock = 512 + 256 + 64 + 10;
    EXPECT_EQ(Int32At(file, 256 + 32 + 16), secondBlock);
    // Each block's records follow its own 256-byte table.
    EXPECT_EQ(Int32At(file, std::size_t(secondBlock) + 16), secondBlock + 256); // its records follow its table
}

} // namespace
