#include "effects/previewframestore.h"

#include <algorithm>
#include <cstring>

#include <QPainter>
#include <QRegion>

namespace korva {

PreviewFrameStore::Kept& PreviewFrameStore::At(const QRect& where)
{
    auto it = std::find_if(frames_.begin(), frames_.end(), [&](const Kept& f) { return f.Where == where; });
    if (it == frames_.end())
        it = frames_.insert(frames_.end(), Kept{where, {}, {}, {}, 0});
    return *it;
}

void PreviewFrameStore::Present(const Bitmap& frame, const QRect& where)
{
    if (frame.IsNull())
        return;
    std::function<void(const QRect&)> notify;
    {
        std::lock_guard lock(mutex_);
        Kept& kept = At(where);
        kept.Shared = QImage(); // let go under the lock, as in PresentShared
        kept.Source = QRect();
        if (kept.Own.size() != frame.Image().size())
            kept.Own = QImage(frame.Image().size(), QImage::Format_RGB32);
        const std::size_t rowBytes = std::size_t(frame.Width()) * 4;
        for (int y = 0; y < frame.Height(); ++y)
            std::memcpy(kept.Own.scanLine(y), frame.ScanLine(y), rowBytes);
        kept.Serial = ++serial_;
        notify = frameReady_;
    }
    if (notify)
        notify(where);
}

void PreviewFrameStore::PresentShared(const QImage& image, const QRect& source, const QRect& where)
{
    if (image.isNull() || !image.rect().contains(source) || image.format() != QImage::Format_RGB32)
        return FrameSink::PresentShared(image, source, where);
    std::function<void(const QRect&)> notify;
    {
        std::lock_guard lock(mutex_);
        Kept& kept = At(where);
        // The older image goes under the lock, after every paint that drew it. Shared
        // images come from pools, where letting one go only marks its memory free to
        // be drawn into again.
        kept.Shared = image;
        kept.Source = source;
        kept.Serial = ++serial_;
        notify = frameReady_;
    }
    if (notify)
        notify(where);
}

void PreviewFrameStore::SetFrameReady(std::function<void(const QRect&)> callback)
{
    std::lock_guard lock(mutex_);
    frameReady_ = std::move(callback);
}

void PreviewFrameStore::Paint(QPainter& painter, const QImage* under) const
{
    struct Shown {
        QPoint At;
        QImage Image;
        QRect Source;
    };
    std::unique_lock lock(mutex_);
    std::vector<Shown> shown; // let go before the lock
    shown.reserve(frames_.size());
    bool own = false;
    for (const Kept& f : frames_) {
        own = own || f.Shared.isNull();
        shown.push_back(f.Shared.isNull() ? Shown{f.Where.topLeft(), f.Own, f.Own.rect()}
                                          : Shown{f.Where.topLeft(), f.Shared, f.Source});
    }
    // Shared images are not drawn into again while a copy of them is held, so the
    // players need not wait for the screen; copied frames are rewritten in place and
    // are drawn under the lock.
    if (!own)
        lock.unlock();
    if (under && !under->isNull()) {
        // Frames are opaque: what lies under them is not drawn.
        QRegion bare(under->rect());
        for (const Shown& s : shown)
            bare -= QRect(s.At, s.Source.size());
        if (!bare.isEmpty()) {
            painter.save();
            painter.setClipRegion(bare, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            painter.drawImage(0, 0, *under);
            painter.restore();
        }
    }
    for (const Shown& s : shown)
        painter.drawImage(s.At, s.Image, s.Source);
    // The copies go under the lock: whoever draws into a shared image again once its
    // last copy is gone then finds this drawing ordered before it.
    if (!own) {
        lock.lock();
        shown.clear();
    }
}

std::vector<PreviewFrameStore::Frame> PreviewFrameStore::Snapshot() const
{
    std::lock_guard lock(mutex_);
    std::vector<Frame> copies;
    copies.reserve(frames_.size());
    for (const Kept& f : frames_)
        copies.push_back({f.Where, f.Shared.isNull() ? f.Own.copy() : f.Shared.copy(f.Source), f.Serial});
    return copies;
}

std::uint64_t PreviewFrameStore::Serial() const
{
    std::lock_guard lock(mutex_);
    return serial_;
}

void PreviewFrameStore::Clear()
{
    std::lock_guard lock(mutex_);
    frames_.clear();
}

} // namespace korva
