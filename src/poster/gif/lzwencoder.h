#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "poster/gif/gifencoder.h"

namespace korva {

// The encoder's dictionary: 8009 slots, each holding key * 4096 + code, where
// key = prefix * 256 + pixel. A slot at 0xFFFFF000 or above is empty.
class THashTable {
public:
    static constexpr int Size = 8009;
    static constexpr std::uint32_t EmptyMark = 0xFFFFF000u;

    THashTable() { Clear(); }
    void Clear() { std::memset(slots_.data(), 0xFF, sizeof(slots_)); }

    // The code stored for key, or -1; slot gets where the key would go.
    int Find(std::uint32_t key, int& slot) const
    {
        std::uint32_t h = (key ^ (key >> 4)) % Size;
        // Doubling modulo 8009 runs through only 4004 slots before it repeats;
        // after that many probes the walk goes on slot by slot, so it always ends.
        int probes = 0;
        for (;;) {
            const std::uint32_t v = slots_[h];
            if (v >= EmptyMark) {
                slot = int(h);
                return -1;
            }
            if ((v >> 12) == key)
                return int(v & 0xFFF);
            if (++probes < 4004)
                h = h == 0 ? Size - 1 : (2 * h < std::uint32_t(Size) ? 2 * h : 2 * h - Size);
            else
                h = h + 1 == std::uint32_t(Size) ? 0 : h + 1;
        }
    }
    int Lookup(std::uint32_t key) const
    {
        int slot;
        return Find(key, slot);
    }
    void Insert(std::uint32_t key, int code)
    {
        int slot;
        if (Find(key, slot) < 0)
            slots_[size_t(slot)] = (key << 12) | std::uint32_t(code);
    }
    void Store(int slot, std::uint32_t key, int code) { slots_[size_t(slot)] = (key << 12) | std::uint32_t(code); }

private:
    std::array<std::uint32_t, Size> slots_;
};

// GIF's LZW: greedy longest match, a clear code when the table would pass 4095.
class TLZWEncoder final : public TGIFEncoder {
protected:
    void DoCompress() override;

private:
    void Clear();
    void Emit(int code);

    int nextFree_ = 0;
    THashTable table_;
    // For each prefix code, the pixel that last followed it and the code found or
    // made for the pair, as pixel * 4096 + code (all ones: none). Smooth pictures
    // repeat continuations, and a hit here spares the walk through the table.
    std::array<std::uint32_t, 4096> recent_;
};

// Run-length coding that only relies on the decoder's own table growth.
class TRLEEncoder final : public TGIFEncoder {
protected:
    void DoCompress() override;
};

} // namespace korva
