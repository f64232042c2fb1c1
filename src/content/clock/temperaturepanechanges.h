#pragma once

namespace korva {

class CControlWindow;

// The temperature's own change codes of its pane (2930-2939): copies what the code
// names from the pane's working copy into the area. False for the codes every kind
// shares (name, position, size, the border block). The view's tail (Draw, paint
// now) follows either way, for the position and size codes too.
bool TemperaturePaneChange(CControlWindow& area, const CControlWindow& copy, int code);

} // namespace korva
