#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "content/clock/clockhost.h"
#include "content/text/textareasupport.h"
#include "platform/bitmap.h"

namespace korva {

class CControlWindow;
struct CardContent;

// One piece of a clock area for the card: a background, a dial record, or a strip of
// glyphs (or hand frames) of which the card overlays one cell at run time.
struct TextWndPro {
    std::int32_t Code = 0;
    std::int32_t Reserved = 0;
    std::int32_t BytesPerRow = 0;
    std::int32_t StripOffset = 0; // pixels along the strip to the cell of value 0
    std::int32_t X = 0;           // from the program's top-left corner
    std::int32_t Y = 0;
    std::int32_t Width = 0; // one cell; the whole box for backgrounds and hands
    std::int32_t Height = 0;
    // Shared by every position of one element: one strip serves all its digits.
    std::shared_ptr<const std::vector<std::uint8_t>> Buffer;
    std::int32_t Length = 0;
};

// The piece list a clock kind's Compile rebuilds; it owns the buffers.
class ClockPieceList {
public:
    void Clear() { pieces_.clear(); }
    void Append(TextWndPro piece) { pieces_.push_back(std::move(piece)); }
    void Prepend(TextWndPro piece) { pieces_.insert(pieces_.begin(), std::move(piece)); }

    std::size_t Size() const { return pieces_.size(); }
    bool Empty() const { return pieces_.empty(); }
    const TextWndPro& operator[](std::size_t i) const { return pieces_[i]; }
    auto begin() const { return pieces_.begin(); }
    auto end() const { return pieces_.end(); }

    // What the card data compiler writes: every piece in order with its own bytes.
    void ToCard(CardContent& out) const;

private:
    std::vector<TextWndPro> pieces_;
};

// The part of an area inside its border, from the program's top-left corner: where
// its card pieces lie.
InnerBox ProgramInnerBoxOf(const CControlWindow& area);

// A background piece of a drawing with its top-left corner at (x, y), packed for the
// screen.
TextWndPro BackgroundPiece(const Bitmap& drawing, std::int32_t x, std::int32_t y, clockhost::Screen screen);

// What a clock kind gives the card data compiler: the pieces of a compile that
// succeeded; nothing of the area after one that failed. The area's list is emptied:
// it holds no pieces between compiles.
bool PiecesForCard(bool compiled, ClockPieceList& pieces, CardContent& out);

// Piece codes of the date and time kind.
namespace piece {
constexpr int Background = 1;
constexpr int YearThousands = 16;
constexpr int MonthTens = 20;
constexpr int DayTens = 22;
constexpr int Weekday = 25;
constexpr int HourTens = 26;
constexpr int MinuteTens = 28;
constexpr int SecondTens = 30;
constexpr int LunarMonthName = 32;
constexpr int LunarDayName = 34;
constexpr int LunarMonthTens = 36;
constexpr int LunarDayTens = 38;
} // namespace piece

// The glyph strips of the clock kinds, in the order of their cells.
enum class StripKind {
    Digits,      // "0123456789", cells h/2 wide
    Weekdays,    // Sunday to Saturday, cells h wide
    LunarNames,  // blank, the twelve months, the thirty days; cells 2h wide
    Temperature, // "0123456789 +-", cells h/2 wide
};
QString StripText(StripKind kind);

// A rendered strip: its planes, their length and the strip's width in pixels (a
// multiple of 32). No buffer when it could not be rendered.
struct GlyphStrip {
    std::shared_ptr<const std::vector<std::uint8_t>> Buffer;
    std::int32_t Length = 0;
    std::int32_t Width = 0;

    bool Rendered() const { return Buffer && Length > 0; }
    std::int32_t BytesPerRow() const { return Width / 8; }
};

// A piece that shows cells of a strip: the cell of value 0 stripOffset pixels along
// it, the piece's cell at (x, y) from the program's corner, width x height.
TextWndPro StripPiece(const GlyphStrip& strip, int code, std::int32_t x, std::int32_t y, std::int32_t width,
                      std::int32_t height, std::int32_t stripOffset = 0);

// The strip of a kind in height h and a colour, upright cells on horizontal screens,
// turned cells on vertical ones (the two-character names then through the wide
// renderer), weight 400 in the face the card's strips use.
GlyphStrip RenderClockStrip(StripKind kind, int height, ColorRef colour, clockhost::Screen screen);

// The sample of a changing element in height h as the background shows it: drawn
// from the glyphs its strips hold, one-byte characters in cells h/2 wide, two-byte
// ones in two such cells (h wide in a text of two-byte characters only). Another
// face or advance would leave pixels under the pieces, or between them, that the
// card never clears.
Bitmap SampleCells(const QString& text, int height, ColorRef colour);
int SampleCellsWidth(const QString& text, int height);

// A clock background packed for the card: rows (columns from the right on vertical
// screens) padded to 32 pixels with unlit pixels, one or two planes. bytesPerRow
// gets the bytes of one packed row (column).
std::vector<std::uint8_t> PackBackground(const Bitmap& drawing, clockhost::Screen screen,
                                         std::int32_t& bytesPerRow);

// What a clock area's block in the card data file holds, counted without drawing
// anything: a record of 32 bytes a piece, the end record, and each piece's bytes (a
// strip piece carries its whole strip). The clock kinds show it as their size.
class ClockBlockSize {
public:
    static constexpr std::int64_t RecordBytes = 32;

    explicit ClockBlockSize(clockhost::Screen screen) : screen_(screen) {}
    // A piece without bytes of its own (a dial's record, the countdown's target).
    void Record() { ++pieces_; }
    // The background piece of a drawing of w x h pixels.
    void Background(std::int64_t w, std::int64_t h);
    // n pieces cut from one strip of a kind in height h.
    void Strips(StripKind kind, int height, std::int64_t n);
    // n pieces of the given bytes each.
    void Pieces(std::int64_t n, std::int64_t bytes);
    // The block, with the end record that follows the pieces when there is one.
    std::int64_t Bytes(bool endRecord = true) const;

private:
    clockhost::Screen screen_;
    std::int64_t pieces_ = 0;
    std::int64_t data_ = 0;
};

// The bytes of a strip of a kind in height h for a screen, as RenderClockStrip gives
// them (0 when it cannot be rendered); each size is rendered once and remembered.
std::int64_t ClockStripBytes(StripKind kind, int height, clockhost::Screen screen);

// A clock area's size on the canvas, as a drawing finds it: reported when it changed.
void ReportClockSize(CControlWindow& area, std::int64_t bytes);

} // namespace korva
