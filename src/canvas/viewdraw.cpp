// The canvas's paint path: the current program and its areas drawn into the view's
// surface, and the surface shown in the canvas window.
#include <algorithm>
#include <climits>
#include <vector>

#include <QFileInfo>
#include <QObject>
#include <QVariant>

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "platform/stallwatch.h"
#include "shell/openprogress.h"

namespace korva {

CKORVAView::PaintBatch::PaintBatch(CKORVAView& view) : view_(view)
{
    ++view_.paintDepth_;
}

CKORVAView::PaintBatch::~PaintBatch()
{
    if (--view_.paintDepth_ == 0) {
        // An edit that left an area out or brought one back changed the totals shown.
        view_.FollowLeftOutTotals();
        view_.FlushCanvas();
    }
}

void CKORVAView::FlushCanvas()
{
    UpdateCanvas();
    PresentCanvas();
}

QSize CKORVAView::CanvasWindowSize() const
{
    if (!WindowSize.isEmpty())
        return WindowSize;
    // The canvas window is a widget; the core asks it through its properties only.
    if (const auto* window = dynamic_cast<const QObject*>(Canvas))
        return window->property("size").toSize();
    return {};
}

QSize CKORVAView::CanvasClientSize() const
{
    if (!WindowSize.isEmpty())
        return WindowSize;
    if (const auto* window = dynamic_cast<const QObject*>(Canvas)) {
        // A scrolling window shows the canvas in its viewport, whose size leaves out
        // the frame and the scroll bars that are shown.
        if (const QObject* viewport = window->findChild<QObject*>(QStringLiteral("qt_scrollarea_viewport")))
            return viewport->property("size").toSize();
        const int frame = window->property("frameWidth").toInt();
        const QSize size = window->property("size").toSize();
        return {std::max(0, size.width() - 2 * frame), std::max(0, size.height() - 2 * frame)};
    }
    return {};
}

QSize CKORVAView::SurfaceSize() const
{
    // Large enough for the window and for every program on the canvas.
    QSize want = CanvasClientSize();
    long long w = std::max(want.width(), LedParameters.LedWidth);
    long long h = std::max(want.height(), LedParameters.LedHeight);
    for (const auto& program : ProgramArray.Array) {
        w = std::max(w, static_cast<long long>(program->Origin.x()) + LedParameters.LedWidth);
        h = std::max(h, static_cast<long long>(program->Origin.y()) + LedParameters.LedHeight);
    }
    // Sizes and places from a file are not trusted with the memory.
    return {int(std::clamp<long long>(w, 1, MaxScreenSide)), int(std::clamp<long long>(h, 1, MaxScreenSide))};
}

void CKORVAView::PrepareCanvas()
{
    // A surface of the new size is written for the first time on a worker: at the
    // size of a large screen that takes seconds.
    const QSize size = SurfaceSize();
    if (QSize(Surface.Width(), Surface.Height()) == size ||
        QSize(spareSurface_.Width(), spareSurface_.Height()) == size)
        return;
    Bitmap made;
    RunAnswering(QFileInfo(ProjectPath).fileName(),
                 [&made, size] { made = Bitmap(size.width(), size.height(), RGBColor(255, 255, 255)); });
    spareSurface_ = std::move(made);
}

Bitmap& CKORVAView::CanvasSurface()
{
    const QSize size = SurfaceSize();
    const int width = size.width();
    const int height = size.height();
    if (Surface.Width() != width || Surface.Height() != height) {
        // The surface an open made ahead for this size is white, as a new one is.
        Bitmap grown = spareSurface_.Width() == width && spareSurface_.Height() == height
                           ? std::move(spareSurface_)
                           : Bitmap(width, height, RGBColor(255, 255, 255));
        spareSurface_ = Bitmap();
        if (!Surface.IsNull()) {
            Painter dc(grown);
            dc.BitBlt(0, 0, Surface.Width(), Surface.Height(), Surface, 0, 0);
        }
        Surface = std::move(grown);
    } else {
        // Made for a size the canvas no longer takes (the open did not end well).
        spareSurface_ = Bitmap();
    }
    surfaceDirty_ = true;
    ++surfaceWrites_;
    return Surface;
}

bool CKORVAView::ShowsFramed(const CControlWindow& area) const
{
    return !repaintPending_ && !DrawingHeld() && FramedAreaKey == area.Key && framedAtWrite_ == surfaceWrites_ &&
           area.ProgramKey == CurrentProgramKey;
}

Rect CKORVAView::SeenPart() const
{
    const Rect everywhere{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    if (!Canvas || !WindowSize.isEmpty())
        return everywhere;
    const QSize shown = CanvasClientSize();
    if (shown.isEmpty())
        return everywhere;
    return {ScrollX, ScrollY, SaturatedSum(ScrollX, shown.width()), SaturatedSum(ScrollY, shown.height())};
}

bool CKORVAView::CoversSurface(const Rect& r) const
{
    return r.left <= 0 && r.top <= 0 && r.right >= Surface.Width() && r.bottom >= Surface.Height();
}

void CKORVAView::CanvasScrolled()
{
    if (unseenStale_)
        RepaintKeepingFrame();
}

void CKORVAView::PresentCanvas()
{
    if (!surfaceDirty_)
        return;
    surfaceDirty_ = false;
    if (Canvas)
        Canvas->Invalidate();
}

void CKORVAView::RepaintKeepingFrame()
{
    // A repaint for the window's own sake (its size, its language) leaves the
    // selection as the user made it: the area framed stays framed.
    const QString framed = FramedAreaKey;
    PaintBatch batch(*this);
    InvalidateCanvas();
    UpdateCanvas();
    if (CControlWindow* area = FindArea(framed); area && area->ProgramKey == CurrentProgramKey)
        Select(*area);
}

void CKORVAView::InvalidateCanvas()
{
    repaintPending_ = true;
    if (paintDepth_ == 0)
        FlushCanvas();
}

namespace {

// The part of `region` outside `hole`, filled.
void FillAroundHole(Painter& dc, const Rect& region, const Rect& hole, ColorRef colour)
{
    const Rect cut{std::clamp(hole.left, region.left, region.right), std::clamp(hole.top, region.top, region.bottom),
                   std::clamp(hole.right, region.left, region.right),
                   std::clamp(hole.bottom, region.top, region.bottom)};
    if (cut.IsEmpty()) {
        dc.FillRect(region, colour);
        return;
    }
    dc.FillRect({region.left, region.top, region.right, cut.top}, colour);
    dc.FillRect({region.left, cut.bottom, region.right, region.bottom}, colour);
    dc.FillRect({region.left, cut.top, cut.left, cut.bottom}, colour);
    dc.FillRect({cut.right, cut.top, region.right, cut.bottom}, colour);
}

} // namespace

void CKORVAView::UpdateCanvas()
{
    if (!repaintPending_ || DrawingHeld())
        return;
    repaintPending_ = false;
    FramedAreaKey.clear();
    // Whole, even when asked from within an area's draw limited to where it is seen;
    // while a pane's change is shown, only what the window shows.
    const PaintOnlyWithin whole(Surface, paintLimit_);
    // The background is erased; a program that will be drawn clears the fixed
    // region itself, so only what lies beyond that region is erased here.
    Bitmap& surface = CanvasSurface();
    const CLEDView* program = CurrentProgram();
    if (program && program->Key == CurrentProgramKey) {
        // The program's inner box is filled with its own colour when it is drawn.
        const bool drawn = ProgramArray.HighestIndex >= 0 && program->View == static_cast<AreaHost*>(this);
        const Rect drawnOver = drawn ? ProgramInnerRect(*program) : Rect{};
        Painter dc(surface);
        FillAroundHole(dc, {ClearedWidth, 0, surface.Width(), surface.Height()}, drawnOver, RGBColor(255, 255, 255));
        FillAroundHole(dc, {0, ClearedHeight, ClearedWidth, surface.Height()}, drawnOver, RGBColor(255, 255, 255));
    } else {
        surface.Fill(RGBColor(255, 255, 255));
    }
    OnDraw();
    unseenStale_ = !CoversSurface(paintLimit_);
}

namespace {

// The box an area's canvas drawing fills whole, clipped to the surface: its inner box,
// which its drawing covers or the canvas blacks first. None for an area left out.
Rect PaintedWhole(const CControlWindow& area, const Rect& surface)
{
    if (area.CostLeftOut)
        return {};
    const long long b = area.BorderOn ? area.BorderWidth : 0;
    const Rect inner{std::max(SaturatedSum(area.ScreenPos.x(), b), surface.left),
                     std::max(SaturatedSum(area.ScreenPos.y(), b), surface.top),
                     std::min(SaturatedSum(area.ScreenPos.x(), area.Width, -b), surface.right),
                     std::min(SaturatedSum(area.ScreenPos.y(), area.Height, -b), surface.bottom)};
    return inner.IsEmpty() ? Rect{} : inner;
}

// What of `shown` the boxes of `over` leave seen, as one rectangle holding all of it:
// trimmed by each box that spans it edge to edge across one side.
Rect LeftSeen(Rect shown, const std::vector<Rect>& over)
{
    for (bool trimmed = true; trimmed && !shown.IsEmpty();) {
        trimmed = false;
        for (const Rect& c : over) {
            if (c.IsEmpty())
                continue;
            const bool acrossX = c.left <= shown.left && c.right >= shown.right;
            const bool acrossY = c.top <= shown.top && c.bottom >= shown.bottom;
            Rect next = shown;
            if (acrossX && c.top <= shown.top && c.bottom > shown.top)
                next.top = std::min(c.bottom, shown.bottom);
            else if (acrossX && c.bottom >= shown.bottom && c.top < shown.bottom)
                next.bottom = std::max(c.top, shown.top);
            else if (acrossY && c.left <= shown.left && c.right > shown.left)
                next.left = std::min(c.right, shown.right);
            else if (acrossY && c.right >= shown.right && c.left < shown.right)
                next.right = std::max(c.left, shown.left);
            if (next != shown) {
                shown = next;
                trimmed = true;
            }
        }
    }
    return shown;
}

} // namespace

void CKORVAView::OnDraw()
{
    // A paint changes nothing in the project: Modified follows the edits only.
    if (ProgramArray.HighestIndex < 0)
        return;
    CLEDView* program = CurrentProgram();
    if (!program || program->Key != CurrentProgramKey)
        return;
    program->ShowGrid = GridOn;
    const StallLabel doing("draw");
    ++ProgramDraws;
    const std::vector<CControlWindow*> areas = AreasOf(CurrentProgramKey);
    // The largest inner box an area's drawing covers whole is not filled first.
    Rect covered;
    long long coveredPixels = 0;
    for (CControlWindow* area : areas) {
        area->SetProgram(program);
        if (area->CostLeftOut || !area->DrawCoversBox())
            continue;
        const long long b = area->BorderOn ? area->BorderWidth : 0;
        const Rect inner{SaturatedSum(area->ScreenPos.x(), b), SaturatedSum(area->ScreenPos.y(), b),
                         SaturatedSum(area->ScreenPos.x(), area->Width, -b),
                         SaturatedSum(area->ScreenPos.y(), area->Height, -b)};
        const long long pixels = inner.IsEmpty() ? 0 : (long long)inner.Width() * inner.Height();
        if (pixels > coveredPixels) {
            covered = inner;
            coveredPixels = pixels;
        }
    }
    Draw(*program, covered);
    // The one a selection frames next is drawn once, on top, by that.
    std::vector<CControlWindow*> drawn;
    for (CControlWindow* area : areas)
        if (framedNext_.isEmpty() || area->Key != framedNext_)
            drawn.push_back(area);
    // Each area is drawn only where those drawn after it (the framed one last) leave it
    // seen: large areas stacked on a large screen are not each written whole.
    const Rect whole{std::max(0, paintLimit_.left), std::max(0, paintLimit_.top),
                     std::min(Surface.Width(), paintLimit_.right), std::min(Surface.Height(), paintLimit_.bottom)};
    std::vector<Rect> over;
    for (CControlWindow* area : areas)
        if (!framedNext_.isEmpty() && area->Key == framedNext_)
            over.push_back(PaintedWhole(*area, whole));
    std::vector<Rect> seen(drawn.size());
    for (std::size_t i = drawn.size(); i-- > 0;) {
        seen[i] = LeftSeen(whole, over);
        over.push_back(PaintedWhole(*drawn[i], whole));
    }
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        // One seen nowhere is drawn still, writing nothing: its drawing tells its size
        // and what the preview plays.
        const PaintOnlyWithin within(Surface, seen[i]);
        Redraw(*drawn[i]);
    }
}

} // namespace korva
