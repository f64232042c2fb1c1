/*
 * Tests CCaptionCrol, the single-line caption text area. The cases cover cutting GBK bytes into
 * pages, page and strip arithmetic, size estimates, and incremental redraw in Draw compared with
 * builds from scratch. They also cover pages prepared on a candidate copy through PrepareLook,
 * reuse of page pictures through PagePictures, and packing into card bytes by Compile,
 * CompilePages and CompileScroll. The last groups exercise the CompileTextCard hook and preview
 * playback through PageAnimator and PreviewPlayer on a virtual clock. Area tests attach the
 * caption to a TextView before calling Draw, which rebuilds the pages, sets DataSize and updates
 * the frame's labels and the program's DataSize.
 */
#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../effects/effecttestkit.h"
#include "content/cardcontent.h"
#include "content/text/textkinds.h"
#include "content/text/captioncrol.h"
#include "content/text/pagepictures.h"
#include "effects/previewplayer.h"
#include "effects/pageanimator.h"
#include "platform/textcodec.h"
#include "textkindtestkit.h"

namespace korva {
namespace {

using testkit::Bytes;
using testkit::Slice;
using testkit::TextView;

// Decodes each GBK page back to a QString so expected pages can be written as ordinary text.
std::vector<QString> Texts(const std::vector<QByteArray>& pages)
{
    std::vector<QString> out;
    for (const QByteArray& p : pages)
        out.push_back(FromGbk(p));
    return out;
}

struct CutCase {
    const char* name;
    QString text;
    // Page size in bytes handed to CutByCharacters.
    int c;
    std::vector<QString> pages;
};

class CaptionCut : public ::testing::TestWithParam<CutCase> {};

// As the cases show, a page takes c bytes, or c+1 when a two-byte character would straddle the
// cut. Empty text still yields one empty page, and c = 0 yields one character per page.
TEST_P(CaptionCut, TakesCBytesOrOneMoreForAStraddlingCharacter)
{
    const CutCase& c = GetParam();
    EXPECT_EQ(Texts(CCaptionCrol::CutByCharacters(ToGbk(c.text), c.c)), c.pages);
}

// Two cases need care. "abcdefg中" at c = 8 is 9 bytes taken whole by the straddle rule, so an
// empty second page follows. 丂 has a trail byte below 0x80 that must not be split from its lead.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionCut,
    ::testing::Values(
        CutCase{"EmptyTextIsOneEmptyPage", QString(), 8, {QString()}},
        CutCase{"ExactlyCBytesIsOnePage", QStringLiteral("abcdefgh"), 8, {QStringLiteral("abcdefgh")}},
        CutCase{"COnePlusIsTwoPages", QStringLiteral("abcdefghi"), 8, {QStringLiteral("abcdefgh"), QStringLiteral("i")}},
        CutCase{"StraddlingCharacterMovesTheCut",
                QStringLiteral("abcdefg中xy"),
                8,
                {QStringLiteral("abcdefg中"), QStringLiteral("xy")}},
        CutCase{"CPlusOneBytesTakenWholeLeaveAnEmptySecondPage",
                QStringLiteral("abcdefg中"),
                8,
                {QStringLiteral("abcdefg中"), QString()}},
        CutCase{"WholeDoubleByteCharactersFit",
                QStringLiteral("中文字幕测试"),
                4,
                {QStringLiteral("中文"), QStringLiteral("字幕"), QStringLiteral("测试")}},
        // A trail byte below 0x80 (丂 is 81 40) is still part of its character.
        CutCase{"LowTrailByteStaysWithItsLead", QStringLiteral("a丂b"), 2, {QStringLiteral("a丂"), QStringLiteral("b")}},
        CutCase{"NoRoomIsOneCharacterAPage",
                QStringLiteral("a中b"),
                0,
                {QStringLiteral("a"), QStringLiteral("中"), QStringLiteral("b")}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionCutBytes, ALeadByteAtTheEndStandsAlone)
{
    // 0xD6 is a lead byte with no trail after it.
    const QByteArray gbk = QByteArray("abc") + char(0xD6);
    const auto pages = CCaptionCrol::CutByCharacters(gbk, 2);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], QByteArray("ab"));
    // The dangling lead byte counts as one byte in the cut, so it joins "c" on the second page.
    EXPECT_EQ(pages[1], QByteArray("c") + char(0xD6));
    // At character width 8 with no spacing, the three ASCII cells are 8 px each and the lone lead
    // byte is measured as a 16 px wide cell.
    EXPECT_EQ(CCaptionCrol::CellWidth(gbk, 8, 0), 8 + 8 + 8 + 16);
}

TEST(CaptionCutBytes, CharactersOfTheCodePage)
{
    // "a", 中 (two bytes), the euro sign (the single byte 0x80), a lead byte at the end.
    const QByteArray gbk = QByteArray("a\xD6\xD0\x80\xD6", 5);
    // SplitGbk reports an Offset, Length, decoded Code and Wide flag for each character. 0x80 is a
    // one-byte character that still counts as wide.
    const std::vector<GbkChar> chars = SplitGbk(gbk);
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[0].Length, 1);
    EXPECT_FALSE(chars[0].Wide);
    EXPECT_EQ(chars[1].Length, 2);
    EXPECT_EQ(chars[1].Code, U'中');
    EXPECT_EQ(chars[2].Length, 1);
    EXPECT_EQ(chars[2].Code, U'\u20AC');
    EXPECT_TRUE(chars[2].Wide);
    EXPECT_EQ(chars[3].Offset, 4);
    EXPECT_EQ(chars[3].Length, 1);
    // CharsToText(chars, 0, 2) joins the decoded text of the first two characters.
    EXPECT_EQ(CharsToText(chars, 0, 2), QStringLiteral("a中"));
}

// The cases fit width / (charWidth + spacing) rounded down to an even count. 64/8 = 8, 72/8 = 9
// becomes 8, 64/10 = 6, and 8/8 = 1 becomes 0. A cell width of zero or less gives 0.
TEST(CaptionArithmetic, CharactersPerPageAreEven)
{
    EXPECT_EQ(CCaptionCrol::CharsPerPage(64, 0, 8), 8);
    EXPECT_EQ(CCaptionCrol::CharsPerPage(72, 0, 8), 8); // 9 made even
    EXPECT_EQ(CCaptionCrol::CharsPerPage(64, 2, 8), 6);
    EXPECT_EQ(CCaptionCrol::CharsPerPage(8, 0, 8), 0);
    EXPECT_EQ(CCaptionCrol::CharsPerPage(64, -8, 8), 0); // no division by zero
    EXPECT_EQ(CCaptionCrol::CharsPerPage(64, -20, 8), 0);
}

// The text width is raised to the next whole page strictly above it: 40 becomes 64, 64 becomes 128
// with a blank page, and 100 becomes 128. Negative widths give one page and a page width of 0
// gives 0. CellWidth with spacing 2 counts 8+2 per narrow character and 16+2 per wide one.
TEST(CaptionArithmetic, StripIsRaisedToTheNextWholePage)
{
    EXPECT_EQ(CCaptionCrol::StripWidth(0, 64), 64);
    EXPECT_EQ(CCaptionCrol::StripWidth(40, 64), 64);
    EXPECT_EQ(CCaptionCrol::StripWidth(64, 64), 128); // a blank page at the end
    EXPECT_EQ(CCaptionCrol::StripWidth(100, 64), 128);
    EXPECT_EQ(CCaptionCrol::StripWidth(-200, 64), 64);
    EXPECT_EQ(CCaptionCrol::StripWidth(100, 0), 0);
    EXPECT_EQ(CCaptionCrol::CellWidth(ToGbk(QStringLiteral("ab中")), 8, 2), 10 + 10 + 18);
}

// Per the table, CompilesAsStrip depends on both effect and LED type. Effect 17 is compiled as a
// strip only on PosterLed, 11 only on BarLed, and 19 never. BuildsAsStrip depends on the effect
// alone: 17 and 19 build strips, while 11, 0 and 3 build pages.
TEST(CaptionArithmetic, TheCodeAloneChoosesStripOrPages)
{
    struct Case {
        std::int32_t effect;
        int ledType;
        bool compiledStrip;
        bool builtStrip;
    };
    const Case cases[] = {{17, PosterLed, true, true}, {17, BarLed, false, true}, {11, BarLed, true, false},
                          {11, PosterLed, false, false}, {19, PosterLed, false, true}, {19, BarLed, false, true},
                          {0, PosterLed, false, false}, {3, BarLed, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CCaptionCrol::CompilesAsStrip(c.effect, c.ledType), c.compiledStrip) << c.effect << "/" << c.ledType;
        EXPECT_EQ(CCaptionCrol::BuildsAsStrip(c.effect), c.builtStrip) << c.effect;
    }
}

// Arguments are text, width, height, characters per line m, colour, effect, character width and
// spacing. Row bytes round up to whole 32-bit blocks, so a width of 20 gives 4 bytes and 4 x 10
// rows + 16 per page. Effect 3 cuts by m characters, so 9 characters at m = 8 give two pages.
// Empty text is one page in the strip cut but none under effect 3. Four wide characters make 64
// px, and the strip rounds that up to 128, two pages.
TEST(CaptionArithmetic, SizeEstimate)
{
    struct Case {
        const char* name;
        QString text;
        int w, h, m, colour;
        std::int32_t effect;
        std::int64_t size;
    };
    const Case cases[] = {
        // pages x (planes x row bytes x H + 16) + 16
        {"EmptyTextIsOnePage", QString(), 64, 32, 8, OneColor, 17, 1 * (8 * 32 + 16) + 16},
        {"EmptyBlinkInIsNoPage", QString(), 64, 32, 8, OneColor, 3, 16},
        {"ExactWidthIsTwoPages", QStringLiteral("abcdefgh"), 64, 32, 8, OneColor, 17, 2 * (8 * 32 + 16) + 16},
        {"TwoPlanes", QStringLiteral("abc"), 64, 32, 8, TwoColor, 0, 1 * (2 * 8 * 32 + 16) + 16},
        {"BlinkInByCharactersPerLine", QStringLiteral("abcdefghi"), 64, 32, 8, OneColor, 3, 2 * (8 * 32 + 16) + 16},
        {"DoubleByteCountsTwice", QStringLiteral("中文字幕"), 64, 32, 8, OneColor, 17, 2 * (8 * 32 + 16) + 16},
        {"NarrowRowBytesRoundUp", QStringLiteral("a"), 20, 10, 2, OneColor, 17, 1 * (4 * 10 + 16) + 16},
        {"NoInnerAreaIsNoPage", QStringLiteral("abc"), 0, 0, 1, OneColor, 17, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCaptionCrol::EstimateSize(ToGbk(c.text), c.w, c.h, c.m, c.colour, c.effect, 8, 0), c.size)
            << c.name;
}

// Each test starts with the caption attached under the name "Caption,0" at (0,0), 64x32.
class CaptionArea : public ::testing::Test {
protected:
    CaptionArea() { tv.Attach(caption, QStringLiteral("Caption,0"), 0, 0, 64, 32); }
    TextView tv;
    CCaptionCrol caption;
};

// A fresh caption uses 8x16 cells, the caption's default effect settings and zero spacing.
// SetDefaultText fills in the default caption text.
TEST_F(CaptionArea, DefaultsAndAddCommandText)
{
    CCaptionCrol fresh;
    EXPECT_EQ(fresh.CharWidth, 8);
    EXPECT_EQ(fresh.CharHeight, 16);
    EXPECT_EQ(fresh.FaceName, QStringLiteral("宋体"));
    EXPECT_EQ(static_cast<const EffectSettings&>(fresh), EffectSettings::CaptionDefaults());
    EXPECT_EQ(fresh.CharSpacing, 0);
    fresh.SetDefaultText();
    EXPECT_EQ(fresh.Text, QStringLiteral("单行字幕"));
}

TEST_F(CaptionArea, DrawEstimatesReportsAndRebuildsThePages)
{
    caption.Text = QStringLiteral("abcdefghij"); // 80 px: two pages of the strip (17)
    caption.Draw();
    // Ten characters make 80 px, and the strip rounds that up to 128 px: two pages of 8 row bytes
    // x 32 rows, each plus 16, then 16 more.
    EXPECT_EQ(caption.DataSize, 2 * (8 * 32 + 16) + 16);
    EXPECT_EQ(tv.frame.Labels.size(), 3u);
    EXPECT_EQ(caption.Pages()->size(), 2u);

    caption.EntryEffect = 1; // cut by characters: 8 bytes a page
    caption.Draw();
    EXPECT_EQ(caption.Pages()->size(), 2u);
    // The character cut of 8 bytes a page also gives two pages, so the estimate is unchanged and
    // the label count stays at 3.
    EXPECT_EQ(tv.frame.Labels.size(), 3u); // same estimate: no labels

    caption.Text = QStringLiteral("abcdefghijklmnopq");
    caption.Draw();
    // Seventeen characters cut at 8 bytes a page make three pages. The new estimate brings the
    // label count to 6, and the program's DataSize follows the caption's.
    EXPECT_EQ(caption.Pages()->size(), 3u);
    EXPECT_EQ(caption.DataSize, 3 * (8 * 32 + 16) + 16);
    EXPECT_EQ(tv.frame.Labels.size(), 6u);
    EXPECT_EQ(tv.program->DataSize, caption.DataSize);
}

// A keystroke redraws only the pages (or strip windows) it changes, and the pages are
// those a build from scratch gives, in both cuts.
TEST_F(CaptionArea, AnEditRedrawsOnlyItsPagesAndMatchesAFreshBuild)
{
    // Both cuts run: 1 cuts by characters and 17 builds a strip.
    for (int effect : {1, 17}) {
        SCOPED_TRACE(effect);
        caption.EntryEffect = effect;
        caption.Text = QStringLiteral("aaaaaaaabbbbbbbbccccccccddddddddeeeeeeeeffffffffgggggggg"); // seven pages
        caption.Draw();
        const auto before = caption.Pages();
        // Index 36 falls in the fifth 8-character page, index 4.
        caption.Text[36] = QLatin1Char('X'); // on the fifth page
        caption.Draw();
        const auto after = caption.Pages();
        ASSERT_EQ(after->size(), before->size());
        // Unchanged first and last pages keep the very same PageBitmap pointer, which shows they
        // were not redrawn.
        EXPECT_EQ(after->front().PageBitmap, before->front().PageBitmap);
        EXPECT_EQ(after->back().PageBitmap, before->back().PageBitmap);
        EXPECT_NE((*after)[4].PageBitmap->Image(), (*before)[4].PageBitmap->Image());

        // The edits accumulate. After each one, the caption's pages must match a fresh caption
        // with the same text and style, built from scratch with BuildScrollPages or BuildPages as
        // BuildsAsStrip chooses.
        const std::function<void()> edits[] = {
            [&] { caption.Text.insert(3, QStringLiteral("中文")); },
            [&] { caption.Text.chop(5); },
            [&] { caption.TextColor = LedYellow; },
            [&] { caption.CharSpacing = 2; },
            [&] { caption.Underline = 1; },
            [&] { caption.Text.clear(); },
            [&] { caption.Text = QStringLiteral("abc"); },
        };
        for (std::size_t i = 0; i < std::size(edits); ++i) {
            edits[i]();
            caption.Draw();
            CCaptionCrol fresh;
            tv.Attach(fresh, QStringLiteral("Fresh"), 0, 0, 64, 32);
            fresh.EntryEffect = effect;
            fresh.Text = caption.Text;
            fresh.TextColor = caption.TextColor;
            fresh.CharSpacing = caption.CharSpacing;
            fresh.Underline = caption.Underline;
            fresh.BuildsAsStrip(effect) ? fresh.BuildScrollPages() : fresh.BuildPages();
            const auto mine = caption.Pages();
            const auto theirs = fresh.Pages();
            ASSERT_EQ(mine->size(), theirs->size()) << "edit " << i;
            for (std::size_t k = 0; k < mine->size(); ++k)
                EXPECT_EQ((*mine)[k].PageBitmap->Image(), (*theirs)[k].PageBitmap->Image())
                    << "edit " << i << " page " << k;
        }
        // Restores the style edits so the second effect starts from the same look. The text is
        // reassigned at the top of the loop.
        caption.TextColor = LedRed;
        caption.CharSpacing = 0;
        caption.Underline = 0;
    }
}

// The pages an edit's candidate builds are the area's at its next Draw while its record
// still asks for them: a change made after they were built is drawn anew, and a
// cancelled edit leaves the area's own.
TEST_F(CaptionArea, PagesBuiltOnTheCandidateServeOnlyTheRecordTheyWereBuiltFor)
{
    // change runs on the area after the candidate's pages were taken. cancelled means the area is
    // never replaced by the candidate.
    struct Case {
        const char* name;
        std::function<void(CCaptionCrol&)> change;
        bool cancelled = false;
    };
    const Case cases[] = {
        {"taken as built", [](CCaptionCrol&) {}},
        {"cancelled", [](CCaptionCrol&) {}, true},
        {"text", [](CCaptionCrol& c) { c.Text[3] = QLatin1Char('X'); }},
        {"colour", [](CCaptionCrol& c) { c.TextColor = LedYellow; }},
        {"spacing", [](CCaptionCrol& c) { c.CharSpacing = 3; }},
        {"character width", [](CCaptionCrol& c) { c.CharWidth = 13; }},
        {"effect", [](CCaptionCrol& c) { c.EntryEffect = c.EntryEffect == 17 ? 1 : 17; }},
        {"stay", [](CCaptionCrol& c) { c.StayTime += 3; }},
        {"width", [](CCaptionCrol& c) { c.Width = 48; }},
        {"border", [](CCaptionCrol& c) { c.BorderOn = 1, c.BorderWidth = 2; }},
    };
    for (int effect : {1, 17}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", effect " << effect);
            CCaptionCrol area;
            tv.Attach(area, QStringLiteral("Caption,0"), 0, 0, 64, 32);
            area.EntryEffect = effect;
            area.Text = QStringLiteral("aaaaaaaabbbbbbbbccccccccdddddddd");
            area.Draw();

            // The candidate is a copy of the area with one inserted character. PrepareLook must
            // return a callable, and running it comes before the area decides whether to take the
            // candidate.
            CCaptionCrol candidate = area;
            candidate.Text.insert(9, QLatin1Char('Z'));
            const std::function<void()> take = candidate.PrepareLook();
            ASSERT_TRUE(take);
            take();
            if (!c.cancelled)
                area = candidate;
            c.change(area);
            area.Draw();

            // The reference is a copy that drops its shared pages through ReleasePages and then
            // rebuilds. Each page's image, size, effect, stay time and view window must match.
            CCaptionCrol fresh = area;
            fresh.ReleasePages();
            fresh.BuildsAsStrip(fresh.EntryEffect) ? fresh.BuildScrollPages() : fresh.BuildPages();
            const auto mine = area.Pages();
            const auto theirs = fresh.Pages();
            EXPECT_EQ(mine->size(), theirs->size());
            for (std::size_t k = 0; k < std::min(mine->size(), theirs->size()); ++k) {
                const PINGDATA& a = (*mine)[k];
                const PINGDATA& b = (*theirs)[k];
                EXPECT_EQ(a.PageBitmap->Image(), b.PageBitmap->Image()) << "page " << k;
                EXPECT_EQ(std::tie(a.Width, a.Height, a.EntryEffect, a.StayTime, a.ViewWindow),
                          std::tie(b.Width, b.Height, b.EntryEffect, b.StayTime, b.ViewWindow))
                    << "page " << k;
            }
        }
    }
}

// The pictures a rebuild stops showing are kept for the next pages by the time it
// returns, not later by another thread: the next key's pages find them and write no
// new memory.
TEST_F(CaptionArea, PicturesARebuildStopsShowingAreKeptWhenItReturns)
{
    // A size of its own: no other test's pictures are of it.
    tv.Attach(caption, QStringLiteral("Caption,0"), 0, 0, 61, 27);
    // Twenty-four characters at 8 bytes a page give three pages. The addresses of their pixel
    // buffers are recorded through const access, which only reads them.
    caption.EntryEffect = 1;
    caption.Text = QStringLiteral("aaaaaaaabbbbbbbbcccccccc");
    caption.Draw();
    std::vector<const uchar*> shown;
    for (const PINGDATA& page : *caption.Pages())
        shown.push_back(std::as_const(*page.PageBitmap).Image().constBits());
    ASSERT_GE(shown.size(), 2u);
    // Without room in the kept-pixel budget for every shown page, reuse could not be observed, so
    // the test stops early.
    ASSERT_LE(PagePictures::KeptPixels() + std::int64_t(shown.size()) * 61 * 27, PagePictures::MaxKeptPixels)
        << "the pictures other tests left leave no room";

    caption.TextColor = LedYellow; // every page drawn again
    caption.Draw();
    // Asks for as many new 61x27 pictures as were shown. Equal sorted address lists mean every new
    // picture reuses a buffer the rebuild stopped showing.
    std::vector<std::shared_ptr<Bitmap>> next;
    std::vector<const uchar*> found;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        next.push_back(PagePictures::New(61, 27));
        found.push_back(std::as_const(*next.back()).Image().constBits());
    }
    std::sort(shown.begin(), shown.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, shown);
}

TEST_F(CaptionArea, ExactWidthStripEndsWithABlankPage)
{
    // Eight characters fill exactly 64 px, so StripWidth gives 128 and the second page must be
    // entirely black.
    caption.Text = QStringLiteral("abcdefgh");
    caption.Draw();
    const auto pages = caption.Pages();
    ASSERT_EQ(pages->size(), 2u);
    const Bitmap& last = *pages->back().PageBitmap;
    for (int y = 0; y < last.Height(); ++y)
        for (int x = 0; x < last.Width(); ++x)
            ASSERT_EQ(last.GetPixel(x, y), 0u);
}

TEST_F(CaptionArea, EmptyTextGivesOneBlackPageInEveryCut)
{
    for (std::int32_t effect : {17, 1}) {
        caption.EntryEffect = effect;
        caption.Draw();
        ASSERT_EQ(caption.Pages()->size(), 1u) << effect;
        const Bitmap& page = *caption.Pages()->front().PageBitmap;
        EXPECT_EQ(page.Width(), 64);
        EXPECT_EQ(page.Height(), 32);
    }
    // An empty caption packs one page of 32 rows x 8 bytes in one plane, for effect 1 and for 17.
    caption.Compile(OneColor, PosterLed); // strip? 1 is pages
    EXPECT_EQ(caption.CardDataSize, 32 * 8);
    caption.EntryEffect = 17;
    caption.Compile(OneColor, PosterLed);
    EXPECT_EQ(caption.CardDataSize, 32 * 8);
}

TEST_F(CaptionArea, CompiledBytesCountThePagesTheCanvasMakes)
{
    caption.Text = QStringLiteral("中文字幕测试一下 abc");
    for (std::int32_t effect : {1, 17}) {
        caption.EntryEffect = effect;
        caption.Draw();
        for (int colour : {OneColor, TwoColor}) {
            caption.Compile(colour, PosterLed);
            // One plane of a 64x32 page is 32 rows x 8 bytes, 256 bytes. The colour value is used
            // as the plane count.
            const int planeBytes = 32 * 64 / 8;
            EXPECT_EQ(caption.CardDataSize % (colour * planeBytes), 0);
            EXPECT_EQ(std::size_t(caption.CardDataSize / (colour * planeBytes)), caption.Pages()->size())
                << effect << "/" << colour;
        }
    }
}

TEST_F(CaptionArea, ABorderShrinksTheCutToTheInnerWidth)
{
    caption.BorderOn = true;
    // The cut uses 48 / 8 = 6 characters a page, so twelve characters make two pages, each 48
    // wide.
    caption.BorderWidth = 8; // inner 48 x 16: 6 bytes a page
    caption.EntryEffect = 1;
    caption.Text = QStringLiteral("abcdefghijkl");
    caption.Draw();
    EXPECT_EQ(caption.Pages()->size(), 2u);
    EXPECT_EQ(caption.Pages()->front().PageBitmap->Width(), 48);
    EXPECT_EQ(caption.DataSize, 3 * (8 * 16 + 16) + 16); // 96 px: 96 div 48 + 1
    caption.Compile(OneColor, PosterLed);
    // Pages counted from the inner width too, so the card shows the canvas's pages.
    EXPECT_EQ(caption.CardDataSize, 2 * 16 * 64 / 8);
}

TEST_F(CaptionArea, HalfTheAreaOfBorderLeavesNothingToCut)
{
    caption.BorderOn = true;
    // An inner height of 0 leaves no page to build, so the estimate is just the 16-byte tail and
    // nothing is compiled.
    caption.BorderWidth = 16; // inner 32 x 0
    caption.Text = QStringLiteral("abc");
    caption.Draw();
    EXPECT_TRUE(caption.Pages()->empty());
    EXPECT_EQ(caption.DataSize, 16);
    caption.Compile(OneColor, PosterLed);
    EXPECT_EQ(caption.CardDataSize, 0);
    // A border wider than the area and a negative spacing push the inner sizes and the cell width
    // to zero or below.
    caption.BorderWidth = 40;
    caption.CharSpacing = -8; // no division by zero anywhere
    caption.Draw();
    caption.Compile(OneColor, BarLed);
    EXPECT_EQ(caption.CardDataSize, 0);
}

TEST(CaptionPacking, PagePaddingIsLit)
{
    CCaptionCrol caption;
    // Place sets the size to 40x2 without a TextView. The empty text then makes one page in the
    // character cut.
    testkit::Place(caption, 40, 2);
    caption.EntryEffect = 1;
    caption.CompilePages(OneColor, PosterLed);
    // Columns 40..63 lie outside the page.
    EXPECT_EQ(caption.CardData, Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
}

TEST(CaptionPacking, StripPaddingShowsTheStripThenIsLitPastItsEnd)
{
    CCaptionCrol caption;
    testkit::Place(caption, 40, 16);
    caption.TextColor = LedRed;
    // Ten 8 px cells make 80 px, and StripWidth(80, 40) is 120, three 40-wide pages. Bytes 4..6 of
    // each 8-byte row hold columns 40..63, the padding.
    caption.Text = QStringLiteral("MMMMMMMMMM"); // 80 px of cells, strip 120 px: 3 pages
    caption.CompileScroll(OneColor, PosterLed);
    const std::size_t pageBytes = 16 * 8;
    ASSERT_EQ(caption.CardData.size(), 3 * pageBytes);
    bool nextPageInk = false;
    for (int y = 0; y < 16; ++y) {
        // Page 0's padding (strip columns 40..63) holds the text that follows.
        const auto row0 = Slice(caption.CardData, std::size_t(y) * 8 + 4, 3);
        nextPageInk = nextPageInk || row0 != Bytes({0, 0, 0});
        // Page 1's padding (strip columns 80..103) lies after the text: black.
        EXPECT_EQ(Slice(caption.CardData, pageBytes + std::size_t(y) * 8 + 4, 3), Bytes({0, 0, 0})) << y;
        // Page 2 ends the strip: its padding is lit.
        EXPECT_EQ(Slice(caption.CardData, 2 * pageBytes + std::size_t(y) * 8 + 4, 3), Bytes({0xFF, 0xFF, 0xFF}))
            << y;
    }
    // At least one row of page 0's padding must show ink from the text that follows.
    EXPECT_TRUE(nextPageInk);
}

TEST(CaptionPacking, VerticalStripReadsTenBlackRowsBelowThePage)
{
    CCaptionCrol caption;
    testkit::Place(caption, 8, 16);
    // Effect 11 on BarLed is compiled as a strip. Each of the 8 columns packs 32 rows into 4
    // bytes.
    caption.EntryEffect = 11;
    caption.Compile(OneColor, BarLed);
    ASSERT_EQ(caption.CardData.size(), 8u * 4);
    // Rows 0..25 black (the page and the strip's ten extra rows), 26..31 lit.
    EXPECT_EQ(Slice(caption.CardData, 0, 4), Bytes({0x3F, 0x00, 0x00, 0x00}));
    caption.EntryEffect = 17; // pages on a vertical screen: rows 16..31 lit
    caption.Compile(OneColor, BarLed);
    EXPECT_EQ(Slice(caption.CardData, 0, 4), Bytes({0xFF, 0xFF, 0x00, 0x00}));
}

TEST(CaptionPacking, YellowLightsBothPlanesRedOnlyTheFirst)
{
    CCaptionCrol caption;
    testkit::Place(caption, 32, 16);
    caption.EntryEffect = 1;
    caption.Text = QStringLiteral("WW");
    // Each compile packs the red plane, 16 rows x 4 bytes, followed by the green plane of the same
    // size.
    for (ColorRef colour : {LedYellow, LedRed}) {
        caption.TextColor = std::int32_t(colour);
        caption.CompilePages(TwoColor, PosterLed);
        ASSERT_EQ(caption.CardData.size(), 2u * 64);
        const std::vector<std::uint8_t> red = Slice(caption.CardData, 0, 64);
        const std::vector<std::uint8_t> green = Slice(caption.CardData, 64, 64);
        EXPECT_NE(red, std::vector<std::uint8_t>(64, 0));
        if (colour == LedYellow)
            EXPECT_EQ(red, green);
        else
            EXPECT_EQ(green, std::vector<std::uint8_t>(64, 0));
    }
}

TEST(CaptionCard, HookHandsOverDataAndEffects)
{
    CCaptionCrol caption;
    testkit::Place(caption, 32, 8);
    caption.Text = QStringLiteral("ab");
    caption.EntryEffect = 5;
    caption.StayTime = 3000;
    CardContent out;
    // The hook copies CardDataSize bytes of card data and marks the text as non-empty. It also
    // hands over the entry effect and the stay time.
    CompileTextCard<CCaptionCrol>(caption, out);
    EXPECT_EQ(out.Data.size(), std::size_t(caption.CardDataSize));
    EXPECT_FALSE(out.TextEmpty);
    EXPECT_EQ(out.Effects.EntryEffect, 5);
    EXPECT_EQ(out.Effects.StayTime, 3000);
}

TEST(CaptionPreview, PlaysEveryPageAndSkipsTheRestOnceStopped)
{
    TextView tv;
    CCaptionCrol caption;
    tv.Attach(caption, QStringLiteral("Caption,0"), 8, 0, 32, 16);
    // At x = 8 the area is 32 wide. Twelve characters make 96 px, and the strip rounds that up to
    // 128 px, four pages.
    caption.Text = QStringLiteral("abcdefghijkl"); // strip of 96 + 32: 4 pages
    caption.StayTime = 500;
    caption.Draw();
    ASSERT_EQ(caption.Pages()->size(), 4u);

    testkit::VirtualClock clock;
    testkit::RecordingSink sink(&clock);
    testkit::ScriptedRandom random;
    std::atomic<bool> running{true};
    PageAnimator animator(sink, clock, random, running);
    // The player only plays while a PreviewPlayerScope for it is alive.
    PreviewPlayer player{&animator, &sink, &clock, &running};
    {
        PreviewPlayerScope scope(player);
        caption.PlayPreview();
    }
    int stays = 0;
    for (int ms : clock.Sleeps)
        stays += ms == 500;
    // Each page's stay appears as one 500 ms sleep on the virtual clock, and every page is placed
    // on the area's own rectangle.
    EXPECT_EQ(stays, 4);
    for (const QRect& r : sink.Places)
        EXPECT_EQ(r, QRect(8, 0, 32, 16));

    // Stopping in the second page's exit skips the third and fourth pages.
    caption.ExitOn = 1;
    caption.ExitEffect = 2;
    caption.Draw();
    clock.Sleeps.clear();
    // Clearing running just before any sleep once two stays are recorded stops playback in the
    // second page's exit.
    clock.BeforeSleep = [&](testkit::VirtualClock& c) {
        if (std::count(c.Sleeps.begin(), c.Sleeps.end(), 500) >= 2)
            running = false;
    };
    {
        PreviewPlayerScope scope(player);
        caption.PlayPreview();
    }
    stays = 0;
    for (int ms : clock.Sleeps)
        stays += ms == 500;
    EXPECT_EQ(stays, 2);
}

TEST(CaptionPreview, WithoutAPlayerNothingPlays)
{
    // No PreviewPlayerScope is open here, so there is no player to play the built pages.
    CCaptionCrol caption;
    testkit::Place(caption, 32, 16);
    caption.BuildPages();
    caption.PlayPreview(); // returns at once
    SUCCEED();
}

TEST(CaptionRender, FirstPageShowsWhatTheCanvasShows)
{
    TextView tv;
    CCaptionCrol caption;
    // The area sits 40 rows down, so row y of the page is compared with surface row 40 + y.
    tv.Attach(caption, QStringLiteral("Caption,0"), 0, 40, 64, 32);
    caption.Text = QStringLiteral("单行字幕 test");
    caption.EntryEffect = 1;
    caption.Draw();
    const Bitmap& page = *caption.Pages()->front().PageBitmap;
    int lit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(tv.view.Surface.GetPixel(x, 40 + y), page.GetPixel(x, y)) << x << "," << y;
            lit += page.GetPixel(x, y) == LedRed;
        }
    // More than 20 red pixels show that text was actually drawn, not just a blank page matching a
    // blank surface.
    EXPECT_GT(lit, 20);
}

} // namespace
} // namespace korva
