/*
 * Tests CPhotocaptionCrol, a caption item that lays text runs out either as separate pages or as
 * one horizontal strip cut into page-wide slices. It renders those into page records, chooses a
 * page mode, packs the active list into bit planes and serialises itself. Layout tests use a
 * full-block glyph whose lit cell is known, so rendered pages can be compared with hand-drawn
 * rectangles through Picture and Blocks. Page lists are published whole, and tests check this by
 * holding an old list across rebuilds and by reading from another thread. Record tests build the
 * expected archive bytes field by field, then damage counts and lengths and expect loading to
 * throw.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "content/contentdrawings.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocaptioncrol.h"
#include "picturetestkit.h"

using namespace korva;
using namespace korva::picturekit;

namespace {

// A full block: in Unifont at 16 pixels it lights its whole 8 x 16 cell, so pages of
// blocks can be drawn by hand. It is a double-byte character: its advance is the
// glyph height.
const QString kBlock = QStringLiteral("█");

// Wraps the runs in a document of one paragraph.
CRtfDoc Doc(std::vector<CRtfText> runs)
{
    CRtfDoc doc;
    doc.Paragraphs.push_back(Paragraph(std::move(runs)));
    return doc;
}

// A document of count full blocks, all at the given size.
CRtfDoc BlockDoc(int count, int size)
{
    return Doc(std::vector<CRtfText>(std::size_t(count), TextRun(kBlock, size)));
}

// Reads one field from every placement through a pointer to member, so a test can compare a whole
// X, Y or Page column at once.
std::vector<std::int64_t> Column(const CPhotocaptionCrol::Layout& layout, std::int64_t CPhotocaptionCrol::Placement::*f)
{
    std::vector<std::int64_t> out;
    for (const auto& r : layout.Runs)
        out.push_back(r.*f);
    return out;
}

using Ints = std::vector<std::int64_t>;

// A fresh caption starts in page mode 1, with no text, pages, slices or data.
TEST(CaptionItem, Defaults)
{
    CPhotocaptionCrol caption;
    EXPECT_EQ(caption.PageMode, 1);
    EXPECT_EQ(caption.CharSpacing, 0);
    EXPECT_EQ(caption.BackColor, 0);
    EXPECT_EQ(caption.DataSize, 0);
    EXPECT_EQ(caption.FileSize, 0);
    EXPECT_EQ(caption.Pages.Count(), 0u);
    EXPECT_EQ(caption.ScrollPages.Count(), 0u);
    EXPECT_TRUE(caption.Reader.Doc.Paragraphs.empty());
    EXPECT_TRUE(caption.ItemName.isEmpty() && caption.FilePath.isEmpty() && caption.PageSelection.isEmpty());
}

struct StripCase {
    const char* name;
    int runs;
    int spacing;
    std::int64_t advance;
    std::int64_t strip;
    std::int64_t slices;
};

class CaptionStrip : public ::testing::TestWithParam<StripCase> {};

// Size 15 draws a 16-pixel block, so each block advances 16 plus the spacing. In advances_of_100,
// five blocks of 16 + 4 give 100, and the strip is 128, two 64-wide pages, cut into two slices.
TEST_P(CaptionStrip, StripIsTheNextWholePageAboveTheText)
{
    const StripCase& c = GetParam();
    CPhotocaptionCrol caption;
    caption.Reader.Doc = BlockDoc(c.runs, 15);
    caption.CharSpacing = c.spacing;
    const auto layout = caption.LayOutStrip(QSize(64, 16));
    EXPECT_EQ(layout.Advance, c.advance) << c.name;
    EXPECT_EQ(layout.StripWidth, c.strip) << c.name;
    EXPECT_EQ(layout.Pages, c.slices) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptionStrip,
                         ::testing::Values(StripCase{"no_runs", 0, 0, 0, 64, 1},
                                           StripCase{"within_a_page", 4, 0, 64, 64, 1},
                                           StripCase{"advances_of_100", 5, 4, 100, 128, 2},
                                           StripCase{"exactly_two_pages", 8, 0, 128, 192, 3}));

struct PagedCase {
    const char* name;
    CRtfDoc doc;
    Ints pages;
    Ints xs;
    std::int64_t count;
};

class CaptionPaged : public ::testing::TestWithParam<PagedCase> {};

// On 64-wide pages the fourth block would end at 64, the edge itself, so it starts page 1. A glyph
// of size 99 is wider than the page: it goes to page 1 and leaves page 0 empty, for 2 pages.
TEST_P(CaptionPaged, ARunThatReachesTheEdgeStartsANewPage)
{
    const PagedCase& c = GetParam();
    CPhotocaptionCrol caption;
    caption.Reader.Doc = c.doc;
    const auto layout = caption.LayOutPages(QSize(64, 32));
    EXPECT_EQ(Column(layout, &CPhotocaptionCrol::Placement::Page), c.pages) << c.name;
    EXPECT_EQ(Column(layout, &CPhotocaptionCrol::Placement::X), c.xs) << c.name;
    EXPECT_EQ(layout.Pages, c.count) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionPaged,
    ::testing::Values(PagedCase{"no_runs", CRtfDoc{}, {}, {}, 1},
                      PagedCase{"ending_at_the_edge_moves_on", BlockDoc(4, 15), {0, 0, 0, 1}, {0, 16, 32, 0}, 2},
                      PagedCase{"first_glyph_wider_than_the_page", BlockDoc(1, 99), {1}, {0}, 2},
                      // Paragraphs make no break: all runs stand on one line.
                      PagedCase{"paragraphs_run_on",
                                [] {
                                    CRtfDoc d = BlockDoc(2, 15);
                                    d.Paragraphs.push_back(Paragraph({TextRun(kBlock, 15)}, 2, "3.00"));
                                    return d;
                                }(),
                                {0, 0, 0},
                                {0, 16, 32},
                                1}));

TEST(CaptionItem, SmallerGlyphsDropToTheLine)
{
    // Glyph heights 12 and 16 on a page 32 high: the line stands at (32 - 16) / 2 = 8.
    CPhotocaptionCrol caption;
    caption.Reader.Doc = Doc({TextRun(kBlock, 11), TextRun(kBlock, 15)});
    // The size-11 run stands 3 below the line on pages but 4 below it in the strip.
    EXPECT_EQ(Column(caption.LayOutPages(QSize(64, 32)), &CPhotocaptionCrol::Placement::Y), (Ints{8 + 3, 8}));
    EXPECT_EQ(Column(caption.LayOutStrip(QSize(64, 32)), &CPhotocaptionCrol::Placement::Y), (Ints{8 + 4, 8}));
}

TEST(CaptionItem, SpacingAdvances)
{
    // Spacing 2: a double-byte character of size 15 advances 18 in both lists; a letter
    // (8 wide in Unifont) its width + 2 in the pages and, measured with the character
    // extra, 8 + 2 + 2 in the strip.
    CPhotocaptionCrol caption;
    caption.CharSpacing = 2;
    caption.Reader.Doc = Doc({TextRun(kBlock, 15), TextRun(QStringLiteral("A"), 15), TextRun(kBlock, 15)});
    EXPECT_EQ(Column(caption.LayOutPages(QSize(200, 16)), &CPhotocaptionCrol::Placement::X), (Ints{0, 18, 28}));
    EXPECT_EQ(Column(caption.LayOutStrip(QSize(200, 16)), &CPhotocaptionCrol::Placement::X), (Ints{0, 18, 30}));
}

TEST(CaptionItem, PagesOfBlocksByHand)
{
    ItemView screen;
    CPhotocaptionCrol caption;
    // Attach gives the caption a 64 x 32 screen. The four blocks go three to page 0 and one to
    // page 1, each 8 x 16 at y 8, which is (32 - 16) / 2.
    screen.Attach(caption, 64, 32);
    caption.Reader.Doc = BlockDoc(4, 15);
    caption.BackColor = LedGreen;
    caption.RebuildPages();
    const auto pages = caption.Pages.Get();
    ASSERT_EQ(pages->size(), 2u);
    EXPECT_EQ(Picture(*(*pages)[0].PageBitmap, LedRed),
              Blocks(64, 32, {{0, 8, 8, 16}, {16, 8, 8, 16}, {32, 8, 8, 16}}));
    EXPECT_EQ(Picture(*(*pages)[1].PageBitmap, LedRed), Blocks(64, 32, {{0, 8, 8, 16}}));
    // Everything else is the background.
    EXPECT_EQ(Picture(*(*pages)[1].PageBitmap, LedGreen).count(QLatin1Char('#')), 64 * 32 - 8 * 16);
    // Each page record carries the same defaults, entry on, stay 2000 and no exit, and points at
    // the screen's view.
    for (const PINGDATA& p : *pages) {
        EXPECT_EQ(p.Width, 64);
        EXPECT_EQ(p.Height, 32);
        EXPECT_EQ(p.EntryOn, 1);
        EXPECT_EQ(p.EntryEffect, 0);
        EXPECT_EQ(p.EntrySpeed, 0);
        EXPECT_EQ(p.StayTime, 2000);
        EXPECT_EQ(p.ExitOn, 0);
        EXPECT_EQ(p.ExitEffect, 0);
        EXPECT_EQ(p.ExitSpeed, 0);
        EXPECT_EQ(p.ViewWindow, &screen.view);
    }
}

TEST(CaptionItem, AListTakenBeforeARebuildStaysWhole)
{
    // What a preview holds is never changed under it: a rebuild publishes a new list.
    ItemView screen;
    CPhotocaptionCrol caption;
    screen.Attach(caption, 64, 32);
    caption.Reader.Doc = BlockDoc(4, 15);
    caption.RebuildPages();
    const auto before = caption.Pages.Get();
    const QString first = Picture(*(*before)[0].PageBitmap, LedRed);

    // The copy keeps the four-block text, so its own rebuild gives 2 pages; the caption's nine
    // blocks, three to a page, give 3. The list held in before still has 2 pages and the same
    // pixels.
    CPhotocaptionCrol copy = caption; // a copy renders on its own
    caption.Reader.Doc = BlockDoc(9, 15);
    caption.RebuildPages();
    copy.RebuildPages();
    EXPECT_EQ(before->size(), 2u);
    EXPECT_EQ(Picture(*(*before)[0].PageBitmap, LedRed), first);
    EXPECT_EQ(caption.Pages.Count(), 3u);
    EXPECT_EQ(copy.Pages.Count(), 2u);
}

// On 32-wide pages a second block would end at the edge, so each block gets its own page. A list
// read must hold 3 or 9 pages, each 32 wide with its block lit at (0, 8); anything else counts as
// bad.
TEST(CaptionItem, APreviewReadingWhileTheListIsRebuiltSeesWholeLists)
{
    ItemView screen;
    CPhotocaptionCrol caption;
    screen.Attach(caption, 32, 16);
    caption.Reader.Doc = BlockDoc(3, 15);
    caption.RebuildPages();
    std::atomic<bool> done = false;
    std::atomic<int> bad = 0;
    std::atomic<int> reads = 0;
    std::thread preview([&] {
        for (; !done; ++reads) {
            const auto pages = caption.Pages.Get();
            for (const PINGDATA& p : *pages) {
                if (!p.PageBitmap || p.PageBitmap->Width() != 32 || p.PageBitmap->GetPixel(0, 8) != LedRed)
                    ++bad;
            }
            // One block a page: a second would end at the edge.
            if (pages->size() != 3 && pages->size() != 9)
                ++bad;
        }
    });
    // Rebuilds go on until the preview has read the list many times.
    for (int i = 0; (i < 40 || reads < 500) && i < 100000; ++i) {
        caption.Reader.Doc = BlockDoc(i % 2 ? 3 : 9, 15);
        caption.RebuildPages();
    }
    done = true;
    preview.join();
    EXPECT_GE(reads, 500);
    EXPECT_EQ(bad, 0);
}

TEST(CaptionItem, StripSlicesByHand)
{
    // Two blocks advance 32 on pages 20 wide: a strip of 40, two slices; the second
    // block stands across the cut at 20.
    ItemView screen;
    CPhotocaptionCrol caption;
    screen.Attach(caption, 20, 16);
    caption.Reader.Doc = BlockDoc(2, 15);
    caption.BuildScrollPages();
    const auto slices = caption.ScrollPages.Get();
    ASSERT_EQ(slices->size(), 2u);
    // Slice 0 holds the first block and the left 4 columns of the second (16 to 20); slice 1 holds
    // its other 4.
    EXPECT_EQ(Picture(*(*slices)[0].PageBitmap, LedRed), Blocks(20, 16, {{0, 0, 8, 16}, {16, 0, 4, 16}}));
    EXPECT_EQ(Picture(*(*slices)[1].PageBitmap, LedRed), Blocks(20, 16, {{0, 0, 4, 16}}));
    // Slices enter with effect 17 and stay 0, where pages stay 2000.
    for (const PINGDATA& p : *slices) {
        EXPECT_EQ(p.EntryOn, 1);
        EXPECT_EQ(p.EntryEffect, 17); // also on vertical screens
        EXPECT_EQ(p.StayTime, 0);
        EXPECT_EQ(p.ExitEffect, 0);
    }
}

TEST(CaptionItem, WithoutRunsOneBlankPageAndOneBlankSlice)
{
    ItemView screen;
    CPhotocaptionCrol caption;
    screen.Attach(caption, 16, 8);
    caption.BackColor = LedYellow;
    // With no text there is still one page and one slice, filled with the background colour.
    caption.RebuildPages();
    caption.BuildScrollPages();
    ASSERT_EQ(caption.Pages.Count(), 1u);
    ASSERT_EQ(caption.ScrollPages.Count(), 1u);
    EXPECT_EQ(Picture(*(*caption.Pages.Get())[0].PageBitmap, LedYellow), Blocks(16, 8, {{0, 0, 16, 8}}));
    EXPECT_EQ(Picture(*(*caption.ScrollPages.Get())[0].PageBitmap, LedYellow), Blocks(16, 8, {{0, 0, 16, 8}}));
}

TEST(CaptionItem, StopsAtThePageBudgetAndSaysSo)
{
    ItemView screen;
    CPhotocaptionCrol caption;
    // The cap is ItemPagePixelBudget divided by one page's pixels. 2100 blocks at 127 a page,
    // since a 128th would end at the edge, need 17 pages, so PagesCut is set and one dialog
    // reports it.
    screen.Attach(caption, 2048, 2048); // 16 pages fill the budget
    caption.Reader.Doc = BlockDoc(2100, 15);
    caption.RebuildPages();
    EXPECT_TRUE(caption.PagesCut);
    EXPECT_EQ(caption.Pages.Count(), std::size_t(ItemPagePixelBudget / (2048 * 2048)));
    EXPECT_EQ(screen.dialogs.shown.size(), 1u);
}

// records are the entry effect and stay time of each record in the list under test; expected is
// the mode ChoosePageMode must return.
struct ModeCase {
    const char* name;
    int ledType;
    int pageMode;
    std::vector<std::pair<int, int>> records; // entry effect, stay time
    int expected;
};

class CaptionPageMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CaptionPageMode, ScrollOnlyWhenEveryRecordScrolls)
{
    const ModeCase& c = GetParam();
    CPhotocaptionCrol caption;
    caption.PageMode = c.pageMode;
    ItemPageList list;
    for (auto [effect, stay] : c.records) {
        PINGDATA p;
        p.EntryEffect = effect;
        p.StayTime = stay;
        list.push_back(p);
    }
    // The other list holds a record that would say 2.
    PINGDATA paged;
    (c.pageMode == 2 ? caption.ScrollPages : caption.Pages).Publish(ItemPageList{paged});
    (c.pageMode == 2 ? caption.Pages : caption.ScrollPages).Publish(list);
    EXPECT_EQ(caption.ChoosePageMode(c.ledType), c.expected) << c.name;
}

// Traced: with LED type 1 every record must have effect 17 and stay 0 to give 1, and LED type 2
// asks for effect 11 instead. One record that stays 100 gives 2. An empty list gives 1, and mode 3
// gives 1 whatever the records.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionPageMode,
    ::testing::Values(ModeCase{"horizontal_scroll", 1, 1, {{17, 0}, {17, 0}}, 1},
                      ModeCase{"vertical_screen_wants_11", 2, 1, {{17, 0}, {17, 0}}, 2},
                      ModeCase{"vertical_scroll", 2, 1, {{11, 0}}, 1},
                      ModeCase{"one_page_stays", 1, 1, {{17, 0}, {17, 100}}, 2},
                      ModeCase{"pages_examined_in_mode_2", 1, 2, {{17, 0}}, 1},
                      ModeCase{"pages_with_other_effects", 1, 2, {{0, 2000}}, 2},
                      ModeCase{"empty_list", 1, 1, {}, 1},
                      ModeCase{"other_mode_examines_nothing", 1, 3, {{0, 2000}}, 1}));

// A w x h bitmap filled with 0, with the listed pixels set.
std::shared_ptr<Bitmap> Page(int w, int h, std::initializer_list<std::tuple<int, int, ColorRef>> pixels)
{
    auto b = std::make_shared<Bitmap>(w, h, 0);
    for (auto [x, y, c] : pixels)
        b->SetPixel(x, y, c);
    return b;
}

// A page record sized to its bitmap, which it takes over.
PINGDATA Record(std::shared_ptr<Bitmap> bitmap)
{
    PINGDATA p;
    p.Width = bitmap->Width();
    p.Height = bitmap->Height();
    p.PageBitmap = std::move(bitmap);
    return p;
}

TEST(CaptionItem, CompilesTheActiveList)
{
    CPhotocaptionCrol caption;
    caption.Width = 32;
    caption.Height = 1;
    // Two 32 x 1 pages, each with one pixel at x 0, and one slice lit at x 31.
    caption.Pages.Publish(ItemPageList{Record(Page(32, 1, {{0, 0, LedRed}})), Record(Page(32, 1, {{0, 0, LedGreen}}))});
    caption.ScrollPages.Publish(ItemPageList{Record(Page(32, 1, {{31, 0, LedRed}}))});

    // Two colours: each page's red plane, then its green plane.
    caption.PageMode = 2;
    // The pixel at x 0 lands in the top bit of a plane's fourth byte (0x80): page 0's red plane,
    // then page 1's green plane, 16 bytes in all.
    ASSERT_TRUE(caption.Compile(TwoColor, PosterLed));
    EXPECT_EQ(caption.Data, (std::vector<std::uint8_t>{0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(caption.DataSize, 16);

    caption.PageMode = 1;
    // In mode 1 the slice list is packed: its pixel at x 31 becomes 0x01 in the first byte.
    ASSERT_TRUE(caption.Compile(OneColor, PosterLed));
    EXPECT_EQ(caption.Data, (std::vector<std::uint8_t>{0x01, 0, 0, 0}));
    EXPECT_EQ(caption.DataSize, 4);

    // Any other mode packs nothing and keeps what was there.
    caption.PageMode = 0;
    ASSERT_TRUE(caption.Compile(OneColor, PosterLed));
    EXPECT_EQ(caption.DataSize, 4);

    caption.PageMode = 1;
    // An empty active list compiles to no data.
    caption.ScrollPages.Publish(ItemPageList{});
    ASSERT_TRUE(caption.Compile(OneColor, PosterLed));
    EXPECT_EQ(caption.DataSize, 0);
}

TEST(CaptionItem, VerticalColumnsArePaddedWithLitBits)
{
    // A black page 1 x 20 on a vertical screen: 32 bits per column, the 12 past the
    // page lit.
    CPhotocaptionCrol caption;
    caption.Width = 1;
    caption.Height = 20;
    caption.PageMode = 2;
    // The 20 page rows take the top 20 bits of the column and stay 0, while the 12 below are set,
    // giving FF 0F 00 00.
    caption.Pages.Publish(ItemPageList{Record(Page(1, 20, {}))});
    ASSERT_TRUE(caption.Compile(OneColor, BarLed));
    EXPECT_EQ(caption.Data, (std::vector<std::uint8_t>{0xFF, 0x0F, 0, 0}));
}

// A caption whose record bytes are worked out below.
void FillSample(CPhotocaptionCrol& caption)
{
    caption.Key = QStringLiteral("Caption,0");
    caption.Width = 1;
    caption.Height = 1;
    caption.FilePath = NoFilePath();
    caption.ItemName = QStringLiteral("字幕1");
    caption.PageMode = 2;
    caption.BackColor = LedGreen;
    caption.PageSelection = QStringLiteral("0|");
    caption.CharSpacing = 3;
    caption.Reader.Doc = Doc({TextRun(QStringLiteral("A"), 15)});
    PINGDATA page = Record(Page(1, 1, {}));
    page.EntryOn = 1;
    page.StayTime = 2000;
    caption.Pages.Publish(ItemPageList{page});
    caption.FileBytes = "abc";
    caption.FileSize = 3;
}

QByteArray PageImage1x1Black()
{
    // A length of 58, a 14-byte file header and a 40-byte information header for a 1 x 1 image at
    // 24 bits, its one black pixel padded to a 4-byte row, then 14 zero bytes.
    return Le32(58)                                                  // L = 4 + 54
           + QByteArray("BM") + Le32(58) + Le32(0) + Le32(54)        // file header
           + Le32(40) + Le32(1) + Le32(1) + Bytes({1, 0, 24, 0})      // information header
           + QByteArray(24, '\0')                                    // compression .. colours
           + Bytes({0, 0, 0, 0})                                     // one pixel, padded row
           + QByteArray(14, '\0');
}

TEST(CaptionItem, RecordBytesByHand)
{
    CPhotocaptionCrol caption;
    FillSample(caption);
    // Slicing the caption to its CControlWindow base gives the bytes the base part writes, which
    // open the expected record.
    CControlWindow base = caption;
    const QByteArray expected =
        Store([&](Archive& ar) { base.Serialize(ar); })                        // base record
        + Str("C:\\") + Str(Bytes({0xD7, 0xD6, 0xC4, 0xBB, '1'}))             // path, name
        + Le32(2) + Le32(1) + Le32(0)                                          // mode, page counts
        + Le32(65280) + Str("0|") + Le32(3)                                    // colour, selection, spacing
        + Le32(1) + Str("0.00") + Le32(0) + Le32(1)                            // one paragraph, one run
        + Str("Unifont") + Le32(16) + Le32(0) + Bytes({0, 0, 0}) + Le32(255) + Str("A") + Le32(15)
        + Le32(1) + Le32(1) + Le32(0) + Le32(0) + Le32(2000) + Bytes({1, 0}) + Le32(0) + Le32(0) // page
        + PageImage1x1Black()                                                  //
        + Le32(3) + QByteArray("abc");                                         // file bytes
    const QByteArray bytes = Store([&](Archive& ar) { caption.Serialize(ar); });
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    // Read back, it writes the same bytes again, and compiles its stored page.
    CPhotocaptionCrol loaded;
    // Loaded back, the caption writes the same bytes again and compiles its stored page: the black
    // pixel leaves bit 31 clear and the 31 padding bits set, FF FF FF 7F.
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(Store([&](Archive& ar) { loaded.Serialize(ar); }).toHex(), expected.toHex());
    EXPECT_EQ(loaded.Reader.Doc, caption.Reader.Doc);
    EXPECT_EQ(loaded.FilePath, NoFilePath());
    ASSERT_TRUE(loaded.Compile(OneColor, PosterLed));
    EXPECT_EQ(loaded.Data, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x7F}));
}

TEST(CaptionItem, RoundTripKeepsPagesPixelForPixel)
{
    ItemView screen;
    CPhotocaptionCrol caption;
    screen.Attach(caption, 20, 16);
    caption.Reader.Doc = BlockDoc(3, 15);
    caption.Reader.Doc.Paragraphs[0].Runs[1].TextColor = std::int32_t(LedYellow);
    caption.RebuildPages();
    caption.BuildScrollPages();
    const QByteArray bytes = Store([&](Archive& ar) { caption.Serialize(ar); });

    CPhotocaptionCrol loaded;
    // The view is set before loading so the loaded records point at the screen's view.
    loaded.ViewWindow = &screen.view;
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    for (auto [a, b] : {std::pair{caption.Pages.Get(), loaded.Pages.Get()},
                        std::pair{caption.ScrollPages.Get(), loaded.ScrollPages.Get()}}) {
        ASSERT_EQ(a->size(), b->size());
        for (std::size_t i = 0; i < a->size(); ++i) {
            // Every page and slice must match pixel for pixel, the yellow middle block included.
            EXPECT_EQ((*a)[i].PageBitmap->Image(), (*b)[i].PageBitmap->Image()) << i;
            EXPECT_EQ((*b)[i].EntryEffect, (*a)[i].EntryEffect);
            EXPECT_EQ((*b)[i].ViewWindow, &screen.view);
        }
    }
}

TEST(CaptionItem, DamagedRecordsAreRefused)
{
    CPhotocaptionCrol caption;
    FillSample(caption);
    const QByteArray bytes = Store([&](Archive& ar) { caption.Serialize(ar); });
    CControlWindow base = caption;
    // The page count sits after the base record, 4 bytes of path, 6 of name and 4 of mode; the
    // scroll count follows 4 bytes later.
    const int head = int(Store([&](Archive& ar) { base.Serialize(ar); }).size()) + 4 + 6 + 4;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray hugeCount = bytes;
    hugeCount.replace(head, 4, Le32(0x7FFFFFFF));
    QByteArray negativeCount = bytes;
    negativeCount.replace(head + 4, 4, Le32(-1));
    QByteArray hugeImage = bytes;
    const int lengthAt = int(bytes.indexOf(QByteArray("BM"))) - 4;
    hugeImage.replace(lengthAt, 4, Le32(0x7FFFFFF0));
    QByteArray hugePage = bytes;
    // The page record's width sits 30 bytes before the image length: width, height, three 4-byte
    // fields, 2 bytes and two more 4-byte fields. Width and height are each made 100000.
    const int pageAt = lengthAt - 30;
    hugePage.replace(pageAt, 8, Le32(100000) + Le32(100000));
    const Case cases[] = {{"page_count", hugeCount},
                          {"scroll_count", negativeCount},
                          {"image_length", hugeImage},
                          {"page_size", hugePage},
                          {"cut_short", bytes.left(bytes.size() - 2)}};
    for (const Case& c : cases) {
        CPhotocaptionCrol loaded;
        EXPECT_THROW(Load(c.bytes, [&](Archive& ar) { loaded.Serialize(ar); }), ArchiveException) << c.name;
    }
}

} // namespace

namespace {

// A layout measures the text's runs once for a spacing: a copy that shares the text
// (an edit's candidate, the budget's count of it) lays out with them, while another
// spacing or a changed text is measured anew and laid out as a caption made afresh.
TEST(CaptionItem, ACopySharingTheTextLaysOutWithoutMeasuringItAgain)
{
    // Two layouts match when page count, advance, strip width and every run's X and Page agree.
    const auto sameLayout = [](const CPhotocaptionCrol::Layout& a, const CPhotocaptionCrol::Layout& b) {
        return a.Pages == b.Pages && a.Advance == b.Advance && a.StripWidth == b.StripWidth &&
               Column(a, &CPhotocaptionCrol::Placement::X) == Column(b, &CPhotocaptionCrol::Placement::X) &&
               Column(a, &CPhotocaptionCrol::Placement::Page) == Column(b, &CPhotocaptionCrol::Placement::Page);
    };
    // Gives the new caption its own paragraph vector, copied from the items, so it shares no
    // measurement with like.
    const auto afresh = [](const CPhotocaptionCrol& like) {
        CPhotocaptionCrol made;
        made.Reader.Doc.Paragraphs = SharedVector<CRtfParagraph>(like.Reader.Doc.Paragraphs.Items());
        made.CharSpacing = like.CharSpacing;
        return made;
    };
    const QSize page(40, 16);
    CPhotocaptionCrol caption;
    caption.Reader.Doc = Doc({TextRun(QStringLiteral("Ab"), 15), TextRun(kBlock, 15), TextRun(QStringLiteral("cd"), 11),
                              TextRun(QStringLiteral("WW"), 15)});
    const int before = CaptionRunsMeasuredOnThisThread();
    const auto pages = caption.LayOutPages(page);
    const auto strip = caption.LayOutStrip(page);
    // Pages and strip together measure the runs once.
    EXPECT_EQ(CaptionRunsMeasuredOnThisThread() - before, 1);

    CPhotocaptionCrol copy = caption;
    EXPECT_TRUE(sameLayout(copy.LayOutPages(page), pages));
    EXPECT_TRUE(sameLayout(copy.LayOutStrip(page), strip));
    // The copy shares the text and lays out both lists without measuring again.
    EXPECT_EQ(CaptionRunsMeasuredOnThisThread() - before, 1);

    // A new spacing must give what a caption made afresh gives, and a strip unlike the old one.
    copy.CharSpacing = 3;
    EXPECT_TRUE(sameLayout(copy.LayOutPages(page), afresh(copy).LayOutPages(page)));
    EXPECT_TRUE(sameLayout(copy.LayOutStrip(page), afresh(copy).LayOutStrip(page)));
    EXPECT_FALSE(sameLayout(copy.LayOutStrip(page), strip));

    // The counts the budget takes are the layouts' own.
    for (const QSize size : {QSize(40, 16), QSize(8, 16), QSize(1, 4), QSize(0, 16), QSize(400, 16)})
        for (const CPhotocaptionCrol* one : {&caption, &copy}) {
            EXPECT_EQ(one->PageCount(size), one->LayOutPages(size).Pages);
            EXPECT_EQ(one->StripSliceCount(size), one->LayOutStrip(size).Pages);
        }

    // A run's text changed in place must be measured anew. The copy's layout must still match its
    // own fresh build, untouched by the edit to the caption.
    caption.Reader.Doc.Paragraphs[0].Runs[0].Text = ToGbk(QStringLiteral("WWWWWW"));
    const auto changed = caption.LayOutPages(page);
    EXPECT_FALSE(sameLayout(changed, pages));
    EXPECT_TRUE(sameLayout(changed, afresh(caption).LayOutPages(page)));
    EXPECT_TRUE(sameLayout(copy.LayOutPages(page), afresh(copy).LayOutPages(page)));
}

} // namespace
