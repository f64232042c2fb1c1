/*
 * Keeps a running byte total over sets of cost parts, counting each nonzero share key once; Add
 * folds parts in, With previews a total unchanged, and CostOf sums one set alone.
 */
#include "platform/costbudget.h"

namespace korva {

void CostTally::Add(const CostParts& parts)
{
    for (const CostPart& part : parts) {
        if (part.Bytes <= 0)
            continue;
        if (part.Share != 0 && !shared_.insert(part.Share).second)
            continue;
        total_ = CostSum(total_, part.Bytes);
    }
}

std::int64_t CostTally::With(const CostParts& parts) const
{
    std::int64_t total = total_;
    std::unordered_set<std::uint64_t> added;
    for (const CostPart& part : parts) {
        if (part.Bytes <= 0)
            continue;
        // A shared part is skipped when the tally already holds its key or an earlier part here
        // had it, so two {7, 100} parts add 100 once.
        if (part.Share != 0 && (shared_.count(part.Share) || !added.insert(part.Share).second))
            continue;
        total = CostSum(total, part.Bytes);
    }
    return total;
}

std::int64_t CostOf(const CostParts& parts)
{
    return CostTally().With(parts);
}

} // namespace korva
