/*
 * Draws into a Bitmap's 32-bit image: fills, outlined rectangles, lines, copies, stretched copies
 * and text are written as pixel words directly, while ellipses, polygons and wide or far lines go
 * through an aliased QPainter. A Painter holds pen, brush, font, text colours and a current
 * position; each direct call converts colours with Bitmap::ToQRgb and gets writable pixels from
 * Pixels(), which first converts an image stored in another layout. A PaintOnlyWithin sets a
 * per-thread limit that a Painter made afterwards for the same bitmap captures, and FillRect and
 * copies from another bitmap keep to it. Text becomes code points, measured with FontEngine
 * advances and drawn as glyph spans. DrawText breaks those into lines before aligning and drawing
 * them.
 */
#include "platform/painter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include <QPainter>
#include <QPen>

#include "platform/bandwork.h"

namespace korva {

namespace {

using Ll = long long;

// A rectangle from wide edges, saturated to int; callers intersect it with the bitmap.
Rect WideRect(Ll left, Ll top, Ll right, Ll bottom)
{
    // The edges arrive as long long so sums like right - 1 - half + n cannot overflow int before
    // they are clamped.
    return {Rect::Saturate(left), Rect::Saturate(top), Rect::Saturate(right), Rect::Saturate(bottom)};
}

Rect Intersect(const Rect& a, const Rect& b)
{
    // With no overlap the result is inverted rather than zero-sized, e.g. {0,0,10,10} and
    // {20,0,30,10} give left 20, right 10; callers test IsEmpty before using it.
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
        // A high surrogate followed by a low one is joined and the low one skipped, e.g. D83D DE00
        // gives U+1F600; a low surrogate alone, or a high one at the end of the view, gives
        // U+FFFD.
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
    // Code points never outnumber UTF-16 units, so this reserve is always enough.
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

bool Is32BitXrgb(const QImage& img)
{
    const QImage::Format f = img.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// A source's pixels as 0xffRRGGBB words, converted into holder when stored otherwise.
const QImage& Source32(const Bitmap& src, QImage& holder)
{
    // No copy is made when the layout already fits; holder must outlive the returned reference, so
    // each caller declares it in its own scope.
    if (Is32BitXrgb(src.Image()))
        return src.Image();
    holder = src.Image().convertToFormat(QImage::Format_RGB32);
    return holder;
}

// A laid-out line: the half-open code point range [begin, end) and the sum of its advances, each
// including charExtra_.
struct Line {
    int begin;
    int end;
    long long width;
};

// The PaintOnlyWithin in place on this thread.
struct OnlyWithin {
    const Bitmap* target = nullptr;
    Rect kept;
};
// Per thread, so a PaintOnlyWithin on one thread never limits Painters working on another.
thread_local OnlyWithin onlyWithin;

} // namespace

// The previous limit is saved in the object and restored by the destructor, so nested scopes
// unwind in reverse order.
PaintOnlyWithin::PaintOnlyWithin(const Bitmap& target, const Rect& kept)
    : target_(onlyWithin.target), kept_(onlyWithin.kept)
{
    onlyWithin = {&target, kept};
}

PaintOnlyWithin::~PaintOnlyWithin()
{
    onlyWithin = {target_, kept_};
}

// The limit is read once here: a PaintOnlyWithin made after this Painter does not limit it, and
// one that ends while it lives still does. Selecting a font here leaves engine_ set for every text
// call.
Painter::Painter(Bitmap& target)
    : target_(&target), limited_(onlyWithin.target == &target), limit_(onlyWithin.kept)
{
    SelectFont(Font{QStringLiteral("宋体"), 16});
}

QImage* Painter::Pixels()
{
    QImage& img = target_->Target();
    if (img.isNull())
        return nullptr;
    // Direct writes assume 32-bit words; an image put into the bitmap in another
    // layout is brought to it first.
    if (!Is32BitXrgb(img)) {
        // The converted image replaces the bitmap's own, so later calls find it already in 32-bit
        // words.
        img = img.convertToFormat(QImage::Format_RGB32);
        if (img.isNull())
            return nullptr;
    }
    return &img;
}

void Painter::SelectFont(const Font& font)
{
    // The engine_ test makes the first call build an engine even when the font equals the
    // default-constructed one.
    if (engine_ && font == font_)
        return;
    font_ = font;
    engine_ = FontEngine::For(font);
}

void Painter::SetPen(ColorRef color, int width)
{
    penColor_ = color;
    // A width below 1 is drawn as 1.
    penWidth_ = std::max(1, width);
    penNull_ = false;
}

void Painter::SetBrush(ColorRef color)
{
    brushColor_ = color;
    brushNull_ = false;
}

Rect Painter::Kept() const
{
    return limited_ ? Intersect(Bounds(), limit_) : Bounds();
}

void Painter::FillClipped(Rect r, std::uint32_t qrgb, const Rect& clip)
{
    r = Intersect(r, clip);
    QImage* img = r.IsEmpty() ? nullptr : Pixels();
    if (!img)
        return;
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    const auto rows = [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t y = first; y < last; ++y) {
            // y is 64-bit, so the row offset y * stride cannot overflow int on a tall image.
            auto* row = reinterpret_cast<std::uint32_t*>(bits + y * stride);
            std::fill(row + r.left, row + r.right, qrgb);
        }
    };
    // A large fill in bands, as a large copy goes: one thread alone is held by memory.
    const std::int64_t bandRows = std::max<std::int64_t>(1, (std::int64_t(1) << 20) / (std::int64_t(r.Width()) * 4));
    if (r.Height() >= 2 * bandRows)
        RunInBands(r.top, r.bottom, bandRows, rows);
    else
        rows(r.top, r.bottom);
}

void Painter::FillRect(const Rect& rect, ColorRef color)
{
    FillClipped(rect, Bitmap::ToQRgb(color), Kept());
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
        // Rectangle(0, 0, 10, 10) fills columns 0..8 without a pen; with a pen it fills 0..9 and
        // the outline covers the edge.
        FillRect(WideRect(left, top, Ll(right) - shrink, Ll(bottom) - shrink), brushColor_);
    }
    if (penNull_ || right == left || bottom == top)
        return;
    // The pen runs centred on the outline from (left, top) to (right - 1, bottom - 1).
    const Ll n = penWidth_;
    const Ll half = n / 2;
    // With width 3 (half 1) and left 0, right 10: outer spans columns -1..10, inner starts at 2
    // and ends before 8, so each side is 3 pixels centred on columns 0 and 9; width 1 gives a
    // one-pixel border.
    const Rect outer = WideRect(left - half, top - half, right - 1 - half + n, bottom - 1 - half + n);
    const Rect inner = WideRect(left - half + n, top - half + n, right - 1 - half, bottom - 1 - half);
    const Rect bounds = Bounds();
    // A rectangle too small to leave a hole inside its outline is filled whole with the pen.
    if (inner.IsEmpty()) {
        FillClipped(outer, pen, bounds);
        return;
    }
    // Top and bottom strips span the full width; the side strips stop at inner.top and
    // inner.bottom so no corner is filled twice. The outline is clipped to the bitmap's bounds.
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
    if (right == left || bottom == top)
        return;
    // The image is painted as it is stored, without going through Pixels(); antialiasing is off so
    // edges are hard like the direct writes.
    QPainter p(&target_->Target());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(AliasedPen(penColor_, penWidth_, penNull_));
    if (brushNull_)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(QColor::fromRgb(Bitmap::ToQRgb(brushColor_)));
    // An aliased one-pixel outline of this rectangle covers left..right-1.
    p.drawEllipse(QRectF(left, top, double(right) - left - 1, double(bottom) - top - 1));
}

void Painter::Polygon(std::span<const QPoint> points)
{
    if (target_->IsNull() || points.size() < 2)
        return;
    QPainter p(&target_->Target());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(AliasedPen(penColor_, penWidth_, penNull_));
    if (brushNull_)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(QColor::fromRgb(Bitmap::ToQRgb(brushColor_)));
    // With OddEvenFill, regions where the outline crosses itself alternate between filled and
    // unfilled.
    p.drawPolygon(points.data(), int(points.size()), Qt::OddEvenFill);
}

void Painter::BresenhamLine(QPoint from, QPoint to)
{
    const std::uint32_t color = Bitmap::ToQRgb(penColor_);
    QImage* img = Pixels();
    if (!img)
        return;
    const Ll w = img->width();
    const Ll h = img->height();
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    Ll x = from.x();
    Ll y = from.y();
    const Ll toX = to.x();
    const Ll toY = to.y();
    // Coordinates are 64-bit so differences between far-apart int points cannot overflow.
    const Ll dx = std::llabs(toX - x);
    const Ll dy = -std::llabs(toY - y);
    const Ll stepX = x < toX ? 1 : -1;
    const Ll stepY = y < toY ? 1 : -1;
    Ll err = dx + dy;
    // The loop stops on reaching `to` without plotting it: from (0,0) to (3,1) with err starting
    // at 2 it plots (0,0), (1,0) and (2,1). Points off the bitmap are skipped one by one.
    while (x != toX || y != toY) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            reinterpret_cast<std::uint32_t*>(bits + y * stride)[x] = color;
        const Ll e2 = 2 * err;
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
    // The position moves even when nothing is drawn, so the next LineTo starts here.
    pos_ = {x, y};
    if (penNull_ || target_->IsNull())
        return;
    // Step pixel by pixel only over a sane distance; a line from far away (a damaged
    // position) is left to QPainter, which clips it first.
    constexpr int kNear = 1 << 16;
    auto near = [](QPoint p) { return std::abs(p.x()) < kNear && std::abs(p.y()) < kNear; };
    // Both ends within 65536 of the origin bound the step loop to fewer than 131072 pixels.
    if (penWidth_ <= 1 && near(from) && near(pos_)) {
        BresenhamLine(from, pos_);
        return;
    }
    QPainter p(&target_->Target());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(AliasedPen(penColor_, penWidth_, false));
    p.drawLine(QPointF(from), QPointF(pos_));
}

void Painter::BitBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, Rop rop)
{
    (void)rop; // only a plain copy is used
    if (w <= 0 || h <= 0 || target_->IsNull() || src.IsNull())
        return;
    // Clip against the source, then against the target, in 64-bit: positions come from
    // project files.
    Ll dx = x, dy = y, sx0 = sx, sy0 = sy, cw = w, ch = h;
    // Clipped against the source first: sx = -3, x = 0, w = 10 becomes sx 0, x 3, w 7.
    if (sx0 < 0) {
        dx -= sx0;
        cw += sx0;
        sx0 = 0;
    }
    if (sy0 < 0) {
        dy -= sy0;
        ch += sy0;
        sy0 = 0;
    }
    cw = std::min(cw, Ll(src.Width()) - sx0);
    ch = std::min(ch, Ll(src.Height()) - sy0);
    // Then against the target: x = -5, sx = 0, w = 20 on a target 10 wide becomes sx 5, x 0, w 10.
    if (dx < 0) {
        sx0 -= dx;
        cw += dx;
        dx = 0;
    }
    if (dy < 0) {
        sy0 -= dy;
        ch += dy;
        dy = 0;
    }
    cw = std::min(cw, Ll(target_->Width()) - dx);
    ch = std::min(ch, Ll(target_->Height()) - dy);
    // Moving the left edge to kept.left moves the source start by the same amount; a kept area
    // missing the copy leaves cw or ch at zero or below, caught by the test that follows.
    if (limited_ && &src != target_) {
        // Only what is kept; a copy within the target reads what it wrote, so is whole.
        const Rect kept = Kept();
        const Ll left = std::max<Ll>(dx, kept.left);
        const Ll top = std::max<Ll>(dy, kept.top);
        cw = std::min<Ll>(dx + cw, kept.right) - left;
        ch = std::min<Ll>(dy + ch, kept.bottom) - top;
        sx0 += left - dx;
        sy0 += top - dy;
        dx = left;
        dy = top;
    }
    if (cw <= 0 || ch <= 0)
        return;
    // After clipping every value lies within a bitmap, so the narrowing to int is exact.
    x = int(dx);
    y = int(dy);
    sx = int(sx0);
    sy = int(sy0);
    w = int(cw);
    h = int(ch);

    // The target first: writing access may detach it from a shared source.
    QImage* dst = Pixels();
    if (!dst)
        return;
    uchar* dbits = dst->bits();
    const qsizetype dstride = dst->bytesPerLine();
    QImage holder;
    const QImage& simg = Source32(src, holder);
    const uchar* sbits = simg.constBits();
    const qsizetype sstride = simg.bytesPerLine();
    const std::size_t bytes = std::size_t(w) * 4;
    // memmove, since within one bitmap a row's source and destination bytes may overlap.
    auto copyRow = [&](int r) {
        std::memmove(dbits + (y + r) * dstride + x * 4, sbits + (sy + r) * sstride + sx * 4, bytes);
    };
    // Within one bitmap, rows go bottom-up when the copy moves down.
    if (sbits == dbits && y > sy) {
        for (int r = h - 1; r >= 0; --r)
            copyRow(r);
        return;
    }
    // From another bitmap a large copy goes in bands on several threads, as a large fill
    // does: one thread alone is held by the memory it reads and writes.
    const std::int64_t bandRows = std::max<std::int64_t>(1, (std::int64_t(1) << 20) / std::int64_t(bytes));
    if (sbits != dbits && h >= 2 * bandRows) {
        RunInBands(0, h, bandRows, [&](std::int64_t first, std::int64_t last) {
            for (std::int64_t r = first; r < last; ++r)
                copyRow(int(r));
        });
        return;
    }
    for (int r = 0; r < h; ++r)
        copyRow(r);
}

void Painter::StretchBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw, int sh)
{
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || target_->IsNull() || src.IsNull())
        return;
    const Rect clip = Intersect(WideRect(x, y, Ll(x) + w, Ll(y) + h), Bounds());
    if (clip.IsEmpty())
        return;
    // Reading from the target itself goes through a copy.
    QImage holder;
    // The holder keeps the pixels as they stood before any write, so rows already written are not
    // read back as source.
    if (&src == target_ || src.Image().constBits() == target_->Image().constBits())
        holder = src.Image().convertToFormat(QImage::Format_RGB32);
    const QImage& from = holder.isNull() ? Source32(src, holder) : holder;
    QImage* dst = Pixels();
    if (!dst || from.isNull())
        return;
    uchar* dbits = dst->bits();
    const qsizetype dstride = dst->bytesPerLine();
    std::vector<int> cols(std::size_t(clip.right - clip.left));
    for (int dx = clip.left; dx < clip.right; ++dx)
        cols[std::size_t(dx - clip.left)] = Rect::Saturate(sx + (2 * (Ll(dx) - x) + 1) * sw / (2 * Ll(w)));
    for (int dy = clip.top; dy < clip.bottom; ++dy) {
        const Ll srcY = sy + (2 * (Ll(dy) - y) + 1) * sh / (2 * Ll(h));
        // Rows or columns sampled outside the source leave the destination pixel as it was.
        if (srcY < 0 || srcY >= from.height())
            continue;
        const auto* srow = reinterpret_cast<const std::uint32_t*>(from.constScanLine(int(srcY)));
        auto* drow = reinterpret_cast<std::uint32_t*>(dbits + dy * dstride);
        for (int dx = clip.left; dx < clip.right; ++dx) {
            const int srcX = cols[std::size_t(dx - clip.left)];
            if (srcX >= 0 && srcX < from.width())
                drow[dx] = srow[srcX];
        }
    }
}

int Painter::DrawRun(const char32_t* cps, int count, Ll x, Ll y, const Rect& clip)
{
    const FontEngine& engine = *engine_;
    const TextMetrics& m = engine.Metrics();
    Ll extent = 0;
    // Three characters of advance 8 with charExtra_ 1 give an extent of 27; it is returned even
    // when nothing is drawn.
    for (int i = 0; i < count; ++i)
        extent += Ll(engine.Advance(cps[i])) + charExtra_;

    // Spans are clipped to box, which also lies within the bitmap, so the direct row and column
    // indexes stay in range.
    const Rect box = Intersect(clip, Bounds());
    if (box.IsEmpty())
        return Rect::Saturate(extent);
    if (bkMode_ == BkMode::Opaque)
        FillClipped(WideRect(x, y, x + extent, y + m.height), Bitmap::ToQRgb(bkColor_), box);

    const std::uint32_t color = Bitmap::ToQRgb(textColor_);
    QImage* img = Pixels();
    if (!img)
        return Rect::Saturate(extent);
    uchar* bits = img->bits();
    const qsizetype stride = img->bytesPerLine();
    Ll penX = x;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = engine.GlyphFor(cps[i]);
        // Each span is a horizontal run of pixels at row s.y below y, from x0 to before x1
        // relative to the pen position.
        for (const Glyph::Span& s : g.spans) {
            const Ll row = y + s.y;
            if (row < box.top || row >= box.bottom)
                continue;
            const Ll x0 = std::max<Ll>(penX + s.x0, box.left);
            const Ll x1 = std::min<Ll>(penX + s.x1, box.right);
            if (x0 < x1) {
                auto* line = reinterpret_cast<std::uint32_t*>(bits + row * stride);
                std::fill(line + x0, line + x1, color);
            }
        }
        penX += Ll(g.advance) + charExtra_;
    }
    if (font_.underline && extent > 0) {
        const Ll top = y + engine.UnderlineTop();
        FillClipped(WideRect(x, top, x + extent, top + engine.UnderlineThickness()), color, box);
    }
    if (font_.strikeOut && extent > 0) {
        const Ll top = y + engine.StrikeOutTop();
        // Strike-out uses the underline thickness.
        FillClipped(WideRect(x, top, x + extent, top + engine.UnderlineThickness()), color, box);
    }
    return Rect::Saturate(extent);
}

int Painter::TextOut(int x, int y, QStringView text)
{
    const std::vector<char32_t> cps = CodePoints(text);
    // With no pixels the text is only measured.
    if (target_->IsNull())
        return GetTextExtent(text).width();
    return DrawRun(cps.data(), int(cps.size()), x, y, Bounds());
}

int Painter::TextOut(int x, int y, QStringView text, const Rect& clip)
{
    const std::vector<char32_t> cps = CodePoints(text);
    if (target_->IsNull())
        return GetTextExtent(text).width();
    return DrawRun(cps.data(), int(cps.size()), x, y, clip);
}

QSize Painter::GetTextExtent(QStringView text) const
{
    Ll width = 0;
    const FontEngine& engine = *engine_;
    ForEachCodePoint(text, [&](char32_t cp) { width += Ll(engine.Advance(cp)) + charExtra_; });
    // The height is the font's height whatever the text; empty text gives width 0.
    return {Rect::Saturate(width), engine.Metrics().height};
}

int Painter::DrawText(QStringView text, Rect& rect, unsigned format)
{
    const FontEngine& engine = *engine_;
    const TextMetrics& m = engine.Metrics();
    const int lineHeight = m.height + ((format & dt::ExternalLeading) ? m.externalLeading : 0);
    const bool singleLine = (format & dt::SingleLine) != 0;
    const bool wrap = (format & dt::WordBreak) != 0 && !singleLine;
    // An inverted rect makes maxWidth negative, so wrapping puts each non-space character on its
    // own line.
    const Ll maxWidth = Ll(rect.right) - rect.left;

    const std::vector<char32_t> cps = CodePoints(text);
    const int n = int(cps.size());
    std::vector<Ll> adv(std::size_t(n) + 1, 0);
    for (int i = 0; i < n; ++i)
        adv[std::size_t(i)] = Ll(engine.Advance(cps[std::size_t(i)])) + charExtra_;
    auto widthOf = [&](int b, int e) {
        Ll w = 0;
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
        // With each character 10 wide and maxWidth 25, "ab cd" stops at 'c' (i = 3), breaks before
        // it, trims the space and gives "ab" (20), then "cd" (20).
        while (pos < pe) {
            int i = pos;
            Ll w = 0;
            // Spaces may hang past the edge; anything else starts the next line.
            while (i < pe) {
                // The i > pos test puts at least one character on each line, so pos always
                // advances.
                if (i > pos && !isSpace(i) && w + adv[std::size_t(i)] > maxWidth)
                    break;
                w += adv[std::size_t(i)];
                ++i;
            }
            if (i == pe) {
                int e = pe;
                // Trailing spaces on the last line are trimmed only when they push it past the
                // edge.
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
            // The next line starts at k, which is never a space, so the spaces between e and k are
            // dropped.
            pos = k;
        }
    };

    if (singleLine) {
        addLine(0, n);
    } else {
        int pb = 0;
        // CR, LF and CR LF each end one paragraph; text ending in a break gives an empty last
        // line, counted in the height.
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

    const Ll textHeight = Ll(lines.size()) * lineHeight;
    Ll top = rect.top;
    if (singleLine) {
        if (format & dt::VCenter)
            top = rect.top + (Ll(rect.bottom) - rect.top - lineHeight) / 2;
        else if (format & dt::Bottom)
            top = Ll(rect.bottom) - lineHeight;
    }
    // With a rect from 0 to 100, line height 20 and VCenter, top is 40 and the result 60;
    // otherwise the result is lines times line height.
    const int result = Rect::Saturate(singleLine && (format & (dt::VCenter | dt::Bottom))
                                          ? top - rect.top + lineHeight
                                          : textHeight);

    // Only right and bottom change, from the widest line and the line count; nothing is drawn.
    if (format & dt::CalcRect) {
        Ll widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rect.right = Rect::Saturate(rect.left + widest);
        rect.bottom = Rect::Saturate(rect.top + textHeight);
        return result;
    }
    if (target_->IsNull())
        return result;

    // NoClip lets text run outside rect but not outside the bitmap.
    const Rect clip = (format & dt::NoClip) ? Bounds() : Intersect(rect, Bounds());
    Ll y = top;
    std::vector<char32_t> cut;
    for (const Line& l : lines) {
        // Lines fully above the clip are skipped but still move y down.
        if (y >= clip.bottom)
            break;
        if (y + lineHeight > clip.top) {
            const char32_t* run = cps.data() + l.begin;
            int count = l.end - l.begin;
            Ll width = l.width;
            if ((format & dt::EndEllipsis) && width > maxWidth) {
                // Keep as many characters as leave room for the dots.
                constexpr char32_t dots[] = {U'.', U'.', U'.'};
                const Ll dotsWidth = 3 * (Ll(engine.Advance(U'.')) + charExtra_);
                int keep = 0;
                Ll kept = 0;
                // With maxWidth 50, characters 10 wide and dots 4 wide (12 for three), three
                // characters fit (42), a fourth would reach 52, so the line becomes three
                // characters and "..." with width 42.
                while (keep < count && kept + adv[std::size_t(l.begin + keep)] + dotsWidth <= maxWidth)
                    kept += adv[std::size_t(l.begin + keep++)];
                cut.assign(run, run + keep);
                cut.insert(cut.end(), std::begin(dots), std::end(dots));
                run = cut.data();
                count = int(cut.size());
                width = kept + dotsWidth;
            }
            Ll x = rect.left;
            // A line wider than the rect gets an x left of rect.left here; DrawRun clips what
            // falls outside.
            if (format & dt::Center)
                x = rect.left + (maxWidth - width) / 2;
            else if (format & dt::Right)
                x = rect.right - width;
            DrawRun(run, count, x, y, clip);
        }
        y += lineHeight;
    }
    return result;
}

} // namespace korva
