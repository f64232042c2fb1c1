#include "content/clock/zqcrol.h"

#include <QRect>

#include "compiler/cardcontent.h"
#include "effects/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "shell/ledparameterset.h"
#include "platform/archivefields.h"
#include "platform/painter.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

constexpr int FaceSlot = 465;
constexpr int LabelSlot = 466;
constexpr int DigitFaceSlot = 468;
constexpr int FirstSampleSlot = 469;
constexpr int DigitWeight = 500;

std::int32_t Clamp32(std::int64_t v)
{
    return SaturateToInt32(v);
}

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

CZqCrol::CZqCrol()
{
    TextFace = UiTexts().Text(FaceSlot);
    Text = UiTexts().Text(LabelSlot);
}

QString CZqCrol::SampleOf(std::int32_t format)
{
    if (format < 0 || format > 3)
        return {};
    return UiTexts().Text(FirstSampleSlot + format);
}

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
    return {font, look.TextHeight, StoredForm(look.Text), ColorRef(look.TextColor)};
}

LineText CZqCrol::SampleLineOf(const TemperatureLook& look)
{
    Font font;
    font.face = UiTexts().Text(DigitFaceSlot);
    font.height = look.DigitHeight;
    font.width = 0;
    font.weight = DigitWeight;
    return {font, look.DigitHeight, SampleOf(look.Format), ColorRef(look.DigitColor)};
}

Bitmap CZqCrol::Render(const TemperatureLook& look, const InnerBox& box)
{
    if (!box.Drawable())
        return {};
    Bitmap drawing(box.Width, box.Height, 0);
    const LineText label = LabelLineOf(look);
    const LineText sample = SampleLineOf(look);
    DrawLabelLine(drawing, label, sample, LayOutLabelLine(label, sample, true), true);
    return drawing;
}

void CZqCrol::Measure(const LabelLine& line)
{
    MeasuredHeight = TextHeight;
    TextExtent = line.LabelWidth;
    SampleExtent = line.ValueWidth;
}

void CZqCrol::Draw()
{
    const InnerBox inner = InnerBoxOf(*this);
    Measure(LayOutLabelLine(LabelLineOf(*this), SampleLineOf(*this), true));
    const Bitmap drawing = Render(*this, inner);
    if (!drawing.IsNull())
        clockhost::ShowOnCanvas(*this, drawing, QPoint(inner.X, inner.Y));
    preview_.Publish(*this, inner);
}

void CZqCrol::PlayPreview()
{
    const PreviewPlayer* player = CurrentPreviewPlayer();
    if (!player)
        return;
    const auto shown = preview_.Take();
    if (shown && player->Sink && player->IsRunning()) {
        const InnerBox& box = shown->box;
        const Bitmap frame = Render(shown->look, box);
        if (!frame.IsNull())
            player->Sink->Present(frame, QRect(box.X, box.Y, box.Width, box.Height));
    }
    if (player->Clock)
        player->Clock->Sleep(PreviewWaitMs);
}

bool CZqCrol::Compile(QString* error)
{
    return Compile(clockhost::ScreenOf(*this), error);
}

bool CZqCrol::Compile(clockhost::Screen screen, QString* error)
{
    Pieces.Clear();
    const std::int64_t b = BorderOn ? BorderWidth : 0;
    InnerBox box;
    box.X = Clamp32(ProgramPos.x() + b);
    box.Y = Clamp32(ProgramPos.y() + b);
    box.Width = Clamp32(Width - 2 * b);
    box.Height = Clamp32(Height - 2 * b);
    const LabelLine line = LayOutLabelLine(LabelLineOf(*this), SampleLineOf(*this), true);
    Measure(line);
    if (box.IsEmpty())
        return true; // nothing to show, nothing for the card
    const Bitmap drawing = Render(*this, box);
    if (drawing.IsNull()) {
        SetError(error, QStringLiteral("%1: the temperature needs %2 x %3 pixels, more than an area can be drawn in.")
                            .arg(Name)
                            .arg(box.Width)
                            .arg(box.Height));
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
        const std::int64_t cell = DigitHeight / 2;
        for (const DigitWindow& window : windows) {
            TextWndPro p;
            p.Code = window.code;
            p.BytesPerRow = strip.BytesPerRow();
            p.X = Clamp32(box.X + std::int64_t(TextExtent) + window.cell * cell);
            // Where the reading's cells lie in the centred line.
            p.Y = Clamp32(box.Y + std::int64_t(line.ValueTop));
            p.Width = Clamp32(cell);
            p.Height = DigitHeight;
            p.Buffer = strip.Buffer;
            p.Length = strip.Length;
            pieces.Append(std::move(p));
        }
    }

    std::int32_t bytesPerRow = 0;
    std::vector<std::uint8_t> planes = PackBackground(drawing, screen, bytesPerRow);
    TextWndPro background;
    background.Code = piece::Background;
    background.BytesPerRow = bytesPerRow;
    background.X = box.X;
    background.Y = box.Y;
    background.Width = box.Width;
    background.Height = box.Height;
    background.Length = std::int32_t(planes.size());
    background.Buffer = std::make_shared<const std::vector<std::uint8_t>>(std::move(planes));
    pieces.Prepend(std::move(background));
    Pieces = std::move(pieces);
    return true;
}

bool CZqCrol::CompileCard(CControlWindow& area, CardContent& out, QString* error)
{
    auto& temperature = static_cast<CZqCrol&>(area);
    out.Pieces.clear();
    if (!temperature.Compile(error))
        return false;
    temperature.Pieces.ToCard(out);
    return true;
}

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
