#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include <QPoint>

#include "content/text/textareasupport.h"
#include "platform/bitmap.h"

namespace korva {

// What a clock area's preview pass reads: a copy of the area's look and where its
// inner box lies, published by the UI thread on every Draw. The preview thread
// renders from its own snapshot and writes nothing of the area.
template <typename Look>
class ClockPreviewSlot {
public:
    struct Snapshot {
        Look look;
        InnerBox box; // canvas coordinates
    };

    ClockPreviewSlot() = default;
    ClockPreviewSlot(const ClockPreviewSlot& other) : current_(other.Take()) {}
    ClockPreviewSlot& operator=(const ClockPreviewSlot& other)
    {
        if (this != &other) {
            auto taken = other.Take();
            const std::lock_guard lock(mutex_);
            current_ = std::move(taken);
        }
        return *this;
    }

    void Publish(const Look& look, const InnerBox& box)
    {
        auto next = std::make_shared<const Snapshot>(Snapshot{look, box});
        const std::lock_guard lock(mutex_);
        current_.swap(next);
    }
    // Null until the first Draw.
    std::shared_ptr<const Snapshot> Take() const
    {
        const std::lock_guard lock(mutex_);
        return current_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Snapshot> current_;
};

// One preview pass of a clock area, when a preview plays: the frame `draw` gives,
// with its top-left corner on the canvas in `at`, goes to the player's sink while it
// runs (a null frame is left out); then the pass waits waitMs on the player's clock.
void PlayClockPreview(int waitMs, const std::function<Bitmap(QPoint& at)>& draw);

} // namespace korva
