/*
 * Builds the dither engines. Each error-diffusion engine is a divisor and a list of weights that
 * add up to the divisor, so a pixel's whole error is spread before rounding. The constructor sizes
 * a ring of error rows per channel, one for each dy plus the current row. Step reads the ring and
 * Spread writes it, and NextLine clears the finished row and turns the ring.
 */
#include "poster/gif/ditherengine.h"

#include <cstdlib>

namespace korva {

namespace {

// The weights of one row, mirrored: {dx, w} for each of +dx and -dx.
void Mirror(std::vector<TDitherWeight>& out, int dy, std::initializer_list<std::pair<int, int>> shares)
{
    for (const auto& [dx, w] : shares) {
        out.push_back({dx, dy, w});
        if (dx != 0)
            out.push_back({-dx, dy, w});
    }
}

// Sends the base engine's Dither through the lookup's virtual operation.
struct VirtualLookup {
    TColorLookup* lookup;
    // Adapts the virtual Lookup to the Find signature that Step calls.
    int Find(int r, int g, int b, int& pr, int& pg, int& pb) { return lookup->Lookup(r, g, b, pr, pg, pb); }
};

} // namespace

// With no weights the divisor is 1 and there are no error buffers, so Step only looks colours up.
TDitherEngine::TDitherEngine(TColorLookup* lookup, int width) : TDitherEngine(lookup, width, 1, {}) {}

TDitherEngine::TDitherEngine(TColorLookup* lookup, int width, int divisor, std::vector<TDitherWeight> weights)
    : lookup_(lookup), width_(width), divisor_(divisor), weights_(std::move(weights))
{
    int maxDx = 0;
    int maxDy = 0;
    for (const TDitherWeight& w : weights_) {
        maxDx = std::max(maxDx, std::abs(w.dx));
        maxDy = std::max(maxDy, w.dy);
    }
    rows_ = maxDy + 1;
    // Padding by the widest dx keeps every spread inside the row. Floyd-Steinberg gives 2 rows,
    // pad 1 and stride width + 2; Stevenson-Arce reaches dx 3 and dy 3, so 4 rows and pad 3.
    pad_ = maxDx;
    stride_ = width_ + 2 * pad_;
    if (!weights_.empty())
        for (auto& e : errors_)
            e.assign(size_t(rows_) * size_t(stride_), 0);
}

int TDitherEngine::Dither(int r, int g, int b)
{
    VirtualLookup lookup{lookup_};
    return Step(lookup, r, g, b);
}

void TDitherEngine::NextLine()
{
    if (!weights_.empty()) {
        // The finished row is cleared and becomes the last one.
        const int cur = rowIndex(0);
        // The row is cleared before it becomes the row furthest below, so later spreads add to it
        // from zero.
        for (auto& e : errors_)
            std::fill(e.begin() + cur, e.begin() + cur + stride_, 0);
        current_ = (current_ + 1) % rows_;
    }
    direction_ = -direction_;
    // Serpentine order: each row starts at the end where the last one finished.
    column_ = direction_ > 0 ? 0 : width_ - 1;
}

TFloydSteinbergDitherer::TFloydSteinbergDitherer(TColorLookup* lookup, int width)
    : TDitherEngine(lookup, width, 16, {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}})
{
}

static std::vector<TDitherWeight> StuckiWeights()
{
    // 8 + 4 on this row, 2·(2 + 4) + 8 below and 2·(1 + 2) + 4 two below make 42 in all.
    std::vector<TDitherWeight> w{{1, 0, 8}, {2, 0, 4}};
    Mirror(w, 1, {{2, 2}, {1, 4}, {0, 8}});
    Mirror(w, 2, {{2, 1}, {1, 2}, {0, 4}});
    return w;
}

static std::vector<TDitherWeight> SierraWeights()
{
    std::vector<TDitherWeight> w{{1, 0, 5}, {2, 0, 3}};
    Mirror(w, 1, {{2, 2}, {1, 4}, {0, 5}});
    Mirror(w, 2, {{1, 2}, {0, 3}});
    return w;
}

static std::vector<TDitherWeight> JarvisWeights()
{
    std::vector<TDitherWeight> w{{1, 0, 7}, {2, 0, 5}};
    Mirror(w, 1, {{2, 3}, {1, 5}, {0, 7}});
    Mirror(w, 2, {{2, 1}, {1, 3}, {0, 5}});
    return w;
}

static std::vector<TDitherWeight> StevensonArceWeights()
{
    // dx 3 and dy 3 make this the widest engine; its weights add up to 200.
    std::vector<TDitherWeight> w{{2, 0, 32}, {-3, 1, 12}, {-1, 1, 26}, {1, 1, 30}, {3, 1, 16}};
    Mirror(w, 2, {{2, 12}, {0, 26}});
    Mirror(w, 3, {{3, 5}, {1, 12}});
    return w;
}

static std::vector<TDitherWeight> BurkesWeights()
{
    std::vector<TDitherWeight> w{{1, 0, 8}, {2, 0, 4}};
    Mirror(w, 1, {{2, 2}, {1, 4}, {0, 8}});
    return w;
}

TStuckiDitherer::TStuckiDitherer(TColorLookup* lookup, int width) : T5by3Ditherer(lookup, width, 42, StuckiWeights()) {}

TSierraDitherer::TSierraDitherer(TColorLookup* lookup, int width) : T5by3Ditherer(lookup, width, 32, SierraWeights()) {}

TJarvisJudiceNinkeDitherer::TJarvisJudiceNinkeDitherer(TColorLookup* lookup, int width)
    : T5by3Ditherer(lookup, width, 48, JarvisWeights())
{
}

TStevensonArceDitherer::TStevensonArceDitherer(TColorLookup* lookup, int width)
    : TDitherEngine(lookup, width, 200, StevensonArceWeights())
{
}

TBurkesDitherer::TBurkesDitherer(TColorLookup* lookup, int width) : TDitherEngine(lookup, width, 32, BurkesWeights()) {}

} // namespace korva
