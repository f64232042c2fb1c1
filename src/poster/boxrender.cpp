/*
 * Renders a text box into a bitmap in one of two ways. Normal mode uses the memo's font height and
 * resizes the box to its text. Stretch mode takes a first measurement to set the font that makes
 * the text fill the box. Measuring uses a painter on an empty bitmap, and drawing uses one on the
 * target.
 */
#include "poster/boxrender.h"

#include <algorithm>

#include "poster/posterframes.h"

namespace korva {

TextBlock MeasureLines(const Font& font, const QStringList& lines)
{
    Bitmap none;
    Painter p(none);
    p.SelectFont(font);
    TextBlock b;
    // Summed in long long so that many tall lines cannot overflow int before Rect::Saturate
    // narrows the total.
    long long sum = 0;
    for (const QString& line : lines) {
        const QSize s = p.GetTextExtent(line);
        b.maxW = std::max(b.maxW, s.width());
        sum += s.height();
    }
    b.sumH = Rect::Saturate(sum);
    return b;
}

QString JoinLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

void DrawBoxText(Bitmap& target, const Font& font, ColorRef color, const QStringList& lines, Rect rect)
{
    Painter p(target);
    p.SelectFont(font);
    p.SetBkMode(BkMode::Transparent);
    p.SetTextColor(color);
    p.DrawText(JoinLines(lines), rect, dt::Left | dt::Top);
}

namespace {

// Fields every rendering leaves in the logical font.
void Normalise(LogicalFont& f)
{
    f.escapement = 0;
    f.orientation = 0;
    f.outPrecision = 0;
    f.clipPrecision = 0;
    f.quality = 2;
    f.pitchAndFamily = 2;
}

int ClampSide(long long v)
{
    // An empty text measures 0 and still gets a 1-pixel side here.
    return int(std::clamp<long long>(v, 1, MaxPosterSide));
}

} // namespace

BoxRendering RenderBox(const Ttextbar& box, const QRect& bounds, int memoHeight)
{
    const int W = std::max(1, bounds.width());
    const int H = std::max(1, bounds.height());
    BoxRendering out;
    out.image = Bitmap(W, H, 0);
    out.bounds = bounds;
    out.font = box.LogFont;
    if (box.Lines.isEmpty())
        return out;

    LogicalFont first = box.LogFont;
    Normalise(first);
    const bool stretch = box.StretchMode();
    if (stretch) {
        // The first pass asks for the box's sides as points at 96 per inch, negated: a
        // 30-pixel-high box gives -40.
        first.height = -MulDiv(H, LogicalInch, 72);
        first.width = -MulDiv(W, LogicalInch, 72);
    } else {
        first.height = memoHeight;
        first.width = 0;
    }
    const TextBlock m = MeasureLines(first.ToFont(), box.Lines);

    if (stretch) {
        // Lines that are all empty give nothing to scale by: the box stays as it was.
        if (m.maxW <= 0 || m.sumH <= 0)
            return out;
        LogicalFont second = first;
        // The second pass scales that by how far the text missed. With H 30 and a measured sumH of
        // 60, height becomes -(40*30)/60 = -20, half the first.
        second.height = int(-((static_cast<long long>(MulDiv(H, LogicalInch, 72)) * H) / m.sumH));
        second.width = int(-((static_cast<long long>(MulDiv(W, LogicalInch, 72)) * W) / m.maxW));
        const Font f = second.ToFont();
        DrawBoxText(out.image, f, box.TextColor, box.Lines, Rect{0, 0, W - 1, H - 1});
        const TextBlock m2 = MeasureLines(f, box.Lines);
        // The width stays the box's; only the height follows the text as drawn in the second font.
        out.bounds = QRect(bounds.left(), bounds.top(), W, ClampSide(m2.sumH));
        out.font = second;
        out.outcome = BoxRendering::Outcome::Stretched;
        return out;
    }

    // Normal mode: the box takes the size of its text.
    const int w = ClampSide(m.maxW);
    const int h = ClampSide(m.sumH);
    out.bounds = QRect(bounds.left(), bounds.top(), w, h);
    out.image = Bitmap(w, h, 0);
    // Drawn into the whole w by h image, unlike stretch mode's trimmed rectangle.
    DrawBoxText(out.image, first.ToFont(), box.TextColor, box.Lines, Rect{0, 0, w, h});
    out.font = first;
    out.outcome = BoxRendering::Outcome::Sized;
    return out;
}

Rect ExportTextRect(const Ttextbar& box)
{
    // Widened before the 2-pixel border is subtracted, so a left near the int minimum cannot
    // overflow.
    const long long left = static_cast<long long>(box.ImageBounds.left()) - 2;
    const long long top = static_cast<long long>(box.ImageBounds.top()) - 2;
    // Stretch mode draws into the box less its last column and row; normal mode into
    // the whole box, which is the size of its text.
    const int trim = box.StretchMode() ? 1 : 0;
    return Rect{Rect::Saturate(left), Rect::Saturate(top),
                Rect::Saturate(left + box.ImageBounds.width() - trim),
                Rect::Saturate(top + box.ImageBounds.height() - trim)};
}

} // namespace korva
