#pragma once

#include <cstdint>

namespace korva {

// The generator behind the random effect codes and the mosaic order: seeded again
// before every use, as the draws are made from the current second.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void Seed(std::uint32_t seed) = 0;
    // 0 .. 32767
    virtual int Next() = 0;
};

// The C runtime's linear congruential generator of the desktop platform, so the
// same second gives the same draws as there. One per animator, so areas playing on
// different threads never share state.
class CrtRandom : public RandomSource {
public:
    void Seed(std::uint32_t seed) override { state_ = seed; }
    int Next() override
    {
        state_ = state_ * 214013u + 2531011u;
        return int((state_ >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t state_ = 1;
};

} // namespace korva
