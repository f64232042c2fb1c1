#include "content/picture/flashpanechanges.h"

#include "content/picture/flashcrol.h"

namespace korva {

namespace {

constexpr int FileChosen = 2530;
constexpr int FramesToUseChanged = 2531;
constexpr int SpeedChanged = 2532;

} // namespace

bool FlashPaneChange(CControlWindow& area, const CControlWindow& copy, int code)
{
    auto* to = dynamic_cast<CFlashCrol*>(&area);
    const auto* from = dynamic_cast<const CFlashCrol*>(&copy);
    if (!to || !from)
        return false;
    switch (code) {
    case FileChosen: {
        const QString before = to->FileName;
        to->FileName = from->FileName;
        // Cancelled: the area keeps its file and frames.
        if (!to->ReloadFrames())
            to->FileName = before;
        return true;
    }
    case FramesToUseChanged:
        to->FramesToUse = from->FramesToUse;
        return true;
    case SpeedChanged:
        to->Speed = from->Speed;
        return true;
    default:
        return false;
    }
}

} // namespace korva
