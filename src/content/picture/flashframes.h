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
#include "platform/costbudget.h"

namespace korva {

// One frame of an animation: its place on the file's logical screen and its pixels
// (premultiplied ARGB; transparent pixels clear), either at the frame's own size or
// already scaled to the box the frames are kept for, where they go at `Kept`.
struct FlashPicture {
    QRect Place;
    QRect Kept;
    QImage Image;
};

// The frames of a GIF file as the animation area shows them. Never changed once
// made, so the preview thread reads them while the UI thread makes the next set;
// areas holding the same bytes at the same inner size share one set.
struct FlashPictures {
    QSize Screen; // the file's logical screen (the frames' extent when it is zero)
    // The box the frames were scaled to; invalid: each frame at its own size;
    // empty: no pixels kept, only the frames' places.
    QSize Kept;
    std::vector<FlashPicture> Frames;
    QByteArray Source;     // the bytes they were made from
    bool IsGif = false;    // the bytes start with "GIF"
    QString Error;         // the codec's message, or the size refusal
    bool TooLarge = false; // the kept frames would pass the pixel budget: none kept

    int Count() const { return int(Frames.size()); }
    // Pixels the kept images hold.
    std::int64_t KeptPixels() const;
};

// What decoding GIF bytes gave.
struct FlashDecode {
    std::shared_ptr<const FlashPictures> Pictures; // never null
    bool IsGif = false;   // the bytes start with "GIF"
    QString Error;        // the codec's message when it stopped early; frames read whole are kept
};

// Pixels one frame may decode to: its indexes are held while it is scaled.
constexpr std::int64_t FlashFramePixels = std::int64_t(1) << 26;
// Pixels all frames of one file may decode to, at their own size: bounds the time
// a decode takes (a second or two), not what is kept.
constexpr std::int64_t FlashPixelLimit = std::int64_t(1) << 32;

// Decodes bytes through the GIF codec: every real image of the file read whole, in
// file order, at its own size (kept invalid) or scaled to a box of `kept`. Each frame
// is scaled as soon as it is read, so no more than one frame is held at its own size.
// A file past the pixel limit keeps the frames before it, with the codec's message.
// Kept frames count against `keptLimit` bytes (what the project has left, 4 bytes a
// kept pixel): past it nothing is kept, with the "too large" message naming `what`.
FlashDecode DecodeFlash(const QByteArray& bytes, std::int64_t pixelLimit = FlashPixelLimit);
FlashDecode DecodeFlash(const QByteArray& bytes, QSize kept, const QString& what,
                        std::int64_t pixelLimit = FlashPixelLimit, std::int64_t keptLimit = CostBudget::ProjectBytes);

// The frames of the bytes kept at `kept`, shared by everyone who asks for the same
// bytes at the same size while one of them holds them; decoded (and counted against
// keptLimit bytes) only when nobody does. Safe from any thread.
FlashDecode SharedFlash(const QByteArray& bytes, QSize kept, const QString& what,
                        std::int64_t keptLimit = CostBudget::ProjectBytes);

// Frames to use u of n frames: every step-th frame is used, step = n / u with u kept
// in 1..n (so 0 and too many both work); 1 when there are no frames.
int FlashStep(int frames, int framesToUse);
// How many frames the step uses: n / step rounded up.
int FlashUsedCount(int frames, int framesToUse);

// Where a frame placed at `place` on a logical screen of `screen` goes in `box`.
QRect FlashPlaceIn(const QRect& place, QSize screen, const QRect& box);

// Frame `index` when, kept for a box of `box`, it fills it opaquely (in RGB32): then
// it is what drawing it over anything gives. Null otherwise.
const FlashPicture* FlashFillingFrame(const FlashPictures& pictures, int index, QSize box);

// Draws frame `index` over what the canvas holds inside `box`: scaled from the
// logical screen to the box, no smoothing, transparent pixels leave the canvas.
// Frames kept at the box's size are copied as they are.
void FlashComposeFrame(Bitmap& canvas, const QRect& box, const FlashPictures& pictures, int index);

} // namespace korva
