#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/bitmap.h"

namespace korva {

class CControlWindow;

// Pixel-by-pixel turnings of the top-left w x h of src into dst. Pixels that fall
// outside src read as InvalidColor; pixels that fall outside dst are dropped.
//   RotateDC90:  anticlockwise, (i, j) -> (j, w-1-i); dst is h wide, w tall
//   RotateDC180: half turn,     (i, j) -> (w-1-i, h-1-j); dst is w wide, h tall
//   RotateDC270: clockwise,     (i, j) -> (h-1-j, i); dst is h wide, w tall
void RotateDC90(const Bitmap& src, int w, int h, Bitmap& dst);
void RotateDC180(const Bitmap& src, int w, int h, Bitmap& dst);
void RotateDC270(const Bitmap& src, int w, int h, Bitmap& dst);

// The whole of src turned into a new bitmap of the turned size.
Bitmap Rotated90(const Bitmap& src);
Bitmap Rotated180(const Bitmap& src);
Bitmap Rotated270(const Bitmap& src);

// A strip of character cells that the card cuts apart at run time, packed into its
// bit planes (rows from the top, 32-pixel groups as little-endian words, a second
// plane from the green byte on two-colour screens). The screen's colour mode and
// orientation come from the area's program's view.
//
// Single-byte mode draws one character per byte of the code-page-936 text in a cell
// cellWidth/2 wide, double-byte mode one character per two bytes in a cell cellWidth
// wide; on vertical screens each cell is turned anticlockwise. byteCount and
// stripWidth report the buffer's size and the strip's width in pixels (a multiple of
// 32). Zero or negative cells, an empty text or a strip too large to make give an
// empty buffer with byteCount 0.
std::vector<std::uint8_t> RenderGlyphStrip(int cellWidth, int cellHeight, const CControlWindow& area,
                                           std::int32_t& byteCount, std::int32_t& stripWidth,
                                           const QString& text, bool doubleByte, int weight, bool italic,
                                           bool underline, const QString& faceName, ColorRef colour);

// The vertical-screen strip of two-character names: each four-byte entry of the text
// is drawn into a cell 2*size wide and cellHeight tall, turned anticlockwise and
// placed at x = k * cellHeight. The strip has room for twice the entries.
std::vector<std::uint8_t> RenderWideGlyphStrip(int cellHeight, const CControlWindow& area,
                                               std::int32_t& byteCount, std::int32_t& stripWidth,
                                               const QString& text, bool doubleByte, int size, int weight,
                                               bool italic, bool underline, const QString& faceName,
                                               ColorRef colour);

// A text laid out upright as the strips lay out their cells: each character drawn
// alone into a cell cellWidth/2 wide (twice that for a two-byte character), cut to
// it, cellHeight tall, in the strips' font. A background drawn from it shows, under
// every strip piece, the very cell the strip holds. Null for unusable cells.
Bitmap RenderGlyphCells(int cellWidth, int cellHeight, const QString& text, int weight, bool italic,
                        bool underline, const QString& faceName, ColorRef colour);
// The width RenderGlyphCells gives the text.
long long GlyphCellsWidth(int cellWidth, const QString& text);

// The same with the screen given directly (colour mode 1 or 2, orientation 1 or 2).
struct GlyphStripScreen {
    int colorMode = 1;
    int ledType = 1;
};
GlyphStripScreen GlyphStripScreenOf(const CControlWindow& area);

std::vector<std::uint8_t> RenderGlyphStrip(int cellWidth, int cellHeight, GlyphStripScreen screen,
                                           std::int32_t& byteCount, std::int32_t& stripWidth,
                                           const QString& text, bool doubleByte, int weight, bool italic,
                                           bool underline, const QString& faceName, ColorRef colour,
                                           Bitmap* stripOut = nullptr);
std::vector<std::uint8_t> RenderWideGlyphStrip(int cellHeight, GlyphStripScreen screen,
                                               std::int32_t& byteCount, std::int32_t& stripWidth,
                                               const QString& text, bool doubleByte, int size, int weight,
                                               bool italic, bool underline, const QString& faceName,
                                               ColorRef colour, Bitmap* stripOut = nullptr);

} // namespace korva
