#pragma once

#include <cstdint>

namespace korva {

class TGIFMemoryStream;

// The end of the data sub-blocks that start at `at` (just past their zero byte), or
// -1 when they run past the end of the stream.
std::int64_t GifSubBlocksEnd(const TGIFMemoryStream& stream, std::int64_t at);

// A block whose size byte may be wrong (a graphic control, a plain text) can be read
// two ways: the usual fixed length, or the format's (as many bytes as its size byte
// says, then data sub-blocks). Given where each reading ends (-1: past the stream's
// end), whether the usual one is to be taken: the blocks after each are walked a
// little way, and the reading that keeps step with them wins; where both do, the one
// that reads the blocks the other skips, else the usual one. Readings that end at the
// same place need no walk.
bool GifUsualReadingKeepsStep(const TGIFMemoryStream& stream, std::int64_t usualEnd, std::int64_t formatEnd);

} // namespace korva
