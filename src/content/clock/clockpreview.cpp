/*
 * Runs one preview step of a clock area. It asks the caller's draw function for a frame only while
 * the current player has a sink and is running. It then sleeps waitMs on the player's clock
 * whenever the player has one.
 */
#include "content/clock/clockpreview.h"

#include <QRect>

#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "effects/previewplayer.h"

namespace korva {

void PlayClockPreview(int waitMs, const std::function<Bitmap(QPoint& at)>& draw)
{
    const PreviewPlayer* player = CurrentPreviewPlayer();
    if (!player)
        return;
    if (player->Sink && player->IsRunning()) {
        QPoint at;
        const Bitmap frame = draw(at);
        if (!frame.IsNull())
            player->Sink->Present(frame, QRect(at.x(), at.y(), frame.Width(), frame.Height()));
    }
    if (player->Clock)
        player->Clock->Sleep(waitMs);
}

} // namespace korva
