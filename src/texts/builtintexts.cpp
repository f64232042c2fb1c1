/*
 * Holds the compiled-in Simplified Chinese texts in two arrays filled from include files and hands
 * each out as a span. A slot's text is answered through a table indexed by slot, built on first
 * lookup. Slots 1282..1300 form a gap that gives empty, as does any slot outside
 * 5..kLastAddedTextSlot.
 */
#include "texts/builtintexts.h"

#include <array>
#include <initializer_list>
#include <iterator>

namespace korva {

namespace {

constexpr BuiltinText kBuiltinTexts[] = {
#include "texts/builtintexts.inc"
};

constexpr BuiltinText kAddedTexts[] = {
#include "texts/addedtexts.inc"
};

constexpr int kFirstSlot = 5;
constexpr int kLastOwnSlot = 1281;
constexpr int kLastSlot = kLastAddedTextSlot;

// Slot-indexed view of the texts; built once, read-only afterwards.
const std::array<QString, kLastSlot - kFirstSlot + 1>& BySlot()
{
    // Built once, on the first call. Each QString wraps the compiled-in char16_t data with
    // fromRawData, so it needs those arrays to live as long as the program. A slot no entry names
    // stays a null string.
    static const auto table = [] {
        std::array<QString, kLastSlot - kFirstSlot + 1> t;
        for (std::span<const BuiltinText> texts : {BuiltinTexts(), AddedTexts()})
            for (const BuiltinText& b : texts) {
                const qsizetype length = std::char_traits<char16_t>::length(b.text);
                t[b.slot - kFirstSlot] = QString::fromRawData(reinterpret_cast<const QChar*>(b.text), length);
            }
        return t;
    }();
    return table;
}

} // namespace

std::span<const BuiltinText> BuiltinTexts()
{
    return {std::begin(kBuiltinTexts), std::end(kBuiltinTexts)};
}

std::span<const BuiltinText> AddedTexts()
{
    return {std::begin(kAddedTexts), std::end(kAddedTexts)};
}

QString BuiltinTextOf(int slot)
{
    // For example, slot 1290 lies between 1281 and 1301 and gives empty without reading the table.
    if (slot < kFirstSlot || slot > kLastSlot || (slot > kLastOwnSlot && slot < kFirstAddedTextSlot))
        return {};
    return BySlot()[slot - kFirstSlot];
}

} // namespace korva
