#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QRgb>
#include <QVector>

namespace korva {

// Maps a colour to a palette index and the palette's colour. The concrete lookups
// are final and inline, so the reduction loops call them without dispatch.
class TColorLookup {
public:
    explicit TColorLookup(QVector<QRgb> palette) : palette_(std::move(palette)) {}
    virtual ~TColorLookup() = default;

    // Returns the index; pr, pg, pb receive the palette colour.
    virtual int Lookup(int r, int g, int b, int& pr, int& pg, int& pb) = 0;
    int Colors() const { return int(palette_.size()); }
    const QVector<QRgb>& Palette() const { return palette_; }

protected:
    QVector<QRgb> palette_;
};

// Any palette: an inverse table of 32768 entries by 5-bit colour, filled with each
// entry's own colour, and on a miss with the nearest entry (sum of channel
// differences, first on ties), cached.
class TFastColorLookup final : public TColorLookup {
public:
    explicit TFastColorLookup(QVector<QRgb> palette);
    int Lookup(int r, int g, int b, int& pr, int& pg, int& pb) override
    {
        if (red_.empty()) {
            pr = pg = pb = 0;
            return 0;
        }
        return Find(r, g, b, pr, pg, pb);
    }
    // The palette must not be empty.
    int Find(int r, int g, int b, int& pr, int& pg, int& pb)
    {
        const int slot = (b >> 3) * 1024 + (g >> 3) * 32 + (r >> 3);
        int i = inverse_[size_t(slot)];
        if (i < 0)
            i = inverse_[size_t(slot)] = std::int16_t(Nearest(r, g, b));
        pr = red_[size_t(i)];
        pg = green_[size_t(i)];
        pb = blue_[size_t(i)];
        return i;
    }

private:
    int Nearest(int r, int g, int b) const;
    std::vector<std::int16_t> inverse_;
    std::vector<std::uint8_t> red_, green_, blue_;
};

// The 216-colour web palette: level (x + 3) / 51 per channel.
class TWebColorLookup final : public TColorLookup {
public:
    TWebColorLookup();
    int Lookup(int r, int g, int b, int& pr, int& pg, int& pb) override { return Find(r, g, b, pr, pg, pb); }
    static int Level(int x) { return (x + 3) / 51; }
    int Find(int r, int g, int b, int& pr, int& pg, int& pb) const
    {
        const int lr = Level(r), lg = Level(g), lb = Level(b);
        pr = lr * 51;
        pg = lg * 51;
        pb = lb * 51;
        return lr * 36 + lg * 6 + lb;
    }
};

// 256 greys: y = (29b + 150g + 77r) / 256.
class TGrayScaleLookup final : public TColorLookup {
public:
    TGrayScaleLookup();
    int Lookup(int r, int g, int b, int& pr, int& pg, int& pb) override { return Find(r, g, b, pr, pg, pb); }
    int Find(int r, int g, int b, int& pr, int& pg, int& pb) const
    {
        const int y = (29 * b + 150 * g + 77 * r) >> 8;
        pr = pg = pb = y;
        return y;
    }
};

// Black below 32513 of 29b + 150g + 77r, white from there.
class TMonochromeLookup final : public TColorLookup {
public:
    TMonochromeLookup();
    int Lookup(int r, int g, int b, int& pr, int& pg, int& pb) override { return Find(r, g, b, pr, pg, pb); }
    int Find(int r, int g, int b, int& pr, int& pg, int& pb) const
    {
        if (29 * b + 150 * g + 77 * r < 32513) {
            pr = pg = pb = 0;
            return 0;
        }
        pr = pg = pb = 255;
        return 1;
    }
};

} // namespace korva
