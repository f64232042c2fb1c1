#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <QString>

namespace korva {

// An effect code: 0 random, odd 1..123 entry effects, even 2..124 exit effects.
using EffectCode = std::int32_t;

constexpr EffectCode RandomEffect = 0;
constexpr EffectCode FirstEntryCode = 1;
constexpr EffectCode LastEntryCode = 123;
constexpr EffectCode LastExitCode = 124;

// Which of the two code tables names the codes: vertical screens (LedType 2) have
// their own, every other LedType value reads the horizontal one.
enum class EffectTable { PosterLed, BarLed };
EffectTable EffectTableFor(std::int32_t ledType);

// ListKind of a picker: 0 the entry list, 1 the exit list.
enum class EffectListKind : std::int32_t { Entry = 0, Exit = 1 };

// One node of an effect list in tree order. A group caption has no code and owns
// the leaves that follow it up to the next group; leaves before the first group
// stand at the top level.
struct EffectListNode {
    bool IsGroup = false;
    const char16_t* Name = nullptr;
    EffectCode PosterCode = 0;
    EffectCode BarCode = 0;

    QString NameText() const { return QString::fromUtf16(Name); }
    EffectCode CodeIn(EffectTable table) const { return table == EffectTable::BarLed ? BarCode : PosterCode; }
};

// The tree of a list, random first, as the pickers show it. Both tables share the
// tree; they differ only in codes.
std::span<const EffectListNode> EffectListTree(EffectListKind kind);

// A leaf of a list with its code in one table; the index into the vector is the
// leaf's position (groups not counted).
struct EffectLeaf {
    QString Name;
    EffectCode Code = 0;
};
std::vector<EffectLeaf> EffectLeaves(EffectTable table, EffectListKind kind);

// Lookups over one list of one table. Names compare exactly (the fixed texts are
// one-to-one with their code-page bytes); codes the list does not offer have no name.
std::optional<QString> EffectNameOfCode(EffectTable table, EffectListKind kind, EffectCode code);
std::optional<EffectCode> EffectCodeOfName(EffectTable table, EffectListKind kind, const QString& name);

} // namespace korva
