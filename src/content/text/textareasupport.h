#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/bitmap.h"
#include "platform/font.h"
#include "platform/intmath.h"

namespace korva {

class ArchiveFields;
class CControlWindow;
class AreaHost;
struct TextLook;

// The part of an area inside its border, in canvas coordinates. A border as wide as
// half the area (or a damaged size) leaves nothing inside: IsEmpty(), and nothing is
// drawn, paged or packed for it.
struct InnerBox {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    // Something to draw, and not more than a render may hold (a damaged size).
    bool Drawable() const;
    // Something inside, but more than a render may hold: nothing of it can be drawn.
    bool TooLargeToDraw() const { return !IsEmpty() && !Drawable(); }
};
// The most pixels one render, page or strip window of a text area may have.
constexpr std::int64_t MaxRenderPixels = std::int64_t(1) << 25;
InnerBox InnerBoxOf(const CControlWindow& area);

// What a text area too large to draw counts against the project's budget: more than
// any budget, so that no edit makes one and an open leaves one out (kept as read,
// holding nothing) until an edit makes it drawable.
constexpr std::int64_t TooLargeToDrawCost = std::numeric_limits<std::int64_t>::max();
// "<area>: W x H pixels are more than an area can be drawn in" when the area's inner
// box is too large to draw; empty when it is not.
QString TooLargeToDrawMessage(const CControlWindow& area);

// The view that shows an area (through its program); null for a pane's working copy.
AreaHost* HostOf(const CControlWindow& area);

// The screen parameters the packing follows: the view's at the time of the call, or
// a one-colour horizontal screen for an area outside a view.
struct ScreenMode {
    int Color = 1;
    int LedType = 1;
};
ScreenMode ScreenModeOf(const CControlWindow& area);
// Planes of a colour mode in the size estimates: 2 for two colours, else 1.
int PlaneCount(int colorMode);
// True for the colour modes whose size the estimates know (one and two colours).
bool EstimatedColorMode(int colorMode);

// Bytes of one card row in the size estimates: width div 8 raised to a multiple of 4
// (a width of zero or less counts 0).
std::int64_t EstimateRowBytes(int width);

// When the area's DataSize differs from its ReportedSize: the project, program and
// area totals move by the difference and the tree gets the three size labels
// ("one", "two", "three"), synchronously, through the view's main frame.
void ReportSizeChange(CControlWindow& area);

// Copies an inner-area render onto the view's canvas surface at the inner area.
void ShowOnCanvas(CControlWindow& area, const Bitmap& render, const InnerBox& inner);
// The inner area on the canvas made black, with the top-left of `picture` (if any)
// over it: a page shown without a copy of the inner area's size.
void ShowOnBlack(CControlWindow& area, const Bitmap* picture, const InnerBox& inner);

// The font of a text kind's look.
Font TextFontOf(const TextLook& look);

// One character of a code-page-936 text: where its bytes start, how many there are
// (a lead byte at the very end stands alone) and what it stands for.
struct GbkChar {
    int Offset = 0;
    int Length = 1;
    char32_t Code = 0;
    // A lead byte 0x80 or above: the layout gives it a double-width cell.
    bool Wide = false;
};
// The character whose bytes start at pos (a boundary, below size).
GbkChar GbkCharAt(const char* data, qsizetype size, qsizetype pos);
std::vector<GbkChar> SplitGbk(const QByteArray& gbk);

// The characters of chars[first, last) as text to draw.
QString CharsToText(const std::vector<GbkChar>& chars, std::size_t first, std::size_t last);

// A one-byte flag of a record: written as 1 when set and 0 when clear; read as it is.
void SerializeFlag(ArchiveFields& fields, std::uint8_t& flag);

// The text as it will be stored: through code page 936 and back, so the canvas and
// the card show what the project file keeps.
QString StoredForm(const QString& text);

} // namespace korva
