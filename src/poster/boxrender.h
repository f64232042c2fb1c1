#pragma once

#include <QRect>
#include <QStringList>

#include "platform/painter.h"
#include "poster/ttextbar.h"

namespace korva {

// The editor draws at a logical inch of 96 pixels.
inline constexpr int LogicalInch = 96;

// Widest line and the sum of the line heights of lines in a font.
struct TextBlock {
    int maxW = 0;
    int sumH = 0;
};
TextBlock MeasureLines(const Font& font, const QStringList& lines);

// The lines joined by carriage return and line feed (none after the last).
QString JoinLines(const QStringList& lines);

// Draws the lines left- and top-aligned into rect (its right and bottom edges lie
// outside), breaking only at the line ends; the background shows between the letters.
void DrawBoxText(Bitmap& target, const Font& font, ColorRef color, const QStringList& lines, Rect rect);

// What a rendering of a box gives: its new picture, the bounds of the selection shape
// and of the box image afterwards, and the logical font to store.
struct BoxRendering {
    // Blank: no lines, or a stretch-mode box with nothing to scale by; the box keeps
    // its bounds and font. Stretched: drawn into the box, whose height becomes that of
    // the text. Sized: a new image of the text's size.
    enum class Outcome { Blank, Stretched, Sized };
    Outcome outcome = Outcome::Blank;
    Bitmap image;
    QRect bounds;
    LogicalFont font;
};

// Renders a box whose image has the given bounds. Normal mode draws in the memo's
// font height and sizes the box to the text; stretch mode scales the font so that the
// text fills the box. A box without lines, or a stretch-mode box whose lines are all
// empty, gets a black picture and keeps its font and bounds.
BoxRendering RenderBox(const Ttextbar& box, const QRect& bounds, int memoHeight);

// The rectangle on the poster that the export draws a box's text into: its image
// bounds less the 2-pixel panel border, as the box rendering drew it.
Rect ExportTextRect(const Ttextbar& box);

} // namespace korva
