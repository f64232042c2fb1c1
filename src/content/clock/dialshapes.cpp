/*
 * Draws filled ellipses, filled polygons and lines straight into a Bitmap's rows. Each public
 * function first makes the bitmap its own through Writable and draws nothing if it is null. Fills
 * work row by row over pixels whose centres fall in a half-open span, which FillRun cuts to the
 * row's width. Lines are stepped by Bresenham, after Liang-Barsky clipping when an end lies far
 * outside. Polygon fills by sorted crossings and then outlines its edges with Line.
 */
#include "content/clock/dialshapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korva::dialshapes {

namespace {

void FillRun(Bitmap& target, std::int64_t y, double fromX, double toX, std::uint32_t qrgb)
{
    // Pixels whose centres lie in [fromX, toX).
    const std::int64_t w = target.Width();
    // With fromX 2.3 and toX 5.0, first is ceil(1.8) = 2 and last is ceil(4.5) - 1 = 4. That gives
    // pixels 2 to 4, whose centres 2.5 to 4.5 lie in the span.
    const double first = std::max(0.0, std::ceil(fromX - 0.5));
    const double last = std::min(double(w - 1), std::ceil(toX - 0.5) - 1);
    if (last < first)
        return;
    std::uint32_t* row = target.ScanLine(int(y));
    std::fill(row + std::int64_t(first), row + std::int64_t(last) + 1, qrgb);
}

// The bitmap made its own before a row is written: a copy shared with another (the
// kept face) that cannot be made leaves it null, and nothing is drawn.
bool Writable(Bitmap& target)
{
    if (!target.IsNull())
        target.Image().detach();
    return !target.IsNull();
}

// Plots every point except the end one and skips points off the bitmap. From (0,0) to (3,1) it
// plots (0,0), (1,0) and (2,1).
void Bresenham(Bitmap& target, std::int64_t x, std::int64_t y, std::int64_t toX, std::int64_t toY, std::uint32_t qrgb)
{
    const std::int64_t w = target.Width();
    const std::int64_t h = target.Height();
    const std::int64_t dx = std::llabs(toX - x);
    const std::int64_t dy = -std::llabs(toY - y);
    const std::int64_t stepX = x < toX ? 1 : -1;
    const std::int64_t stepY = y < toY ? 1 : -1;
    std::int64_t err = dx + dy;
    while (x != toX || y != toY) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            target.ScanLine(int(y))[x] = qrgb;
        // Both tests can pass in one step, which moves the point diagonally.
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += stepX;
        }
        if (e2 <= dx) {
            err += dx;
            y += stepY;
        }
    }
}

// Cuts the segment to the box (Liang-Barsky); false when nothing of it is inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double left, double top, double right, double bottom)
{
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - left, right - x0, y0 - top, bottom - y0};
    for (int i = 0; i < 4; ++i) {
        // An edge parallel to a side is wholly outside when q is negative; otherwise it sets no
        // limit.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // Entering sides raise t0 and leaving sides lower t1; once t0 exceeds t1 the segment
        // misses the box.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The new start is held aside because x1 and y1 still need the unchanged x0 and y0.
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    return true;
}

} // namespace

void FillEllipse(Bitmap& target, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                 ColorRef colour)
{
    if (!Writable(target))
        return;
    // The corners may come in either order.
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // An empty box draws nothing, which also keeps rx and ry from being zero below.
    if (left == right || top == bottom)
        return;
    const double cx = (double(left) + double(right)) / 2;
    const double cy = (double(top) + double(bottom)) / 2;
    const double rx = (double(right) - double(left)) / 2;
    const double ry = (double(bottom) - double(top)) / 2;
    const std::uint32_t qrgb = Bitmap::ToQRgb(colour);
    const std::int64_t fromY = std::max<std::int64_t>(top, 0);
    const std::int64_t toY = std::min<std::int64_t>(bottom, target.Height());
    for (std::int64_t y = fromY; y < toY; ++y) {
        // Rows whose centre lies outside the ellipse are skipped.
        const double dy = (double(y) + 0.5 - cy) / ry;
        if (dy * dy > 1)
            continue;
        const double half = rx * std::sqrt(1 - dy * dy);
        // Centres inside the closed ellipse: [cx - half, cx + half].
        const double first = std::ceil(cx - half - 0.5);
        const double last = std::floor(cx + half - 0.5);
        // With cx 5 and half 2, first is 3 and last is 6. Passing 3.5 and 7.5 makes FillRun take
        // exactly pixels 3 to 6.
        FillRun(target, y, first + 0.5, last + 1.5, qrgb);
    }
}

void Polygon(Bitmap& target, std::span<const Point64> points, ColorRef colour)
{
    if (!Writable(target) || points.size() < 2)
        return;
    const std::uint32_t qrgb = Bitmap::ToQRgb(colour);
    std::int64_t minY = points[0].y, maxY = points[0].y;
    for (const Point64& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const std::int64_t fromY = std::max<std::int64_t>(minY, 0);
    const std::int64_t toY = std::min<std::int64_t>(maxY + 1, target.Height());
    std::vector<double> crossings;
    for (std::int64_t y = fromY; y < toY; ++y) {
        const double yc = double(y) + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point64& a = points[i];
            const Point64& b = points[(i + 1) % points.size()];
            const double ay = double(a.y), by = double(b.y);
            // Each edge counts for row centres in [lower, upper), so a shared vertex is crossed
            // once and a horizontal edge never is. That also keeps by - ay from being zero.
            if ((ay <= yc && yc < by) || (by <= yc && yc < ay))
                crossings.push_back(double(a.x) + (yc - ay) * (double(b.x) - double(a.x)) / (by - ay));
        }
        std::sort(crossings.begin(), crossings.end());
        // The sorted crossings pair off into inside runs under the even-odd rule.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
            FillRun(target, y, crossings[i], crossings[i + 1], qrgb);
    }
    // The outline is drawn after the fill. Line leaves out each edge's end point, but the next
    // edge starts there, closing back to the first point.
    for (std::size_t i = 0; i < points.size(); ++i)
        Line(target, points[i], points[(i + 1) % points.size()], colour);
}

void Line(Bitmap& target, Point64 from, Point64 to, ColorRef colour)
{
    if (!Writable(target))
        return;
    const std::uint32_t qrgb = Bitmap::ToQRgb(colour);
    const std::int64_t w = target.Width();
    const std::int64_t h = target.Height();
    // Within a margin of the bitmap a line is stepped as it is; one from far away is
    // cut to the margin first (its cut ends lie outside the bitmap, so leaving out the
    // last point still leaves out nothing that shows).
    const double left = -2, top = -2, right = double(w) + 1, bottom = double(h) + 1;
    auto inside = [&](Point64 p) { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; };
    if (inside(from) && inside(to)) {
        Bresenham(target, from.x, from.y, to.x, to.y, qrgb);
        return;
    }
    double x0 = double(from.x), y0 = double(from.y), x1 = double(to.x), y1 = double(to.y);
    if (!ClipSegment(x0, y0, x1, y1, left, top, right, bottom))
        return;
    // The clipped ends are rounded to the nearest pixel before stepping.
    Bresenham(target, std::llround(x0), std::llround(y0), std::llround(x1), std::llround(y1), qrgb);
}

} // namespace korva::dialshapes
