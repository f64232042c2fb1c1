/*
 * Plays a paged area's preview: each page enters over the one before it. A fresh snapshot is taken
 * for every page, so a rebuild during the pass changes both the pages and the settings used.
 */
#include "content/previewstate.h"

#include "effects/previewplayer.h"

namespace korva {

void PreviewState::PlayPages() const
{
    const PreviewPlayer* player = CurrentPreviewPlayer();
    if (!player || !player->Animator)
        return;
    for (std::size_t i = 0;; ++i) {
        const Snapshot state = Take();
        if (i >= state.Pages->size())
            break;
        // A stopped player plays nothing, but the loop still runs on until the page count is
        // reached.
        if (!player->IsRunning())
            continue;
        // The first page enters over no page.
        const Bitmap* oldPage = i > 0 ? (*state.Pages)[i - 1].PageBitmap.get() : nullptr;
        const Bitmap* newPage = (*state.Pages)[i].PageBitmap.get();
        player->Animator->PlayEffects(state.Area, state.Effects, oldPage, newPage);
    }
}

} // namespace korva
