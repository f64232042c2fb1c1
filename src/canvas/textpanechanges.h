#pragma once

#include "canvas/kinds.h"

namespace korva {

class CControlWindow;
class CKORVAView;

// The view's handling of the text kinds' own change codes (static text 2824, caption
// 2224, multi-line text 3224): the field the code names is copied from the pane's
// working copy, then the pages are rebuilt where the look of a multi-line text
// changed. Name, position, size and the border block are the view's shared codes;
// these return false for them (the multi-line text's 3246 copies the stay time first).
bool StaticTextPaneChange(CKORVAView& view, CControlWindow& area, const CControlWindow& copy, int code);
bool CaptionPaneChange(CKORVAView& view, CControlWindow& area, const CControlWindow& copy, int code);
bool MovingPaneChange(CKORVAView& view, CControlWindow& area, const CControlWindow& copy, int code);

// The rest of a text kind's table line: card data, add command, pane changes.
KindOps StaticTextOps(KindOps ops);
KindOps CaptionOps(KindOps ops);
KindOps MovingOps(KindOps ops);

} // namespace korva
