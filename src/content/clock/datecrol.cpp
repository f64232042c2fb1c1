/*
 * Implements the date-and-time clock area, which shows the fixed text and the date, weekday, time
 * and lunar elements either in one line or stacked. Draw, Compile and the preview follow the same
 * order. TextsAt formats the texts for a moment, LayOut measures them and places them in the inner
 * box, and Render draws a picture in which each changing element is a sample in strip cells.
 * Compile then cuts strip pieces at the positions Keep stored, so the card's cells fall on those
 * samples. A DrawnFrom value records what a kept drawing was made of, so that when only the time
 * ticks, just the changed cells are repainted.
 */
#include "content/clock/datecrol.h"

#include <algorithm>
#include <span>
#include <vector>

#include "content/cardcontent.h"
#include "shell/ledparameterset.h"
#include "platform/archivefields.h"
#include "platform/intmath.h"
#include "platform/painter.h"
#include "platform/seterror.h"
#include "texts/builtintexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Text slots of the element formats.
constexpr int FixedFaceSlot = 57;
constexpr int DateFixedTextSlot = 58;
constexpr int FirstDateFormatSlot = 61;
constexpr int MondaySlot = 73;
constexpr int SundaySlot = 79;
constexpr int FirstTimeFormatSlot = 83;
constexpr int FirstLunarSampleSlot = 91;
// TextsAt accepts LunarFormat values from 5 to 8. Formats 5 and 6 have digit positions, and
// formats 7 and 8 have name positions.
constexpr int FirstLunarFormat = 5;

// The fixed text has no shown field, so it and any other unlisted element give 0.
std::int32_t ShownField(const DateLook& look, CDateCrol::Element e)
{
    switch (e) {
    case CDateCrol::DateElement:
        return look.DateShown;
    case CDateCrol::WeekdayElement:
        return look.WeekdayShown;
    case CDateCrol::TimeElement:
        return look.TimeShown;
    case CDateCrol::LunarElement:
        return look.LunarShown;
    default:
        return 0;
    }
}

bool IsShown(const DateLook& look, CDateCrol::Element e)
{
    // An element is shown only when its field equals ShownValue for that element; any other stored
    // value hides it.
    return ShownField(look, e) == CDateCrol::ShownValue(e);
}

ColorRef ColourOf(const DateLook& look, CDateCrol::Element e)
{
    switch (e) {
    case CDateCrol::DateElement:
        return ColorRef(look.DateColour);
    case CDateCrol::WeekdayElement:
        return ColorRef(look.WeekdayColour);
    case CDateCrol::TimeElement:
        return ColorRef(look.TimeColour);
    case CDateCrol::LunarElement:
        return ColorRef(look.LunarColour);
    default:
        // The fixed text, and any element not listed, uses the text colour.
        return ColorRef(look.TextColor);
    }
}

// A piece position: its code and its distance from the element's left edge in
// digit cells (w = h/2).
struct DigitPosition {
    int code;
    int cells;
};
using Positions = std::span<const DigitPosition>;

// Cells are h/2 wide. With h = 24, format 0 puts MonthTens (code 20) at cell 6, which is 72 pixels
// from the date's left edge. Codes 16 to 23 run from YearThousands to the cell after DayTens.
Positions DatePositions(int format)
{
    static constexpr DigitPosition f0[] = {{16, 0}, {17, 1}, {18, 2}, {19, 3}, {20, 6}, {21, 7}, {22, 10}, {23, 11}};
    static constexpr DigitPosition f1[] = {{16, 0}, {17, 1}, {18, 2}, {19, 3}, {20, 5}, {21, 6}, {22, 8}, {23, 9}};
    static constexpr DigitPosition f2[] = {{18, 0}, {19, 1}, {20, 4}, {21, 5}};
    static constexpr DigitPosition f3[] = {{18, 0}, {19, 1}, {20, 4}, {21, 5}, {22, 8}, {23, 9}};
    static constexpr DigitPosition f4[] = {{18, 0}, {19, 1}, {20, 3}, {21, 4}, {22, 6}, {23, 7}};
    static constexpr DigitPosition f5[] = {{20, 0}, {21, 1}, {22, 4}, {23, 5}};
    switch (format) {
    case 0: return f0;
    case 1: return f1;
    case 2: return f2;
    case 3: return f3;
    case 4: return f4;
    case 5: return f5;
    default: return {};
    }
}

// Formats 0 and 2 leave two cells between the pairs of digits, and formats 1 and 3 leave one.
// Formats 2 and 3 have no SecondTens pieces.
Positions TimePositions(int format)
{
    static constexpr DigitPosition f0[] = {{26, 0}, {27, 1}, {28, 4}, {29, 5}, {30, 8}, {31, 9}};
    static constexpr DigitPosition f1[] = {{26, 0}, {27, 1}, {28, 3}, {29, 4}, {30, 6}, {31, 7}};
    static constexpr DigitPosition f2[] = {{26, 0}, {27, 1}, {28, 4}, {29, 5}};
    static constexpr DigitPosition f3[] = {{26, 0}, {27, 1}, {28, 3}, {29, 4}};
    switch (format) {
    case 0: return f0;
    case 1: return f1;
    case 2: return f2;
    case 3: return f3;
    default: return {};
    }
}

// Only formats 5 and 6 place lunar digits, and format 6 starts them four cells later than format
// 5.
Positions LunarDigitPositions(int format)
{
    static constexpr DigitPosition f5[] = {{36, 0}, {37, 1}, {38, 4}, {39, 5}};
    static constexpr DigitPosition f6[] = {{36, 4}, {37, 5}, {38, 8}, {39, 9}};
    switch (format) {
    case 5: return f5;
    case 6: return f6;
    default: return {};
    }
}

// Where the two lunar names start, in cells of h: month name, day name.
bool LunarNamePositions(int format, int& month, int& day)
{
    if (format == 7) {
        month = 0;
        day = 3;
        return true;
    }
    if (format == 8) {
        month = 2;
        day = 5;
        return true;
    }
    return false;
}

// Strip-compile messages, by element.
QString StripFailure(CDateCrol::Element e)
{
    switch (e) {
    case CDateCrol::WeekdayElement:
        return QStringLiteral("获取星期字模出错！");
    case CDateCrol::TimeElement:
        return QStringLiteral("获取时间字模出错！");
    case CDateCrol::LunarElement:
        return QStringLiteral("获取农历字模出错！");
    default:
        return QStringLiteral("获取日期字模出错！");
    }
}

// A piece a date compile cuts from a strip: its code, where it lies from the
// element's left edge, its cell width and where its cells start along the strip.
struct DatePieceCut {
    int code;
    std::int64_t at;
    int cellWidth;
    std::int64_t stripOffset;
};

// A strip a date compile renders for a shown element, and the pieces cut from it.
struct DateStripUse {
    CDateCrol::Element element;
    StripKind kind;
    int height;
    std::vector<DatePieceCut> cuts;
};

// The strips of a look, element by element, as the card gets them: what a compile
// renders and what the area's size counts.
std::vector<DateStripUse> DateStripUses(const DateLook& look, clockhost::Screen screen)
{
    std::vector<DateStripUse> uses;
    for (CDateCrol::Element e :
         {CDateCrol::DateElement, CDateCrol::WeekdayElement, CDateCrol::TimeElement, CDateCrol::LunarElement}) {
        if (!IsShown(look, e))
            continue;
        const int h = CDateCrol::HeightOf(look, e);
        const int w = h / 2;
        int monthAt = 0, dayAt = 0;
        // names is true only for lunar formats 7 and 8, which use the names strip instead of digit
        // positions.
        const bool names = e == CDateCrol::LunarElement && LunarNamePositions(look.LunarFormat, monthAt, dayAt);
        Positions digits;
        if (e == CDateCrol::DateElement)
            digits = DatePositions(look.DateFormat);
        else if (e == CDateCrol::TimeElement)
            digits = TimePositions(look.TimeFormat);
        else if (e == CDateCrol::LunarElement && !names)
            digits = LunarDigitPositions(look.LunarFormat);
        // A format without positions (not one the pane offers) gives no pieces.
        if (e != CDateCrol::WeekdayElement && !names && digits.empty())
            continue;

        DateStripUse use{e,
                         e == CDateCrol::WeekdayElement ? StripKind::Weekdays
                         : names                        ? StripKind::LunarNames
                                                        : StripKind::Digits,
                         h,
                         {}};
        if (e == CDateCrol::WeekdayElement) {
            // The weekday is a single cell h wide, placed 2h from the element's left edge, and it
            // always starts at the strip's first cell.
            use.cuts.push_back({piece::Weekday, 2 * std::int64_t(h), h, 0});
        } else if (names) {
            // The day names follow the blank and the twelve month names in the strip.
            const std::int64_t dayNames = screen.LedType == BarLed ? 12 * std::int64_t(h) : 24 * std::int64_t(h);
            // Names are 2h wide. With h = 16, format 8 cuts the month name 32 pixels and the day
            // name 80 pixels from the element's edge.
            use.cuts.push_back({piece::LunarMonthName, std::int64_t(monthAt) * h, 2 * h, 0});
            use.cuts.push_back({piece::LunarDayName, std::int64_t(dayAt) * h, 2 * h, dayNames});
        } else {
            for (const DigitPosition& d : digits)
                use.cuts.push_back({d.code, std::int64_t(d.cells) * w, w, 0});
        }
        uses.push_back(std::move(use));
    }
    return uses;
}

} // namespace

// The face and the fixed text come from the UI text table. The other defaults are height 16,
// weight 200 and red.
CDateCrol::CDateCrol()
{
    CharWidth = 0;
    CharHeight = 16;
    Weight = 200;
    FaceName = UiTexts().Text(FixedFaceSlot);
    TextColor = std::int32_t(LedRed);
    Text = UiTexts().Text(DateFixedTextSlot);
}

std::int32_t CDateCrol::HeightOf(const DateLook& look, Element e)
{
    switch (e) {
    case DateElement:
        return look.DateHeight;
    case WeekdayElement:
        return look.WeekdayHeight;
    case TimeElement:
        return look.TimeHeight;
    case LunarElement:
        return look.LunarHeight;
    default:
        // The fixed text, and anything else, uses the text height.
        return look.CharHeight;
    }
}

CDateCrol::ElementTexts CDateCrol::TextsAt(const DateLook& look, const WallTime& now)
{
    ElementTexts texts;
    texts[FixedTextElement] = StoredForm(look.Text);
    // yy keeps the last two digits of the year, which is what formats 2 to 4 show.
    const int yy = now.Year % 100;
    // Each date format fills its slot with a different set of fields. An unknown format leaves the
    // date text empty.
    switch (look.DateFormat) {
    case 0:
    case 1:
        texts[DateElement] = UiTexts().Format(FirstDateFormatSlot + look.DateFormat, {now.Year, now.Month, now.Day});
        break;
    case 2:
        texts[DateElement] = UiTexts().Format(FirstDateFormatSlot + 2, {yy, now.Month});
        break;
    case 3:
    case 4:
        texts[DateElement] = UiTexts().Format(FirstDateFormatSlot + look.DateFormat, {yy, now.Month, now.Day});
        break;
    case 5:
        texts[DateElement] = UiTexts().Format(FirstDateFormatSlot + 5, {now.Month, now.Day});
        break;
    default:
        break;
    }
    // The card's weekday and lunar strips hold these very glyphs, whatever the language.
    if (look.WeekdayFormat == 0)
        texts[WeekdayElement] = BuiltinTextOf(now.Weekday == 0 ? SundaySlot : MondaySlot - 1 + now.Weekday);
    // Formats 0 and 1 include seconds, and formats 2 and 3 show only hour and minute. Any other
    // format leaves the time empty.
    if (look.TimeFormat >= 0 && look.TimeFormat <= 1)
        texts[TimeElement] = UiTexts().Format(FirstTimeFormatSlot + look.TimeFormat, {now.Hour, now.Minute, now.Second});
    else if (look.TimeFormat >= 2 && look.TimeFormat <= 3)
        texts[TimeElement] = UiTexts().Format(FirstTimeFormatSlot + look.TimeFormat, {now.Hour, now.Minute});
    // The lunar text is a fixed builtin sample, one per format, and does not depend on now.
    if (look.LunarFormat >= FirstLunarFormat && look.LunarFormat <= FirstLunarFormat + 3)
        texts[LunarElement] = BuiltinTextOf(FirstLunarSampleSlot + look.LunarFormat - FirstLunarFormat);
    return texts;
}

CDateCrol::Layout CDateCrol::LayOut(const DateLook& look, const InnerBox& box, const ElementTexts& texts)
{
    Layout layout;
    layout.X = box.X;
    layout.Y = box.Y;
    layout.Width = box.Width;
    layout.Height = box.Height;

    // The one-pixel scratch bitmap exists only to give a painter for measuring the fixed text.
    Bitmap scratch(1, 1);
    Painter dc(scratch);
    int n = 0;
    std::int64_t sumWidths = 0;
    std::int64_t sumHeights = 0;
    std::int64_t tallest = 0;
    std::int64_t widest = 0;
    for (int i = 0; i < ElementCount; ++i) {
        const auto e = Element(i);
        // The fixed text takes part only when it has text. The other elements take part whenever
        // they are shown, even with an empty text.
        layout.TakesPart[i] = e == FixedTextElement ? !texts[i].isEmpty() : IsShown(look, e);
        if (!layout.TakesPart[i])
            continue;
        ++n;
        if (e == FixedTextElement) {
            dc.SelectFont(TextFontOf(look));
            layout.Widths[i] = texts[i].isEmpty() ? 0 : dc.GetTextExtent(texts[i]).width();
        } else {
            // Changing elements are measured as sample cells, so their widths match what Render
            // pastes and what the card's pieces cover.
            layout.Widths[i] = SampleCellsWidth(texts[i], HeightOf(look, e));
        }
        sumWidths += layout.Widths[i];
        sumHeights += HeightOf(look, e);
        tallest = std::max<std::int64_t>(tallest, HeightOf(look, e));
        widest = std::max<std::int64_t>(widest, layout.Widths[i]);
    }
    // The free room is split into n - 1 gaps. With one element the divisor is 1, but the gap is
    // never added because nothing follows the element.
    const std::int64_t divisor = n > 1 ? n - 1 : 1;
    // DisplayMode 1 stacks the elements; any other value lays them out in one line.
    const bool oneLine = look.DisplayMode != 1;
    std::int64_t gap = 0;
    if (oneLine) {
        layout.Height = std::max(layout.Height, tallest);
        // Take one line in a box 200 wide with widths 40, 60 and 40: gap = (200 - 140) / 2 = 30,
        // and the elements start at 0, 70 and 160. A box narrower than the sum widens to the sum
        // and gets no gap.
        if (layout.Width < sumWidths)
            layout.Width = sumWidths;
        else
            gap = (layout.Width - sumWidths) / divisor;
    } else {
        if (layout.Height < sumHeights)
            layout.Height = sumHeights;
        else
            gap = (layout.Height - sumHeights) / divisor;
        // A stacked layout widens to its widest element, and it grows in height instead when the
        // heights overflow.
        layout.Width = std::max(layout.Width, widest);
    }

    std::int64_t along = 0;
    bool first = true;
    for (int i = 0; i < ElementCount; ++i) {
        if (!layout.TakesPart[i])
            continue;
        if (!first)
            along += gap;
        first = false;
        const std::int64_t size = oneLine ? HeightOf(look, Element(i)) : layout.Widths[i];
        const std::int64_t room = oneLine ? layout.Height : layout.Width;
        // Alignment 2 centres each element across the line, and alignment 3 puts it at the far
        // edge. For a room of 32 and an element of 16, that gives 8 and 16; other values give 0.
        std::int64_t across = 0;
        if (look.Alignment == 2)
            across = (room - size) / 2;
        else if (look.Alignment == 3)
            across = room - size;
        if (oneLine) {
            // Left and Top are offsets from the layout's corner. Keep adds X and Y to them.
            layout.Left[i] = along;
            layout.Top[i] = across;
            along += layout.Widths[i];
        } else {
            layout.Left[i] = across;
            layout.Top[i] = along;
            along += HeightOf(look, Element(i));
        }
    }
    return layout;
}

Bitmap CDateCrol::Render(const DateLook& look, const Layout& layout, const ElementTexts& texts, Bitmap recycled)
{
    if (!layout.Drawable())
        return {};
    // The recycled bitmap is handed on to make a drawing of the layout's size. A null drawing is
    // returned as is, and Compile reports it as too large.
    Bitmap drawing = ClockDrawingMemory(std::move(recycled), int(layout.Width), int(layout.Height));
    if (drawing.IsNull())
        return drawing;
    Painter dc(drawing);
    dc.SetBkMode(BkMode::Opaque);
    dc.SetBkColor(0);
    for (int i = 0; i < ElementCount; ++i) {
        if (!layout.TakesPart[i] || texts[i].isEmpty())
            continue;
        const auto e = Element(i);
        if (e != FixedTextElement) {
            // The card's pieces cover these with their strips' cells.
            const Bitmap cells = SampleCells(texts[i], HeightOf(look, e), ColourOf(look, e));
            dc.BitBlt(SaturateToInt32(layout.Left[i]), SaturateToInt32(layout.Top[i]), cells.Width(), cells.Height(),
                      cells, 0, 0);
            continue;
        }
        dc.SelectFont(TextFontOf(look));
        dc.SetTextColor(ColourOf(look, e));
        // Clipped at the drawing's edge only: in the Chinese faces, descenders and
        // accents reach past the text's cell at most heights. The elements drawn
        // after it cover their own boxes.
        dc.TextOut(SaturateToInt32(layout.Left[i]), SaturateToInt32(layout.Top[i]), texts[i]);
    }
    return drawing;
}

// Keep stores absolute positions: the layout's corner plus each element's offset. Compile cuts
// strip pieces from ElementX and ElementY, so Keep must run with the compile's layout before the
// pieces are cut. Elements that take no part keep their earlier values.
void CDateCrol::Keep(const Layout& layout)
{
    for (int i = 0; i < ElementCount; ++i) {
        if (!layout.TakesPart[i])
            continue;
        ElementX[i] = SaturateToInt32(layout.X + layout.Left[i]);
        ElementY[i] = SaturateToInt32(layout.Y + layout.Top[i]);
        ElementWidth[i] = layout.Widths[i];
    }
}

std::int64_t CDateCrol::CardBytes(const Layout& layout, clockhost::Screen screen) const
{
    ClockBlockSize size(screen);
    // An empty layout still costs the end record alone, which is 32 bytes.
    if (layout.Empty())
        return size.Bytes();
    for (const DateStripUse& use : DateStripUses(*this, screen))
        size.Strips(use.kind, use.height, std::int64_t(use.cuts.size()));
    // The background is counted at the layout's size and padded as PackBackground pads it.
    size.Background(layout.Width, layout.Height);
    return size.Bytes();
}

CDateCrol::DrawnFrom CDateCrol::DrawnFromNow(const InnerBox& inner, const ElementTexts& texts,
                                             const Layout& layout) const
{
    // Only what the drawing is made of tells two drawings apart: the time of an area
    // that shows none changes every second, the time difference is not applied, and the
    // font or colour of an element left out draws nothing.
    DrawnFrom from{*this, inner.Width, inner.Height, {}};
    DateLook& look = from.look;
    look.TimeDiffSign = look.TimeDiffHours = look.TimeDiffMinutes = 0;
    for (int i = 0; i < ElementCount; ++i) {
        if (layout.TakesPart[i]) {
            from.texts[i] = texts[i];
            continue;
        }
        switch (Element(i)) {
        case FixedTextElement:
            // For fixed text that is left out, the text look part is reset to keep only its text.
            static_cast<TextLook&>(look) = TextLook{look.Text, 0, 0, 0, QString(), 0, 0, 0};
            break;
        case DateElement:
            look.DateShown = look.DateFormat = look.DateColour = look.DateHeight = 0;
            break;
        case WeekdayElement:
            look.WeekdayShown = look.WeekdayFormat = look.WeekdayColour = look.WeekdayHeight = 0;
            break;
        case TimeElement:
            look.TimeShown = look.TimeFormat = look.TimeColour = look.TimeHeight = 0;
            break;
        case LunarElement:
            look.LunarShown = look.LunarFormat = look.LunarColour = look.LunarHeight = 0;
            break;
        default:
            break;
        }
    }
    return from;
}

bool CDateCrol::TickedOnly(const DrawnFrom& was, const DrawnFrom& now, const Layout& layout)
{
    // Any change of look, box size or fixed text needs a full render.
    if (!(was.look == now.look) || was.width != now.width || was.height != now.height ||
        was.texts[FixedTextElement] != now.texts[FixedTextElement])
        return false;
    // With the look, the box and every element's width as before, the layout is the one
    // drawn: each element's cells cover their own box whole, and no other element's.
    for (int i = FixedTextElement + 1; i < ElementCount; ++i)
        if (was.texts[i] != now.texts[i] &&
            (was.texts[i].isEmpty() || now.texts[i].isEmpty() ||
             SampleCellsWidth(was.texts[i], HeightOf(now.look, Element(i))) != layout.Widths[i]))
            return false;
    return true;
}

bool CDateCrol::DrawChangedCells(Bitmap& drawing, const DrawnFrom& was, const DrawnFrom& now, const Layout& layout)
{
    // A kept drawing of another size, or a change beyond ticking texts, returns false so that the
    // caller renders the whole drawing.
    if (drawing.Width() != layout.Width || drawing.Height() != layout.Height || !TickedOnly(was, now, layout))
        return false;
    Painter dc(drawing);
    for (int i = FixedTextElement + 1; i < ElementCount; ++i) {
        if (was.texts[i] == now.texts[i])
            continue;
        const auto e = Element(i);
        const Bitmap cells = SampleCells(now.texts[i], HeightOf(now.look, e), ColourOf(now.look, e));
        // A sample of another width would leave stale pixels. The method gives up, and Draw's
        // lambda then renders the whole drawing into the same bitmap.
        if (cells.Width() != layout.Widths[i])
            return false;
        dc.BitBlt(SaturateToInt32(layout.Left[i]), SaturateToInt32(layout.Top[i]), cells.Width(), cells.Height(),
                  cells, 0, 0);
    }
    return true;
}

void CDateCrol::Draw()
{
    const InnerBox inner = InnerBoxOf(*this);
    const ElementTexts texts = TextsAt(*this, CurrentLocalClock()->Now());
    const Layout layout = LayOut(*this, inner, texts);
    // Keep runs before the size report and the drawing, so the stored element positions follow
    // this layout in canvas coordinates.
    Keep(layout);
    ReportClockSize(*this, CardBytes(layout, clockhost::ScreenOf(*this)));
    if (layout.Drawable()) {
        const DrawnFrom from = DrawnFromNow(inner, texts, layout);
        // The lambda gets the bitmap to reuse and what that bitmap last showed (null when
        // nothing). A tick repaints the changed cells in place; anything else renders the whole
        // drawing into it.
        const Bitmap& drawing = drawing_.For(from, int(layout.Width), int(layout.Height),
                                             [&](Bitmap recycled, const DrawnFrom* shows) {
                                                 if (shows && DrawChangedCells(recycled, *shows, from, layout))
                                                     return recycled;
                                                 return Render(*this, layout, texts, std::move(recycled));
                                             });
        if (!drawing.IsNull())
            clockhost::ShowOnCanvas(*this, drawing, QPoint(int(layout.X), int(layout.Y)));
    } else {
        // When the layout cannot be drawn, Release is called on the kept drawing.
        drawing_.Release();
    }
    // The snapshot is published on every Draw, drawable or not, so the preview thread always reads
    // the latest look and box.
    preview_.Publish(*this, inner);
}

bool CDateCrol::DrawCoversBox() const
{
    // Its drawing is of the layout, which grows from the box: it covers the box when
    // the layout of the moment can be drawn, into memory kept for its size.
    const InnerBox inner = InnerBoxOf(*this);
    // An area outside a view, or one with no drawable box, never counts as covered.
    if (!inner.Drawable() || !HostOf(*this))
        return false;
    const Layout layout = LayOut(*this, inner, TextsAt(*this, CurrentLocalClock()->Now()));
    return layout.Drawable() && drawing_.Holds(int(layout.Width), int(layout.Height));
}

bool CDateCrol::MakesAhead(const DrawnFrom& from, const Layout& layout) const
{
    // TickedOnly is the test handed to MadeAhead for a drawing already held at this size.
    return drawing_.MadeAhead(int(layout.Width), int(layout.Height), from,
                              [&](const DrawnFrom& drawn) { return TickedOnly(drawn, from, layout); });
}

bool CDateCrol::PreparesLook() const
{
    const InnerBox inner = InnerBoxOf(*this);
    const ElementTexts texts = TextsAt(*this, CurrentLocalClock()->Now());
    const Layout layout = LayOut(*this, inner, texts);
    return layout.Drawable() && MakesAhead(DrawnFromNow(inner, texts, layout), layout);
}

// The render runs when PrepareDrawing is called. The returned function only hands the result to
// drawing_, and it captures this, so the area must outlive it.
std::function<void()> CDateCrol::PrepareDrawing()
{
    // The drawing of the moment at a new look or size, made here; a Draw at the same
    // moment shows it as it is.
    const InnerBox inner = InnerBoxOf(*this);
    const ElementTexts texts = TextsAt(*this, CurrentLocalClock()->Now());
    const Layout layout = LayOut(*this, inner, texts);
    if (!layout.Drawable())
        return {};
    DrawnFrom from = DrawnFromNow(inner, texts, layout);
    if (!MakesAhead(from, layout))
        return {};
    // The bitmap is held by shared pointer so the const lambda can still move it out when it runs.
    auto made = std::make_shared<Bitmap>(Render(*this, layout, texts));
    if (made->IsNull())
        return {};
    return [this, made, from = std::move(from)] { drawing_.Hand(std::move(*made), from); };
}

void CDateCrol::PlayPreview()
{
    // The preview reads only the last published snapshot and the clock's current moment, and it
    // shows nothing before the first Draw.
    PlayClockPreview(PreviewWaitMs, [this](QPoint& at) -> Bitmap {
        const auto shown = preview_.Take();
        if (!shown)
            return {};
        const ElementTexts texts = TextsAt(shown->look, CurrentLocalClock()->Now());
        const Layout layout = LayOut(shown->look, shown->box, texts);
        at = QPoint(int(layout.X), int(layout.Y));
        return Render(shown->look, layout, texts);
    });
}

bool CDateCrol::Compile(QString* error)
{
    return Compile(clockhost::ScreenOf(*this), CurrentLocalClock()->Now(), error);
}

bool CDateCrol::Compile(clockhost::Screen screen, const WallTime& now, QString* error)
{
    // The pieces are cleared first, so a failed compile leaves none.
    Pieces.Clear();
    // Program coordinates are used here, not canvas ones, because card pieces lie from the
    // program's top-left corner.
    const InnerBox box = ProgramInnerBoxOf(*this);
    const ElementTexts texts = TextsAt(*this, now);
    const Layout layout = LayOut(*this, box, texts);
    // This overwrites the canvas positions Draw kept with program positions, which the cuts below
    // read.
    Keep(layout);
    if (layout.Empty())
        return true; // nothing to show, nothing for the card
    const Bitmap drawing = Render(*this, layout, texts);
    if (drawing.IsNull()) {
        // A drawing that cannot be made is reported with the area's name and the layout's size.
        SetError(error, UiTexts().Format(msg::DateTooLarge, {Name, qint64(layout.Width), qint64(layout.Height)}));
        return false;
    }

    ClockPieceList pieces;
    for (const DateStripUse& use : DateStripUses(*this, screen)) {
        // Each strip is rendered in its element's colour. One failed strip stops the compile with
        // that element's message and leaves Pieces empty.
        const GlyphStrip strip = RenderClockStrip(use.kind, use.height, ColourOf(*this, use.element), screen);
        if (!strip.Rendered()) {
            SetError(error, StripFailure(use.element));
            return false;
        }
        const std::int64_t x = ElementX[use.element];
        const int y = ElementY[use.element];
        for (const DatePieceCut& cut : use.cuts)
            pieces.Append(StripPiece(strip, cut.code, SaturateToInt32(x + cut.at), y, cut.cellWidth, use.height,
                                     SaturateToInt32(cut.stripOffset)));
    }

    // The background goes in front of the strip pieces, at the layout's corner.
    pieces.Prepend(BackgroundPiece(drawing, SaturateToInt32(layout.X), SaturateToInt32(layout.Y), screen));
    Pieces = std::move(pieces);
    return true;
}

bool CDateCrol::CompileCard(CControlWindow& area, CardContent& out, QString* error)
{
    // Called for date areas only: the static cast does not check the area's type.
    auto& date = static_cast<CDateCrol&>(area);
    return PiecesForCard(date.Compile(error), date.Pieces, out);
}

void CDateCrol::Serialize(Archive& ar)
{
    // The base fields come first, then these in a fixed order that reading and writing share, so
    // moving a line changes the archive's layout.
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    fields(CharWidth);
    fields(CharHeight);
    fields(Weight);
    fields(FaceName);
    SerializeFlag(fields, Italic);
    SerializeFlag(fields, Underline);
    fields(TextColor);
    fields(Text);
    fields(TimeDiffSign);
    fields(TimeDiffHours);
    fields(TimeDiffMinutes);
    fields(DateFormat);
    fields(WeekdayFormat);
    fields(TimeFormat);
    fields(LunarFormat);
    fields(DateColour);
    fields(WeekdayColour);
    fields(TimeColour);
    fields(LunarColour);
    fields(DisplayMode);
    fields(DateShown);
    fields(WeekdayShown);
    fields(TimeShown);
    fields(LunarShown);
    fields(DateHeight);
    fields(WeekdayHeight);
    fields(TimeHeight);
    fields(LunarHeight);
    // Each array is written whole, ElementY before ElementX before ElementWidth.
    for (std::int32_t& y : ElementY)
        fields(y);
    for (std::int32_t& x : ElementX)
        fields(x);
    for (std::int32_t& w : ElementWidth)
        fields(w);
    // Written last, after the element widths, though declared after the mode.
    fields(Alignment);
}

} // namespace korva
