#pragma once

#include <cstdint>

namespace korva {

class TGIFItem;
class TGIFMemoryStream;

// Decodes one frame's image data (minimum code size, data sub-blocks, terminator)
// into its pixel buffer, which the caller has filled with the frame's background
// index. Short or damaged data leaves the rest of the buffer as filled.
class TLZWDecoder {
public:
    // Warnings go to reporter. A table that would not end (a code past the next
    // free entry, a first code that is no pixel) raises "Circular decoder table entry".
    // False when the data ran out before the frame's last pixel (a cut file); an end
    // code before it is the encoder's choice and counts as whole. With no pixels the
    // codes are followed all the same and nothing is written: the same answer, the
    // same warnings and the same exceptions as a decode.
    static bool Decode(TGIFMemoryStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                       TGIFItem* reporter);
};

} // namespace korva
