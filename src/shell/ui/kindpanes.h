#pragma once

#include <span>

#include "content/areakind.h"

class QWidget;

namespace korva {

class CMainFrame;
class PaneWindow;

// The property pane of one area kind: the frame's member that holds it and how it is
// made. A kind that is not built yet has an empty pane.
struct KindPane {
    Kind kind;
    PaneWindow* CMainFrame::*member;
    PaneWindow* (*make)(QWidget* parent);
};

// Every area kind's pane, in the order the frame tells them of a new language. The
// "Property" bar shows them in slot order; selections reach them by kind word.
std::span<const KindPane> KindPanes();

} // namespace korva
