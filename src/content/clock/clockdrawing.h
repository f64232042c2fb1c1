#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "content/contentdrawings.h"
#include "platform/bitmap.h"
#include "platform/ownedbuffer.h"

namespace korva {

// A clock area's canvas drawing with what it was drawn from (`From`: the look, the
// box's size and the texts of the moment, compared with ==). Every repaint of the
// canvas draws each area: the same again is only put on the canvas. A drawing of
// another look or size is made by other work on an edit's candidate and handed to the
// area with the edit (an assignment hands it on): a large one held the window for as
// long as its memory took to fill. Only the moment's texts changing (a clock's tick)
// are drawn by the window's thread, into the memory in use: where the kind can, only
// what changed. A copy of the area (a
// pane's working copy, an edit's candidate) starts without pictures but knows what
// the area drew last.
template <typename From>
class ClockDrawing {
public:
    ClockDrawing() = default;
    ClockDrawing(const ClockDrawing& other) : drawnSize_(other.drawnSize_), drawnFrom_(other.drawnFrom_) {}
    // The target keeps its own drawing and takes the one handed on.
    ClockDrawing& operator=(const ClockDrawing& other)
    {
        if (this != &other)
            handed_ = other.handed_;
        return *this;
    }
    ClockDrawing(ClockDrawing&&) = default;
    ClockDrawing& operator=(ClockDrawing&&) = default;

    // Whether a drawing of width x height from `from` is made ahead: the area drew
    // none, or one of another size or from anything else.
    bool MadeAhead(int width, int height, const From& from) const
    {
        return drawnSize_ != std::pair(width, height) || !drawnFrom_ || !(*drawnFrom_ == from);
    }
    // The same, but not when what the area drew last at that size becomes `from` where it
    // lies (`follows(drawn)`): a clock's tick is drawn into the drawing in use.
    template <typename Follows>
    bool MadeAhead(int width, int height, const From& from, Follows&& follows) const
    {
        return MadeAhead(width, height, from) &&
               !(drawnSize_ == std::pair(width, height) && drawnFrom_ && follows(*drawnFrom_));
    }

    // Made by other work for `from`: the next drawing of `from` shows it as it is.
    void Hand(Bitmap made, From from)
    {
        handed_ = std::make_shared<Handed>(Handed{std::move(made), std::move(from)});
    }

    // The drawing of `from`, `width` x `height`: the one kept when it was drawn from
    // the same, else the one handed for it, else what `render(recycled)` draws, given
    // the memory kept or handed when it has that size. A render that also takes a
    // `const From*` is given what the memory still shows when it is the drawing kept
    // (null otherwise), so that it may draw only what changed. Memory let go goes by
    // another thread: unmapping a large drawing's written pages costs milliseconds.
    template <typename Render>
    const Bitmap& For(const From& from, int width, int height, Render&& render)
    {
        std::shared_ptr<Handed> handed = std::move(handed_);
        if (!keptFrom_ || !(*keptFrom_ == from) || kept_.IsNull()) {
            std::optional<From> shows = std::exchange(keptFrom_, std::nullopt);
            if (handed && handed->from == from && !handed->picture.IsNull()) {
                LetGo(std::exchange(kept_, std::move(handed->picture)));
                keptFrom_ = from;
            } else {
                const auto fits = [&](const Bitmap& b) { return b.Width() == width && b.Height() == height; };
                Bitmap recycled;
                if (fits(kept_)) {
                    recycled = std::exchange(kept_, Bitmap());
                } else {
                    shows.reset();
                    if (handed && fits(handed->picture))
                        recycled = std::move(handed->picture);
                }
                LetGo(std::exchange(kept_, Bitmap()));
                if constexpr (std::is_invocable_v<Render, Bitmap, const From*>)
                    kept_ = render(std::move(recycled), shows ? &*shows : nullptr);
                else
                    kept_ = render(std::move(recycled));
                if (!kept_.IsNull())
                    keptFrom_ = from;
            }
            drawnSize_ = kept_.IsNull() ? std::pair(0, 0) : std::pair(kept_.Width(), kept_.Height());
            drawnFrom_ = keptFrom_;
        }
        if (handed)
            LetGo(std::move(handed->picture));
        return kept_;
    }

    // Whether a drawing of width x height, or memory for one, waits for the next
    // Draw: that Draw draws it without memory to find.
    bool Holds(int width, int height) const
    {
        const auto fits = [&](const Bitmap& b) { return b.Width() == width && b.Height() == height; };
        return fits(kept_) || (handed_ && fits(handed_->picture));
    }

    void Release()
    {
        kept_ = Bitmap();
        keptFrom_.reset();
        drawnSize_ = {0, 0};
        drawnFrom_.reset();
        handed_.reset();
    }

private:
    struct Handed {
        Bitmap picture;
        From from;
    };

    static void LetGo(Bitmap picture)
    {
        if (!picture.IsNull())
            ReleaseElsewhere(std::make_shared<Bitmap>(std::move(picture)));
    }

    Bitmap kept_;
    std::optional<From> keptFrom_;
    std::pair<int, int> drawnSize_{0, 0};
    // What the area drew last (kept or not), for its copies.
    std::optional<From> drawnFrom_;
    std::shared_ptr<Handed> handed_;
};

// Memory for a clock area's drawing of width x height, black: `recycled` when it has
// that size. Counted for the thread that draws.
inline Bitmap ClockDrawingMemory(Bitmap recycled, int width, int height)
{
    ++ContentDrawingsOnThisThread();
    if (recycled.Width() != width || recycled.Height() != height)
        ++DrawingMemoryMadeOnThisThread();
    return Bitmap::Reused(std::move(recycled), width, height);
}

} // namespace korva
