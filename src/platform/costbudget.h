#pragma once

#include <cstdint>

#include <QString>

namespace korva {

// What one file may cost. A small file can ask for gigabytes (a page that declares
// 5,792 x 5,792, a GIF of 8192 x 8192 frames, millions of empty paragraphs): every
// reader that makes memory grow with what a file declares counts it here and stops
// where the count passes its limit, with a message in the "too large" style.
class CostBudget {
public:
    // Pixels one project may decode and render in all (pages, animation frames, glyph
    // strips). 2^27 is what a 16 MB card file holds at one bit a pixel, so no project the
    // card can take is refused; at 4 bytes a pixel it keeps a project under 1 GB.
    static constexpr std::int64_t ProjectPixels = std::int64_t(1) << 27;
    // Runs and paragraphs together that one rich-text file may give: each costs a few
    // hundred bytes in the model and again in the editor's layout. 2^17 is what the
    // editors load in well under a second; at 2^20 they took several.
    static constexpr std::int64_t RichTextUnits = std::int64_t(1) << 17;

    explicit CostBudget(std::int64_t limit) : limit_(limit < 0 ? 0 : limit) {}

    // Counts n more; false, counting nothing, when that would pass the limit (or n is
    // negative).
    bool Take(std::int64_t n)
    {
        if (n < 0 || n > limit_ - used_)
            return false;
        used_ += n;
        return true;
    }
    // Hands back what a discarded part had taken.
    void Give(std::int64_t n) { used_ = n < 0 || n > used_ ? used_ : used_ - n; }

    std::int64_t Used() const { return used_; }
    std::int64_t Limit() const { return limit_; }
    std::int64_t Left() const { return limit_ - used_; }

private:
    std::int64_t limit_;
    std::int64_t used_ = 0;
};

// The budget of the project being opened on this thread, so that the kinds' loaders,
// however deep, count against one figure. None outside a load: then nothing is counted.
CostBudget* CurrentProjectBudget();

// Makes a budget the current project's for the scope's life (nested scopes restore
// the outer one).
class ProjectBudgetScope {
public:
    explicit ProjectBudgetScope(CostBudget& budget);
    ~ProjectBudgetScope();
    ProjectBudgetScope(const ProjectBudgetScope&) = delete;
    ProjectBudgetScope& operator=(const ProjectBudgetScope&) = delete;

private:
    CostBudget* outer_;
};

// Counts pixels against the current project's budget (if any). Raises, through the
// archive's damage error, with the message ProjectTooLargeMessage(what) when they
// would pass it; `what` names the file or item that asked.
void TakeProjectPixels(std::int64_t pixels, const QString& what);

// "<what> is too large: the project would need more than N million pixels in all."
QString ProjectTooLargeMessage(const QString& what);

} // namespace korva
