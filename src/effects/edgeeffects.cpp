/*
 * Implements the edge-driven families of page transitions. Each routine draws a run of frames into
 * run.Canvas from the outgoing page run.Old and the incoming page run.New, calling run.Step()
 * after each frame; Immediate and Blink drive run.Stepper directly. Many loop a counter from 0 to
 * the full width or height inclusive, so their last frame is the whole new page. The effect code
 * picks the direction inside a family, and any code not named in a switch takes its default
 * branch.
 */
#include <algorithm>

#include "effects/effectfamilies.h"

namespace korva::effects {

namespace {

constexpr int BlinkWaitMs = 100;

// A band of rows [y0, y0 + h) or columns that plays an edge effect of its own.
struct Band {
    int From;
    int Size;
};

// Splits total into six bands: bands 0 to 4 are q long and band 5 takes the remainder. E.g. total
// 20 with q 3 gives bands starting at 0, 3, 6, 9 and 12, and a last band from 15 of size 5.
Band BandOf(int k, int q, int total)
{
    return k < 5 ? Band{k * q, q} : Band{5 * q, total - 5 * q};
}

} // namespace

void Immediate(EffectRun& run)
{
    run.Canvas.CopyWhole(run.New);
    run.Stepper.Frame();
}

// Alternates the old page with a null page twice, each held for BlinkWaitMs, before showing the
// new page.
void Blink(EffectRun& run)
{
    EffectCanvas& c = run.Canvas;
    for (int i = 0; i < 2; ++i) {
        c.CopyWhole(run.Old);
        run.Stepper.FixedStep(BlinkWaitMs);
        c.CopyWhole(nullptr);
        run.Stepper.FixedStep(BlinkWaitMs);
    }
    c.CopyWhole(run.New);
    run.Stepper.Frame();
}

void EdgeCover(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, H = run.H;
    // Codes 5 and 7 move along rows over H steps; 13 and 15 move along columns over W steps.
    const bool vertical = code == 5 || code == 7;
    const int last = vertical ? H : W;
    for (int i = 0; i <= last; ++i) {
        switch (code) {
        case 5: // enters at the bottom edge
            // With H = 8 and i = 3, old rows 0..4 stay and new rows 0..2 go to rows 5..7.
            c.RowsInPlace(run.Old, 0, H - i);
            c.CopyRows(run.New, 0, i, H - i);
            break;
        case 7: // enters at the top edge
            // The new page's last i rows are drawn from the top, so its bottom appears first.
            c.RowsInPlace(run.Old, i, H);
            c.CopyRows(run.New, H - i, H, 0);
            break;
        case 13: // enters at the right edge
            c.ColumnsInPlace(run.Old, 0, W - i);
            c.CopyColumns(run.New, 0, i, W - i);
            break;
        default: // 15, enters at the left edge
            c.ColumnsInPlace(run.Old, i, W);
            c.CopyColumns(run.New, W - i, W, 0);
            break;
        }
        run.Step();
    }
}

void EdgePush(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, H = run.H;
    const bool vertical = code == 9 || code == 11;
    const int last = vertical ? H : W;
    // Up and left: the new page follows the old one; down and right: it leads.
    const bool follows = code == 9 || code == 17;
    // The strip path lays the leading page first and slides a window across it. If LayStrip
    // refuses (no frame, pages of another size or format, no strip), the copies below move both
    // pages instead.
    if (c.LayStrip(follows ? run.Old : run.New, follows ? run.New : run.Old, vertical)) {
        for (int i = 0; i <= last; ++i) {
            // For 9 and 17 the window starts on the old page at 0 and slides to the new one. For
            // 11 and 19 the new page is first in the strip, so the window starts at last (the old
            // page) and slides back to 0.
            c.ShowStripWindow(follows ? i : last - i);
            run.Step();
        }
        return;
    }
    for (int i = 0; i <= last; ++i) {
        switch (code) {
        case 9: // up
            // Old rows i..H-1 shift up to row 0 while new rows 0..i-1 fill the bottom i rows.
            c.CopyRows(run.Old, i, H, 0);
            c.CopyRows(run.New, 0, i, H - i);
            break;
        case 11: // down
            c.CopyRows(run.Old, 0, H - i, i);
            c.CopyRows(run.New, H - i, H, 0);
            break;
        case 17: // left
            c.CopyColumns(run.Old, i, W, 0);
            c.CopyColumns(run.New, 0, i, W - i);
            break;
        default: // 19, right
            c.CopyColumns(run.Old, 0, W - i, i);
            c.CopyColumns(run.New, W - i, W, 0);
            break;
        }
        run.Step();
    }
}

void CornerCover(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    // Running L steps lets both a and h reach the full size even on a non-square page; a stops
    // growing at W and h at H.
    const int W = run.W, H = run.H, L = std::max(W, H);
    c.CopyWhole(run.Old);
    for (int i = 0; i <= L; ++i) {
        const int a = std::min(i, W), h = std::min(i, H);
        switch (code) {
        // The new page's opposite corner block, a by h, grows from this corner. Code 21 shows its
        // bottom-right at the top-left, e.g. W 10, H 4, i 6 copies 6 by 4 from (4, 0) to (0, 0).
        case 21: c.Copy(run.New, W - a, H - h, a, h, 0, 0); break;
        case 23: c.Copy(run.New, W - a, 0, a, h, 0, H - h); break;
        case 25: c.Copy(run.New, 0, H - h, a, h, W - a, 0); break;
        default: c.Copy(run.New, 0, 0, a, h, W - a, H - h); break; // 27
        }
        run.Step();
    }
}

void SqueezeSplit(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    // Codes 29 and 31 work on columns and the others on rows; half comes from run.M or run.N
    // accordingly.
    const bool columns = code == 29 || code == 31;
    const int size = columns ? run.W : run.H;
    const int half = columns ? run.M : run.N;
    // Strips of the whole width (rows) or height (columns): source [a, b) to c.
    auto strip = [&](const Bitmap* src, int a, int b, int to) {
        if (columns)
            c.CopyColumns(src, a, b, to);
        else
            c.CopyRows(src, a, b, to);
    };
    if (code == 29 || code == 33) { // squeeze: old halves to the middle, new at both edges
        // Each step shifts the first old half i toward the middle and draws the other old half
        // from half + i at half, while the new page appears in place at both edges, i wide.
        for (int i = 0; i <= half + 1; ++i) {
            strip(run.Old, 0, half - i, i);
            strip(run.Old, half + i, 2 * half, half);
            strip(run.New, 0, i, 0);
            strip(run.New, size - i, size, size - i);
            run.Step();
        }
    } else { // split: new opens from the middle and pushes the old halves out
        for (int j = 0; j <= half; ++j) {
            // The new page's centre band from half - j to size - half + j grows in place while the
            // old halves are shifted outward by j.
            strip(run.New, half - j, size - half + j, half - j);
            strip(run.Old, j, half, 0);
            strip(run.Old, half, 2 * half - j, size - half + j);
            run.Step();
        }
    }
}

void InterleavedBands(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, H = run.H;
    if (code == 37) { // six horizontal bands; even ones covered from the right, odd ones pushed right
        // q = H / 6 sizes the first five bands; BandOf gives the remaining rows to band 5.
        const int q = H / 6;
        for (int i = 0; i <= W; ++i) {
            for (int k = 0; k < 6; ++k) {
                const Band b = BandOf(k, q, H);
                // Even bands keep the old page's left part in place and draw the new page's left i
                // columns at the right edge. Odd bands slide the old band right by i and bring the
                // new page's right i columns in at the left.
                if (k % 2 == 0) {
                    c.Copy(run.Old, 0, b.From, W - i, b.Size, 0, b.From);
                    c.Copy(run.New, 0, b.From, i, b.Size, W - i, b.From);
                } else {
                    c.Copy(run.Old, 0, b.From, W - i, b.Size, i, b.From);
                    c.Copy(run.New, W - i, b.From, i, b.Size, 0, b.From);
                }
            }
            run.Step();
        }
    } else { // 39: six vertical bands; even ones covered from the bottom, odd ones from the top
        const int q = W / 6;
        for (int i = 0; i <= H; ++i) {
            for (int k = 0; k < 6; ++k) {
                const Band b = BandOf(k, q, W);
                if (k % 2 == 0) {
                    // Even bands keep the old top H - i rows and put the new top i rows at the
                    // bottom. Odd bands keep the old rows from i and put the new bottom i rows at
                    // the top.
                    c.Copy(run.Old, b.From, 0, b.Size, H - i, b.From, 0);
                    c.Copy(run.New, b.From, 0, b.Size, i, b.From, H - i);
                } else {
                    c.Copy(run.Old, b.From, i, b.Size, H - i, b.From, i);
                    c.Copy(run.New, b.From, H - i, b.Size, i, b.From, 0);
                }
            }
            run.Step();
        }
    }
}

void EdgeWipe(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int W = run.W, H = run.H;
    // No page moves; each step reveals more of the new page in place: 41 from the bottom up, 43
    // from the top down, 45 from the right, 47 from the left.
    switch (code) {
    case 41:
        for (int e = H; e >= 0; --e) {
            c.RowsInPlace(run.New, e, H);
            c.RowsInPlace(run.Old, 0, e);
            run.Step();
        }
        break;
    case 43:
        for (int i = 0; i <= H; ++i) {
            c.RowsInPlace(run.New, 0, i);
            c.RowsInPlace(run.Old, i, H);
            run.Step();
        }
        break;
    case 45:
        for (int e = W; e >= 0; --e) {
            c.ColumnsInPlace(run.New, e, W);
            c.ColumnsInPlace(run.Old, 0, e);
            run.Step();
        }
        break;
    default: // 47
        for (int i = 0; i <= W; ++i) {
            c.ColumnsInPlace(run.New, 0, i);
            c.ColumnsInPlace(run.Old, i, W);
            run.Step();
        }
        break;
    }
}

void Laser(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    if (code == 49) {
        // Column i of the new page is smeared from x = i to the right edge behind the revealed
        // columns 0..i-1. At i = W, SpreadColumn draws nothing when the new page is W wide,
        // leaving the plain new page.
        for (int i = 0; i <= run.W; ++i) {
            c.ColumnsInPlace(run.New, 0, i);
            c.SpreadColumn(run.New, i, i);
            run.Step();
        }
    } else { // 51
        // The same with rows: row i is repeated down to the bottom edge.
        for (int i = 0; i <= run.H; ++i) {
            c.RowsInPlace(run.New, 0, i);
            c.SpreadRow(run.New, i, i);
            run.Step();
        }
    }
}

void SnowBubble(EffectRun& run, EffectCode code)
{
    EffectCanvas& c = run.Canvas;
    const int H = run.H;
    // The frames start from a blanked canvas and run 2H + 1 steps.
    c.CopyWhole(nullptr);
    for (int i = 0; i <= 2 * H; ++i) {
        // On even steps row k is drawn at s = 2k - 2H + i, two rows lower each time, until s would
        // pass k. From i = H the rows from 2H - i down settle in place. With H = 4, row 3 is drawn
        // at row 0 (i = 2) and row 2 (i = 4), then in place from i = 5.
        if (code == 53) { // rows fall from the top edge, the bottom row first
            if (i >= H)
                c.RowsInPlace(run.New, 2 * H - i, H);
            if (i >= 2 && i % 2 == 0) {
                for (int k = std::max(H - i + 1, 0); k <= H - 1; ++k) {
                    const int s = 2 * k - 2 * H + i;
                    if (s >= 0 && s <= k)
                        c.CopyRows(run.New, k, k + 1, s);
                }
            }
        } else { // 55: rows rise from the bottom edge, the top row first
            // Rows move only on even i up to H, row k at s = H - i + 2k. From i = H rows 0 to i -
            // H - 1 are set in place. With H = 4, row 0 is at row 2 for i = 2 and at row 0 for i =
            // 4.
            if (i >= H)
                c.RowsInPlace(run.New, 0, i - H);
            if (i % 2 == 0 && i <= H) {
                for (int k = 0; k < i; ++k) {
                    const int s = H - i + 2 * k;
                    if (s < H)
                        c.CopyRows(run.New, k, k + 1, s);
                }
            }
        }
        run.Step();
    }
}

} // namespace korva::effects
