/*
 * Checks how clock content is packed for the card: backgrounds packed into 32-pixel words per row
 * or per column depending on the screen, glyph strips rendered per strip kind with their sizes and
 * colour planes, and a piece list turned into card pieces. Packed bytes are compared with hex
 * written in card order, and strip sizes with widths and row counts worked out for each kind.
 */
#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/cardcontent.h"
#include "content/clock/clockpieces.h"
#include "platform/textcodec.h"

namespace korva {
namespace {

using clocktest::Hex;

// Wraps a byte vector in a QByteArray so packed output can be compared with what Hex returns.
QByteArray Bytes(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

// The first value grows with the number of colour planes and the second changes with orientation,
// as the plane counts and packing checked below bear out.
constexpr clockhost::Screen OneColourHorizontal{1, 1};
constexpr clockhost::Screen OneColourVertical{1, 2};
constexpr clockhost::Screen TwoColourHorizontal{2, 1};

TEST(ClockBackground, RowsArePaddedToThirtyTwoWithUnlitPixels)
{
    // A 40-pixel row needs two 32-pixel words, so each row packs to 8 bytes; pixel 33 falls in the
    // second word, one bit below its top bit.
    Bitmap drawing(40, 2, 0);
    drawing.SetPixel(0, 0, LedRed);
    drawing.SetPixel(33, 0, LedRed);
    drawing.SetPixel(39, 1, LedRed);
    std::int32_t bytesPerRow = 0;
    // bytesPerRow is filled in by PackBackground; it starts at zero so the check sees only the
    // written value.
    const auto packed = PackBackground(drawing, OneColourHorizontal, bytesPerRow);
    EXPECT_EQ(bytesPerRow, 8);
    // Pixels 40 to 63 of each row are padding and stay dark.
    EXPECT_EQ(Bytes(packed), Hex("00000080 00000040"
                                 "00000000 00000001"));
}

TEST(ClockBackground, VerticalScreensPackColumnsFromTheRight)
{
    // 20 pixels high: one group of 32 per column, pixels 20 to 31 unlit.
    Bitmap drawing(2, 20, 0);
    // On a vertical screen each line is a column, so its 20 pixels fit one word and bytesPerRow is
    // 4; the rightmost column is packed first.
    drawing.SetPixel(0, 0, LedRed);
    drawing.SetPixel(1, 19, LedRed);
    std::int32_t bytesPerRow = 0;
    const auto packed = PackBackground(drawing, OneColourVertical, bytesPerRow);
    EXPECT_EQ(bytesPerRow, 4);
    EXPECT_EQ(Bytes(packed), Hex("00100000"    // column 1: pixel 19 in bit 12
                                 "00000080")); // column 0: pixel 0 in bit 31
}

TEST(ClockBackground, TwoColourPlanesFollowRedAndGreen)
{
    Bitmap drawing(3, 1, 0);
    // Yellow lights both planes, red only the first and green only the second, which gives each
    // pixel a different pair of bits.
    drawing.SetPixel(0, 0, LedYellow);
    drawing.SetPixel(1, 0, LedRed);
    drawing.SetPixel(2, 0, LedGreen);
    std::int32_t bytesPerRow = 0;
    const auto packed = PackBackground(drawing, TwoColourHorizontal, bytesPerRow);
    // Three pixels fit one word per plane, so each plane is 4 bytes, the red plane ahead of the
    // green.
    EXPECT_EQ(bytesPerRow, 4);
    EXPECT_EQ(Bytes(packed), Hex("000000C0"    // red plane: yellow and red
                                 "000000A0")); // green plane: yellow and green
}

TEST(ClockStrips, TextsAndSizes)
{
    // 172 GBK bytes are 86 characters at two bytes each, which is where the lunar strip's 86
    // characters of 16 pixels come from.
    EXPECT_EQ(GbkLength(StripText(StripKind::LunarNames)), 172); // 43 cells of two characters
    EXPECT_EQ(StripText(StripKind::Weekdays), QStringLiteral("日一二三四五六"));

    struct Case {
        StripKind kind;
        clockhost::Screen screen;
        int width, rows;
    };
    // The expected Length is rows times width / 8, one plane of width / 8 bytes per row: for
    // weekdays, 128 / 8 = 16 bytes times 16 rows gives 256.
    const Case cases[] = {
        {StripKind::Digits, OneColourHorizontal, 96, 16},       // ten cells of 8, raised to 96
        {StripKind::Digits, OneColourVertical, 160, 8},         // ten turned cells of 16
        {StripKind::Weekdays, OneColourHorizontal, 128, 16},    // seven cells of 16
        {StripKind::LunarNames, OneColourHorizontal, 1376, 16}, // 86 characters of 16
        {StripKind::LunarNames, OneColourVertical, 1376, 32},   // 43 turned names, room for 86
        {StripKind::Temperature, OneColourHorizontal, 128, 16}, // thirteen cells of 8
    };
    for (const Case& c : cases) {
        // Rendered red on one-colour screens, so Length holds a single plane.
        const GlyphStrip strip = RenderClockStrip(c.kind, 16, LedRed, c.screen);
        ASSERT_TRUE(strip.Rendered()) << int(c.kind);
        EXPECT_EQ(strip.Width, c.width) << int(c.kind);
        EXPECT_EQ(strip.BytesPerRow(), c.width / 8);
        EXPECT_EQ(strip.Length, c.rows * c.width / 8) << int(c.kind);
    }
    // Heights of 0 and 1 leave the strip unrendered.
    EXPECT_FALSE(RenderClockStrip(StripKind::Digits, 0, LedRed, OneColourHorizontal).Rendered());
    EXPECT_FALSE(RenderClockStrip(StripKind::Digits, 1, LedRed, OneColourHorizontal).Rendered());
}

TEST(ClockStrips, ColoursSetTheirPlanes)
{
    struct Case {
        ColorRef colour;
        bool red, green;
    };
    // Each colour is rendered on a two-colour screen; a plane must be non-dark exactly when the
    // colour uses it.
    for (const Case c : {Case{LedYellow, true, true}, Case{LedRed, true, false}, Case{LedGreen, false, true}}) {
        const GlyphStrip strip = RenderClockStrip(StripKind::Digits, 16, c.colour, TwoColourHorizontal);
        // Each plane is the 96-wide, 16-row digit strip: 12 bytes per row times 16 rows is 192,
        // and two planes double it.
        ASSERT_EQ(strip.Length, 2 * 192);
        const std::vector<std::uint8_t>& b = *strip.Buffer;
        const std::vector<std::uint8_t> first(b.begin(), b.begin() + 192), second(b.begin() + 192, b.end());
        const std::vector<std::uint8_t> dark(192, 0);
        EXPECT_EQ(first != dark, c.red) << c.colour;
        EXPECT_EQ(second != dark, c.green) << c.colour;
        if (c.red && c.green) {
            // Yellow must draw the same glyphs in both planes.
            EXPECT_EQ(first, second);
        }
    }
}

TEST(ClockPieceList, CardPiecesCarryTheirOwnBytes)
{
    // All three pieces share this four-byte buffer; each card piece gets its own Data cut to the
    // piece's length.
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3, 4});
    ClockPieceList list;
    // Prepend puts code 1 at the front, so this piece becomes Pieces[1]; its third value comes
    // back as BytesPerRow and its fifth as X.
    list.Append({20, 0, 12, 0, 8, 2, 8, 16, shared, 4});
    // Pieces[2] checks that only the buffer's four bytes are kept.
    list.Append({21, 0, 12, 0, 16, 2, 8, 16, shared, 99}); // a length past the buffer is cut
    list.Prepend({1, 0, 4, 0, 0, 0, 32, 16, shared, 2});
    CardContent card;
    // ToCard writes the pieces in list order, the prepended one first.
    list.ToCard(card);
    ASSERT_EQ(card.Pieces.size(), 3u);
    EXPECT_EQ(card.Pieces[0].Code, 1);
    EXPECT_EQ(card.Pieces[0].Data, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(card.Pieces[1].X, 8);
    EXPECT_EQ(card.Pieces[1].BytesPerRow, 12);
    EXPECT_EQ(card.Pieces[2].Data.size(), 4u);
}

} // namespace
} // namespace korva
