#pragma once

#include <QRect>

#include "platform/bitmap.h"

namespace korva {

// Where the animator hands its frames: one image of the inner area after every
// step, and the rectangle of the canvas it belongs at. Called on the animator's
// thread; the frame is valid only during the call.
class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void Present(const Bitmap& frame, const QRect& where) = 0;
};

} // namespace korva
