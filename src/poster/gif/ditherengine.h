#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "poster/gif/colorlookup.h"

namespace korva {

// One share of a pixel's error: dx along the direction of travel, dy rows below.
struct TDitherWeight {
    int dx;
    int dy;
    int weight;
};

// Maps pixels through a lookup row by row in serpentine order (the first row left
// to right). The base engine is nearest colour; the error-diffusion engines spread
// each pixel's error over neighbours by their weights. Dither() goes through the
// virtual lookup; Step() takes the concrete lookup so the reduction loop inlines it.
class TDitherEngine {
public:
    TDitherEngine(TColorLookup* lookup, int width);
    virtual ~TDitherEngine() = default;
    TDitherEngine(const TDitherEngine&) = delete;
    TDitherEngine& operator=(const TDitherEngine&) = delete;

    // The index for the pixel at the current column; the column moves on.
    virtual int Dither(int r, int g, int b);
    // Next row: error rows move up, the direction turns.
    virtual void NextLine();

    int Width() const { return width_; }
    int Direction() const { return direction_; }
    int Column() const { return column_; }
    int Divisor() const { return divisor_; }
    const std::vector<TDitherWeight>& Weights() const { return weights_; }

    template <class L>
    int Step(L& lookup, int r, int g, int b)
    {
        if (weights_.empty()) {
            int pr, pg, pb;
            column_ += direction_;
            return lookup.Find(r, g, b, pr, pg, pb);
        }
        const int x = column_ + pad_;
        const int cur = rowIndex(0);
        int fed[3] = {r, g, b};
        for (int ch = 0; ch < 3; ++ch) {
            const int e = errors_[size_t(ch)][size_t(cur + x)];
            fed[ch] = std::clamp(fed[ch] + (e + divisor_ / 2) / divisor_, 0, 255);
        }
        int pal[3];
        const int index = lookup.Find(fed[0], fed[1], fed[2], pal[0], pal[1], pal[2]);
        for (int ch = 0; ch < 3; ++ch)
            Spread(ch, fed[ch] - pal[ch]);
        column_ += direction_;
        return index;
    }

protected:
    TDitherEngine(TColorLookup* lookup, int width, int divisor, std::vector<TDitherWeight> weights);
    // Adds error * weight to each neighbour of the current column.
    void Spread(int channel, int error)
    {
        if (error == 0)
            return;
        auto& row = errors_[size_t(channel)];
        const int x = column_ + pad_;
        for (const TDitherWeight& w : weights_)
            row[size_t(rowIndex(w.dy) + x + w.dx * direction_)] += error * w.weight;
    }
    int rowIndex(int dy) const { return ((current_ + dy) % rows_) * stride_; }

    TColorLookup* lookup_;
    int width_;
    int direction_ = 1;
    int column_ = 0;

private:
    int divisor_ = 1;
    std::vector<TDitherWeight> weights_;
    int rows_ = 1;
    int pad_ = 0;
    int stride_ = 0;
    int current_ = 0;
    std::array<std::vector<std::int32_t>, 3> errors_;
};

class TFloydSteinbergDitherer final : public TDitherEngine {
public:
    TFloydSteinbergDitherer(TColorLookup* lookup, int width);
};

// The engines whose weights reach two columns and two rows.
class T5by3Ditherer : public TDitherEngine {
public:
    // Adds an error to the neighbours of the current column, by the weights.
    void SpreadError(int channel, int error) { Spread(channel, error); }

protected:
    T5by3Ditherer(TColorLookup* lookup, int width, int divisor, std::vector<TDitherWeight> weights)
        : TDitherEngine(lookup, width, divisor, std::move(weights)) {}
};

class TStuckiDitherer final : public T5by3Ditherer {
public:
    TStuckiDitherer(TColorLookup* lookup, int width);
};

class TSierraDitherer final : public T5by3Ditherer {
public:
    TSierraDitherer(TColorLookup* lookup, int width);
};

class TJarvisJudiceNinkeDitherer final : public T5by3Ditherer {
public:
    TJarvisJudiceNinkeDitherer(TColorLookup* lookup, int width);
};

class TStevensonArceDitherer final : public TDitherEngine {
public:
    TStevensonArceDitherer(TColorLookup* lookup, int width);
};

class TBurkesDitherer final : public TDitherEngine {
public:
    TBurkesDitherer(TColorLookup* lookup, int width);
};

} // namespace korva
