#pragma once

class QWidget;

namespace korva {

// Lets go of the native window of `window`, a window now hidden: the next show makes
// a new one. A window shown and hidden again before the window manager had taken it
// in (a short work's progress, a completion list) could still be handed the keyboard
// by the window system afterwards, and Qt then sent every key to the hidden window.
// With its native window gone, Qt gives the keys to the window they were typed in.
// Nothing is done to a window still shown, or one that has no native window; a window
// of its own over it that still shows (a box) keeps its native window.
void LetGoOfHiddenWindow(QWidget* window);

} // namespace korva
