#include <functional>
#include <climits>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/clock/dialcrol.h"
#include "platform/painter.h"
#include "shell/glyphstrip.h"

namespace korva {
namespace {

using clocktest::BerlinClock;
using clocktest::BerlinMs;
using clocktest::Hex;
using D = CDialCrol;

class Dial : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

int LitPixels(const Bitmap& b, ColorRef colour)
{
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            n += b.GetPixel(x, y) == colour;
    return n;
}

TEST_F(Dial, ConstructorDefaultsAndTheAddCommandsEmptyText)
{
    CDialCrol dial;
    EXPECT_EQ(dial.QuarterMarkRadius, 3);
    EXPECT_EQ(dial.HourMarkRadius, 2);
    EXPECT_EQ(dial.HourHandWidth, 8);
    EXPECT_EQ(dial.MinuteHandWidth, 6);
    EXPECT_EQ(dial.HourHandColor, 1);
    EXPECT_EQ(dial.TextFace, QStringLiteral("宋体"));
    EXPECT_EQ(dial.TextHeight, 12);
    EXPECT_EQ(dial.TextWeight, 200);
    EXPECT_EQ(dial.TextOn, 0);
    dial.Text = QStringLiteral("x");
    dial.SetAddDefaults();
    EXPECT_TRUE(dial.Text.isEmpty());
    EXPECT_EQ(D::NameSlot, 484);
    EXPECT_EQ(D::AddWidth, 64);
    EXPECT_EQ(D::AddHeight, 64);
}

TEST_F(Dial, TheFaceSitsAtTheCornerOrCentredAcrossTheLongerSide)
{
    struct Case {
        int w, h;
        std::int64_t m, r, offX, offY;
    };
    const Case cases[] = {
        {64, 64, 64, 32, 0, 0},  // square: no offset
        {100, 60, 60, 30, 20, 0}, // wide: centred across
        {60, 101, 60, 30, 0, 20}, // tall: centred down (41 / 2)
        {7, 7, 7, 3, 0, 0},       // odd: the radius truncates
    };
    for (const Case& c : cases) {
        const D::Face f = D::FaceIn(c.w, c.h);
        EXPECT_EQ(f.Diameter, c.m) << c.w << "x" << c.h;
        EXPECT_EQ(f.Radius, c.r);
        EXPECT_EQ(f.Offset, (Point64{c.offX, c.offY}));
    }
}

TEST_F(Dial, HandsAtTheirAnglesAndQuarters)
{
    DialLook look;
    struct Case {
        const char* what;
        D::HandShape shape;
        int degrees, quarter;
    };
    const Case cases[] = {
        {"0 s points up", D::SecondShape(32, 0), 0, 0},
        {"15 s", D::SecondShape(32, 15), 90, 0},
        {"16 s", D::SecondShape(32, 16), 96, 1},
        {"30 s", D::SecondShape(32, 30), 180, 1},
        {"31 s", D::SecondShape(32, 31), 186, 2},
        {"46 s", D::SecondShape(32, 46), 276, 3},
        {"45 min", D::MinuteShape(look, 32, 45), 270, 2},
        {"3:48 still quarter 0", D::HourShape(look, 32, 3, 48), 114, 0},
        {"4:00", D::HourShape(look, 32, 4, 0), 120, 1},
        {"15:11 as 3:00", D::HourShape(look, 32, 15, 11), 90, 0},
        {"9:59", D::HourShape(look, 32, 21, 59), 294, 2},
        {"10:12", D::HourShape(look, 32, 10, 12), 306, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shape.Degrees, c.degrees) << c.what;
        EXPECT_EQ(c.shape.Quarter, c.quarter) << c.what;
    }
}

TEST_F(Dial, HandLengthsFromTheRadius)
{
    DialLook look;
    look.HourHandWidth = 8;
    look.MinuteHandWidth = 6;
    struct Case {
        std::int64_t r;
        std::int64_t hourTail, minuteTail;
    };
    // The hour hand's tail is (R - 6) / 4, truncated toward zero: 0 for R 3 to 5, -1
    // for R 0 to 2; the formulas apply unchanged.
    const Case cases[] = {{32, 6, 8}, {6, 0, 2}, {5, 0, 1}, {3, 0, 1}, {2, -1, 1}, {0, -1, 0}};
    for (const Case& c : cases) {
        const D::HandShape hour = D::HourShape(look, c.r, 0, 0);
        const D::HandShape minute = D::MinuteShape(look, c.r, 0);
        EXPECT_EQ(hour.Tail, c.hourTail) << c.r;
        EXPECT_EQ(hour.Tip, 3 * c.hourTail) << c.r;
        EXPECT_EQ(hour.HalfWidth, 3);
        EXPECT_EQ(minute.Tail, c.minuteTail) << c.r;
        EXPECT_EQ(minute.HalfWidth, 2);
        EXPECT_EQ(D::SecondShape(c.r, 0).Tip, c.r - 2);
    }
}

TEST_F(Dial, HandPointsAlongTheHand)
{
    DialLook look;
    const D::Face f = D::FaceIn(84, 64); // offset (10, 0), R 32
    // 0 s: straight up to R - 2 from the top of the circle's centre.
    EXPECT_EQ(D::HandPoints(f, D::SecondShape(32, 0), 3.1415926), (std::vector<Point64>{{42, 2}}));
    // 3:00: the hour hand points right: tail 6 left, sides 3 up and down, tip 18
    // right; each coordinate truncated, and pi a little short of a right angle.
    EXPECT_EQ(D::HandPoints(f, D::HourShape(look, 32, 3, 0), 3.1415926),
              (std::vector<Point64>{{36, 32}, {41, 29}, {59, 31}, {42, 35}}));
}

TEST_F(Dial, FramesAndStrips)
{
    EXPECT_EQ(D::FramePosition(0), 1);
    EXPECT_EQ(D::FramePosition(58), 59);
    EXPECT_EQ(D::FramePosition(59), 0);
    EXPECT_EQ(D::StripWidth(32), 1952); // 61 groups of 32: a full group more
    EXPECT_EQ(D::StripWidth(48), 2912);
    EXPECT_EQ(D::StripWidth(33), 1984); // 1980 up to 1984
    EXPECT_EQ(D::HandColour(0), 0u);
    EXPECT_EQ(D::HandColour(1), LedRed);
    EXPECT_EQ(D::HandColour(2), LedGreen);
    EXPECT_EQ(D::HandColour(3), LedYellow);
    EXPECT_EQ(D::HandColour(7), 0u);
}

TEST_F(Dial, TheFaceHasItsMarksAndTheTextOnTop)
{
    DialLook look;
    look.QuarterMarkColor = 65280;
    const Bitmap face = D::RenderFace(look, 64, 64);
    // The 12 o'clock mark touches the top, the 9 o'clock mark the left edge.
    EXPECT_EQ(face.GetPixel(32, 0), LedGreen);
    EXPECT_EQ(face.GetPixel(0, 32), LedGreen);
    EXPECT_EQ(face.GetPixel(63, 32), LedGreen);
    EXPECT_EQ(face.GetPixel(32, 63), LedGreen);
    EXPECT_EQ(face.GetPixel(32, 32), 0u);
    // The 1 o'clock mark: on the circle, moved in by the quarter radius.
    EXPECT_EQ(face.GetPixel(int(32 + 32 * 0.5 - 3), int(32 - 32 * 0.8660254 + 3)), LedRed);
    EXPECT_EQ(LitPixels(face, LedGreen), LitPixels(D::RenderFace(look, 64, 64), LedGreen));

    look.TextOn = 1;
    look.Text = QStringLiteral("A");
    look.TextPos = QPoint(16, 16);
    look.TextColor = 65535;
    const Bitmap withText = D::RenderFace(look, 64, 64);
    EXPECT_GT(LitPixels(withText, LedYellow), 0);
}

TEST_F(Dial, HandsInTheirColoursAndColourZeroDrawsBlack)
{
    DialLook look;
    look.HourHandColor = 2;
    look.MinuteHandColor = 3;
    look.SecondHandColor = 1;
    const WallTime at{2024, 2, 29, 3, 0, 45, 4}; // hour right, minute and second up and left
    const Bitmap b = D::RenderAt(look, 64, 64, at);
    EXPECT_EQ(b.GetPixel(36, 32), LedGreen);  // the hour hand right of the centre
    EXPECT_EQ(b.GetPixel(32, 20), LedYellow); // the minute hand above it
    EXPECT_EQ(b.GetPixel(10, 32), LedRed);    // the second hand at 45 s, left
    // A hand without colour is drawn black, over what it covers.
    look.QuarterMarkRadius = 32;
    look.HourHandColor = 0;
    const Bitmap black = D::RenderAt(look, 64, 64, at);
    EXPECT_EQ(black.GetPixel(36, 32), 0u);
}

TEST_F(Dial, TheTextGoesToAQuarterOnlyWhenBothSidesChange)
{
    clocktest::ClockView v;
    const BerlinClock berlin(BerlinMs(2024, 2, 29, 3, 48, 0));
    CDialCrol dial;
    v.Attach(dial, QStringLiteral("Dial,1"), 8, 4, 64, 48);
    dial.Draw();
    EXPECT_EQ(dial.TextPos, QPoint(16, 12));
    EXPECT_EQ(dial.LastWidth, 64);
    EXPECT_EQ(dial.Diameter, 48);
    dial.TextPos = QPoint(3, 4);
    dial.Width = 80; // only the width
    dial.Draw();
    EXPECT_EQ(dial.TextPos, QPoint(3, 4));
    dial.Width = 64; // the width seen last, a new height: one side again
    dial.Height = 40;
    dial.Draw();
    EXPECT_EQ(dial.TextPos, QPoint(3, 4));
    dial.Width = 96;
    dial.Height = 32;
    dial.Draw();
    EXPECT_EQ(dial.TextPos, QPoint(24, 8));
    // Its size, reported as drawn: its block in the card data file (ClockCompile).
    EXPECT_GT(dial.DataSize, 0);
    EXPECT_EQ(dial.ReportedSize, dial.DataSize);
}

TEST_F(Dial, DrawShowsTheLocalTimeInsideTheBorder)
{
    clocktest::ClockView v;
    v.program->Origin = QPoint(16, 8);
    const BerlinClock berlin(BerlinMs(2024, 10, 27, 2, 30, 15)); // in the hour that repeats
    CDialCrol dial;
    v.Attach(dial, QStringLiteral("Dial,1"), 8, 4, 68, 68);
    dial.BorderOn = true;
    dial.BorderWidth = 2;
    dial.UpdatePosition();
    dial.Draw();
    const Bitmap expected = D::RenderAt(dial, 64, 64, WallTime{2024, 10, 27, 2, 30, 15, 0});
    const Bitmap& canvas = v.view.CanvasSurface();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(canvas.GetPixel(16 + 8 + 2 + x, 8 + 4 + 2 + y), expected.GetPixel(x, y)) << x << "," << y;
    EXPECT_FALSE(dial.FaceBitmap.IsNull());
    EXPECT_EQ(dial.FaceBitmap.Width(), 64);
}

// A repaint keeps the face it drew while the look and size stay; every change after
// a drawing (and the time) shows on the canvas as a fresh drawing does.
TEST_F(Dial, EveryChangeAfterADrawingShows)
{
    struct Change {
        const char* what;
        std::function<void(CDialCrol&, BerlinClock&)> make;
    };
    const Change changes[] = {
        {"nothing", [](CDialCrol&, BerlinClock&) {}},
        {"a minute later", [](CDialCrol&, BerlinClock& c) { c.clock->Advance(60 * 1000); }},
        {"a second later", [](CDialCrol&, BerlinClock& c) { c.clock->Advance(1000); }},
        {"quarter mark colour", [](CDialCrol& d, BerlinClock&) { d.QuarterMarkColor = LedGreen; }},
        {"hour mark radius", [](CDialCrol& d, BerlinClock&) { d.HourMarkRadius = 4; }},
        {"hand width", [](CDialCrol& d, BerlinClock&) { d.HourHandWidth = 12; }},
        {"text shown", [](CDialCrol& d, BerlinClock&) {
             d.Text = QStringLiteral("AB");
             d.TextOn = 1;
         }},
        {"size", [](CDialCrol& d, BerlinClock&) { d.Width = d.Height = 48; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        clocktest::ClockView v;
        BerlinClock berlin(BerlinMs(2024, 3, 5, 9, 41, 20));
        CDialCrol dial;
        v.Attach(dial, QStringLiteral("Dial,1"), 0, 0, 64, 64);
        dial.Draw();
        change.make(dial, berlin);
        Painter(v.view.CanvasSurface()).FillRect({0, 0, 64, 64}, RGBColor(255, 255, 255));
        dial.Draw();
        const InnerBox inner = InnerBoxOf(dial);
        const Bitmap expected = D::RenderAt(dial, inner.Width, inner.Height, CurrentLocalClock()->Now());
        const Bitmap& canvas = v.view.CanvasSurface();
        int differ = 0;
        for (int y = 0; y < inner.Height; ++y)
            for (int x = 0; x < inner.Width; ++x)
                differ += canvas.GetPixel(inner.X + x, inner.Y + y) != expected.GetPixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

// Once drawn, the dial covers its inner box by itself (the canvas need not clear it
// first) while its face and drawing stand for its look and size; a change that makes
// it draw its face anew, or pages let go, does not.
TEST_F(Dial, ADrawnDialCoversItsBox)
{
    struct Case {
        const char* what;
        bool drawn;
        std::function<void(CDialCrol&, BerlinClock&)> then;
        bool covers;
    };
    const Case cases[] = {
        {"never drawn", false, [](CDialCrol&, BerlinClock&) {}, false},
        {"drawn", true, [](CDialCrol&, BerlinClock&) {}, true},
        {"drawn, a second later", true, [](CDialCrol&, BerlinClock& c) { c.clock->Advance(1000); }, true},
        {"drawn, then another mark colour", true, [](CDialCrol& d, BerlinClock&) { d.HourMarkColor = LedGreen; },
         false},
        {"drawn, then both sides changed", true, [](CDialCrol& d, BerlinClock&) { d.Width = d.Height = 48; },
         false},
        {"drawn, then its pages let go", true, [](CDialCrol& d, BerlinClock&) { d.ReleasePages(); }, false},
        // Its face comes with it: the hands are drawn anew over a copy of it.
        {"a copy of a drawn dial", true, [](CDialCrol& d, BerlinClock&) { d = CDialCrol(d); }, true},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        clocktest::ClockView v;
        BerlinClock berlin(BerlinMs(2024, 3, 5, 9, 41, 20));
        CDialCrol dial;
        v.Attach(dial, QStringLiteral("Dial,1"), 0, 0, 64, 64);
        if (one.drawn)
            dial.Draw();
        one.then(dial, berlin);
        EXPECT_EQ(dial.DrawCoversBox(), one.covers);
    }
}

TEST_F(Dial, NothingInsideNothingDrawn)
{
    clocktest::ClockView v;
    CDialCrol dial;
    v.Attach(dial, QStringLiteral("Dial,1"), 0, 0, 4, 40);
    dial.BorderOn = true;
    dial.BorderWidth = 2;
    const Bitmap before = v.view.CanvasSurface();
    dial.Draw();
    EXPECT_TRUE(dial.FaceBitmap.IsNull());
    EXPECT_EQ(v.view.CanvasSurface().Image(), before.Image());
}

TEST_F(Dial, StoredExtremesNeitherOverflowNorEscapeTheDrawing)
{
    DialLook look;
    look.QuarterMarkRadius = INT_MAX;
    look.HourMarkRadius = INT_MIN;
    look.HourHandWidth = INT_MAX;
    look.MinuteHandWidth = INT_MIN;
    look.TextOn = 1;
    look.Text = QStringLiteral("x");
    look.TextPos = QPoint(INT_MAX, INT_MIN);
    const Bitmap b = D::RenderAt(look, 48, 32, WallTime{2024, 1, 1, 7, 35, 50, 1});
    ASSERT_EQ(b.Width(), 48);
    // The huge quarter marks cover the centre; the wide hands are cut to the drawing.
    EXPECT_NE(b.GetPixel(24, 16), 0u);

    CDialCrol dial;
    static_cast<DialLook&>(dial) = look;
    dial.Width = 48;
    dial.Height = 32;
    ASSERT_TRUE(dial.Compile({2, 2}));
    EXPECT_EQ(dial.Pieces.Size(), 4u);
}

TEST_F(Dial, EndOfAResizeKeepsItsPlaceInItsProgram)
{
    clocktest::ClockView v;
    v.view.LedParameters.LedWidth = 128;
    v.view.LedParameters.LedHeight = 64;
    v.program->Origin = QPoint(40, 16); // dragged away from the canvas origin
    CDialCrol dial;
    v.Attach(dial, QStringLiteral("Dial,1"), 8, 4, 200, 3);
    dial.ScreenPos = QPoint(30, 20); // where the left edge was dragged
    dial.Resizing = true;
    dial.EndResize(QStringLiteral("LSIZEWE"));
    EXPECT_FALSE(dial.Resizing);
    EXPECT_EQ(dial.ScreenPos, QPoint(48, 20));
    EXPECT_EQ(dial.ProgramPos, QPoint(8, 4));
    EXPECT_EQ(dial.Width, 128); // the screen width, no border taken off
    EXPECT_EQ(dial.Height, 3);  // a small height stays

    // A right edge keeps the canvas position; the border steps follow the new size.
    dial.BorderOn = true;
    v.view.SetProgramFolder(QStringLiteral(KORVA_TEST_DATA "/../.."));
    dial.BorderPicturePath = QStringLiteral("config\\frame\\one_color\\1.bmp");
    dial.BorderPictureName = QStringLiteral("1");
    dial.Height = 40;
    dial.ScreenPos = QPoint(1, 1);
    dial.EndResize(QStringLiteral("RSIZEWE"));
    EXPECT_EQ(dial.ScreenPos, QPoint(1, 1));
    EXPECT_TRUE(dial.CurrentFrameSteps());
}

TEST_F(Dial, RecordByHand)
{
    CDialCrol dial;
    dial.Key = QStringLiteral("Dial,2");
    dial.QuarterMarkRadius = 4;
    dial.QuarterMarkColor = 65280;
    dial.HourMarkColor = 65535;
    dial.HourHandWidth = 10;
    dial.Diameter = 60;
    dial.HourHandColor = 2;
    dial.MinuteHandColor = 3;
    dial.SecondHandColor = 0;
    dial.ZoneSign = 1;
    dial.ZoneHours = 8;
    dial.ZoneMinutes = -2;
    dial.TextHeight = 16;
    dial.TextOn = 5; // any set flag is written as 1
    dial.TextWeight = 800;
    dial.TextUnderline = 1;
    dial.TextPos = QPoint(16, -1);
    dial.Text = QStringLiteral("表盘");
    dial.TextColor = 255;
    dial.LastWidth = 64;
    dial.LastHeight = 60;

    CControlWindow base = dial;
    const QByteArray whole = clocktest::Store(dial);
    const QByteArray head = clocktest::Store(base);
    ASSERT_TRUE(whole.startsWith(head));
    EXPECT_EQ(whole.mid(head.size()),
              Hex("04000000 00ff0000 02000000 ffff0000"  // quarter marks, hour marks
                  " 0a000000 06000000 3c000000"           // hand widths, diameter
                  " 02000000 03000000 00000000"           // hand colours
                  " 0100 0800 feff"                       // time difference, 16 bits each
                  " 04 cbcecce5 10000000 01"              // face, height, text on
                  " 20030000 00 01"                       // weight, italic, underline
                  " 10000000 ffffffff"                    // text position
                  " 04 b1edc5cc ff000000"                 // text, colour
                  " 40000000 3c000000"));                 // last width and height

    CDialCrol back;
    clocktest::Load(back, whole);
    EXPECT_EQ(clocktest::Store(back), whole);
    EXPECT_EQ(back.ZoneMinutes, -2);
    EXPECT_EQ(back.TextOn, 1);
    EXPECT_EQ(back.TextPos, QPoint(16, -1));
    EXPECT_EQ(back.Text, QStringLiteral("表盘"));
    EXPECT_EQ(back.Key, QStringLiteral("Dial,2"));
    EXPECT_THROW(clocktest::Load(back, whole.left(whole.size() - 1)), ArchiveException);
}

} // namespace
} // namespace korva
