#pragma once

#include <cstdint>
#include <optional>

#include <QPoint>
#include <QSize>

#include "platform/costbudget.h"

namespace korva {

class Bitmap;
class CControlWindow;

// What the clock kinds need of the screen they are made for. They reach the view
// only here, so this is the one place that changes when the view does.
namespace clockhost {

struct Screen {
    int Color = 1;   // 1 one colour, 2 two colours
    int LedType = 1; // 1 horizontal, 2 vertical
};

// The screen of the view that owns the area through its program; a one-colour
// horizontal screen for an area outside a view (a pane's working copy).
Screen ScreenOf(const CControlWindow& area);

// Copies a drawing onto the canvas of the area's view with its top-left corner at
// `at` (canvas coordinates); nothing for an area outside a view.
void ShowOnCanvas(const CControlWindow& area, const Bitmap& drawing, QPoint at);

// The screen size of the area's view; nothing for an area outside a view.
std::optional<QSize> ScreenSize(const CControlWindow& area);

// Bytes a clock area's drawing holds while it is drawn (its inner box at 4 bytes a
// pixel): the cost of the kinds that draw one picture of their size.
void DrawingCost(const CControlWindow& area, CostParts& parts);

// The final outline of a mouse resize over the area's rectangle, which also draws the
// area again; nothing for an area outside a view.
void DrawResizeBand(CControlWindow& area);

} // namespace clockhost

} // namespace korva
