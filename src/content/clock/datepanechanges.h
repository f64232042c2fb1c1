#pragma once

namespace korva {

class CControlWindow;

// The date kind's own change codes of its pane (2430-2458): copies what the code
// names from the pane's working copy into the area. False for the codes every kind
// shares (name, position, size, the border block), and for 2458 after the alignment
// is copied, so the shared border switch runs next. The view's tail (Draw, paint
// now) follows either way. 2447 is taken and changes nothing.
bool DatePaneChange(CControlWindow& area, const CControlWindow& copy, int code);

} // namespace korva
