#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/bitmap.h"

namespace korva {

// One frame of an animation, decoded once: its place on the file's logical screen
// and its pixels at its own size (premultiplied ARGB; transparent pixels clear).
struct FlashPicture {
    QRect Place;
    QImage Image;
};

// The frames of a GIF file as the animation area shows them. Never changed once
// made, so the preview thread reads them while the UI thread makes the next set.
struct FlashPictures {
    QSize Screen; // the file's logical screen (the frames' extent when it is zero)
    std::vector<FlashPicture> Frames;

    int Count() const { return int(Frames.size()); }
};

// What decoding GIF bytes gave.
struct FlashDecode {
    std::shared_ptr<const FlashPictures> Pictures; // never null
    bool IsGif = false;   // the bytes start with "GIF"
    QString Error;        // the codec's message when it stopped early; frames read whole are kept
};

// Pixels all frames of one file may decode to together.
constexpr std::int64_t FlashPixelLimit = std::int64_t(1) << 26;

// Decodes bytes through the GIF codec: every real image of the file, in file order.
FlashDecode DecodeFlash(const QByteArray& bytes, std::int64_t pixelLimit = FlashPixelLimit);

// Frames to use u of n frames: every step-th frame is used, step = n / u with u kept
// in 1..n (so 0 and too many both work); 1 when there are no frames.
int FlashStep(int frames, int framesToUse);
// How many frames the step uses: n / step rounded up.
int FlashUsedCount(int frames, int framesToUse);

// Where a frame placed at `place` on a logical screen of `screen` goes in `box`.
QRect FlashPlaceIn(const QRect& place, QSize screen, const QRect& box);

// Draws frame `index` over what the canvas holds inside `box`: scaled from the
// logical screen to the box, no smoothing, transparent pixels leave the canvas.
void FlashComposeFrame(Bitmap& canvas, const QRect& box, const FlashPictures& pictures, int index);

} // namespace korva
