#pragma once

#include <cstdint>

namespace korva {

// How a page enters, how long it stays and how it leaves. The seven values keep
// this order everywhere: in the objects, in PINGDATA, in the project file.
struct EffectSettings {
    std::uint8_t EntryOn = 0;
    std::int32_t EntryEffect = 0; // odd 1..123, 0 random
    std::int32_t EntrySpeed = 0;  // 0 fastest
    std::int32_t StayTime = 0;    // milliseconds
    std::uint8_t ExitOn = 0;
    std::int32_t ExitEffect = 0;  // even 2..124, 0 random
    std::int32_t ExitSpeed = 0;

    friend bool operator==(const EffectSettings&, const EffectSettings&) = default;

    static constexpr EffectSettings CaptionDefaults() { return {1, 17, 0, 0, 0, 18, 0}; }
    static constexpr EffectSettings MovingDefaults() { return {1, 0, 0, 2000, 0, 0, 0}; }

    template <typename Page>
    void CopyTo(Page& page) const
    {
        page.EntryOn = EntryOn;
        page.EntryEffect = EntryEffect;
        page.EntrySpeed = EntrySpeed;
        page.StayTime = StayTime;
        page.ExitOn = ExitOn;
        page.ExitEffect = ExitEffect;
        page.ExitSpeed = ExitSpeed;
    }
    template <typename Page>
    static EffectSettings From(const Page& page)
    {
        return {page.EntryOn, page.EntryEffect, page.EntrySpeed, page.StayTime,
                page.ExitOn, page.ExitEffect, page.ExitSpeed};
    }
};

} // namespace korva
