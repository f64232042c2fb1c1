#pragma once

#include <array>
#include <cstdint>

#include "platform/oledatetime.h"

namespace korva {

class Archive;

// The screen schedule: display-off periods, brightness levels and periods, and the
// optional clock setting that travels in the card data header. The dialog that
// edits it works on this record.
class CProjectSet {
public:
    std::int32_t PowerOnLevel = 0;
    std::array<std::int32_t, 4> BrightLevel{};
    std::array<std::int32_t, 4> DisplayPeriodOn{};
    std::array<std::int32_t, 4> BrightPeriodOn{};
    std::int32_t ClockSetOn = 0;
    OleDateTime ClockDate;
    OleDateTime ClockTime;
    std::array<OleDateTime, 4> DisplayOffHour;
    std::array<OleDateTime, 4> DisplayOffMinute;
    std::array<OleDateTime, 4> DisplayOnHour;
    std::array<OleDateTime, 4> DisplayOnMinute;
    std::array<OleDateTime, 4> BrightStartHour;
    std::array<OleDateTime, 4> BrightStartMinute;

    // Levels and switches to 0; the times keep their values.
    void ClearSchedule();
    // 44 int32 in file order.
    void Serialize(Archive& ar);
};

} // namespace korva
