/*
 * Builds the palettes of the colour lookups and the fast lookup's tables. The constructor splits
 * the palette into channel arrays and seeds a 32768-slot inverse table. Nearest scans every entry
 * when Find meets an empty slot.
 */
#include "poster/gif/colorlookup.h"

#include "poster/gif/reducebitmap.h"

namespace korva {

TFastColorLookup::TFastColorLookup(QVector<QRgb> palette)
    : TColorLookup(std::move(palette)), inverse_(32768, -1)
{
    const int n = std::min<int>(int(palette_.size()), 256);
    palette_.resize(n);
    red_.resize(size_t(n));
    green_.resize(size_t(n));
    blue_.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const QRgb c = palette_[i];
        red_[size_t(i)] = std::uint8_t(qRed(c));
        green_[size_t(i)] = std::uint8_t(qGreen(c));
        blue_[size_t(i)] = std::uint8_t(qBlue(c));
        // The slot uses 5 bits per channel with blue highest: (255,0,0) gives 31 and (0,0,255)
        // gives 31744. The first entry to land in a slot keeps it.
        const int slot = (qBlue(c) >> 3) * 1024 + (qGreen(c) >> 3) * 32 + (qRed(c) >> 3);
        if (inverse_[size_t(slot)] < 0)
            inverse_[size_t(slot)] = std::int16_t(i);
    }
}

int TFastColorLookup::Nearest(int r, int g, int b) const
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < red_.size(); ++i) {
        const int d = std::abs(r - red_[i]) + std::abs(g - green_[i]) + std::abs(b - blue_[i]);
        // Strict less-than keeps the first of equally distant entries.
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

TWebColorLookup::TWebColorLookup() : TColorLookup(WebPalette()) {}

TGrayScaleLookup::TGrayScaleLookup() : TColorLookup(GrayScalePalette()) {}

TMonochromeLookup::TMonochromeLookup() : TColorLookup(MonochromePalette()) {}

} // namespace korva
