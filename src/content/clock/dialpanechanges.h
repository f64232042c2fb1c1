#pragma once

namespace korva {

class CControlWindow;

// The dial's own change codes of its pane (3330-3350): copies what the code names
// from the pane's working copy into the area. False for the codes every kind shares
// (name, position, size, the border block). Each of the three time-difference codes
// copies all three values. The view's tail (Draw) follows either way.
bool DialPaneChange(CControlWindow& area, const CControlWindow& copy, int code);

} // namespace korva
