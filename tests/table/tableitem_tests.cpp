#include <functional>
#include <memory>
#include <utility>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../picture/picturetestkit.h"
#include "content/areakind.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "content/table/phototablecrol.h"
#include "content/table/tablefile.h"

namespace korva {
namespace {

using namespace picturekit;

constexpr ColorRef kItemRed = 255;
constexpr ColorRef kItemGreen = 65280;
constexpr ColorRef kItemYellow = 65535;

// A model of the given sizes (row 0 and column 0 the headers), every table cell with
// an empty text on the given background, red grid lines, centred.
CTableDoc MakeTable(std::vector<std::int32_t> heights, std::vector<std::int32_t> widths, ColorRef back = 0)
{
    CTableDoc t;
    t.RowHeights = std::move(heights);
    t.ColumnWidths = std::move(widths);
    t.RowCount = std::int32_t(t.RowHeights.size());
    t.ColumnCount = std::int32_t(t.ColumnWidths.size());
    for (std::size_t c = 1; c < t.ColumnWidths.size(); ++c)
        t.TableWidth += t.ColumnWidths[c];
    for (std::size_t r = 1; r < t.RowHeights.size(); ++r) {
        t.TableHeight += t.RowHeights[r];
        for (std::size_t c = 0; c < t.ColumnWidths.size(); ++c) {
            CTableCell cell;
            cell.RowHeight = t.RowHeights[r];
            cell.ColumnWidth = t.ColumnWidths[c];
            cell.BackColor = std::int32_t(back);
            cell.Format = 32789;
            cell.Face = QStringLiteral("Unifont");
            cell.Size = 16;
            t.Cells.push_back(cell);
        }
    }
    return t;
}

CTableCell& At(CTableDoc& t, int row, int col)
{
    return t.Cells[std::size_t((row - 1) * t.ColumnCount + col)];
}

// The pages of a model at w x h.
std::vector<PINGDATA> Render(ItemView& screen, CPhototableCrol& item, const CTableDoc& table, int w, int h)
{
    screen.Attach(item, w, h);
    item.Table = table;
    item.RebuildPages();
    return *item.Pages.Get();
}

// Columns of row y (or rows of column x) that hold the colour.
std::vector<int> LitColumns(const Bitmap& b, int y, ColorRef colour)
{
    std::vector<int> out;
    for (int x = 0; x < b.Width(); ++x)
        if (b.GetPixel(x, y) == colour)
            out.push_back(x);
    return out;
}

int CountOf(const Bitmap& b, ColorRef colour, int y0 = 0, int y1 = -1)
{
    int n = 0;
    for (int y = y0; y < (y1 < 0 ? b.Height() : y1); ++y)
        for (int x = 0; x < b.Width(); ++x)
            n += b.GetPixel(x, y) == colour;
    return n;
}

// The extent [first, last] of non-black pixels within a band of columns.
std::pair<int, int> InkColumns(const Bitmap& b, int x0, int x1, int y0, int y1, ColorRef background)
{
    int first = -1, last = -1;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (b.GetPixel(x, y) != background) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

TEST(TableItemLayout, Paging)
{
    struct Case {
        std::vector<std::int32_t> heights; // row 0 first
        int pageHeight;
        std::vector<TABLE_HEIGHT> pages;
    };
    const Case cases[] = {
        // Rows that fit give one page.
        {{20, 5, 5, 5}, 30, {{15, 3}}},
        // A page closes when the next row would reach the page height.
        {{20, 10, 10, 10, 10}, 30, {{20, 2}, {20, 2}}},
        {{20, 10, 9, 10}, 30, {{29, 3}}},
        // A row taller than the page stands alone, cut.
        {{20, 10, 50, 10}, 30, {{10, 1}, {50, 1}, {10, 1}}},
        // The last row is compared with itself.
        {{20, 16}, 30, {{16, 1}}},
        {{20, 15}, 30, {{15, 1}}},
        {{20, 14}, 30, {{14, 1}}},
        // Only the header row, or no rows at all: no pages.
        {{20}, 30, {}},
        {{}, 30, {}},
        // Rows of no height after the last page make no page.
        {{20, 30, 0, 0}, 30, {{30, 1}}},
    };
    for (const Case& c : cases) {
        CTableDoc t = MakeTable(c.heights, {10, 10});
        EXPECT_EQ(t.Paginate(c.pageHeight), c.pages) << c.heights.size() << " rows, page " << c.pageHeight;
    }
}

TEST(TableItemLayout, OnePageLinesAndCells)
{
    // Columns 4 and 6 wide, rows 3 and 4 high, centred on 16 x 12: x0 = 3, top 1.
    ItemView screen;
    CPhototableCrol item;
    CTableDoc t = MakeTable({5, 3, 4}, {5, 4, 6}, kItemGreen);
    At(t, 2, 2).BackColor = 0;
    const auto pages = Render(screen, item, t, 16, 12);
    ASSERT_EQ(pages.size(), 1u);
    const PINGDATA& page = pages[0];
    EXPECT_EQ(std::tuple(page.Width, page.Height, page.EntryOn, page.EntryEffect, page.EntrySpeed, page.StayTime,
                         page.ExitOn, page.ExitEffect, page.ExitSpeed),
              std::tuple(16, 12, 1, 0, 0, 2000, 0, 0, 0));
    EXPECT_EQ(page.ViewWindow, &screen.view);
    const Bitmap& b = *page.PageBitmap;
    // Lines at y 1, 4, 8 from x 3 to 13; at x 3, 7, 13 from y 1 to 8.
    EXPECT_EQ(Picture(b, kItemRed), picturekit::Blocks(16, 12,
                                       {{3, 1, 11, 1}, {3, 4, 11, 1}, {3, 8, 11, 1}, {3, 1, 1, 8}, {7, 1, 1, 8},
                                        {13, 1, 1, 8}}));
    // Cells inside the lines; the header row and column are not drawn.
    EXPECT_EQ(Picture(b, kItemGreen), picturekit::Blocks(16, 12, {{4, 2, 3, 2}, {8, 2, 5, 2}, {4, 5, 3, 3}}));
}

TEST(TableItemLayout, TableLeftByAlignment)
{
    struct Case {
        int align;
        int pageWidth;
        std::int64_t x0;
    };
    const Case cases[] = {{1, 16, 1}, {2, 16, 3}, {3, 16, 5}, {0, 16, 0}, {4, 16, 0}, {2, 15, 2},
                          {2, 8, -1}, {3, 8, -3}, {1, 8, 1}};
    for (const Case& c : cases) {
        CTableDoc t = MakeTable({5, 3}, {5, 4, 6});
        t.TableAlign = c.align;
        EXPECT_EQ(CPhototableCrol::TableLeft(t, c.pageWidth), c.x0) << c.align << " " << c.pageWidth;
        // The first grid line stands there.
        ItemView screen;
        CPhototableCrol item;
        const auto pages = Render(screen, item, t, c.pageWidth, 8);
        ASSERT_EQ(pages.size(), 1u);
        const std::vector<int> lit = LitColumns(*pages[0].PageBitmap, 1, kItemRed);
        ASSERT_FALSE(lit.empty());
        EXPECT_EQ(lit.front(), std::max<std::int64_t>(c.x0, 0)) << c.align << " " << c.pageWidth;
        EXPECT_EQ(lit.back(), std::min<std::int64_t>(c.x0 + 10, c.pageWidth - 1)) << c.align << " " << c.pageWidth;
    }
}

TEST(TableItemLayout, TitleOnEveryPageInItsColour)
{
    UiTexts().SetBuiltinTexts();
    // Four rows of 15 on pages of 40: two pages of two rows.
    CTableDoc t = MakeTable({0, 15, 15, 15, 15}, {0, 10});
    t.ShowTitle = true;
    t.Title = QStringLiteral("H");
    t.TitleFace = QStringLiteral("Unifont");
    t.TitleSize = 12;
    t.GridColor = std::int32_t(kItemGreen);
    struct Case {
        const char* name;
        ColorRef ink; // 0: no title colour, the title is not seen
    };
    // Names of every shipped language count, whatever the language now.
    const Case cases[] = {{"红色", kItemRed}, {"紅色", kItemRed}, {"Red", kItemRed}, {"Yellow", kItemYellow}, {"Blue", 0}};
    for (const Case& c : cases) {
        t.TitleColor = QString::fromUtf8(c.name);
        ItemView screen;
        CPhototableCrol item;
        const auto pages = Render(screen, item, t, 20, 40);
        ASSERT_EQ(pages.size(), 2u);
        for (const PINGDATA& page : pages) {
            const Bitmap& b = *page.PageBitmap;
            // The grid starts under the title: top = size + 3.
            EXPECT_EQ(LitColumns(b, 15, kItemGreen), (std::vector<int>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
            EXPECT_TRUE(LitColumns(b, 14, kItemGreen).empty());
            const int black = CountOf(b, 0, 0, 15);
            if (c.ink) {
                EXPECT_GT(CountOf(b, c.ink, 1, 12), 0) << c.name;
                EXPECT_EQ(CountOf(b, c.ink, 1, 12) + black, 20 * 15) << c.name;
            } else {
                EXPECT_EQ(black, 20 * 15) << c.name;
            }
        }
    }
}

// Columns [first, last] of each run of red in the title band (rows 0 to the grid's top).
std::vector<std::pair<int, int>> TitleRuns(const Bitmap& b, int gridTop)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < b.Width(); ++x) {
        bool lit = false;
        for (int y = 0; y < gridTop; ++y)
            lit = lit || b.GetPixel(x, y) == kItemRed;
        if (!lit)
            continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

TEST(TableItemLayout, TitleLettersAreHalfTheTitleSizeWide)
{
    UiTexts().SetBuiltinTexts();
    enum Kind { Cells, Proportional };
    struct Face {
        const char* name;
        Kind kind;
    };
    // Unifont has double-width characters as well, so an average of about a whole em.
    const Face faces[] = {{"Unifont", Cells}, {"宋体", Cells}, {"Arial", Proportional}};
    for (const Face& face : faces) {
        for (int size : {12, 13, 16, 24}) {
            for (bool bold : {false, true}) {
                CTableDoc t = MakeTable({0, 10}, {0, 60});
                t.TableAlign = 1;
                t.GridColor = std::int32_t(kItemGreen);
                t.ShowTitle = true;
                t.Title = QStringLiteral("Sum");
                t.TitleFace = QString::fromUtf8(face.name);
                t.TitleSize = size;
                t.TitleBold = bold;
                t.TitleColor = QStringLiteral("Red");
                t.TitleAlign = 1;
                ItemView screen;
                CPhototableCrol item;
                const auto pages = Render(screen, item, t, 80, 50);
                ASSERT_EQ(pages.size(), 1u);
                const Bitmap& b = *pages[0].PageBitmap;
                const std::string where = std::string(face.name) + " " + std::to_string(size) + (bold ? " bold" : "");
                const QString band = Picture(b, kItemRed).left(81 * (size + 3));
                const int x0 = 1;
                const int w = size / 2;
                // Only within the title's rectangle, rows 1 to size - 1.
                EXPECT_EQ(CountOf(b, kItemRed, 1, size), CountOf(b, kItemRed)) << where;
                const auto runs = TitleRuns(b, size + 3);
                ASSERT_FALSE(runs.empty()) << where;
                const int first = runs.front().first;
                const int last = runs.back().second;
                EXPECT_GE(first, x0) << where;
                // Three letters, not squeezed into a cell or two, nor drawn over each
                // other. Bold ones may touch, and so may the Chinese face's at an odd size,
                // where half the size is less than its half cell.
                EXPECT_GE(last - first + 1, 2 * w + 1) << where << "\n" << band.toStdString();
                const bool mayTouch = bold || (face.kind == Cells && face.name != std::string("Unifont") && size % 2);
                if (!mayTouch) {
                    EXPECT_EQ(runs.size(), 3u) << where << "\n" << band.toStdString();
                }
                if (face.kind == Cells) {
                    // Each letter in its own half cell (bold overstrikes one more column).
                    // Unifont has no bold: it is made by overstriking, which also spaces
                    // every letter one column further, as the platform does.
                    const int pitch = w + (bold && face.name == std::string("Unifont") ? 1 : 0);
                    EXPECT_LT(last, x0 + 3 * pitch + (bold ? 1 : 0)) << where << "\n" << band.toStdString();
                    for (int i = 0; i < 3; ++i) {
                        const auto [from, to] = InkColumns(b, x0 + i * pitch, x0 + (i + 1) * pitch, 0, size + 3, 0);
                        EXPECT_GE(from, 0) << where << " letter " << i;
                    }
                } else {
                    EXPECT_LE(last, x0 + 5 * w) << where << "\n" << band.toStdString();
                }
            }
        }
    }
}

TEST(TableItemLayout, ALongTitleEndsAtTheTablesRightEdge)
{
    UiTexts().SetBuiltinTexts();
    for (const char* face : {"Unifont", "宋体", "Arial"}) {
        // Columns of 10 from x0 = 1: the title's rectangle ends before x 21.
        CTableDoc t = MakeTable({0, 10}, {0, 10, 10});
        t.TableAlign = 1;
        t.GridColor = std::int32_t(kItemGreen);
        t.ShowTitle = true;
        t.Title = QStringLiteral("Summe der Werte");
        t.TitleFace = QString::fromUtf8(face);
        t.TitleSize = 12;
        t.TitleColor = QStringLiteral("Red");
        t.TitleAlign = 1;
        ItemView screen;
        CPhototableCrol item;
        const auto pages = Render(screen, item, t, 40, 30);
        ASSERT_EQ(pages.size(), 1u);
        const auto runs = TitleRuns(*pages[0].PageBitmap, 15);
        ASSERT_FALSE(runs.empty()) << face;
        EXPECT_GE(runs.front().first, 1) << face;
        EXPECT_GE(runs.back().second, 17) << face;
        EXPECT_LE(runs.back().second, 20) << face;
    }
}

TEST(TableItemLayout, BlackGridLinesAreBlack)
{
    // The editor's black (3289650 in the file) reads as 0 and draws nothing visible.
    ItemView screen;
    CPhototableCrol item;
    CTableDoc t = MakeTable({20, 5, 5}, {50, 6, 6});
    t.GridColor = 0;
    const auto pages = Render(screen, item, t, 16, 16);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(CountOf(*pages[0].PageBitmap, 0), 16 * 16);
}

TEST(TableItemLayout, ATallRowStandsAloneAndIsCut)
{
    ItemView screen;
    CPhototableCrol item;
    CTableDoc t = MakeTable({20, 4, 30, 4}, {50, 6}, kItemYellow);
    const auto pages = Render(screen, item, t, 8, 10);
    ASSERT_EQ(pages.size(), 3u);
    // Page 2 is the tall row: filled from y 2 to the bottom, its lower line cut off.
    const Bitmap& tall = *pages[1].PageBitmap;
    EXPECT_EQ(Picture(tall, kItemYellow), picturekit::Blocks(8, 10, {{2, 2, 5, 8}}));
    EXPECT_EQ(Picture(tall, kItemRed), picturekit::Blocks(8, 10, {{1, 1, 7, 1}, {1, 1, 1, 9}, {7, 1, 1, 9}}));
    // The last page starts again at the top.
    EXPECT_EQ(Picture(*pages[2].PageBitmap, kItemYellow), picturekit::Blocks(8, 10, {{2, 2, 5, 3}}));
}

TEST(TableItemLayout, CellTextsByFormat)
{
    // One row of one 60-wide cell; "I" lies at the left, the middle or the right.
    struct Case {
        std::int32_t format;
        int expectedSide; // -1 left, 0 middle, 1 right
    };
    const Case cases[] = {{32796, -1}, {32797, 0}, {32798, 1}, {32789, 0}, {32813, 0}, {0, -1}, {2, 1}};
    for (const Case& c : cases) {
        ItemView screen;
        CPhototableCrol item;
        CTableDoc t = MakeTable({0, 20}, {0, 60});
        At(t, 1, 1).Text = QStringLiteral("I");
        At(t, 1, 1).TextColor = std::int32_t(kItemGreen);
        At(t, 1, 1).Format = c.format;
        t.TableAlign = 1; // x0 = 1: the cell's inside is x 2 to 60
        const auto pages = Render(screen, item, t, 64, 24);
        ASSERT_EQ(pages.size(), 1u);
        const auto [first, last] = InkColumns(*pages[0].PageBitmap, 2, 61, 2, 21, 0);
        ASSERT_GE(first, 0) << c.format;
        const int middle = (first + last) / 2;
        if (c.expectedSide < 0)
            EXPECT_LT(middle, 12) << c.format;
        else if (c.expectedSide > 0)
            EXPECT_GT(middle, 50) << c.format;
        else
            EXPECT_NEAR(middle, 31, 4) << c.format;
    }
}

TEST(TableItemLayout, MergedRangeAcrossPagesIsDrawnOnceOnItsFirstPage)
{
    // Rows of 4 on pages of 10: rows 1-2 and 3-4. The range covers rows 2-3.
    ItemView screen;
    CPhototableCrol item;
    CTableDoc t = MakeTable({0, 4, 4, 4, 4}, {0, 5, 5}, kItemGreen);
    t.TableAlign = 1;
    At(t, 2, 1).BackColor = std::int32_t(kItemYellow);
    t.MergedRanges = {{2, 1, 3, 2}};
    const auto pages = Render(screen, item, t, 12, 10);
    ASSERT_EQ(pages.size(), 2u);
    // Page 1: the block from x 2 to 10, from y 6 down, cut at the page bottom.
    EXPECT_EQ(Picture(*pages[0].PageBitmap, kItemYellow), picturekit::Blocks(12, 10, {{2, 6, 9, 4}}));
    // Page 2: row 3 is drawn as plain cells.
    EXPECT_EQ(CountOf(*pages[1].PageBitmap, kItemYellow), 0);
    EXPECT_EQ(Picture(*pages[1].PageBitmap, kItemGreen), picturekit::Blocks(12, 10, {{2, 2, 4, 3}, {7, 2, 4, 3}, {2, 6, 4, 3}, {7, 6, 4, 3}}));
}

TEST(TableItemLayout, MergedTextIsAlignedLikeTheTitle)
{
    for (int align : {1, 2, 3}) {
        ItemView screen;
        CPhototableCrol item;
        CTableDoc t = MakeTable({0, 20, 20}, {0, 30, 30});
        t.TableAlign = 1;
        t.TitleAlign = align;
        At(t, 1, 1).Text = QStringLiteral("I");
        At(t, 1, 1).TextColor = std::int32_t(kItemGreen);
        At(t, 1, 1).Format = 32796; // left, which the block does not follow
        t.MergedRanges = {{1, 1, 1, 2}};
        const auto pages = Render(screen, item, t, 64, 48);
        ASSERT_EQ(pages.size(), 1u);
        const auto [first, last] = InkColumns(*pages[0].PageBitmap, 2, 61, 2, 21, 0);
        const int middle = (first + last) / 2;
        if (align == 1)
            EXPECT_LT(middle, 12);
        else if (align == 3)
            EXPECT_GT(middle, 50);
        else
            EXPECT_NEAR(middle, 31, 4);
    }
}

TEST(TableItemLayout, ARangeStartingInAPagesLastRowsIsDrawnOnThatPage)
{
    // With a title of 12 (grid top 15), rows 5, 5, 20 on pages of 30: rows 1-2 and row 3.
    // The range of rows 2-3 starts on page 1 and is drawn there, not on page 2 over
    // its title.
    ItemView screen;
    CPhototableCrol item;
    CTableDoc t = MakeTable({0, 5, 5, 20}, {0, 5, 5}, kItemGreen);
    t.TableAlign = 1;
    t.ShowTitle = true;
    t.TitleSize = 12;
    At(t, 2, 1).BackColor = std::int32_t(kItemYellow);
    t.MergedRanges = {{2, 1, 3, 2}};
    const auto pages = Render(screen, item, t, 12, 30);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(Picture(*pages[0].PageBitmap, kItemYellow), picturekit::Blocks(12, 30, {{2, 21, 9, 9}}));
    EXPECT_EQ(CountOf(*pages[1].PageBitmap, kItemYellow), 0);
}

TEST(TableItemLayout, WhichMergedRangesAreDrawn)
{
    // Rows 0-4 and columns 0-3.
    struct Case {
        std::vector<TABLE_RANG> ranges;
        std::vector<TABLE_RANG> drawn;
    };
    const Case cases[] = {
        {{{1, 1, 2, 2}}, {{1, 1, 2, 2}}},
        // Outside the table, inverted or of one cell: not drawn.
        {{{0, 1, 2, 2}}, {}},
        {{{1, 0, 1, 1}}, {}},
        {{{1, 1, 5, 2}}, {}},
        {{{1, 1, 2, 4}}, {}},
        {{{2, 2, 1, 1}}, {}},
        {{{3, 3, 3, 3}}, {}},
        {{{-1, -1, 2, 2}}, {}},
        // A later range drops the earlier ones it overlaps.
        {{{1, 1, 2, 2}, {2, 2, 3, 3}}, {{2, 2, 3, 3}}},
        {{{1, 1, 1, 2}, {3, 1, 4, 3}, {2, 1, 2, 2}}, {{1, 1, 1, 2}, {3, 1, 4, 3}, {2, 1, 2, 2}}},
        // ... even when a still later one drops it in turn, as the editor does.
        {{{1, 1, 1, 2}, {1, 2, 2, 2}, {2, 1, 2, 2}}, {{2, 1, 2, 2}}},
        // A range that reaches into the headers still drops what it overlaps.
        {{{1, 1, 2, 2}, {0, 1, 1, 1}}, {}},
        // One outside the grid drops nothing.
        {{{1, 1, 2, 2}, {1, 1, 9, 9}}, {{1, 1, 2, 2}}},
    };
    for (const Case& c : cases) {
        CTableDoc t = MakeTable({20, 5, 5, 5, 5}, {50, 6, 6, 6});
        t.MergedRanges = c.ranges;
        EXPECT_EQ(t.DrawnRanges(), c.drawn) << c.ranges.size() << " ranges";
    }

    // Many ranges give the same answer as few: the last of 3000 overlapping blocks.
    CTableDoc many = MakeTable(std::vector<std::int32_t>(101, 5), std::vector<std::int32_t>(101, 5));
    for (int i = 0; i < 3000; ++i)
        many.MergedRanges.push_back({1 + i % 50, 1 + i % 60, 50 + i % 50, 40 + i % 60});
    many.MergedRanges.push_back({100, 99, 100, 100}); // touches nothing
    EXPECT_EQ(many.DrawnRanges(), (std::vector<TABLE_RANG>{many.MergedRanges[2999], {100, 99, 100, 100}}));
}

// ---- card data ------------------------------------------------------------------------

// One row of one cell, 32 x 3: lines at y 1 and 2 from x 1 to 31, at x 1 and 31.
CTableDoc StripTable(ColorRef grid)
{
    CTableDoc t = MakeTable({0, 1}, {0, 30});
    t.TableAlign = 1;
    t.GridColor = std::int32_t(grid);
    return t;
}

QByteArray DataOf(const CPhototableCrol& item)
{
    return QByteArray(reinterpret_cast<const char*>(item.Data.data()), qsizetype(item.Data.size()));
}

TEST(TableItemCompile, PagesPackedWithTwentySpareBytes)
{
    const QByteArray row = QByteArray::fromHex("FFFFFF7F"); // pixels 1-31 lit, first pixel in the top bit
    const QByteArray dark(4, '\0');
    const QByteArray spare(20, '\0');
    {
        // One colour, horizontal: rows top to bottom.
        ItemView screen;
        CPhototableCrol item;
        ASSERT_EQ(Render(screen, item, StripTable(kItemRed), 32, 3).size(), 1u);
        ASSERT_TRUE(item.Compile());
        EXPECT_EQ(item.DataSize, 12);
        EXPECT_EQ(DataOf(item).toHex(), (dark + row + row + spare).toHex());
    }
    {
        // Two colours: the red plane, then the green one; red lines have none.
        ItemView screen(PosterLed, TwoColor);
        CPhototableCrol item;
        Render(screen, item, StripTable(kItemRed), 32, 3);
        ASSERT_TRUE(item.Compile());
        EXPECT_EQ(item.DataSize, 24);
        EXPECT_EQ(DataOf(item).toHex(), (dark + row + row + dark + dark + dark + spare).toHex());
        // Yellow lines are in both.
        item.Table.GridColor = std::int32_t(kItemYellow);
        item.RebuildPages();
        ASSERT_TRUE(item.Compile());
        EXPECT_EQ(DataOf(item).toHex(), (dark + row + row + dark + row + row + spare).toHex());
    }
    {
        // Vertical: columns from the right, 3 pixels padded to 32, the padding lit.
        ItemView screen(BarLed, OneColor);
        CPhototableCrol item;
        Render(screen, item, StripTable(kItemRed), 32, 3);
        ASSERT_TRUE(item.Compile());
        QByteArray expected;
        for (int x = 31; x >= 1; --x)
            expected += QByteArray::fromHex("FFFFFF7F"); // y 1 and 2 lit, then padding
        expected += QByteArray::fromHex("FFFFFF1F");     // x 0: only the padding
        EXPECT_EQ(item.DataSize, 128);
        EXPECT_EQ(DataOf(item).toHex(), (expected + spare).toHex());
    }
    {
        // Only the header row: no pages, 20 bytes, nothing counted.
        ItemView screen;
        CPhototableCrol item;
        EXPECT_TRUE(Render(screen, item, MakeTable({20}, {50, 30}), 32, 3).empty());
        ASSERT_TRUE(item.Compile());
        EXPECT_EQ(item.DataSize, 0);
        EXPECT_EQ(item.Data, std::vector<std::uint8_t>(20, 0));
    }
}

// ---- the project record ---------------------------------------------------------------

TEST(TableItemRecord, BytesByHand)
{
    CPhototableCrol item;
    item.Key = QStringLiteral("Photo,1");
    item.Width = 2;
    item.Height = 2;
    CTableDoc& t = item.Table;
    t.Title = QStringLiteral("T");
    t.ShowTitle = true;
    t.GridColor = 255;
    t.BackColor = 7;
    t.ColumnCount = 2;
    t.RowCount = 2;
    t.TableWidth = 10;
    t.TableHeight = 5;
    t.RowHeights = {4, 5};
    t.ColumnWidths = {3, 10};
    CTableCell a;
    a.RowHeight = 5;
    a.ColumnWidth = 3;
    a.Text = QStringLiteral("1");
    a.Face = QStringLiteral("宋体");
    a.Size = 13;
    CTableCell b = a;
    b.ColumnWidth = 10;
    b.Text = QStringLiteral("x");
    b.Italic = true;
    b.Weight = 800;
    b.Underline = 1;
    b.TextColor = 65280;
    b.BackColor = 65535;
    b.Format = 32797;
    t.Cells = {a, b};
    t.MergedRanges = {{1, 0, 1, 1}};
    // Not in the record: they keep their construction values after a load.
    t.TitleFace = QStringLiteral("Unifont");
    t.TitleSize = 40;
    t.TableAlign = 3;
    item.FilePath = QStringLiteral("/tables/t.tbe");
    item.ItemName = QStringLiteral("表格1");
    item.PageSelection = QStringLiteral("0|");
    auto bitmap = std::make_shared<Bitmap>(2, 2, 0);
    bitmap->SetPixel(1, 0, kItemRed);
    item.Pages.Publish(ItemPageList{MakePage({2, 2}, 1, 0, 0, 2000, 0, 0, 0, item, bitmap)});
    item.FileBytes = "abc";
    item.FileSize = 3;

    CControlWindow base = item;
    const QByteArray image = QByteArray("BM") + Le32(70) + Le32(0) + Le32(54) // file header
                             + Le32(40) + Le32(2) + Le32(2) + picturekit::Bytes({1, 0, 24, 0}) + QByteArray(24, '\0')
                             + picturekit::Bytes({0, 0, 0, 0, 0, 0, 0, 0}) + picturekit::Bytes({0, 0, 0, 0, 0, 255, 0, 0}) // bottom-up BGR
                             + QByteArray(14, '\0');
    const QByteArray expected =
        Store([&](Archive& ar) { base.Serialize(ar); })                                   //
        + Str("T") + picturekit::Bytes({1}) + Le32(255) + Le32(7) + Le32(2) + Le32(2) + Le32(10) + Le32(5) // model head
        + Le32(2) + Le32(4) + Le32(5)                                                     // row heights
        + Le32(2) + Le32(3) + Le32(10)                                                    // column widths
        + Le32(2)                                                                         // cells
        + Le32(5) + Le32(3) + Str("1") + Str("\xCB\xCE\xCC\xE5") + Le32(13) + Le32(255) + Le32(0) + picturekit::Bytes({0}) +
        Le32(200) + Le32(0) + Le32(32813)                                                 //
        + Le32(5) + Le32(10) + Str("x") + Str("\xCB\xCE\xCC\xE5") + Le32(13) + Le32(65280) + Le32(65535) +
        picturekit::Bytes({1}) + Le32(800) + Le32(1) + Le32(32797)                                    //
        + Le32(1) + Le32(1) + Le32(0) + Le32(1) + Le32(1)                                 // ranges
        + Str("/tables/t.tbe") + Str("\xB1\xED\xB8\xF1" "1")                              // path, name
        + Le32(1) + Str("0|")                                                             // pages
        + Le32(2) + Le32(2) + Le32(0) + Le32(0) + Le32(2000) + picturekit::Bytes({1, 0}) + Le32(0) + Le32(0) + Le32(70) + image
        + Le32(3) + QByteArray("abc");
    const QByteArray bytes = Store([&](Archive& ar) { item.Serialize(ar); });
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    // Loading reads the same order; the title settings outside the record stay as made.
    ItemView screen;
    CPhototableCrol loaded;
    loaded.ViewWindow = &screen.view;
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    CTableDoc made;
    made.Title = t.Title;
    made.ShowTitle = true;
    made.GridColor = 255;
    made.BackColor = 7;
    made.ColumnCount = 2;
    made.RowCount = 2;
    made.TableWidth = 10;
    made.TableHeight = 5;
    made.RowHeights = t.RowHeights;
    made.ColumnWidths = t.ColumnWidths;
    made.Cells = t.Cells;
    made.MergedRanges = t.MergedRanges;
    EXPECT_EQ(loaded.Table, made);
    EXPECT_EQ(loaded.PageSelection, QStringLiteral("0|"));
    EXPECT_EQ(loaded.FileBytes, QByteArray("abc"));
    ASSERT_EQ(loaded.PageCount(), 1);
    EXPECT_EQ(loaded.Pages.Get()->front().PageBitmap->Image(), bitmap->Image());
    EXPECT_EQ(loaded.Pages.Get()->front().ViewWindow, &screen.view);
    // The file is restored in the private folder under the item's name, not at the
    // stored path.
    EXPECT_EQ(loaded.FilePath, ItemFilePath(QStringLiteral("表格1"), QStringLiteral(".tbe")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tables/t.tbe")));
    QFile restored(loaded.FilePath);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), QByteArray("abc"));
}

// A table file written to a temporary folder.
QString WriteTableFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("t.tbe"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray SmallTableFile()
{
    const QByteArray title = "|t|Sum|t|1|t||tfont|Unifont|tfont||tsize|12|tsize||tcolor|Red|tcolor||talign|1|talign|"
                             "|tbold|0|tbold||titalic|0|titalic||tunderline|0|tunderline||align|2|align|\r\n";
    QByteArray file = title + "|clr|65280|clr|\r\n|row|20|row|";
    auto cell = [](const char* text, int w, int h) {
        return QByteArray("|*|") + text + "|*|Unifont|*|16|*|200|*|0|*|0|*|255|*|0|*|32797|*|" + QByteArray::number(w)
               + "|*|" + QByteArray::number(h) + "|*|`";
    };
    file += "|col|20|col|" + cell("", 20, 20) + "|col|30|col|" + cell("A", 30, 20) + "|col|30|col|" + cell("B", 30, 20)
            + "\r\n";
    for (int r = 1; r <= 6; ++r)
        file += "|row|18|row|" + cell("n", 20, 18) + cell("ab", 30, 18) + cell("cd", 30, 18) + "\r\n";
    file += "|mc|1|mc|\r\n2*1*3*2|md|";
    return file;
}

// A pane change works on a copy of the area: the copy of a table item holds the
// same cells as the item until it writes one, and its write leaves the item whole.
TEST(TableItemCopy, ACopySharesTheCellsUntilItWritesOne)
{
    struct Case {
        const char* name;
        std::function<CTableDoc&(CPhotoCrol& area, std::unique_ptr<CControlWindow>& copy)> copyTable;
    };
    const Case cases[] = {
        {"the item's copy",
         [](CPhotoCrol& area, std::unique_ptr<CControlWindow>& copy) -> CTableDoc& {
             auto item = std::make_unique<CPhototableCrol>(*area.TableItems[0]);
             CTableDoc& table = item->Table;
             auto holder = std::make_unique<CPhotoCrol>();
             holder->TableItems.push_back(std::move(item));
             copy = std::move(holder);
             return table;
         }},
        {"the area's copy for a pane change",
         [](CPhotoCrol& area, std::unique_ptr<CControlWindow>& copy) -> CTableDoc& {
             copy = AreaKindOf(KindPhoto)->clone(area);
             return static_cast<CPhotoCrol&>(*copy).TableItems.at(0)->Table;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPhotoCrol area;
        area.TableItems.push_back(std::make_unique<CPhototableCrol>());
        area.TableItems[0]->Table = MakeTable({10, 20, 20, 20}, {10, 30, 30});
        const CTableDoc& original = area.TableItems[0]->Table;
        const CTableCell* const cells = &original.Cells[0];

        std::unique_ptr<CControlWindow> copy;
        CTableDoc& copied = c.copyTable(area, copy);
        EXPECT_EQ(&std::as_const(copied.Cells)[0], cells);

        At(copied, 2, 1).Text = QStringLiteral("written");
        EXPECT_EQ(&original.Cells[0], cells);
        EXPECT_EQ(original, MakeTable({10, 20, 20, 20}, {10, 30, 30}));
        EXPECT_EQ(std::as_const(copied.Cells)[std::size_t(1 * copied.ColumnCount + 1)].Text, QStringLiteral("written"));
    }
}

// The record a pane change writes of the area and of its candidate to compare them:
// cells shared are the same cells, whatever their number, and a cell written is seen.
TEST(TableItemCopy, TheRecordComparedNamesTheSharedCellsWithoutWritingThem)
{
    const auto compared = [](CPhototableCrol& item) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Mode::Store);
        ar.SetSharedByIdentity(true);
        item.SerializeTableModel(ar);
        ar.Close();
        return bytes;
    };
    CPhototableCrol small;
    small.Table = MakeTable({10, 20}, {10, 30});
    CPhototableCrol large;
    large.Table = MakeTable(std::vector<std::int32_t>(41, 20), std::vector<std::int32_t>(2, 30));
    // The rows' heights are written; the 40 rows' cells are not.
    EXPECT_EQ(compared(large).size(), compared(small).size() + 39 * 4);

    CPhototableCrol copy(large);
    EXPECT_EQ(compared(copy), compared(large));
    At(copy.Table, 2, 1).Text = QStringLiteral("written");
    EXPECT_NE(compared(copy), compared(large));
}

TEST(TableItemRecord, RoundTripKeepsPagesAndTheFile)
{
    QTemporaryDir dir;
    const QByteArray file = SmallTableFile();
    ItemView screen(PosterLed, TwoColor);
    CPhototableCrol item;
    screen.Attach(item, 80, 48);
    item.ItemName = QStringLiteral("表格3");
    item.FilePath = WriteTableFile(dir, file);
    ASSERT_TRUE(item.LoadTableFile());
    EXPECT_EQ(item.FileBytes, file);
    EXPECT_EQ(item.FileSize, file.size());
    item.RebuildPages();
    ASSERT_EQ(item.PageCount(), 3);
    ASSERT_TRUE(item.Compile());
    const std::vector<std::uint8_t> data = item.Data;

    const QByteArray bytes = Store([&](Archive& ar) { item.Serialize(ar); });
    CPhototableCrol loaded;
    screen.Attach(loaded, 1, 1);
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(std::tuple(loaded.Width, loaded.Height), std::tuple(80, 48));
    ASSERT_EQ(loaded.PageCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(loaded.Pages.Get()->at(std::size_t(p)).PageBitmap->Image(),
                  item.Pages.Get()->at(std::size_t(p)).PageBitmap->Image());
    ASSERT_TRUE(loaded.Compile());
    EXPECT_EQ(loaded.Data, data);
    // The restored file is byte for byte the one that was read, and reads back to the
    // same model.
    QFile restored(loaded.FilePath);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), file);
    EXPECT_TRUE(loaded.LoadTableFile());
    EXPECT_EQ(loaded.Table, item.Table);
    EXPECT_EQ(Store([&](Archive& ar) { loaded.Serialize(ar); }), Store([&](Archive& ar) {
                  item.FilePath = loaded.FilePath;
                  item.Serialize(ar);
              }));
}

TEST(TableItemRecord, TheFileGoesOnlyToTheItemsOwnName)
{
    QTemporaryDir outside;
    const QString victim = outside.filePath(QStringLiteral("victim.tbe"));
    struct Case {
        QString name;
        bool plain; // the file takes the name as it is
    };
    const Case cases[] = {
        {QStringLiteral("表格7"), true},
        {QStringLiteral("../../etc/x"), false},
        {QStringLiteral("a\\b"), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("tab\tle"), false},
        {QStringLiteral("line\nbreak"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        CPhototableCrol item;
        item.FilePath = victim;
        item.ItemName = c.name;
        item.FileBytes = "table bytes";
        item.FileSize = 11;
        const QByteArray record = Store([&](Archive& ar) { item.Serialize(ar); });
        CPhototableCrol loaded;
        Load(record, [&](Archive& ar) { loaded.Serialize(ar); });
        EXPECT_FALSE(QFile::exists(victim));
        EXPECT_TRUE(IsItemFile(loaded.FilePath)) << loaded.FilePath.toStdString();
        EXPECT_EQ(QFileInfo(loaded.FilePath).fileName() == c.name + QStringLiteral(".tbe"), c.plain)
            << c.name.toStdString();
        EXPECT_EQ(loaded.FilePath, ItemFilePath(c.name, QStringLiteral(".tbe")));
        QFile f(loaded.FilePath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("table bytes"));
    }

    // "" and "C:\" stay no file; no bytes write nothing.
    for (const QString& path : {QString(), NoFilePath()}) {
        CPhototableCrol item;
        item.FilePath = path;
        item.ItemName = QStringLiteral("none-written");
        item.FileBytes = "x";
        item.FileSize = 1;
        EXPECT_FALSE(item.RestoreFile());
        EXPECT_EQ(item.FilePath, path);
    }
    CPhototableCrol empty;
    empty.FilePath = victim;
    empty.ItemName = QStringLiteral("empty-table");
    EXPECT_FALSE(empty.RestoreFile());
    EXPECT_FALSE(QFile::exists(empty.FilePath));

    // A link planted at the item's file is replaced, not followed.
    const QString target = ItemFilePath(QStringLiteral("linked"), QStringLiteral(".tbe"));
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(victim, target));
    CPhototableCrol linked;
    linked.FilePath = target;
    linked.ItemName = QStringLiteral("linked");
    linked.FileBytes = "mine";
    linked.FileSize = 4;
    EXPECT_TRUE(linked.RestoreFile());
    EXPECT_FALSE(QFile::exists(victim));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
}

TEST(TableItemRecord, DamagedRecordsAreRefusedBeforeAllocating)
{
    CPhototableCrol item;
    item.Table = MakeTable({20, 5}, {50, 6});
    const QByteArray good = Store([&](Archive& ar) { item.Serialize(ar); });
    CControlWindow base;
    const qsizetype head = Store([&](Archive& ar) { base.Serialize(ar); }).size();
    // Offsets of the counts after the base record: title (1 byte), flag, six values.
    const qsizetype rowCount = head + 1 + 1 + 6 * 4;
    const qsizetype colCount = rowCount + 4 + 2 * 4;
    const qsizetype cellCount = colCount + 4 + 2 * 4;
    struct Case {
        qsizetype offset;
        std::int32_t value;
    };
    const Case cases[] = {
        {rowCount, -1},           {rowCount, 1 << 20},   {rowCount, 65536}, {colCount, 1000000},
        {cellCount, 1000},        {cellCount, -5},       {cellCount, 1000001},
    };
    for (const Case& c : cases) {
        QByteArray bad = good;
        bad.replace(c.offset, 4, Le32(c.value));
        CPhototableCrol loaded;
        EXPECT_THROW(Load(bad, [&](Archive& ar) { loaded.Serialize(ar); }), ArchiveException) << c.offset;
    }
    // Row and column counts each within the grid's limits but a million cells and more
    // together.
    CPhototableCrol wide;
    wide.Table.RowHeights.assign(2000, 1);
    wide.Table.ColumnWidths.assign(1000, 1);
    const QByteArray tooMany = Store([&](Archive& ar) { wide.Serialize(ar); });
    CPhototableCrol loaded;
    EXPECT_THROW(Load(tooMany, [&](Archive& ar) { loaded.Serialize(ar); }), ArchiveException);
    // A file of more than 16 MiB is no table file.
    QByteArray huge = good;
    huge.replace(huge.size() - 4, 4, Le32((16 << 20) + 1));
    huge += QByteArray((16 << 20) + 1, 'x');
    EXPECT_THROW(Load(huge, [&](Archive& ar) { loaded.Serialize(ar); }), ArchiveException);
}

TEST(TableItemFile, ReadFailuresLeaveTheKeptBytes)
{
    QTemporaryDir dir;
    ItemView screen;
    CPhototableCrol item;
    screen.Attach(item, 32, 16);
    item.FileBytes = "kept";
    item.FileSize = 4;
    item.Table = MakeTable({20, 5}, {50, 6});
    item.FilePath = dir.filePath(QStringLiteral("missing.tbe"));
    EXPECT_FALSE(item.LoadTableFile());
    EXPECT_TRUE(item.Table.Cells.empty()); // emptied first
    EXPECT_EQ(item.FileBytes, QByteArray("kept"));
    ASSERT_EQ(screen.dialogs.shown.size(), 1u);
    EXPECT_TRUE(screen.dialogs.shown[0].text.contains(QStringLiteral("missing.tbe")));

    // Beyond the grid's limits: the grid's message.
    item.FilePath = WriteTableFile(dir, "t\r\n|clr|255|clr|\r\n|row|99999|row||col|1|col|`\r\n");
    EXPECT_FALSE(item.LoadTableFile());
    ASSERT_EQ(screen.dialogs.shown.size(), 2u);
    EXPECT_EQ(screen.dialogs.shown[1].text, QStringLiteral("Unable to load grid data"));
    EXPECT_EQ(item.FileBytes, QByteArray("kept"));
    item.RebuildPages();
    EXPECT_EQ(item.PageCount(), 0);
}

TEST(TableItemLayout, PagesStopBeforeOneCardFileIsFull)
{
    // 16 MiB less the 20 spare bytes, by the plane size of the screen.
    struct Case {
        QSize page;
        int ledType;
        int colour;
        std::int64_t pages;
    };
    const Case cases[] = {
        {{480, 240}, PosterLed, OneColor, (16 * 1024 * 1024 - 20) / (480 * 240 / 8)},
        {{480, 240}, PosterLed, TwoColor, (16 * 1024 * 1024 - 20) / (480 * 240 / 4)},
        {{33, 8}, PosterLed, OneColor, (16 * 1024 * 1024 - 20) / (64 * 8 / 8)},
        {{33, 8}, BarLed, OneColor, (16 * 1024 * 1024 - 20) / (33 * 32 / 8)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPhototableCrol::PagesWithinCardFile(c.page, c.ledType, c.colour), c.pages);
}

} // namespace
} // namespace korva
