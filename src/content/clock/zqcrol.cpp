/*
 * Implements the temperature area: a label followed by a sample reading, laid out by
 * LayOutLabelLine as one line. Render lays out and draws that line. Draw puts it on the canvas
 * through drawing_, a cached drawing keyed by the look and the box size, and PrepareDrawing can
 * make that drawing ahead of time and hand it over later. Compile renders at the program box,
 * stores the measured widths, and builds the card pieces: a background first, then one strip piece
 * for each digit window of the format, placed after the label. Serialize writes the base fields,
 * then the look, then the measurements.
 */
#include "content/clock/zqcrol.h"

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

// Text slots of the label face, the default label, the digit face and the first of the four
// samples, plus the fixed font weight of the sample.
constexpr int ZqFaceSlot = 465;
constexpr int LabelSlot = 466;
constexpr int DigitFaceSlot = 468;
constexpr int FirstSampleSlot = 469;
constexpr int DigitWeight = 500;

} // namespace

CZqCrol::CZqCrol()
{
    TextFace = UiTexts().Text(ZqFaceSlot);
    Text = UiTexts().Text(LabelSlot);
}

QString CZqCrol::SampleOf(std::int32_t format)
{
    // The bounds check keeps the slot within 469 to 472. Any other value gives an empty sample.
    if (format < 0 || format > 3)
        return {};
    return UiTexts().Text(FirstSampleSlot + format);
}

// Each entry pairs a strip code with a cell offset after the label. Formats 1 and 3 leave out code
// 67. In format 0, codes 64 to 66 sit at cells 4 to 6 and code 67 at cell 8, so cell 7 is left for
// the point; format 2 is the same shifted left by four cells.
std::span<const CZqCrol::DigitWindow> CZqCrol::DigitWindows(std::int32_t format)
{
    // "温度" takes four cells, the decimal point one.
    static constexpr DigitWindow f0[] = {{64, 4}, {65, 5}, {66, 6}, {67, 8}};
    static constexpr DigitWindow f1[] = {{64, 4}, {65, 5}, {66, 6}};
    static constexpr DigitWindow f2[] = {{64, 0}, {65, 1}, {66, 2}, {67, 4}};
    static constexpr DigitWindow f3[] = {{64, 0}, {65, 1}, {66, 2}};
    switch (format) {
    case 0: return f0;
    case 1: return f1;
    case 2: return f2;
    case 3: return f3;
    default: return {};
    }
}

LineText CZqCrol::LabelLineOf(const TemperatureLook& look)
{
    Font font;
    font.face = look.TextFace;
    font.height = look.TextHeight;
    font.width = look.TextWidth;
    font.weight = look.TextWeight;
    font.italic = look.TextItalic != 0;
    font.underline = look.TextUnderline != 0;
    // The line height is the label's own TextHeight, and the text is converted with StoredForm.
    return {font, look.TextHeight, StoredForm(look.Text), ColorRef(look.TextColor)};
}

LineText CZqCrol::SampleLineOf(const TemperatureLook& look)
{
    Font font;
    font.face = UiTexts().Text(DigitFaceSlot);
    font.height = look.DigitHeight;
    font.width = 0;
    font.weight = DigitWeight;
    // The sample takes its face from the text table and its weight from DigitWeight; only the
    // height and colour come from the look.
    return {font, look.DigitHeight, SampleOf(look.Format), ColorRef(look.DigitColor), true};
}

Bitmap CZqCrol::Render(const TemperatureLook& look, const InnerBox& box, LabelLine* laidOut, Bitmap recycled)
{
    const LineText label = LabelLineOf(look);
    const LineText sample = SampleLineOf(look);
    // The layout is made before the drawable check, so laidOut is filled even when the box is too
    // small to draw.
    const LabelLine line = LayOutLabelLine(label, sample, true);
    if (laidOut)
        *laidOut = line;
    if (!box.Drawable())
        return {};
    Bitmap drawing = ClockDrawingMemory(std::move(recycled), box.Width, box.Height);
    DrawLabelLine(drawing, label, sample, line, true);
    return drawing;
}

void CZqCrol::Measure(const LabelLine& line)
{
    MeasuredHeight = TextHeight;
    TextExtent = line.LabelWidth;
    SampleExtent = line.ValueWidth;
}

// An empty box counts only what ClockBlockSize holds for the screen. Otherwise one strip is added
// per digit window (three for formats 1 and 3), plus the background at the box size.
std::int64_t CZqCrol::CardBytes(const InnerBox& box, clockhost::Screen screen) const
{
    ClockBlockSize size(screen);
    if (box.IsEmpty())
        return size.Bytes();
    size.Strips(StripKind::Temperature, DigitHeight, std::int64_t(DigitWindows(Format).size()));
    size.Background(box.Width, box.Height);
    return size.Bytes();
}

void CZqCrol::Draw()
{
    // The order is: report the size, measure, then draw or release. The preview is published in
    // both cases.
    const InnerBox inner = InnerBoxOf(*this);
    ReportClockSize(*this, CardBytes(inner, clockhost::ScreenOf(*this)));
    Measure(LayOutLabelLine(LabelLineOf(*this), SampleLineOf(*this), true));
    if (inner.Drawable()) {
        // The lambda renders into the memory drawing_ gives back. The key DrawnFrom holds the look
        // and the size.
        const Bitmap& drawing =
            drawing_.For(DrawnFrom{*this, inner.Width, inner.Height}, inner.Width, inner.Height,
                         [&](Bitmap recycled) { return Render(*this, inner, nullptr, std::move(recycled)); });
        if (!drawing.IsNull())
            clockhost::ShowOnCanvas(*this, drawing, QPoint(inner.X, inner.Y));
    } else {
        // When there is nothing to draw, the kept drawing and its memory are given up.
        drawing_.Release();
    }
    preview_.Publish(*this, inner);
}

bool CZqCrol::DrawCoversBox() const
{
    const InnerBox inner = InnerBoxOf(*this);
    // Covering the box needs all three: a drawable box, a host, and a drawing of exactly the inner
    // size.
    return inner.Drawable() && HostOf(*this) && drawing_.Holds(inner.Width, inner.Height);
}

std::function<void()> CZqCrol::PrepareDrawing()
{
    // At a new look or size, made here; the next Draw shows it as it is.
    const InnerBox inner = InnerBoxOf(*this);
    if (!inner.Drawable())
        return {};
    DrawnFrom from{*this, inner.Width, inner.Height};
    if (!drawing_.MadeAhead(inner.Width, inner.Height, from))
        return {};
    // Rendered now and handed over by the returned call. The shared_ptr keeps the lambda copyable,
    // as std::function requires, and lets the bitmap be moved when it is handed over.
    auto made = std::make_shared<Bitmap>(Render(*this, inner));
    if (made->IsNull())
        return {};
    return [this, made, from = std::move(from)] { drawing_.Hand(std::move(*made), from); };
}

void CZqCrol::PlayPreview()
{
    PlayClockPreview(PreviewWaitMs, [this](QPoint& at) -> Bitmap {
        const auto shown = preview_.Take();
        // With no published look, the player gets a null bitmap.
        if (!shown)
            return {};
        at = QPoint(shown->box.X, shown->box.Y);
        return Render(shown->look, shown->box);
    });
}

bool CZqCrol::Compile(QString* error)
{
    return Compile(clockhost::ScreenOf(*this), error);
}

bool CZqCrol::Compile(clockhost::Screen screen, QString* error)
{
    // Clearing first means every failing return leaves Pieces empty.
    Pieces.Clear();
    const InnerBox box = ProgramInnerBoxOf(*this);
    LabelLine line;
    const Bitmap drawing = Render(*this, box, &line);
    Measure(line);
    if (box.IsEmpty())
        return true; // nothing to show, nothing for the card
    // A non-empty box with a null drawing fails with the area's name and the box size.
    if (drawing.IsNull()) {
        SetError(error, UiTexts().Format(msg::TemperatureTooLarge, {Name, qint64(box.Width), qint64(box.Height)}));
        return false;
    }

    ClockPieceList pieces;
    const auto windows = DigitWindows(Format);
    if (!windows.empty()) {
        const GlyphStrip strip =
            RenderClockStrip(StripKind::Temperature, DigitHeight, ColorRef(DigitColor), screen);
        if (!strip.Rendered()) {
            SetError(error, QStringLiteral("获取日期字模出错！"));
            return false;
        }
        // A cell is half the digit height. For example, with DigitHeight 16 and format 0, code 67
        // lands at x = box.X + TextExtent + 8 × 8.
        const std::int64_t cell = DigitHeight / 2;
        // Where the reading's cells lie in the centred line.
        const std::int32_t y = SaturateToInt32(box.Y + std::int64_t(line.ValueTop));
        for (const DigitWindow& window : windows) {
            // The sum is done in 64 bits and saturated, so a large box or extent cannot overflow.
            const std::int32_t x = SaturateToInt32(box.X + std::int64_t(TextExtent) + window.cell * cell);
            pieces.Append(StripPiece(strip, window.code, x, y, SaturateToInt32(cell), DigitHeight));
        }
    }

    // The background is prepended, so it comes before every digit piece.
    pieces.Prepend(BackgroundPiece(drawing, box.X, box.Y, screen));
    Pieces = std::move(pieces);
    return true;
}

bool CZqCrol::CompileCard(CControlWindow& area, CardContent& out, QString* error)
{
    auto& temperature = static_cast<CZqCrol&>(area);
    return PiecesForCard(temperature.Compile(error), temperature.Pieces, out);
}

// The field order is the stored format: the base class first, then these fields in this order,
// with the two flags written through SerializeFlag.
void CZqCrol::Serialize(Archive& ar)
{
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    fields(TextFace);
    fields(TextHeight);
    fields(TextWidth);
    fields(Text);
    fields(TextColor);
    fields(Format);
    fields(DigitColor);
    fields(DigitHeight);
    fields(TextWeight);
    SerializeFlag(fields, TextItalic);
    SerializeFlag(fields, TextUnderline);
    fields(MeasuredHeight);
    fields(TextExtent);
    fields(SampleExtent);
}

} // namespace korva
