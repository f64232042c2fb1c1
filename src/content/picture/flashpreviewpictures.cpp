#include "content/picture/flashpreviewpictures.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <unordered_map>
#include <utility>

#include <QHashFunctions>

#include "platform/bitmap.h"

namespace korva {

namespace {

// Sets alive somewhere, by frames, box and step. Never destroyed: areas may be freed
// after static destructors have run.
struct FlashPreviewRegistry {
    std::mutex lock;
    std::unordered_multimap<std::size_t, std::weak_ptr<FlashPreviewPictures>> entries;
};

FlashPreviewRegistry& ThePreviewRegistry()
{
    static auto* registry = new FlashPreviewRegistry;
    return *registry;
}

} // namespace

FlashPreviewPictures::FlashPreviewPictures(std::shared_ptr<const FlashPictures> frames, QSize box, int step)
    : frames_(std::move(frames)), box_(box), step_(std::max(step, 1))
{
    const QSize grid = frames_->Kept.isValid() ? frames_->Kept : frames_->Screen;
    straight_ = !box_.isEmpty() && grid == box_;
}

FlashPreviewPictures::~FlashPreviewPictures() = default;

std::shared_ptr<FlashPreviewPictures> FlashPreviewPictures::Shared(std::shared_ptr<const FlashPictures> frames,
                                                                   QSize box, int step)
{
    step = std::max(step, 1);
    FlashPreviewRegistry& registry = ThePreviewRegistry();
    const std::size_t key = qHashMulti(0, frames.get(), box.width(), box.height(), step);
    const std::lock_guard guard(registry.lock);
    auto [at, end] = registry.entries.equal_range(key);
    for (; at != end; ++at) {
        // A live set holds its frames, so their address names them.
        std::shared_ptr<FlashPreviewPictures> alive = at->second.lock();
        if (alive && alive->frames_ == frames && alive->box_ == box && alive->step_ == step)
            return alive;
    }
    for (auto it = registry.entries.begin(); it != registry.entries.end();)
        it = it->second.expired() ? registry.entries.erase(it) : std::next(it);
    auto made = std::make_shared<FlashPreviewPictures>(std::move(frames), box, step);
    registry.entries.emplace(key, made);
    return made;
}

void FlashPreviewPictures::Released(void* holder)
{
    auto* buffer = static_cast<std::shared_ptr<Buffer>*>(holder);
    // Release: the reads of whoever lets go last come before the memory is drawn into
    // again; the frame store lets go of its copies under its lock, after its paints.
    (*buffer)->Users.fetch_sub(1, std::memory_order_release);
    delete buffer;
}

// A frame that covers the whole box opaquely: the picture is that frame alone.
bool FlashPreviewPictures::Fills(int index) const
{
    if (!straight_ || index < 0 || index >= frames_->Count())
        return false;
    const FlashPicture& frame = frames_->Frames[std::size_t(index)];
    return frame.Opaque && frame.Kept == QRect(QPoint(0, 0), box_) && frame.Colours.size() >= 256 &&
           frame.Indexes.size() == std::size_t(box_.width()) * std::size_t(box_.height());
}

bool FlashPreviewPictures::SameColours(int a, int b) const
{
    return frames_->Frames[std::size_t(a)].Colours == frames_->Frames[std::size_t(b)].Colours;
}

// The last drawn frame up to `index` that fills the box; Black when none does.
int FlashPreviewPictures::LastFill(int index) const
{
    for (int i = index; i >= 0; i -= step_)
        if (Fills(i))
            return i;
    return Black;
}

std::shared_ptr<FlashPreviewPictures::Buffer> FlashPreviewPictures::Choose(int index)
{
    // The free picture that leaves least to draw: one the frames after it lead to
    // (the latest), then a whole frame that differs in rows only.
    const int fill = LastFill(index);
    std::shared_ptr<Buffer> best;
    int bestRank = -1;
    for (const auto& b : buffers_) {
        if (b->Users.load(std::memory_order_acquire) != 0)
            continue;
        const int holds = b->Holds;
        int rank = 0;
        if (holds != Unknown && holds < index && fill <= holds)
            rank = 2;
        else if (fill >= 0 && Fills(holds) && SameColours(holds, fill))
            rank = 1;
        if (rank > bestRank || (rank == bestRank && rank == 2 && holds > best->Holds)) {
            best = b;
            bestRank = rank;
        }
    }
    if (best)
        return best;
    auto made = std::make_shared<Buffer>();
    made->Pixels.reset(new (std::nothrow) std::uint32_t[std::size_t(box_.width()) * std::size_t(box_.height())]);
    if (!made->Pixels)
        return nullptr;
    buffers_.push_back(made);
    return made;
}

void FlashPreviewPictures::DrawChangedRows(std::uint32_t* pixels, int index, int over) const
{
    const FlashPicture& frame = frames_->Frames[std::size_t(index)];
    const FlashPicture& under = frames_->Frames[std::size_t(over)];
    const QRgb* colours = frame.Colours.constData();
    const std::size_t w = std::size_t(box_.width());
    const std::uint8_t* row = frame.Indexes.data();
    const std::uint8_t* old = under.Indexes.data();
    for (int y = 0; y < box_.height(); ++y, row += w, old += w, pixels += w) {
        if (std::memcmp(row, old, w) == 0)
            continue;
        for (std::size_t x = 0; x < w; ++x)
            pixels[x] = colours[row[x]];
    }
}

// The kept picture other than `buffer` that the frames after it lead to `index`
// from, the latest; null when there is none.
const FlashPreviewPictures::Buffer* FlashPreviewPictures::Nearest(const Buffer& buffer, int index, int fill) const
{
    const Buffer* nearest = nullptr;
    for (const auto& b : buffers_)
        if (b.get() != &buffer && b->Holds >= 0 && b->Holds < index && b->Holds >= fill &&
            (!nearest || b->Holds > nearest->Holds))
            nearest = b.get();
    return nearest;
}

void FlashPreviewPictures::Draw(Buffer& buffer, int index)
{
    int from = std::exchange(buffer.Holds, Unknown);
    Bitmap canvas;
    canvas.Image() = QImage(reinterpret_cast<uchar*>(buffer.Pixels.get()), box_.width(), box_.height(),
                            qsizetype(box_.width()) * 4, QImage::Format_RGB32);
    const QRect box(QPoint(0, 0), box_);
    const int fill = LastFill(index);
    bool leads = from != Unknown && from <= index && fill <= from; // the frames after it lead here
    const bool rows = !leads && Fills(from) && fill != Black && SameColours(from, fill);
    if (!rows) {
        // A copy of a picture still shown is nearer than the last whole frame, or than
        // a picture some frames further back.
        const Buffer* nearest = Nearest(buffer, index, fill);
        if (nearest && (!leads || nearest->Holds > from + 2 * step_)) {
            std::memcpy(buffer.Pixels.get(), nearest->Pixels.get(),
                        std::size_t(box_.width()) * std::size_t(box_.height()) * sizeof(std::uint32_t));
            from = nearest->Holds;
            leads = true;
        }
    }
    int next = 0; // the first frame still to draw
    if (leads) {
        next = from == Black ? 0 : from + step_;
    } else if (fill != Black) {
        if (rows)
            DrawChangedRows(buffer.Pixels.get(), fill, from);
        else
            FlashComposeFrame(canvas, box, *frames_, fill);
        next = fill + step_;
    } else {
        canvas.Fill(0);
    }
    for (int i = next; i <= index; i += step_)
        FlashComposeFrame(canvas, box, *frames_, i);
    buffer.Holds = index;
}

QImage FlashPreviewPictures::HandOut(const std::shared_ptr<Buffer>& buffer)
{
    buffer->Users.fetch_add(1, std::memory_order_relaxed);
    auto* holder = new std::shared_ptr<Buffer>(buffer);
    QImage picture(reinterpret_cast<uchar*>(buffer->Pixels.get()), box_.width(), box_.height(),
                   qsizetype(box_.width()) * 4, QImage::Format_RGB32, &FlashPreviewPictures::Released, holder);
    if (picture.isNull())
        Released(holder);
    return picture;
}

// Memory of pictures nobody holds goes but for as many as are held (a few at least):
// each preview showing one draws its next over one of them.
void FlashPreviewPictures::DropSpares()
{
    std::size_t held = 0;
    for (const auto& b : buffers_)
        if (b->Users.load(std::memory_order_acquire) != 0)
            ++held;
    std::size_t spares = 0;
    for (auto it = buffers_.begin(); it != buffers_.end();) {
        if ((*it)->Users.load(std::memory_order_acquire) == 0 && ++spares > std::max(held, SpareKept))
            it = buffers_.erase(it);
        else
            ++it;
    }
}

QImage FlashPreviewPictures::Picture(int index)
{
    const std::lock_guard guard(lock_);
    // Drawn before, held by a preview or by nobody since: shown as it is. Each caller
    // gets an image of its own, so that the last copy of it goes after its reads.
    std::shared_ptr<Buffer> buffer;
    for (const auto& b : buffers_)
        if (b->Holds == index)
            buffer = b;
    if (!buffer) {
        if (box_.isEmpty())
            return {};
        buffer = Choose(index);
        if (!buffer)
            return {};
        Draw(*buffer, index);
    }
    QImage picture = HandOut(buffer);
    DropSpares();
    return picture;
}

} // namespace korva
