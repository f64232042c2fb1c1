#include "compiler/cardsources.h"

#include <algorithm>
#include <new>
#include <utility>

#include "content/areakind.h"
#include "content/cardcontent.h"
#include "platform/ownedbuffer.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"

namespace korva {

namespace {

template <typename Owner>
bool PackBorder(Owner& owner, CardBorder& out)
{
    const bool packed = owner.CompileFrame();
    // Never trust the count beyond the buffer it describes.
    const auto size = std::clamp<std::int64_t>(owner.BorderDataSize, 0, std::int64_t(owner.BorderData.size()));
    // Handed over: the owner holds no packed steps between compiles.
    out.Data = std::move(owner.BorderData);
    out.Data.resize(std::size_t(size));
    owner.BorderData = {};
    out.Steps = owner.FrameStepCount();
    return packed;
}

} // namespace

bool CardSources::CompileArea(int kind, CControlWindow& area, CardContent& out, QString* error)
{
    const AreaKind* ops = AreaKindOf(kind);
    if (!ops || !ops->compileCard)
        return true;
    const std::uint64_t refused = OwnedMemoryRefusedOnThisThread();
    const bool compiled = ops->compileCard(area, out, pacer_, error);
    if (OwnedMemoryRefusedOnThisThread() != refused) {
        // A drawing that found no memory is missing from what was packed (a page
        // packed blank or lit), or made the kind refuse for another reason (its size):
        // either way the area is refused for memory. Picture text names the item it
        // could not draw itself.
        if (!compiled && kind == KindPhoto)
            return false;
        out = CardContent();
        throw std::bad_alloc();
    }
    return compiled;
}

bool CardSources::CompileBorder(CControlWindow& owner, CardBorder& out)
{
    return PackBorder(owner, out);
}

bool CardSources::CompileBorder(CLEDView& owner, CardBorder& out)
{
    return PackBorder(owner, out);
}

} // namespace korva
