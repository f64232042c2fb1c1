#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <QImage>
#include <QRect>

#include "effects/framesink.h"

class QPainter;

namespace korva {

// The frames of a running preview, kept for the canvas. Animators on the preview
// threads present into it; the UI thread paints the latest frame of every area
// over the canvas. A newer frame for the same rectangle replaces the older. Pixels
// are copied in under the store's lock into a buffer the rectangle keeps, unless
// the frame is a window of an image nobody draws into while a copy of it is held:
// then the store keeps that image (shared, read only) and copies nothing.
class PreviewFrameStore : public FrameSink {
public:
    struct Frame {
        QRect Where;
        QImage Image;             // Format_RGB32, the size of Where
        std::uint64_t Serial = 0; // grows with every Present
    };

    // Any thread.
    void Present(const Bitmap& frame, const QRect& where) override;
    void PresentShared(const QImage& image, const QRect& source, const QRect& where) override;

    // Called after every Present on the presenting thread, outside the lock; the
    // canvas uses it to queue a repaint of the rectangle on the UI thread.
    void SetFrameReady(std::function<void(const QRect&)> callback);

    // Draws every frame at its rectangle (canvas coordinates; the painter carries
    // the view's scroll origin). With `under`, the canvas drawing at (0, 0) is drawn
    // first where no frame lies, from the same frames.
    void Paint(QPainter& painter, const QImage* under = nullptr) const;
    // Copies of the frames.
    std::vector<Frame> Snapshot() const;
    std::uint64_t Serial() const;
    void Clear();

private:
    struct Kept {
        QRect Where;
        QImage Own;    // copied pixels, reused by the next copy
        QImage Shared; // or a window of an image shared with the animator
        QRect Source;
        std::uint64_t Serial = 0;
    };
    Kept& At(const QRect& where);

    mutable std::mutex mutex_;
    std::vector<Kept> frames_;
    std::uint64_t serial_ = 0;
    std::function<void(const QRect&)> frameReady_;
};

} // namespace korva
