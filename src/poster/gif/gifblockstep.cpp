#include "poster/gif/gifblockstep.h"

#include <algorithm>
#include <array>

#include "poster/gif/gifmemorystream.h"

namespace korva {

std::int64_t GifSubBlocksEnd(const TGIFMemoryStream& stream, std::int64_t at)
{
    const std::uint8_t* bytes = stream.Data();
    const std::int64_t size = stream.Size();
    while (at >= 0 && at < size) {
        const int length = bytes[at++];
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
}

namespace {

// Blocks walked after each reading: enough to see a wrong one lose step, few enough
// that a file of many such blocks is not walked again and again.
constexpr int kStepBlocks = 16;

// How a walk of the blocks after a reading ended, worst first.
enum class StepEnd { Lost, Cut, Kept };

struct StepWalk {
    StepEnd end = StepEnd::Lost;
    bool onBlock = false;   // the reading ends on a block's first byte or the stream's end
    std::int64_t first = -1; // the first block after the reading, past any zero bytes
    std::array<std::int64_t, kStepBlocks> starts{};
    int blocks = 0;

    bool Passes(std::int64_t at) const
    {
        return std::find(starts.begin(), starts.begin() + blocks, at) != starts.begin() + blocks;
    }
    int Rank() const { return int(end) * 2 + (onBlock ? 1 : 0); }
};

// Follows the blocks from `at` as the reader takes them (zero bytes between blocks
// skipped, a graphic control of size 4 as its six bytes, every other extension and
// an image's data as data sub-blocks) until the trailer, the stream's end, a byte
// that starts no block or kStepBlocks blocks.
StepWalk WalkBlocksFrom(const TGIFMemoryStream& stream, std::int64_t at)
{
    const std::uint8_t* bytes = stream.Data();
    const std::int64_t size = stream.Size();
    const auto byteAt = [&](std::int64_t p) { return p >= 0 && p < size ? int(bytes[p]) : -1; };
    StepWalk walk;
    const int landing = byteAt(at);
    walk.onBlock = landing < 0 || landing == 0x21 || landing == 0x2C || landing == 0x3B;
    std::int64_t p = at;
    while (walk.blocks < kStepBlocks) {
        while (byteAt(p) == 0)
            ++p;
        if (walk.first < 0)
            walk.first = p;
        const int b = byteAt(p);
        if (b < 0 || b == 0x3B) {
            walk.end = StepEnd::Kept;
            return walk;
        }
        std::int64_t next = -1;
        if (b == 0x21) {
            const int label = byteAt(p + 1);
            if (label == 0xF9 && byteAt(p + 2) == 4)
                next = p + 8 <= size ? p + 8 : -1;
            else if (label >= 0)
                next = GifSubBlocksEnd(stream, p + 2);
        } else if (b == 0x2C) {
            const int packed = byteAt(p + 9);
            const std::int64_t data = p + 10 + (packed & 0x80 ? 3 * (std::int64_t(2) << (packed & 7)) : 0);
            const int minimum = packed < 0 ? -1 : byteAt(data);
            // The decoder refuses wider codes: the reading would end there.
            if (minimum > 11)
                return walk;
            if (minimum >= 0)
                next = GifSubBlocksEnd(stream, data + 1);
        } else {
            return walk;
        }
        if (next < 0) {
            walk.end = StepEnd::Cut;
            return walk;
        }
        walk.starts[std::size_t(walk.blocks++)] = p;
        p = next;
    }
    walk.end = StepEnd::Kept;
    return walk;
}

} // namespace

bool GifUsualReadingKeepsStep(const TGIFMemoryStream& stream, std::int64_t usualEnd, std::int64_t formatEnd)
{
    if (formatEnd < 0 || formatEnd == usualEnd)
        return true;
    if (usualEnd < 0)
        return false;
    const StepWalk usual = WalkBlocksFrom(stream, usualEnd);
    const StepWalk format = WalkBlocksFrom(stream, formatEnd);
    if (usual.Rank() != format.Rank())
        return usual.Rank() > format.Rank();
    // Both keep step as far as the walks went: the reading whose blocks take in where
    // the other lands reads the blocks that one skips.
    if (usual.Passes(format.first))
        return true;
    if (format.Passes(usual.first))
        return false;
    if (usual.end == StepEnd::Lost) {
        // Neither keeps step: the one that goes further.
        return usual.blocks > format.blocks;
    }
    return true;
}

} // namespace korva
