/*
 * Tests for the static text area, whose alignment fields hold interface text names read through
 * the global `UiTexts` table. `ComputeLayout` is checked for its line count, estimated height,
 * vertical offset and format flags, measured with a font selected into a small painter. Other
 * tests cover `Draw`'s data-size estimate and the size labels it sends to the view, `Compile`'s
 * packed planes, and that canvas drawing, `Render`, preview frames and repaints after each change
 * all show the same pixels. Because `UiTexts` is shared, tests reset it with `SetBuiltinTexts`,
 * and the language test restores the program folder at the end.
 */
#include <functional>
#include <atomic>

#include <gtest/gtest.h>

#include "../effects/effecttestkit.h"
#include "effects/previewplayer.h"
#include "effects/pageanimator.h"

#include "content/text/statictextcrol.h"
#include "content/cardcontent.h"
#include "content/text/textkinds.h"
#include "platform/painter.h"
#include "textkindtestkit.h"

namespace korva {
namespace {

using testkit::Bytes;
using testkit::TextView;

// The static text's face is 宋体: every single-byte character takes the half cell
// and every other one the full cell, whatever fonts are installed.
struct LineCase {
    // `lines` is the expected `Layout.Lines`, and `estimate` is the expected `EstimatedHeight` in
    // pixels.
    const char* name;
    QString text;
    int charHeight;
    int width;
    long long lines;
    int estimate;
};

class StaticTextLineEstimate : public ::testing::TestWithParam<LineCase> {};

// The 8 x 8 bitmap only hosts the painter used for measuring, and the 200-row height keeps
// vertical fitting out of the line count.
TEST_P(StaticTextLineEstimate, CountsWholeWidthsPlusOneButOneExactWidth)
{
    const LineCase& c = GetParam();
    UiTexts().SetBuiltinTexts();
    CStaticTextCrol text;
    text.Text = c.text;
    text.CharHeight = c.charHeight;
    Bitmap target(8, 8);
    Painter dc(target);
    dc.SelectFont(Font{text.FaceName, text.CharHeight, text.CharWidth, text.Weight});
    const auto layout = text.ComputeLayout(dc, c.width, 200);
    EXPECT_EQ(layout.Lines, c.lines);
    EXPECT_EQ(layout.EstimatedHeight, c.estimate);
}

// Line rule at 8 pixels a character: 64 pixels is exactly one width, so one line; 72 is two lines;
// 128 is two whole widths plus one, so three. The estimate truncates 17.95 x lines: 17, 35 (35.9)
// and 53 (53.85). Empty text and a zero width still count one line.
INSTANTIATE_TEST_SUITE_P(
    Cases, StaticTextLineEstimate,
    ::testing::Values(
        // 8 px a character at 16 px: (16 + 1.95) x lines, truncated.
        LineCase{"ShorterThanTheArea", QStringLiteral("abc"), 16, 64, 1, 17},
        LineCase{"ExactlyTheWidthIsOneLine", QStringLiteral("abcdefgh"), 16, 64, 1, 17},
        LineCase{"OnePixelMoreIsTwo", QStringLiteral("abcdefghi"), 16, 64, 2, 35},
        LineCase{"TwiceTheWidthIsThree", QStringLiteral("abcdefghabcdefgh"), 16, 64, 3, 53},
        LineCase{"ChineseTakesFullCells", QStringLiteral("静态文本"), 16, 64, 1, 17},
        LineCase{"EmptyTextIsOneLine", QString(), 16, 64, 1, 17},
        LineCase{"NoInnerWidthIsOneLine", QStringLiteral("abc"), 16, 0, 1, 17}),
    [](const auto& info) { return std::string(info.param.name); });

struct VerticalCase {
    const char* name;
    // A `vertSlot` of 0 leaves `VertAlign` empty; any other value is read from that `UiTexts`
    // slot.
    int vertSlot; // 0: empty text
    int height;
    int top;
};

class StaticTextVerticalOffset : public ::testing::TestWithParam<VerticalCase> {};

TEST_P(StaticTextVerticalOffset, MovesTheRectangleByTheEstimate)
{
    const VerticalCase& c = GetParam();
    UiTexts().SetBuiltinTexts();
    CStaticTextCrol text;
    text.Text = QStringLiteral("abc");
    // A height of 19 gives 19 + 1.95 = 20.95, truncated to 20.
    text.CharHeight = 19; // an estimate of 20 pixels
    text.VertAlign = c.vertSlot ? UiTexts().Text(c.vertSlot) : QString();
    Bitmap target(8, 8);
    Painter dc(target);
    dc.SelectFont(Font{text.FaceName, text.CharHeight, text.CharWidth, text.Weight});
    const auto layout = text.ComputeLayout(dc, 64, c.height);
    EXPECT_EQ(layout.EstimatedHeight, 20);
    EXPECT_EQ(layout.Top, c.top);
}

// Offsets with a 20-pixel estimate in 31 rows: centred is (31 - 20) / 2 = 5 and bottom is 11. In
// 15 rows, both fall back to 0 rather than going negative.
INSTANTIATE_TEST_SUITE_P(Cases, StaticTextVerticalOffset,
                         ::testing::Values(VerticalCase{"EmptyIsTop", 0, 31, 0}, VerticalCase{"Top", 435, 31, 0},
                                           VerticalCase{"CentredFiveDown", 436, 31, 5},
                                           VerticalCase{"Bottom", 437, 31, 11},
                                           VerticalCase{"BottomTallerThanAreaStaysAtTop", 437, 15, 0},
                                           VerticalCase{"CentredTallerThanAreaStaysAtTop", 436, 15, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped language files, as the program finds them beside itself.
const QString kShippedTexts = QStringLiteral(KORVA_TEST_DATA "/../../config");

// An alignment keeps its meaning in every language: what the pane stored in one
// language draws and packs the same after a switch to another, and the record keeps
// the text it was stored with, byte for byte.
TEST(StaticTextAlignment, ALanguageSwitchChangesNothingDrawnPackedOrStored)
{
    enum Language { Simplified, Traditional, English };
    // Always starts from the built-in texts, so a load never layers on an earlier language.
    auto speak = [](Language language) {
        UiTexts().SetBuiltinTexts();
        if (language == Traditional)
            UiTexts().LoadTraditionalChineseTexts();
        else if (language == English)
            UiTexts().LoadEnglishTexts();
    };
    UiTexts().SetProgramFolder(kShippedTexts);
    struct Case {
        const char* name;
        Language setIn;
        int horzSlot, vertSlot; // the pane's list names
        unsigned format;        // right or centred
        bool bottom, middle;
    } cases[] = {
        {"RightBottomInChinese", Simplified, 443, 439, dt::Right, true, false},
        {"CentreMiddleInEnglish", English, 444, 440, dt::Center, false, true},
        {"RightBottomInTraditional", Traditional, 443, 439, dt::Right, true, false},
        {"LeftTopInEnglish", English, 445, 441, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        speak(c.setIn);
        TextView tv;
        speak(c.setIn);
        CStaticTextCrol text;
        tv.Attach(text, QStringLiteral("StaticText,0"), 0, 0, 64, 64);
        text.Text = QStringLiteral("ab");
        text.HorzAlign = UiTexts().Text(c.horzSlot);
        text.VertAlign = UiTexts().Text(c.vertSlot);
        // The stored record and the packed data are captured in the language the names were set
        // in, and then must stay identical after every switch.
        const QByteArray stored = testkit::Store(text);
        text.Compile();
        const std::vector<std::uint8_t> packed = text.CardData;
        for (Language now : {Simplified, Traditional, English}) {
            speak(now);
            Bitmap target(8, 8);
            Painter dc(target);
            dc.SelectFont(Font{text.FaceName, 16});
            const auto layout = text.ComputeLayout(dc, 64, 64);
            EXPECT_EQ(layout.Format & (dt::Right | dt::Center), c.format) << now;
            // One 16-pixel line estimates 17 rows, so bottom is 64 - 17 = 47 and middle is 47 / 2
            // = 23.
            EXPECT_EQ(layout.Top, c.bottom ? 64 - 17 : c.middle ? (64 - 17) / 2 : 0) << now;
            text.Compile();
            EXPECT_EQ(text.CardData, packed) << now;
            EXPECT_EQ(testkit::Store(text), stored) << now;
        }
    }
    UiTexts().SetBuiltinTexts();
    UiTexts().SetProgramFolder(QString());
}

// A name that is no alignment's in any language still draws left and from the top.
TEST(StaticTextAlignment, UnknownNamesDrawLeftAndFromTheTop)
{
    UiTexts().SetBuiltinTexts();
    CStaticTextCrol text;
    text.Text = QStringLiteral("abc");
    text.HorzAlign = QStringLiteral("sideways");
    text.VertAlign = QStringLiteral("up");
    Bitmap target(8, 8);
    Painter dc(target);
    dc.SelectFont(Font{text.FaceName, 16});
    // Names that match no alignment give neither right nor centre flags, and a top of 0.
    EXPECT_EQ(text.ComputeLayout(dc, 64, 64).Format & (dt::Right | dt::Center), 0u);
    EXPECT_EQ(text.ComputeLayout(dc, 64, 64).Top, 0);
}

TEST(StaticTextDefaults, AreThoseOfTheKind)
{
    UiTexts().SetBuiltinTexts();
    CStaticTextCrol text;
    EXPECT_TRUE(text.Text.isEmpty());
    // `CharWidth` 0 and an empty `VertAlign` are the kind's defaults; an empty vertical name lays
    // out from the top, as the `EmptyIsTop` case shows.
    EXPECT_EQ(text.CharWidth, 0);
    EXPECT_EQ(text.CharHeight, 16);
    EXPECT_EQ(text.Weight, 200);
    EXPECT_EQ(text.FaceName, QStringLiteral("宋体"));
    EXPECT_EQ(text.Italic, 0);
    EXPECT_EQ(text.Underline, 0);
    EXPECT_EQ(text.TextColor, 255);
    EXPECT_EQ(text.HorzAlign, QStringLiteral("左对齐"));
    EXPECT_TRUE(text.VertAlign.isEmpty());
    EXPECT_EQ(text.CardDataSize, 0);
    text.SetDefaultText();
    EXPECT_EQ(text.Text, QStringLiteral("静态文本"));
}

class StaticTextSize : public ::testing::Test {
protected:
    TextView tv;
    CStaticTextCrol text;
};

TEST_F(StaticTextSize, TwoColoursEstimateOnePlaneButCompileTwo)
{
    tv.view.LedParameters.Color = TwoColor;
    tv.Attach(text, QStringLiteral("StaticText,0"), 0, 0, 64, 32);
    text.Text = QStringLiteral("abc");
    text.Draw();
    // The estimate counts one plane even in two-colour mode, while `Compile` packs two: 2 x 32
    // rows x 8 bytes = 512.
    EXPECT_EQ(text.DataSize, 288); // 8 x 32 + 32
    text.Compile();
    EXPECT_EQ(text.CardDataSize, 512);
    EXPECT_EQ(text.CardData.size(), 512u);
}

TEST_F(StaticTextSize, NarrowInnerWidthRoundsRowBytesUpToFour)
{
    tv.Attach(text, QStringLiteral("StaticText,0"), 0, 0, 24, 20);
    text.BorderOn = true;
    text.BorderWidth = 2; // inner 20 x 16
    text.Draw();
    // 20 inner columns need 3 bytes a row, rounded up to 4, so 4 x 16 + 32 = 96.
    EXPECT_EQ(text.DataSize, 4 * 16 + 32);
}

TEST_F(StaticTextSize, SizeLabelsGoOutOnlyWhenTheSizeChanges)
{
    tv.Attach(text, QStringLiteral("StaticText,0"), 0, 0, 64, 32);
    const std::int32_t projectBefore = tv.view.TotalDataSize;
    text.Draw();
    ASSERT_EQ(tv.frame.Labels.size(), 3u);
    EXPECT_EQ(tv.frame.Labels[0].Level, QStringLiteral("one"));
    // The project label adds this area's 288 bytes to the earlier total and shows kilobytes to two
    // decimals, and 288 / 1024 prints as 0.28.
    EXPECT_EQ(tv.frame.Labels[0].Text, QString::asprintf("显示屏项目0(%.2fK)", (projectBefore + 288) / 1024.0));
    EXPECT_TRUE(tv.frame.Labels[0].Key.isEmpty());
    EXPECT_EQ(tv.frame.Labels[1].Level, QStringLiteral("two"));
    EXPECT_EQ(tv.frame.Labels[1].Text, QStringLiteral("节目0(0.28K)"));
    EXPECT_EQ(tv.frame.Labels[1].Key, QStringLiteral("LED,0"));
    EXPECT_EQ(tv.frame.Labels[2].Level, QStringLiteral("three"));
    EXPECT_EQ(tv.frame.Labels[2].Text, QStringLiteral("StaticText,0(0.28K)"));
    EXPECT_EQ(tv.frame.Labels[2].Key, QStringLiteral("StaticText,0"));
    EXPECT_EQ(tv.view.TotalDataSize, projectBefore + 288);
    EXPECT_EQ(tv.program->DataSize, 288);
    EXPECT_EQ(text.ReportedSize, 288);

    // Same size, so no new labels.
    text.Draw();
    EXPECT_EQ(tv.frame.Labels.size(), 3u);

    // The size changes, so all three labels go out again (six in total), and the totals drop by
    // 128.
    text.Height = 16; // 8 x 16 + 32 = 160: everything moves by -128
    text.Draw();
    ASSERT_EQ(tv.frame.Labels.size(), 6u);
    EXPECT_EQ(tv.view.TotalDataSize, projectBefore + 160);
    EXPECT_EQ(tv.program->DataSize, 160);
}

TEST_F(StaticTextSize, AnUnknownColourModeKeepsTheSize)
{
    // 7 is no known colour mode, so `Draw` leaves `DataSize` as it was and sends no labels.
    tv.view.LedParameters.Color = 7;
    tv.Attach(text, QStringLiteral("StaticText,0"), 0, 0, 64, 32);
    text.DataSize = 99;
    text.ReportedSize = 99;
    text.Draw();
    EXPECT_EQ(text.DataSize, 99);
    EXPECT_TRUE(tv.frame.Labels.empty());
}

TEST_F(StaticTextSize, ABorderAsWideAsHalfTheAreaLeavesAnEmptyArea)
{
    tv.Attach(text, QStringLiteral("StaticText,0"), 0, 0, 16, 16);
    text.Text = QStringLiteral("abc");
    text.BorderOn = true;
    text.BorderWidth = 8; // inner 0 x 0
    text.Draw();
    // With no inner area only the fixed 32 bytes remain, and `Compile` produces no data, including
    // for a negative inner size.
    EXPECT_EQ(text.DataSize, 32);
    text.Compile();
    EXPECT_EQ(text.CardDataSize, 0);
    text.BorderWidth = 12; // inner -8 x -8
    text.Draw();
    EXPECT_EQ(text.DataSize, 32);
    text.Compile();
    EXPECT_TRUE(text.CardData.empty());
}

TEST_F(StaticTextSize, CompileSendsNothingAndKeepsTheSizes)
{
    tv.Attach(text, QStringLiteral("StaticText,0"), 0, 0, 64, 32);
    // `Compile` alone sends no labels and leaves both `DataSize` and `ReportedSize` at 0.
    text.Compile();
    EXPECT_TRUE(tv.frame.Labels.empty());
    EXPECT_EQ(text.DataSize, 0);
    EXPECT_EQ(text.ReportedSize, 0);
}

TEST(StaticTextCompile, EmptyTextPacksBlackWithLitPadding)
{
    CStaticTextCrol text;
    testkit::Place(text, 20, 2);
    text.Compile(OneColor, PosterLed);
    // Each row packs into 4 bytes (32 bits) for 20 columns, so two rows give 8 bytes. The bar form
    // is 20 columns of 4 bytes, 80 in all.
    EXPECT_EQ(text.CardData, Bytes({0xFF, 0x0F, 0x00, 0x00, 0xFF, 0x0F, 0x00, 0x00}));
    text.Compile(OneColor, BarLed); // 20 columns of 32 rows, rows 2..31 padding
    ASSERT_EQ(text.CardData.size(), 80u);
    EXPECT_EQ(testkit::Slice(text.CardData, 0, 4), Bytes({0xFF, 0xFF, 0xFF, 0x3F}));
}

TEST(StaticTextCompile, PacksTheRenderedTextInTheTextColourPlanes)
{
    CStaticTextCrol text;
    testkit::Place(text, 32, 16);
    text.Text = QStringLiteral("中");
    text.TextColor = LedGreen;
    const Bitmap render = text.Render();
    ASSERT_FALSE(render.IsNull());
    text.Compile(TwoColor, PosterLed);
    ASSERT_EQ(text.CardData.size(), 2u * 16 * 4);
    bool anyGreen = false;
    for (int y = 0; y < 16; ++y) {
        std::uint32_t red = 0, green = 0;
        for (int b = 0; b < 4; ++b) {
            // Builds each row's 32-bit word from 4 bytes, least significant first. The green plane
            // starts at 64 (16 rows x 4 bytes), and pixel x sits at bit 31 - x.
            red |= std::uint32_t(text.CardData[std::size_t(y * 4 + b)]) << (8 * b);
            green |= std::uint32_t(text.CardData[std::size_t(64 + y * 4 + b)]) << (8 * b);
        }
        // Green text must leave the red plane empty and light exactly the green pixels of
        // `Render`.
        EXPECT_EQ(red, 0u) << y;
        for (int x = 0; x < 32; ++x)
            EXPECT_EQ((green >> (31 - x)) & 1u, render.GetPixel(x, y) == LedGreen ? 1u : 0u) << x << "," << y;
        anyGreen = anyGreen || green != 0;
    }
    EXPECT_TRUE(anyGreen);
}

TEST(StaticTextCompile, CardHookHandsOverTheDataAndWhetherTheTextIsEmpty)
{
    CStaticTextCrol text;
    testkit::Place(text, 32, 8);
    CardContent out;
    CompileTextCard<CStaticTextCrol>(text, out);
    // 8 rows x 4 bytes = 32 bytes. `TextEmpty` follows whether `Text` is empty.
    EXPECT_EQ(out.Data.size(), 32u);
    EXPECT_TRUE(out.TextEmpty);
    text.Text = QStringLiteral("x");
    CompileTextCard<CStaticTextCrol>(text, out);
    EXPECT_FALSE(out.TextEmpty);
}

TEST(StaticTextRender, CanvasDrawingIsTheCardRender)
{
    TextView tv;
    CStaticTextCrol text;
    tv.Attach(text, QStringLiteral("StaticText,0"), 16, 8, 64, 32);
    text.Text = QStringLiteral("静态文本 abc");
    text.HorzAlign = UiTexts().Text(444);
    text.VertAlign = UiTexts().Text(436);
    text.Draw();
    const Bitmap render = text.Render();
    const Bitmap& surface = tv.view.Surface;
    ASSERT_GE(surface.Width(), 80);
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            // The area sits at (16, 8), so canvas pixels are offset by that from the render. The
            // lit count guards against both being blank.
            ASSERT_EQ(surface.GetPixel(16 + x, 8 + y), render.GetPixel(x, y)) << x << "," << y;
            lit += render.GetPixel(x, y) == LedRed;
        }
    EXPECT_GT(lit, 20);
}

TEST(StaticTextPreview, ShowsTheLastDrawingThenWaits)
{
    TextView tv;
    CStaticTextCrol text;
    tv.Attach(text, QStringLiteral("StaticText,0"), 8, 8, 32, 16);
    text.BorderOn = true;
    text.BorderWidth = 2;
    text.Text = QStringLiteral("ab");
    text.Draw();
    testkit::VirtualClock clock;
    testkit::RecordingSink sink(&clock);
    std::atomic<bool> running{true};
    PreviewPlayer player{nullptr, &sink, &clock, &running};
    {
        PreviewPlayerScope scope(player);
        text.PlayPreview();
    }
    ASSERT_EQ(sink.Frames.size(), 1u);
    // A 2-pixel border moves the 32 x 16 area at (8, 8) to an inner box at (10, 10) of 28 x 12.
    // One frame is shown and then a single 100-unit wait.
    EXPECT_EQ(sink.Places[0], QRect(10, 10, 28, 12));
    const Bitmap render = text.Render();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 28; ++x)
            ASSERT_EQ(sink.Frames[0].GetPixel(x, y), render.GetPixel(x, y));
    EXPECT_EQ(clock.Sleeps, std::vector<int>{100});
    // Once the scope has ended there is no preview pass, so no frame is added.
    text.PlayPreview(); // outside a preview pass: nothing
    EXPECT_EQ(sink.Frames.size(), 1u);
}

} // namespace
} // namespace korva

namespace korva {
namespace {

// A repaint shows the drawing already made while nothing it shows has changed; each
// change after a drawing shows on the canvas as a fresh render does.
TEST(StaticTextRepaint, EveryChangeAfterADrawingShows)
{
    struct Change {
        const char* what;
        std::function<void(CStaticTextCrol&)> make;
    };
    // One change for each field that affects the drawing, each applied to a fresh, already drawn
    // area.
    const Change changes[] = {
        {"text", [](CStaticTextCrol& t) { t.Text = QStringLiteral("xy"); }},
        {"colour", [](CStaticTextCrol& t) { t.TextColor = LedGreen; }},
        {"character height", [](CStaticTextCrol& t) { t.CharHeight = 24; }},
        {"character width", [](CStaticTextCrol& t) { t.CharWidth = 12; }},
        {"weight", [](CStaticTextCrol& t) { t.Weight = 700; }},
        {"italic", [](CStaticTextCrol& t) { t.Italic = 1; }},
        {"underline", [](CStaticTextCrol& t) { t.Underline = 1; }},
        {"face", [](CStaticTextCrol& t) { t.FaceName = QStringLiteral("Arial"); }},
        {"horizontal alignment", [](CStaticTextCrol& t) { t.HorzAlign = UiTexts().Text(443); }},
        {"vertical alignment", [](CStaticTextCrol& t) { t.VertAlign = UiTexts().Text(439); }},
        {"width", [](CStaticTextCrol& t) { t.Width = 40; }},
        {"border", [](CStaticTextCrol& t) {
             t.BorderOn = true;
             t.BorderWidth = 2;
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TextView tv;
        CStaticTextCrol text;
        tv.Attach(text, QStringLiteral("StaticText,0"), 0, 0, 64, 32);
        text.Text = QStringLiteral("ab");
        // Centred text moves when the width changes, so a stale drawing would differ from a fresh
        // one.
        text.HorzAlign = UiTexts().Text(444); // centred, so a new width moves the text
        text.Draw();
        change.make(text);
        // The canvas under the area is cleared first, as a repaint does.
        Painter(tv.view.CanvasSurface()).FillRect({0, 0, 64, 32}, RGBColor(255, 255, 255));
        text.Draw();
        const Bitmap fresh = text.Render();
        const InnerBox inner = InnerBoxOf(text);
        ASSERT_EQ(fresh.Width(), inner.Width);
        const Bitmap& canvas = tv.view.CanvasSurface();
        int differ = 0;
        for (int y = 0; y < inner.Height; ++y)
            for (int x = 0; x < inner.Width; ++x)
                differ += canvas.GetPixel(inner.X + x, inner.Y + y) != fresh.GetPixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

} // namespace
} // namespace korva
