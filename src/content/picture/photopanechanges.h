#pragma once

namespace korva {

class CControlWindow;

// The picture-text kind's own change codes of its pane: copies what the code names
// from the pane's working copy into the area and runs the container's operation.
// False for the codes every kind shares (name 2725, position and size 2726-2729, the
// border block 2745-2751) and for codes outside the table. The view's tail (Draw)
// follows either way.
// Nothing is drawn there: the record changes on the candidate, and what it leaves to
// draw is drawn by PhotoPaneSteps once the area has taken it.
bool PhotoPaneChange(CControlWindow& area, const CControlWindow& copy, int code);
void PhotoPaneSteps(CControlWindow& area, int code);

} // namespace korva
