/*
 * Thresholds each pixel's red and green at 120 and drops its blue, so (200, 90, 255) becomes (255,
 * 0, 0).
 */
#include "poster/posterframes.h"

namespace korva {

void ReduceFrameColours(Bitmap& frame)
{
    const int w = frame.Width();
    for (int y = 0; y < frame.Height(); ++y) {
        std::uint32_t* row = frame.ScanLine(y);
        for (int x = 0; x < w; ++x) {
            const QRgb c = row[x];
            row[x] = qRgb(qRed(c) > 120 ? 255 : 0, qGreen(c) > 120 ? 255 : 0, 0);
        }
    }
}

} // namespace korva
