#pragma once

#include <cstdint>

#include "platform/costbudget.h"

namespace korva {

class CControlWindow;
class OpenProgressScope;

// What an open hands down to the readers of its records, through the archive they
// read from: the budget the project's records may still take, where the open shows
// its progress, and the area whose stored pages are being read. An archive without
// one (a record read alone, a copy in memory) counts nothing and shows nothing.
struct LoadContext {
    explicit LoadContext(std::int64_t budgetBytes = CostBudget::ProjectBytes) : Budget(budgetBytes) {}
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    CostBudget Budget;
    CostShares Shares;
    OpenProgressScope* Progress = nullptr;
    // Stored pages may not be larger than this area (none: any size up to the limit).
    const CControlWindow* PageOwner = nullptr;
};

} // namespace korva
