#pragma once

namespace korva {

class CControlWindow;

// The countdown's own change codes of its pane (2330-2340): copies what the code
// names from the pane's working copy into the area. False for the codes every kind
// shares (name, position, size, the border block). The view's tail (Draw, paint now)
// follows either way.
bool CipherTimePaneChange(CControlWindow& area, const CControlWindow& copy, int code);

} // namespace korva
