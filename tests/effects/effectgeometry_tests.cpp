// Every entry and exit code played on coded pages and compared, step by step,
// with what the effect's geometry says each pixel shows. The expectations below
// are per-pixel statements of the effect rules ("rows y < H - i show the old page
// at row y"), written independently of the span copies the effects use.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "effects/effecttiming.h"
#include "effects/pageanimator.h"
#include "effecttestkit.h"

namespace korva {
namespace {

using namespace testkit;

// Where an expected pixel comes from: Keep leaves what the previous frame showed, Old and New read
// a page pixel, Black is black, and Roller is the fixed roller colour.
enum class Src { Keep, Old, New, Black, Roller };

// Carries the source coordinates, so shifted effects can state which page pixel lands on the
// target pixel.
struct Val {
    Src src = Src::Keep;
    int x = 0;
    int y = 0;
};

Val Kp() { return {}; }
Val O(int x, int y) { return {Src::Old, x, y}; }
Val Nw(int x, int y) { return {Src::New, x, y}; }
Val Bk() { return {Src::Black}; }
Val Rl() { return {Src::Roller}; }

bool In(int v, int a, int b) { return v >= a && v < b; }

// Gives the tangent of 5*s degrees, so steps 0 to 17 sweep 0 to 85 degrees; callers treat step 18
// (90 degrees) on its own. With this truncated pi, 45 degrees gives a tangent just under 1.
double Tan(int s) { return std::tan(double(5 * s) * 3.1415926 / 180.0); }
// Clamps to limit, then truncates toward zero; 10 * Tan(9) is just under 10 and so gives 9, not
// 10.
int Trunc(double v, int limit) { return int(std::min(v, double(limit))); }

// Frames an entry code draws on a W by H area (its steps).
int EntrySteps(int code, int W, int H)
{
    // M and N are the half sizes rounded down, and L is the longer side. On 40x16, code 5 takes H
    // + 1 = 17 steps and code 29 takes M + 2 = 22. Codes not listed, such as the mosaics, return
    // 0.
    const int M = W / 2, N = H / 2, L = std::max(W, H);
    switch (code) {
    case 1: return 1;
    case 3: return 5;
    case 5: case 7: case 9: case 11: case 39: case 41: case 43: case 51: return H + 1;
    case 13: case 15: case 17: case 19: case 37: case 45: case 47: case 49: return W + 1;
    case 21: case 23: case 25: case 27: case 57: case 59: case 61: case 63: return L + 1;
    case 29: return M + 2;
    case 31: return M + 1;
    case 33: return N + 2;
    case 35: return N + 1;
    case 53: case 55: return 2 * H + 1;
    case 65: case 67: case 69: case 71: return W + H + 1;
    case 73: return (W + H) / 2 + 1;
    case 75: return L;
    case 77: return W > H ? M : N;
    case 79: case 81: return W > H ? M + 1 : N + 1;
    case 83: case 85: case 87: return N + 1;
    case 89: case 91: case 93: return M + 1;
    case 95: case 97: return 9;
    case 99: case 101: case 103: case 105: case 115: case 117: return 19;
    case 107: case 109: return 76;
    case 111: case 113: return 38;
    default: return 0;
    }
}

// Families that paint the old page whole once before their first step.
bool OldWholeFirst(int code)
{
    // For these entry codes, the screen before the first compared step holds the old page instead
    // of black.
    return (code >= 21 && code <= 27) || (code >= 65 && code <= 75) || code == 79 || code == 83 || code >= 99;
}

enum class Q { TL, TR, BL, BR };
enum class Ax { Up, Down, Left, Right };
// One quadrant's sweep: the axis it grows from and the phase it runs in. A quadrant keeps its
// pixels until its phase comes, and shows the new page once its phase is over.
struct Sweep {
    Q q;
    Ax start;
    int phase;
};

// 107 and 109 sweep one quadrant per phase (4 x 19 = 76 steps), 111 and 113 two at a time (38
// steps), and 115 and the default 117 all four at once (19 steps), matching EntrySteps.
std::vector<Sweep> Schedule(int code)
{
    switch (code) {
    case 107: return {{Q::TL, Ax::Up, 0}, {Q::BL, Ax::Left, 1}, {Q::BR, Ax::Down, 2}, {Q::TR, Ax::Right, 3}};
    case 109: return {{Q::TR, Ax::Up, 0}, {Q::BR, Ax::Right, 1}, {Q::BL, Ax::Down, 2}, {Q::TL, Ax::Left, 3}};
    case 111: return {{Q::TL, Ax::Up, 0}, {Q::BR, Ax::Down, 0}, {Q::BL, Ax::Left, 1}, {Q::TR, Ax::Right, 1}};
    case 113: return {{Q::TR, Ax::Up, 0}, {Q::BL, Ax::Down, 0}, {Q::BR, Ax::Right, 1}, {Q::TL, Ax::Left, 1}};
    case 115: return {{Q::TL, Ax::Up, 0}, {Q::BL, Ax::Left, 0}, {Q::BR, Ax::Down, 0}, {Q::TR, Ax::Right, 0}};
    default: return {{Q::TR, Ax::Up, 0}, {Q::BR, Ax::Right, 0}, {Q::BL, Ax::Down, 0}, {Q::TL, Ax::Left, 0}};
    }
}

// Step k splits into phase k / 19 and sub-step k % 19. The last column or row of an odd-sized area
// is never drawn. For code 107, k = 21 gives phase 1 and sub-step 2: top-left is already new, and
// bottom-left is being swept.
Val RotatingPixel(int code, int W, int H, int k, int x, int y)
{
    const int M = W / 2, N = H / 2;
    if (x >= 2 * M || y >= 2 * N)
        return Kp();
    const bool left = x < M, top = y < N;
    const Q q = top ? (left ? Q::TL : Q::TR) : (left ? Q::BL : Q::BR);
    const int phase = k / 19, s = k % 19;
    for (const Sweep& sw : Schedule(code)) {
        if (sw.q != q)
            continue;
        if (sw.phase < phase)
            return Nw(x, y);
        if (sw.phase > phase)
            return Kp();
        if (s == 18)
            return Nw(x, y);
        const double t = Tan(s);
        if (sw.start == Ax::Up || sw.start == Ax::Down) {
            // At a distance d from the centre row, the new run spans min(d * tan, M) columns next
            // to the centre column; the horizontal case below swaps the roles of rows and columns.
            const int run = Trunc((top ? N - y : y - N) * t, M);
            return (left ? x >= M - run : x < M + run) ? Nw(x, y) : Kp();
        }
        const int run = Trunc((left ? M - x : x - M) * t, N);
        return (top ? y >= N - run : y < N + run) ? Nw(x, y) : Kp();
    }
    return Kp();
}

// What pixel (x, y) is given in step k of entry code `code` (Keep: not drawn).
Val EntryPixel(int code, int W, int H, int k, int x, int y)
{
    // Gives the pixel rule for step k, with i as a second name for k; rules using Keep leave
    // pixels as the earlier frames drew them.
    const int M = W / 2, N = H / 2;
    const int i = k;
    switch (code) {
    case 1: return Nw(x, y);
    case 3: return k == 4 ? Nw(x, y) : k % 2 == 0 ? O(x, y) : Bk();
    // Edge cover and push.
    case 5: return y < H - i ? O(x, y) : Nw(x, y - (H - i));
    case 7: return y < i ? Nw(x, y + H - i) : O(x, y);
    case 13: return x < W - i ? O(x, y) : Nw(x - (W - i), y);
    case 15: return x < i ? Nw(x + W - i, y) : O(x, y);
    // Push up: the old page also moves up by i rows while the new page enters below it.
    case 9: return y < H - i ? O(x, y + i) : Nw(x, y - (H - i));
    case 11: return y < i ? Nw(x, y + H - i) : O(x, y - i);
    case 17: return x < W - i ? O(x + i, y) : Nw(x - (W - i), y);
    case 19: return x < i ? Nw(x + W - i, y) : O(x - i, y);
    // Corner cover: a rectangle of a by c.
    case 21: case 23: case 25: case 27: {
        // A growing rectangle, i by i clipped to the area, shows the new page's far corner slid in
        // from the named corner.
        const int a = std::min(i, W), c = std::min(i, H);
        const bool fromLeft = code == 21 || code == 23, fromTop = code == 21 || code == 25;
        const bool inX = fromLeft ? x < a : x >= W - a;
        const bool inY = fromTop ? y < c : y >= H - c;
        if (!inX || !inY)
            return Kp();
        return Nw(fromLeft ? x + W - a : x - (W - a), fromTop ? y + H - c : y - (H - c));
    }
    // Squeeze and split, horizontal.
    case 29:
        // Squeeze: i new columns grow in place at each edge, and the old halves are pushed toward
        // the centre; columns from 2M - i to W - i keep their pixels.
        if (x < i || x >= W - i) return Nw(x, y);
        if (In(x, i, M)) return O(x - i, y);
        if (In(x, M, 2 * M - i)) return O(x + i, y);
        return Kp();
    case 31:
        // Split: the new page shows in place in the middle, and the old halves are pushed outward
        // by i.
        if (In(x, M - i, W - M + i)) return Nw(x, y);
        if (x < M - i) return O(x + i, y);
        return O(x - (W - M + i) + M, y);
    case 33:
        if (y < i || y >= H - i) return Nw(x, y);
        if (In(y, i, N)) return O(x, y - i);
        if (In(y, N, 2 * N - i)) return O(x, y + i);
        return Kp();
    case 35:
        if (In(y, N - i, H - N + i)) return Nw(x, y);
        if (y < N - i) return O(x, y + i);
        return O(x, y - (H - N + i) + N);
    // Six bands: even ones as code 13 (or 5), odd ones as 19 (or 7), within the band.
    case 37: {
        // Bands are H / 6 rows high, and rows past the sixth band join band 5; when H < 6, q is 0
        // and every row counts as band 5.
        const int q = H / 6, band = q > 0 ? std::min(y / q, 5) : 5;
        if (band % 2 == 0)
            return x < W - i ? O(x, y) : Nw(x - (W - i), y);
        return x < i ? Nw(x + W - i, y) : O(x - i, y);
    }
    case 39: {
        const int q = W / 6, band = q > 0 ? std::min(x / q, 5) : 5;
        if (band % 2 == 0)
            return y < H - i ? O(x, y) : Nw(x, y - (H - i));
        return y < i ? Nw(x, y + H - i) : O(x, y);
    }
    // Edge wipe.
    case 41: return y >= H - k ? Nw(x, y) : O(x, y);
    case 43: return y < k ? Nw(x, y) : O(x, y);
    case 45: return x >= W - k ? Nw(x, y) : O(x, y);
    case 47: return x < k ? Nw(x, y) : O(x, y);
    // Laser: the leading column (row) drawn out to the far edge.
    case 49: return x < i ? Nw(x, y) : i < W ? Nw(i, y) : Kp();
    case 51: return y < i ? Nw(x, y) : i < H ? Nw(x, i) : Kp();
    // Snow: settled rows from the bottom, falling rows every other step.
    case 53: {
        if (i >= H && y >= 2 * H - i)
            return Nw(x, y);
        // Falling rows appear on even steps only: new row r is drawn at y = 2r - 2H + i while that
        // y is at or above r. With H = 16 and i = 4, row 14 is drawn at y 0 and row 15 at y 2.
        const int twice = y + 2 * H - i;
        if (i >= 2 && i % 2 == 0 && twice % 2 == 0) {
            const int row = twice / 2;
            if (row >= H - i + 1 && row <= H - 1 && y <= row)
                return Nw(x, row);
        }
        return Kp();
    }
    case 55: {
        if (i >= H && y < i - H)
            return Nw(x, y);
        const int twice = y - H + i;
        if (i % 2 == 0 && i <= H && twice >= 0 && twice % 2 == 0 && twice / 2 < i)
            return Nw(x, twice / 2);
        return Kp();
    }
    // Square corner wipe: new in place inside the corner rectangle, old elsewhere.
    case 57: case 59: case 61: case 63: {
        const int a = std::min(i, W), c = std::min(i, H);
        const bool inX = (code == 57 || code == 59) ? x < a : x >= W - a;
        const bool inY = (code == 57 || code == 61) ? y < c : y >= H - c;
        return inX && inY ? Nw(x, y) : O(x, y);
    }
    // The diagonal wipes move a line x + y or x - y across the area, so W + H + 1 steps cover it
    // from the starting corner.
    case 65: return x + y >= W + H - k ? Nw(x, y) : Kp();
    case 67: return x - y >= W - k ? Nw(x, y) : Kp();
    case 69: return x - y < k - H ? Nw(x, y) : Kp();
    case 71: return x + y < k ? Nw(x, y) : Kp();
    case 73:
        return (x + y >= W + H - k || x - y >= W - k || x - y < k - H || x + y < k) ? Nw(x, y) : Kp();
    case 75: {
        // Diamond: a row t away from the centre row shows the new page within k - t columns of the
        // centre column.
        const int t = std::abs(y - N), w = k - t;
        return t < k && In(x, M - w, M + w) ? Nw(x, y) : Kp();
    }
    case 77: {
        const int limit = W > H ? N : M;
        // The old page stays inside a frame inset by k, while outside it turns new; past the limit
        // every pixel is new.
        return k <= limit && In(x, k, W - k) && In(y, k, H - k) ? O(x, y) : Nw(x, y);
    }
    case 79: {
        const int e = (W > H ? M : N) - k, limit = W > H ? N : M;
        return e <= limit && In(x, e, W - e) && In(y, e, H - e) ? Nw(x, y) : Kp();
    }
    case 81: {
        const bool wide = W > H;
        const bool cols = wide || k <= M, rows = !wide || k <= N;
        return (cols && In(x, k, W - k)) || (rows && In(y, k, H - k)) ? O(x, y) : Nw(x, y);
    }
    case 83: return In(y, N - k, H - N + k) || In(x, M - k, W - M + k) ? Nw(x, y) : Kp();
    // Closing and opening.
    case 85: return y < k || y >= H - k ? Nw(x, y) : O(x, y);
    // Opening from the middle; on odd H, row 2N lies outside both ranges and keeps its pixels.
    case 87: return In(y, N - k, N + k) ? Nw(x, y) : (y < N - k || In(y, N + k, 2 * N)) ? O(x, y) : Kp();
    case 89: return x < k || x >= W - k ? Nw(x, y) : O(x, y);
    case 91: return In(x, M - k, M + k) ? Nw(x, y) : (x < M - k || In(x, M + k, 2 * M)) ? O(x, y) : Kp();
    // Scroll: black, two rollers, the page opening between them.
    case 93: {
        // Scroll: the new page opens from the centre, with a 2-pixel roller on each side while
        // there is room, and black outside the rollers.
        const int j = k;
        if (In(x, M - j, M + j)) return Nw(x, y);
        if (M - j > 2 && In(x, M - j - 2, M - j)) return Rl();
        if (M + j + 2 < W && In(x, M + j, M + j + 2)) return Rl();
        if (x < M - j || In(x, M + j, 2 * M)) return Bk();
        return Kp();
    }
    // Blinds: each 8-row band shows the new page on its first k rows, over 9 steps.
    case 95: return y % 8 < k ? Nw(x, y) : O(x, y);
    case 97: return x % 8 < k ? Nw(x, y) : O(x, y);
    // Sectors: at 90 degrees the columns [0, 2M).
    case 99: case 101: case 103: case 105: {
        if (k == 18)
            return x < 2 * M ? Nw(x, y) : Kp();
        const double t = Tan(k);
        if (code == 99 || code == 103) {
            if (x > 2 * M)
                return Kp();
            // The height grows with the column's distance from the centre; column 2M, present on
            // odd W, is still drawn here but not at step 18.
            const int h = Trunc(std::abs(x - M) * t, H);
            return (code == 99 ? y < h : y >= H - h) ? Nw(x, y) : Kp();
        }
        const int w = Trunc((code == 101 ? y : H - y) * t, M);
        return In(x, M - w, M + w) ? Nw(x, y) : Kp();
    }
    case 107: case 109: case 111: case 113: case 115: case 117:
        return RotatingPixel(code, W, H, k, x, y);
    default: return Kp();
    }
}

// Exit 94 rolls the page up between two rollers; its last frame is all black.
Val ScrollClosingPixel(int W, int k, int x, int y)
{
    // Closing runs W/2 + 1 steps: e columns at each edge turn black, 2-pixel rollers sit just
    // inside, and every step past M is black.
    const int M = W / 2, e = k;
    if (k > M)
        return Bk();
    if (x < e || x >= W - e) return Bk();
    if ((e < M && In(x, e, e + 2)) || (W - e > M && In(x, W - e - 2, W - e))) return Rl();
    return O(x, y);
}

QRgb Colour(Val v, bool exit)
{
    switch (v.src) {
    // Pages encode position and page id in each pixel. In an exit the page leaving is NewPageId,
    // and the page arriving is black.
    case Src::Old: return Bitmap::ToQRgb(RGBColor(v.x, v.y, exit ? NewPageId : OldPageId));
    case Src::New: return exit ? qRgb(0, 0, 0) : Bitmap::ToQRgb(RGBColor(v.x, v.y, NewPageId));
    case Src::Roller: return qRgb(180, 180, 0);
    case Src::Black:
    case Src::Keep: break;
    }
    return qRgb(0, 0, 0);
}

std::string Describe(QRgb c)
{
    std::ostringstream s;
    s << "(r" << qRed(c) << " g" << qGreen(c) << " b" << qBlue(c) << ")";
    return s.str();
}

struct Case {
    int code;
    int w;
    int h;
};

void PrintTo(const Case& c, std::ostream* os) { *os << "code " << c.code << " on " << c.w << "x" << c.h; }

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return "code" + std::to_string(info.param.code) + "_" + std::to_string(info.param.w) + "x" +
           std::to_string(info.param.h);
}

// Each odd entry code from 1 to 117 is tested on four sizes. Exit codes use entry + 1, but exit
// codes 4, 50, 52, 54 and 56 are left out. Code 94 is kept and follows its own closing rule.
std::vector<Case> Cases(bool exit)
{
    // Wide, tall, square and odd-sized areas.
    const std::pair<int, int> sizes[] = {{40, 16}, {16, 40}, {24, 24}, {37, 21}};
    std::vector<Case> cases;
    for (int entry = 1; entry <= 117; entry += 2) {
        const int code = exit ? entry + 1 : entry;
        if (exit && code != 94 && (entry == 3 || entry == 49 || entry == 51 || entry == 53 || entry == 55 || entry == 93))
            continue;
        for (auto [w, h] : sizes)
            cases.push_back({code, w, h});
    }
    return cases;
}

// Plays the code and checks every frame, and every wait, against the rules.
void CheckFrames(const Case& p, bool exit)
{
    const int W = p.w, H = p.h;
    const Bitmap oldPage = CodedPage(W, H, OldPageId), newPage = CodedPage(W, H, NewPageId);
    VirtualClock clock;
    RecordingSink sink(&clock);
    ScriptedRandom random;
    std::atomic<bool> running{true};
    PageAnimator animator(sink, clock, random, running);

    EffectSettings s;
    s.EntryOn = 1;
    s.EntryEffect = exit ? 1 : p.code;
    s.EntrySpeed = 1;
    s.ExitOn = exit ? 1 : 0;
    s.ExitEffect = p.code;
    s.ExitSpeed = 2;
    // The area is placed at (3, 5), so every recorded place must be that rectangle.
    animator.PlayEffects(QRect(3, 5, W, H), s, &oldPage, &newPage);

    // Frame 0 clears the area; an exit follows the immediate entry's frame.
    const int entryCode = exit ? (p.code == 94 ? 0 : p.code - 1) : p.code;
    // For code 94 on 40 wide, this gives 21 steps plus the black frame.
    const int steps = exit && p.code == 94 ? W / 2 + 1 : EntrySteps(entryCode, W, H);
    const int extra = exit && p.code == 94 ? 1 : 0; // the closing black frame
    const std::size_t first = exit ? 2 : 1;
    ASSERT_EQ(sink.Frames.size(), first + std::size_t(steps + extra));
    for (const QRect& r : sink.Places)
        EXPECT_EQ(r, QRect(3, 5, W, H));

    // Step delays: the class of the code at the speed of its phase.
    const int delay = p.code == 94 ? 10
                      : exit       ? StepDelayMs(ExitDelayClass(p.code), 2)
                                   : StepDelayMs(EntryDelayClass(p.code), 1);
    std::vector<int> expectedSleeps;
    if (exit)
        expectedSleeps.push_back(0); // the stay after the immediate entry
    // Code 3 blinks 5 frames with four 100 ms waits, and the immediate code 1 waits only at the
    // end.
    if (entryCode == 3)
        expectedSleeps.insert(expectedSleeps.end(), 4, 100);
    else if (entryCode != 1)
        expectedSleeps.insert(expectedSleeps.end(), std::size_t(steps), delay);
    expectedSleeps.push_back(exit ? ExitWaitMs : 0);
    EXPECT_EQ(clock.Sleeps, expectedSleeps);

    // The screen before the effect: black, or the page the immediate entry showed.
    std::vector<QRgb> state(std::size_t(W * H));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            Val before = exit ? O(x, y) : Bk();
            if (!exit && OldWholeFirst(p.code))
                before = O(x, y);
            state[std::size_t(y * W + x)] = Colour(before, exit);
        }

    for (int k = 0; k < steps + extra; ++k) {
        const Bitmap& frame = sink.Frames[first + std::size_t(k)];
        int mismatches = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const Val v = exit && p.code == 94 ? ScrollClosingPixel(W, k, x, y)
                                                   : EntryPixel(entryCode, W, H, k, x, y);
                QRgb& expected = state[std::size_t(y * W + x)];
                if (v.src != Src::Keep)
                    expected = Colour(v, exit);
                const QRgb got = frame.ScanLine(y)[x];
                // At most three bad pixels are reported per frame, and checking stops after the
                // first bad frame so one error does not cascade.
                if (got != expected && ++mismatches <= 3)
                    ADD_FAILURE() << "step " << k << " of " << steps << " pixel (" << x << ", " << y << "): got "
                                  << Describe(got) << " expected " << Describe(expected);
            }
        }
        if (mismatches > 3)
            ADD_FAILURE() << "step " << k << ": " << mismatches << " pixels differ";
        if (mismatches)
            return;
    }
}

class EntryGeometryTest : public ::testing::TestWithParam<Case> {};
TEST_P(EntryGeometryTest, EveryStepMatchesTheRule) { CheckFrames(GetParam(), false); }
INSTANTIATE_TEST_SUITE_P(AllEntryCodes, EntryGeometryTest, ::testing::ValuesIn(Cases(false)), CaseName);

class ExitGeometryTest : public ::testing::TestWithParam<Case> {};
TEST_P(ExitGeometryTest, EveryStepMatchesTheRule) { CheckFrames(GetParam(), true); }
INSTANTIATE_TEST_SUITE_P(AllExitCodes, ExitGeometryTest, ::testing::ValuesIn(Cases(true)), CaseName);

// The mosaics: one cell of the page per step, in the order the generator picks
// from the column-by-column cell list; the list's last cell always goes last.
struct MosaicCase {
    int code;
    int w;
    int h;
    int cell;
    bool exit;
};
void PrintTo(const MosaicCase& c, std::ostream* os) { *os << "code " << c.code << " on " << c.w << "x" << c.h; }

class MosaicTest : public ::testing::TestWithParam<MosaicCase> {};

TEST_P(MosaicTest, CellsFollowThePickOrder)
{
    const MosaicCase& p = GetParam();
    const int W = p.w, H = p.h, c = p.cell;
    const Bitmap oldPage = CodedPage(W, H, OldPageId), newPage = CodedPage(W, H, NewPageId);
    VirtualClock clock;
    RecordingSink sink(&clock);
    // Values are consumed in order, and the last one repeats once it is the only one left.
    const std::deque<int> script{7, 3, 11, 0, 5, 2, 9, 4, 1, 6};
    ScriptedRandom random(script);
    std::atomic<bool> running{true};
    PageAnimator animator(sink, clock, random, running);
    // Entry speed 0 and exit speed 3, matching the sleep check at the end.
    EffectSettings s{1, p.exit ? 1 : p.code, 0, 0, std::uint8_t(p.exit ? 1 : 0), p.code, 3};
    animator.PlayEffects(QRect(0, 0, W, H), s, &oldPage, &newPage);

    // The cell list runs column by column: on 16x8 with 4-pixel cells, (0,0), (0,4), (4,0) and so
    // on, 8 cells.
    std::vector<QPoint> cells;
    for (int x = 0; x < W; x += c)
        for (int y = 0; y < H; y += c)
            cells.push_back({x, y});
    const std::size_t first = p.exit ? 2 : 1;
    ASSERT_EQ(sink.Frames.size(), first + cells.size());
    // The random source is seeded exactly once, with the clock's seconds.
    EXPECT_EQ(random.Seeds, std::vector<std::uint32_t>{std::uint32_t(clock.Seconds)});

    std::deque<int> values = script;
    const QRgb black = qRgb(0, 0, 0);
    for (std::size_t step = 0; step < sink.Frames.size() - first; ++step) {
        const int n = int(cells.size()) - 1;
        int v = values.front();
        if (values.size() > 1)
            values.pop_front();
        // j = v % (remaining - 1), so the list's last cell cannot be picked until it is alone.
        // With 8 cells, v = 7 picks index 0, and then v = 3 over 6 picks index 3.
        const int j = n > 0 ? v % n : 0;
        const QPoint cell = cells[std::size_t(j)];
        cells.erase(cells.begin() + j);
        const Bitmap& frame = sink.Frames[first + step];
        // Cells already taken show the incoming image, the others the outgoing one.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool pending = std::any_of(cells.begin(), cells.end(), [&](QPoint q) {
                    return In(x, q.x(), q.x() + c) && In(y, q.y(), q.y() + c);
                });
                const QRgb outgoing = Bitmap::ToQRgb(RGBColor(x, y, p.exit ? NewPageId : OldPageId));
                const QRgb incoming = p.exit ? black : Bitmap::ToQRgb(RGBColor(x, y, NewPageId));
                ASSERT_EQ(frame.ScanLine(y)[x], pending ? outgoing : incoming)
                    << "step " << step << " cell (" << cell.x() << ", " << cell.y() << ") pixel " << x << "," << y;
            }
        if (cells.empty()) {
            // For 37x21 with 8-pixel cells, this is (32, 16).
            EXPECT_EQ(cell, QPoint((W - 1) / c * c, (H - 1) / c * c)) << "the last cell of the list goes last";
        }
    }
    // 10s + 10 after every cell.
    const int speed = p.exit ? 3 : 0;
    // Each cell step sleeps 10 * speed + 10 ms: 40 for the exits at speed 3 and 10 for the
    // entries.
    EXPECT_EQ(std::count(clock.Sleeps.begin(), clock.Sleeps.end(), 10 * speed + 10),
              std::ptrdiff_t(sink.Frames.size() - first));
}

INSTANTIATE_TEST_SUITE_P(
    Cells, MosaicTest,
    ::testing::Values(MosaicCase{119, 16, 8, 4, false}, MosaicCase{121, 37, 21, 8, false},
                      MosaicCase{123, 40, 20, 16, false}, MosaicCase{120, 16, 8, 4, true},
                      MosaicCase{122, 20, 20, 8, true}, MosaicCase{124, 40, 20, 16, true}));

} // namespace
} // namespace korva
