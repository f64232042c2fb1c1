#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "effects/effectsettings.h"
#include "effects/pageanimator.h"
#include "shell/records.h"

namespace korva {

// What a paged area's preview pass reads: its pages, its effect settings and where it
// lies. The UI thread publishes each part when it changes (pages on a rebuild, the
// rest on every Draw); a preview thread takes a snapshot per page. Copies share the
// published state, and a page stays alive while a preview still shows it.
class PreviewState {
public:
    using PageList = std::vector<PINGDATA>;

    struct Snapshot {
        std::shared_ptr<const PageList> Pages;
        EffectSettings Effects;
        AnimatorArea Area;
    };

    PreviewState() : pages_(std::make_shared<const PageList>()) {}
    PreviewState(const PreviewState& other) { *this = other; }
    PreviewState& operator=(const PreviewState& other)
    {
        if (this == &other)
            return *this;
        const Snapshot s = other.Take();
        std::lock_guard lock(mutex_);
        pages_ = s.Pages;
        effects_ = s.Effects;
        area_ = s.Area;
        return *this;
    }

    void PublishPages(PageList pages) { PublishPageList(std::make_shared<const PageList>(std::move(pages))); }
    // A list published already elsewhere (never null).
    void PublishPageList(std::shared_ptr<const PageList> pages)
    {
        std::lock_guard lock(mutex_);
        pages_.swap(pages);
    }
    void PublishPlay(const EffectSettings& effects, const AnimatorArea& area)
    {
        std::lock_guard lock(mutex_);
        effects_ = effects;
        area_ = area;
    }
    Snapshot Take() const
    {
        std::lock_guard lock(mutex_);
        return {pages_, effects_, area_};
    }
    std::shared_ptr<const PageList> Pages() const
    {
        std::lock_guard lock(mutex_);
        return pages_;
    }

    // A paged area's preview pass: every page enters over the one before, with the
    // calling thread's player (nothing outside a preview pass). The page count is read
    // again before every page: the UI thread may rebuild meanwhile.
    void PlayPages() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const PageList> pages_;
    EffectSettings effects_;
    AnimatorArea area_;
};

} // namespace korva
