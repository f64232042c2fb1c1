// The dial, countdown and temperature areas through the real card data compiler,
// and the dial's hand strips read back.

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "content/areakind.h"
#include "clocktestkit.h"
#include "compiler/barledlayout.h"
#include "content/cardcontent.h"
#include "compiler/carddatacompiler.h"
#include "compiler/cardsources.h"
#include "compiler/posterledlayout.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "content/sensor/sensorcrol.h"

namespace korva {
namespace {

using clocktest::BerlinClock;
using clocktest::BerlinMs;
using CompiledBytes = clocktest::Bytes;
using clocktest::HexBytes;
using clocktest::Slice;

// Compiles single clock areas (countdown, temperature and dial) through the card data compiler and
// checks what it writes: the area entry at offset 512, the piece records from 768 and the pixel
// blocks after them, matched against the pieces each area produced. ClockSources sends the three
// kinds to their own CompileCard, and CompileOne wraps one such compile in a test program and
// hands back the file and pieces. Frame and Lit turn a dial's packed hand strip and a rendered
// face into grids of lit pixels that can be compared. The last test draws each kind in its case
// list on both screen types and checks its reported size against its block in the file.
class ClockCompile : public ::testing::Test {
protected:
    // Every test starts from the built-in UI texts, so any text looked up while compiling or
    // drawing is the same in each test.
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

// The compiler with the three kinds' own compile.
class ClockSources : public CardSources {
public:
    // Picks the compile by area kind. The three clock kinds write their message into the member
    // error, while every other kind goes through the base class and reports through reason.
    bool CompileArea(int kind, CControlWindow& area, CardContent& out, QString* reason) override
    {
        switch (kind) {
        case KindDial:
            return CDialCrol::CompileCard(area, out, &error);
        case KindCipherTime:
            return CCipherTimeCrol::CompileCard(area, out, &error);
        case KindTemperature:
            return CZqCrol::CompileCard(area, out, &error);
        default:
            // Kinds other than the three clock ones keep the base compiler's behaviour.
            return CardSources::CompileArea(kind, area, out, reason);
        }
    }
    // Holds the message left by the last clock-kind CompileCard that set one.
    QString error;
};

// One area of a kind compiled through the card data compiler with the three kinds'
// own compile; its pieces in *pieces.
template <typename T>
CompiledBytes CompileOne(int kind, const QString& key, int w, int h, bool vertical, void (*set)(T&), ClockPieceList* pieces)
{
    // A fresh ClockSources for each call, so no error text carries over between compiles.
    ClockSources sources;
    // set runs on the new area before it is compiled and is the only way a test configures it.
    clocktest::CompiledArea c = clocktest::CompileInProgram<T>(kind, key, w, h, vertical, sources, set);
    *pieces = std::move(c.pieces);
    return std::move(c.file);
}

// Empty text and style 0, counting down to midnight at the start of 1 March 2024. The target
// record checked below is built from this date.
void CountdownToMidnight(CCipherTimeCrol& c)
{
    c.Text.clear();
    c.Style = 0;
    c.Target = OleDateTime(2024, 3, 1, 0, 0, 0);
}

TEST_F(ClockCompile, CountdownHorizontal)
{
    ClockPieceList pieces;
    const CompiledBytes file =
        CompileOne<CCipherTimeCrol>(KindCipherTime, QStringLiteral("CipherTime,1"), 64, 16, false, CountdownToMidnight, &pieces);
    // Area entry: x 8, y 4, then 0x300 = 768 (the offset where this area's records start), then
    // width 0x40 = 64 and height 0x10 = 16.
    EXPECT_EQ(Slice(file, 512, 32), HexBytes("02000000 08000000 04000000 00000000"
                                             "00030000 40000000 10000000 00000000"));
    // Four pieces and the end record, data from 768 + 160: the background (128
    // bytes), then the digit strip (12 bytes a row, 192) twice. The target's record
    // carries the target: day, month, year low and high, second, minute, hour.
    EXPECT_EQ(Slice(file, 768, 160),
              HexBytes("01000000 a0030000 08000000 00000000 08000000 04000000 40000000 10000000"
                       "02000000 01031814 000000 000000000000000000000000000000000000000000"
                       "36000000 20040000 0c000000 00000000 08000000 04000000 08000000 10000000"
                       "37000000 e0040000 0c000000 00000000 10000000 04000000 08000000 10000000"
                       "ffffffff 00000000 00000000 00000000 00000000 00000000 00000000 00000000"));
    // Five 32-byte records end at 768 + 160 = 928, so the file is 928 + 128 + 384 = 1440 bytes.
    ASSERT_EQ(file.size(), 928u + 128 + 2 * 192);
    // pieces[1] is the target record, whose data sits inside its record (0x18 = 24 and 0x14 = 20
    // are the year's two halves), so it has no block. Each digit record (0x36, 0x37) points at its
    // own copy of pieces[2].
    EXPECT_EQ(Slice(file, 928, 128), *pieces[0].Buffer);
    // The first digit block follows the background: 928 + 128 = 1056 (0x420).
    EXPECT_EQ(Slice(file, 1056, 192), *pieces[2].Buffer);
    // The second copy follows the first: 1056 + 192 = 1248 (0x4e0).
    EXPECT_EQ(Slice(file, 1248, 192), *pieces[2].Buffer);
}

TEST_F(ClockCompile, CountdownVertical)
{
    ClockPieceList pieces;
    const CompiledBytes file =
        CompileOne<CCipherTimeCrol>(KindCipherTime, QStringLiteral("CipherTime,1"), 64, 16, true, CountdownToMidnight, &pieces);
    // Turned on a screen 128 wide: x = y, y = 128 - x - width, width and height swapped.
    EXPECT_EQ(Slice(file, 512, 32), HexBytes("02000000 04000000 38000000 00000000"
                                             "00030000 10000000 40000000 00000000"));
    // Background: 64 columns of 4 bytes (256); strip: ten turned cells of 16, 20
    // bytes a row, 8 rows (160).
    EXPECT_EQ(Slice(file, 768, 160),
              HexBytes("01000000 a0030000 04000000 00000000 04000000 38000000 10000000 40000000"
                       "02000000 01031814 000000 000000000000000000000000000000000000000000"
                       "36000000 a0040000 14000000 00000000 04000000 70000000 10000000 08000000"
                       "37000000 40050000 14000000 00000000 04000000 68000000 10000000 08000000"
                       "ffffffff 00000000 00000000 00000000 00000000 00000000 00000000 00000000"));
    // The two digits at x 8 and 16 become y = 128 − 8 − 8 = 112 (0x70) and 128 − 16 − 8 = 104
    // (0x68). Their blocks sit at 928 + 256 = 1184 and 1184 + 160 = 1344, making the file 1504
    // bytes.
    ASSERT_EQ(file.size(), 928u + 256 + 2 * 160);
    EXPECT_EQ(Slice(file, 928, 256), *pieces[0].Buffer);
    EXPECT_EQ(Slice(file, 1184, 160), *pieces[2].Buffer);
}

// Clears the text and uses format 3, which gives the three digit cells (records 0x40 to 0x42)
// checked below.
void PlainTemperature(CZqCrol& t)
{
    t.Text.clear();
    t.Format = 3;
}

TEST_F(ClockCompile, TemperatureHorizontal)
{
    ClockPieceList pieces;
    const CompiledBytes file =
        CompileOne<CZqCrol>(KindTemperature, QStringLiteral("Temperature,1"), 64, 16, false, PlainTemperature, &pieces);
    EXPECT_EQ(Slice(file, 512, 32), HexBytes("02000000 08000000 04000000 00000000"
                                             "00030000 40000000 10000000 00000000"));
    // The background (128 bytes), then the strip "0123456789 +-": 13 cells of 8, up
    // to 128 pixels, 16 bytes a row (256), three times.
    EXPECT_EQ(Slice(file, 768, 160),
              HexBytes("01000000 a0030000 08000000 00000000 08000000 04000000 40000000 10000000"
                       "40000000 20040000 10000000 00000000 08000000 04000000 08000000 10000000"
                       "41000000 20050000 10000000 00000000 10000000 04000000 08000000 10000000"
                       "42000000 20060000 10000000 00000000 18000000 04000000 08000000 10000000"
                       "ffffffff 00000000 00000000 00000000 00000000 00000000 00000000 00000000"));
    // 104 pixels of cells round up to a 128-pixel row: 16 bytes × 16 rows = 256 per cell, at 1056,
    // 1312 and 1568.
    ASSERT_EQ(file.size(), 928u + 128 + 3 * 256);
    EXPECT_EQ(Slice(file, 928, 128), *pieces[0].Buffer);
    // Each of the three cells at x 8, 16 and 24 gets its own full copy of the one strip in
    // pieces[1].
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Slice(file, 1056 + 256 * std::size_t(k), 256), *pieces[1].Buffer);
}

// Leaves the dial at its defaults; only the size passed to CompileOne matters here.
void SmallDial(CDialCrol&) {}

TEST_F(ClockCompile, DialHorizontalEndsWithTheEndRecord)
{
    ClockPieceList pieces;
    const CompiledBytes file = CompileOne<CDialCrol>(KindDial, QStringLiteral("Dial,1"), 32, 32, false, SmallDial, &pieces);
    // Leading word 3 here against 2 for the countdown and temperature entries; the other fields
    // are laid out as in those entries.
    EXPECT_EQ(Slice(file, 512, 32), HexBytes("03000000 08000000 04000000 00000000"
                                             "00030000 20000000 20000000 00000000"));
    // The dial record without data, then three strips of 60 frames of 32: 1952
    // pixels, 244 bytes a row, 32 rows (7808 bytes each).
    EXPECT_EQ(Slice(file, 768, 160),
              HexBytes("00000000 a0030000 00000000 00000000 08000000 04000000 20000000 20000000"
                       "01000000 a0030000 f4000000 00000000 08000000 04000000 20000000 20000000"
                       "02000000 20220000 f4000000 00000000 08000000 04000000 20000000 20000000"
                       "03000000 a0400000 f4000000 00000000 08000000 04000000 20000000 20000000"
                       "ffffffff 00000000 00000000 00000000 00000000 00000000 00000000 00000000"));
    // Record 0 has bytes per row 0 and shares record 1's offset 928, so it adds no block. The
    // strips start at 928, 8736 (0x2220) and 16544 (0x40a0), each 7808 bytes on from the last.
    ASSERT_EQ(file.size(), 928u + 3 * 7808);
    // Strip k's block matches pieces[k + 1]; pieces[0] is the dial record without data.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Slice(file, 928 + 7808 * std::size_t(k), 7808), *pieces[1 + std::size_t(k)].Buffer);
}

TEST_F(ClockCompile, DialVerticalHasNoEndRecord)
{
    ClockPieceList pieces;
    const CompiledBytes file = CompileOne<CDialCrol>(KindDial, QStringLiteral("Dial,1"), 32, 32, true, SmallDial, &pieces);
    // Turned on the 128-wide screen: y = 128 − 8 − 32 = 88 (0x58). The square area keeps 32 × 32.
    EXPECT_EQ(Slice(file, 512, 32), HexBytes("03000000 04000000 58000000 00000000"
                                             "00030000 20000000 20000000 00000000"));
    // Only four records (128 bytes), so data starts at 768 + 128 = 896 (0x380). All offsets are 32
    // lower than in the horizontal file.
    EXPECT_EQ(Slice(file, 768, 128),
              HexBytes("00000000 80030000 00000000 00000000 04000000 58000000 20000000 20000000"
                       "01000000 80030000 f4000000 00000000 04000000 58000000 20000000 20000000"
                       "02000000 00220000 f4000000 00000000 04000000 58000000 20000000 20000000"
                       "03000000 80400000 f4000000 00000000 04000000 58000000 20000000 20000000"));
    // 896 + 3 × 7808 = 24320 bytes. Only the first strip's copy is compared.
    ASSERT_EQ(file.size(), 896u + 3 * 7808);
    EXPECT_EQ(Slice(file, 896, 7808), *pieces[1].Buffer);
}

// One frame of a hand strip back into upright pixels.
clocktest::Pixels Frame(const TextWndPro& strip, int k, int w, int h, bool vertical, int plane = 0)
{
    // One byte per upright pixel, 1 when the packed bit is set.
    clocktest::Pixels p{w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h))};
    // A turned strip stores the area's width as its rows.
    const int rows = vertical ? w : h;
    // Planes are stored one after another, each rows × BytesPerRow bytes, so plane p starts p
    // times that far in.
    const std::uint8_t* base = strip.Buffer->data() + std::size_t(plane) * std::size_t(rows) * std::size_t(strip.BytesPerRow);
    // f is one frame's width along the strip: the upright height when turned, otherwise the width.
    const int f = vertical ? h : w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Turned, upright column x comes from strip row w − 1 − x and upright row y from
            // column y of the frame. For w = 40, pixel (0, 0) of frame k reads row 39, column 32k.
            const int row = vertical ? w - 1 - x : y;
            const int column = k * f + (vertical ? y : x);
            p.Lit[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                clocktest::PackedBit(base + std::size_t(row) * std::size_t(strip.BytesPerRow), column);
        }
    return p;
}

// Marks a pixel lit when the chosen channel is strictly above threshold. The channel is the low
// byte (red, per the test's comment on RGBColor(10, 0, 0)) or, with green, the next byte.
clocktest::Pixels Lit(const Bitmap& b, int threshold, bool green = false)
{
    clocktest::Pixels p{b.Width(), b.Height(), std::vector<std::uint8_t>(std::size_t(b.Width()) * std::size_t(b.Height()))};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const ColorRef c = b.GetPixel(x, y);
            p.Lit[std::size_t(y) * std::size_t(b.Width()) + std::size_t(x)] = int(green ? (c >> 8) & 0xFF : c & 0xFF) > threshold;
        }
    return p;
}

TEST_F(ClockCompile, DialFramesShowTheNextPositionAndNothingPastTheLastFrame)
{
    // The same checks run for both orientations; only the strip's row and frame geometry differ.
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        CDialCrol dial;
        dial.ProgramPos = QPoint(0, 0);
        dial.Width = 40;
        dial.Height = 32;
        dial.HourMarkColor = RGBColor(10, 0, 0); // lit above 5, unlike a background's 17
        ASSERT_TRUE(dial.Compile({2, vertical ? 2 : 1}));
        ASSERT_EQ(dial.Pieces.Size(), 4u);
        // f and rows give the frame width and row count of the stored strip, swapped when turned.
        const int f = vertical ? 32 : 40;
        const int rows = vertical ? 40 : 32;
        const TextWndPro& second = dial.Pieces[3];
        // Each stored row is StripWidth(f) bits packed eight to a byte.
        EXPECT_EQ(second.BytesPerRow, int(CDialCrol::StripWidth(f) / 8));
        EXPECT_EQ(second.Length, 2 * rows * second.BytesPerRow); // two planes
        EXPECT_EQ(second.Width, 40);                              // not swapped
        EXPECT_EQ(second.Height, 32);
        // The face alone, rendered once for both orientations and every frame, to find the
        // hour-mark pixels.
        const Bitmap face = CDialCrol::RenderFace(dial, 40, 32);
        // Checks the first frame, the last and two in between.
        for (int k : {0, 14, 29, 59}) {
            // The hand alone at position (k + 1) mod 60 on the face, as Compile draws it.
            const CDialCrol::Face geometry = CDialCrol::FaceIn(40, 32);
            const auto shape = CDialCrol::SecondShape(geometry.Radius, CDialCrol::FramePosition(k));
            // Element 0 of the hand's points is the far end tested below.
            const auto end = CDialCrol::HandPoints(geometry, shape, 3.1415926)[0];
            const clocktest::Pixels frame = Frame(second, k, 40, 32, vertical);
            // The face is in every frame, its hour marks lit at red 10.
            const clocktest::Pixels marks = Lit(face, 5);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 40; ++x)
                    if (marks.At(x, y)) {
                        // ASSERT stops at the first missing mark and reports the frame and pixel.
                        ASSERT_TRUE(frame.At(x, y)) << k << ": " << x << "," << y;
                    }
            // The hand's far end is lit (drawn from there in the second half of the minute).
            if (shape.Degrees > 180) {
                EXPECT_TRUE(frame.At(int(end.x), int(end.y))) << k;
            }
        }
        // Frame 59 shows position 0: straight up from the centre.
        const clocktest::Pixels last = Frame(second, 59, 40, 32, vertical);
        // (20, 5) is straight above the centre column 20 of the 40 × 32 area. (25, 16), right of
        // centre at mid height, must stay dark.
        EXPECT_TRUE(last.At(20, 5));
        EXPECT_FALSE(last.At(25, 16));
        // Nothing past 60 frames.
        const std::uint8_t* data = second.Buffer->data();
        // Every row of both planes is clear from column 60 × f up to StripWidth(f). The row index
        // plane × rows + row follows the same plane layout Frame reads.
        for (int plane = 0; plane < 2; ++plane)
            for (int row = 0; row < rows; ++row)
                for (std::int64_t x = 60 * f; x < CDialCrol::StripWidth(f); ++x)
                    ASSERT_FALSE(clocktest::PackedBit(data + std::size_t(plane * rows + row) * std::size_t(second.BytesPerRow), int(x)));
    }
}

TEST_F(ClockCompile, DialWithNothingInsideKeepsItsFourPiecesWithoutData)
{
    CDialCrol dial;
    dial.ProgramPos = QPoint(16, 8);
    dial.Width = 4;
    dial.Height = 40;
    // A 4-wide area with a 2-wide border leaves no width inside, yet Compile still succeeds.
    dial.BorderOn = true;
    dial.BorderWidth = 2;
    ASSERT_TRUE(dial.Compile({1, 1}));
    ASSERT_EQ(dial.Pieces.Size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The four pieces keep codes 0 to 3 with no data, placed inside the border at 16 + 2 and 8
        // + 2, zero wide.
        EXPECT_EQ(dial.Pieces[i].Code, int(i));
        EXPECT_EQ(dial.Pieces[i].Length, 0);
        EXPECT_EQ(dial.Pieces[i].X, 18);
        EXPECT_EQ(dial.Pieces[i].Y, 10);
        EXPECT_EQ(dial.Pieces[i].Width, 0);
    }
}

TEST_F(ClockCompile, DialStripsTooLargeToMakeFailWithAMessage)
{
    CDialCrol dial;
    // One strip row alone would be 60 × 30000 bits = 225000 bytes, and 30000 rows make over 6.7 GB
    // per strip.
    dial.Width = 30000;
    dial.Height = 30000;
    QString error;
    EXPECT_FALSE(dial.Compile({1, 1}, &error));
    // A failed compile leaves no pieces behind.
    EXPECT_TRUE(dial.Pieces.Empty());
    EXPECT_FALSE(error.isEmpty());
    CardContent out;
    // CompileCard on the same area also fails, reusing error, and adds nothing to out.
    EXPECT_FALSE(CDialCrol::CompileCard(dial, out, &error));
    EXPECT_TRUE(out.Pieces.empty());
}


// The size every clock kind and placeholder reports when it is drawn is the block the
// card data file gives it: from the offset its area entry names to the file's end,
// on either screen orientation in one and two colours.
TEST_F(ClockCompile, EachKindsSizeIsItsBlockInTheCardFile)
{
    // One area to draw: its kind, its program key, its size, and a factory for a freshly
    // configured area.
    struct Case {
        const char* what;
        int kind;
        const char* key;
        int width;
        int height;
        std::function<std::unique_ptr<CControlWindow>()> make;
    };
    // Turns a setter into a factory for a configured CDateCrol.
    const auto date = [](const std::function<void(CDateCrol&)>& set) {
        // set is captured by value, so the factory stays valid after the temporary std::function
        // it was passed as is gone.
        return [set] {
            auto d = std::make_unique<CDateCrol>();
            set(*d);
            return std::unique_ptr<CControlWindow>(std::move(d));
        };
    };
    const Case cases[] = {
        {"date", KindDate, "Date,1", 112, 32, date([](CDateCrol&) {})},
        {"date, every element, lunar names", KindDate, "Date,1", 112, 32,
         date([](CDateCrol& d) {
             d.WeekdayShown = 2;
             d.TimeShown = 3;
             d.LunarShown = 4;
             d.LunarFormat = 8;
             d.TimeHeight = 24;
         })},
        {"date, one a line, lunar digits", KindDate, "Date,1", 64, 48,
         date([](CDateCrol& d) {
             d.DisplayMode = 1;
             d.LunarShown = 4;
             d.LunarFormat = 5;
             d.DateFormat = 3;
         })},
        {"date showing nothing", KindDate, "Date,1", 64, 16,
         date([](CDateCrol& d) {
             d.Text.clear();
             d.DateShown = 0;
         })},
        {"dial", KindDial, "Dial,1", 32, 32, [] { return std::unique_ptr<CControlWindow>(std::make_unique<CDialCrol>()); }},
        {"dial without room", KindDial, "Dial,1", 8, 8,
         [] {
             auto d = std::make_unique<CDialCrol>();
             d->BorderOn = true;
             d->BorderWidth = 4;
             return std::unique_ptr<CControlWindow>(std::move(d));
         }},
        {"countdown", KindCipherTime, "CipherTime,1", 112, 16,
         [] {
             auto c = std::make_unique<CCipherTimeCrol>();
             c->Style = 6;
             c->Target = OleDateTime(2024, 3, 1, 0, 0, 0);
             return std::unique_ptr<CControlWindow>(std::move(c));
         }},
        {"temperature", KindTemperature, "Temperature,1", 64, 16,
         [] {
             auto t = std::make_unique<CZqCrol>();
             t->Format = 0;
             return std::unique_ptr<CControlWindow>(std::move(t));
         }},
        {"humidity", KindHumidity, "Humidity,1", 64, 16,
         [] { return std::unique_ptr<CControlWindow>(std::make_unique<CHumidityCrol>()); }},
    };
    // Nine cases × two orientations × one and two colours make 36 compiles.
    for (const Case& c : cases)
        for (const bool vertical : {false, true})
            for (const int colour : {1, 2}) {
                SCOPED_TRACE(testing::Message() << c.what << (vertical ? ", vertical" : ", horizontal") << ", "
                                                << colour << " colour(s)");
                clocktest::ClockView v;
                // Turned screens use the bar layout and upright ones the poster layout, both 128 ×
                // 64.
                v.view.LedParameters.LedType = vertical ? BarLed : PosterLed;
                v.view.LedParameters.Color = colour;
                v.view.LedParameters.LedWidth = 128;
                v.view.LedParameters.LedHeight = 64;
                // One second before the countdown case's target, held until the end of this
                // iteration.
                const BerlinClock berlin(BerlinMs(2024, 2, 29, 23, 59, 59));
                std::unique_ptr<CControlWindow> owned = c.make();
                // Every case sits at x 8, y 4, the same place the entries above show.
                v.Attach(*owned, QString::fromLatin1(c.key), 8, 4, c.width, c.height);
                // The view takes ownership of the area; area refers to the kept object from here
                // on.
                CControlWindow& area = v.Keep(c.kind, std::move(owned));
                auto& slot = v.view.AreaSlot(c.kind);
                slot.HighestIndex = 0;
                slot.RunningNumber = 1;
                // The draw fills in the DataSize and ReportedSize checked at the end.
                area.Draw();

                // Built once and shared by every iteration.
                static const PosterLedLayout poster;
                static const BarLedLayout bar;
                // The plain CardSources, so each kind compiles through the base path rather than
                // ClockSources.
                CardSources sources;
                // The cast gives the conditional one common type, since the two layouts are
                // different classes.
                CardDataCompiler compiler(v.view, vertical ? static_cast<const CardLayout&>(bar) : poster, sources);
                CompiledBytes file;
                QString error;
                ASSERT_TRUE(compiler.Build(file, &error)) << error.toStdString();
                // Bytes 528 to 531 are the area entry's block offset (0x300 in the files above).
                const CompiledBytes at = Slice(file, 512 + 16, 4);
                ASSERT_EQ(at.size(), 4u);
                // Little-endian: bytes 00 03 00 00 give 0x300 = 768.
                const std::size_t block = std::size_t(at[0]) | std::size_t(at[1]) << 8 | std::size_t(at[2]) << 16 |
                                          std::size_t(at[3]) << 24;
                // An offset at or past the end would make the size subtraction below meaningless.
                ASSERT_LT(block, file.size());
                // Each case's block runs from its offset to the end of the file, because the file
                // holds only this one area.
                EXPECT_EQ(std::size_t(area.DataSize), file.size() - block);
                // The size the area reports must equal the size it computed.
                EXPECT_EQ(area.ReportedSize, area.DataSize);
            }
}

} // namespace
} // namespace korva
