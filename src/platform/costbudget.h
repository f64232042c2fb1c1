#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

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

// One part of what an area holds for what its record declares. A part that several
// areas may hold at once (one GIF's frames at one size) carries a key made from what
// it is made of, so equal records give equal keys; 0 is a part of the area's own.
struct CostPart {
    std::uint64_t Share = 0;
    std::int64_t Bytes = 0;
};
using CostParts = std::vector<CostPart>;

// The bytes of a set of parts, each shared part counted once: a sum that depends on
// the set of records alone, never on which of them came first.
class CostTally {
public:
    void Add(const CostParts& parts);
    // The total with the parts added, the tally left as it is.
    std::int64_t With(const CostParts& parts) const;
    std::int64_t Total() const { return total_; }

private:
    std::int64_t total_ = 0;
    std::unordered_set<std::uint64_t> shared_;
};

// The sum of the parts, shared ones once.
std::int64_t CostOf(const CostParts& parts);
// a + b, held at the int64 range.
constexpr std::int64_t CostSum(std::int64_t a, std::int64_t b)
{
    if (b > 0 && a > INT64_MAX - b)
        return INT64_MAX;
    return a + b;
}

// Bytes a picture of w x h holds at 4 bytes a pixel (0 for an empty one).
constexpr std::int64_t PictureBytes(std::int64_t w, std::int64_t h)
{
    return w > 0 && h > 0 ? w * h * 4 : 0;
}

} // namespace korva
