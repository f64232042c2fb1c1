#include "texts/builtintexts.h"

#include <array>
#include <iterator>

namespace korva {

namespace {

constexpr BuiltinText kBuiltinTexts[] = {
#include "texts/builtintexts.inc"
};

constexpr int kFirstSlot = 5;
constexpr int kLastSlot = 1283;

// Slot-indexed view of the texts; built once, read-only afterwards.
const std::array<QString, kLastSlot - kFirstSlot + 1>& BySlot()
{
    static const auto table = [] {
        std::array<QString, kLastSlot - kFirstSlot + 1> t;
        for (const BuiltinText& b : kBuiltinTexts) {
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

QString BuiltinTextOf(int slot)
{
    if (slot < kFirstSlot || slot > kLastSlot)
        return {};
    return BySlot()[slot - kFirstSlot];
}

} // namespace korva
