#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>
#include <QSize>

#include "content/picture/flashframes.h"

namespace korva {

// The pictures previews of an animation have drawn, kept from pass to pass: frames
// are held as palette indexes, and turning a whole frame into pixels at every step
// would cost more than showing it. A picture still kept is handed on again as it is;
// another is drawn over the kept picture nearest to it (the frames after it, or only
// the rows in which one whole opaque frame differs from another) rather than from
// black. Areas that show the same frames in boxes of one size with the same step
// share one set, as they share the frames. A picture handed out is not drawn into
// again until the last copy of it is gone, whichever thread drops it, so a sink may
// keep it without copying. Safe from any thread.
class FlashPreviewPictures {
public:
    // The picture before any frame: all black.
    static constexpr int Black = -1;
    // Pictures nobody holds that are kept at least, to be handed on again or drawn
    // over; as many as are held when that is more.
    static constexpr std::size_t SpareKept = 2;

    // The frames every step-th of which are drawn, in a box of `box` (not empty).
    FlashPreviewPictures(std::shared_ptr<const FlashPictures> frames, QSize box, int step);
    ~FlashPreviewPictures();
    FlashPreviewPictures(const FlashPreviewPictures&) = delete;
    FlashPreviewPictures& operator=(const FlashPreviewPictures&) = delete;

    // The set of everyone who shows these frames that way while one of them holds it.
    static std::shared_ptr<FlashPreviewPictures> Shared(std::shared_ptr<const FlashPictures> frames, QSize box,
                                                        int step);

    // Black and every step-th frame up to and including `index` (a multiple of the
    // step, or Black) drawn over the last, at the box's size in Format_RGB32: what
    // FlashComposeFrame gives. Null when there is no memory for it.
    QImage Picture(int index);

private:
    static constexpr int Unknown = INT_MIN; // pixels nobody knows
    struct Buffer {
        std::unique_ptr<std::uint32_t[]> Pixels;
        std::atomic<int> Users{0}; // images of the pixels alive
        int Holds = Unknown;
    };
    static void Released(void* holder);

    bool Fills(int index) const;
    bool SameColours(int a, int b) const;
    int LastFill(int index) const;
    std::shared_ptr<Buffer> Choose(int index);
    const Buffer* Nearest(const Buffer& buffer, int index, int fill) const;
    void Draw(Buffer& buffer, int index);
    void DrawChangedRows(std::uint32_t* pixels, int index, int over) const;
    QImage HandOut(const std::shared_ptr<Buffer>& buffer);
    void DropSpares();

    const std::shared_ptr<const FlashPictures> frames_;
    const QSize box_;
    const int step_;
    bool straight_ = false; // the frames lie on the box's own grid
    std::mutex lock_;
    std::vector<std::shared_ptr<Buffer>> buffers_;
};

} // namespace korva
