/*
 * Plays a TGifPicture's frames one Step() at a time into a rectangle of a canvas image. Begin()
 * copies the canvas area into background_ and backup_. Each Step draws the current frame onto
 * backup_ (or onto a copy of it for disposal 3), shows the result on the canvas and in shown_, and
 * then undoes the frame as its disposal asks. It returns the milliseconds to wait before the next
 * Step. A pass ends when the frame index runs past the list or reaches an empty frame; the loop
 * flags, the loop extension and loopsLeft_ then decide whether the pass repeats or Finish() ends
 * it with -1.
 */
#include "poster/gif/gifpainter.h"

#include <algorithm>

#include <QPainter>

#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifmath.h"
#include "poster/gif/gifpicture.h"

namespace korva {

TGIFPainter::TGIFPainter(TGifPicture* image, QImage* canvas, const QRect& rect, std::uint16_t drawFlags)
    : image_(image), canvas_(canvas), rect_(rect), drawFlags_(drawFlags)
{
    // A picture of one frame has nothing to animate, so the async and animate flags are cleared
    // and Step shows the frame once and finishes.
    if (image_) {
        if (image_->Images().Count() <= 1)
            drawFlags_ &= std::uint16_t(~(goAsync | goAnimate));
        // Registration lets the image stop this painter, and detach it when the image is
        // destroyed.
        image_->RegisterPainter(this);
        // The handlers are copied here, so a handler set on the image later does not reach this
        // painter.
        OnStartPaint = image_->OnStartPaint;
        OnPaint = image_->OnPaint;
        OnAfterPaint = image_->OnAfterPaint;
        OnLoop = image_->OnLoop;
        OnEndPaint = image_->OnEndPaint;
    }
}

TGIFPainter::~TGIFPainter()
{
    // After Detach image_ is null, so the painter never calls into an image that is already
    // destroyed.
    if (image_)
        image_->UnregisterPainter(this);
}

void TGIFPainter::Detach()
{
    stopped_ = true;
    image_ = nullptr;
}

void TGIFPainter::Stop()
{
    stopped_ = true;
}

void TGIFPainter::Restart()
{
    restart_ = true;
}

QRgb TGIFPainter::BackgroundColor() const
{
    // Uses image_ without a check; Step reaches this only after it has found an image. In the
    // backdrop value the low byte is red, the next byte green and the third blue.
    if (image_->BackdropColor() != TGifPicture::NoColor) {
        const std::uint32_t c = image_->BackdropColor(); // a GDI colour value
        return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    }
    const TGIFColorMap& global = image_->GlobalColorMap();
    if (global.Count() == 0)
        return qRgb(255, 255, 255); // the window colour
    // An index past the table falls back to entry 0: index 5 in a table of 4 colours gives colour
    // 0.
    const int i = image_->Header().BackgroundColorIndex();
    return i < global.Count() ? global[i].ToQRgb() : global[0].ToQRgb();
}

void TGIFPainter::RestoreArea(QImage& target, const QRect& area)
{
    QPainter p(&target);
    // Source mode copies the background's alpha as it is, so a transparent backdrop clears the
    // frame's pixels instead of being blended over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (drawFlags_ & goTransparent)
        p.drawImage(area, background_, area);
    else
        p.fillRect(area, BackgroundColor());
}

void TGIFPainter::Show(const QImage& picture)
{
    // shown_ is kept even with no canvas, so the image's Draw can still show Buffer().
    shown_ = picture;
    if (!canvas_ || canvas_->isNull())
        return;
    QPainter p(canvas_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(rect_.topLeft(), picture);
}

void TGIFPainter::Begin()
{
    active_ = 0;
    started_ = true;
    restart_ = false;
    loopsLeft_ = 1;
    loopStart_ = 0;
    loopSeen_ = false;
    endless_ = false;
    // The background is what lay under rect at the start, and goTransparent restores to it;
    // without a canvas the area is filled with the background colour.
    if (canvas_ && !canvas_->isNull())
        background_ = canvas_->copy(rect_).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else {
        background_ = QImage(rect_.size(), QImage::Format_ARGB32_Premultiplied);
        background_.fill(BackgroundColor());
    }
    // backup_ starts as the background and then collects the frames whose disposal leaves them in
    // place.
    backup_ = background_;
    if (OnStartPaint)
        OnStartPaint(this);
}

int TGIFPainter::Finish()
{
    // OnEndPaint fires only for a painter that was running, so a second Finish after the end
    // reports nothing.
    const bool wasActive = active_ >= 0;
    active_ = -1;
    started_ = false;
    if (wasActive && OnEndPaint)
        OnEndPaint(this);
    return -1;
}

int TGIFPainter::Step(int overrunMs)
{
    if (stopped_ || !image_ || image_->Empty() || rect_.isEmpty())
        return Finish();
    // The first Step, or the first after Restart(), starts at frame 0 with fresh loop state and a
    // new copy of the canvas.
    if (!started_ || restart_)
        Begin();

    const TGifPictureList& frames = image_->Images();
    const bool animate = drawFlags_ & goAnimate;
    if (active_ >= frames.Count() || active_ < 0 || frames[active_]->Empty()) {
        // One pass done.
        --loopsLeft_;
        // Repeating needs both goAnimate and goLoop; otherwise one pass is all.
        if (!(animate && (drawFlags_ & goLoop)))
            return Finish();
        // loopsLeft_ starts at 1, so without a loop extension the first pass is the last unless
        // goLoopContinously is set. A loop count of 2 leaves 1 and then 0, so the second pass is
        // the last. A count of 0 sets endless_.
        if (loopsLeft_ <= 0 && !endless_ && !(drawFlags_ & goLoopContinously))
            return Finish();
        if (OnLoop)
            OnLoop(this);
        // The replay starts at the frame that carried the loop extension, clamped into the list.
        active_ = std::clamp(loopStart_, 0, frames.Count() - 1);
        if (drawFlags_ & goClearOnLoop)
            RestoreArea(backup_, backup_.rect());
        if (frames[active_]->Empty())
            return Finish();
    }

    TGifFrame* frame = frames[active_];
    if (OnPaint)
        OnPaint(this);
    int disposal = 1;
    for (const auto& ext : frame->Extensions()) {
        // loopSeen_ stops a replayed pass from reloading the count from the same extension, which
        // would loop forever.
        if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(ext.get()); loop && !loopSeen_) {
            loopSeen_ = true;
            loopsLeft_ = loop->LoopCount;
            endless_ = loop->LoopCount == 0;
            loopStart_ = active_;
        }
    }
    if (frame->GraphicControlExtension())
        disposal = frame->GraphicControlExtension()->Disposal();

    // Frames are placed inside the whole area in proportion to the logical screen.
    const QRect area(QPoint(0, 0), rect_.size());
    const bool tile = drawFlags_ & goTile;
    const bool transparent = drawFlags_ & goTransparent;
    // Disposal 3 draws onto a throwaway copy, so backup_ keeps the picture from before this frame.
    // Disposal 2 shows the frame and then restores its area in backup_. Any other value leaves the
    // frame in backup_ under the next frame.
    if (disposal == 3) {
        QImage temp = backup_;
        frame->Draw(temp, area, tile, transparent);
        Show(temp);
    } else {
        frame->Draw(backup_, area, tile, transparent);
        Show(backup_);
        // When tiled, the restored area runs from the frame's top-left corner to the bottom-right
        // of the whole area, clipped to it.
        if (disposal == 2)
            RestoreArea(backup_, tile ? QRect(QPoint(frame->Left(), frame->Top()), area.bottomRight()) & area
                                      : frame->PlaceIn(area));
    }

    // Delays are in GIF units. A delay of 0 becomes 10, and the clamp turns 1 into 3 and 5000 into
    // 1000.
    int delay = frame->Delay();
    if (delay == 0)
        delay = DefaultDelay;
    delay = std::clamp(delay, MinimumDelay, MaximumDelay);
    if (OnAfterPaint)
        OnAfterPaint(this);

    // A still picture jumps past the last frame, so the next Step ends the pass.
    if (animate)
        ++active_;
    else
        active_ = frames.Count(); // a still picture is one frame long

    const int speed = image_->SpeedPercent();
    // A negative speed asks for the next Step at once; a speed of 0 waits 12000 ms.
    if (speed < 0)
        return 0;
    if (speed == 0)
        return 12000;
    // Half the overrun is taken off, and the result is scaled by 100 / speed. Ten units of 12 ms
    // with a 20 ms overrun give about 110 ms at 100 percent and about 55 ms at 200 percent. A
    // negative result becomes 0.
    const int wait = MulDiv(delay * DelayUnitMs - overrunMs / 2, 100, speed);
    return wait < 0 ? 0 : wait;
}

} // namespace korva
