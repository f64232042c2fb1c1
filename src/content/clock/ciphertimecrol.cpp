/*
 * Computes, draws and compiles a countdown area: a fixed text followed by the days, or days and
 * time, left until a target moment. Remaining and CountdownText turn a target and the current wall
 * time into the text of a style. Render lays the fixed and countdown texts out as one line and
 * draws them on black. Draw goes through the drawing_ cache, so a repaint with the same look, size
 * and text puts the kept bitmap back on the canvas instead of drawing again; PrepareDrawing can
 * make a new one ahead and hand it to that cache. Compile builds the card pieces as background,
 * target, then one strip piece per digit, placed from the width that Measure records.
 */
#include "content/clock/ciphertimecrol.h"

#include <algorithm>

#include <QDate>

#include "content/cardcontent.h"
#include "shell/ledparameterset.h"
#include "platform/archivefields.h"
#include "platform/intmath.h"
#include "platform/painter.h"
#include "platform/seterror.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

constexpr int FaceSlot = 32;
constexpr int FixedTextSlot = 33;
constexpr int CountdownFaceSlot = 35;
// Style s uses slot DaysOnlySlot + s, so style 2 uses 38; DaysAndTimeSlot counts the same way from
// style 4.
constexpr int DaysOnlySlot = 36;    // styles 0 to 2
constexpr int DaysAndTimeSlot = 39; // styles 4 to 6
constexpr int CountdownWeight = 500;

// Style 3 falls in neither range, so CountdownText and DigitPositions give it nothing.
bool DaysOnly(std::int32_t style)
{
    return style >= 0 && style <= 2;
}

bool DaysAndTime(std::int32_t style)
{
    return style >= 4 && style <= 6;
}

} // namespace

// A new countdown targets the current local time to the second, so it starts with nothing left.
CCipherTimeCrol::CCipherTimeCrol()
{
    CharWidth = 0;
    CharHeight = 16;
    Weight = 200;
    FaceName = UiTexts().Text(FaceSlot);
    TextColor = std::int32_t(LedRed);
    Text = UiTexts().Text(FixedTextSlot);
    const WallTime now = CurrentLocalClock()->Now();
    Target = OleDateTime(now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second);
}

bool CCipherTimeCrol::Countable(const OleDateTime& target)
{
    return target.IsValid() && target.Year() >= FirstYear && target.Year() <= LastYear;
}

CountdownTime CCipherTimeCrol::Remaining(const OleDateTime& target, const WallTime& now)
{
    // Days compares the dates alone through Julian day numbers; the time of day takes no part in
    // it.
    CountdownTime left;
    left.Days = QDate(target.Year(), target.Month(), target.Day()).toJulianDay()
                - QDate(now.Year, now.Month, now.Day).toJulianDay();
    int second = target.Second();
    int minute = target.Minute();
    int hour = target.Hour();
    // Each field borrows from the next larger one when it would go negative: target 00:00:10 the
    // next day, now 23:59:20 gives Seconds 50, minute -1, Minutes -60 + 60 = 0, hour -1, Hours -24
    // + 24 = 0 and DaysLeft 1 - 1 = 0, so 50 seconds left.
    left.Seconds = second - now.Second;
    if (second < now.Second) {
        left.Seconds += 60;
        --minute;
    }
    left.Minutes = minute - now.Minute;
    if (minute < now.Minute) {
        left.Minutes += 60;
        --hour;
    }
    left.Hours = hour - now.Hour;
    left.DaysLeft = left.Days;
    if (hour < now.Hour) {
        left.Hours += 24;
        --left.DaysLeft;
    }
    // A target already passed clamps all but Days to zero; Days may stay negative, and the
    // days-only styles show its absolute value.
    if (left.DaysLeft < 0) {
        left.DaysLeft = 0;
        left.Hours = left.Minutes = left.Seconds = 0;
    }
    return left;
}

QString CCipherTimeCrol::CountdownText(std::int32_t style, const CountdownTime& left)
{
    // Dates lie within years 1 to 9999: every count fits an int.
    if (DaysOnly(style))
        return UiTexts().Format(DaysOnlySlot + style, {int(left.Days < 0 ? -left.Days : left.Days)});
    // Style 4 uses slot 39, 5 uses 40 and 6 uses 41, each formatted with days left, hours, minutes
    // and seconds.
    if (DaysAndTime(style))
        return UiTexts().Format(DaysAndTimeSlot + style - 4,
                                {int(left.DaysLeft), left.Hours, left.Minutes, left.Seconds});
    return {};
}

QString CCipherTimeCrol::TextAt(const CountdownLook& look, const WallTime& now)
{
    if (!Countable(look.Target))
        return {};
    return CountdownText(look.Style, Remaining(look.Target, now));
}

LineText CCipherTimeCrol::FixedLine(const CountdownLook& look)
{
    return {TextFontOf(look), look.CharHeight, StoredForm(look.Text), ColorRef(look.TextColor)};
}

LineText CCipherTimeCrol::CountdownLine(const CountdownLook& look, const QString& text)
{
    Font font;
    font.face = UiTexts().Text(CountdownFaceSlot);
    font.height = look.DigitHeight;
    font.width = 0;
    font.weight = CountdownWeight;
    return {font, look.DigitHeight, text, ColorRef(look.DigitColor), true};
}

Bitmap CCipherTimeCrol::Render(const CountdownLook& look, const InnerBox& box, const QString& countdown,
                               LabelLine* laidOut, Bitmap recycled)
{
    const LineText fixed = FixedLine(look);
    const LineText digits = CountdownLine(look, countdown);
    // The line is laid out even when the box cannot be drawn, so Compile still gets the widths
    // through laidOut.
    const LabelLine line = LayOutLabelLine(fixed, digits, false);
    if (laidOut)
        *laidOut = line;
    if (!box.Drawable())
        return {};
    Bitmap drawing = ClockDrawingMemory(std::move(recycled), box.Width, box.Height);
    DrawLabelLine(drawing, fixed, digits, line, false);
    return drawing;
}

std::span<const CCipherTimeCrol::DigitPosition> CCipherTimeCrol::DigitPositions(std::int32_t style)
{
    // Each digit one cell, each unit character ("天", "时", "分") two; the third day
    // digit sits at h, not at 2c.
    static constexpr DigitPosition s0[] = {{54, 0, 0}, {55, 1, 0}};
    // With DigitHeight 15 the cell c is 7, and the entry {55, 0, 1} sits 15 pixels from the text's
    // start, where 2c would give 14.
    static constexpr DigitPosition s1[] = {{53, 0, 0}, {54, 1, 0}, {55, 0, 1}};
    static constexpr DigitPosition s2[] = {{52, 0, 0}, {53, 1, 0}, {54, 0, 1}, {55, 3, 0}};
    // Two day digits at cells 0 and 1, then each later pair four cells on, leaving two cells for a
    // unit character between pairs.
    static constexpr DigitPosition s4[] = {{50, 0, 0}, {51, 1, 0}, {58, 4, 0},  {59, 5, 0},
                                           {60, 8, 0}, {61, 9, 0}, {62, 12, 0}, {63, 13, 0}};
    static constexpr DigitPosition s5[] = {{49, 0, 0},  {50, 1, 0},  {51, 0, 1},  {58, 5, 0}, {59, 6, 0},
                                           {60, 9, 0},  {61, 10, 0}, {62, 13, 0}, {63, 14, 0}};
    static constexpr DigitPosition s6[] = {{48, 0, 0}, {49, 1, 0},  {50, 0, 1},  {51, 3, 0},  {58, 6, 0},
                                           {59, 7, 0}, {60, 10, 0}, {61, 11, 0}, {62, 14, 0}, {63, 15, 0}};
    // A style without a table, 3 included, gives an empty span: CardBytes counts no strips and
    // Compile adds no digit pieces.
    switch (style) {
    case 0: return s0;
    case 1: return s1;
    case 2: return s2;
    case 4: return s4;
    case 5: return s5;
    case 6: return s6;
    default: return {};
    }
}

void CCipherTimeCrol::Measure(const LabelLine& line)
{
    // Compile reads FixedWidth right after this call to place its digit pieces.
    FixedWidth = line.LabelWidth;
    HeightCopy = CharHeight;
    DigitTextWidth = line.ValueWidth;
}

std::int64_t CCipherTimeCrol::CardBytes(const InnerBox& box, clockhost::Screen screen) const
{
    ClockBlockSize size(screen);
    // For an empty box only what the size starts with is counted, as Compile adds no pieces then.
    if (box.IsEmpty())
        return size.Bytes();
    size.Record(); // the target time
    size.Strips(StripKind::Digits, DigitHeight, std::int64_t(DigitPositions(Style).size()));
    size.Background(box.Width, box.Height);
    return size.Bytes();
}

void CCipherTimeCrol::Draw()
{
    const InnerBox inner = InnerBoxOf(*this);
    // The size is reported before any drawing, also for a box that cannot be drawn.
    ReportClockSize(*this, CardBytes(inner, clockhost::ScreenOf(*this)));
    const QString countdown = TextAt(*this, CurrentLocalClock()->Now());
    // Measured on every Draw, so the widths follow the look even when the kept bitmap is reused.
    Measure(LayOutLabelLine(FixedLine(*this), CountdownLine(*this, countdown), false));
    if (inner.Drawable()) {
        const Bitmap& drawing = drawing_.For(DrawnFrom{*this, inner.Width, inner.Height, countdown}, inner.Width,
                                             inner.Height, [&](Bitmap recycled) {
                                                 return Render(*this, inner, countdown, nullptr, std::move(recycled));
                                             });
        if (!drawing.IsNull())
            clockhost::ShowOnCanvas(*this, drawing, QPoint(inner.X, inner.Y));
    } else {
        drawing_.Release();
    }
    // Published whether drawn or not, so the preview plays the current look and box.
    preview_.Publish(*this, inner);
}

bool CCipherTimeCrol::DrawCoversBox() const
{
    const InnerBox inner = InnerBoxOf(*this);
    return inner.Drawable() && HostOf(*this) && drawing_.Holds(inner.Width, inner.Height);
}

std::function<void()> CCipherTimeCrol::PrepareDrawing()
{
    // The drawing of the moment at a new look or size, made here; a Draw at the same
    // moment shows it as it is.
    const InnerBox inner = InnerBoxOf(*this);
    // An empty function means nothing to make: no drawable box, this look, size and text already
    // drawn, or a render that fails.
    if (!inner.Drawable())
        return {};
    const QString countdown = TextAt(*this, CurrentLocalClock()->Now());
    DrawnFrom from{*this, inner.Width, inner.Height, countdown};
    if (!drawing_.MadeAhead(inner.Width, inner.Height, from))
        return {};
    auto made = std::make_shared<Bitmap>(Render(*this, inner, countdown));
    if (made->IsNull())
        return {};
    // The function captures this, so it must run while the area lives; it hands the bitmap to
    // drawing_ for the next Draw.
    return [this, made, from = std::move(from)] { drawing_.Hand(std::move(*made), from); };
}

void CCipherTimeCrol::PlayPreview()
{
    PlayClockPreview(PreviewWaitMs, [this](QPoint& at) -> Bitmap {
        const auto shown = preview_.Take();
        if (!shown)
            return {};
        at = QPoint(shown->box.X, shown->box.Y);
        // Renders the published look, not the area's current fields, at the time of this step.
        return Render(shown->look, shown->box, TextAt(shown->look, CurrentLocalClock()->Now()));
    });
}

bool CCipherTimeCrol::Compile(QString* error)
{
    return Compile(clockhost::ScreenOf(*this), CurrentLocalClock()->Now(), error);
}

bool CCipherTimeCrol::Compile(clockhost::Screen screen, const WallTime& now, QString* error)
{
    // Cleared first so that each false return leaves Pieces empty; the new list is moved in only
    // at the end.
    Pieces.Clear();
    if (!Countable(Target)) {
        SetError(error, UiTexts().Format(msg::CountdownDateRange, {Name, FirstYear, LastYear}));
        return false;
    }
    const InnerBox box = ProgramInnerBoxOf(*this);

    // The background shows no days, and the time left at this moment.
    CountdownTime shown = Remaining(Target, now);
    shown.Days = 0;
    shown.DaysLeft = 0;
    LabelLine line;
    const Bitmap drawing = Render(*this, box, CountdownText(Style, shown), &line);
    // Must precede the digit loop, which places every piece from FixedWidth.
    Measure(line);
    if (box.IsEmpty())
        return true; // nothing to show, nothing for the card
    if (drawing.IsNull()) {
        SetError(error, UiTexts().Format(msg::CountdownTooLarge, {Name, qint64(box.Width), qint64(box.Height)}));
        return false;
    }

    ClockPieceList pieces;
    TextWndPro target;
    // Code 2 is the kind's card target piece, the one the card writes the target for.
    target.Code = 2;
    pieces.Append(target);
    const auto positions = DigitPositions(Style);
    if (!positions.empty()) {
        const GlyphStrip strip = RenderClockStrip(StripKind::Digits, DigitHeight, ColorRef(DigitColor), screen);
        if (!strip.Rendered()) {
            SetError(error, QStringLiteral("获取日期字模出错！"));
            return false;
        }
        const std::int64_t h = DigitHeight;
        // A digit cell is half the height, rounded down: DigitHeight 16 gives c = 8.
        const std::int64_t c = h / 2;
        // Where the countdown's cells lie in the centred line.
        const std::int32_t y = SaturateToInt32(box.Y + std::int64_t(line.ValueTop));
        for (const DigitPosition& at : positions) {
            // With box.X 0, FixedWidth 40 and DigitHeight 16, style 4's entry {58, 4, 0} lands at
            // x = 0 + 40 + 4 * 8 = 72; the sum is taken in 64 bits and saturated to int32.
            const std::int32_t x = SaturateToInt32(box.X + std::int64_t(FixedWidth) + at.cells * c + at.heights * h);
            pieces.Append(StripPiece(strip, at.code, x, y, SaturateToInt32(c), DigitHeight));
        }
    }

    // The background goes in front, so the list reads background, target, digits.
    pieces.Prepend(BackgroundPiece(drawing, box.X, box.Y, screen));
    Pieces = std::move(pieces);
    return true;
}

bool CCipherTimeCrol::CompileCard(CControlWindow& area, CardContent& out, QString* error)
{
    // The cast assumes a countdown area, as only the countdown kind's table registers this hook.
    auto& countdown = static_cast<CCipherTimeCrol&>(area);
    // Returns false when Compile fails or PiecesForCard refuses; only then is the target left
    // unset.
    if (!PiecesForCard(countdown.Compile(error), countdown.Pieces, out))
        return false;
    out.CountdownTarget = countdown.Target;
    return true;
}

void CCipherTimeCrol::Serialize(Archive& ar)
{
    // The base record, then these fields in a fixed order; reordering them changes the stored
    // layout.
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    fields(FaceName);
    fields(CharWidth);
    fields(CharHeight);
    fields(TextColor);
    fields(DigitColor);
    fields(Style);
    fields(DigitHeight);
    fields(Weight);
    SerializeFlag(fields, Italic);
    SerializeFlag(fields, Underline);
    fields(Text);
    fields(FixedWidth);
    fields(HeightCopy);
    fields(Spare[0]);
    fields(Spare[1]);
    fields(DigitTextWidth);
    // The target as six numbers, each -1 when it is no date.
    std::int32_t parts[6] = {Target.Year(), Target.Month(), Target.Day(), Target.Hour(), Target.Minute(),
                             Target.Second()};
    // Storing writes the six parts taken from Target; loading reads them over those values and
    // rebuilds Target from them.
    for (std::int32_t& part : parts)
        fields(part);
    if (!fields.IsStoring())
        Target = OleDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

} // namespace korva
