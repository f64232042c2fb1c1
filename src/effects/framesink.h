#pragma once

#include <cstddef>

#include <QImage>
#include <QRect>

#include "platform/bitmap.h"

namespace korva {

// A read-only view of the rectangle `source` of `image`: its pixels stay in `image`.
inline QImage ImageWindow(const QImage& image, const QRect& source)
{
    return QImage(image.constScanLine(source.y()) + std::ptrdiff_t(source.x()) * 4, source.width(), source.height(),
                  image.bytesPerLine(), image.format());
}

// Where the animator hands its frames: one image of the inner area after every
// step, and the rectangle of the canvas it belongs at. Called on the animator's
// thread; the frame is valid only during the call.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void Present(const Bitmap& frame, const QRect& where) = 0;

    // A frame that is the rectangle `source` of `image`, an image nobody draws into
    // while a copy of it is held: a sink may keep a shallow copy instead of the pixels.
    virtual void PresentShared(const QImage& image, const QRect& source, const QRect& where)
    {
        Bitmap view;
        view.Image() = ImageWindow(image, source);
        Present(view, where);
    }
};

} // namespace korva
