/*
 * Turns a rendered bitmap into the card's one-bit planes, where a pixel is lit when its red byte
 * exceeds a threshold, or its green byte for the second plane. Horizontal screens pack rows
 * through PackRows. BarLed screens pack columns, rightmost first, through PackColumns, which reads
 * 32-row by 64-column blocks along their rows with LitMask and turns them with TransposeTwo32.
 * Both paths write 32-pixel groups as little-endian words with the first pixel in bit 31 and the
 * padding set. PackBitPlanesPerPixel builds the same bytes with a plain loop, and planes follow
 * one another in the output, each PackedPlaneBytes long.
 */
#include "content/bitplanes.h"

#include "platform/intmath.h"
#include "shell/ledparameterset.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korva {
namespace {

// Only the two-colour mode has a second, green plane.
int BitPlaneCount(int colorMode) { return colorMode == TwoColor ? 2 : 1; }

// Writes the word low byte first, whatever the host's byte order.
void StoreWord(std::uint8_t* out, std::uint32_t w)
{
    out[0] = std::uint8_t(w);
    out[1] = std::uint8_t(w >> 8);
    out[2] = std::uint8_t(w >> 16);
    out[3] = std::uint8_t(w >> 24);
}

// Swaps adjacent bits, then pairs, nibbles, bytes and halves, so bit 0 ends at bit 31 and pixel 0
// of a mask lands in the top bit.
std::uint32_t ReverseBits(std::uint32_t v)
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    return (v >> 16) | (v << 16);
}

// Pixels in memory are 0xffRRGGBB: red at bit 16, green at bit 8.
int ChannelShift(int plane) { return plane == 0 ? 16 : 8; }

// Bit i of the result is set when pixel i of the 32 (or fewer) is lit.
std::uint32_t LitMask(const std::uint32_t* px, int count, int shift, int threshold)
{
    std::uint32_t mask = 0;
    int i = 0;
#if defined(__SSE2__)
    // Sixteen pixels a pass: each of four loads takes 4 pixels, shifts the wanted channel down and
    // masks it to 0..255.
    const __m128i thr = _mm_set1_epi32(threshold);
    const __m128i ff = _mm_set1_epi32(0xFF);
    for (; i + 16 <= count; i += 16) {
        __m128i a = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i)), _mm_cvtsi32_si128(shift)), ff);
        __m128i b = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i + 4)), _mm_cvtsi32_si128(shift)), ff);
        __m128i c = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i + 8)), _mm_cvtsi32_si128(shift)), ff);
        __m128i d = _mm_and_si128(_mm_srl_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i + 12)), _mm_cvtsi32_si128(shift)), ff);
        // The compares give -1 or 0 per pixel; the two signed saturating packs keep those values
        // while narrowing them to 16 bytes in pixel order, and movemask takes one bit per byte,
        // placing pixel i + n at bit n before the shift by i.
        __m128i ab = _mm_packs_epi32(_mm_cmpgt_epi32(a, thr), _mm_cmpgt_epi32(b, thr));
        __m128i cd = _mm_packs_epi32(_mm_cmpgt_epi32(c, thr), _mm_cmpgt_epi32(d, thr));
        mask |= std::uint32_t(_mm_movemask_epi8(_mm_packs_epi16(ab, cd))) << i;
    }
#endif
    // The scalar loop finishes the last 0 to 15 pixels, or all of them without SSE2.
    for (; i < count; ++i)
        mask |= std::uint32_t(((px[i] >> shift) & 0xFF) > std::uint32_t(threshold)) << i;
    return mask;
}

void PackRows(const Bitmap& src, int width, int height, int shift, int threshold, std::uint8_t* out)
{
    // A width of 40 gives 2 groups; the second group holds 8 real pixels.
    const int groups = int(RoundUp32(width) / 32);
    const int inW = std::min(width, src.Width());
    for (int y = 0; y < height; ++y) {
        // Rows below the bitmap have no line, so their groups come out fully lit.
        const std::uint32_t* line = y < src.Height() ? src.ScanLine(y) : nullptr;
        for (int g = 0; g < groups; ++g) {
            const int x0 = g * 32;
            // Pixels of the bitmap inside this group: for x0 32 and an input width of 40, inside
            // is 8.
            const int inside = line ? std::clamp(inW - x0, 0, 32) : 0;
            std::uint32_t mask = inside ? LitMask(line + x0, inside, shift, threshold) : 0;
            // With inside 8, bits 8 to 31 are set.
            if (inside < 32)
                mask |= ~0u << inside; // padding and pixels outside read as lit
            // Reversing puts pixel x0 in bit 31 before the word is stored.
            StoreWord(out, ReverseBits(mask));
            out += 4;
        }
    }
}

// Transposes two 32x32 bit blocks side by side, one in each half of the words:
// bit c of word r goes to bit r of word c. Halves, then quarters, and so on down
// to single bits; no shift carries a bit across from one half to the other.
void TransposeTwo32(std::uint64_t a[32])
{
    // Starts with the low 16 columns of each 32-bit half.
    std::uint64_t m = 0x0000FFFF0000FFFFull;
    // After j halves, m ^= m << j turns 0x0000FFFF0000FFFF into 0x00FF00FF00FF00FF for j 8, and so
    // on down to alternate bits for j 1.
    for (int j = 16; j != 0; j >>= 1, m ^= m << j) {
        // (k + j + 1) & ~j skips the rows whose bit j is set, so each row k is paired once with
        // row k + j; for j 16, k runs 0 to 15.
        for (int k = 0; k < 32; k = (k + j + 1) & ~j) {
            // t marks where the upper j columns of row k differ from the lower j of row k + j; the
            // two xors swap those blocks.
            const std::uint64_t t = ((a[k] >> j) ^ a[k + j]) & m;
            a[k] ^= t << j;
            a[k + j] ^= t;
        }
    }
}

// Reading down columns pixel by pixel walks across cache lines; instead each
// block of 32 rows by 64 columns is read along its rows, like PackRows, and its
// bits transposed.
void PackColumns(const Bitmap& src, int width, int height, int shift, int threshold, std::uint8_t* out)
{
    // Each column is padded to a multiple of 32 rows, so a height of 40 gives 2 groups and 8 bytes
    // a column.
    const int groups = int(RoundUp32(height) / 32);
    const std::size_t columnBytes = std::size_t(groups) * 4;
    const int inW = std::min(width, src.Width());
    const int inH = std::min(height, src.Height());
    std::uint64_t block[32];
    for (int g = 0; g < groups; ++g) {
        // Bands of 64 columns, one in each 32-bit half of the block words.
        for (int x0 = 0; x0 < width; x0 += 64) {
            const int inside = std::clamp(inW - x0, 0, 64);
            // Columns in the low and high halves; the high half is empty for bands of 32 columns
            // or fewer.
            const int low = std::min(inside, 32), high = inside - low;
            // Row r of the band goes to block[31 - r], so that after the transpose
            // the top row lands in bit 31 of each column word.
            for (int r = 0; r < 32; ++r) {
                const int y = g * 32 + r;
                std::uint64_t mask = ~0ull; // padding rows and rows outside read as lit
                if (y < inH) {
                    const std::uint32_t* line = src.ScanLine(y) + x0;
                    mask = low ? LitMask(line, low, shift, threshold) : 0;
                    if (high)
                        mask |= std::uint64_t(LitMask(line + 32, high, shift, threshold)) << 32;
                    // Columns past the bitmap within the band are set, like padding.
                    if (inside < 64)
                        mask |= ~0ull << inside;
                }
                block[31 - r] = mask;
            }
            TransposeTwo32(block);
            // The last band may be narrower than 64: for a width of 40 only 40 columns are stored.
            const int count = std::min(64, width - x0);
            for (int c = 0; c < count; ++c) {
                // Columns 32 to 63 were transposed in the upper halves of the first 32 words.
                const std::uint32_t word = std::uint32_t(c < 32 ? block[c] : block[c - 32] >> 32);
                // Columns are written from the right, so canvas column 0 of a width-40 render
                // lands in column slot 39.
                StoreWord(out + std::size_t(width - 1 - (x0 + c)) * columnBytes + std::size_t(g) * 4, word);
            }
        }
    }
}

} // namespace

std::int64_t PackedPlaneBytes(std::int64_t width, std::int64_t height, int ledType)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Vertical screens pad the height and horizontal ones the width: BarLed 40 x 40 gives 40 * 64
    // / 8 = 320 bytes.
    return ledType == BarLed ? width * RoundUp32(height) / 8 : RoundUp32(width) * height / 8;
}

std::vector<std::uint8_t> PackBitPlanes(const Bitmap& source, int width, int height,
                                        int colorMode, int ledType, int threshold)
{
    if (width <= 0 || height <= 0)
        return {};
    const bool columns = ledType == BarLed;
    const std::size_t planeSize = std::size_t(PackedPlaneBytes(width, height, ledType));
    const int planes = BitPlaneCount(colorMode);
    // Planes are back to back, red first, each planeSize long.
    std::vector<std::uint8_t> out(planeSize * std::size_t(planes));
    for (int p = 0; p < planes; ++p) {
        std::uint8_t* dst = out.data() + planeSize * std::size_t(p);
        if (columns)
            PackColumns(source, width, height, ChannelShift(p), threshold, dst);
        else
            PackRows(source, width, height, ChannelShift(p), threshold, dst);
    }
    return out;
}

std::vector<std::uint8_t> PackBitPlanesPerPixel(const Bitmap& source, int width, int height,
                                                int colorMode, int ledType, int threshold)
{
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0)
        return out;
    const int planes = BitPlaneCount(colorMode);
    // Reads each pixel through GetPixel and its red or green byte; this is the slow reference.
    auto lit = [&](int x, int y, int plane) {
        ColorRef c = source.GetPixel(x, y);
        int value = plane == 0 ? RedOf(c) : GreenOf(c);
        return value > threshold;
    };
    for (int p = 0; p < planes; ++p) {
        if (ledType == BarLed) {
            const int hp = int(RoundUp32(height));
            // Columns from the right, each split into 32-row groups, the bytes of a group emitted
            // from b 3 down to 0.
            for (int x = width - 1; x >= 0; --x)
                for (int g = 0; g < hp / 32; ++g)
                    for (int b = 3; b >= 0; --b) {
                        std::uint8_t byte = 0;
                        for (int k = 0; k < 8; ++k) {
                            const int y = g * 32 + b * 8 + k;
                            // The first pixel of each byte goes to its top bit, and padding rows
                            // count as lit, so byte 0 holds rows 24 to 31 of the group, matching
                            // the little-endian word with the first row in bit 31.
                            byte = std::uint8_t((byte << 1) | (y >= height || lit(x, y, p) ? 1 : 0));
                        }
                        out.push_back(byte);
                    }
        } else {
            const int wp = int(RoundUp32(width));
            for (int y = 0; y < height; ++y)
                for (int g = 0; g < wp / 32; ++g)
                    for (int b = 3; b >= 0; --b) {
                        std::uint8_t byte = 0;
                        for (int k = 0; k < 8; ++k) {
                            const int x = g * 32 + b * 8 + k;
                            // The same byte layout along rows, with padding columns past the width
                            // set.
                            byte = std::uint8_t((byte << 1) | (x >= width || lit(x, y, p) ? 1 : 0));
                        }
                        out.push_back(byte);
                    }
        }
    }
    return out;
}

} // namespace korva
