/*
 * Tests for the text item CPhotowordCrol: its defaults, its line-spacing parsing, its glyph
 * measuring, how LayOut places runs on lines and pages, how RebuildPages renders those pages, and
 * how records are saved, loaded and compiled. The documents are built from full-block glyphs, so
 * each expected x, y and lit rectangle can be worked out by hand. Layout tests call LayOut on a
 * bare item. Tests that render pages first Attach the item to an ItemView, which sets the page
 * size.
 */
#include <gtest/gtest.h>

#include "content/picture/itemfiles.h"
#include "content/picture/photowordcrol.h"
#include "picturetestkit.h"

using namespace korva;
using namespace korva::picturekit;

namespace {

// A full block: in Unifont at 16 pixels it lights its whole 8 x 16 cell. It is a
// double-byte character: it advances by its size.
const QString kTextBlock = QStringLiteral("█");

using TextInts = std::vector<std::int64_t>;

// Makes one run of the full block; at the default size of 16 it lights an 8 x 16 cell and moves
// the pen 16 pixels.
CRtfText Block(int size = 16)
{
    return TextRun(kTextBlock, size);
}

// Takes the paragraphs by value and moves them into a fresh document.
CRtfDoc DocOf(std::vector<CRtfParagraph> paragraphs)
{
    CRtfDoc doc;
    doc.Paragraphs = std::move(paragraphs);
    return doc;
}

// Uses a pointer to member to gather one field of every placement in run order, so a whole X, Y or
// Page column can be checked with one comparison.
TextInts TextColumn(const CPhotowordCrol::Layout& layout, std::int64_t CPhotowordCrol::Placement::*f)
{
    TextInts out;
    for (const auto& r : layout.Runs)
        out.push_back(r.*f);
    return out;
}

TEST(TextItem, Defaults)
{
    CPhotowordCrol text;
    // VAlign 1 is the top place; the version test below expects 1 for files that keep the top.
    EXPECT_EQ(text.VAlign, 1);
    EXPECT_EQ(text.CharSpacing, 0);
    EXPECT_EQ(text.BackColor, 0);
    EXPECT_EQ(text.Pages.Count(), 0u);
    EXPECT_TRUE(text.Reader.Doc.Paragraphs.empty());
}

TEST(TextItem, ExtraLinePixels)
{
    // The number is read from the front of the text and counts 12 pixels a unit: "0.50" gives 6,
    // "-0.25" gives -3. A leading space and trailing letters are skipped, text with no number
    // gives 0, and "1e300" is held at 65536.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"0.00", 0}, {"0.50", 6},   {"-0.25", -3}, {"1.", 12}, {".5", 6},
        {" 2x", 24}, {"abc", 0},    {"", 0},       {"-", 0},   {"1e300", 65536},
    };
    for (auto [text, pixels] : cases)
        EXPECT_EQ(CPhotowordCrol::ExtraLinePixels(text), pixels) << text;
}

TEST(TextItem, LettersThatReachPastTheirCellCountTwoMore)
{
    const auto engine = FontEngine::For(Font{QStringLiteral("Unifont"), 16});
    // f or j adds 2 to the plain width, counted once even for "fj". Any other text, even empty
    // text, adds 1.
    const std::pair<const char*, int> cases[] = {{"f", 2}, {"j", 2}, {"-f", 2}, {"fj", 2}, {"-fj", 2},
                                                 {"-", 1}, {"x", 1}, {"--", 1}, {"", 1}};
    for (auto [text, extra] : cases)
        EXPECT_EQ(CPhotowordCrol::TextWidth(*engine, text), RunFonts::TextWidth(*engine, text, 0) + extra) << text;
}

TEST(TextItem, HalfWidthCellsForTheListedFaces)
{
    // The x of the block after one letter is the letter's advance. Letters of the
    // listed faces (and their parts) take size / 2 + 1; others their width + 1.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"宋体", 9}, {"仿宋体", 9}, {"体", 9}, {",", 9}, {"Unifont", 9}, {"-", 9 + 0}, {"", 9},
    };
    for (auto [face, advance] : cases) {
        CPhotowordCrol text;
        text.Reader.Doc = DocOf({Paragraph({TextRun(QStringLiteral("A"), 16, QString::fromUtf8(face)), Block()})});
        const TextInts xs = TextColumn(text.LayOut(QSize(200, 32)), &CPhotowordCrol::Placement::X);
        ASSERT_EQ(xs.size(), 2u);
        // Only "-" and the empty face take this branch, so their advance in the table is not used.
        if (QByteArray(face) == "-" || QByteArray(face).isEmpty()) {
            // Not in the list: measured in the face that stands in for it.
            const auto engine = FontEngine::For(Font{QString::fromUtf8(face), 16, 0, 200});
            EXPECT_EQ(xs[1], engine->Advance(U'A') + 1) << face;
        } else {
            EXPECT_EQ(xs[1], advance) << face;
        }
    }
}

TEST(TextItem, CentredLineOfWidth50StartsAt7)
{
    CPhotowordCrol text;
    // Each block takes its size plus the spacing, so the line is 2 x 25 = 50. Centred in 64 it
    // starts at (64 - 50) / 2 = 7, and the second block starts at 7 + 25 = 32.
    text.CharSpacing = 9; // two blocks of 16 + 9
    text.Reader.Doc = DocOf({Paragraph({Block(), Block()}, 1)});
    const auto layout = text.LayOut(QSize(64, 32));
    EXPECT_EQ(layout.LineWidths.at(0), 50);
    EXPECT_EQ(TextColumn(layout, &CPhotowordCrol::Placement::X), (TextInts{7, 32}));
}

TEST(TextItem, MiddleOfAPageOfHeight20StartsAt6)
{
    CPhotowordCrol text;
    // VAlign 2 centres the page's content: (32 - 20) / 2 = 6.
    text.VAlign = 2;
    text.Reader.Doc = DocOf({Paragraph({Block(20)})});
    const auto layout = text.LayOut(QSize(64, 32));
    EXPECT_EQ(layout.PageHeights.at(0), 20);
    EXPECT_EQ(TextColumn(layout, &CPhotowordCrol::Placement::Y), (TextInts{6}));
    EXPECT_EQ(layout.Pages, 1);
}

TEST(TextItem, ASpaceAtTheEdgeStandsPastItInsteadOfWrapping)
{
    // Three blocks (48), a letter of 宋体 (9): the space at 57 reaches 66 > 64 and
    // stays on the line; the next letter wraps.
    CPhotowordCrol text;
    const QString song = QStringLiteral("宋体");
    text.Reader.Doc = DocOf({Paragraph({Block(), Block(), Block(), TextRun(QStringLiteral("A"), 16, song),
                                        TextRun(QStringLiteral(" "), 16, song), TextRun(QStringLiteral("B"), 16, song)})});
    const auto layout = text.LayOut(QSize(64, 64));
    // B wraps to x 0, one line height (16 + 1) down.
    EXPECT_EQ(TextColumn(layout, &CPhotowordCrol::Placement::X), (TextInts{0, 16, 32, 48, 57, 0}));
    EXPECT_EQ(TextColumn(layout, &CPhotowordCrol::Placement::Y), (TextInts{0, 0, 0, 0, 0, 17}));
}

TEST(TextItem, ItalicAllowanceFromTheFirstItalicRunOn)
{
    CRtfText italic = Block();
    italic.Italic = 1;
    CPhotowordCrol text;
    text.Reader.Doc =
        DocOf({Paragraph({Block(), Block()}), Paragraph({italic, Block()}), Paragraph({Block(), Block()})});
    // The first paragraph keeps 16. From the italic run on, each later block sits 1 pixel further
    // right, in this paragraph and in the next.
    EXPECT_EQ(TextColumn(text.LayOut(QSize(200, 200)), &CPhotowordCrol::Placement::X), (TextInts{0, 16, 0, 17, 0, 17}));
}

TEST(TextItem, LastRunStartingANewPageIsStillOutput)
{
    CPhotowordCrol text;
    text.Reader.Doc = DocOf({Paragraph({Block(), Block(), Block()})});
    // 32 pixels is two blocks, but a second block would end on the edge, so it wraps. Each line is
    // 17 high, more than the 16-pixel page, so every block starts a page of its own.
    const auto layout = text.LayOut(QSize(32, 16));
    EXPECT_EQ(TextColumn(layout, &CPhotowordCrol::Placement::Page), (TextInts{0, 1, 2}));
    EXPECT_EQ(layout.Pages, 3);
}

TEST(TextItem, EntriesPastThoseMeasuredTakeTheLastAndDrawingGoesOn)
{
    // Wide line spacing: the drawing pass ends a page after every line, the measuring
    // pass after every second one, so it runs out of page heights.
    CPhotowordCrol text;
    text.VAlign = 2;
    text.Reader.Doc = DocOf({Paragraph(std::vector<CRtfText>(10, Block()), 0, "2.00")});
    const auto layout = text.LayOut(QSize(32, 30));
    // The drawing pass makes more pages than the measuring pass recorded heights for.
    EXPECT_GT(std::size_t(layout.Pages), layout.PageHeights.size());
    EXPECT_EQ(layout.Runs.size(), 10u);

    ItemView screen;
    screen.Attach(text, 32, 30);
    text.RebuildPages();
    // Rendering makes exactly the pages the layout counted and does not mark them as cut.
    EXPECT_EQ(std::int64_t(text.Pages.Count()), layout.Pages);
    EXPECT_FALSE(text.PagesCut);
}

TEST(TextItem, EmptyDocumentGivesOneBlankPage)
{
    ItemView screen;
    CPhotowordCrol text;
    screen.Attach(text, 16, 8);
    text.BackColor = LedRed;
    text.RebuildPages();
    ASSERT_EQ(text.Pages.Count(), 1u);
    // Nothing is drawn, yet the one page is filled with the back colour over all 16 x 8 pixels.
    EXPECT_EQ(Picture(*(*text.Pages.Get())[0].PageBitmap, LedRed), Blocks(16, 8, {{0, 0, 16, 8}}));
}

// One golden case: a name for failure messages, the item's VAlign, the document, and the expected
// picture of each page in order.
struct GoldenCase {
    const char* name;
    int vAlign;
    std::vector<CRtfParagraph> paragraphs;
    std::vector<QString> pages;
};

class TextPages : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TextPages, PagesByHand)
{
    const GoldenCase& c = GetParam();
    ItemView screen;
    CPhotowordCrol text;
    screen.Attach(text, 64, 32);
    text.VAlign = c.vAlign;
    text.Reader.Doc = DocOf(c.paragraphs);
    text.RebuildPages();
    const auto pages = text.Pages.Get();
    ASSERT_EQ(pages->size(), c.pages.size()) << c.name;
    for (std::size_t i = 0; i < pages->size(); ++i) {
        EXPECT_EQ(Picture(*(*pages)[i].PageBitmap, LedRed), c.pages[i]) << c.name << " page " << i;
        const PINGDATA& p = (*pages)[i];
        // Every page has the attached size and the same playback settings: entry on with effect 0,
        // a 2000 stay, exit off.
        EXPECT_EQ(std::tuple(p.Width, p.Height, p.EntryOn, p.EntryEffect, p.EntrySpeed, p.StayTime, p.ExitOn,
                             p.ExitEffect, p.ExitSpeed),
                  std::tuple(64, 32, std::uint8_t(1), 0, 0, 2000, std::uint8_t(0), 0, 0));
        EXPECT_EQ(p.ViewWindow, &screen.view);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextPages,
    ::testing::Values(
        GoldenCase{"centred_then_right",
                   1,
                   {Paragraph({Block(), Block()}, 1), Paragraph({Block()}, 2)},
                   {Blocks(64, 32, {{16, 0, 8, 16}, {32, 0, 8, 16}, {48, 16, 8, 16}})}},
        GoldenCase{"bottom", 3, {Paragraph({Block()})}, {Blocks(64, 32, {{0, 16, 8, 16}})}},
        GoldenCase{"wrapped_onto_two_pages",
                   1,
                   {Paragraph(std::vector<CRtfText>(9, Block()))},
                   // A fourth block would end at the edge: three a line, lines 17
                   // apart. The second line runs past the bottom and is cut there;
                   // the third starts the next page.
                   {Blocks(64, 32, {{0, 0, 8, 16}, {16, 0, 8, 16}, {32, 0, 8, 16}, {0, 17, 8, 15}, {16, 17, 8, 15},
                                    {32, 17, 8, 15}}),
                    Blocks(64, 32, {{0, 0, 8, 16}, {16, 0, 8, 16}, {32, 0, 8, 16}})}}));

TEST(TextItem, StopsAtThePageBudgetAndSaysSo)
{
    ItemView screen;
    CPhotowordCrol text;
    screen.Attach(text, 2048, 2048);
    // Forty paragraphs, each a block of size 1024, need far more pixels than the budget allows at
    // 2048 x 2048 a page.
    std::vector<CRtfParagraph> paragraphs(40, Paragraph({TextRun(kTextBlock, 1024)}));
    text.Reader.Doc = DocOf(paragraphs);
    text.RebuildPages();
    EXPECT_TRUE(text.PagesCut);
    // The page count is the budget divided by one page's area, and the user is told once through a
    // dialog.
    EXPECT_EQ(text.Pages.Count(), std::size_t(ItemPagePixelBudget / (2048 * 2048)));
    EXPECT_EQ(screen.dialogs.shown.size(), 1u);
}

void FillTextSample(CPhotowordCrol& text)
{
    text.Key = QStringLiteral("Caption,1");
    text.FilePath = NoFilePath();
    text.ItemName = QStringLiteral("T");
    text.BackColor = 7;
    text.PageSelection = QStringLiteral("1|");
    text.VAlign = 3;
    // Not in the record, so a loaded copy has 0 here.
    text.CharSpacing = 5; // not in the record
}

TEST(TextItem, RecordBytesByHand)
{
    CPhotowordCrol text;
    FillTextSample(text);
    CControlWindow base = text;
    const QByteArray expected = Store([&](Archive& ar) { base.Serialize(ar); }) + Str("C:\\") + Str("T") +
                                Le32(0)                           // pages
                                + Le32(7) + Str("1|") + Le32(3)   // colour, selection, vertical place
                                + Le32(0)                         // an empty document
                                + Le32(0);                        // no file bytes
    const QByteArray bytes = Store([&](Archive& ar) { text.Serialize(ar, 3040); });
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    CPhotowordCrol loaded;
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar, 3040); });
    EXPECT_EQ(loaded.VAlign, 3);
    EXPECT_EQ(loaded.CharSpacing, 0);
    // Saving the loaded copy gives back the same bytes.
    EXPECT_EQ(Store([&](Archive& ar) { loaded.Serialize(ar, 3040); }), bytes);
}

TEST(TextItem, FilesBeforeVersion260KeepTheTopPlace)
{
    CPhotowordCrol text;
    FillTextSample(text);
    const QByteArray bytes = Store([&](Archive& ar) { text.Serialize(ar, 3040); });
    // Files older than 260 load VAlign as the top place, 1, whatever the stored value; 260 keeps
    // the stored 3.
    for (auto [fileVersion, expected] : {std::pair{250, 1}, std::pair{259, 1}, std::pair{260, 3}}) {
        // A structured binding cannot be captured by a lambda in C++17, so the version is copied
        // into a plain variable.
        const int version = fileVersion;
        CPhotowordCrol loaded;
        Load(bytes, [&](Archive& ar) { loaded.Serialize(ar, version); });
        EXPECT_EQ(loaded.VAlign, expected) << version;
        EXPECT_EQ(loaded.PageSelection, QStringLiteral("1|")) << version; // read on past the value
    }
}

TEST(TextItem, RoundTripKeepsPagesPixelForPixel)
{
    ItemView screen(PosterLed, TwoColor);
    CPhotowordCrol text;
    screen.Attach(text, 64, 32);
    text.Reader.Doc = DocOf({Paragraph(std::vector<CRtfText>(8, Block()), 1)});
    // Colours the third block green so the second colour plane is not blank.
    text.Reader.Doc.Paragraphs[0].Runs[2].TextColor = std::int32_t(LedGreen);
    text.RebuildPages();
    ASSERT_TRUE(text.Compile());
    const std::vector<std::uint8_t> compiled = text.Data;
    // One bit per pixel per colour: 64 / 8 = 8 bytes a row, times 32 rows, times 2 planes, is 512
    // bytes a page.
    EXPECT_EQ(std::size_t(text.DataSize), text.Pages.Count() * 64 / 8 * 32 * 2);

    const QByteArray bytes = Store([&](Archive& ar) { text.Serialize(ar, 3040); });
    CPhotowordCrol loaded;
    // The loaded item is attached before Load and compiles without RebuildPages, so its pages come
    // from the record itself.
    screen.Attach(loaded, 64, 32);
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar, 3040); });
    ASSERT_EQ(loaded.Pages.Count(), text.Pages.Count());
    ASSERT_TRUE(loaded.Compile());
    EXPECT_EQ(loaded.Data, compiled);
}

} // namespace
