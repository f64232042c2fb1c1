/*
 * Exercises Painter, its font engines, face resolution and the Bitmap helpers, comparing drawn
 * pixels and returned sizes with values worked out by hand. Most tests build a Bitmap, wrap it in
 * a Painter, select a Font and colours, draw, and then inspect the result through small helpers
 * that collect colours, count them, find the ink bounds or compare two bitmaps. Expected text
 * widths come from cells: at 16 pixels a kSong face advances 8 for characters below U+0080 and 16
 * above, so sums of those appear throughout. Tests built on PainterTest first assert that a
 * QGuiApplication exists, because fonts need one. Parameterised suites feed tables of faces,
 * extents, wrap cases, kept parts and face aliases.
 */
#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "platform/painter.h"

namespace korva {
namespace {


// Face names shared by many tests; an unknown or empty face resolves the same way kSong does, as
// the fallback test checks.
const QString kSong = QStringLiteral("宋体");
const QString kHei = QStringLiteral("黑体");
const QString kArial = QStringLiteral("Arial");

// Every distinct colour in the bitmap. Comparing the set with the expected colours catches
// antialiasing, since any blended edge pixel adds a colour that is neither text nor background.
std::set<ColorRef> Colours(const Bitmap& b)
{
    std::set<ColorRef> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.insert(b.GetPixel(x, y));
    return out;
}

// Bounding box of the pixels of one colour; empty when there are none.
Rect InkBox(const Bitmap& b, ColorRef c)
{
    // Starts inverted (left at the width, right at 0) so the first matching pixel sets every edge.
    // For a single hit at (3,4) the result is {3,4,4,5}: right and bottom are exclusive.
    Rect r{b.Width(), b.Height(), 0, 0};
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            if (b.GetPixel(x, y) != c)
                continue;
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x + 1);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
    // When nothing matched, the inverted box is still empty and a default Rect is returned in its
    // place, so callers can test IsEmpty().
    return r.IsEmpty() ? Rect{} : r;
}

// Counts the pixels of exactly this colour; the comparison adds 0 or 1 for each pixel.
int CountColour(const Bitmap& b, ColorRef c)
{
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            n += b.GetPixel(x, y) == c;
    return n;
}

// Bitmaps of different sizes never match. Otherwise the loop stops at the first differing pixel.
bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
    return true;
}

// qobject_cast yields null when the application object is a plain QCoreApplication or when none
// exists, and text rendering needs the GUI kind.
bool HaveGui()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

class PainterTest : public ::testing::Test {
protected:
    // ASSERT in SetUp stops the test before any painter is made, so a wrong application type shows
    // up as one clear failure.
    void SetUp() override { ASSERT_TRUE(HaveGui()) << "another test made a non-GUI application first"; }
};

// ---- aliased text ---------------------------------------------------------------

struct TextCase {
    // One row of the two-colour text table.
    const char* face;
    // Positive is the cell height and negative the em size, as MetricsFollowHeightSigns shows.
    int height;
    int weight;
    bool italic;
    // Text colour; the background is black, so the drawing should hold only this colour and 0.
    ColorRef color;
};

class TwoColourTextTest : public PainterTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TwoColourTextTest, TextOnBlackHoldsOnlyTextColourAndBlack)
{
    const TextCase& c = GetParam();
    // Third argument is the fill colour: 0 makes the whole 400×80 bitmap black before drawing.
    Bitmap bmp(400, 80, 0);
    Painter p(bmp);
    // Font arguments in order: face, height, width (0 for the face's own), weight, italic,
    // underline.
    p.SelectFont(Font{QString::fromUtf8(c.face), c.height, 0, c.weight, c.italic, false});
    p.SetTextColor(c.color);
    // An opaque black background fills the text cells with the colour already there, so opaque
    // drawing adds no third colour yet still takes the opaque path.
    p.SetBkColor(0);
    p.SetBkMode(BkMode::Opaque);
    p.TextOut(2, 2, QStringLiteral("显示屏汉字 LED 0123 gjy"));
    // A second band below the first line, rows 40 to 78, for wrapped and centred text drawn
    // transparently.
    Rect r{2, 40, 398, 78};
    p.SetBkMode(BkMode::Transparent);
    p.DrawText(QStringLiteral("多行文字 Word wrap text"), r, dt::WordBreak | dt::Center);

    // Exactly black and the text colour: no grey or blended edge from either TextOut or DrawText.
    EXPECT_EQ(Colours(bmp), (std::set<ColorRef>{0, c.color}));
    // Guards against a pass in which nothing at all was drawn.
    EXPECT_GT(CountColour(bmp, c.color), 50);
}

// Six faces, four heights and three styles (regular, bold at 700, italic) give 72 cases; 24 pixels
// use LedYellow and the others LedRed. Two extra rows add a 10-pixel kSong and a negative,
// em-sized bold italic kArial.
std::vector<TextCase> TwoColourCases()
{
    std::vector<TextCase> out;
    for (const char* face : {"宋体", "黑体", "Arial", "Times New Roman", "楷体_GB2312", "Fixedsys"})
        for (int h : {12, 16, 24, 32})
            for (int style = 0; style < 3; ++style)
                out.push_back({face, h, style == 1 ? 700 : 400, style == 2, h == 24 ? LedYellow : LedRed});
    out.push_back({"宋体", 10, 400, false, LedGreen});
    out.push_back({"Arial", -20, 700, true, LedGreen});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Faces, TwoColourTextTest, ::testing::ValuesIn(TwoColourCases()));

// The text cell of "A汉" at (5,4) is 24 wide and 16 high, so opaque mode may paint green only
// inside x 5–28 and y 4–19, and transparent mode must paint no green anywhere.
TEST_F(PainterTest, OpaqueTextFillsItsCellAndTransparentLeavesTheBackground)
{
    for (BkMode mode : {BkMode::Opaque, BkMode::Transparent}) {
        Bitmap bmp(60, 30, 0);
        Painter p(bmp);
        p.SelectFont(Font{kSong, 16});
        p.SetTextColor(LedRed);
        p.SetBkColor(LedGreen);
        p.SetBkMode(mode);
        const int width = p.TextOut(5, 4, QStringLiteral("A汉"));
        // kSong at 16: 8 for "A" below U+0080 plus 16 for "汉".
        ASSERT_EQ(width, 24);
        for (int y = 0; y < bmp.Height(); ++y) {
            for (int x = 0; x < bmp.Width(); ++x) {
                const bool inCell = x >= 5 && x < 29 && y >= 4 && y < 20;
                const ColorRef c = bmp.GetPixel(x, y);
                if (mode == BkMode::Opaque && inCell) {
                    EXPECT_TRUE(c == LedGreen || c == LedRed) << x << "," << y;
                } else {
                    EXPECT_NE(c, LedGreen) << x << "," << y;
                }
            }
        }
        // Both modes must still draw the red glyphs themselves.
        EXPECT_GT(CountColour(bmp, LedRed), 10);
    }
}

// ---- extents and metrics --------------------------------------------------------

TEST_F(PainterTest, ExtentOfEmptyTextIsZeroWideAndOneCellHigh)
{
    // An empty string has no width but still a line's height, the font's metric height, for both a
    // cell face and a proportional one.
    Bitmap bmp(10, 10, 0);
    Painter p(bmp);
    for (const QString& face : {kSong, kArial}) {
        p.SelectFont(Font{face, 16});
        const QSize s = p.GetTextExtent(QString());
        EXPECT_EQ(s.width(), 0);
        EXPECT_EQ(s.height(), p.GetTextMetrics().height);
    }
}

// width is the Font width argument and extra the per-character spacing given to
// SetTextCharacterExtra.
struct ExtentCase {
    int height;
    int width;
    int extra;
    const char* text;
    int expectedWidth;
};

// Parameterised over ExtentCase rows; each builds its own painter at the row's height, width and
// spacing.
class FixedExtentTest : public PainterTest, public ::testing::WithParamInterface<ExtentCase> {};

// The Chinese faces advance half a cell below U+0080 and a whole cell above.
TEST_P(FixedExtentTest, ChineseFaceAdvancesByCells)
{
    const ExtentCase& c = GetParam();
    Bitmap bmp(10, 10, 0);
    Painter p(bmp);
    // With width 10 the half cell becomes 10 and the whole cell 20, so "AB汉" measures 10 + 10 + 20
    // = 40.
    p.SelectFont(Font{kSong, c.height, c.width});
    p.SetTextCharacterExtra(c.extra);
    const QSize s = p.GetTextExtent(QString::fromUtf8(c.text));
    EXPECT_EQ(s.width(), c.expectedWidth);
    // The extent's height is always the cell height, whatever the width or spacing.
    EXPECT_EQ(s.height(), c.height);
}

// Worked rows: "汉字 1" at 12 is 12 + 12 + 6 + 6 = 36; extra 2 adds 2 for each of three characters,
// 32 + 6 = 38; extra −1 takes 4 from "AAAA", 32 − 4 = 28; width 16 at height 32 gives "x" 16 and
// "国" 32, 48 in all.
INSTANTIATE_TEST_SUITE_P(Cells, FixedExtentTest,
                         ::testing::Values(ExtentCase{16, 0, 0, "AB汉", 32}, ExtentCase{16, 8, 0, "0123456789", 80},
                                           ExtentCase{16, 10, 0, "AB汉", 40}, ExtentCase{12, 0, 0, "汉字 1", 36},
                                           ExtentCase{24, 0, 0, "日一二三四五六", 168},
                                           ExtentCase{16, 0, 2, "AB汉", 38}, ExtentCase{16, 0, -1, "AAAA", 28},
                                           ExtentCase{32, 16, 0, "x国", 48}));

// Checks how height signs and widths reach the metrics for a cell face and a proportional face.
TEST_F(PainterTest, MetricsFollowHeightSigns)
{
    Bitmap bmp(10, 10, 0);
    Painter p(bmp);
    p.SelectFont(Font{kSong, 16});
    TextMetrics m = p.GetTextMetrics();
    EXPECT_EQ(m.height, 16);
    EXPECT_EQ(m.ascent + m.descent, 16);
    // The average width is the half cell and the maximum the whole cell.
    EXPECT_EQ(m.aveCharWidth, 8);
    EXPECT_EQ(m.maxCharWidth, 16);

    p.SelectFont(Font{kSong, 16, 12});
    // An explicit width replaces the average width, here 12 in place of 8.
    EXPECT_EQ(p.GetTextMetrics().aveCharWidth, 12);

    // A positive height is the cell height; a negative one the em, so the cell is taller.
    p.SelectFont(Font{kArial, 16});
    m = p.GetTextMetrics();
    EXPECT_EQ(m.height, 16);
    EXPECT_EQ(m.ascent + m.descent, 16);
    EXPECT_GT(m.aveCharWidth, 0);
    p.SelectFont(Font{kArial, -16});
    // At −16 the em is 16, and ascent plus descent of the face exceed it, so the cell height is
    // larger.
    EXPECT_GT(p.GetTextMetrics().height, 16);
    // Engine() exposes the engine of the selected font; its em matches the magnitude of the
    // negative height.
    EXPECT_EQ(p.Engine().EmSize(), 16);

    p.SelectFont(Font{kArial, 16, 11});
    EXPECT_EQ(p.GetTextMetrics().aveCharWidth, 11);
}

TEST_F(PainterTest, WiderFontDrawsWiderGlyphs)
{
    // Draws two "国" at a given font width and measures the red ink width; each call owns its
    // bitmap and painter.
    auto inkWidth = [](int width) {
        Bitmap bmp(200, 20, 0);
        Painter p(bmp);
        p.SelectFont(Font{kSong, 16, width});
        p.SetTextColor(LedRed);
        p.TextOut(0, 0, QStringLiteral("国国"));
        return InkBox(bmp, LedRed).Width();
    };
    // Width 16 doubles the whole cell (to 32 per character) against width 8, so the ink must grow
    // well beyond a few pixels.
    EXPECT_GT(inkWidth(16), inkWidth(8) + 10);
}

// Unifont (and Fixedsys, drawn with it) covers thousands of double-width characters,
// so its own average width is about a whole em. Asking for half the height, the width
// its Latin letters have, must draw them as they are, not squeezed to half.
TEST_F(PainterTest, HalfWidthOfADoubleWidthFaceKeepsItsLetters)
{
    // Draws "Sum" at an em size (negative height) and a given width, returning the picture and
    // writing the advance through the pointer.
    auto render = [](const QString& face, int height, int width, int* advance) {
        Bitmap bmp(120, 40, 0);
        Painter p(bmp);
        p.SelectFont(Font{face, -height, width});
        p.SetTextColor(LedRed);
        p.SetBkMode(BkMode::Transparent);
        *advance = p.TextOut(2, 2, QStringLiteral("Sum"));
        return bmp;
    };
    for (const QString& face : {QStringLiteral("Unifont"), QStringLiteral("Fixedsys")}) {
        for (int em : {16, 24, 32}) {
            int natural = 0;
            int halved = 0;
            int doubled = 0;
            const Bitmap own = render(face, em, 0, &natural);
            const Bitmap half = render(face, em, em / 2, &halved);
            render(face, em, em, &doubled);
            // Each Latin letter of these faces advances half the em, so "Sum" at em 16 advances
            // 24.
            EXPECT_EQ(natural, 3 * em / 2) << face.toStdString() << " " << em;
            EXPECT_EQ(halved, 3 * em / 2) << face.toStdString() << " " << em;
            // Asking for em/2 must give the same advance and pixel for pixel the same picture as
            // asking for no width.
            EXPECT_TRUE(SamePixels(own, half)) << face.toStdString() << " " << em;
            // Width em makes each letter a whole em wide, so about 3 × em, within 3 pixels.
            EXPECT_NEAR(doubled, 3 * em, 3) << face.toStdString() << " " << em;
        }
    }
    // The grid's editors draw with the QFont: it is not stretched either.
    EXPECT_EQ((Font{QStringLiteral("Unifont"), -16, 8}.ToQFont().stretch()), 100);
}

// Lit pixels of a glyph, relative to its pen position.
std::set<std::pair<int, int>> LitPixels(const Glyph& g)
{
    // Pairs are (row, column) so the set orders pixels by row; each span covers x0 up to x1
    // exclusive on row y.
    std::set<std::pair<int, int>> out;
    for (const Glyph::Span& s : g.spans)
        for (int x = s.x0; x < s.x1; ++x)
            out.insert({s.y, x});
    return out;
}

// Unifont (which also draws "Fixedsys", "Terminal" and "System") has no bold of its own
// and Qt will not make one for a fixed-pitch face: bold is the regular picture struck
// again one pixel to the right, one pixel wider, as the platform makes it.
TEST_F(PainterTest, BoldOfAFaceWithoutBoldIsOverstruck)
{
    // Each face at three em sizes and five code points, including a wide character and a full
    // block.
    for (const char* face : {"Unifont", "Fixedsys", "Terminal", "System"}) {
        for (int em : {12, 16, 24}) {
            const auto regular = FontEngine::For(Font{QString::fromUtf8(face), -em, 0, 400});
            const auto bold = FontEngine::For(Font{QString::fromUtf8(face), -em, 0, 700});
            for (char32_t cp : {U'S', U'u', U'm', U'国', U'\u2588'}) {
                const Glyph& r = regular->GlyphFor(cp);
                const Glyph& b = bold->GlyphFor(cp);
                // Expected bold picture: the regular pixels united with the same pixels one column
                // to the right. A span covering x 2–3 becomes 2–4.
                auto expected = LitPixels(r);
                for (auto [y, x] : LitPixels(r))
                    expected.insert({y, x + 1});
                const std::string where = std::string(face) + " " + std::to_string(em) + " U+"
                    + QString::number(uint(cp), 16).toStdString();
                // A blank regular glyph would make the comparison pass trivially.
                EXPECT_FALSE(LitPixels(r).empty()) << where;
                EXPECT_EQ(LitPixels(b), expected) << where;
                // The overstrike widens the advance by exactly one pixel.
                EXPECT_EQ(b.advance, r.advance + 1) << where;
            }
        }
    }

    // Through the painter: more ink, one more column per character, nothing past it.
    for (int em : {12, 16, 24}) {
        // Draws "Sum" in Fixedsys at a positive (cell) height and the given weight, returning the
        // picture and the advance.
        auto draw = [em](int weight, int* advance) {
            Bitmap bmp(120, 40, 0);
            Painter p(bmp);
            p.SelectFont(Font{QStringLiteral("Fixedsys"), em, 0, weight});
            p.SetTextColor(LedRed);
            p.SetBkMode(BkMode::Transparent);
            *advance = p.TextOut(2, 2, QStringLiteral("Sum"));
            return bmp;
        };
        int regularAdvance = 0;
        int boldAdvance = 0;
        const Bitmap regular = draw(400, &regularAdvance);
        const Bitmap bold = draw(700, &boldAdvance);
        // Bold must hold more than 1.25 times the regular ink.
        EXPECT_GT(CountColour(bold, LedRed), CountColour(regular, LedRed) * 5 / 4) << em;
        // One extra column for each of the three characters.
        EXPECT_EQ(boldAdvance, regularAdvance + 3) << em;
        EXPECT_EQ(InkBox(bold, LedRed).left, InkBox(regular, LedRed).left) << em;
        // The left ink edge stays put while the right moves 3: the last letter starts 2 further
        // right, from the two earlier overstrikes, and gains its own extra column.
        EXPECT_EQ(InkBox(bold, LedRed).right, InkBox(regular, LedRed).right + 3) << em;
    }
}

// Faces with a bold of their own, or that Qt emboldens, keep what Qt draws: no column
// of ours on top.
TEST_F(PainterTest, BoldOfAFaceWithBoldIsLeftToIt)
{
    // Faces and em sizes whose bold comes from the face or from Qt.
    struct Case {
        const char* face;
        int em;
    };
    for (const Case c : {Case{"Arial", 16}, Case{"Courier New", 16}, Case{"Times New Roman", 24},
                         Case{"黑体", 24}, Case{"微软雅黑", 32}}) {
        const auto engine = FontEngine::For(Font{QString::fromUtf8(c.face), -c.em, 0, 700});
        // A QFont set up the way the engine's own is expected to be, so its metrics give the
        // advance Qt would draw.
        QFont qt;
        qt.setFamilies({ResolveFace(QString::fromUtf8(c.face), c.em)});
        qt.setPixelSize(engine->EmSize());
        qt.setWeight(QFont::Bold);
        qt.setKerning(false);
        // NoFontMerging keeps Qt from borrowing glyphs from other families, so inFontUcs4 below
        // reflects this family alone.
        qt.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
        qt.setHintingPreference(QFont::PreferFullHinting);
        const QFontMetrics fm(qt);
        for (char32_t cp : {U'S', U'm', U'国'}) {
            // Characters the family lacks, and engines that advance by fixed cells, are skipped
            // because Qt's proportional advance would not apply to them.
            if (!fm.inFontUcs4(uint(cp)) || engine->FixedAdvance())
                continue;
            // Equal advances show that no overstrike column was added on top of Qt's bold.
            EXPECT_EQ(engine->Advance(cp), fm.horizontalAdvance(QString::fromUcs4(&cp, 1)))
                << c.face << " U+" << std::hex << uint(cp);
        }
    }
}

// 宋体 below 12 pixels is drawn with Unifont in its cells: bold thickens the strokes and
// keeps the cell, the overstrike reaching at most one column past it (as at 12-16).
TEST_F(PainterTest, BoldSongBelowTwelvePixelsThickensInItsCell)
{
    // A positive height of 10, which ResolveFace maps to a different family than at 12 and above.
    const auto regular = FontEngine::For(Font{kSong, 10, 0, 400});
    const auto bold = FontEngine::For(Font{kSong, 10, 0, 700});
    ASSERT_EQ(ResolveFace(kSong, 10), QStringLiteral("Unifont"));
    for (char32_t cp : {U'国', U'显'}) {
        const Glyph& r = regular->GlyphFor(cp);
        const Glyph& b = bold->GlyphFor(cp);
        // Bold keeps the cell: the advance is unchanged.
        EXPECT_EQ(b.advance, r.advance);
        EXPECT_GT(LitPixels(b).size(), LitPixels(r).size());
        for (auto [y, x] : LitPixels(b)) {
            EXPECT_GE(x, 0);
            // x equal to the advance is the single column just past the cell, the most the
            // overstrike may reach.
            EXPECT_LE(x, b.advance);
        }
    }
}

// Extra spacing is added after each character, the last included: "AB" at extra 3 advances (8 + 3)
// × 2 = 22.
TEST_F(PainterTest, CharacterExtraSpacesCharactersApart)
{
    Bitmap together(60, 20, 0);
    Painter a(together);
    a.SelectFont(Font{kSong, 16});
    a.SetTextColor(LedRed);
    a.SetBkMode(BkMode::Transparent);
    a.SetTextCharacterExtra(3);
    EXPECT_EQ(a.TextOut(0, 0, QStringLiteral("AB")), 22);

    Bitmap apart(60, 20, 0);
    Painter b(apart);
    b.SelectFont(Font{kSong, 16});
    b.SetTextColor(LedRed);
    b.SetBkMode(BkMode::Transparent);
    b.TextOut(0, 0, QStringLiteral("A"));
    // "B" placed by hand at 8 + 3 = 11; identical pixels show the spacing only moves glyphs and
    // draws nothing itself.
    b.TextOut(11, 0, QStringLiteral("B"));
    EXPECT_TRUE(SamePixels(together, apart));
}

// With underline on, the line must cover every column the text advances over, the space included,
// and nothing beyond.
TEST_F(PainterTest, UnderlineRunsUnderTheWholeText)
{
    Bitmap bmp(80, 20, 0);
    Painter p(bmp);
    p.SelectFont(Font{kSong, 16, 0, 400, false, true});
    p.SetTextColor(LedRed);
    p.SetBkMode(BkMode::Transparent);
    // "a b" is three half cells, 24 pixels, at kSong 16.
    const int width = p.TextOut(3, 2, QStringLiteral("a b"));
    // UnderlineTop is relative to the top of the text, which TextOut places at row 2.
    const int row = 2 + p.Engine().UnderlineTop();
    // The underline must fall inside the 16-pixel cell.
    ASSERT_LT(row, 2 + 16);
    for (int x = 0; x < bmp.Width(); ++x)
        EXPECT_EQ(bmp.GetPixel(x, row), (x >= 3 && x < 3 + width) ? LedRed : 0u) << x;
}

TEST_F(PainterTest, SameGlyphsFromManyThreads)
{
    // Two faces, so that glyphs of different engines are made at the same time.
    const QString text = QStringLiteral("线程安全测试 Threads 789");
    // Bold kHei at 22 and italic kArial at 15; threads alternate between them.
    const std::array<Font, 2> fonts{Font{kHei, 22, 0, 700}, Font{kArial, 15, 0, 400, true}};
    // Each call makes its own Bitmap and Painter, so threads share only what the engines cache
    // internally.
    auto render = [&](const Font& font) {
        Bitmap bmp(400, 30, 0);
        Painter p(bmp);
        p.SelectFont(font);
        p.SetTextColor(LedYellow);
        p.TextOut(0, 0, text);
        return bmp;
    };
    std::array<Bitmap, 8> results;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = render(fonts[i % 2]); });
    // Joining before reading makes every result visible to the comparisons below.
    for (auto& t : threads)
        t.join();
    for (std::size_t i = 0; i < results.size(); ++i) {
        // A reference drawn afterwards on the main thread; any thread that saw a half-made glyph
        // would differ from it.
        const Bitmap reference = render(fonts[i % 2]);
        EXPECT_GT(CountColour(reference, LedYellow), 100);
        EXPECT_TRUE(SamePixels(results[i], reference)) << i;
    }
}

// ---- DrawText -------------------------------------------------------------------

class DrawTextTest : public PainterTest {
protected:
    // Declared before p so it is constructed first: members initialise in declaration order and p
    // wraps bmp.
    Bitmap bmp{120, 80, 0};
    Painter p{bmp};
    void SetUp() override
    {
        // The base SetUp keeps the GUI assertion ahead of the font selection below.
        PainterTest::SetUp();
        p.SelectFont(Font{kSong, 16});
        p.SetTextColor(LedRed);
        p.SetBkMode(BkMode::Transparent);
    }
    // Measures text in a column of the given width. The 1000-pixel height keeps the rectangle from
    // limiting lines, and CalcRect makes DrawText store the lines' bounds in r, which is returned.
    Rect Calc(const QString& text, int width, unsigned format = dt::WordBreak)
    {
        Rect r{0, 0, width, 1000};
        p.DrawText(text, r, format | dt::CalcRect);
        return r;
    }
};

// Aligned copies of the same line must be shifted copies of the left-aligned ink.
TEST_F(DrawTextTest, AlignmentShiftsTheLeftAlignedPicture)
{
    for (const QString& face : {kSong, kArial}) {
        p.SelectFont(Font{face, 16});
        const QString text = QStringLiteral("中Ab");
        // For kSong "中Ab" is 16 + 8 + 8 = 32, so centring shifts by (120 − 32) / 2 = 44 and right
        // alignment by 88.
        const int extent = p.GetTextExtent(text).width();
        auto render = [&](unsigned format) {
            // The fixture's bitmap is reused, so each rendering starts from black.
            bmp.Fill(0);
            Rect r{0, 0, 120, 40};
            p.DrawText(text, r, format);
            return InkBox(bmp, LedRed);
        };
        const Rect left = render(dt::Left);
        const Rect centre = render(dt::Center);
        const Rect right = render(dt::Right);
        ASSERT_FALSE(left.IsEmpty());
        EXPECT_EQ(centre.left - left.left, (120 - extent) / 2);
        EXPECT_EQ(right.left - left.left, 120 - extent);
        EXPECT_EQ(centre.top, left.top);
    }
}

TEST_F(DrawTextTest, CentredInkIsCentred)
{
    for (const QString& face : {kSong, kHei}) {
        p.SelectFont(Font{face, 16});
        bmp.Fill(0);
        // A 100-wide, 80-high rectangle starting at x 10.
        Rect r{10, 0, 110, 80};
        p.DrawText(QStringLiteral("国中国"), r, dt::Center | dt::VCenter | dt::SingleLine);
        const Rect ink = InkBox(bmp, LedRed);
        // Ink margins left and right may differ by at most a pixel, top and bottom by two.
        EXPECT_LE(std::abs((ink.left - 10) - (110 - ink.right)), 1) << face.toStdString();
        EXPECT_LE(std::abs(ink.top - (80 - ink.bottom)), 2) << face.toStdString();
    }
}

TEST_F(DrawTextTest, SingleLinePlacesVertically)
{
    Rect r{0, 10, 120, 50};
    // The return value runs from the rectangle's top to the bottom of the text. SingleLine keeps
    // "A\nB" on one 16-high line.
    EXPECT_EQ(p.DrawText(QStringLiteral("A\nB"), r, dt::SingleLine), 16);
    // VCenter places the line (40 − 16) / 2 = 12 down, giving 12 + 16 = 28; Bottom places it 24
    // down, giving 40.
    EXPECT_EQ(p.DrawText(QStringLiteral("A"), r, dt::SingleLine | dt::VCenter), 12 + 16);
    EXPECT_EQ(p.DrawText(QStringLiteral("A"), r, dt::SingleLine | dt::Bottom), 40);
    // Without SingleLine the vertical flags do nothing.
    EXPECT_EQ(p.DrawText(QStringLiteral("A"), r, dt::VCenter), 16);
}

TEST_F(DrawTextTest, LongTextWrapsOnSeveralLinesInsideTheRectangle)
{
    // A 60-wide column starting at x 10 and y 5.
    Rect r{10, 5, 70, 80};
    const int height = p.DrawText(QStringLiteral("the quick brown fox jumps over"), r, dt::WordBreak);
    const Rect ink = InkBox(bmp, LedRed);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 70);
    EXPECT_GE(height, 3 * 16);
    // Lit rows fall in more than one line band.
    std::set<int> bands;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            if (bmp.GetPixel(x, y) == LedRed)
                bands.insert((y - 5) / 16);
    EXPECT_GE(bands.size(), 3u);
}

// One row of the CalcRect table: the text, the column width, the DrawText flags, the expected
// right edge and the expected number of 16-pixel lines.
struct WrapCase {
    const char* text;
    int width;
    unsigned format;
    int expectRight; // of the CalcRect result
    int expectLines;
};

// Derives from DrawTextTest to reuse its painter, font and Calc.
class WrapTest : public DrawTextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, CalcRectBoundsTheLines)
{
    const WrapCase& c = GetParam();
    const Rect r = Calc(QString::fromUtf8(c.text), c.width, c.format);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // The right edge is the widest line, not the column width.
    EXPECT_EQ(r.right, c.expectRight);
    EXPECT_EQ(r.bottom, c.expectLines * 16);
}

// Worked rows: "ABCDEFGHIJ" in 30 fits three 8-pixel letters a line (24), 3 + 3 + 3 + 1 makes four
// lines; "AB汉字" in 40 breaks after 8 + 8 + 16 = 32; with SingleLine the line break characters of
// "AB\nCD" take cells, 5 × 8 = 40; width 0 still places one character on each line.
INSTANTIATE_TEST_SUITE_P(
    Lines, WrapTest,
    ::testing::Values(WrapCase{"", 100, dt::WordBreak, 0, 1},                  // one empty line
                      WrapCase{"ABC", 100, dt::WordBreak, 24, 1},              //
                      WrapCase{"AB CD", 24, dt::WordBreak, 16, 2},             // the space goes at the break
                      WrapCase{"AB CD", 40, dt::WordBreak, 40, 1},             //
                      WrapCase{"AB  CD EF", 35, dt::WordBreak, 16, 3},         // "AB", "CD", "EF"
                      WrapCase{"ABCDEFGHIJ", 30, dt::WordBreak, 24, 4},        // a long word breaks anywhere
                      WrapCase{"汉字汉字汉字", 40, dt::WordBreak, 32, 3},      // Chinese breaks between any two
                      WrapCase{"AB汉字", 40, dt::WordBreak, 32, 2},            // "AB汉", "字"
                      WrapCase{"A\nB", 100, dt::WordBreak, 8, 2},              //
                      WrapCase{"A\r\nB", 100, 0, 8, 2},                        // breaks without WordBreak too
                      WrapCase{"A\rB", 100, 0, 8, 2},                          //
                      WrapCase{"A\n\nB", 100, 0, 8, 3},                        // an empty line counts
                      WrapCase{"AB\n", 100, 0, 16, 2},                         //
                      WrapCase{"ABCDEF", 20, 0, 48, 1},                        // no wrap without WordBreak
                      WrapCase{"AB\nCD", 100, dt::SingleLine | dt::WordBreak, 40, 1}, // CR/LF are cells
                      WrapCase{"ABC", 0, dt::WordBreak, 8, 3}));               // no room: a character a line

// Each added word may only keep or raise the height of a 50-wide column.
TEST_F(DrawTextTest, CalcRectHeightGrowsWithLines)
{
    int last = 0;
    QString text;
    for (int i = 0; i < 6; ++i) {
        text += QStringLiteral("word ");
        const int h = Calc(text, 50).Height();
        EXPECT_GE(h, last);
        last = h;
    }
    EXPECT_GE(last, 3 * 16);
    // Drawing returns the same height the calculation gives.
    Rect r{0, 0, 50, 80};
    // DrawText without CalcRect returns the same height the calculation gave.
    EXPECT_EQ(p.DrawText(text, r, dt::WordBreak), last);
}

TEST_F(DrawTextTest, ExternalLeadingAddsToLineHeight)
{
    p.SelectFont(Font{kArial, 16});
    // The face's external leading, which the flag adds to every line.
    const int lead = p.GetTextMetrics().externalLeading;
    EXPECT_EQ(Calc(QStringLiteral("A\nB"), 100, dt::ExternalLeading).Height(), 2 * (16 + lead));
    // Without the flag two lines are exactly 2 × 16.
    EXPECT_EQ(Calc(QStringLiteral("A\nB"), 100, 0).Height(), 32);
}

TEST_F(DrawTextTest, ClipsToTheRectangleUnlessNoClip)
{
    // "国国国" is 48 × 16 at kSong 16, larger than the 20 × 10 rectangle both ways.
    Rect r{0, 0, 20, 10};
    p.DrawText(QStringLiteral("国国国"), r, dt::Left);
    Rect ink = InkBox(bmp, LedRed);
    EXPECT_LE(ink.right, 20);
    EXPECT_LE(ink.bottom, 10);
    EXPECT_FALSE(ink.IsEmpty());

    bmp.Fill(0);
    // NoClip lets the ink run past the rectangle's right and bottom.
    p.DrawText(QStringLiteral("国国国"), r, dt::Left | dt::NoClip);
    ink = InkBox(bmp, LedRed);
    EXPECT_GT(ink.right, 20);
    EXPECT_GT(ink.bottom, 10);
}

TEST_F(DrawTextTest, AmpersandIsDrawnAsItself)
{
    // "&" counts as an ordinary half cell, 3 × 8 = 24, not as a marker on the next letter.
    EXPECT_EQ(Calc(QStringLiteral("A&B"), 100).Width(), 24);
    Rect r{0, 0, 120, 40};
    p.DrawText(QStringLiteral("&"), r, 0);
    EXPECT_GT(CountColour(bmp, LedRed), 3);
}

TEST_F(DrawTextTest, EndEllipsisCutsOnlyLinesThatDoNotFit)
{
    // 宋体 16: 8 pixels a Latin character, so 40 pixels hold two of them and the dots.
    struct Case {
        QString text;
        unsigned format;
        QString shown;
    };
    // Each case pairs the input with what should appear in the 40-wide rectangle: "AB..." is 5 × 8
    // = 40, "国..." is 16 + 24 = 40, and "ABCDE" exactly fits at 40 so is left whole. Wrapped lines
    // that fit get no dots.
    const Case cases[] = {
        {QStringLiteral("ABCDEFGHIJ"), dt::SingleLine, QStringLiteral("AB...")},
        {QStringLiteral("ABCDEFGHIJ"), dt::SingleLine | dt::Center, QStringLiteral("AB...")},
        {QStringLiteral("ABCDE"), dt::SingleLine | dt::Right, QStringLiteral("ABCDE")},
        {QStringLiteral("国国国"), dt::SingleLine, QStringLiteral("国...")},
        {QStringLiteral("AB CD EFGHIJKLMN"), dt::WordBreak, QStringLiteral("AB CD\nEFGHI\nJKLMN")},
    };
    for (const Case& c : cases) {
        Bitmap expected(120, 80, 0);
        Painter q(expected);
        q.SelectFont(Font{kSong, 16});
        q.SetTextColor(LedRed);
        q.SetBkMode(BkMode::Transparent);
        Rect r{0, 0, 40, 60};
        // DrawText takes the rectangle by reference, so the reference drawing gets its own copy
        // and r stays intact for the drawing under test.
        Rect s = r;
        q.DrawText(c.shown, s, c.format);
        bmp.Fill(0);
        p.DrawText(c.text, r, c.format | dt::EndEllipsis);
        EXPECT_TRUE(SamePixels(bmp, expected)) << c.text.toStdString();
    }
}

TEST_F(DrawTextTest, OpaqueLinesFillTheirOwnExtentOnly)
{
    p.SetBkMode(BkMode::Opaque);
    p.SetBkColor(LedGreen);
    Rect r{0, 0, 120, 80};
    // Opaque background for two lines, "AB" (16 wide) and "A" (8 wide).
    p.DrawText(QStringLiteral("AB\nA"), r, dt::Left);
    EXPECT_EQ(InkBox(bmp, LedGreen).right, 16);
    // Row 20 lies in the second line, and column 12 is past the 8 pixels of its "A".
    EXPECT_EQ(bmp.GetPixel(12, 20), 0u); // second line is one cell wide
    EXPECT_EQ(bmp.GetPixel(0, 40), 0u);  // nothing below the lines
}

// ---- shapes and pixels ----------------------------------------------------------

TEST_F(PainterTest, FillRectClipsAndFillsExactly)
{
    Bitmap bmp(10, 8, 0);
    Painter p(bmp);
    // Rectangles reaching outside the bitmap are cut to it: the first fills columns 0–3 and rows
    // 0–2 only.
    p.FillRect({-3, -2, 4, 3}, LedRed);
    // Position then width and height; the part past the 10 × 8 bitmap is dropped, leaving columns
    // 8–9 and rows 6–7.
    p.FillSolidRect(8, 6, 10, 10, LedGreen);
    // Equal left and right make a zero-width rectangle that must paint nothing.
    p.FillRect({5, 5, 5, 9}, LedYellow); // empty
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            ColorRef want = 0;
            if (x < 4 && y < 3)
                want = LedRed;
            if (x >= 8 && y >= 6)
                want = LedGreen;
            EXPECT_EQ(bmp.GetPixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(PainterTest, RectangleOutlineAndFill)
{
    Bitmap bmp(12, 10, 0);
    Painter p(bmp);
    p.SetPen(LedRed);
    p.SetBrush(LedGreen);
    // Right and bottom are exclusive: the pen draws columns 2 and 7 and rows 1 and 5, and the
    // brush fills the inside.
    p.Rectangle(2, 1, 8, 6);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 8 && y >= 1 && y < 6;
            const bool edge = inside && (x == 2 || x == 7 || y == 1 || y == 5);
            EXPECT_EQ(bmp.GetPixel(x, y), edge ? LedRed : inside ? LedGreen : 0u) << x << "," << y;
        }
    }

    bmp.Fill(0);
    p.SetNullBrush();
    p.Rectangle(0, 0, 4, 4);
    // Null brush leaves the inside untouched; (3,3) is the last edge pixel and (4,4) lies outside.
    EXPECT_EQ(bmp.GetPixel(1, 1), 0u);
    EXPECT_EQ(bmp.GetPixel(3, 3), LedRed);
    EXPECT_EQ(bmp.GetPixel(4, 4), 0u);

    // Without a pen the fill stops a pixel short at the right and bottom.
    bmp.Fill(0);
    p.SetNullPen();
    p.SetBrush(LedYellow);
    p.Rectangle(0, 0, 4, 4);
    // With a null pen the brush covers only 0–2 each way, stopping one pixel short of the box.
    EXPECT_EQ(InkBox(bmp, LedYellow), (Rect{0, 0, 3, 3}));
}

TEST_F(PainterTest, LinesLeaveOutTheirEndPoint)
{
    Bitmap bmp(10, 10, 0);
    Painter p(bmp);
    p.SetPen(LedRed);
    p.MoveTo(1, 2);
    p.LineTo(6, 2);
    // The segment from (1,2) to (6,2) lights columns 1–5; the end point is left out.
    EXPECT_EQ(InkBox(bmp, LedRed), (Rect{1, 2, 6, 3}));
    // LineTo moves the current position to its end point for the next segment.
    EXPECT_EQ(p.CurrentPosition(), QPoint(6, 2));

    bmp.Fill(0);
    p.MoveTo(0, 0);
    p.LineTo(5, 5);
    // The diagonal lights (0,0) through (4,4), five pixels.
    EXPECT_EQ(CountColour(bmp, LedRed), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bmp.GetPixel(i, i), LedRed);

    // From the far end the same segment is drawn the other way round.
    bmp.Fill(0);
    p.MoveTo(5, 5);
    p.LineTo(0, 0);
    EXPECT_EQ(bmp.GetPixel(0, 0), 0u);
    EXPECT_EQ(bmp.GetPixel(5, 5), LedRed);

    bmp.Fill(0);
    p.MoveTo(3, 3);
    p.LineTo(3, 3);
    // A segment of zero length draws nothing.
    EXPECT_EQ(CountColour(bmp, LedRed), 0);
}

TEST_F(PainterTest, ShapesAreAliased)
{
    Bitmap bmp(64, 48, 0);
    Painter p(bmp);
    p.SetPen(LedRed);
    p.SetNullBrush();
    p.Ellipse(3, 4, 40, 30);
    p.MoveTo(0, 47);
    p.LineTo(63, 5);
    // A 3-pixel pen for the thick line, then a solid brush for the filled polygon and ellipse.
    p.SetPen(LedRed, 3);
    p.MoveTo(5, 40);
    p.LineTo(60, 20);
    p.SetBrush(LedRed);
    const std::array<QPoint, 4> hand{QPoint(50, 2), QPoint(60, 10), QPoint(52, 30), QPoint(44, 12)};
    p.Polygon(hand);
    p.Ellipse(45, 35, 60, 46);
    // Thin and thick outlines, fills and slopes all stay at exactly two colours.
    EXPECT_EQ(Colours(bmp), (std::set<ColorRef>{0, LedRed}));
}

TEST_F(PainterTest, EllipseStaysInsideItsBox)
{
    Bitmap bmp(40, 40, 0);
    Painter p(bmp);
    p.SetPen(LedRed);
    p.SetBrush(LedGreen);
    p.Ellipse(5, 6, 25, 20);
    // The outline touches all four sides of the box, with right and bottom exclusive.
    EXPECT_EQ(InkBox(bmp, LedRed), (Rect{5, 6, 25, 20}));
    // The centre of the box is brush colour.
    EXPECT_EQ(bmp.GetPixel(15, 13), LedGreen);
    EXPECT_EQ(Colours(bmp), (std::set<ColorRef>{0, LedRed, LedGreen}));
}

TEST_F(PainterTest, PolygonFillsByTheAlternateRule)
{
    Bitmap bmp(30, 30, 0);
    Painter p(bmp);
    p.SetNullPen();
    p.SetBrush(LedGreen);
    // A pentagram: its centre is enclosed twice and so stays empty.
    const std::array<QPoint, 5> star{QPoint(15, 1), QPoint(24, 28), QPoint(1, 10), QPoint(29, 10), QPoint(6, 28)};
    p.Polygon(star);
    // With alternate filling the twice-enclosed centre stays empty while a point of the star is
    // filled.
    EXPECT_EQ(bmp.GetPixel(15, 15), 0u);
    EXPECT_EQ(bmp.GetPixel(15, 5), LedGreen);
}

TEST_F(PainterTest, BitBltCopiesPixelsExactly)
{
    Bitmap src(16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            src.SetPixel(x, y, RGBColor(x * 13, y * 17, x ^ y));
    Bitmap dst(20, 20, LedGreen);
    Painter p(dst);
    // Copies 10 × 6 from source (2,1) to target (3,4), so target (x,y) takes source (x − 1, y −
    // 3).
    p.BitBlt(3, 4, 10, 6, src, 2, 1);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool in = x >= 3 && x < 13 && y >= 4 && y < 10;
            EXPECT_EQ(dst.GetPixel(x, y), in ? src.GetPixel(x - 1, y - 3) : LedGreen) << x << "," << y;
        }
    }

    // Parts outside either bitmap are skipped, not read.
    dst.Fill(LedGreen);
    // Target starts at x −2 and source at x −1, so target x takes source x + 1; source column −1
    // and rows past the source are skipped, and the 30 × 30 size is cut to what both bitmaps hold.
    p.BitBlt(-2, 15, 30, 30, src, -1, 0);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int sx = x + 2 - 1; // source x for target x
            const bool in = y >= 15 && sx >= 0 && sx < 16;
            EXPECT_EQ(dst.GetPixel(x, y), in ? src.GetPixel(sx, y - 15) : LedGreen) << x << "," << y;
        }
    }
}

// A copy of many rows goes in bands on several threads: every row lands once, in its
// place, clipped as a small copy is.
TEST_F(PainterTest, ALargeBitBltCopiesEveryRowInItsPlace)
{
    // Sizes large enough that the copy is split into bands.
    const int w = 700;
    const int h = 1500;
    Bitmap src(w, h);
    for (int y = 0; y < h; ++y) {
        // Rows are written directly through ScanLine, as 32-bit pixels with the top byte set.
        std::uint32_t* row = src.ScanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | std::uint32_t((y * 131 + x * 7) & 0xFFFFFF);
    }
    Bitmap dst(w + 10, h + 10, LedGreen);
    // A target y of −3 drops the first three source rows; target x 5 with source x 2 means source
    // column x − 3, which runs out after target column w + 2.
    Painter(dst).BitBlt(5, -3, w, h, src, 2, 0);
    int wrong = 0;
    for (int y = 0; y < dst.Height(); ++y) {
        for (int x = 0; x < dst.Width(); ++x) {
            const int sx = x - 5 + 2;
            const int sy = y + 3;
            const bool in = x >= 5 && x < 5 + w && sx < w && sy < h;
            const ColorRef want = in ? src.GetPixel(sx, sy) : LedGreen;
            // Every wrong pixel is counted, but only the first three are reported to keep the
            // output short.
            if (dst.GetPixel(x, y) != want && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A fill and a copy while only a part of the target is kept, against the pixels worked
// out by hand: inside the kept part as without it, outside it untouched; a painter of
// another bitmap, and one made after the scope, draw whole. Large enough for bands.
struct KeptCase {
    const char* name;
    Rect kept;
};

class PaintOnlyWithinTest : public PainterTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(PaintOnlyWithinTest, FillsAndCopiesWriteOnlyTheKeptPart)
{
    const KeptCase& c = GetParam();
    const int w = 600;
    const int h = 1800;
    Bitmap picture(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = picture.ScanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | std::uint32_t((y * 131 + x * 7) & 0xFFFFFF);
    }
    const ColorRef white = RGBColor(255, 255, 255);
    Bitmap target(w, h, white);
    Bitmap other(w, h, white);
    {
        // While this object lives, painters of target write only inside the kept rectangle;
        // leaving the braces ends that.
        const PaintOnlyWithin within(target, c.kept);
        Painter p(target);
        p.FillRect({0, 0, w, h / 2}, LedRed);
        // The lower half of the target takes the picture shifted 10 columns right; the copy runs
        // past the bitmap and is cut.
        p.BitBlt(10, h / 2, w, h, picture, 0, 0);
        // A painter on a different bitmap is not limited by the kept part of target.
        Painter(other).FillRect({0, 0, w, h}, LedGreen);
    }
    const auto kept = [&](int x, int y) {
        return x >= c.kept.left && x < c.kept.right && y >= c.kept.top && y < c.kept.bottom;
    };
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ColorRef want = white;
            if (kept(x, y))
                want = y < h / 2 ? LedRed : x >= 10 ? picture.GetPixel(x - 10, y - h / 2) : white;
            if (target.GetPixel(x, y) != want && ++wrong <= 3)
                ADD_FAILURE() << c.name << ": pixel " << x << "," << y;
            if (other.GetPixel(x, y) != LedGreen && ++wrong <= 3)
                ADD_FAILURE() << c.name << ": the other bitmap at " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
    // After the scope a full fill must reach every pixel again.
    Painter(target).FillRect({0, 0, w, h}, LedYellow);
    EXPECT_EQ(Colours(target), std::set<ColorRef>{LedYellow}) << c.name << ": after the scope";
}

// Test names come from the index because gtest names allow only letters, digits and underscores,
// and the case names hold spaces.
INSTANTIATE_TEST_SUITE_P(Parts, PaintOnlyWithinTest,
                         ::testing::Values(KeptCase{"top rows", {0, 0, 600, 32}},
                                           KeptCase{"across the fill's end", {100, 850, 300, 1000}},
                                           KeptCase{"past the bitmap", {-50, 1700, 5000, 9000}},
                                           KeptCase{"nothing", {}}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(PainterTest, ANestedKeptPartGivesBackTheOneBefore)
{
    Bitmap target(40, 10, 0);
    {
        const PaintOnlyWithin outer(target, {0, 0, 20, 10});
        {
            // Destroying the inner part restores the outer one, not an unlimited target.
            const PaintOnlyWithin inner(target, {0, 0, 5, 10});
        }
        Painter(target).FillRect({0, 0, 40, 10}, LedRed);
    }
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(target.GetPixel(x, 5), x < 20 ? LedRed : 0) << x;
}

TEST_F(PainterTest, BitBltWithinOneBitmapMovesLikeACopy)
{
    // Shifts in every direction, including overlaps where source and target rows or columns meet.
    for (const QPoint& shift : {QPoint(3, 2), QPoint(-2, -3), QPoint(4, 0), QPoint(-1, 0), QPoint(0, 5)}) {
        Bitmap bmp(20, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
                bmp.SetPixel(x, y, RGBColor(x * 11, y * 7, 3));
        const Bitmap before = bmp; // shares pixels until the painter writes
        Bitmap expected = before;
        // detach gives expected its own pixels, so drawing into it cannot touch before.
        expected.Image().detach();
        // The result of copying from an untouched picture, to compare with copying within one
        // bitmap.
        Painter(expected).BitBlt(5 + shift.x(), 5 + shift.y(), 8, 6, before, 5, 5);
        Painter(bmp).BitBlt(5 + shift.x(), 5 + shift.y(), 8, 6, bmp, 5, 5);
        EXPECT_TRUE(SamePixels(bmp, expected)) << shift.x() << "," << shift.y();
        // The copy taken before is untouched.
        EXPECT_EQ(before.GetPixel(10, 10), RGBColor(110, 70, 3));
    }
}

TEST_F(PainterTest, StretchBltDoublesByNearestNeighbour)
{
    Bitmap src(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            src.SetPixel(x, y, RGBColor(40 * x, 90 * y, 7));
    Bitmap dst(6, 4, 0);
    // Doubling both ways: target (x,y) takes source (x / 2, y / 2).
    Painter(dst).StretchBlt(0, 0, 6, 4, src, 0, 0, 3, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(dst.GetPixel(x, y), src.GetPixel(x / 2, y / 2)) << x << "," << y;

    Bitmap half(3, 2, 0);
    // Halving picks one pixel from each 2 × 2 block, and the blocks are uniform, so the original
    // returns.
    Painter(half).StretchBlt(0, 0, 3, 2, dst, 0, 0, 6, 4);
    EXPECT_TRUE(SamePixels(half, src));
}

TEST_F(PainterTest, PicturesOfAnotherPixelLayoutAreConvertedNotOverrun)
{
    Bitmap bmp(8, 8, 0);
    // Replaces the pixels with a one-byte-per-pixel greyscale image.
    bmp.Image() = QImage(8, 8, QImage::Format_Grayscale8);
    bmp.Image().fill(0);
    Painter p(bmp);
    p.FillRect({0, 0, 4, 4}, LedRed);
    // Painting converts the image to 32-bit RGB first rather than writing 4 bytes a pixel into
    // 1-byte rows.
    EXPECT_EQ(bmp.Image().format(), QImage::Format_RGB32);
    EXPECT_EQ(bmp.GetPixel(1, 1), LedRed);
    EXPECT_EQ(bmp.GetPixel(5, 5), 0u);

    Bitmap grey(4, 4, 0);
    grey.Image() = QImage(4, 4, QImage::Format_Grayscale8);
    grey.Image().fill(255);
    // Greyscale sources are converted too: full white grey becomes RGB white in the target.
    p.BitBlt(4, 4, 4, 4, grey, 0, 0);
    p.StretchBlt(0, 4, 2, 2, grey, 0, 0, 4, 4);
    EXPECT_EQ(bmp.GetPixel(6, 6), RGBColor(255, 255, 255));
    EXPECT_EQ(bmp.GetPixel(1, 5), RGBColor(255, 255, 255));
}

TEST_F(PainterTest, NullBitmapIsHarmless)
{
    // A default Bitmap has no pixels.
    Bitmap none;
    Painter p(none);
    p.SelectFont(Font{kSong, 16});
    p.FillRect({0, 0, 10, 10}, LedRed);
    p.Rectangle(0, 0, 5, 5);
    p.Ellipse(0, 0, 5, 5);
    p.MoveTo(0, 0);
    p.LineTo(5, 5);
    p.BitBlt(0, 0, 5, 5, none, 0, 0);
    p.StretchBlt(0, 0, 5, 5, none, 0, 0, 2, 2);
    // Measuring still works without pixels: "AB" is 16 wide and one line is 16 high.
    EXPECT_EQ(p.TextOut(0, 0, QStringLiteral("AB")), 16);
    Rect r{0, 0, 100, 100};
    EXPECT_EQ(p.DrawText(QStringLiteral("AB"), r, dt::WordBreak), 16);
    // Reading a pixel of a null bitmap returns InvalidColor.
    EXPECT_EQ(p.GetPixel(0, 0), InvalidColor);
}

// Positions, sizes and spacings come from project files; extreme ones must neither
// overflow nor hang.
TEST_F(PainterTest, ExtremeValuesAreHarmless)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    Bitmap bmp(16, 8, 0);
    Painter p(bmp);
    // Width and height are added to the position, and kMax − 1 + kMax must not wrap round to a
    // visible rectangle.
    p.FillSolidRect(kMax - 1, kMax - 1, kMax, kMax, LedRed);
    // kMin + kMax is −1, so this rectangle ends left of and above the bitmap and paints nothing.
    p.FillSolidRect(kMin, kMin, kMax, kMax, LedRed);
    EXPECT_EQ(CountColour(bmp, LedRed), 0);

    p.SetPen(LedRed, 3);
    p.SetBrush(LedGreen);
    p.Rectangle(kMin, kMin, kMax, kMax);
    // The huge outline falls outside the bitmap; only the brush shows, filling every pixel.
    EXPECT_EQ(Colours(bmp), std::set<ColorRef>{LedGreen});
    p.Ellipse(kMin, kMin, kMax, kMax);

    p.SetPen(LedRed);
    p.MoveTo(kMin, kMin);
    p.LineTo(kMax, kMax);
    p.MoveTo(-5, 3);
    p.LineTo(kMax, 3);
    // A line from x −5 to kMax along row 3 is still drawn across the bitmap.
    EXPECT_EQ(bmp.GetPixel(10, 3), LedRed);

    p.BitBlt(kMin, kMin, kMax, kMax, bmp, kMax, kMax);
    p.BitBlt(kMax, 0, kMax, kMax, bmp, kMin, 0);
    p.StretchBlt(kMin, kMin, kMax, kMax, bmp, 0, 0, kMax, kMax);

    // Height and width at both ends of int, every style set, and a −1 height with width 1.
    for (const Font& f : {Font{kSong, kMin, kMin}, Font{kArial, kMax, kMax, kMax, true, true}, Font{kSong, -1, 1}}) {
        p.SelectFont(f);
        p.SetTextCharacterExtra(kMax);
        p.TextOut(kMax, kMax, QStringLiteral("AB汉字"));
        p.TextOut(kMin, kMin, QStringLiteral("AB汉字"));
        // With spacing kMax the extent stays at kMax instead of overflowing.
        EXPECT_EQ(p.GetTextExtent(QStringLiteral("ABCD")).width(), kMax);
        Rect r{kMin, kMin, kMax, kMax};
        p.DrawText(QStringLiteral("word wrap 汉字 text"), r, dt::WordBreak | dt::Center);
        p.DrawText(QStringLiteral("word wrap 汉字 text"), r, dt::WordBreak | dt::CalcRect);
        p.SetTextCharacterExtra(kMin);
        p.TextOut(0, 0, QStringLiteral("AB"));
        Rect s{0, 0, 16, 8};
        p.DrawText(QStringLiteral("A B"), s, dt::WordBreak | dt::Right);
    }
}

// ---- face aliases ---------------------------------------------------------------

struct AliasCase {
    const char* face;
    int px;
    const char* family;
};

class FaceAliasTest : public PainterTest, public ::testing::WithParamInterface<AliasCase> {};

TEST_P(FaceAliasTest, ResolvesToTheInstalledStandIn)
{
    const AliasCase& c = GetParam();
    if (!QFontDatabase::families().contains(QString::fromUtf8(c.family)))
        GTEST_SKIP() << c.family << " is not installed";
    EXPECT_EQ(ResolveFace(QString::fromUtf8(c.face), c.px), QString::fromUtf8(c.family));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaceAliasTest,
    ::testing::Values(AliasCase{"宋体", 12, "WenQuanYi Bitmap Song"}, AliasCase{"宋体", 16, "WenQuanYi Bitmap Song"},
                      AliasCase{"新宋体", 14, "WenQuanYi Bitmap Song"}, AliasCase{"黑体", 16, "WenQuanYi Bitmap Song"},
                      AliasCase{"宋体", 24, "WenQuanYi Zen Hei Sharp"}, AliasCase{"楷体_GB2312", 32, "WenQuanYi Zen Hei Sharp"},
                      AliasCase{"微软雅黑", 20, "WenQuanYi Zen Hei Sharp"}, AliasCase{"宋体", 10, "Unifont"},
                      AliasCase{"Arial", 16, "DejaVu Sans"}, AliasCase{" arial ", 16, "DejaVu Sans"},
                      AliasCase{"Tahoma", 12, "DejaVu Sans"}, AliasCase{"Times New Roman", 16, "DejaVu Serif"},
                      AliasCase{"Courier New", 16, "DejaVu Sans Mono"}, AliasCase{"Fixedsys", 16, "Unifont"},
                      AliasCase{"DejaVu Serif", 16, "DejaVu Serif"}));

TEST_F(PainterTest, UnknownFaceFallsBackToSong)
{
    for (int px : {10, 12, 16, 24, 40}) {
        EXPECT_EQ(ResolveFace(QStringLiteral("No Such Face 123"), px), ResolveFace(kSong, px));
        // An empty face name falls back the same way as an unknown one, at every size.
        EXPECT_EQ(ResolveFace(QString(), px), ResolveFace(kSong, px));
    }
    // And draws exactly like it.
    auto render = [](const QString& face) {
        Bitmap bmp(100, 20, 0);
        Painter p(bmp);
        p.SelectFont(Font{face, 16});
        p.SetTextColor(LedRed);
        p.TextOut(0, 0, QStringLiteral("汉字 ab"));
        return bmp;
    };
    // An unknown face draws pixel for pixel like kSong.
    EXPECT_TRUE(SamePixels(render(QStringLiteral("Nonexistent")), render(kSong)));
}

TEST_F(PainterTest, QFontIsAliasedAtThePixelSize)
{
    const QFont f = Font{kArial, -20, 0, 700, true, true}.ToQFont();
    // A negative height becomes the pixel size of the em.
    EXPECT_EQ(f.pixelSize(), 20);
    EXPECT_TRUE(f.styleStrategy() & QFont::NoAntialias);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_TRUE(f.underline());
    EXPECT_EQ(f.families().value(0), ResolveFace(kArial, 20));
}

} // namespace
} // namespace korva

namespace korva {
namespace {

// A drawing made again in the memory of the last one: cleared, the same memory when
// the size stands, and never the memory of a copy someone else still holds.
TEST(ReusedBitmap, ClearsAndReusesOnlyMemoryOfItsOwn)
{
    Bitmap kept(64, 32, RGBColor(255, 0, 0));
    const std::uint32_t* memory = kept.ScanLine(0);
    // Reused takes the old bitmap by move; at the same size and with no other holder it keeps the
    // same memory, cleared to 0.
    Bitmap again = Bitmap::Reused(std::move(kept), 64, 32);
    EXPECT_EQ(again.ScanLine(0), memory);
    EXPECT_EQ(again.GetPixel(63, 31), ColorRef(0));

    // held shares the pixels, so the SetPixel below gives again memory of its own.
    const Bitmap held = again; // a copy still shown elsewhere
    again.SetPixel(0, 0, RGBColor(0, 255, 0));
    const Bitmap shown = held;
    // The argument shares memory with shown, so Reused must allocate new pixels, here filled blue,
    // leaving shown at 0.
    Bitmap next = Bitmap::Reused(Bitmap(shown), 64, 32, RGBColor(0, 0, 255));
    EXPECT_EQ(next.GetPixel(5, 5), RGBColor(0, 0, 255));
    EXPECT_EQ(shown.GetPixel(5, 5), ColorRef(0));

    // A new size gives a cleared bitmap of that size.
    const Bitmap resized = Bitmap::Reused(std::move(next), 16, 8);
    EXPECT_EQ(resized.Width(), 16);
    EXPECT_EQ(resized.GetPixel(15, 7), ColorRef(0));
}

// An area's kept drawing stays its own: a copy of the area starts without one and
// an assignment keeps the target's.
TEST(KeptDrawing, CopiesHoldNoneOfTheOwnersMemory)
{
    KeptDrawing owner;
    owner.Picture = Bitmap(32, 32);
    // Copy construction starts with a null Picture instead of sharing the owner's pixels.
    const KeptDrawing copy = owner;
    EXPECT_TRUE(copy.Picture.IsNull());
    KeptDrawing other;
    other.Picture = Bitmap(8, 8);
    const std::uint32_t* memory = other.Picture.ScanLine(0);
    // Assignment keeps the target's own Picture memory, as the pointer check shows.
    other = owner;
    EXPECT_EQ(other.Picture.ScanLine(0), memory);
    // Moving carries the picture along with its size.
    const KeptDrawing moved = std::move(owner);
    EXPECT_EQ(moved.Picture.Width(), 32);
}

} // namespace
} // namespace korva
