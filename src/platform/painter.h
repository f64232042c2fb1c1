#pragma once

#include <memory>
#include <span>

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringView>

#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/intmath.h"

namespace korva {

// A rectangle whose right and bottom edges lie outside it, as the platform's RECT.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // Saturated: edges come from project files and may lie far apart.
    int Width() const { return Saturate(static_cast<long long>(right) - left); }
    int Height() const { return Saturate(static_cast<long long>(bottom) - top); }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    static int Saturate(long long v) { return SaturateToInt32(v); }
    bool operator==(const Rect&) const = default;
};

enum class BkMode { Transparent = 1, Opaque = 2 };

enum class Rop { SrcCopy };

// DrawText format bits. The values are the platform's: the grid control keeps them in
// its cells and files. '&' is always drawn as itself (see DrawText).
namespace dt {
inline constexpr unsigned Top = 0x0;
inline constexpr unsigned Left = 0x0;
inline constexpr unsigned Center = 0x1;
inline constexpr unsigned Right = 0x2;
inline constexpr unsigned VCenter = 0x4; // with SingleLine only
inline constexpr unsigned Bottom = 0x8;  // with SingleLine only
inline constexpr unsigned WordBreak = 0x10;
inline constexpr unsigned SingleLine = 0x20;
inline constexpr unsigned NoClip = 0x100;
inline constexpr unsigned ExternalLeading = 0x200;
inline constexpr unsigned CalcRect = 0x400;
inline constexpr unsigned NoPrefix = 0x800;
inline constexpr unsigned EndEllipsis = 0x8000; // a line wider than the rectangle ends in "..."
} // namespace dt

// While one is in place, the fills and copies of painters made on this thread for
// `target` may leave out what lies outside `kept`: the caller draws all of it over whole
// next (the canvas's areas above the one drawn), so writing it first is wasted memory
// traffic. Nested ones restore the one before.
class PaintOnlyWithin {
public:
    PaintOnlyWithin(const Bitmap& target, const Rect& kept);
    ~PaintOnlyWithin();
    PaintOnlyWithin(const PaintOnlyWithin&) = delete;
    PaintOnlyWithin& operator=(const PaintOnlyWithin&) = delete;

private:
    const Bitmap* target_;
    Rect kept_;
};

// A device-context-like painter over a Bitmap. Everything it draws is aliased: with one
// text or pen colour on a background, the result holds exactly those colours.
//
// Text and fills write the pixels directly (glyph pictures come from FontEngine's
// cache); shapes go through an aliased QPainter. A Painter is cheap to make and keeps
// no hold on the bitmap beyond a pointer: the bitmap must outlive it.
class Painter {
public:
    explicit Painter(Bitmap& target);

    Bitmap& Target() { return *target_; }
    int Width() const { return target_->Width(); }
    int Height() const { return target_->Height(); }

    // State, with the platform's defaults: black text on an opaque white background,
    // a black one-pixel pen, a white brush, the default font (宋体, 16 pixels).
    void SelectFont(const Font& font);
    const Font& CurrentFont() const { return font_; }
    void SetTextColor(ColorRef color) { textColor_ = color; }
    ColorRef TextColor() const { return textColor_; }
    void SetBkColor(ColorRef color) { bkColor_ = color; }
    ColorRef BkColor() const { return bkColor_; }
    void SetBkMode(BkMode mode) { bkMode_ = mode; }
    BkMode GetBkMode() const { return bkMode_; }
    // Extra pixels after every character of text output and extents.
    void SetTextCharacterExtra(int extra) { charExtra_ = extra; }
    int TextCharacterExtra() const { return charExtra_; }
    void SetPen(ColorRef color, int width = 1);
    void SetNullPen() { penNull_ = true; }
    void SetBrush(ColorRef color);
    void SetNullBrush() { brushNull_ = true; }

    // Fills left..right-1 by top..bottom-1.
    void FillRect(const Rect& rect, ColorRef color);
    void FillSolidRect(int x, int y, int cx, int cy, ColorRef color)
    {
        FillRect({x, y, Rect::Saturate(static_cast<long long>(x) + cx), Rect::Saturate(static_cast<long long>(y) + cy)},
                 color);
    }

    // Outline with the pen inside left..right-1, top..bottom-1, filled with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    void Ellipse(int left, int top, int right, int bottom);
    // Filled by the alternate (even-odd) rule and outlined with the pen.
    void Polygon(std::span<const QPoint> points);
    void MoveTo(int x, int y) { pos_ = {x, y}; }
    // Draws from the current position up to, but not including, (x, y).
    void LineTo(int x, int y);
    QPoint CurrentPosition() const { return pos_; }

    void SetPixel(int x, int y, ColorRef color) { target_->SetPixel(x, y, color); }
    ColorRef GetPixel(int x, int y) const { return target_->GetPixel(x, y); }

    // Copies w x h pixels from src at (sx, sy) to (x, y). Parts that fall outside either
    // bitmap are skipped; src may be the target itself, overlapping or not.
    void BitBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, Rop rop = Rop::SrcCopy);
    // Nearest-neighbour stretch of src's (sx, sy, sw, sh) onto (x, y, w, h).
    void StretchBlt(int x, int y, int w, int h, const Bitmap& src, int sx, int sy, int sw, int sh);

    // One line at (x, y), the top-left of its cell. In opaque mode the cell (text extent
    // by cell height) is filled with the background colour first. Returns the width.
    int TextOut(int x, int y, QStringView text);
    // The same with nothing drawn outside clip (a name inside its area's outline).
    int TextOut(int x, int y, QStringView text, const Rect& clip);
    // Width (sum of advances and character extras) and cell height of one line.
    QSize GetTextExtent(QStringView text) const;
    TextMetrics GetTextMetrics() const { return engine_->Metrics(); }
    const FontEngine& Engine() const { return *engine_; }

    // Text in a rectangle. Lines end at "\r\n", "\n" or "\r" (not with SingleLine); with
    // WordBreak they wrap at spaces, between Chinese characters and, for a word longer than
    // the line, between any two characters. Lines are aligned left, centred or right;
    // VCenter and Bottom place a SingleLine text. Drawing is clipped to the rectangle
    // unless NoClip. CalcRect draws nothing and sets rect's right and bottom to bound the
    // text. Returns the text height (with VCenter or Bottom: from rect.top to the bottom of
    // the text). '&' is drawn as itself: no prefix underlining swallows operator text.
    // EndEllipsis: a line wider than the rectangle is cut to fit with "..." at its end.
    int DrawText(QStringView text, Rect& rect, unsigned format);

private:
    int DrawRun(const char32_t* cps, int count, long long x, long long y, const Rect& clip);
    void FillClipped(Rect r, std::uint32_t qrgb, const Rect& clip);
    QImage* Pixels();
    Rect Bounds() const { return {0, 0, target_->Width(), target_->Height()}; }
    // The bitmap, or the part of it a PaintOnlyWithin keeps.
    Rect Kept() const;
    void BresenhamLine(QPoint from, QPoint to);

    Bitmap* target_;
    bool limited_ = false;
    Rect limit_;
    Font font_;
    std::shared_ptr<const FontEngine> engine_;
    ColorRef textColor_ = 0;
    ColorRef bkColor_ = RGBColor(255, 255, 255);
    BkMode bkMode_ = BkMode::Opaque;
    int charExtra_ = 0;
    ColorRef penColor_ = 0;
    int penWidth_ = 1;
    bool penNull_ = false;
    ColorRef brushColor_ = RGBColor(255, 255, 255);
    bool brushNull_ = false;
    QPoint pos_{0, 0};
};

} // namespace korva
