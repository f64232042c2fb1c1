#pragma once

#include <cstdint>

#include <QString>

namespace korva {

// The progress record passed by address with UM_PROGRESS.
struct PROGRESSINFO {
    std::int32_t TotalPercent = 0; // not limited here; the dialog shows at most 100
    std::int32_t DataPercent = 0;  // 0 to 100
    QString StatusText;
};

} // namespace korva
