#pragma once

#include <span>
#include <utility>

#include <QString>

class QWidget;

namespace korva {

// Texts of controls that their dialog resource gives and no section of a language
// file replaces. The table holds a slot of the same words for many of them (a slot
// nothing reads); where the language file read gives that slot words of its own,
// the control shows those, so that the English and Traditional Chinese windows
// speak their language. Otherwise (the built-in texts, the Simplified Chinese file,
// a file without the slot) the control keeps the resource's words.
QString ShownResourceText(const QString& resource, int slot);

// The same for a control: its label, button or group text as made (the resource's)
// is kept on the first call, so each later call starts from it again.
void ApplyResourceText(QWidget* control, int slot);

// The controls found under parent by their names ("c<id>"), each with its slot.
void ApplyResourceTexts(QWidget& parent, std::span<const std::pair<int, int>> idsAndSlots);

// The slot of the border block's colour label: the caption pane's word for colour.
constexpr int BorderColourLabelSlot = 594;

// The border block's labels and buttons, by control id, with their slots (the
// block's "定义" button has none).
std::span<const std::pair<int, int>> BorderBlockTextSlots();
// The names of the six border effects, by number, as the window shows them.
QStringList BorderEffectNames();

} // namespace korva
