/*
 * Draws code-page-936 text into strips of character cells that the card cuts apart at run time,
 * and packs each strip into bit planes. RenderGlyphStrip and RenderWideGlyphStrip split the text's
 * bytes into fixed-width cells, size the strip to a multiple of 32 pixels and bound its cost. They
 * then hand the cells to DrawStrip, which draws each cell alone, turns it with RotateDC90 on
 * vertical screens, places it and calls PackBitPlanes. RenderGlyphCells lays the same characters
 * out upright, and its width comes from GlyphCellsWidth. The CControlWindow overloads only read
 * the colour mode and orientation from the area's program view.
 */
#include "shell/glyphstrip.h"

#include <algorithm>

#include "content/bitplanes.h"
#include "shell/ledparameterset.h"
#include "platform/intmath.h"
#include "platform/painter.h"
#include "platform/textcodec.h"
#include "shell/areahost.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"

namespace korva {

namespace {

// Bounds on what a strip may cost: the card's strips are a few dozen cells of a few
// dozen pixels, so anything near these limits comes from a damaged file.
constexpr int kMaxCell = 1024;
// Strip sizes are compared against this as long long products of width and rows, so a huge cell
// count cannot overflow before the check.
constexpr long long kMaxStripPixels = 1LL << 24;

// Walks every source pixel (i, j) of the w x h region and writes it where map sends it. Scan lines
// are used when both ends are in range, and GetPixel/SetPixel otherwise, so out-of-range reads and
// writes follow the Bitmap rules.
template <typename Map>
void Turn(const Bitmap& src, int w, int h, Bitmap& dst, Map map)
{
    // A zero or negative size leaves dst untouched.
    if (w <= 0 || h <= 0)
        return;
    // Checked once: when the region fits in src, every (i, j) reads inside it, so only the target
    // needs a per-pixel check.
    const bool inside = w <= src.Width() && h <= src.Height();
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // For example, RotateDC90 with w = 3 sends (0, 0) to (0, 2) and (2, 0) to (0, 0).
            const auto [x, y] = map(i, j);
            if (inside && x >= 0 && y >= 0 && x < dst.Width() && y < dst.Height())
                dst.ScanLine(y)[x] = src.ScanLine(j)[i];
            else
                dst.SetPixel(x, y, src.GetPixel(i, j));
        }
    }
}

struct Point {
    int x, y;
};

// The characters of the code-page-936 text, `width` bytes each, from every
// multiple of `width`; a short tail is dropped.
std::vector<QString> Cells(const QString& text, int width)
{
    const QByteArray bytes = ToGbk(text);
    std::vector<QString> cells;
    // at + width <= size keeps every cell inside the bytes. For example, 5 bytes with width 2 give
    // cells at 0 and 2, and byte 4 is dropped.
    for (qsizetype at = 0; at + width <= bytes.size(); at += width)
        cells.push_back(FromGbk(bytes.constData() + at, width));
    return cells;
}

// Keeping both sides within 1..kMaxCell keeps the cell bitmaps small and the products below far
// from overflow.
bool CellUsable(int w, int h) { return w > 0 && h > 0 && w <= kMaxCell && h <= kMaxCell; }

// Draws the cells into a strip `rows` tall (the rows that are packed, so the packing
// never reads outside it) and packs it. Each cell is drawn into a cleared cell bitmap
// with an opaque black background and placed `placeStep` after the one before.
std::vector<std::uint8_t> DrawStrip(const std::vector<QString>& cells, int cellW, int cellH, bool turn,
                                    int placeStep, int stripW, int rows, const Font& font, ColorRef colour,
                                    int colorMode, std::int32_t& byteCount, Bitmap* stripOut)
{
    Bitmap strip(stripW, rows, 0);
    Bitmap cell(cellW, cellH, 0);
    // Shaped as RotateDC90 writes it: cellH wide and cellW tall.
    Bitmap turned(cellH, cellW, 0);
    // A strip that could not be made would pack as all lit (reads outside it).
    if (strip.IsNull() || cell.IsNull() || turned.IsNull())
        return {};
    Painter dc(cell);
    dc.SelectFont(font);
    dc.SetTextColor(colour);
    dc.SetBkColor(0);
    dc.SetBkMode(BkMode::Opaque);
    Painter out(strip);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        // The cell bitmap is reused, so it is cleared each time, or the previous character would
        // show through.
        cell.Fill(0);
        dc.TextOut(0, 0, cells[k]);
        // placeStep is the cell height when turned and the cell width otherwise, so the cells abut
        // without gaps.
        const int x = int(k) * placeStep;
        if (turn) {
            RotateDC90(cell, cellW, cellH, turned);
            out.BitBlt(x, 0, cellH, cellW, turned, 0, 0);
        } else {
            out.BitBlt(x, 0, cellW, cellH, cell, 0, 0);
        }
    }
    std::vector<std::uint8_t> planes = PackBitPlanes(strip, stripW, rows, colorMode, PosterLed);
    // byteCount is written only here, so every earlier return leaves the caller's 0.
    byteCount = std::int32_t(planes.size());
    if (stripOut)
        *stripOut = std::move(strip);
    return planes;
}

Font StripFont(int height, int width, int weight, bool italic, bool underline, const QString& face)
{
    Font font;
    font.face = face;
    font.height = height;
    font.width = width;
    font.weight = weight;
    font.italic = italic;
    font.underline = underline;
    return font;
}

} // namespace

void RotateDC90(const Bitmap& src, int w, int h, Bitmap& dst)
{
    Turn(src, w, h, dst, [w](int i, int j) { return Point{j, w - 1 - i}; });
}

void RotateDC180(const Bitmap& src, int w, int h, Bitmap& dst)
{
    Turn(src, w, h, dst, [w, h](int i, int j) { return Point{w - 1 - i, h - 1 - j}; });
}

void RotateDC270(const Bitmap& src, int w, int h, Bitmap& dst)
{
    Turn(src, w, h, dst, [h](int i, int j) { return Point{h - 1 - j, i}; });
}

Bitmap Rotated90(const Bitmap& src)
{
    Bitmap dst(src.Height(), src.Width());
    RotateDC90(src, src.Width(), src.Height(), dst);
    return dst;
}

Bitmap Rotated180(const Bitmap& src)
{
    Bitmap dst(src.Width(), src.Height());
    RotateDC180(src, src.Width(), src.Height(), dst);
    return dst;
}

Bitmap Rotated270(const Bitmap& src)
{
    Bitmap dst(src.Height(), src.Width());
    RotateDC270(src, src.Width(), src.Height(), dst);
    return dst;
}

GlyphStripScreen GlyphStripScreenOf(const CControlWindow& area)
{
    GlyphStripScreen screen;
    // Without a program or view, the defaults are colour mode 1 and orientation 1.
    if (area.Program && area.Program->View) {
        screen.colorMode = area.Program->View->ScreenParameters().Color;
        screen.ledType = area.Program->View->ScreenParameters().LedType;
    }
    return screen;
}

std::vector<std::uint8_t> RenderGlyphStrip(int cellWidth, int cellHeight, GlyphStripScreen screen,
                                           std::int32_t& byteCount, std::int32_t& stripWidth,
                                           const QString& text, bool doubleByte, int weight, bool italic,
                                           bool underline, const QString& faceName, ColorRef colour,
                                           Bitmap* stripOut)
{
    // Both outputs are reset first, so every early return reports zero.
    byteCount = 0;
    stripWidth = 0;
    const bool vertical = screen.ledType == BarLed;
    // A single-byte cell is half the width, rounded down: cellWidth 17 gives 8.
    const int cw = doubleByte ? cellWidth : cellWidth / 2;
    const int ch = cellHeight;
    if (!CellUsable(cw, ch))
        return {};
    const std::vector<QString> cells = Cells(text, doubleByte ? 2 : 1);
    const long long count = (long long)cells.size();
    // For example, 5 horizontal cells 12 wide give 60, which rounds up to 64. On a vertical screen
    // the cells advance by their height instead.
    const long long width = RoundUp32(count * (vertical ? ch : cw));
    const int rows = vertical ? cw : ch;
    // Checked before any bitmap is made, so a damaged file cannot force a huge allocation.
    if (width * rows > kMaxStripPixels)
        return {};
    // stripWidth is set before the empty-text check, so an empty text still reports the width
    // computed for zero cells.
    stripWidth = std::int32_t(width);
    if (cells.empty())
        return {};
    // The font width is cellWidth/2 in both modes, so a double-byte character fills two font
    // widths of its cell.
    const Font font = StripFont(ch, cellWidth / 2, weight, italic, underline, faceName);
    return DrawStrip(cells, cw, ch, vertical, vertical ? ch : cw, int(width), rows, font, colour,
                     screen.colorMode, byteCount, stripOut);
}

std::vector<std::uint8_t> RenderWideGlyphStrip(int cellHeight, GlyphStripScreen screen,
                                               std::int32_t& byteCount, std::int32_t& stripWidth,
                                               const QString& text, bool /*doubleByte*/, int size, int weight,
                                               bool italic, bool underline, const QString& faceName,
                                               ColorRef colour, Bitmap* stripOut)
{
    byteCount = 0;
    stripWidth = 0;
    // size is clamped before doubling, so the product stays in int range. A size of 0, or anything
    // past kMaxCell/2, then fails CellUsable.
    const int cw = 2 * std::clamp(size, 0, kMaxCell);
    const int ch = cellHeight;
    if (!CellUsable(cw, ch))
        return {};
    // Each entry is four bytes, the two two-byte characters of one name.
    const std::vector<QString> cells = Cells(text, 4);
    // Room for twice the entries: n/2 cells of ch, n the text's byte count.
    const long long bytes = GbkLength(text);
    // For example, 8 bytes (two entries) with ch 16 give 4 * 16 = 64 pixels, while the two cells
    // only fill x = 0..31.
    const long long width = RoundUp32(bytes / 2 * ch);
    const int rows = cw;
    if (width * rows > kMaxStripPixels)
        return {};
    stripWidth = std::int32_t(width);
    if (cells.empty())
        return {};
    // Each of the entry's two characters gets half the cell, so its font width is a quarter of cw.
    const Font font = StripFont(ch, cw / 4, weight, italic, underline, faceName);
    return DrawStrip(cells, cw, ch, true, ch, int(width), rows, font, colour, screen.colorMode, byteCount,
                     stripOut);
}

namespace {

// The characters of a text (surrogate pairs kept whole) and their code-page-936 widths.
std::vector<std::pair<QString, int>> WideningCells(const QString& text)
{
    std::vector<std::pair<QString, int>> cells;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate at the very end is taken alone.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        i += n - 1;
        // Any character that encodes to two or more bytes counts as wide.
        cells.emplace_back(c, GbkLength(c) >= 2 ? 2 : 1);
    }
    return cells;
}

// A two-byte character among one-byte ones takes two narrow cells, as the pieces of
// such a text count it; a text of two-byte characters only takes the strips' own wide
// cells. The two differ at odd heights only.
int WideCellWidth(int cellWidth, const std::vector<std::pair<QString, int>>& cells)
{
    const bool allWide = std::all_of(cells.begin(), cells.end(), [](const auto& c) { return c.second == 2; });
    // For example, with cellWidth 17 an all-wide text uses 17, while a mixed text uses 16, the
    // width of two narrow cells of 8.
    return allWide ? cellWidth : 2 * (cellWidth / 2);
}

} // namespace

long long GlyphCellsWidth(int cellWidth, const QString& text)
{
    const auto cells = WideningCells(text);
    const int wide = WideCellWidth(cellWidth, cells);
    long long width = 0;
    for (const auto& cell : cells)
        width += cell.second == 2 ? wide : cellWidth / 2;
    return width;
}

Bitmap RenderGlyphCells(int cellWidth, int cellHeight, const QString& text, int weight, bool italic,
                        bool underline, const QString& faceName, ColorRef colour)
{
    const int half = cellWidth / 2;
    const long long width = GlyphCellsWidth(cellWidth, text);
    // Both widths are checked because a wide cell may be the full cellWidth. width <= 0 covers an
    // empty text.
    if (!CellUsable(half, cellHeight) || !CellUsable(cellWidth, cellHeight) || width <= 0 || width * cellHeight > kMaxStripPixels)
        return {};
    Bitmap out(int(width), cellHeight, 0);
    Bitmap narrow(half, cellHeight, 0);
    const auto cells = WideningCells(text);
    Bitmap wide(WideCellWidth(cellWidth, cells), cellHeight, 0);
    if (out.IsNull() || narrow.IsNull() || wide.IsNull())
        return {};
    const Font font = StripFont(cellHeight, half, weight, italic, underline, faceName);
    Painter narrowDc(narrow);
    Painter wideDc(wide);
    // Both painters get the strip's font and an opaque black background, so every cell looks as it
    // does in the strips.
    for (Painter* dc : {&narrowDc, &wideDc}) {
        dc->SelectFont(font);
        dc->SetTextColor(colour);
        dc->SetBkColor(0);
        dc->SetBkMode(BkMode::Opaque);
    }
    Painter to(out);
    int x = 0;
    for (const auto& [character, units] : cells) {
        // Drawn as the strip draws the cell: alone, from its corner, on black.
        Bitmap& cell = units == 2 ? wide : narrow;
        cell.Fill(0);
        (units == 2 ? wideDc : narrowDc).TextOut(0, 0, character);
        // x advances by each cell's own width, and these widths add up to GlyphCellsWidth, so the
        // last cell ends at out's right edge.
        to.BitBlt(x, 0, cell.Width(), cellHeight, cell, 0, 0);
        x += cell.Width();
    }
    return out;
}

std::vector<std::uint8_t> RenderGlyphStrip(int cellWidth, int cellHeight, const CControlWindow& area,
                                           std::int32_t& byteCount, std::int32_t& stripWidth,
                                           const QString& text, bool doubleByte, int weight, bool italic,
                                           bool underline, const QString& faceName, ColorRef colour)
{
    // Same as the screen overload, without returning the strip bitmap.
    return RenderGlyphStrip(cellWidth, cellHeight, GlyphStripScreenOf(area), byteCount, stripWidth, text,
                            doubleByte, weight, italic, underline, faceName, colour);
}

std::vector<std::uint8_t> RenderWideGlyphStrip(int cellHeight, const CControlWindow& area,
                                               std::int32_t& byteCount, std::int32_t& stripWidth,
                                               const QString& text, bool doubleByte, int size, int weight,
                                               bool italic, bool underline, const QString& faceName,
                                               ColorRef colour)
{
    return RenderWideGlyphStrip(cellHeight, GlyphStripScreenOf(area), byteCount, stripWidth, text, doubleByte,
                                size, weight, italic, underline, faceName, colour);
}

} // namespace korva
