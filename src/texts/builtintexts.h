#pragma once

#include <span>

#include <QString>

namespace korva {

// One built-in Simplified Chinese text and the slot it belongs to.
struct BuiltinText {
    int slot;
    const char16_t* text;
};

// Every slot that has a built-in text, in rising slot order.
std::span<const BuiltinText> BuiltinTexts();

// The built-in text of a slot; empty for a slot without one or outside 5..1283.
// Cheap: the strings point at the compiled-in data.
QString BuiltinTextOf(int slot);

} // namespace korva
