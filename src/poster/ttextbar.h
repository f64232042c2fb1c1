#pragma once

#include <cstdint>

#include <QRect>
#include <QStringList>

#include "platform/bitmap.h"
#include "poster/logicalfont.h"

namespace korva {

// One text box of a poster: its lines, font and colour, and the image that shows the
// rendered text on the canvas. The slot keeps the record after a delete.
struct Ttextbar {
    std::uint8_t Live = 0;
    QStringList Lines;
    LogicalFont LogFont;
    QString FontName;
    ColorRef TextColor = 0;

    // The image control: its bounds on the canvas (poster pixel (0,0) lies at canvas
    // (2,2)), its picture (black where no text is, shown transparently) and its place
    // in the stacking order (higher is in front).
    QRect ImageBounds;
    Bitmap Image;
    std::uint64_t ImageOrder = 0;
    // True while the record has an image control at all (a deleted box frees it).
    bool HasImage = false;

    bool StretchMode() const { return LogFont.width != 0; }
};

} // namespace korva
