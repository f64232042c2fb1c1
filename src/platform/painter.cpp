#include "platform/painter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <QPainter>
#include <QPen>

namespace korva {

namespace {

Rect Intersect(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Calls f for every code point; a lone surrogate reads as U+FFFD.
template <class F>
void ForEachCodePoint(QStringView s, F&& f)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            f(char32_t(QChar::surrogateToUcs4(c, s[i + 1].unicode())));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            f(char32_t(0xFFFD));
        } else {
            f(char32_t(c));
        }
    }
}

std::vector<char32_t> CodePoints(QStringView s)
{
    std::vector<char32_t> out;
    out.reserve(std::size_t(s.size()));
    ForEachCodePoint(s, [&out](char32_t cp) { out.push_back(cp); });
    return out;
}

// Characters between which a line may break without a space (Chinese, Japanese, Korean).
bool IsIdeographic(char32_t cp)
{
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3)
        || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60)
        || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

struct Line {
    int begin;
    int end;
    int width;
};

} // namespace

Painter::Painter(Bitmap& target)
    : target_(&target)
{
    SelectFont(Font{QStringLiteral("宋体"), 16});
}

void Painter::SelectFont(const Font& font)
{
    if (engine_ && font == font_)
        return;
    font_ = font;
    engine_ = FontEngine::For(font);
}

void Painter::SetPen(ColorRef color, int width)
{
    penColor_ = color;
    penWidth_ = std::max(1, width);
    penNull_ = false;
}

void Painter::SetBrush(ColorRef color)
{
    brushColor_ = color;
    brushNull_ = false;
}

void Painter::FillClipped(Rect r, std::uint32_t qrgb, const Rect& clip)
{
    r = Intersect(r, clip);
    if (r.IsEmpty())
        return;
    QImage& img = target_->Image();
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    for (int y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
        std::fill(row + r.left, row + r.right, qrgb);
    }
}

void Painter::FillRect(const Rect& rect, ColorRef color)
{
    FillClipped(rect, Bitmap::ToQRgb(color), Bounds());
}

void Painter::Rectangle(int left, int top, int right, int bottom)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    const std::uint32_t pen = Bitmap::ToQRgb(penColor_);
    if (!brushNull_) {
        // Without a pen the fill stops one pixel short on the right and at the bottom.
        const int shrink = penNull_ ? 1 : 0;
        FillRect({left, top, right - shrink, bottom - shrink}, brushColor_);
    }
    if (penNull_ || right - left < 1 || bottom - top < 1)
        return;
    // The pen runs centred on the outline from (left, top) to (right - 1, bottom - 1).
    const int n = penWidth_;
    const int half = n / 2;
    const Rect outer{left - half, top - half, right - 1 - half + n, bottom - 1 - half + n};
    const Rect inner{left - half + n, top - half + n, right - 1 - half, bottom - 1 - half};
    const Rect bounds = Bounds();
    if (inner.IsEmpty()) {
        FillClipped(outer, pen, bounds);
        return;
    }
    FillClipped({outer.left, outer.top, outer.right, inner.top}, pen, bounds);
    FillClipped({outer.left, inner.bottom, outer.right, outer.bottom}, pen, bounds);
    FillClipped({outer.left, inner.top, inner.left, inner.bottom}, pen, bounds);
    FillClipped({inner.right, inner.top, outer.right, inner.bottom}, pen, bounds);
}

namespace {

QPen AliasedPen(ColorRef color, int width, bool null)
{
    if (null)
        return QPen(Qt::NoPen);
    QPen pen(QColor::fromRgb(Bitmap::ToQRgb(color)));
    pen.setWidth(width <= 1 ? 0 : width); // 0: a cosmetic one-pixel pen
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

} // namespace

void Painter::Ellipse(int left, int top, int right, int bottom)
{
    if (target_->IsNull())
        return;
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1)
        return;
    QPainter p(&target_->Image());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(AliasedPen(penColor_, penWidth_, penNull_));
    if (brushNull_)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(QColor::fromRgb(Bitmap::ToQRgb(brushColor_)));
    // An aliased one-pixel outline of this rectangle covers left..right-1.
    p.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Painter::Polygon(std::span<const QPoint> points)
{
    if (target_->IsNull() || points.size() < 2)
        return;
    QPainter p(&target_->Image());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(AliasedPen(penColor_, penWidth_, penNull_));
    if (brushNull_)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(QColor::fromRgb(Bitmap::ToQRgb(brushColor_)));
    p.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
}

void Painter::BresenhamLine(QPoint from, QPoint to)
{
    const std::uint32_t color = Bitmap::ToQRgb(penColor_);
    const int w = target_->Width();
    const int h = target_->Height();
    QImage& img = target_->Image();
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int stepX = x < to.x() ? 1 : -1;
    const int stepY = y < to.y() ? 1 : -1;
    int err = dx + dy;
    while (x != to.x() || y != to.y()) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            reinterpret_cast<std::uint32_t*>(bits + y * stride)[x] = color;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y += stepY;
        }
    }
}

void Painter::LineTo(int x, int y)
{
    const QPoint from = pos_;
    pos_ = {x, y};
    if (penNull_ || target_->IsNull())
        return;
    if (penWidth_ <= 1) {
        BresenhamLine(from, pos_);
        return;
    }
    QPainter p(&target_->Image());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(AliasedPen(penColor_, penWidth_, false));
    p.drawLine(from, pos_);
}

void Painter::BitBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, Rop rop)
{
    (void)rop; // only a plain copy is used
    if (w <= 0 || h <= 0 || target_->IsNull() || src.IsNull())
        return;
    // Clip against the source, then against the target.
    if (sx < 0) {
        x -= sx;
        w += sx;
        sx = 0;
    }
    if (sy < 0) {
        y -= sy;
        h += sy;
        sy = 0;
    }
    w = std::min(w, src.Width() - sx);
    h = std::min(h, src.Height() - sy);
    if (x < 0) {
        sx -= x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy -= y;
        h += y;
        y = 0;
    }
    w = std::min(w, target_->Width() - x);
    h = std::min(h, target_->Height() - y);
    if (w <= 0 || h <= 0)
        return;

    // The target first: writing access may detach it from a shared source.
    QImage& dst = target_->Image();
    uchar* dbits = dst.bits();
    const qsizetype dstride = dst.bytesPerLine();
    const uchar* sbits = src.Image().constBits();
    const qsizetype sstride = src.Image().bytesPerLine();
    const std::size_t bytes = std::size_t(w) * 4;
    auto copyRow = [&](int r) {
        std::memmove(dbits + (y + r) * dstride + x * 4, sbits + (sy + r) * sstride + sx * 4, bytes);
    };
    // Within one bitmap, rows go bottom-up when the copy moves down.
    if (sbits == dbits && y > sy) {
        for (int r = h - 1; r >= 0; --r)
            copyRow(r);
    } else {
        for (int r = 0; r < h; ++r)
            copyRow(r);
    }
}

void Painter::StretchBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw, int sh)
{
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || target_->IsNull() || src.IsNull())
        return;
    // Reading from the target itself goes through a copy.
    const Bitmap* from = &src;
    Bitmap copy;
    if (&src == target_ || src.Image().constBits() == target_->Image().constBits()) {
        copy = src;
        copy.Image().detach();
        from = &copy;
    }
    const Rect clip = Intersect({x, y, x + w, y + h}, Bounds());
    if (clip.IsEmpty())
        return;
    QImage& dst = target_->Image();
    uchar* dbits = dst.bits();
    const qsizetype dstride = dst.bytesPerLine();
    std::vector<int> cols(std::size_t(clip.right - clip.left));
    for (int dx = clip.left; dx < clip.right; ++dx)
        cols[std::size_t(dx - clip.left)] = sx + int((2LL * (dx - x) + 1) * sw / (2LL * w));
    for (int dy = clip.top; dy < clip.bottom; ++dy) {
        const int srcY = sy + int((2LL * (dy - y) + 1) * sh / (2LL * h));
        if (srcY < 0 || srcY >= from->Height())
            continue;
        const std::uint32_t* srow = from->ScanLine(srcY);
        auto* drow = reinterpret_cast<std::uint32_t*>(dbits + dy * dstride);
        for (int dx = clip.left; dx < clip.right; ++dx) {
            const int srcX = cols[std::size_t(dx - clip.left)];
            if (srcX >= 0 && srcX < from->Width())
                drow[dx] = srow[srcX];
        }
    }
}

int Painter::DrawRun(const char32_t* cps, int count, int x, int y, const Rect& clip)
{
    const FontEngine& engine = *engine_;
    const TextMetrics& m = engine.Metrics();
    int extent = 0;
    for (int i = 0; i < count; ++i)
        extent += engine.Advance(cps[i]) + charExtra_;

    const Rect box = Intersect(clip, Bounds());
    if (box.IsEmpty())
        return extent;
    if (bkMode_ == BkMode::Opaque)
        FillClipped({x, y, x + extent, y + m.height}, Bitmap::ToQRgb(bkColor_), box);

    const std::uint32_t color = Bitmap::ToQRgb(textColor_);
    QImage& img = target_->Image();
    uchar* bits = img.bits();
    const qsizetype stride = img.bytesPerLine();
    int penX = x;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = engine.GlyphFor(cps[i]);
        for (const Glyph::Span& s : g.spans) {
            const int row = y + s.y;
            if (row < box.top || row >= box.bottom)
                continue;
            const int x0 = std::max(penX + s.x0, box.left);
            const int x1 = std::min(penX + s.x1, box.right);
            if (x0 < x1) {
                auto* line = reinterpret_cast<std::uint32_t*>(bits + row * stride);
                std::fill(line + x0, line + x1, color);
            }
        }
        penX += g.advance + charExtra_;
    }
    if (font_.underline && extent > 0) {
        const int top = y + engine.UnderlineTop();
        FillClipped({x, top, x + extent, top + engine.UnderlineThickness()}, color, box);
    }
    return extent;
}

int Painter::TextOut(int x, int y, QStringView text)
{
    const std::vector<char32_t> cps = CodePoints(text);
    if (target_->IsNull())
        return GetTextExtent(text).width();
    return DrawRun(cps.data(), int(cps.size()), x, y, Bounds());
}

QSize Painter::GetTextExtent(QStringView text) const
{
    int width = 0;
    const FontEngine& engine = *engine_;
    ForEachCodePoint(text, [&](char32_t cp) { width += engine.Advance(cp) + charExtra_; });
    return {width, engine.Metrics().height};
}

int Painter::DrawText(QStringView text, Rect& rect, unsigned format)
{
    const FontEngine& engine = *engine_;
    const TextMetrics& m = engine.Metrics();
    const int lineHeight = m.height + ((format & dt::ExternalLeading) ? m.externalLeading : 0);
    const bool singleLine = (format & dt::SingleLine) != 0;
    const bool wrap = (format & dt::WordBreak) != 0 && !singleLine;
    const int maxWidth = rect.Width();

    const std::vector<char32_t> cps = CodePoints(text);
    const int n = int(cps.size());
    std::vector<int> adv(std::size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        adv[std::size_t(i)] = engine.Advance(cps[std::size_t(i)]) + charExtra_;
    auto widthOf = [&](int b, int e) {
        int w = 0;
        for (int i = b; i < e; ++i)
            w += adv[std::size_t(i)];
        return w;
    };
    auto isSpace = [&](int i) { return cps[std::size_t(i)] == U' '; };
    // A line may end before index k (pos < k) without breaking a word.
    auto canBreakBefore = [&](int k) {
        if (isSpace(k))
            return false;
        return isSpace(k - 1) || IsIdeographic(cps[std::size_t(k - 1)]) || IsIdeographic(cps[std::size_t(k)]);
    };

    std::vector<Line> lines;
    auto addLine = [&](int b, int e) { lines.push_back({b, e, widthOf(b, e)}); };
    auto layoutParagraph = [&](int pb, int pe) {
        if (!wrap || pb == pe) {
            addLine(pb, pe);
            return;
        }
        int pos = pb;
        while (pos < pe) {
            int i = pos;
            int w = 0;
            // Spaces may hang past the edge; anything else starts the next line.
            while (i < pe) {
                if (i > pos && !isSpace(i) && w + adv[std::size_t(i)] > maxWidth)
                    break;
                w += adv[std::size_t(i)];
                ++i;
            }
            if (i == pe) {
                int e = pe;
                if (w > maxWidth) {
                    while (e > pos && isSpace(e - 1))
                        --e;
                }
                addLine(pos, e);
                break;
            }
            int k = i;
            while (k > pos && !canBreakBefore(k))
                --k;
            if (k == pos) {
                // One word longer than the line: break it between characters.
                addLine(pos, i);
                pos = i;
                continue;
            }
            int e = k;
            while (e > pos && isSpace(e - 1))
                --e;
            addLine(pos, e);
            pos = k;
        }
    };

    if (singleLine) {
        addLine(0, n);
    } else {
        int pb = 0;
        for (int i = 0; i < n; ++i) {
            const char32_t c = cps[std::size_t(i)];
            if (c != U'\r' && c != U'\n')
                continue;
            layoutParagraph(pb, i);
            if (c == U'\r' && i + 1 < n && cps[std::size_t(i) + 1] == U'\n')
                ++i;
            pb = i + 1;
        }
        layoutParagraph(pb, n);
    }

    const int textHeight = int(lines.size()) * lineHeight;
    int top = rect.top;
    if (singleLine) {
        if (format & dt::VCenter)
            top = rect.top + (rect.Height() - lineHeight) / 2;
        else if (format & dt::Bottom)
            top = rect.bottom - lineHeight;
    }
    const int result = singleLine && (format & (dt::VCenter | dt::Bottom)) ? top - rect.top + lineHeight
                                                                            : textHeight;

    if (format & dt::CalcRect) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect.right = rect.left + widest;
        rect.bottom = rect.top + textHeight;
        return result;
    }
    if (target_->IsNull())
        return result;

    const Rect clip = (format & dt::NoClip) ? Bounds() : Intersect(rect, Bounds());
    int y = top;
    for (const Line& l : lines) {
        if (y >= clip.bottom)
            break;
        if (y + lineHeight > clip.top) {
            int x = rect.left;
            if (format & dt::Center)
                x = rect.left + (maxWidth - l.width) / 2;
            else if (format & dt::Right)
                x = rect.right - l.width;
            DrawRun(cps.data() + l.begin, l.end - l.begin, x, y, clip);
        }
        y += lineHeight;
    }
    return result;
}

} // namespace korva
