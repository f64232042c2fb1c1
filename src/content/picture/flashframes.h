#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>
#include <QRgb>

#include "platform/bitmap.h"
#include "platform/costbudget.h"
#include "platform/ownedbuffer.h"

namespace korva {

// One frame of an animation: its place on the file's logical screen and its palette
// indexes, either at the frame's own size or already sampled for the box the frames
// are kept for, where they cover `Kept`. A byte a pixel, a quarter of what the
// frame costs drawn; drawing looks the colours up each time.
struct FlashPicture {
    QRect Place;
    QRect Kept;
    // Kept.width() x Kept.height(), row by row; a large frame's go back to the system
    // with the frame.
    OwnedBytes Indexes;
    // 256 premultiplied colours: opaque, the transparent index clear. Frames with the
    // same table share one.
    QVector<QRgb> Colours;
    bool Opaque = false; // no kept index is the transparent one
};

// The frames of a GIF file as the animation area shows them. Never changed once
// made, so the preview thread reads them while the UI thread makes the next set;
// areas holding the same bytes at the same inner size share one set.
struct FlashPictures {
    QSize Screen; // the file's logical screen (the frames' extent when it is zero)
    // The box the frames were kept for; invalid: each frame at its own size;
    // empty: no pixels kept, only the frames' places.
    QSize Kept;
    std::vector<FlashPicture> Frames;
    QByteArray Source;     // the bytes they were made from
    bool IsGif = false;    // the bytes start with "GIF"
    QString Error;         // the codec's message, or the size refusal
    // The codec's word on what it could not read whole (the step with the file's
    // blocks, a frame's data, the file's end inside a block): frames may be lost.
    QString Damage;
    bool TooLarge = false; // the kept frames would pass what may be kept: none kept
    bool Cancelled = false; // the decode was stopped before its end: nothing kept
    bool TimedOut = false;  // the time bound cut the decode: the frames before it kept
    // This machine stopped the decode before the file's end (its time bound, its
    // memory): the frames before it are kept to be shown, but they are not the file's
    // frames, so nobody shares them and asked again the file is decoded again.
    bool Short = false;

    int Count() const { return int(Frames.size()); }
    // Bytes the kept frames hold: their indexes and each colour table once.
    std::int64_t HeldBytes() const;
};

// What decoding GIF bytes gave.
struct FlashDecode {
    std::shared_ptr<const FlashPictures> Pictures; // never null
    bool IsGif = false;   // the bytes start with "GIF"
    QString Error;        // the codec's message when it stopped early; frames read whole are kept
};

// Pixels one frame may decode to: its indexes are held while it is sampled.
constexpr std::int64_t FlashFramePixels = std::int64_t(1) << 26;
// Pixels all frames of one file may decode to, at their own size: a few seconds'
// work (a 66-frame 1080p poster is a quarter of it).
constexpr std::int64_t FlashPixelLimit = std::int64_t(1) << 29;
// How long one file may take to decode: past it the frames read so far stand in,
// with the codec's "too large" message, until the file is decoded again.
constexpr int FlashDecodeMs = 10000;
// The bound decodes start with (tests set a shorter one).
inline int FlashDecodeLimitMs = FlashDecodeMs;
// Bytes of frames one file may keep when nothing else says.
constexpr std::int64_t FlashKeptLimit = std::int64_t(1) << 29;

// Watches a decode from another thread: asks it to stop, and reads how far it has come.
struct FlashDecodeWatch {
    std::atomic<bool> Cancel{false};
    std::atomic<int> Percent{0}; // of the file's bytes read
    int TimeLimitMs = FlashDecodeLimitMs;
};

// Decodes bytes through the GIF codec: every real image of the file read whole, in
// file order, at its own size (kept invalid) or sampled for a box of `kept` (the
// whole logical screen scaled to the box, as drawing does). Each frame is kept as
// soon as it is read, so no more than one frame is held at its own size. A file past
// the pixel or time limit keeps the frames before it, with the codec's message.
// Kept bytes count against the project being opened on this thread (raising its
// "too large" error naming `what`), or else against `keptLimit`, past which nothing
// is kept. A cancelled decode keeps nothing.
FlashDecode DecodeFlash(const QByteArray& bytes, std::int64_t pixelLimit = FlashPixelLimit);
FlashDecode DecodeFlash(const QByteArray& bytes, QSize kept, const QString& what,
                        std::int64_t pixelLimit = FlashPixelLimit, std::int64_t keptLimit = FlashKeptLimit,
                        FlashDecodeWatch* watch = nullptr);

// The frames of the bytes kept at `kept`, shared by everyone who asks for the same
// bytes at the same size while one of them holds them; decoded (and counted) only
// when nobody does. Safe from any thread.
FlashDecode SharedFlash(const QByteArray& bytes, QSize kept, const QString& what,
                        std::int64_t keptLimit = FlashKeptLimit, FlashDecodeWatch* watch = nullptr);
// The shared frames when someone holds them; null otherwise.
std::shared_ptr<const FlashPictures> SharedFlashHeld(const QByteArray& bytes, QSize kept);

// What a scan of a GIF file's blocks finds, keeping no pixel: the logical screen and
// every image the decode reads whole, up to the per-file limits, with the colour table
// it is drawn with. The scan follows each frame's codes with the decode's own reader,
// so a cut or damaged file declares the frames a decode keeps, and what it declares is
// known before anything is held.
struct FlashScan {
    struct Frame {
        QRect Place;
        std::uint64_t Colours = 0; // equal for frames drawn with the same table
    };
    QSize Screen;  // the logical screen, or the frames' extent where it is zero
    QSize Sampled; // the screen the frames are sampled through for a box
    std::vector<Frame> Frames;
    bool IsGif = false;

    int Count() const { return int(Frames.size()); }
};
FlashScan ScanFlash(const QByteArray& bytes, std::int64_t pixelLimit = FlashPixelLimit);
// Bytes the scanned frames take kept for a box of `kept`: each frame's indexes over
// the box pixels it covers, and a colour table wherever it changes.
std::int64_t FlashKeptBytes(const FlashScan& scan, QSize kept);

// Frames to use u of n frames: every step-th frame is used, step = n / u with u kept
// in 1..n (so 0 and too many both work); 1 when there are no frames.
int FlashStep(int frames, int framesToUse);
// How many frames the step uses: n / step rounded up.
int FlashUsedCount(int frames, int framesToUse);

// Draws frame `index` over what the canvas holds inside `box`: the whole logical
// screen scaled to the box, no smoothing, transparent pixels leave the canvas.
// Frames kept at the box's size are looked up as they are.
void FlashComposeFrame(Bitmap& canvas, const QRect& box, const FlashPictures& pictures, int index);

} // namespace korva
