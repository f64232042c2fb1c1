/*
 * Draws an analogue clock dial: a face with quarter and hour marks and optional text, then hour,
 * minute and second hands for a given time. On the canvas, Draw keeps the rendered face and a
 * separate drawing with the hands. It renders the face again only when the look or the inner size
 * changes, and the hands only when the shown time changes. PrepareDrawing and PrepareLook build a
 * face ahead and return a closure that swaps it in. Compile instead draws each hand at every frame
 * over the face and packs the lit pixels into one bit strip per hand, one plane per colour, placed
 * after a header record.
 */
#include "platform/costbudget.h"
#include "content/clock/dialcrol.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include <QStringList>

#include "content/cardcontent.h"
#include "content/bitplanes.h"
#include "content/contentdrawings.h"
#include "shell/ledparameterset.h"
#include "platform/archivefields.h"
#include "platform/intmath.h"
#include "platform/ownedbuffer.h"
#include "platform/painter.h"
#include "platform/seterror.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// The UI text slot read by the constructor as the default text face.
constexpr int DialFaceSlot = 137;
// The canvas and the card take pi with different precision, as their hands always have.
constexpr double DrawPi = 3.14;
// Used by Compile, so the card's hands may sit at slightly different angles from the canvas's,
// which use DrawPi.
constexpr double CompilePi = 3.1415926;
// Angles of the hour marks at 1 and 2 o'clock, in radians of that precision.
constexpr double Rad30 = 0.5235987666666666;
// Rad30 is 3.1415926 / 6 and Rad60 is twice that.
constexpr double Rad60 = 1.0471975333333332;

// int() of a double: toward zero, held in 64 bits.
std::int64_t Trunc(double v)
{
    // Clamping to ±4e18, inside the int64 range, keeps the cast defined for very large or infinite
    // values. 2.9 gives 2 and -2.9 gives -2.
    constexpr double limit = 4.0e18;
    return std::int64_t(std::clamp(v, -limit, limit));
}

Point64 Shifted(Point64 p, Point64 by)
{
    return {p.x + by.x, p.y + by.y};
}

// The hand's direction u and its perpendicular v, by the formulas of its quarter.
void Directions(const CDialCrol::HandShape& shape, double pi, double& ux, double& uy, double& vx, double& vy)
{
    // The angle within the hand's quarter. Example: a minute hand at 20 minutes has Degrees 120
    // and Quarter 1, so a is 30 degrees in radians.
    const double a = double(shape.Degrees - 90 * shape.Quarter) / 180 * pi;
    const double s = std::sin(a);
    const double c = std::cos(a);
    // The four cases give the same vectors one formula would. At 0 degrees u is (0, -1), straight
    // up on a screen whose y grows downward, and v is (1, 0). So v is always u turned a quarter
    // clockwise.
    switch (shape.Quarter) {
    case 0:
        ux = s, uy = -c, vx = c, vy = s;
        break;
    case 1:
        ux = c, uy = s, vx = -s, vy = c;
        break;
    case 2:
        ux = -s, uy = c, vx = -c, vy = -s;
        break;
    default:
        ux = -c, uy = -s, vx = s, vy = -c;
        break;
    }
}

int QuarterOfSixty(int value)
{
    // The boundaries are inclusive: 15 is still quarter 0 and 16 is quarter 1. This keeps Degrees
    // - 90 * Quarter within 0..90 for values 0..60.
    return value <= 15 ? 0 : value <= 30 ? 1 : value <= 45 ? 2 : 3;
}

ColorRef HandColourOf(const DialLook& look, CDialCrol::Hand hand)
{
    switch (hand) {
    case CDialCrol::HourHand:
        return CDialCrol::HandColour(look.HourHandColor);
    case CDialCrol::MinuteHand:
        return CDialCrol::HandColour(look.MinuteHandColor);
    // Any value other than the hour and minute hands is treated as the second hand.
    default:
        return CDialCrol::HandColour(look.SecondHandColor);
    }
}

void DrawText(Bitmap& target, const DialLook& look)
{
    // With the text switched off nothing is drawn, so callers call it unconditionally.
    if (!look.TextOn)
        return;
    Painter dc(target);
    Font font;
    font.face = look.TextFace;
    font.height = look.TextHeight;
    // The font's width field is half its height, e.g. 8 for a height of 16.
    font.width = look.TextHeight / 2;
    font.weight = look.TextWeight;
    font.italic = look.TextItalic != 0;
    font.underline = look.TextUnderline != 0;
    dc.SelectFont(font);
    // Opaque black behind the glyphs, so the text cell also covers any hand drawn beneath it.
    dc.SetBkMode(BkMode::Opaque);
    dc.SetBkColor(0);
    dc.SetTextColor(ColorRef(look.TextColor));
    dc.TextOut(look.TextPos.x(), look.TextPos.y(), StoredForm(look.Text));
}

void DrawHand(Bitmap& target, const DialLook& look, const CDialCrol::Face& face, const CDialCrol::HandShape& shape,
              double pi)
{
    const ColorRef colour = HandColourOf(look, shape.hand);
    const std::vector<Point64> points = CDialCrol::HandPoints(face, shape, pi);
    // HandPoints gives a single point for the second hand, so it is drawn as a line, not a
    // polygon.
    if (shape.hand == CDialCrol::SecondHand) {
        // From the centre of the inner box out in the first half of the minute, back
        // in the second: the point left out is the far end, then the centre.
        const Point64 centre{face.Width / 2, face.Height / 2};
        // Second 30 (180 degrees) still draws outward. Second 31 (186 degrees) draws inward.
        if (shape.Degrees <= 180)
            dialshapes::Line(target, centre, points[0], colour);
        else
            dialshapes::Line(target, points[0], centre, colour);
        return;
    }
    // The four points are tail, one side, tip and other side, filled as a kite.
    dialshapes::Polygon(target, points, colour);
}

// Sets the lit pixels of one frame into the strip at column `at` of every row; a
// turned frame (vertical screens) lays its columns, right to left, along the rows.
void PackFrame(const Bitmap& frame, bool turned, std::int64_t at, std::int64_t bytesPerRow, std::int64_t planeBytes,
               int planes, std::vector<std::uint8_t>& strip)
{
    const int w = frame.Width();
    const int h = frame.Height();
    auto set = [&](int plane, std::int64_t row, std::int64_t column) {
        // Bits count from the top of each 32-bit word, and the word is stored low byte first.
        // Column 0 lands in bit 7 of the word's fourth byte; column 8 lands in bit 7 of its third.
        const int bit = 31 - int(column % 32);
        strip[std::size_t(plane * planeBytes + row * bytesPerRow + column / 32 * 4 + bit / 8)] |=
            std::uint8_t(1u << (bit % 8));
    };
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* line = frame.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = line[x];
            // Plane 0 tests the pixel's red channel and plane 1 its green channel, each against
            // DialLitThreshold. planes must not exceed 2, the entries of lit.
            const bool lit[2] = {((px >> 16) & 0xFF) > DialLitThreshold, ((px >> 8) & 0xFF) > DialLitThreshold};
            for (int p = 0; p < planes; ++p) {
                if (!lit[p])
                    continue;
                // When turned, pixel (x, y) goes to row w-1-x and column at+y, so the frame's
                // rightmost column becomes the strip's first row.
                if (turned)
                    set(p, w - 1 - x, at + y);
                else
                    set(p, y, at + x);
            }
        }
    }
}

// Two bytes of a 16-bit value, low byte first.
void SerializeInt16(ArchiveFields& fields, std::int16_t& value)
{
    // Filled from value up front. When loading, Read overwrites the bytes, so this fill only
    // matters when storing.
    std::uint8_t bytes[2] = {std::uint8_t(std::uint16_t(value) & 0xFF), std::uint8_t(std::uint16_t(value) >> 8)};
    if (fields.IsStoring()) {
        fields.archive().Write(bytes, 2);
    } else {
        fields.archive().Read(bytes, 2);
        // Reassembled as unsigned before the cast to signed, so bytes 0xFF 0xFF load as -1.
        value = std::int16_t(std::uint16_t(bytes[0] | (bytes[1] << 8)));
    }
}

} // namespace

CDialCrol::CDialCrol()
{
    // The default text face is read from the UI text table.
    TextFace = UiTexts().Text(DialFaceSlot);
}

ColorRef CDialCrol::HandColour(std::int32_t index)
{
    // Index 0 and any unknown index give colour 0, the same as the face's background.
    switch (index) {
    case 1:
        return LedRed;
    case 2:
        return LedGreen;
    case 3:
        return LedYellow;
    default:
        return 0;
    }
}

CDialCrol::Face CDialCrol::FaceIn(std::int64_t width, std::int64_t height)
{
    Face f;
    f.Width = width;
    f.Height = height;
    // The dial is the largest square in the box, centred along the longer side. A 100×60 box gives
    // diameter 60, radius 30 and offset (20, 0).
    f.Diameter = std::min(width, height);
    f.Radius = f.Diameter / 2;
    if (height < width)
        f.Offset = {(width - f.Diameter) / 2, 0};
    else
        f.Offset = {0, (height - f.Diameter) / 2};
    return f;
}

CDialCrol::HandShape CDialCrol::SecondShape(std::int64_t radius, int second)
{
    HandShape s;
    s.hand = SecondHand;
    s.Degrees = 6 * second;
    s.Quarter = QuarterOfSixty(second);
    // The second hand stops two pixels short of the rim.
    s.Tip = radius - 2;
    return s;
}

CDialCrol::HandShape CDialCrol::MinuteShape(const DialLook& look, std::int64_t radius, int minute)
{
    HandShape s;
    s.hand = MinuteHand;
    s.Degrees = 6 * minute;
    s.Quarter = QuarterOfSixty(minute);
    // Example: radius 50 gives tail 13 and tip 39, and a hand width of 6 gives half-width 2.
    s.Tail = (radius + 2) / 4;
    s.Tip = 3 * s.Tail;
    s.HalfWidth = (std::int64_t(look.MinuteHandWidth) - 2) / 2;
    return s;
}

CDialCrol::HandShape CDialCrol::HourShape(const DialLook& look, std::int64_t radius, int hour, int minute)
{
    // Brought into 0..11, so both 13 and -11 give 1.
    const int h = ((hour % 12) + 12) % 12;
    HandShape s;
    s.hand = HourHand;
    // A sixth of an hour step every 12 minutes.
    s.Degrees = 6 * (5 * h + minute / 12);
    s.Quarter = h <= 3 ? 0 : h <= 6 ? 1 : h <= 9 ? 2 : 3;
    // Shorter than the minute hand: radius 50 gives tail 11 and tip 33.
    s.Tail = (radius - 6) / 4;
    s.Tip = 3 * s.Tail;
    s.HalfWidth = (std::int64_t(look.HourHandWidth) - 2) / 2;
    return s;
}

std::vector<Point64> CDialCrol::HandPoints(const Face& face, const HandShape& shape, double pi)
{
    double ux = 0, uy = 0, vx = 0, vy = 0;
    Directions(shape, pi, ux, uy, vx, vy);
    const double r = double(face.Radius);
    auto along = [&](double k, double x, double y) {
        // Points are measured from (r, r), the centre of the dial's square, then moved by the
        // face's offset into the box.
        return Shifted({Trunc(r + k * x), Trunc(r + k * y)}, face.Offset);
    };
    if (shape.hand == SecondHand)
        return {along(double(shape.Tip), ux, uy)};
    const double tail = double(shape.Tail), tip = double(shape.Tip), half = double(shape.HalfWidth);
    // Consecutive points trace the kite's outline: behind the centre, one side, the tip, the other
    // side.
    return {along(tail, -ux, -uy), along(half, -vx, -vy), along(tip, ux, uy), along(half, vx, vy)};
}

Bitmap CDialCrol::RenderFace(const DialLook& look, int width, int height)
{
    // Counted even when the bitmap then fails to allocate.
    ++ContentDrawingsOnThisThread();
    Bitmap face(width, height, 0);
    // A face that could not be allocated is returned null, and callers test IsNull.
    if (face.IsNull())
        return face;
    const Face f = FaceIn(width, height);
    const std::int64_t m = f.Diameter;
    const std::int64_t r = f.Radius;
    const std::int64_t n = look.QuarterMarkRadius;
    const std::int64_t o = look.HourMarkRadius;
    auto mark = [&](std::int64_t l, std::int64_t t, std::int64_t rr, std::int64_t b, ColorRef colour) {
        dialshapes::FillEllipse(face, l + f.Offset.x, t + f.Offset.y, rr + f.Offset.x, b + f.Offset.y, colour);
    };
    const ColorRef quarter = ColorRef(look.QuarterMarkColor);
    // The quarter marks at 12, 3, 6 and 9 o'clock are circles of radius n touching the edge of the
    // square. With m 60 and n 3, the 12 o'clock mark fills (27, 0)-(33, 6).
    mark(m / 2 - n, 0, m / 2 + n, 2 * n, quarter);
    mark(m - 2 * n, m / 2 - n, m, m / 2 + n, quarter);
    mark(m / 2 - n, m - 2 * n, m / 2 + n, m, quarter);
    mark(0, m / 2 - n, 2 * n, m / 2 + n, quarter);

    // On the circle, moved toward the centre by the quarter-mark radius.
    const double R = double(r), N = double(n);
    const double s30 = std::sin(Rad30), c30 = std::cos(Rad30), s60 = std::sin(Rad60), c60 = std::cos(Rad60);
    // Each hour mark's centre is the rim point at its angle, pulled in by N on each axis. With R
    // 30 and N 3, the 1 o'clock mark centres near (42, 7).
    const double centres[8][2] = {
        {R + R * s30 - N, R - R * c30 + N}, // 1
        {R + R * s60 - N, R - R * c60 + N}, // 2
        {R + R * c30 - N, R + R * s30 - N}, // 4
        {R + R * c60 - N, R + R * s60 - N}, // 5
        {R - R * s30 + N, R + R * c30 - N}, // 7
        {R - R * s60 + N, R + R * c60 - N}, // 8
        {R - R * s30 + N, R - R * c30 + N}, // 11
        {R - R * s60 + N, R - R * c60 + N}, // 10
    };
    // Centres are truncated, then each mark is a circle of radius o.
    for (const auto& c : centres) {
        const std::int64_t cx = Trunc(c[0]), cy = Trunc(c[1]);
        mark(cx - o, cy - o, cx + o, cy + o, ColorRef(look.HourMarkColor));
    }
    // Drawn after the marks so the text lies over them.
    DrawText(face, look);
    return face;
}

namespace {

void AddHands(Bitmap& frame, const DialLook& look, const WallTime& now)
{
    // Made its own first (it may share the kept face): a copy that cannot be made
    // leaves it null, and the hands are not drawn.
    if (!frame.IsNull())
        frame.Image().detach();
    if (frame.IsNull())
        return;
    // The geometry comes from the frame's own size, which is the size of the face it was copied
    // from.
    const CDialCrol::Face f = CDialCrol::FaceIn(frame.Width(), frame.Height());
    // Each hand covers the one before it; the text stays on top.
    DrawHand(frame, look, f, CDialCrol::SecondShape(f.Radius, now.Second), DrawPi);
    DrawHand(frame, look, f, CDialCrol::MinuteShape(look, f.Radius, now.Minute), DrawPi);
    DrawHand(frame, look, f, CDialCrol::HourShape(look, f.Radius, now.Hour, now.Minute), DrawPi);
    DrawText(frame, look);
}

} // namespace

Bitmap CDialCrol::RenderAt(const DialLook& look, int width, int height, const WallTime& now)
{
    // A fresh face on every call, unlike Draw, which reuses FaceBitmap.
    Bitmap frame = RenderFace(look, width, height);
    AddHands(frame, look, now);
    return frame;
}

void CDialCrol::TakeInnerSize(std::int64_t width, std::int64_t height)
{
    // Only a change of both sides resets the text to a quarter of each side and records the size.
    // Changing one side leaves the text where it is. Example: 120×80 after 100×60 puts the text at
    // (30, 20).
    if (height != LastHeight && width != LastWidth) {
        TextPos = QPoint(SaturateToInt32(width / 4), SaturateToInt32(height / 4));
        LastWidth = SaturateToInt32(width);
        LastHeight = SaturateToInt32(height);
    }
    // Diameter follows every call, whatever changed.
    Diameter = SaturateToInt32(std::min(width, height));
}

void CDialCrol::Cost(CostParts& parts) const
{
    // The face it keeps and the drawing with the hands.
    const InnerBox inner = InnerBoxOf(*this);
    // Two pictures of the inner size: the kept face and the drawing with the hands. A box that
    // cannot be drawn adds nothing.
    if (inner.Drawable())
        parts.push_back({0, 2 * PictureBytes(inner.Width, inner.Height)});
}

void CDialCrol::ReleasePages()
{
    FaceBitmap = Bitmap();
    drawing_.Picture = Bitmap();
    // Clearing the recorded hand time makes the next Draw draw the hands again.
    hands_.Valid = false;
    handed_.Picture = Bitmap();
    replacedFace_.Picture = Bitmap();
}

bool CDialCrol::FaceKept(const InnerBox& inner) const
{
    // A size whose both sides changed moves the text first (TakeInnerSize).
    if (inner.Height != LastHeight && inner.Width != LastWidth)
        return false;
    return !FaceBitmap.IsNull() && FaceBitmap.Width() == inner.Width && FaceBitmap.Height() == inner.Height &&
           faceLook_ == static_cast<const DialLook&>(*this);
}

std::int64_t CDialCrol::CardBytes(clockhost::Screen screen) const
{
    // The inner size leaves out the border on both sides, e.g. 100 wide with a 2-pixel border
    // gives 96.
    const std::int64_t b = BorderOn ? BorderWidth : 0;
    const std::int64_t w = std::int64_t(Width) - 2 * b;
    const std::int64_t h = std::int64_t(Height) - 2 * b;
    const bool turned = screen.LedType == BarLed;
    ClockBlockSize size(screen);
    size.Record();
    // The three hands: a strip of frames each, or records alone without room.
    std::int64_t handBytes = 0;
    if (w > 0 && h > 0)
        handBytes = StripWidth(turned ? h : w) / 8 * (turned ? w : h) * PlaneCount(screen.Color);
    size.Pieces(3, handBytes);
    // A dial's table ends with an end record on horizontal screens only.
    return size.Bytes(!turned);
}

void CDialCrol::Draw()
{
    // A face swapped out by a prepared closure is passed to ReleaseElsewhere before anything else.
    if (!replacedFace_.Picture.IsNull())
        ReleaseElsewhere(std::make_shared<Bitmap>(std::exchange(replacedFace_.Picture, Bitmap())));
    const InnerBox inner = InnerBoxOf(*this);
    // Runs before the size report and the FaceKept test, so a resize of both sides moves the text
    // first.
    TakeInnerSize(inner.Width, inner.Height);
    ReportClockSize(*this, CardBytes(clockhost::ScreenOf(*this)));
    // A box too small or too large to draw drops every picture, so no stale drawing is shown or
    // kept.
    if (!inner.Drawable()) {
        FaceBitmap = Bitmap();
        drawing_.Picture = Bitmap();
        hands_.Valid = false;
        handed_.Picture = Bitmap();
    } else {
        // Every repaint of the canvas draws each area: the face is drawn again only
        // when the look or the size changed, and the hands over a copy kept for them
        // only when the second changed.
        const DialLook& look = *this;
        if (!FaceKept(inner)) {
            // Clearing the drawing and the hand time forces the hands to be drawn onto the new
            // face below.
            FaceBitmap = Bitmap();
            drawing_.Picture = Bitmap();
            hands_.Valid = false;
            FaceBitmap = RenderFace(look, inner.Width, inner.Height);
            faceLook_ = look;
        }
        Bitmap& drawing = drawing_.Picture;
        const WallTime now = CurrentLocalClock()->Now();
        // Reused only when the hands already show this time and the drawing has the face's size.
        const bool shown = hands_.At(now) && drawing.Width() == FaceBitmap.Width() &&
                           drawing.Height() == FaceBitmap.Height();
        if (!shown) {
            hands_.Valid = false;
            if (!drawing.IsNull() &&
                (drawing.Width() != FaceBitmap.Width() || drawing.Height() != FaceBitmap.Height()))
                // Memory of the old size, given back by another thread.
                ReleaseElsewhere(std::make_shared<Bitmap>(std::exchange(drawing, Bitmap())));
            // handed_ may supply memory of this size, made ahead by PrepareLook in its Handed
            // mode.
            handed_.TakeInto(drawing, FaceBitmap.Width(), FaceBitmap.Height());
            // With memory of the right size the face is copied in. Otherwise the drawing shares
            // the face until AddHands detaches it.
            if (drawing.Width() == FaceBitmap.Width() && drawing.Height() == FaceBitmap.Height()) {
                Painter dc(drawing);
                dc.BitBlt(0, 0, FaceBitmap.Width(), FaceBitmap.Height(), FaceBitmap, 0, 0);
            } else {
                // A copy of the face, made the drawing's own by the hands.
                drawing = FaceBitmap;
                ++DrawingMemoryMadeOnThisThread();
            }
            AddHands(drawing, look, now);
            // The time is recorded only when the hands were drawn at the inner size, so a failed
            // copy is drawn again next time.
            if (!drawing.IsNull() && drawing.Width() == inner.Width && drawing.Height() == inner.Height) {
                hands_.Valid = true;
                hands_.Hour = now.Hour;
                hands_.Minute = now.Minute;
                hands_.Second = now.Second;
            }
        }
        if (!drawing.IsNull())
            clockhost::ShowOnCanvas(*this, drawing, QPoint(inner.X, inner.Y));
    }
    // Published even when nothing could be drawn, so the preview sees the current look and box.
    preview_.Publish(*this, inner);
}

bool CDialCrol::DrawCoversBox() const
{
    // With its face drawn and memory of its size to draw in, the drawing fills the box.
    const InnerBox inner = InnerBoxOf(*this);
    const auto fits = [&](const Bitmap& b) { return b.Width() == inner.Width && b.Height() == inner.Height; };
    // faceLook_ is compared with LookFor(inner), the look as Draw would render it after
    // TakeInnerSize. The memory may be either the kept drawing or handed_.
    return inner.Drawable() && HostOf(*this) && fits(FaceBitmap) && faceLook_ == LookFor(inner) &&
           (fits(drawing_.Picture) || fits(handed_.Picture));
}

DialLook CDialCrol::LookFor(const InnerBox& inner) const
{
    DialLook look = *this;
    // The TakeInnerSize rule, applied to a copy, so preparing ahead leaves the area's text
    // position as it is.
    if (inner.Height != LastHeight && inner.Width != LastWidth)
        look.TextPos = QPoint(SaturateToInt32(inner.Width / 4), SaturateToInt32(inner.Height / 4));
    return look;
}

std::function<void()> CDialCrol::PrepareDrawing()
{
    // Kept mode: the new memory replaces drawing_ directly.
    return PrepareFace(DrawingMemory::Kept);
}

std::function<void()> CDialCrol::PrepareLook()
{
    // The area's drawing has the size of its face: a face of another size needs new
    // memory for the hands too.
    const InnerBox inner = InnerBoxOf(*this);
    const bool resized = FaceBitmap.Width() != inner.Width || FaceBitmap.Height() != inner.Height;
    // Hand memory is needed only when the face changes size; otherwise the existing drawing still
    // fits.
    return PrepareFace(resized ? DrawingMemory::Handed : DrawingMemory::None);
}

std::function<void()> CDialCrol::PrepareFace(DrawingMemory memory)
{
    const InnerBox inner = InnerBoxOf(*this);
    if (!inner.Drawable())
        return {};
    const DialLook look = LookFor(inner);
    // Nothing to prepare when the kept face already matches. An empty function means no work is
    // handed over.
    if (!FaceBitmap.IsNull() && FaceBitmap.Width() == inner.Width && FaceBitmap.Height() == inner.Height &&
        faceLook_ == look)
        return {};
    // The face, and the memory the hands are drawn in over a copy of it: both are
    // written here for the first time.
    struct Made {
        Bitmap face;
        Bitmap drawing;
    };
    auto made = std::make_shared<Made>();
    made->face = RenderFace(look, inner.Width, inner.Height);
    if (memory != DrawingMemory::None) {
        made->drawing = Bitmap(inner.Width, inner.Height);
        ++DrawingMemoryMadeOnThisThread();
    }
    // Any failed allocation abandons the preparation, and Draw renders on its own later.
    if (made->face.IsNull() || (memory != DrawingMemory::None && made->drawing.IsNull()))
        return {};
    // The closure captures this, so it must run while the area exists. It only swaps in what was
    // made here.
    return [this, made, look, memory] {
        // The face it replaces may be the area's too: the area lets it go elsewhere.
        replacedFace_.Picture = std::exchange(FaceBitmap, std::move(made->face));
        faceLook_ = look;
        // The new face has no hands drawn on it yet.
        hands_.Valid = false;
        if (memory == DrawingMemory::Kept)
            drawing_.Picture = std::move(made->drawing);
        else if (memory == DrawingMemory::Handed)
            handed_.Picture = std::move(made->drawing);
    };
}

void CDialCrol::PlayPreview()
{
    PlayClockPreview(PreviewWaitMs, [this](QPoint& at) -> Bitmap {
        // The look and box last published by Draw. With none, or with a box that cannot be drawn,
        // nothing is shown this turn.
        const auto shown = preview_.Take();
        if (!shown || !shown->box.Drawable())
            return {};
        at = QPoint(shown->box.X, shown->box.Y);
        return RenderAt(shown->look, shown->box.Width, shown->box.Height, CurrentLocalClock()->Now());
    });
}

bool CDialCrol::Compile(QString* error)
{
    return Compile(clockhost::ScreenOf(*this), error);
}

bool CDialCrol::Compile(clockhost::Screen screen, QString* error)
{
    // Cleared first, so a failed compile leaves Pieces empty.
    Pieces.Clear();
    const std::int64_t b = BorderOn ? BorderWidth : 0;
    const std::int64_t w = std::int64_t(Width) - 2 * b;
    const std::int64_t h = std::int64_t(Height) - 2 * b;
    // Moves the text as Draw does, before the face is rendered.
    TakeInnerSize(w, h);

    TextWndPro record;
    record.Code = 0;
    // The header record places the inner box at the program position, just past the border.
    record.X = SaturateToInt32(ProgramPos.x() + b);
    record.Y = SaturateToInt32(ProgramPos.y() + b);
    record.Width = SaturateToInt32(w);
    record.Height = SaturateToInt32(h);

    ClockPieceList pieces;
    pieces.Append(record);
    if (w <= 0 || h <= 0) {
        // Nothing to show, yet the card's table of a dial always holds four pieces.
        for (int hand : {HourHand, MinuteHand, SecondHand}) {
            TextWndPro empty = record;
            empty.Code = hand;
            pieces.Append(empty);
        }
        Pieces = std::move(pieces);
        return true;
    }

    const bool turned = screen.LedType == BarLed;
    // On bar screens the frames run along the height, so the rows come from the width.
    const std::int64_t f = turned ? h : w;    // one frame along the strip
    const std::int64_t rows = turned ? w : h; // the strip's height
    const std::int64_t stripWidth = StripWidth(f);
    // Keeps rows × stripWidth within MaxRenderPixels. The test divides instead of multiplying so
    // the check itself cannot overflow.
    if (rows > MaxRenderPixels / stripWidth) {
        SetError(error, UiTexts().Format(msg::DialStripsTooLarge, {Name, qint64(stripWidth), qint64(rows)}));
        return false;
    }
    // Each plane holds bytesPerRow × rows bytes, and the planes follow one another in the strip.
    const std::int64_t bytesPerRow = stripWidth / 8;
    const std::int64_t planeBytes = bytesPerRow * rows;
    const int planes = PlaneCount(screen.Color);

    const Bitmap face = RenderFace(*this, int(w), int(h));
    const Face geometry = FaceIn(w, h);
    for (int hand : {HourHand, MinuteHand, SecondHand}) {
        std::vector<std::uint8_t> strip(std::size_t(planeBytes * planes));
        int hour = 0, minute = 0;
        // Frames sit side by side, with frame k starting at column k * f.
        for (int k = 0; k < Frames; ++k) {
            const int p = FramePosition(k);
            HandShape shape;
            if (hand == HourHand) {
                // The hour hand steps a sixth of an hour a frame.
                minute += 12;
                if (minute == 60) {
                    minute = 0;
                    hour = (hour + 1) % 12;
                }
                shape = HourShape(*this, geometry.Radius, hour, minute);
            } else if (hand == MinuteHand) {
                shape = MinuteShape(*this, geometry.Radius, p);
            } else {
                shape = SecondShape(geometry.Radius, p);
            }
            // Each frame starts from a copy of the face, so a strip holds a single hand, with the
            // text drawn over it.
            Bitmap frame = face;
            DrawHand(frame, *this, geometry, shape, CompilePi);
            DrawText(frame, *this);
            PackFrame(frame, turned, k * f, bytesPerRow, planeBytes, planes, strip);
        }
        TextWndPro piece = record;
        piece.Code = hand;
        piece.BytesPerRow = SaturateToInt32(bytesPerRow);
        // The length covers the whole strip, all planes included.
        piece.Length = SaturateToInt32(std::int64_t(strip.size()));
        piece.Buffer = std::make_shared<const std::vector<std::uint8_t>>(std::move(strip));
        pieces.Append(std::move(piece));
    }
    Pieces = std::move(pieces);
    return true;
}

bool CDialCrol::CompileCard(CControlWindow& area, CardContent& out, QString* error)
{
    auto& dial = static_cast<CDialCrol&>(area);
    // Compile runs before PiecesForCard reads Pieces, since arguments are evaluated before the
    // call.
    return PiecesForCard(dial.Compile(error), dial.Pieces, out);
}

void CDialCrol::EndResizeGeometry(const QString& edge)
{
    static const QStringList movesCorner = {QStringLiteral("LSIZEWE"), QStringLiteral("TSIZENS"),
                                            QStringLiteral("RSIZENESW"), QStringLiteral("LSIZENWSE"),
                                            QStringLiteral("LSIZENESW")};
    Resizing = false;
    // The dial keeps its place within its program.
    if (movesCorner.contains(edge))
        UpdatePosition();
    // The size is clamped to the screen's only when the screen size is known.
    if (const auto screen = clockhost::ScreenSize(*this)) {
        Width = std::min(Width, std::int32_t(screen->width()));
        Height = std::min(Height, std::int32_t(screen->height()));
    }
}

void CDialCrol::EndResize(const QString& edge)
{
    static const QStringList edges = {QStringLiteral("LSIZEWE"),   QStringLiteral("TSIZENS"),
                                      QStringLiteral("RSIZEWE"),   QStringLiteral("BSIZENS"),
                                      QStringLiteral("RSIZENWSE"), QStringLiteral("RSIZENESW"),
                                      QStringLiteral("LSIZENWSE"), QStringLiteral("LSIZENESW")};
    EndResizeGeometry(edge);
    // Only the listed edges draw the resize band. Pages and frame bitmaps are rebuilt after every
    // edge.
    if (edges.contains(edge))
        clockhost::DrawResizeBand(*this);
    RebuildPages();
    BuildFrameBitmaps();
}

void CDialCrol::Serialize(Archive& ar)
{
    // The field order is the archive layout: reading and writing must visit the fields in the same
    // sequence.
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    fields(QuarterMarkRadius);
    fields(QuarterMarkColor);
    fields(HourMarkRadius);
    fields(HourMarkColor);
    fields(HourHandWidth);
    fields(MinuteHandWidth);
    fields(Diameter);
    fields(HourHandColor);
    fields(MinuteHandColor);
    fields(SecondHandColor);
    // The zone values take two bytes each, low byte first.
    SerializeInt16(fields, ZoneSign);
    SerializeInt16(fields, ZoneHours);
    SerializeInt16(fields, ZoneMinutes);
    fields(TextFace);
    fields(TextHeight);
    SerializeFlag(fields, TextOn);
    fields(TextWeight);
    SerializeFlag(fields, TextItalic);
    SerializeFlag(fields, TextUnderline);
    fields(TextPos);
    fields(Text);
    fields(TextColor);
    // The last size is saved so a loaded dial keeps its text position until both sides change.
    fields(LastWidth);
    fields(LastHeight);
}

} // namespace korva
