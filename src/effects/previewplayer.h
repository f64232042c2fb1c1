#pragma once

#include <atomic>

namespace korva {

class EffectClock;
class FrameSink;
class PageAnimator;

// What a preview thread lends the areas it plays: its animator, the clock and frame
// sink behind it, and the preview's running flag. PlayPreview takes no arguments, so
// the preview engine installs its player for the pass with PreviewPlayerScope; the
// content kinds find it with CurrentPreviewPlayer(). Nothing a preview thread plays
// touches the canvas surface: frames go to the sink and the UI thread shows them.
struct PreviewPlayer {
    PageAnimator* Animator = nullptr;
    FrameSink* Sink = nullptr;
    EffectClock* Clock = nullptr;
    const std::atomic<bool>* Running = nullptr;

    bool IsRunning() const { return Running && Running->load(); }
};

// Installs a player for the calling thread until the scope ends (scopes nest).
class PreviewPlayerScope {
public:
    explicit PreviewPlayerScope(const PreviewPlayer& player);
    ~PreviewPlayerScope();
    PreviewPlayerScope(const PreviewPlayerScope&) = delete;
    PreviewPlayerScope& operator=(const PreviewPlayerScope&) = delete;

private:
    const PreviewPlayer* previous_;
};

// The calling thread's player, or null outside a preview pass.
const PreviewPlayer* CurrentPreviewPlayer();

} // namespace korva
