/*
 * Exercises the border machinery: test pictures are built as 24-bit BMP bytes, written under a
 * temporary program folder's config/frame/<colour class> tree, and handed to a CControlWindow area
 * or its CLEDView program. BuildFrameBitmaps turns the picture into one rendered Bitmap per
 * animation step, CompileFrame packs those steps into BorderData, and DrawFrameStep paints a
 * step's bands through a Painter, so the tests build (through Use) before they render, compile or
 * draw. Further suites cover how stored picture paths are resolved, the FramePicker lists and
 * previews, loading from files that are not regular, and the pictures shipped with the program.
 */
#include <limits>
#include <set>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/nonregularfiles.h"

#include "canvas/korvaview.h"
#include "platform/painter.h"
#include "shell/controlwindow.h"
#include "shell/framepicture.h"
#include "shell/ledview.h"

using namespace korva;

namespace {

// Short names so picture tables read as grids; K is black, the colour expected wherever no band is
// drawn.
constexpr ColorRef R = LedRed, G = LedGreen, Y = LedYellow, K = 0;

// A 24-bit Windows bitmap written byte by byte: file header, info header, rows
// bottom-up in blue-green-red order, each padded to 4 bytes.
QByteArray BmpBytes(const std::vector<std::vector<ColorRef>>& rows)
{
    // Height comes from the row count and width from the first row, so rows must be non-empty and
    // all of one length.
    const int h = int(rows.size());
    const int w = int(rows[0].size());
    // Each row is padded up to a multiple of 4 bytes; for w = 5, 15 colour bytes become (15 + 3) &
    // ~3 = 16.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray out;
    // Little-endian writers, as BMP stores its header fields low byte first.
    auto u16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto u32 = [&](int v) { u16(v & 0xFFFF); u16((v >> 16) & 0xFFFF); };
    out.append("BM");
    // File size: 54 header bytes (14 for the file header, 40 for the info header) plus the padded
    // rows.
    u32(54 + stride * h);
    // The two reserved 16-bit fields, written as one zero word; the next field is the offset of
    // the pixel data, right after the headers.
    u32(0);
    u32(54);
    u32(40);
    u32(w);
    // A positive height means rows are stored bottom-up, which is why the loop below starts at h -
    // 1.
    u32(h);
    // One plane, 24 bits a pixel, no compression, then the pixel data size.
    u16(1);
    u16(24);
    u32(0);
    u32(stride * h);
    // Horizontal and vertical resolution in pixels per metre, then zero palette counts, since
    // 24-bit pictures have no palette.
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = h - 1; y >= 0; --y) {
        for (ColorRef c : rows[std::size_t(y)])
            out.append(char(BlueOf(c))).append(char(GreenOf(c))).append(char(RedOf(c)));
        // Pad bytes bring the row up to stride.
        out.append(QByteArray(stride - w * 3, '\0'));
    }
    return out;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    // mkpath creates the config/frame/<class> folders the first time a picture goes into one.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // ASSERT in a void helper only leaves this function; the test is still marked failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // QFile flushes and closes when f goes out of scope.
    f.write(bytes);
}

// A picture whose pixels are all different, so a band that shows the wrong pixel of
// the wrong picture cannot pass.
std::vector<std::vector<ColorRef>> Distinct(int w, int h)
{
    std::vector<std::vector<ColorRef>> rows(static_cast<std::size_t>(h), std::vector<ColorRef>(static_cast<std::size_t>(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[std::size_t(y)][std::size_t(x)] = RGBColor(20 + 10 * x, 30 + 40 * y, 99);
    return rows;
}

std::vector<std::vector<ColorRef>> Filled(int w, int h, ColorRef c)
{
    return std::vector<std::vector<ColorRef>>(static_cast<std::size_t>(h), std::vector<ColorRef>(static_cast<std::size_t>(w), c));
}

QString Hex(const std::vector<std::uint8_t>& bytes)
{
    // toHex(' ') gives lower-case two-digit pairs separated by spaces, the form the expected
    // strings use.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex(' '));
}

// A remainder that is never negative for m > 0, so shifts either way wrap into 0..m-1; Mod(-3, 16)
// is 13.
int Mod(int v, int m) { return ((v % m) + m) % m; }

// A view whose program folder is a temporary folder with border pictures in it, and
// one program holding one area.
class Border : public ::testing::Test {
protected:
    // The 64 x 32 area sits inside a 128 x 64 LED screen and belongs to program, whose View points
    // at view; the colour class set here is also the folder Picture writes into by default.
    void SetUp() override
    {
        view.SetProgramFolder(dir.path());
        view.LedParameters.LedWidth = 128;
        view.LedParameters.LedHeight = 64;
        program.View = &view;
        area.Width = 64;
        area.Height = 32;
        area.ProgramPos = QPoint(10, 8);
        area.SetProgram(&program);
        area.BorderOn = true;
        area.BorderColourClass = QStringLiteral("muliti_color");
    }
    QString Picture(const QString& name, const std::vector<std::vector<ColorRef>>& rows,
                    const QString& colourClass = QStringLiteral("muliti_color"))
    {
        // Pictures go to <program folder>/config/frame/<colour class>/<name>, the layout path
        // resolution accepts.
        const QString path = dir.path() + QStringLiteral("/config/frame/") + colourClass + QLatin1Char('/') + name;
        WriteFile(path, BmpBytes(rows));
        return path;
    }
    // Setting path and effect changes nothing by itself; BuildFrameBitmaps must run before
    // FrameStepCount, Step or CompileFrame see the new border.
    void Use(const QString& path, int effect)
    {
        area.BorderPicturePath = path;
        area.BorderEffect = effect;
        area.BuildFrameBitmaps();
    }
    // Reads straight through CurrentFrameSteps(), so callers build a border that has steps first.
    Bitmap Step(int s) const { return area.CurrentFrameSteps()->Render(s); }

    // Declared before view, program and area so it is built first and destroyed last; area points
    // at program and program at view, and reverse destruction keeps each pointee alive while its
    // user goes.
    QTemporaryDir dir;
    CKORVAView view;
    CLEDView program;
    CControlWindow area;
};

// --- step counts and bands ---

TEST_F(Border, StepCountsFollowTheEffect)
{
    // A 16 x 4 picture: its width sets the step count of the moving effects, its height the border
    // width.
    const QString path = Picture(QStringLiteral("a.bmp"), Distinct(16, 4));
    struct Case {
        int effect;
        int steps;
    } cases[] = {{0, 1}, {1, 16}, {2, 16}, {3, 2}, {4, 32}, {5, 32}, {6, 1}, {-1, 1}};
    for (const auto& c : cases) {
        // Reset to 1 before each build to show that the build replaces it with the picture height,
        // 4.
        area.BorderWidth = 1;
        Use(path, c.effect);
        EXPECT_EQ(area.FrameStepCount(), c.steps) << "effect " << c.effect;
        EXPECT_EQ(int(area.BorderSteps.size()), c.steps) << "effect " << c.effect;
        EXPECT_EQ(area.BorderWidth, 4);
    }
}

// Step 0 of the fixed border, pixel by pixel from the picture P (16 x 4): the top
// band shows P, the bottom P turned half, the left P turned anticlockwise, the right
// P turned clockwise, the side bands over the corners.
TEST_F(Border, FixedBorderShowsThePictureTurnedForEachEdge)
{
    const auto P = Distinct(16, 4);
    Use(Picture(QStringLiteral("a.bmp"), P), 0);
    const Bitmap s = Step(0);
    auto p = [&](int x, int y) { return P[std::size_t(y)][std::size_t(x)]; };
    // Side bands are tested first so their values win at the four corners; top and bottom repeat
    // the picture every 16 pixels from x = 0, the sides every 16 from y = 0.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            ColorRef want = K;
            // Right band: column x - 60 shows picture row 3 - (x - 60) and y walks along the
            // picture, so (61, 5) is p(5, 2); the left band reads backwards, so (2, 5) is p(10,
            // 2).
            if (x >= 60)
                want = p(y % 16, 3 - (x - 60));
            else if (x < 4)
                want = p(15 - y % 16, x);
            else if (y >= 28)
                want = p(15 - x % 16, 3 - (y - 28));
            else if (y < 4)
                want = p(x % 16, y);
            // ASSERT stops at the first wrong pixel instead of reporting thousands.
            ASSERT_EQ(s.GetPixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(Border, ClockwiseStepsMoveThePatternOnePixelEach)
{
    // Steps are compared with step 0 rather than with the picture, so only the movement is
    // checked.
    Use(Picture(QStringLiteral("a.bmp"), Distinct(16, 4)), 1);
    const Bitmap s0 = Step(0), s3 = Step(3);
    // Between the side bands the top has period 16 from x = 4; at x = 4, step 3 shows step 0's
    // pixel at 4 + Mod(-3, 16) = 17.
    for (int x = 4; x < 60; ++x)
        for (int y = 0; y < 4; ++y) // top: 3 to the right
            ASSERT_EQ(s3.GetPixel(x, y), s0.GetPixel(4 + Mod(x - 3 - 4, 16), y)) << x;
    // Side bands have period 16 from y = 0; left (1, 0) at step 3 equals step 0 at (1, 3).
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 4; ++x) // left: 3 up
            ASSERT_EQ(s3.GetPixel(x, y), s0.GetPixel(x, Mod(y + 3, 16))) << y;
    for (int y = 0; y < 32; ++y)
        for (int x = 60; x < 64; ++x) // right: 3 down
            ASSERT_EQ(s3.GetPixel(x, y), s0.GetPixel(x, Mod(y - 3, 16))) << y;
    for (int x = 4; x < 60; ++x)
        for (int y = 28; y < 32; ++y) // bottom: 3 to the left
            ASSERT_EQ(s3.GetPixel(x, y), s0.GetPixel(4 + Mod(x + 3 - 4, 16), y)) << x;
}

TEST_F(Border, AnticlockwiseUsesTheOppositePicturesRunningBack)
{
    const auto P = Distinct(16, 4);
    const QString path = Picture(QStringLiteral("a.bmp"), P);
    // The fixed effect's step 0 is the reference for which picture each band shows.
    Use(path, 0);
    const Bitmap fixed = Step(0);
    Use(path, 2);
    const Bitmap s0 = Step(0), s2 = Step(2);
    // At step 0 each band shows the opposite edge's picture: the top band is the
    // bottom picture, the left band the right picture, and so on.
    for (int x = 4; x < 60; ++x) {
        for (int r = 0; r < 4; ++r) {
            // Top rows r and bottom rows 28 + r swap between the fixed and anticlockwise effects.
            EXPECT_EQ(s0.GetPixel(x, r), fixed.GetPixel(x, 28 + r));
            EXPECT_EQ(s0.GetPixel(x, 28 + r), fixed.GetPixel(x, r));
        }
    }
    for (int y = 0; y < 32; ++y) {
        // The left band's column 0 equals the fixed right band's column 60, and the right band's
        // column 63 the fixed left band's column 3.
        EXPECT_EQ(s0.GetPixel(0, y), fixed.GetPixel(60, y));
        EXPECT_EQ(s0.GetPixel(63, y), fixed.GetPixel(3, y));
    }
    // Running anticlockwise: the top moves left, the left down.
    for (int x = 4; x < 60; ++x)
        ASSERT_EQ(s2.GetPixel(x, 1), s0.GetPixel(4 + Mod(x + 2 - 4, 16), 1)) << x;
    for (int y = 0; y < 32; ++y)
        ASSERT_EQ(s2.GetPixel(1, y), s0.GetPixel(1, Mod(y - 2, 16))) << y;
}

// True when every pixel is K; an empty bitmap counts as all black.
bool AllBlack(const Bitmap& b)
{
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y) != K)
                return false;
    return true;
}

TEST_F(Border, BlinkingStepsAlternateWithBlackOnes)
{
    const QString path = Picture(QStringLiteral("a.bmp"), Distinct(16, 4));
    Use(path, 1);
    // References from the plain clockwise and fixed effects, compared with the blinking ones
    // below.
    const Bitmap clockwise3 = Step(3);
    Use(path, 0);
    const Bitmap fixed = Step(0);

    Use(path, 4);
    // Effect 4 interleaves: step 2k is clockwise step k (here 6 and 3), and every odd step is
    // black.
    EXPECT_EQ(Step(6).Image(), clockwise3.Image());
    for (int s = 1; s < 32; s += 2)
        EXPECT_TRUE(AllBlack(Step(s))) << s;

    Use(path, 3);
    // Effect 3 is the fixed border followed by one black step.
    EXPECT_EQ(Step(0).Image(), fixed.Image());
    EXPECT_TRUE(AllBlack(Step(1)));

    Use(path, 9); // not an effect: one black step
    EXPECT_TRUE(AllBlack(Step(0)));
}

// --- recolouring ---

TEST(RecolourRed, OnlyPureRedChanges)
{
    // Pixels equal to 255, one less, and RGBColor(255, 0, 1), which differs from the first only in
    // its third component.
    Bitmap b(3, 1);
    b.SetPixel(0, 0, 255);
    b.SetPixel(1, 0, 254);
    b.SetPixel(2, 0, RGBColor(255, 0, 1));
    // Only the pixel equal to 255 takes the new value; the near matches keep theirs.
    RecolourRed(b, 65280, 3, 1);
    EXPECT_EQ(b.GetPixel(0, 0), 65280u);
    EXPECT_EQ(b.GetPixel(1, 0), 254u);
    EXPECT_EQ(b.GetPixel(2, 0), RGBColor(255, 0, 1));
}

TEST_F(Border, OneColourPicturesTakeTheBorderColour)
{
    // A 2 x 1 picture gives a 1-wide border whose top band repeats it from x = 0, so (4, 0) shows
    // the first pixel or its replacement and (5, 0) the untouched 254.
    const QString path = Picture(QStringLiteral("r.bmp"), {{R, 254}}, QStringLiteral("one_color"));
    struct Case {
        const char* colourClass;
        std::int32_t colour;
        ColorRef first;
    } cases[] = {{"one_color", 65280, G}, {"one_color", 65535, Y}, {"one_color", 255, R}, {"muliti_color", 65280, R}};
    // In one_color the picture's R pixels take BorderColour; in muliti_color the same colour value
    // leaves the picture as stored.
    for (const auto& c : cases) {
        area.BorderColourClass = QString::fromLatin1(c.colourClass);
        area.BorderColour = c.colour;
        Use(path, 0);
        const Bitmap s = Step(0);
        EXPECT_EQ(s.GetPixel(4, 0), c.first) << c.colourClass << " " << c.colour;
        EXPECT_EQ(s.GetPixel(5, 0), 254u) << c.colourClass << " " << c.colour;
    }
}

// --- packing ---

TEST_F(Border, CompiledSizesFollowThePerimeter)
{
    // 16 x 4 picture in the 64 x 32 area: bands 4 wide, 16 steps for the moving effects.
    const QString path = Picture(QStringLiteral("a.bmp"), Distinct(16, 4));
    struct Case {
        // Sizes scale with the step count and with color, which doubles the data at 2; ledType
        // leaves the size unchanged.
        int color, ledType, effect, bytes;
    } cases[] = {
        {1, 1, 1, 16 * 88}, // 2*4*(64+32-8) = 704 pixels, 88 bytes a plane
        {1, 2, 1, 16 * 88}, {2, 1, 1, 16 * 2 * 88}, {1, 1, 3, 2 * 88}, {2, 2, 5, 32 * 2 * 88},
    };
    // Each case rebuilds because the step count depends on the effect.
    for (const auto& c : cases) {
        view.LedParameters.Color = c.color;
        view.LedParameters.LedType = c.ledType;
        Use(path, c.effect);
        EXPECT_TRUE(area.CompileFrame());
        EXPECT_EQ(area.BorderDataSize, c.bytes);
        EXPECT_EQ(int(area.BorderData.size()), c.bytes);
    }
}

// 2*3*(40+20-6) = 324 pixels: 40 whole bytes, 4 bits in the low end of byte 40, then
// zero bytes to 44; each word's bytes reversed.
TEST_F(Border, ShortPlaneEndsWithItsBitsInTheLowEnd)
{
    // A 5 x 3 picture gives 3-wide bands.
    area.Width = 40;
    area.Height = 20;
    Use(Picture(QStringLiteral("red.bmp"), Filled(5, 3, R)), 0);
    ASSERT_TRUE(area.CompileFrame());
    // 324 bits need 41 bytes, raised to the next multiple of 4.
    ASSERT_EQ(area.BorderDataSize, 44);
    // The picture is all R, so every whole byte of the plane is fully lit.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(area.BorderData[std::size_t(i)], 0xFF) << i;
    EXPECT_EQ(Hex({area.BorderData.begin() + 40, area.BorderData.end()}), QStringLiteral("00 00 00 0f"));
}

// A 4 x 3 frame with the 2 x 1 picture [A, B]. Worked out from the edge pictures:
//   top    A B A B        left  (turned anticlockwise) rows B, A
//   bottom B A B A        right (turned clockwise)     rows A, B
// so the step reads      row 0: B B A A
//                        row 1: A . . B
//                        row 2: B A B A
// Horizontal order: row 0, then (0,1) (3,1), then row 2.
// Vertical order: column 3 from y=2 up, columns 2 and 1 (y=2 then y=0), column 0.
TEST_F(Border, TinyFramePerimeterStreams)
{
    // A 2 x 1 picture gives a 1-wide band of 2 * 1 * (4 + 3 - 2) = 10 pixels.
    area.Width = 4;
    area.Height = 3;
    struct Case {
        ColorRef a, b;
        int color, ledType;
        const char* bytes;
    } cases[] = {
        // red plane of R,K: horizontal 0011 10 0101, vertical 101 01 10 010
        {R, K, 1, 1, "00 00 01 39"},
        {R, K, 1, 2, "00 00 02 ac"},
        // Y,G: the red plane as above, the green plane all lit (ten ones)
        {Y, G, 2, 1, "00 00 01 39 00 00 03 ff"},
        {Y, G, 2, 2, "00 00 02 ac 00 00 03 ff"},
        // K,R on one colour: the complement of R,K
        {K, R, 1, 1, "00 00 02 c6"},
    };
    // Each case writes its own file: t0.bmp, t1.bmp and so on.
    int n = 0;
    for (const auto& c : cases) {
        view.LedParameters.Color = c.color;
        view.LedParameters.LedType = c.ledType;
        Use(Picture(QStringLiteral("t%1.bmp").arg(n++), {{c.a, c.b}}), 0);
        // Effect 0 has one step, so BorderData holds that step alone.
        ASSERT_EQ(area.FrameStepCount(), 1);
        ASSERT_TRUE(area.CompileFrame());
        EXPECT_EQ(Hex(area.BorderData), QString::fromLatin1(c.bytes)) << c.a << "," << c.b << " mode " << c.color
                                                                     << " type " << c.ledType;
    }
}

// --- drawing ---

TEST_F(Border, DrawFrameStepCopiesTheBandsOnly)
{
    // A 6 x 3 picture gives 3-wide bands; effect 3 gives two steps.
    area.Width = 40;
    area.Height = 20;
    Use(Picture(QStringLiteral("a.bmp"), Distinct(6, 3)), 3);
    // A colour no step uses, so any pixel drawn outside the bands shows.
    const ColorRef marker = RGBColor(1, 2, 3);
    // The frame's corner lands at ScreenPos - scroll; the second scroll moves it 5 left and 2 up.
    for (QPoint scroll : {QPoint(0, 0), QPoint(5, 2)}) {
        for (int s = 0; s < 2; ++s) {
            Bitmap canvas(100, 60, marker);
            Painter dc(canvas);
            area.DrawFrameStep(s, dc, scroll);
            const Bitmap step = Step(s);
            const QPoint at = area.ScreenPos - scroll;
            for (int y = 0; y < 60; ++y) {
                for (int x = 0; x < 100; ++x) {
                    const int fx = x - at.x(), fy = y - at.y();
                    const bool inFrame = fx >= 0 && fy >= 0 && fx < 40 && fy < 20;
                    // Only band pixels are copied; the frame's inside and everything off the frame
                    // keep the marker.
                    const bool band = inFrame && (fx < 3 || fx >= 37 || fy < 3 || fy >= 17);
                    ASSERT_EQ(canvas.GetPixel(x, y), band ? step.GetPixel(fx, fy) : marker)
                        << "step " << s << " at " << x << "," << y;
                }
            }
        }
    }
    // A step outside the list draws nothing.
    Bitmap canvas(100, 60, marker);
    Painter dc(canvas);
    area.DrawFrameStep(2, dc);
    area.DrawFrameStep(-1, dc);
    EXPECT_TRUE(canvas.Image() == Bitmap(100, 60, marker).Image());
}

// The canvas shows each step as the step's picture has it, for every effect, with the
// frame wholly on the canvas or cut by any of its edges.
TEST_F(Border, DrawFrameStepShowsEveryStepOfEveryEffect)
{
    // Odd sizes with a 7 x 4 picture: bands 4 wide, and the picture does not fit a whole number of
    // times along the edges.
    area.Width = 41;
    area.Height = 21;
    const QString picture = Picture(QStringLiteral("e.bmp"), Distinct(7, 4));
    const ColorRef marker = RGBColor(1, 2, 3);
    struct Place {
        const char* name;
        QPoint at;   // the frame's corner on the canvas
        QSize canvas;
    };
    // The scroll is ScreenPos - place.at so the corner lands at place.at; the last canvas is
    // smaller than the frame both ways.
    const Place places[] = {{"whole", {10, 8}, {80, 50}},
                            {"cut left and top", {-6, -5}, {80, 50}},
                            {"cut right and bottom", {50, 35}, {80, 50}},
                            {"cut by every edge", {-5, -3}, {30, 12}}};
    // Effects 0 to 5, each with every one of its steps.
    for (int effect = 0; effect <= 5; ++effect) {
        Use(picture, effect);
        const int steps = area.FrameStepCount();
        ASSERT_GT(steps, 0);
        for (int s = 0; s < steps; ++s) {
            const Bitmap step = Step(s);
            for (const Place& place : places) {
                Bitmap canvas(place.canvas.width(), place.canvas.height(), marker);
                Painter dc(canvas);
                area.DrawFrameStep(s, dc, area.ScreenPos - place.at);
                const QPoint at = place.at;
                for (int y = 0; y < canvas.Height(); ++y)
                    for (int x = 0; x < canvas.Width(); ++x) {
                        const int fx = x - at.x(), fy = y - at.y();
                        const bool inFrame = fx >= 0 && fy >= 0 && fx < 41 && fy < 21;
                        const bool band = inFrame && (fx < 4 || fx >= 37 || fy < 4 || fy >= 17);
                        ASSERT_EQ(canvas.GetPixel(x, y), band ? step.GetPixel(fx, fy) : marker)
                            << "effect " << effect << " step " << s << " " << place.name << " at " << x << "," << y;
                    }
            }
        }
    }
}

// Positions come from project files: one at the int limits draws nothing and
// overflows nothing, whatever the scroll.
TEST_F(Border, FramesAtTheIntLimitsDrawNothing)
{
    area.Width = 40;
    area.Height = 20;
    Use(Picture(QStringLiteral("a.bmp"), Distinct(6, 3)), 3);
    program.Width = 32;
    program.Height = 16;
    program.BorderOn = true;
    program.BorderColourClass = QStringLiteral("muliti_color");
    program.BorderPicturePath = area.BorderPicturePath;
    program.BuildFrameBitmaps();
    ASSERT_TRUE(program.CurrentFrameSteps());
    // Corners at and next to the int limits, with scrolls of ±4096, give positions and frame ends
    // past the int range; each must leave the canvas untouched.
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const ColorRef marker = RGBColor(1, 2, 3);
    for (QPoint at : {QPoint(lo, lo), QPoint(hi, hi), QPoint(lo, 0), QPoint(0, hi), QPoint(lo + 1, hi - 1)}) {
        for (QPoint scroll : {QPoint(0, 0), QPoint(4096, 4096), QPoint(-4096, -4096)}) {
            area.ScreenPos = at;
            program.Origin = at;
            Bitmap canvas(100, 60, marker);
            Painter dc(canvas);
            area.DrawFrameStep(0, dc, scroll);
            program.DrawFrameStep(0, dc, scroll);
            EXPECT_TRUE(canvas.Image() == Bitmap(100, 60, marker).Image()) << at.x() << "," << at.y();
        }
    }
}

TEST_F(Border, ProgramBorderSpansTheScreen)
{
    // The program's own 32 x 16 size does not set its border: the steps cover the whole 128 x 64
    // LED screen.
    program.Width = 32;
    program.Height = 16;
    program.Origin = QPoint(0, 0);
    program.BorderOn = true;
    program.BorderColourClass = QStringLiteral("muliti_color");
    program.BorderPicturePath = Picture(QStringLiteral("a.bmp"), Distinct(8, 2));
    program.BorderEffect = 1;
    program.BuildFrameBitmaps();
    const auto steps = program.CurrentFrameSteps();
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->Width(), 128);
    EXPECT_EQ(steps->Height(), 64);
    // 8 steps from the 8-wide picture, width 2 from its height.
    EXPECT_EQ(program.FrameStepCount(), 8);
    EXPECT_EQ(program.BorderWidth, 2);
    ASSERT_TRUE(program.CompileFrame());
    // 2*2*(128+64-4) = 752 pixels: 94 bytes, raised to 96.
    EXPECT_EQ(program.BorderDataSize, 8 * 96);

    Bitmap canvas(140, 70, RGBColor(1, 2, 3));
    Painter dc(canvas);
    // From origin (0, 0) with no scroll, the last screen pixel (127, 63) is drawn and the column
    // past the screen is not.
    program.DrawFrameStep(0, dc);
    EXPECT_EQ(canvas.GetPixel(127, 63), steps->Pixel(0, 127, 63));
    EXPECT_EQ(canvas.GetPixel(128, 63), RGBColor(1, 2, 3));
}

// --- no border, and borders that do not fit ---

TEST_F(Border, NoStepsWithoutABorderOrAPicture)
{
    // A working 8-step border first, so the zeros later show that a rebuild clears old steps.
    const QString path = Picture(QStringLiteral("a.bmp"), Distinct(8, 2));
    Use(path, 1);
    ASSERT_EQ(area.FrameStepCount(), 8);

    area.BorderOn = false;
    area.BuildFrameBitmaps();
    EXPECT_EQ(area.FrameStepCount(), 0);
    EXPECT_TRUE(area.BorderSteps.empty());
    // With no steps CompileFrame still succeeds and gives no data.
    EXPECT_TRUE(area.CompileFrame());
    EXPECT_EQ(area.BorderDataSize, 0);

    area.BorderOn = true;
    // Set to 7 to show that a missing file leaves BorderWidth alone.
    area.BorderWidth = 7;
    Use(dir.path() + QStringLiteral("/config/frame/muliti_color/missing.bmp"), 1);
    EXPECT_EQ(area.FrameStepCount(), 0);
    EXPECT_EQ(area.BorderWidth, 7); // the picture was never read

    // A .bmp name whose bytes are no picture also gives no steps.
    WriteFile(dir.path() + QStringLiteral("/config/frame/muliti_color/text.bmp"), "not a bitmap");
    Use(dir.path() + QStringLiteral("/config/frame/muliti_color/text.bmp"), 1);
    EXPECT_EQ(area.FrameStepCount(), 0);
}

TEST_F(Border, ThickPicturesAreCutToHalfTheShorterSide)
{
    // An 8 x 10 picture, thicker than half the shorter side of some frames below.
    const auto P = Distinct(8, 10);
    const QString path = Picture(QStringLiteral("thick.bmp"), P);
    struct Case {
        int w, h, bw;
    } cases[] = {{16, 12, 6}, {12, 40, 6}, {64, 64, 10}, {3, 3, 1}, {2, 50, 1}};
    for (const auto& c : cases) {
        area.Width = c.w;
        area.Height = c.h;
        Use(path, 0);
        ASSERT_EQ(area.FrameStepCount(), 1) << c.w << "x" << c.h;
        EXPECT_EQ(area.BorderWidth, c.bw) << c.w << "x" << c.h;
        // The outer rows stay: the left band's outer column shows the picture's row 0,
        // its inner column row bw-1 (read upward: row y of the band is column 7 - y).
        EXPECT_EQ(Step(0).GetPixel(0, 0), P[0][7]) << c.w << "x" << c.h;
        EXPECT_EQ(Step(0).GetPixel(c.bw - 1, 1), P[std::size_t(c.bw - 1)][6]) << c.w << "x" << c.h;
        ASSERT_TRUE(area.CompileFrame());
        // Pixels per plane: for 16 x 12 with width 6, 2 * 6 * (28 - 12) = 192.
        const long long bits = 2LL * c.bw * (c.w + c.h - 2 * c.bw);
        // Bits round up to bytes, bytes up to a multiple of 4: 192 bits give 24 bytes.
        EXPECT_EQ(area.BorderDataSize, ((bits + 7) / 8 + 3) / 4 * 4) << c.w << "x" << c.h;
    }
}

TEST_F(Border, FramesThatCannotCarryABorderGetNoSteps)
{
    const QString path = Picture(QStringLiteral("a.bmp"), Distinct(8, 2));
    struct Case {
        int w, h;
    } cases[] = {{1, 40}, {40, 1}, {0, 0}, {-64, 32}, {64, -32}, {2000000000, 32}, {32, 2000000000}};
    for (const auto& c : cases) {
        area.Width = c.w;
        area.Height = c.h;
        Use(path, 1);
        EXPECT_EQ(area.FrameStepCount(), 0) << c.w << "x" << c.h;
        EXPECT_TRUE(area.BorderSteps.empty());
        EXPECT_TRUE(area.CompileFrame());
        EXPECT_EQ(area.BorderDataSize, 0);
    }
}

// A picture too large for a border is refused before it is read; a frame whose
// packed steps would be huge is refused at compile time, not allocated.
TEST_F(Border, OversizedPicturesAndDataAreRefused)
{
    // One column past MaxFramePictureWidth is enough for no steps.
    Use(Picture(QStringLiteral("wide.bmp"), Filled(MaxFramePictureWidth + 1, 1, R)), 1);
    EXPECT_EQ(area.FrameStepCount(), 0);

    area.Width = MaxFrameSide;
    area.Height = MaxFrameSide;
    // The largest frame and picture still build steps; effect 4 doubles them, and packing them all
    // is refused.
    Use(Picture(QStringLiteral("big.bmp"), Filled(MaxFramePictureWidth, MaxFramePictureHeight, R)), 4);
    ASSERT_EQ(area.FrameStepCount(), 2 * MaxFramePictureWidth);
    // A refused compile leaves size 0 and empty data.
    EXPECT_FALSE(area.CompileFrame());
    EXPECT_EQ(area.BorderDataSize, 0);
    EXPECT_TRUE(area.BorderData.empty());
}

// A copy (the panes' working copy) shares the steps; a rebuild of the owner leaves
// steps already taken whole.
TEST_F(Border, StepsTakenStayWholeAcrossARebuild)
{
    Use(Picture(QStringLiteral("a.bmp"), Distinct(8, 2)), 1);
    // A copy shares the steps object, so both report the same pointer.
    CControlWindow copy = area;
    const auto taken = area.CurrentFrameSteps();
    EXPECT_EQ(copy.CurrentFrameSteps(), taken);
    area.BorderOn = false;
    // The rebuild replaces only the area's steps; taken and copy keep the old 8-step set.
    area.BuildFrameBitmaps();
    EXPECT_EQ(taken->Count(), 8);
    EXPECT_EQ(copy.FrameStepCount(), 8);
    EXPECT_EQ(area.FrameStepCount(), 0);
}

// --- stored paths ---

TEST(FramePicturePath, ResolvesOnlyInsideTheClassFolders)
{
    QTemporaryDir dir;
    // root is the program folder; files also sit outside it, one in a folder named like a class.
    const QString root = dir.path() + QStringLiteral("/prog");
    WriteFile(root + QStringLiteral("/config/frame/one_color/a.bmp"), BmpBytes({{R}}));
    WriteFile(root + QStringLiteral("/config/frame/custom_color/B.bmp"), BmpBytes({{R}}));
    WriteFile(dir.path() + QStringLiteral("/outside/one_color/x.bmp"), BmpBytes({{R}}));
    WriteFile(dir.path() + QStringLiteral("/outside/x.bmp"), BmpBytes({{R}}));
    const QString inside = root + QStringLiteral("/config/frame/one_color/a.bmp");
    const QString custom = root + QStringLiteral("/config/frame/custom_color/B.bmp");
    struct Case {
        QString stored;
        QString resolved;
    } cases[] = {
        {inside, inside},
        {QStringLiteral("C:\\Program Files\\KORVA\\config\\frame\\one_color\\a.bmp"), inside},
        {QStringLiteral("D:\\old\\ONE_COLOR\\A.BMP"), inside},
        {QStringLiteral("config\\frame\\custom_color\\b.bmp"), custom},
        {dir.path() + QStringLiteral("/outside/one_color/x.bmp"), QString()}, // no such file inside
        {dir.path() + QStringLiteral("/outside/x.bmp"), QString()},
        {QStringLiteral("..\\..\\outside\\x.bmp"), QString()},
        {QStringLiteral("config/frame/one_color/../../../../outside/x.bmp"), QString()},
        {QStringLiteral("config/frame/one_color/.."), QString()},
        {QStringLiteral("config/frame/one_color/a.txt"), QString()},
        {QStringLiteral("a.bmp"), QString()},
        {QStringLiteral("无"), QString()},
        {QString(), QString()},
    };
    // An empty result means no picture: no such file inside, .. parts, another extension, a bare
    // name or an empty string.
    for (const auto& c : cases)
        EXPECT_EQ(ResolveFramePicturePath(c.stored, root), c.resolved) << c.stored.toStdString();
}

TEST_F(Border, AStoredPathOutsideTheFoldersLeavesTheBorderOff)
{
    // A real file, but in no class folder, so it resolves to nothing and the build makes no steps.
    const QString outside = dir.path() + QStringLiteral("/elsewhere/a.bmp");
    WriteFile(outside, BmpBytes(Distinct(8, 2)));
    Use(outside, 1);
    EXPECT_EQ(area.FrameStepCount(), 0);
}

// --- picker data ---

class Picker : public ::testing::Test {
protected:
    // Pictures go into one_color, where the picker looks without a class being set.
    void Add(const QString& name, const std::vector<std::vector<ColorRef>>& rows = {{R, K}})
    {
        WriteFile(dir.path() + QStringLiteral("/config/frame/one_color/") + name, BmpBytes(rows));
    }
    QTemporaryDir dir;
    FramePicker picker;
};

TEST_F(Picker, ListsNamesWithItemDataInSteps)
{
    Add(QStringLiteral("first.bmp"));
    Add(QStringLiteral("second.bmp"));
    // A file without .bmp is not listed.
    WriteFile(dir.path() + QStringLiteral("/config/frame/one_color/notes.txt"), "x");
    picker.FillPictures(dir.path());
    ASSERT_EQ(picker.Pictures.size(), 2u);
    // Names drop the .bmp extension.
    EXPECT_EQ(picker.Pictures[0].Name, QStringLiteral("first"));
    EXPECT_EQ(picker.Pictures[1].Name, QStringLiteral("second"));
    EXPECT_EQ(picker.Pictures[1].Path, dir.path() + QStringLiteral("/config/frame/one_color/second.bmp"));
    ASSERT_EQ(picker.Items.size(), 2u);
    EXPECT_EQ(picker.Items[0].Text, QStringLiteral("first"));
    // Item data is 256 times the 1-based position.
    EXPECT_EQ(picker.Items[0].Data, 256u);
    EXPECT_EQ(picker.Items[1].Data, 512u);
    EXPECT_EQ(picker.CurrentIndex, 0);

    // A second fill replaces the lists instead of adding to them.
    picker.FillPictures(dir.path());
    EXPECT_EQ(picker.Items.size(), 2u);
    EXPECT_EQ(picker.Pictures.size(), 2u);
}

TEST_F(Picker, NumberedNamesComeInNaturalOrder)
{
    // Written out of order; the list orders numbers by value and before letters.
    for (const char* name : {"10.bmp", "2.bmp", "1.bmp", "b.bmp", "a.bmp"})
        Add(QString::fromLatin1(name));
    picker.FillPictures(dir.path());
    QStringList names;
    for (const auto& p : picker.Pictures)
        names << p.Name;
    EXPECT_EQ(names, QStringList({"1", "2", "10", "a", "b"}));
}

TEST_F(Picker, ItemDataStaysUniquePast255Files)
{
    // 300 files, so positions run past 255.
    for (int k = 0; k < 300; ++k)
        Add(QStringLiteral("%1.bmp").arg(k));
    picker.FillPictures(dir.path());
    EXPECT_EQ(picker.Pictures.size(), 300u);
    ASSERT_EQ(picker.Items.size(), 300u);
    std::set<std::uint32_t> data;
    for (const auto& item : picker.Items)
        data.insert(item.Data);
    EXPECT_EQ(data.size(), 300u);
    // 256 * 300 belongs to the 300th item; 256 * 301 to none.
    EXPECT_FALSE(picker.IsItemDataUnused(256u * 300u));
    EXPECT_TRUE(picker.IsItemDataUnused(256u * 301u));
}

TEST_F(Picker, ItemPictureIsDrawnInThePickedColour)
{
    Add(QStringLiteral("p.bmp"), {{R, 254}, {K, R}});
    picker.FillPictures(dir.path());
    // Only the picture's R pixels take Colour; 254 and K keep theirs.
    picker.Colour = LedGreen;
    const Bitmap b = picker.ItemPicture(QStringLiteral("p"));
    ASSERT_FALSE(b.IsNull());
    EXPECT_EQ(picker.PictureHeight, 2);
    EXPECT_EQ(b.GetPixel(0, 0), G);
    EXPECT_EQ(b.GetPixel(1, 0), 254u);
    EXPECT_EQ(b.GetPixel(1, 1), G);
    // An unknown name gives a null bitmap.
    EXPECT_TRUE(picker.ItemPicture(QStringLiteral("nothing")).IsNull());

    // In muliti_color the picture is shown as stored.
    picker.ColourClass = QStringLiteral("muliti_color");
    EXPECT_EQ(picker.ItemPicture(QStringLiteral("p")).GetPixel(0, 0), R);
}

TEST(PicturePreview, TilesAcrossFiftyPixelsAndCentres)
{
    // Every pixel differs, so a wrong tile offset or row fails.
    Bitmap picture(16, 4);
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 4; ++y)
            picture.SetPixel(x, y, RGBColor(x * 10 + 5, y * 50 + 5, 7));
    const ColorRef bg = RGBColor(200, 200, 200);
    Bitmap item(60, 14, bg);
    Painter dc(item);
    // The checks treat Rect{2, 2, 52, 12} as the 50 x 10 space (2, 2) to (51, 11); the 16-wide
    // picture tiles at 2, 18 and 34, with a cut copy at 50.
    DrawPicturePreview(dc, picture, Rect{2, 2, 52, 12});
    for (int x = 0; x < 60; ++x) {
        for (int y = 0; y < 14; ++y) {
            const bool drawn = x >= 2 && x < 52 && y >= 5 && y < 9; // (10 - 4) / 2 = 3 below the top
            ASSERT_EQ(item.GetPixel(x, y), drawn ? picture.GetPixel((x - 2) % 16, y - 5) : bg) << x << "," << y;
        }
    }

    Bitmap tall(4, 20, R);
    Bitmap item2(60, 14, bg);
    Painter dc2(item2);
    // A picture taller than the space is cut to it: row 11 is drawn, row 12 stays background.
    DrawPicturePreview(dc2, tall, Rect{2, 2, 52, 12});
    EXPECT_EQ(item2.GetPixel(2, 2), R);
    EXPECT_EQ(item2.GetPixel(51, 11), R);
    EXPECT_EQ(item2.GetPixel(2, 12), bg);
}

// A border picture that is no regular file (a pipe, a socket, a folder or a device
// where a picture is looked for) gives no picture, at once: a pipe held the window in
// its open for good.
TEST(FramePictures, APictureThatIsNoRegularFileIsNoneAtOnce)
{
    // Entries named 1.bmp of kinds that are not regular files.
    const test::SpecialFiles special(QStringLiteral("1.bmp"));
    for (const auto& entry : special.Entries()) {
        SCOPED_TRACE(entry.what);
        // Each must give a null picture.
        EXPECT_TRUE(LoadFramePicture(entry.path).IsNull());
    }
    EXPECT_EQ(special.Released(), 0);
}

// --- the pictures we ship ---

TEST(ShippedPictures, EveryClassHasReadablePicturesInItsColours)
{
    // The shipped pictures are read from two folders above the test data folder, taken as the
    // program folder.
    const QString programFolder = QStringLiteral(KORVA_TEST_DATA "/../..");
    struct Case {
        const char* colourClass;
        std::set<ColorRef> colours;
    } cases[] = {
        {"one_color", {K, R}},
        {"muliti_color", {K, R, G, Y}},
        {"custom_color", {K, R, G, Y}},
    };
    for (const auto& c : cases) {
        FramePicker picker;
        picker.ColourClass = QString::fromLatin1(c.colourClass);
        // Folder follows the class, so the list is read from that class's folder.
        picker.Folder = FrameFolderOf(picker.ColourClass);
        picker.FillPictures(programFolder);
        // Switching a border on takes the second one-colour picture; the lists show "1".
        ASSERT_GE(picker.Pictures.size(), 4u) << c.colourClass;
        EXPECT_EQ(picker.Items[0].Text, QStringLiteral("1"));
        // Pictures are named 1, 2, 3 and on in list order, each a BMP of at most 16 x 5 using only
        // its class's colours.
        for (std::size_t k = 0; k < picker.Pictures.size(); ++k) {
            const FRAME_PIC& pic = picker.Pictures[k];
            EXPECT_EQ(pic.Name, QString::number(k + 1));
            EXPECT_EQ(QImageReader(pic.Path).format(), QByteArray("bmp")) << pic.Path.toStdString();
            const Bitmap b = LoadFramePicture(pic.Path);
            ASSERT_FALSE(b.IsNull()) << pic.Path.toStdString();
            EXPECT_LE(b.Height(), 5);
            EXPECT_LE(b.Width(), 16);
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x)
                    EXPECT_TRUE(c.colours.count(b.GetPixel(x, y))) << pic.Path.toStdString() << " " << x << "," << y;
        }
    }
}

} // namespace
