#include "effects/previewframestore.h"

#include <algorithm>
#include <cstring>

#include <QPainter>

namespace korva {

void PreviewFrameStore::Present(const Bitmap& frame, const QRect& where)
{
    if (frame.IsNull())
        return;
    std::function<void(const QRect&)> notify;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(frames_.begin(), frames_.end(), [&](const Frame& f) { return f.Where == where; });
        if (it == frames_.end())
            it = frames_.insert(frames_.end(), Frame{where, {}, 0});
        if (it->Image.size() != frame.Image().size())
            it->Image = QImage(frame.Image().size(), QImage::Format_RGB32);
        const std::size_t rowBytes = std::size_t(frame.Width()) * 4;
        for (int y = 0; y < frame.Height(); ++y)
            std::memcpy(it->Image.scanLine(y), frame.ScanLine(y), rowBytes);
        it->Serial = ++serial_;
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

void PreviewFrameStore::Paint(QPainter& painter) const
{
    std::lock_guard lock(mutex_);
    for (const Frame& f : frames_)
        painter.drawImage(f.Where.topLeft(), f.Image);
}

std::vector<PreviewFrameStore::Frame> PreviewFrameStore::Snapshot() const
{
    std::lock_guard lock(mutex_);
    std::vector<Frame> copies;
    copies.reserve(frames_.size());
    for (const Frame& f : frames_)
        copies.push_back({f.Where, f.Image.copy(), f.Serial});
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
