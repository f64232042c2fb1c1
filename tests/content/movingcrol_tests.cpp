/*
 * Tests for the multi-line moving text area, which wraps its text into lines, splits the lines
 * into page bitmaps and packs those pages into card data. The helper `Text` places an area and
 * sets its text. Each test then changes fields and calls `RebuildPages` before it reads `Pages()`,
 * `TopOffset`, `Compile` output or `Draw` sizes, because those values come from the last rebuild.
 * `MeasureText` and `Cost` are checked on their own, without drawing. Later tests cover reuse of
 * unchanged page bitmaps across rebuilds, the card hook, and preview playback through a virtual
 * clock.
 */
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "../effects/effecttestkit.h"
#include "content/cardcontent.h"
#include "content/text/textkinds.h"
#include "content/text/movingcrol.h"
#include "effects/previewplayer.h"
#include "effects/pageanimator.h"
#include "textkindtestkit.h"

namespace korva {
namespace {

using testkit::Bytes;
using testkit::Slice;
using testkit::TextView;

// 宋体 is a fixed-advance face: a single-byte character advances CharWidth + 1 (9),
// a double-byte one 2 x CharWidth (16). A line holds characters while
// advance + spacing + line width stays below the inner width.
CMovingCrol Text(const QString& text, int w, int h)
{
    // Only places the area and sets `Text`; no pages exist until the caller runs `RebuildPages`.
    CMovingCrol m;
    testkit::Place(m, w, h);
    m.Text = text;
    return m;
}

// Rows of a page bitmap that hold ink.
std::vector<int> InkRows(const Bitmap& page)
{
    // Each row is recorded at most once because the inner loop breaks at its first lit pixel, so
    // an empty result means the page is all black.
    std::vector<int> rows;
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            if (page.GetPixel(x, y) != 0) {
                rows.push_back(y);
                break;
            }
    return rows;
}

int RightmostInk(const Bitmap& page)
{
    // Starts at -1 so that a page with no ink reports -1, which lets `ASSERT_GT(..., 0)` tell an
    // inkless page from a drawn one.
    int right = -1;
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            if (page.GetPixel(x, y) != 0)
                right = std::max(right, x);
    return right;
}

// Each of the six listed faces counts as fixed-advance. An unlisted font name, the empty name and
// the other strings shown do not.
TEST(MovingFaces, FixedAdvanceFacesAreFoundAfterTheListStart)
{
    for (const char* face : {"宋体", "黑体", "楷体", "仿宋体", "圆体", "幼体"})
        EXPECT_TRUE(CMovingCrol::IsFixedAdvanceFace(QString::fromUtf8(face))) << face;
    for (const char* face : {"--", "Arial", "", "微软雅黑"})
        EXPECT_FALSE(CMovingCrol::IsFixedAdvanceFace(QString::fromUtf8(face))) << face;
}

// One `MeasureText` expectation: `widths` is the per-line width list, and in every case shown it
// ends with a 0 entry. `height` is `TextHeight` and `extraPages` is `ExtraPages`.
struct MeasureCase {
    const char* name;
    QString text;
    int w, h;
    std::vector<std::int64_t> widths;
    std::int64_t height;
    int extraPages;
};

class MovingMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(MovingMeasure, LinesAndHeight)
{
    const MeasureCase& c = GetParam();
    const CMovingCrol m = Text(c.text, c.w, c.h);
    const auto measure = m.MeasureText(c.w, c.h);
    EXPECT_EQ(measure.LineWidths, c.widths);
    EXPECT_EQ(measure.TextHeight, c.height);
    EXPECT_EQ(measure.ExtraPages, c.extraPages);
}

// Worked widths with 9-pixel single-byte advances: "abc" gives 3 x 9 = 27. At width 64, seven
// characters give 63, and an eighth would give 72, so "hij" starts line two at 27. Four
// double-byte characters would reach 64, which is not below 64, so only three (48) fit on the
// first line. At width 63, six characters give 54, and the seventh position would reach 63.
INSTANTIATE_TEST_SUITE_P(
    Cases, MovingMeasure,
    ::testing::Values(
        MeasureCase{"EmptyText", QString(), 64, 32, {0, 0}, 17, 0},
        MeasureCase{"OneShortLine", QStringLiteral("abc"), 64, 32, {27, 0}, 17, 0},
        // Seven characters fill 63 of 64 pixels; the eighth starts a line.
        MeasureCase{"WrapsAtTheWidth", QStringLiteral("abcdefghij"), 64, 64, {63, 27, 0}, 34, 0},
        MeasureCase{"DoubleByteCharacters", QStringLiteral("中文字幕"), 64, 64, {48, 16, 0}, 34, 0},
        // CR LF ends a line; its own advance is not counted.
        MeasureCase{"CarriageReturnEndsALine", QStringLiteral("ab\r\ncd"), 64, 64, {18, 18, 0}, 34, 0},
        // A lone line feed is a character like any other.
        MeasureCase{"LoneLineFeedIsACharacter", QStringLiteral("a\nb"), 64, 64, {27, 0}, 17, 0},
        // The second wrap finds no room for a third line in 32 rows.
        MeasureCase{"CountsExtraPages", QStringLiteral("abcdefghijklmnopqrstu"), 64, 32, {63, 63, 63, 0, 0}, 34, 1},
        // The empty end position can itself end a full line.
        MeasureCase{"EndPositionWrapsAFullLine", QStringLiteral("abcdef"), 63, 64, {54, 0, 0}, 34, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// For a face outside the list, widths come from `MeasureTextWidth`. The first check shows the
// measurement adds up piecewise ("ii" + "WW" equals "iiWW"), so the first line width equals the
// whole string's measurement. Switching back to 宋体 gives the fixed 4 x 9 = 36.
TEST(MovingLayout, AFaceOutsideTheListUsesMeasuredWidths)
{
    CMovingCrol m = Text(QStringLiteral("iiWW"), 200, 64);
    m.FaceName = QStringLiteral("Arial");
    const Font font{m.FaceName, m.CharHeight, m.CharWidth, m.Weight};
    const int measured = CMovingCrol::MeasureTextWidth(QStringLiteral("iiWW"), font);
    EXPECT_EQ(CMovingCrol::MeasureTextWidth(QStringLiteral("ii"), font) +
                  CMovingCrol::MeasureTextWidth(QStringLiteral("WW"), font),
              measured);
    EXPECT_EQ(m.MeasureText(200, 64).LineWidths.front(), measured);
    m.FaceName = QStringLiteral("宋体");
    EXPECT_EQ(m.MeasureText(200, 64).LineWidths.front(), 4 * 9);
}

// `VertAlign` 1, 2 and 3 give top, centre and bottom. With two 16-pixel lines, spacing 0 and 2
// extra rows, the text is 34 high: centre is (64 - 34) / 2 = 15, bottom is 30 and top is 0. With
// `LineSpacing` 4, the centre is (64 - 38) / 2 = 13.
TEST(MovingLayout, TwoShortLinesCentredVertically)
{
    CMovingCrol m = Text(QStringLiteral("ab\r\ncd"), 64, 64);
    m.VertAlign = 2;
    m.RebuildPages();
    EXPECT_EQ(m.TopOffset, (64 - (2 * 16 + 0 + 2)) / 2);
    m.VertAlign = 3;
    m.RebuildPages();
    EXPECT_EQ(m.TopOffset, 64 - 34);
    m.VertAlign = 1;
    m.RebuildPages();
    EXPECT_EQ(m.TopOffset, 0);
    m.LineSpacing = 4;
    m.VertAlign = 2;
    m.RebuildPages();
    EXPECT_EQ(m.TopOffset, (64 - (2 * 16 + 4 + 2)) / 2);
}

// Three lines do not fit in 32 rows, so bottom alignment falls back to a `TopOffset` of 0 instead
// of going negative.
TEST(MovingLayout, ATextThatDoesNotFitStartsAtTheTop)
{
    CMovingCrol m = Text(QStringLiteral("abcdefghijklmnopqrstu"), 64, 32);
    m.VertAlign = 3;
    m.RebuildPages();
    EXPECT_EQ(m.TopOffset, 0);
}

// Right alignment puts the last ink within the 60..63 columns. Left alignment keeps "cdef" (4 x 9
// = 36 pixels) under column 40.
TEST(MovingLayout, RightAlignedLinesEndAtTheRightEdge)
{
    CMovingCrol m = Text(QStringLiteral("ab\r\ncdef"), 64, 64);
    m.HorzAlign = 2;
    m.RebuildPages();
    const Bitmap& page = *m.Pages()->front().PageBitmap;
    ASSERT_GT(RightmostInk(page), 0);
    EXPECT_LE(RightmostInk(page), 63);
    EXPECT_GE(RightmostInk(page), 60);
    m.HorzAlign = 0;
    m.RebuildPages();
    EXPECT_LT(RightmostInk(*m.Pages()->front().PageBitmap), 40);
}

// The rows in which every pixel from x0 up to x1 is lit.
std::vector<int> FullRows(const Bitmap& page, int x0, int x1)
{
    // `x1` is exclusive. A row scanned over an empty range (x0 >= x1) counts as full.
    std::vector<int> rows;
    for (int y = 0; y < page.Height(); ++y) {
        bool full = true;
        for (int x = x0; x < x1 && full; ++x)
            full = page.GetPixel(x, y) != 0;
        if (full)
            rows.push_back(y);
    }
    return rows;
}

// The underline has to cover the 4-pixel gaps as well as the glyphs, so some row is lit from 0 up
// to 56. Without the underline, the gaps between glyphs leave every row with an unlit pixel.
TEST(MovingPages, UnderlineRunsAcrossTheCharacterSpacing)
{
    // Three double-byte characters 16 wide with 4 pixels after each: 0, 20 and 40.
    CMovingCrol m = Text(QStringLiteral("中文字"), 96, 32);
    m.Underline = 1;
    m.CharSpacing = 4;
    m.RebuildPages();
    const Bitmap& page = *m.Pages()->front().PageBitmap;
    EXPECT_FALSE(FullRows(page, 0, 56).empty());
    m.Underline = 0;
    m.RebuildPages();
    EXPECT_TRUE(FullRows(*m.Pages()->front().PageBitmap, 0, 56).empty());
}

// Even an empty text yields exactly one page, sized to the area and all black.
TEST(MovingPages, EmptyTextIsOneBlackPage)
{
    CMovingCrol m = Text(QString(), 40, 16);
    m.RebuildPages();
    const auto pages = m.Pages();
    ASSERT_EQ(pages->size(), 1u);
    EXPECT_EQ(pages->front().Width, 40);
    EXPECT_EQ(pages->front().Height, 16);
    EXPECT_TRUE(InkRows(*pages->front().PageBitmap).empty());
}

// Each page's first ink is in its top line, because five lines exceed the area and bottom
// alignment falls back to the top.
TEST(MovingPages, LaterPagesStartAtTheTop)
{
    // Two lines a page at 32 rows; five lines give three pages.
    CMovingCrol m = Text(QStringLiteral("a\r\nb\r\nc\r\nd\r\ne"), 64, 32);
    m.VertAlign = 3;
    m.RebuildPages();
    const auto pages = m.Pages();
    ASSERT_EQ(pages->size(), 3u);
    for (std::size_t i = 0; i < pages->size(); ++i) {
        const auto rows = InkRows(*(*pages)[i].PageBitmap);
        ASSERT_FALSE(rows.empty()) << i;
        EXPECT_LT(rows.front(), 16) << i;
    }
    // Every page but the last is 32-pixel padded; the last one is the inner width.
    EXPECT_EQ((*pages)[0].PageBitmap->Width(), 64);
    EXPECT_EQ((*pages)[2].PageBitmap->Width(), 64);
}

// A trailing CR LF on the last line that fits opens a further page, and that page stays blank.
TEST(MovingPages, LineEndOnTheLastLineThatFitsGivesABlankPage)
{
    CMovingCrol m = Text(QStringLiteral("ab\r\ncd\r\n"), 64, 32);
    m.RebuildPages();
    const auto pages = m.Pages();
    ASSERT_EQ(pages->size(), 2u);
    EXPECT_EQ(InkRows(*(*pages)[0].PageBitmap).size() > 0, true);
    EXPECT_TRUE(InkRows(*(*pages)[1].PageBitmap).empty());
}

// A character after the last line break lands on the second page and draws ink there.
TEST(MovingPages, LastCharacterOnANewPageEndsTheArea)
{
    CMovingCrol m = Text(QStringLiteral("ab\r\ncd\r\ne"), 64, 32);
    m.RebuildPages();
    const auto pages = m.Pages();
    ASSERT_EQ(pages->size(), 2u);
    EXPECT_FALSE(InkRows(*(*pages)[1].PageBitmap).empty());
}

// A rebuild after an edit draws again only the pages whose characters moved, and
// gives the very pages a build from scratch gives.
TEST(MovingPages, AnEditRedrawsOnlyItsPagesAndMatchesAFreshBuild)
{
    // Two lines a page at 64 x 32: four pages.
    CMovingCrol m = Text(QStringLiteral("ab\r\ncd\r\nef\r\ngh\r\nij\r\nkl\r\nmn\r\nop"), 64, 32);
    // Builds an independent area from the same text and the fields the edits below change, then
    // compares page count and pixel images page by page.
    auto matchesFresh = [&] {
        CMovingCrol fresh = Text(m.Text, 64, 32);
        fresh.TextColor = m.TextColor;
        fresh.Underline = m.Underline;
        fresh.HorzAlign = m.HorzAlign;
        fresh.RebuildPages();
        const auto mine = m.Pages();
        const auto theirs = fresh.Pages();
        if (mine->size() != theirs->size())
            return false;
        for (std::size_t i = 0; i < mine->size(); ++i)
            if ((*mine)[i].PageBitmap->Image() != (*theirs)[i].PageBitmap->Image())
                return false;
        return true;
    };
    m.RebuildPages();
    ASSERT_EQ(m.Pages()->size(), 4u);
    // `before` holds the earlier page list, so comparing `PageBitmap` pointers shows whether a
    // page was reused or redrawn.
    const auto before = m.Pages();

    // "ij" is the fifth line; at two lines a page, that is the third page, index 2.
    m.Text.replace(QStringLiteral("ij"), QStringLiteral("iJ")); // the third page
    m.RebuildPages();
    const auto after = m.Pages();
    ASSERT_EQ(after->size(), 4u);
    // Identical pointers show that the untouched pages' bitmaps were reused, not drawn again.
    for (std::size_t i : {0u, 1u, 3u})
        EXPECT_EQ((*after)[i].PageBitmap, (*before)[i].PageBitmap) << i;
    EXPECT_NE((*after)[2].PageBitmap, (*before)[2].PageBitmap);
    EXPECT_NE((*after)[2].PageBitmap->Image(), (*before)[2].PageBitmap->Image());
    EXPECT_TRUE(matchesFresh());

    // Each edit is applied on top of the previous ones. The edits cover a shift of every line, a
    // shortening, colour, underline, alignment, an empty text and a short text, and after each one
    // the rebuild must equal a fresh build.
    const std::function<void()> edits[] = {
        [&] { m.Text.prepend(QStringLiteral("new line\r\n")); },
        [&] { m.Text.chop(3); },
        [&] { m.TextColor = LedGreen; },
        [&] { m.Underline = 1; },
        [&] { m.HorzAlign = 2; },
        [&] { m.Text.clear(); },
        [&] { m.Text = QStringLiteral("ab\r\ncd"); },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        edits[i]();
        m.RebuildPages();
        EXPECT_TRUE(matchesFresh()) << "edit " << i;
    }
}

// The cost is counted without drawing; it must be what the pages then drawn hold.
TEST(MovingPages, TheCostIsWhatTheDrawnPagesHold)
{
    struct Case {
        const char* name;
        QString text;
        int w, h;
        QString face;
        int horz, vert;
    };
    // 3000 characters force many pages at 100 x 48, with either a measured or a fixed face.
    const QString run(3000, QLatin1Char('W'));
    const Case cases[] = {
        {"empty", QString(), 40, 16, QStringLiteral("宋体"), 0, 1},
        {"line end on the last line that fits", QStringLiteral("ab\r\ncd\r\n"), 64, 32, QStringLiteral("宋体"), 0, 1},
        {"five lines at the bottom", QStringLiteral("a\r\nb\r\nc\r\nd\r\ne"), 64, 32, QStringLiteral("宋体"), 0, 3},
        {"a long run, measured face", run, 100, 48, QStringLiteral("Arial"), 0, 1},
        {"a long run, centred", run, 100, 48, QStringLiteral("宋体"), 1, 2},
        {"wide and narrow, right", QStringLiteral("中文ab\r\n\r\n文字cd字").repeated(40), 96, 40, QStringLiteral("宋体"), 2, 1},
        {"a lone line feed", QStringLiteral("ab\ncd\r\r\n"), 64, 16, QStringLiteral("Arial"), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMovingCrol m = Text(c.text, c.w, c.h);
        m.FaceName = c.face;
        m.HorzAlign = c.horz;
        m.VertAlign = c.vert;
        CostParts parts;
        // `Cost` runs before any pages exist. Its total must equal the sum of `PictureBytes` over
        // each drawn page's bitmap width and page height.
        m.Cost(parts);
        m.RebuildPages();
        std::int64_t drawn = 0;
        for (const PINGDATA& page : *m.Pages())
            drawn += PictureBytes(page.PageBitmap->Width(), page.Height);
        EXPECT_EQ(CostOf(parts), drawn);
        EXPECT_GT(drawn, 0);
    }
}

// A border of 8 on a 16 x 16 area leaves no inner area, so there are no pages and nothing
// compiled. A border of 100 gives a negative inner size and the same result.
TEST(MovingPages, ANoInnerAreaHasNoPages)
{
    CMovingCrol m = Text(QStringLiteral("abc"), 16, 16);
    m.BorderOn = true;
    m.BorderWidth = 8;
    m.RebuildPages();
    EXPECT_TRUE(m.Pages()->empty());
    m.Compile(OneColor, PosterLed);
    EXPECT_EQ(m.CardDataSize, 0);
    m.BorderWidth = 100;
    m.RebuildPages();
    m.Compile(TwoColor, BarLed);
    EXPECT_EQ(m.CardDataSize, 0);
}

// Five 9-pixel characters would reach 45, which exceeds 40, so each line holds four and three
// lines make two pages. The first page's bitmap is padded to 64 and the last is 40 wide. Each
// packed row is 64 bits (8 bytes), 256 bytes a page, and the checks read bytes 4 to 6 of every
// row.
TEST(MovingCompile, PaddingIsBlackInsideAPageAndLitAfterTheLast)
{
    // 40 wide: four characters a line, two lines a page; three lines make two pages.
    CMovingCrol m = Text(QStringLiteral("aaaabbbbcccc"), 40, 32);
    m.RebuildPages();
    ASSERT_EQ(m.Pages()->size(), 2u);
    EXPECT_EQ((*m.Pages())[0].PageBitmap->Width(), 64);
    EXPECT_EQ((*m.Pages())[1].PageBitmap->Width(), 40);
    m.Compile(OneColor, PosterLed);
    const std::size_t pageBytes = 32 * 64 / 8;
    ASSERT_EQ(m.CardData.size(), 2 * pageBytes);
    for (int y = 0; y < 32; ++y) {
        EXPECT_EQ(Slice(m.CardData, std::size_t(y) * 8 + 4, 3), Bytes({0, 0, 0})) << y;
        EXPECT_EQ(Slice(m.CardData, pageBytes + std::size_t(y) * 8 + 4, 3), Bytes({0xFF, 0xFF, 0xFF})) << y;
    }
}

TEST(MovingCompile, TwoColourPagesAndVerticalRows)
{
    CMovingCrol m = Text(QStringLiteral("aaaabbbbcccc"), 64, 16);
    m.RebuildPages();
    const std::size_t pages = m.Pages()->size();
    m.Compile(TwoColor, PosterLed);
    // Poster two-colour packing is pages x 2 planes x 16 rows x 8 bytes. Bar packing is pages x 64
    // columns x 32 bits, so the 16-row area gets 16 padding rows per column.
    EXPECT_EQ(m.CardDataSize, std::int32_t(pages * 2 * 16 * 64 / 8));
    m.Compile(OneColor, BarLed);
    ASSERT_EQ(m.CardDataSize, std::int32_t(pages * 64 * 32 / 8));
    // The rightmost column first; rows 16..31 are lit.
    EXPECT_EQ(Slice(m.CardData, 0, 4), Bytes({0xFF, 0xFF, 0x00, 0x00}));
}

class MovingArea : public ::testing::Test {
protected:
    // Each test gets a 64 x 32 area registered in a view under the key "Moving,0".
    MovingArea() { tv.Attach(text, QStringLiteral("Moving,0"), 0, 0, 64, 32); }
    TextView tv;
    CMovingCrol text;
};

TEST_F(MovingArea, DefaultsAndAddCommandText)
{
    CMovingCrol fresh;
    EXPECT_EQ(fresh.CharWidth, 8);
    EXPECT_EQ(fresh.FaceName, QStringLiteral("宋体"));
    EXPECT_EQ(static_cast<const EffectSettings&>(fresh), EffectSettings::MovingDefaults());
    EXPECT_EQ(fresh.VertAlign, 1);
    EXPECT_EQ(fresh.TopOffset, 0);
    EXPECT_EQ(fresh.HorzAlign, 0);
    fresh.SetDefaultText();
    EXPECT_EQ(fresh.Text, QStringLiteral("多行文本"));
}

// At seven characters a line, 26 characters make four lines, which is two pages of 32 rows.
// `DataSize` is pages x (8 bytes x 32 rows + 16) + 16 = 560. In two-colour mode the plane doubles:
// 2 x (512 + 16) + 16 = 1072.
TEST_F(MovingArea, DrawShowsTheFirstPageAndCountsThePages)
{
    text.Text = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    text.RebuildPages();
    const std::size_t pages = text.Pages()->size();
    ASSERT_EQ(pages, 2u);
    text.Draw();
    EXPECT_EQ(text.DataSize, std::int32_t(pages * (8 * 32 + 16) + 16));
    EXPECT_EQ(tv.frame.Labels.size(), 3u);
    const Bitmap& first = *text.Pages()->front().PageBitmap;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(tv.view.Surface.GetPixel(x, y), first.GetPixel(x, y));
    tv.view.LedParameters.Color = TwoColor;
    text.Draw();
    EXPECT_EQ(text.DataSize, std::int32_t(pages * (2 * 8 * 32 + 16) + 16));
}

TEST_F(MovingArea, DrawWithoutPagesShowsBlackAndCountsNone)
{
    // With no rebuild there are no pages, so only the fixed 16 bytes are counted.
    text.Draw();
    EXPECT_EQ(text.DataSize, 16);
}

TEST(MovingCard, HookHandsOverDataAndEffects)
{
    CMovingCrol m = Text(QStringLiteral("x"), 32, 16);
    m.RebuildPages();
    m.StayTime = 4000;
    CardContent out;
    CompileTextCard<CMovingCrol>(m, out);
    // "x" in 32 x 16 is one page of 16 rows x 4 bytes = 64 bytes, and `StayTime` is handed to the
    // card's effects.
    EXPECT_EQ(out.Data.size(), 16u * 4);
    EXPECT_FALSE(out.TextEmpty);
    EXPECT_EQ(out.Effects.StayTime, 4000);
}

TEST(MovingPreview, PlaysEveryPageWithTheAreaSettings)
{
    TextView tv;
    CMovingCrol m;
    tv.Attach(m, QStringLiteral("Moving,0"), 0, 0, 64, 32);
    m.Text = QStringLiteral("a\r\nb\r\nc\r\nd\r\ne");
    m.StayTime = 700;
    m.RebuildPages();
    m.Draw();
    testkit::VirtualClock clock;
    testkit::RecordingSink sink(&clock);
    testkit::ScriptedRandom random;
    std::atomic<bool> running{true};
    PageAnimator animator(sink, clock, random, running);
    PreviewPlayer player{&animator, &sink, &clock, &running};
    PreviewPlayerScope scope(player);
    m.PlayPreview();
    // Five lines make three pages, and each page waits once for `StayTime`. Once `running` is
    // false, playback sleeps not at all.
    EXPECT_EQ(std::count(clock.Sleeps.begin(), clock.Sleeps.end(), 700), 3);
    running = false;
    clock.Sleeps.clear();
    m.PlayPreview();
    EXPECT_TRUE(clock.Sleeps.empty());
}

} // namespace
} // namespace korva
