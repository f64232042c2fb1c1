#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effectfamilies.h"

namespace korva::effects {

namespace {

// The roller bars of the scroll effects.
constexpr ColorRef RollerColor = RGBColor(180, 180, 0);

// tan of a step's angle as the effects compute it (the angle converted with 3.1415926).
double SweepTan(int degrees)
{
    return std::tan(double(degrees) * 3.1415926 / 180.0);
}

// d·t truncated towards zero, no more than limit.
int ShapeRunLength(int d, double t, int limit)
{
    const double v = double(d) * t;
    return v >= double(limit) ? limit : int(v);
}

constexpr int SweepSteps = 19; // 0, 5 .. 90 degrees

// Spans of the slanted corner wipes in row y for step k: the new page goes over
// [from, to) of the row.
struct ShapeSpan {
    int From;
    int To;
};

ShapeSpan SlantedSpan(EffectCode code, int W, int H, int k, int y)
{
    switch (code) {
    case 65: return {W + H - k - y, W};  // x + y >= W + H - k
    case 67: return {W - k + y, W};      // x - y >= W - k
    case 69: return {0, k - H + y};      // x - y < k - H
    default: return {0, k - y};          // 71: x + y < k
    }
}

void NewSpan(EffectRun& run, int y, ShapeSpan s)
{
    const int from = std::max(s.From, 0), to = std::min(s.To, run.W);
    if (from < to)
        run.Canvas.CopyInPlace(run.New, from, y, to - from, 1);
}

} // namespace

void SquareCornerWipe(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, H = run.H, L = std::max(W, H);
    for (int i = 0; i <= L; ++i) {
        const int a = std::min(i, W), h = std::min(i, H);
        const int x = (code == 57 || code == 59) ? 0 : W - a;
        const int y = (code == 57 || code == 61) ? 0 : H - h;
        c.CopyWhole(run.Old);
        c.CopyInPlace(run.New, x, y, a, h);
        run.Step();
    }
}

void SlantedCornerWipe(EffectRun& run, EffectCode code)
{
    run.Canvas.CopyWhole(run.Old);
    for (int k = 0; k <= run.W + run.H; ++k) {
        for (int y = 0; y < run.H; ++y)
            NewSpan(run, y, SlantedSpan(code, run.W, run.H, k, y));
        run.Step();
    }
}

void Diamond(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, H = run.H;
    c.CopyWhole(run.Old);
    if (code == 73) { // the four slanted wipes at once: the old page shrinks to a diamond
        for (int k = 0; k <= (W + H) / 2; ++k) {
            for (int y = 0; y < H; ++y)
                for (EffectCode corner : {65, 67, 69, 71})
                    NewSpan(run, y, SlantedSpan(corner, W, H, k, y));
            run.Step();
        }
        return;
    }
    // 75: a diamond of the new page grows from (M, N).
    const int cx = run.M, cy = run.N;
    const int last = W > H ? W - 1 : H - 1;
    for (int k = 0; k <= last; ++k) {
        for (int t = 0; t < k; ++t) {
            const int w = k - t;
            if (cy - t >= 0)
                c.CopyInPlace(run.New, cx - w, cy - t, 2 * w, 1);
            if (cy + t < H)
                c.CopyInPlace(run.New, cx - w, cy + t, 2 * w, 1);
        }
        run.Step();
    }
}

void Rectangle(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, H = run.H;
    // The larger side's half sets the steps, the smaller one's when drawing stops.
    const int longHalf = W > H ? run.M : run.N;
    const int shortHalf = W > H ? run.N : run.M;
    if (code == 77) { // the old page shrinks to the middle
        for (int i = 0; i <= longHalf - 1; ++i) {
            c.CopyWhole(run.New);
            if (i <= shortHalf)
                c.CopyInPlace(run.Old, i, i, W - 2 * i, H - 2 * i);
            run.Step();
        }
        return;
    }
    // 79: the new page grows from the middle; steps that draw nothing still wait.
    c.CopyWhole(run.Old);
    for (int e = longHalf; e >= 0; --e) {
        if (e <= shortHalf)
            c.CopyInPlace(run.New, e, e, W - 2 * e, H - 2 * e);
        run.Step();
    }
}

void Cross(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, H = run.H, M = run.M, N = run.N;
    if (code == 81) { // the old page remains as a cross whose arms grow thinner
        const bool wide = W > H;
        const int last = wide ? M : N;
        for (int i = 0; i <= last; ++i) {
            c.CopyWhole(run.New);
            if (wide || i <= M)
                c.ColumnsInPlace(run.Old, i, W - i);
            if (!wide || i <= N)
                c.RowsInPlace(run.Old, i, H - i);
            run.Step();
        }
        return;
    }
    // 83: a cross of the new page widens from the middle.
    c.CopyWhole(run.Old);
    for (int j = 0; j <= N; ++j) {
        c.RowsInPlace(run.New, N - j, H - N + j);
        c.ColumnsInPlace(run.New, M - j, W - M + j);
        run.Step();
    }
}

void ClosingOpening(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const bool rows = code == 85 || code == 87;
    const int size = rows ? run.H : run.W;
    const int half = rows ? run.N : run.M;
    auto inPlace = [&](const Bitmap* src, int a, int b) {
        if (rows)
            c.RowsInPlace(src, a, b);
        else
            c.ColumnsInPlace(src, a, b);
    };
    if (code == 85 || code == 89) { // closing from both edges
        for (int i = 0; i <= half; ++i) {
            inPlace(run.New, 0, i);
            inPlace(run.New, size - i, size);
            inPlace(run.Old, i, size - i);
            run.Step();
        }
    } else { // 87, 91: opening from the middle
        for (int j = 0; j <= half; ++j) {
            inPlace(run.Old, 0, half - j);
            inPlace(run.Old, half + j, 2 * half);
            inPlace(run.New, half - j, half + j);
            run.Step();
        }
    }
}

void Scroll(EffectRun& run)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, M = run.M;
    for (int j = 0; j <= M; ++j) {
        c.ColumnsInPlace(nullptr, 0, M - j);
        c.ColumnsInPlace(nullptr, M + j, 2 * M);
        if (M - j > 2)
            c.FillColumns(M - j - 2, M - j, RollerColor);
        if (M + j + 2 < W)
            c.FillColumns(M + j, M + j + 2, RollerColor);
        c.ColumnsInPlace(run.New, M - j, M + j);
        run.Step();
    }
}

void ScrollClosing(EffectRun& run)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, M = run.M;
    // Old is the current page here; its own 10 ms pace, whatever the speed.
    constexpr int StepMs = 10;
    for (int e = 0; e <= M; ++e) {
        c.ColumnsInPlace(run.Old, e, W - e);
        if (e < M)
            c.FillColumns(e, e + 2, RollerColor);
        if (W - e > M)
            c.FillColumns(W - e - 2, W - e, RollerColor);
        c.ColumnsInPlace(nullptr, 0, e);
        c.ColumnsInPlace(nullptr, W - e, W);
        run.Stepper.FixedStep(StepMs);
    }
    c.CopyWhole(nullptr);
    run.Stepper.Frame();
}

void Blinds(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    constexpr int Slat = 8;
    const bool rows = code == 95;
    const int slats = (rows ? run.H : run.W) / Slat;
    for (int k = 0; k <= Slat; ++k) {
        c.CopyWhole(run.Old);
        for (int i = 0; i <= slats; ++i) {
            if (rows)
                c.RowsInPlace(run.New, Slat * i, Slat * i + k);
            else
                c.ColumnsInPlace(run.New, Slat * i, Slat * i + k);
        }
        run.Step();
    }
}

void Sector(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int H = run.H, M = run.M;
    c.CopyWhole(run.Old);
    for (int s = 0; s < SweepSteps; ++s) {
        const int a = 5 * s;
        if (a == 90) {
            c.ColumnsInPlace(run.New, 0, M);
            c.ColumnsInPlace(run.New, M, 2 * M);
            run.Step();
            continue;
        }
        const double t = SweepTan(a);
        switch (code) {
        case 99:
        case 103: // columns at distance d from the middle column, from the top or bottom edge
            for (int d = 0; d <= M; ++d) {
                const int h = ShapeRunLength(d, t, H);
                const int y = code == 99 ? 0 : H - h;
                c.CopyInPlace(run.New, M - d, y, 1, h);
                c.CopyInPlace(run.New, M + d, y, 1, h);
            }
            break;
        default: // 101, 105: a wedge about the middle column, opening from the top or bottom edge
            for (int r = 0; r < H; ++r) {
                const int w = ShapeRunLength(code == 101 ? r : H - r, t, M);
                c.CopyInPlace(run.New, M - w, r, 2 * w, 1);
            }
            break;
        }
        run.Step();
    }
}

namespace {

enum class Quadrant { TopLeft, TopRight, BottomLeft, BottomRight };
enum class Axis { Up, Down, Left, Right };

// One quadrant swept by a line turning about (M, N) away from its starting half-axis.
struct Sweep {
    Quadrant Quad;
    Axis Start;
};

void SweepQuadrant(EffectRun& run, Sweep sweep, int step)
{
    EffectCanvas& c = run.Canvas;
    const int M = run.M, N = run.N;
    const bool left = sweep.Quad == Quadrant::TopLeft || sweep.Quad == Quadrant::BottomLeft;
    const bool top = sweep.Quad == Quadrant::TopLeft || sweep.Quad == Quadrant::TopRight;
    const int qx = left ? 0 : M, qy = top ? 0 : N;
    const int a = 5 * step;
    if (a == 90) {
        c.CopyInPlace(run.New, qx, qy, M, N);
        return;
    }
    const double t = SweepTan(a);
    if (sweep.Start == Axis::Up || sweep.Start == Axis::Down) {
        // Every row at distance d from row N: a run beside column M.
        for (int y = qy; y < qy + N; ++y) {
            const int run_ = ShapeRunLength(top ? N - y : y - N, t, M);
            c.CopyInPlace(run.New, left ? M - run_ : M, y, run_, 1);
        }
    } else {
        // Every column at distance d from column M: a run beside row N.
        for (int x = qx; x < qx + M; ++x) {
            const int run_ = ShapeRunLength(left ? M - x : x - M, t, N);
            c.CopyInPlace(run.New, x, top ? N - run_ : N, 1, run_);
        }
    }
}

} // namespace

void RotatingLine(EffectRun& run, EffectCode code)
{
    using Q = Quadrant;
    // Counter-clockwise: top-left from up, bottom-left from left, bottom-right from
    // down, top-right from right; clockwise the mirror image.
    static constexpr Sweep Ccw[4] = {{Q::TopLeft, Axis::Up}, {Q::BottomLeft, Axis::Left},
                                     {Q::BottomRight, Axis::Down}, {Q::TopRight, Axis::Right}};
    static constexpr Sweep Cw[4] = {{Q::TopRight, Axis::Up}, {Q::BottomRight, Axis::Right},
                                    {Q::BottomLeft, Axis::Down}, {Q::TopLeft, Axis::Left}};
    const bool clockwise = code == 109 || code == 113 || code == 117;
    const Sweep* order = clockwise ? Cw : Ccw;
    // Lines turning together: one, two (opposite quadrants) or four.
    const int lines = code <= 109 ? 1 : code <= 113 ? 2 : 4;
    const int phases = 4 / lines;

    run.Canvas.CopyWhole(run.Old);
    for (int phase = 0; phase < phases; ++phase) {
        for (int s = 0; s < SweepSteps; ++s) {
            for (int l = 0; l < lines; ++l) {
                // Two lines pair opposite quadrants: 0 with 2, then 1 with 3.
                const int index = lines == 2 ? phase + 2 * l : phase * lines + l;
                SweepQuadrant(run, order[index], s);
            }
            run.Step();
        }
    }
}

void Mosaic(EffectRun& run, EffectCode code)
{
    const int cell = code == 119 ? 4 : code == 121 ? 8 : 16;
    run.Canvas.CopyWhole(run.Old);
    struct Cell {
        int X;
        int Y;
    };
    std::vector<Cell> cells;
    const int across = (run.W + cell - 1) / cell, down = (run.H + cell - 1) / cell;
    cells.reserve(std::size_t(across) * std::size_t(down));
    for (int i = 0; i < across; ++i)
        for (int j = 0; j < down; ++j)
            cells.push_back({i * cell, j * cell});
    run.Random.Seed(std::uint32_t(run.Stepper.CurrentSeconds()));
    // The last cell of the list is never picked while others remain.
    while (!cells.empty()) {
        const int n = int(cells.size()) - 1;
        const int j = n > 0 ? run.Random.Next() % n : 0;
        run.Canvas.CopyInPlace(run.New, cells[std::size_t(j)].X, cells[std::size_t(j)].Y, cell, cell);
        cells.erase(cells.begin() + j);
        run.Step();
    }
}

} // namespace korva::effects
