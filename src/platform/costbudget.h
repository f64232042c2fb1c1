#pragma once

#include <cstdint>
#include <set>

#include <QString>

namespace korva {

// What one file may cost. A small file can ask for gigabytes (a page that declares
// 5,792 x 5,792, a GIF of 8192 x 8192 frames, millions of empty paragraphs): every
// reader that makes memory grow with what a file declares counts it here and stops
// where the count passes its limit, with a message in the "too large" style.
class CostBudget {
public:
    // Bytes one project may hold for what its areas declare (pages and pictures at 4
    // bytes a pixel, animation frames as they are held): 2^29, what 2^27 pixels of
    // pages took before. The same figure binds while the project is edited and when
    // it is opened, so whatever the editor let a user make opens again.
    static constexpr std::int64_t ProjectBytes = std::int64_t(1) << 29;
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

// Parts several areas share (one GIF's frames at one size) are counted once in a
// project: the first area that holds one counts it.
class CostShares {
public:
    // True the first time a part is met.
    bool FirstOf(const void* part) { return part == nullptr || parts_.insert(part).second; }

private:
    std::set<const void*> parts_;
};

// Bytes a picture of w x h holds at 4 bytes a pixel (0 for an empty one).
constexpr std::int64_t PictureBytes(std::int64_t w, std::int64_t h)
{
    return w > 0 && h > 0 ? w * h * 4 : 0;
}

// "<what> is too large: the project would need more than N MB in all."
QString ProjectTooLargeMessage(const QString& what);
// An area left out of the open cannot be sent until it is made smaller.
QString LeftOutCompileMessage(const QString& what);

} // namespace korva
