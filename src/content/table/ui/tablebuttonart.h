#pragma once

#include <QPixmap>
#include <QStringList>

namespace korva {

// The pictures of the table editor's and the table settings' buttons, by their
// resource numbers (178-186 the style buttons, 191-231 the editor's commands), each
// in its look: normal, hover or pressed.
QPixmap TableButtonBitmap(int resource);

// Face names for the font lists: the faces the font layer maps to installed fonts,
// then every installed family, sorted.
QStringList TableFaceNames();

} // namespace korva
