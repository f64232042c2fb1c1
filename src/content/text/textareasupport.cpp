/*
 * Helpers shared by the text area kinds: the inner box inside an area's border and its size
 * limits, the host view and screen mode an area is drawn for, the size estimate and its reporting,
 * and copying renders onto the view's canvas. They also give the font of a look and split and
 * convert code-page-936 text. Most functions start from InnerBoxOf or HostOf, and each one that
 * draws returns early when there is no host or the box is not drawable.
 */
#include "content/text/textareasupport.h"

#include <algorithm>

#include "content/text/textlook.h"
#include "shell/ledparameterset.h"
#include "platform/archivefields.h"
#include "platform/painter.h"
#include "platform/textcodec.h"
#include "shell/areahost.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

bool InnerBox::Drawable() const
{
    // Example: 8192 by 4096 is exactly 2^25 pixels and drawable, while one column more is not. The
    // product is taken in 64 bits so large sides cannot overflow.
    return !IsEmpty() && std::int64_t(Width) * Height <= MaxRenderPixels;
}

InnerBox InnerBoxOf(const CControlWindow& area)
{
    // Widths come from project files: work wide and saturate.
    const long long b = area.BorderOn ? area.BorderWidth : 0;
    InnerBox inner;
    inner.X = SaturateToInt32(area.ScreenPos.x() + b);
    inner.Y = SaturateToInt32(area.ScreenPos.y() + b);
    inner.Width = SaturateToInt32(area.Width - 2 * b);
    inner.Height = SaturateToInt32(area.Height - 2 * b);
    return inner;
}

QString TooLargeToDrawMessage(const CControlWindow& area)
{
    const InnerBox inner = InnerBoxOf(area);
    if (!inner.TooLargeToDraw())
        return {};
    return UiTexts().Format(msg::AreaNotDrawable, {area.Name, qint64(inner.Width), qint64(inner.Height)});
}

AreaHost* HostOf(const CControlWindow& area)
{
    // Null when the area has no program, and otherwise whatever HostOnThisThread gives for the
    // program's view.
    return area.Program ? HostOnThisThread(area.Program->View) : nullptr;
}

ScreenMode ScreenModeOf(const CControlWindow& area)
{
    ScreenMode mode;
    // Without a host both fields keep their defaults of 1.
    if (const AreaHost* host = HostOf(area)) {
        mode.Color = host->ScreenParameters().Color;
        mode.LedType = host->ScreenParameters().LedType;
    }
    return mode;
}

int PlaneCount(int colorMode)
{
    return colorMode == TwoColor ? 2 : 1;
}

bool EstimatedColorMode(int colorMode)
{
    return colorMode == OneColor || colorMode == TwoColor;
}

std::int64_t EstimateRowBytes(int width)
{
    if (width <= 0)
        return 0;
    // Example: width 100 gives 12 bytes, already a multiple of 4, width 40 gives 5, raised to 8,
    // and widths below 8 give 0.
    const std::int64_t bytes = width / 8;
    return (bytes + 3) / 4 * 4;
}

void ReportSizeChange(CControlWindow& area)
{
    // Nothing happens when the sizes already agree or the area has no host.
    if (area.DataSize == area.ReportedSize)
        return;
    if (AreaHost* host = HostOf(area))
        host->AreaSizeChanged(area);
}

void ShowOnCanvas(CControlWindow& area, const Bitmap& render, const InnerBox& inner)
{
    AreaHost* host = HostOf(area);
    if (!host || !inner.Drawable())
        return;
    Painter canvas(host->CanvasSurface());
    canvas.BitBlt(inner.X, inner.Y, inner.Width, inner.Height, render, 0, 0);
}

void ShowOnBlack(CControlWindow& area, const Bitmap* picture, const InnerBox& inner)
{
    AreaHost* host = HostOf(area);
    if (!host || !inner.Drawable())
        return;
    Painter canvas(host->CanvasSurface());
    const long long right = static_cast<long long>(inner.X) + inner.Width;
    const long long bottom = static_cast<long long>(inner.Y) + inner.Height;
    // Black only where the picture does not reach: a large box is not written twice.
    const long long w = picture ? std::min<long long>(inner.Width, picture->Width()) : 0;
    const long long h = picture ? std::min<long long>(inner.Height, picture->Height()) : 0;
    const int pictureRight = Rect::Saturate(inner.X + w);
    const int pictureBottom = Rect::Saturate(inner.Y + h);
    canvas.FillRect({pictureRight, inner.Y, Rect::Saturate(right), pictureBottom}, 0);
    canvas.FillRect({inner.X, pictureBottom, Rect::Saturate(right), Rect::Saturate(bottom)}, 0);
    if (picture)
        canvas.BitBlt(inner.X, inner.Y, inner.Width, inner.Height, *picture, 0, 0);
}

Font TextFontOf(const TextLook& look)
{
    Font font;
    font.face = look.FaceName;
    font.height = look.CharHeight;
    font.width = look.CharWidth;
    font.weight = look.Weight;
    font.italic = look.Italic != 0;
    font.underline = look.Underline != 0;
    return font;
}

GbkChar GbkCharAt(const char* data, qsizetype size, qsizetype pos)
{
    GbkChar c;
    c.Offset = int(pos);
    c.Length = GbkCharLength(data, size, pos);
    const auto lead = static_cast<unsigned char>(data[pos]);
    // Wide and Code both follow the lead byte: below 0x80 the byte is its own code, and otherwise
    // the character's bytes go through FromGbkChar.
    c.Wide = lead >= 0x80;
    c.Code = lead < 0x80 ? char32_t(lead) : char32_t(FromGbkChar(data + pos, c.Length));
    return c;
}

std::vector<GbkChar> SplitGbk(const QByteArray& gbk)
{
    std::vector<GbkChar> chars;
    // There is at most one character per byte, so the byte count is enough room.
    chars.reserve(std::size_t(gbk.size()));
    const char* data = gbk.constData();
    const qsizetype size = gbk.size();
    for (qsizetype pos = 0; pos < size;) {
        chars.push_back(GbkCharAt(data, size, pos));
        // Advancing by each character's length keeps pos on a character boundary, which GbkCharAt
        // requires.
        pos += chars.back().Length;
    }
    return chars;
}

QString CharsToText(const std::vector<GbkChar>& chars, std::size_t first, std::size_t last)
{
    QString text;
    // last is clamped to the character count, and an empty or reversed range gives an empty text.
    last = std::min(last, chars.size());
    if (first >= last)
        return text;
    text.reserve(qsizetype(last - first));
    for (std::size_t i = first; i < last; ++i) {
        const char32_t cp = chars[i].Code;
        // Code points above the 16-bit range need a surrogate pair, which fromUcs4 builds; all
        // others fit one QChar.
        if (cp > 0xFFFF) {
            const char32_t u[] = {cp};
            text += QString::fromUcs4(u, 1);
        } else {
            text += QChar(char16_t(cp));
        }
    }
    return text;
}

void SerializeFlag(ArchiveFields& fields, std::uint8_t& flag)
{
    if (fields.IsStoring()) {
        // Any nonzero flag is stored as 1, while loading keeps whatever byte the file holds.
        std::uint8_t stored = flag ? 1 : 0;
        fields(stored);
    } else {
        fields(flag);
    }
}

QString StoredForm(const QString& text)
{
    return FromGbk(ToGbk(text));
}

} // namespace korva
