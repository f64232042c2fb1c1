#include "poster/posterframes.h"

#include <climits>
#include <cstdlib>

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

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    const long long q = (std::llabs(p) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
    const long long r = ((p < 0) != (c < 0)) ? -q : q;
    if (r > INT_MAX || r < INT_MIN)
        return -1;
    return static_cast<int>(r);
}

} // namespace korva
