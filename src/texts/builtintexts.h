#pragma once

#include <span>

#include <QString>

namespace korva {

// One built-in Simplified Chinese text and the slot it belongs to.
struct BuiltinText {
    int slot;
    const char16_t* text;
};

// The texts the program added to the table's own 5..1281: messages of its limits and
// refusals. They are numbered apart, from 1301, so that no slot of a language file
// made for the table's own range ever names one.
constexpr int kFirstAddedTextSlot = 1301;
constexpr int kLastAddedTextSlot = 1599;

// Every slot of 5..1281 that has a built-in text, in rising slot order.
std::span<const BuiltinText> BuiltinTexts();
// Every added slot with its Simplified Chinese text, in rising slot order.
std::span<const BuiltinText> AddedTexts();

// The built-in text of a slot, an added one's included; empty for a slot without
// one or outside the table. Cheap: the strings point at the compiled-in data.
QString BuiltinTextOf(int slot);

} // namespace korva
