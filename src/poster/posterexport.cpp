/*
 * Builds the GIF that an export saves. Each background frame gets every given box's text drawn
 * over it, and Compose adds the results to the picture in store order. The first frame also
 * carries a loop extension, and every frame carries a control extension with FrameDelay and no
 * transparency.
 */
#include "poster/posterexport.h"

#include <memory>

#include "poster/boxrender.h"
#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifframe.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifpicture.h"

namespace korva {

Bitmap PosterExport::ComposeFrame(const Bitmap& background, const std::vector<const Ttextbar*>& boxes)
{
    Bitmap im1 = background;
    for (const Ttextbar* box : boxes) {
        // A box without lines would draw nothing, so it is skipped. Boxes are drawn in the order
        // given, so a later box covers an earlier one.
        if (box->Lines.isEmpty())
            continue;
        DrawBoxText(im1, box->LogFont.ToFont(), box->TextColor, box->Lines, ExportTextRect(*box));
    }
    return im1;
}

int PosterExport::Compose(TGifPicture& gif, const FrameStore& frames, const std::vector<const Ttextbar*>& boxes)
{
    gif.Clear();
    for (const Bitmap& background : frames) {
        const int f = gif.Add(ComposeFrame(background, boxes));
        TGifFrame* frame = gif.Images()[f];
        // Only frame 0 gets the loop extension, with a count of 0.
        if (f == 0) {
            auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
            loop->LoopCount = 0;
            frame->Extensions().Add(std::move(loop));
        }
        auto control = std::make_unique<TGIFGraphicControlExtension>(frame);
        control->SetDelay(FrameDelay);
        control->SetTransparent(false);
        frame->Extensions().Add(std::move(control));
    }
    return gif.Images().Count();
}

} // namespace korva
