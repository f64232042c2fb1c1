#pragma once

#include <QString>

#include "platform/bitmap.h"
#include "platform/painter.h"

namespace korva {

class CControlWindow;
class CKORVAView;
class CLEDView;

// The canvas operations of programs and areas: drawing a program, dragging it, and
// moving, resizing and highlighting an area. They draw straight into the view's
// surface (canvas coordinates) and send no messages.

constexpr ColorRef ProgramFillColour = 3942684; // red 28, green 41, blue 60
constexpr ColorRef GridPenColour = 16711680;    // blue, drawn in XOR
constexpr ColorRef SelectionColour = 65535;     // yellow
constexpr ColorRef LeftOutColour = 0x808080;    // grey: an area the open left out
constexpr int GridSpacing = 8;
// The region a program's Draw clears, whatever the screen size.
constexpr int ClearedWidth = 1280;
constexpr int ClearedHeight = 800;
// A mouse resize is applied only while the area is at least this size, and never
// takes it below it.
constexpr int MinResizeWidth = 7;
constexpr int MinResizeHeight = 5;

// Positions, sizes and border widths may come from a file with any int value: the
// canvas sums them in 64 bits and holds the result in the int range.
inline int SaturatedSum(long long a, long long b, long long c = 0)
{
    return Rect::Saturate(a + b + c);
}

// The program's inner rectangle: inside its border when the border is on.
Rect ProgramInnerRect(const CLEDView& program);
// Clears the fixed region white and draws the program: border step 0, fill, grid.
void Draw(CLEDView& program);
// The same, leaving unfilled what an area drawn after it covers whole (its inner box).
void Draw(CLEDView& program, const Rect& coveredLater);
// The same without the clearing.
void DrawBackground(CLEDView& program);
// One drag step of the program; nothing unless it is being dragged.
void TrackMove(CLEDView& program, int x, int y);

void BeginMove(CControlWindow& area, int x, int y);
void TrackMove(CControlWindow& area, int x, int y);
void EndMove(CControlWindow& area);
// Edge names "LSIZEWE", "TSIZENS", "RSIZEWE", "BSIZENS", "RSIZENWSE", "RSIZENESW",
// "LSIZENWSE", "LSIZENESW"; any other text does nothing.
void TrackResize(CControlWindow& area, const QString& edge, int x, int y);
void EndResize(CControlWindow& area, QString edge);
// The size and place a resize ends at (nothing drawn or made again).
void EndResizeGeometry(CControlWindow& area, const QString& edge);
// Whether the edge names one of the resize zones.
bool IsResizeEdge(const QString& edge);
void DrawRubberBand(CControlWindow& area, int left, int top, int right, int bottom);
void DrawMoveBand(CControlWindow& area, int x, int y);
void DrawOutline(CControlWindow& area, int left, int top, int right, int bottom);
// The area drawn with (Select) or without (Redraw) the selection outline.
void Select(CControlWindow& area);
// The area's own Draw. An area left out of the open draws nothing; a draw that fails
// (no memory, a refused size) tells the user and leaves the area empty: no error
// leaves through the event loop.
void DrawContent(CControlWindow& area);
void Redraw(CControlWindow& area);

// Pixel helpers over a bitmap, clipped to it.
// Inverts every pixel of [left, right) x [top, bottom).
void InvertRect(Bitmap& target, int left, int top, int right, int bottom);

} // namespace korva
