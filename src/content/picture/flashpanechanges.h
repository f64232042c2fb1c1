#pragma once

namespace korva {

class CControlWindow;

// The animation kind's own change codes of its pane (2530-2532): copies what the
// code names from the pane's working copy into the area's record; 2530 then reads
// the chosen file's bytes. False for the codes every kind shares (name 2525,
// position and size 2526-2529, the border block 2533-2539) and for codes outside
// the table. The view's tail (Draw) follows either way.
bool FlashPaneChange(CControlWindow& area, const CControlWindow& copy, int code);
// Once a chosen file is taken: what its reading found is told, and the pane shows
// the area's new frame counts.
void FlashPaneSteps(CControlWindow& area, int code);
// The frames a candidate holds at its box, decoded before it is taken.
void FlashPrepare(CControlWindow& candidate);

} // namespace korva
