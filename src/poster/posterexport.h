#pragma once

#include <vector>

#include "poster/posterframes.h"
#include "poster/ttextbar.h"

namespace korva {

class TGifPicture;

// Turns a poster into the frames of its GIF: every background frame with the live
// boxes drawn over it, reduced by the image's settings (web palette, nearest colour),
// a loop extension on the first frame and a delay of 15 hundredths on each.
class PosterExport {
public:
    static constexpr int FrameDelay = 15;

    // Clears gif and adds one frame per background frame; returns the frame count.
    static int Compose(TGifPicture& gif, const FrameStore& frames, const std::vector<const Ttextbar*>& boxes);
    // One background frame with the boxes drawn over it.
    static Bitmap ComposeFrame(const Bitmap& background, const std::vector<const Ttextbar*>& boxes);
};

} // namespace korva
