/*
 * Tests how CDateCrol compiles its date, weekday, time and lunar elements into pieces. A
 * background holds the drawn box, and element pieces point into shared rendered strips of digits,
 * weekday names or lunar names. A table of expected pieces per element and format, in digit cells
 * of w = h / 2, is checked at two heights on horizontal and turned screens. Other tests cover the
 * layout of several elements, strips or boxes that cannot be rendered, and the no-argument Compile
 * that takes its time and screen from the installed clock and the view. The last tests check the
 * bytes a whole card data file gets for one area. A Screen whose first field is 2 doubles lengths
 * for two planes, and one whose second field is 2 turns the area.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "compiler/barledlayout.h"
#include "content/cardcontent.h"
#include "compiler/carddatacompiler.h"
#include "compiler/cardsources.h"
#include "compiler/posterledlayout.h"
#include "content/areakind.h"
#include "content/clock/datecrol.h"

namespace korva {
namespace {

using clocktest::BerlinClock;
using clocktest::BerlinMs;
using E = CDateCrol;

const WallTime kLeapNight{2024, 2, 29, 23, 59, 59, 4};

// Rounds up to a multiple of 32, the padding of every row: 200 gives 224, 40 gives 64, and 0 stays
// 0.
int RoundUp32(int n)
{
    return (n + 31) / 32 * 32;
}

class DateCompile : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }

    // An area at (8, 4) of its program, too small for anything, with one element.
    CDateCrol OneElement(E::Element e, int format, int h)
    {
        CDateCrol date;
        date.Key = QStringLiteral("Date,1");
        date.ProgramPos = QPoint(8, 4);
        date.Width = 8;
        date.Height = 8;
        date.Text.clear();
        // The 8 x 8 box is smaller than any element, so the background shows the element's own
        // size; only the chosen element gets a nonzero shown flag, while every format and height
        // is set alike.
        date.DateShown = e == E::DateElement ? 1 : 0;
        date.WeekdayShown = e == E::WeekdayElement ? 2 : 0;
        date.TimeShown = e == E::TimeElement ? 3 : 0;
        date.LunarShown = e == E::LunarElement ? 4 : 0;
        date.DateFormat = date.WeekdayFormat = date.TimeFormat = date.LunarFormat = format;
        date.DateHeight = date.WeekdayHeight = date.TimeHeight = date.LunarHeight = h;
        return date;
    }
};

std::vector<int> Codes(const ClockPieceList& pieces)
{
    std::vector<int> codes;
    for (const TextWndPro& p : pieces)
        codes.push_back(p.Code);
    return codes;
}

TEST_F(DateCompile, DateOfFormatFiveGivesTheBackgroundAndFourDigits)
{
    CDateCrol date = OneElement(E::DateElement, 5, 16);
    // Format 5 gives the background and then four digit pieces with codes 20 to 23.
    ASSERT_TRUE(date.Compile({1, 1}, kLeapNight));
    EXPECT_EQ(Codes(date.Pieces), (std::vector<int>{1, 20, 21, 22, 23}));
    // Compiling again builds the list anew.
    ASSERT_TRUE(date.Compile({1, 1}, kLeapNight));
    EXPECT_EQ(Codes(date.Pieces), (std::vector<int>{1, 20, 21, 22, 23}));
    // Every digit position shares the one strip.
    EXPECT_EQ(date.Pieces[1].Buffer, date.Pieces[4].Buffer);
}

// One row of the table: the piece codes with their offsets from the element's left
// edge and their cell widths, in digit cells w = h/2 (a strip offset in cells too).
struct Piece {
    // The test multiplies each field by w, so at h 24 an at of 4 is 48 pixels.
    int code, at, width, stripOffset;
};
struct TableRow {
    E::Element element;
    int format;
    std::vector<Piece> pieces;
    StripKind strip;
};

std::vector<TableRow> Table(bool vertical)
{
    // This is the lunar day-name piece's offset into its strip, in cells; at w 8 the horizontal 48
    // is 384 pixels.
    const int dayNames = vertical ? 24 : 48; // 12h or 24h
    // Digit pieces are one cell wide with no strip offset, so only their code and position vary.
    const auto digits = [](std::initializer_list<std::pair<int, int>> list) {
        std::vector<Piece> out;
        for (const auto& [code, at] : list)
            out.push_back({code, at, 1, 0});
        return out;
    };
    return {
        {E::DateElement, 0, digits({{16, 0}, {17, 1}, {18, 2}, {19, 3}, {20, 6}, {21, 7}, {22, 10}, {23, 11}}), StripKind::Digits},
        {E::DateElement, 1, digits({{16, 0}, {17, 1}, {18, 2}, {19, 3}, {20, 5}, {21, 6}, {22, 8}, {23, 9}}), StripKind::Digits},
        {E::DateElement, 2, digits({{18, 0}, {19, 1}, {20, 4}, {21, 5}}), StripKind::Digits},
        {E::DateElement, 3, digits({{18, 0}, {19, 1}, {20, 4}, {21, 5}, {22, 8}, {23, 9}}), StripKind::Digits},
        {E::DateElement, 4, digits({{18, 0}, {19, 1}, {20, 3}, {21, 4}, {22, 6}, {23, 7}}), StripKind::Digits},
        {E::DateElement, 5, digits({{20, 0}, {21, 1}, {22, 4}, {23, 5}}), StripKind::Digits},
        {E::WeekdayElement, 0, {{25, 4, 2, 0}}, StripKind::Weekdays},
        {E::WeekdayElement, 1, {{25, 4, 2, 0}}, StripKind::Weekdays}, // no text, still a piece
        {E::TimeElement, 0, digits({{26, 0}, {27, 1}, {28, 4}, {29, 5}, {30, 8}, {31, 9}}), StripKind::Digits},
        {E::TimeElement, 1, digits({{26, 0}, {27, 1}, {28, 3}, {29, 4}, {30, 6}, {31, 7}}), StripKind::Digits},
        {E::TimeElement, 2, digits({{26, 0}, {27, 1}, {28, 4}, {29, 5}}), StripKind::Digits},
        {E::TimeElement, 3, digits({{26, 0}, {27, 1}, {28, 3}, {29, 4}}), StripKind::Digits},
        {E::LunarElement, 5, digits({{36, 0}, {37, 1}, {38, 4}, {39, 5}}), StripKind::Digits},
        {E::LunarElement, 6, digits({{36, 4}, {37, 5}, {38, 8}, {39, 9}}), StripKind::Digits},
        {E::LunarElement, 7, {{32, 0, 4, 0}, {34, 6, 4, dayNames}}, StripKind::LunarNames},
        {E::LunarElement, 8, {{32, 4, 4, 0}, {34, 10, 4, dayNames}}, StripKind::LunarNames},
    };
}

// Cells of each strip: the bytes of a strip row follow from them.
int StripCells(StripKind kind)
{
    switch (kind) {
    case StripKind::Digits:
        return 10;
    case StripKind::Weekdays:
        return 7;
    default:
        return 86; // characters of the lunar names, room for twice the names when turned
    }
}

TEST_F(DateCompile, EveryRowOfThePieceTableAtTwoHeightsBothWays)
{
    for (const bool vertical : {false, true}) {
        // A turned screen is asked for by the second field 2; the checks below then swap which
        // side sets the row width.
        const clockhost::Screen screen{1, vertical ? 2 : 1};
        for (const int h : {16, 24}) {
            const int w = h / 2;
            for (const TableRow& row : Table(vertical)) {
                SCOPED_TRACE(testing::Message() << "vertical " << vertical << " h " << h << " element "
                                                << int(row.element) << " format " << row.format);
                CDateCrol date = OneElement(row.element, row.format, h);
                ASSERT_TRUE(date.Compile(screen, kLeapNight));
                ASSERT_EQ(date.Pieces.Size(), row.pieces.size() + 1);
                const TextWndPro& bg = date.Pieces[0];
                EXPECT_EQ(bg.Code, 1);
                EXPECT_EQ(bg.X, 8);
                EXPECT_EQ(bg.Y, 4);
                EXPECT_EQ(bg.Height, h); // the box grew from 8 to the element
                // A weekday at h 16 spans cells 4 to 6, 48 pixels, so the background is 48 wide:
                // horizontally 64 bits, or 8 bytes a row, times 16 rows is 128 bytes.
                EXPECT_EQ(bg.Width, std::max(8, date.ElementWidth[row.element]));
                EXPECT_EQ(bg.StripOffset, 0);
                EXPECT_EQ(bg.BytesPerRow, (vertical ? RoundUp32(bg.Height) : RoundUp32(bg.Width)) / 8);
                EXPECT_EQ(bg.Length, bg.BytesPerRow * (vertical ? bg.Width : bg.Height));

                // A cell is w wide for a digit, h for a weekday and 2h for a lunar name; a turned
                // strip stores one row per pixel of that width.
                const int cellWidth = row.strip == StripKind::Digits ? w : row.strip == StripKind::Weekdays ? h : 2 * h;
                // A strip row holds all its cells: at h 16, horizontal digits are 10 * 8 = 80
                // pixels, padded to 96, or 12 bytes; turned, each cell is 16 long, giving 160
                // pixels, or 20 bytes, over 8 rows.
                const int stripWidth = RoundUp32(StripCells(row.strip) * (vertical ? h : (row.strip == StripKind::Digits ? w : h)));
                for (std::size_t i = 0; i < row.pieces.size(); ++i) {
                    const Piece& want = row.pieces[i];
                    const TextWndPro& got = date.Pieces[i + 1];
                    EXPECT_EQ(got.Code, want.code);
                    EXPECT_EQ(got.X, 8 + want.at * w);
                    EXPECT_EQ(got.Y, 4);
                    EXPECT_EQ(got.Width, want.width * w);
                    EXPECT_EQ(got.Height, h);
                    EXPECT_EQ(got.StripOffset, want.stripOffset * w);
                    EXPECT_EQ(got.BytesPerRow, stripWidth / 8);
                    EXPECT_EQ(got.Length, got.BytesPerRow * (vertical ? cellWidth : h));
                    EXPECT_EQ(got.Reserved, 0);
                }
            }
        }
    }
}

TEST_F(DateCompile, TwoColourPiecesHoldBothPlanes)
{
    CDateCrol date = OneElement(E::TimeElement, 3, 16);
    date.TimeColour = 65535;
    ASSERT_TRUE(date.Compile({2, 1}, kLeapNight));
    EXPECT_EQ(date.Pieces[0].Length, 2 * 8 * 16); // "23:59": 40 px, rows of 64
    // The shared digit strip is 12 bytes by 16 rows, 192 bytes a plane, doubled for two planes.
    EXPECT_EQ(date.Pieces[1].Length, 2 * 192);
}

TEST_F(DateCompile, ElementsSitWhereTheLayoutPutsThemInTheProgram)
{
    CDateCrol date;
    date.ProgramPos = QPoint(16, 8);
    date.Width = 240;
    date.Height = 32;
    date.BorderOn = true;
    date.BorderWidth = 2;
    date.Text = QStringLiteral("文本");
    date.TimeShown = 3;
    date.TimeFormat = 3;
    ASSERT_TRUE(date.Compile({1, 1}, kLeapNight));
    // Box (18, 10) 236 x 28; widths 32 + 112 + 40 = 184, gap 26; tops (28 - 16) / 2.
    EXPECT_EQ(date.ElementX[E::FixedTextElement], 18);
    EXPECT_EQ(date.ElementX[E::DateElement], 18 + 32 + 26);
    EXPECT_EQ(date.ElementX[E::TimeElement], 18 + 32 + 26 + 112 + 26);
    EXPECT_EQ(date.ElementY[E::TimeElement], 16);
    // Date pieces 16 to 23 come before time pieces 26 to 29, so Pieces[9] is the first time digit,
    // placed at the time element's x.
    EXPECT_EQ(Codes(date.Pieces), (std::vector<int>{1, 16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 28, 29}));
    EXPECT_EQ(date.Pieces[0].X, 18);
    EXPECT_EQ(date.Pieces[0].Width, 236);
    EXPECT_EQ(date.Pieces[0].Height, 28);
    EXPECT_EQ(date.Pieces[9].X, 18 + 32 + 26 + 112 + 26);
}

TEST_F(DateCompile, NothingToShowGivesNoPieces)
{
    CDateCrol date = OneElement(E::DateElement, 0, 16);
    date.DateShown = 0;
    date.Width = 0;
    // With the date off and a zero width there is nothing to draw; this is a success with an empty
    // list, not an error.
    ASSERT_TRUE(date.Compile({1, 1}, kLeapNight));
    EXPECT_TRUE(date.Pieces.Empty());
}

TEST_F(DateCompile, AStripThatCannotBeRenderedFailsTheCompile)
{
    // A one-pixel digit has no cell; a cell wider than 1024 pixels is refused (a
    // turned lunar name is two heights wide).
    struct Case {
        E::Element element;
        int format;
        int height;
        int ledType;
        const char16_t* message;
    };
    // The heights reach the limits: 1 halves to a cell of 0, a weekday cell of 1026 is past 1024,
    // and a turned lunar name is 2 * 514 = 1028.
    const Case cases[] = {{E::DateElement, 0, 1, 1, u"获取日期字模出错！"},
                          {E::WeekdayElement, 0, 1026, 1, u"获取星期字模出错！"},
                          {E::TimeElement, 1, 1, 1, u"获取时间字模出错！"},
                          {E::LunarElement, 7, 514, 2, u"获取农历字模出错！"}};
    for (const Case& c : cases) {
        CDateCrol date = OneElement(c.element, c.format, c.height);
        if (c.element != E::DateElement) {
            date.DateShown = 1; // rendered first, then dropped with the rest
            date.DateFormat = 5;
            date.DateHeight = 16;
        }
        QString error;
        EXPECT_FALSE(date.Compile({1, c.ledType}, kLeapNight, &error));
        EXPECT_EQ(error, QString::fromUtf16(c.message));
        EXPECT_TRUE(date.Pieces.Empty()) << "no partial list";
        if (c.ledType == 1) { // the card hook compiles for the screen of the area's view
            CardContent card;
            card.Pieces.push_back({});
            // A failing CompileCard must also empty the card's list, including the entry placed
            // there beforehand.
            EXPECT_FALSE(CDateCrol::CompileCard(date, card, &error));
            EXPECT_TRUE(card.Pieces.empty());
        }
    }
}

TEST_F(DateCompile, ABoxPastTheRenderCapFailsWithAMessage)
{
    CDateCrol date = OneElement(E::DateElement, 0, 16);
    date.Name = QStringLiteral("日期时间0");
    // A box of 2^20 on each side is past the render cap, and the message names the area by its
    // Name.
    date.Width = 1 << 20;
    date.Height = 1 << 20;
    QString error;
    EXPECT_FALSE(date.Compile({1, 1}, kLeapNight, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("日期时间0")));
    EXPECT_TRUE(date.Pieces.Empty());
}

TEST_F(DateCompile, CompileReadsTheInstalledClockAndTheViewsScreen)
{
    clocktest::ClockView v;
    v.view.LedParameters.LedType = BarLed;
    v.view.LedParameters.Color = TwoColor;
    // The bar screen turns the area and two colours double the planes; the no-argument Compile
    // takes both from the view and the time from this clock.
    const BerlinClock berlin(BerlinMs(2024, 3, 3, 9, 30, 0)); // a Sunday
    CDateCrol date = OneElement(E::WeekdayElement, 0, 16);
    v.Attach(date, QStringLiteral("Date,1"), 8, 4, 8, 8);
    ASSERT_TRUE(date.Compile());
    const TextWndPro& bg = date.Pieces[0];
    EXPECT_EQ(bg.BytesPerRow, 4);           // columns of the vertical screen
    EXPECT_EQ(bg.Length, 2 * 48 * 4);       // two planes of 48 columns
    // TextsAt reads the same installed clock, so the weekday text matches the Sunday set above.
    const auto texts = CDateCrol::TextsAt(date, CurrentLocalClock()->Now());
    EXPECT_EQ(texts[E::WeekdayElement], QStringLiteral("星期日"));
}

// The compiler of the card data file with the date kind's own compile.
class DateSources : public CardSources {
public:
    bool CompileArea(int kind, CControlWindow& area, CardContent& out, QString* reason) override
    {
        // Only the date kind is routed to CDateCrol::CompileCard, whose message lands in the
        // public error member; every other kind goes to the base compiler.
        if (kind != KindDate)
            return CardSources::CompileArea(kind, area, out, reason);
        return CDateCrol::CompileCard(area, out, &error);
    }
    QString error;
};

using clocktest::CompiledArea;
using clocktest::HexBytes;
using clocktest::Slice;

CompiledArea CompileThroughTheCompiler(bool vertical)
{
    // A fresh DateSources per compile sends the date kind through CDateCrol::CompileCard.
    DateSources sources;
    return clocktest::CompileInProgram<CDateCrol>(KindDate, QStringLiteral("Date,1"), 64, 16, vertical, sources,
                                                  [](CDateCrol& date) {
                                                      date.Text.clear();
                                                      // "02月29日": four digits and two characters, 64 x 16
                                                      date.DateFormat = 5;
                                                  });
}

TEST_F(DateCompile, OneAreaThroughTheCompilerHorizontal)
{
    const CompiledArea c = CompileThroughTheCompiler(false);
    // Program block at 512; its clock block right behind the 256-byte area table.
    EXPECT_EQ(Slice(c.file, 512, 32), HexBytes("02000000 08000000 04000000 00000000"
                                               "00030000 40000000 10000000 00000000"));
    // Five pieces and the end record: data from 768 + 192 = 960; background 64 x 16
    // (128 bytes), then the shared digit strip (12 bytes a row, 192) four times.
    EXPECT_EQ(Slice(c.file, 768, 192),
              HexBytes("01000000 c0030000 08000000 00000000 08000000 04000000 40000000 10000000"
                       "14000000 40040000 0c000000 00000000 08000000 04000000 08000000 10000000"
                       "15000000 00050000 0c000000 00000000 10000000 04000000 08000000 10000000"
                       "16000000 c0050000 0c000000 00000000 28000000 04000000 08000000 10000000"
                       "17000000 80060000 0c000000 00000000 30000000 04000000 08000000 10000000"
                       "ffffffff 00000000 00000000 00000000 00000000 00000000 00000000 00000000"));
    // Each piece record is eight words: code, data offset, bytes per row, a zero word, x, y, width
    // and height. The offsets run 960, 1088, 1280, 1472, 1664, and the digits' x values 8, 16, 40,
    // 48 are 8 plus cells 0, 1, 4, 5 times 8.
    ASSERT_EQ(c.file.size(), 960u + 128 + 4 * 192);
    EXPECT_EQ(Slice(c.file, 960, 128), *c.pieces[0].Buffer);
    // Each digit piece gets its own copy of the strip in the file, though in memory the pieces
    // share one buffer.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Slice(c.file, 1088 + 192 * std::size_t(k), 192), *c.pieces[1].Buffer);
}

TEST_F(DateCompile, OneAreaThroughTheCompilerVertical)
{
    // Traced: x is the old y, 4; y is 128 - 8 - 64 = 56 (0x38); the width and height become 16 and
    // 64.
    const CompiledArea c = CompileThroughTheCompiler(true);
    // Turned on a screen 128 wide: x = y, y = 128 - x - width, width and height swapped.
    EXPECT_EQ(Slice(c.file, 512, 32), HexBytes("02000000 04000000 38000000 00000000"
                                               "00030000 10000000 40000000 00000000"));
    // Background: 64 columns of 4 bytes (256); the digit strip: ten turned cells, 160
    // pixels (20 bytes) a row, 8 rows (160 bytes).
    EXPECT_EQ(Slice(c.file, 768, 192),
              HexBytes("01000000 c0030000 04000000 00000000 04000000 38000000 10000000 40000000"
                       "14000000 c0040000 14000000 00000000 04000000 70000000 10000000 08000000"
                       "15000000 60050000 14000000 00000000 04000000 68000000 10000000 08000000"
                       "16000000 00060000 14000000 00000000 04000000 50000000 10000000 08000000"
                       "17000000 a0060000 14000000 00000000 04000000 48000000 10000000 08000000"
                       "ffffffff 00000000 00000000 00000000 00000000 00000000 00000000 00000000"));
    // The digit records use the same turn with width 8: y is 128 - 8 - 8 = 112 (0x70), then 104,
    // 80 and 72, and the offsets start at 960 + 256 = 1216 and step by 160.
    ASSERT_EQ(c.file.size(), 960u + 256 + 4 * 160);
    EXPECT_EQ(Slice(c.file, 960, 256), *c.pieces[0].Buffer);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Slice(c.file, 1216 + 160 * std::size_t(k), 160), *c.pieces[1].Buffer);
}

} // namespace
} // namespace korva
