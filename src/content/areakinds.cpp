// The one list of area kinds. Each kind's folder defines its descriptor.
#include <algorithm>
#include <array>

#include "content/areakind.h"

#include "platform/costbudget.h"
#include "shell/controlwindow.h"

namespace korva {

// Only the addresses of these descriptors are taken below, so the table is a constant and needs no
// order of initialisation across files.
extern const AreaKind StaticTextKind;  // content/text/statictextkind.cpp
extern const AreaKind MovingKind;      // content/text/movingkind.cpp
extern const AreaKind CaptionKind;     // content/text/captionkind.cpp
extern const AreaKind PhotoKind;       // content/picture/photokind.cpp
extern const AreaKind FlashKind;       // content/picture/flashkind.cpp
extern const AreaKind DateKind;        // content/clock/datekind.cpp
extern const AreaKind DialKind;        // content/clock/dialkind.cpp
extern const AreaKind CipherTimeKind;  // content/clock/ciphertimekind.cpp
extern const AreaKind TemperatureKind; // content/clock/temperaturekind.cpp
extern const AreaKind HumidityKind;    // content/sensor/sensorkinds.cpp
extern const AreaKind NoiseKind;       // content/sensor/sensorkinds.cpp
extern const AreaKind FrameManageKind; // content/border/framemanagekind.cpp

namespace {

// Slot order: the index is the slot less one.
constexpr std::array<const AreaKind*, KindCount - 1> kAreaKinds = {
    &StaticTextKind, &MovingKind,      &CaptionKind,  &PhotoKind, &FlashKind, &DateKind,
    &DialKind,       &CipherTimeKind,  &TemperatureKind, &HumidityKind, &NoiseKind, &FrameManageKind,
};

} // namespace

// The kind's own part is added only when it has a cost function; the border's pictures are counted
// for every area.
CostParts AreaCost(const AreaKind& kind, const CControlWindow& area)
{
    CostParts parts;
    if (kind.cost)
        kind.cost(area, parts);
    area.BorderCost(parts);
    return parts;
}

std::span<const AreaKind* const> AreaKinds()
{
    return kAreaKinds;
}

const AreaKind* AreaKindOf(int kind)
{
    // The program slot 0 and anything at or past KindCount have no descriptor here.
    if (kind <= KindProgram || kind >= KindCount)
        return nullptr;
    // Index is the slot less one: KindMoving (2) gives index 1, MovingKind.
    return kAreaKinds[std::size_t(kind - 1)];
}

const AreaKind* AreaKindOfPaneMessage(UINT message)
{
    // A message of 0 never matches, because kinds without a pane keep 0.
    for (const AreaKind* kind : kAreaKinds)
        if (kind->paneMessage != 0 && kind->paneMessage == message)
            return kind;
    return nullptr;
}

const AreaKind* AreaKindOfCommand(int commandId)
{
    // Kinds without an add command keep 0, so command 0 finds nothing.
    for (const AreaKind* kind : kAreaKinds)
        if (kind->addCommand != 0 && kind->addCommand == commandId)
            return kind;
    return nullptr;
}

std::vector<const AreaKind*> AddCommandKinds()
{
    std::vector<const AreaKind*> kinds;
    for (const AreaKind* kind : kAreaKinds)
        if (kind->addCommand != 0)
            kinds.push_back(kind);
    // The stable sort keeps slot order among kinds that share a menu text slot.
    std::stable_sort(kinds.begin(), kinds.end(),
                     [](const AreaKind* a, const AreaKind* b) { return a->addMenuText < b->addMenuText; });
    return kinds;
}

const char* KindWord(int kind)
{
    // The program has a word of its own and no entry in the table.
    if (kind == KindProgram)
        return "LED,";
    const AreaKind* area = AreaKindOf(kind);
    // An out-of-range slot gives an empty word, not null.
    return area ? area->word : "";
}

} // namespace korva
