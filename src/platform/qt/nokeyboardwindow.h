#pragma once

class QWidget;

namespace korva {

// Makes `window` one that never takes the keyboard, from this program or another: it
// shows without being made the active window, Qt never hands it the keyboard, and on
// X11 it follows the "no input" model of the window managers' conventions (no input
// hint, no WM_TAKE_FOCUS), so a window manager neither gives it the keyboard nor lists
// it in its Alt+Tab cycle; task bars and pagers leave it out. Its buttons still take
// clicks. Called before the window is first shown; holds for every later show.
void TakeNoKeyboard(QWidget* window);

} // namespace korva
