#include "canvas/canvasedit.h"

#include <algorithm>

#include "canvas/korvaview.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"

namespace korva {

namespace {

CKORVAView* ViewOf(const CControlWindow& area)
{
    return area.Program ? area.Program->View : nullptr;
}

// Border inset of the area's program while it moves and after a resize.
int ProgramBorder(const CLEDView& program)
{
    return program.BorderOn ? program.BorderWidth : 0;
}

QPoint Screen(const CControlWindow& area)
{
    return area.Program ? area.Program->Origin + area.ProgramPos : area.ProgramPos;
}

} // namespace

void InvertRect(Bitmap& target, int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, target.Width());
    bottom = std::min(bottom, target.Height());
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* row = target.ScanLine(y);
        for (int x = left; x < right; ++x)
            row[x] ^= 0x00FFFFFFu;
    }
}

void XorRow(Bitmap& target, int y, int x0, int x1, ColorRef colour)
{
    if (y < 0 || y >= target.Height())
        return;
    const std::uint32_t bits = Bitmap::ToQRgb(colour) & 0x00FFFFFFu;
    std::uint32_t* row = target.ScanLine(y);
    for (int x = std::max(x0, 0); x < std::min(x1, target.Width()); ++x)
        row[x] ^= bits;
}

void XorColumn(Bitmap& target, int x, int y0, int y1, ColorRef colour)
{
    if (x < 0 || x >= target.Width())
        return;
    const std::uint32_t bits = Bitmap::ToQRgb(colour) & 0x00FFFFFFu;
    for (int y = std::max(y0, 0); y < std::min(y1, target.Height()); ++y)
        target.ScanLine(y)[x] ^= bits;
}

// --- programs ---

Rect ProgramInnerRect(const CLEDView& program)
{
    const int w = program.View ? program.View->LedParameters.LedWidth : 0;
    const int h = program.View ? program.View->LedParameters.LedHeight : 0;
    const int ox = program.Origin.x();
    const int oy = program.Origin.y();
    if (program.BorderOn) {
        const int b = program.BorderWidth;
        return {ox + b, oy + b, ox + w - b, oy + h - b};
    }
    return {ox, oy, ox + w, oy + h};
}

static void DrawProgram(CLEDView& program, bool clear)
{
    if (!program.View)
        return;
    Bitmap& surface = program.View->CanvasSurface();
    Painter dc(surface);
    if (clear)
        dc.FillRect({0, 0, ClearedWidth, ClearedHeight}, RGBColor(255, 255, 255));
    if (program.BorderOn && !program.BorderSteps.empty())
        program.DrawFrameStep(0, dc);
    const Rect inner = ProgramInnerRect(program);
    dc.FillRect(inner, ProgramFillColour);
    if (!program.ShowGrid)
        return;
    // Each line is its own XOR operation, so a crossing of two lines shows the fill.
    const int c = inner.left;
    const int f = inner.top;
    const int e = inner.Width();
    const int h = inner.Height();
    for (int k = 0; GridSpacing * k < e; ++k)
        XorColumn(surface, 2 * (c / 2) + GridSpacing * k, f, f + h, GridPenColour);
    for (int k = 0; GridSpacing * k < h; ++k)
        XorRow(surface, 2 * (f / 2) + GridSpacing * k, c, c + e, GridPenColour);
}

void Draw(CLEDView& program)
{
    DrawProgram(program, true);
}

void DrawBackground(CLEDView& program)
{
    DrawProgram(program, false);
}

void TrackMove(CLEDView& program, int x, int y)
{
    if (!program.Dragging || !program.View)
        return;
    const QPoint before = program.Origin;
    program.Origin += QPoint(x, y) - program.DragAnchor;
    program.DragAnchor = QPoint(x, y);
    const QSize window = program.View->CanvasWindowSize();
    const int w = program.View->LedParameters.LedWidth;
    const int h = program.View->LedParameters.LedHeight;
    program.Origin.setX(std::clamp(program.Origin.x(), 0, std::max(0, window.width() - w)));
    program.Origin.setY(std::clamp(program.Origin.y(), 0, std::max(0, window.height() - h)));
    if (program.Origin != before)
        program.View->Modified = true;
    Draw(program);
}

// --- areas ---

void BeginMove(CControlWindow& area, int x, int y)
{
    area.MoveAnchor = QPoint(x, y);
    area.MouseMode = QStringLiteral("Move");
    area.Moving = true;
}

void TrackMove(CControlWindow& area, int x, int y)
{
    CKORVAView* view = ViewOf(area);
    if (!area.Moving || !view)
        return;
    const QPoint before = area.ProgramPos;
    area.ProgramPos += QPoint(x, y) - area.MoveAnchor;
    area.MoveAnchor = QPoint(x, y);
    const int pb = ProgramBorder(*area.Program);
    const int w = view->LedParameters.LedWidth;
    const int h = view->LedParameters.LedHeight;
    // Lower bounds first: when both cannot hold, the upper bound wins.
    int px = std::max(area.ProgramPos.x(), pb);
    int py = std::max(area.ProgramPos.y(), pb);
    px = std::min(px, w - pb - area.Width);
    py = std::min(py, h - pb - area.Height);
    area.ProgramPos = QPoint(px, py);
    if (area.ProgramPos != before)
        view->Modified = true;
    area.ScreenPos = Screen(area);
    DrawMoveBand(area, area.ScreenPos.x(), area.ScreenPos.y());
}

void EndMove(CControlWindow& area)
{
    area.ScreenPos = Screen(area);
    area.Moving = false;
    if (area.Program)
        DrawBackground(*area.Program);
    DrawMoveBand(area, area.ScreenPos.x(), area.ScreenPos.y());
}

namespace {

struct EdgeRule {
    const char* name;
    bool width;  // changes the width
    bool height; // changes the height
    int widthSign;  // Width += sign * dx
    int heightSign; // Height += sign * dy
    CKORVAView::CanvasCursor cursor;
};

constexpr EdgeRule kEdges[] = {
    {"LSIZEWE", true, false, -1, 0, CKORVAView::CanvasCursor::SizeWE},
    {"TSIZENS", false, true, 0, -1, CKORVAView::CanvasCursor::SizeNS},
    {"RSIZEWE", true, false, 1, 0, CKORVAView::CanvasCursor::SizeWE},
    {"BSIZENS", false, true, 0, 1, CKORVAView::CanvasCursor::SizeNS},
    {"RSIZENWSE", true, true, 1, 1, CKORVAView::CanvasCursor::SizeNWSE},
    {"RSIZENESW", true, true, 1, -1, CKORVAView::CanvasCursor::SizeNESW},
    {"LSIZENWSE", true, true, -1, -1, CKORVAView::CanvasCursor::SizeNWSE},
    {"LSIZENESW", true, true, -1, 1, CKORVAView::CanvasCursor::SizeNESW},
};

const EdgeRule* FindEdge(const QString& edge)
{
    for (const EdgeRule& rule : kEdges)
        if (edge == QLatin1String(rule.name))
            return &rule;
    return nullptr;
}

// The change of one side, held so the size never drops below its minimum; the
// opposite side stays where it was.
int Limited(int size, int sign, int delta, int minimum)
{
    const int grown = sign * delta;
    return std::max(grown, std::min(0, minimum - size));
}

} // namespace

void TrackResize(CControlWindow& area, const QString& edge, int x, int y)
{
    CKORVAView* view = ViewOf(area);
    if (!area.Resizing || !view)
        return;
    const EdgeRule* rule = FindEdge(edge);
    if (!rule)
        return;
    const bool applies = (!rule->width || area.Width >= MinResizeWidth) &&
                         (!rule->height || area.Height >= MinResizeHeight);
    if (applies) {
        const int dx = x - area.ResizeAnchor.x();
        const int dy = y - area.ResizeAnchor.y();
        const QSize before(area.Width, area.Height);
        if (rule->width) {
            const int grow = Limited(area.Width, rule->widthSign, dx, MinResizeWidth);
            area.Width += grow;
            if (rule->widthSign < 0)
                area.ProgramPos.rx() -= grow;
        }
        if (rule->height) {
            const int grow = Limited(area.Height, rule->heightSign, dy, MinResizeHeight);
            area.Height += grow;
            if (rule->heightSign < 0)
                area.ProgramPos.ry() -= grow;
        }
        if (QSize(area.Width, area.Height) != before)
            view->Modified = true;
        area.ResizeAnchor = QPoint(x, y);
        area.ScreenPos = Screen(area);
    }
    DrawRubberBand(area, area.ScreenPos.x(), area.ScreenPos.y(), area.ScreenPos.x() + area.Width,
                   area.ScreenPos.y() + area.Height);
    view->Cursor = rule->cursor;
}

void EndResize(CControlWindow& area, QString edge)
{
    area.Resizing = false;
    if (area.Height <= 5)
        area.Height += 1;
    if (FindEdge(edge)) {
        area.ScreenPos = Screen(area);
        DrawRubberBand(area, area.ScreenPos.x(), area.ScreenPos.y(), area.ScreenPos.x() + area.Width,
                       area.ScreenPos.y() + area.Height);
    }
    if (const CKORVAView* view = ViewOf(area)) {
        const int pb = ProgramBorder(*area.Program);
        area.Width = std::max(1, std::min(area.Width, view->LedParameters.LedWidth - 2 * pb));
        area.Height = std::max(1, std::min(area.Height, view->LedParameters.LedHeight - 2 * pb));
    }
    if (area.BorderOn)
        area.BuildFrameBitmaps();
    area.RebuildPages();
}

void DrawOutline(CControlWindow& area, int left, int top, int right, int bottom)
{
    CKORVAView* view = ViewOf(area);
    if (!view)
        return;
    Painter dc(view->CanvasSurface());
    dc.SetPen(SelectionColour);
    dc.SetNullBrush();
    dc.Rectangle(left - 1, top - 1, right + 1, bottom + 1);
}

static void DrawBand(CControlWindow& area, int left, int top, int right, int bottom)
{
    CKORVAView* view = ViewOf(area);
    if (!view)
        return;
    DrawBackground(*area.Program);
    // A black frame in XOR mode leaves the pixels; the white fill inverts the inside.
    InvertRect(view->CanvasSurface(), left + 1, top + 1, right - 1, bottom - 1);
    DrawOutline(area, left, top, right, bottom);
}

void DrawRubberBand(CControlWindow& area, int left, int top, int right, int bottom)
{
    if (!ViewOf(area))
        return;
    DrawBand(area, left, top, right, bottom);
    area.Draw();
}

void DrawMoveBand(CControlWindow& area, int x, int y)
{
    DrawBand(area, x, y, x + area.Width, y + area.Height);
}

static void DrawArea(CControlWindow& area, bool selected)
{
    CKORVAView* view = ViewOf(area);
    if (!view)
        return;
    Rect inner{area.ScreenPos.x(), area.ScreenPos.y(), area.ScreenPos.x() + area.Width,
               area.ScreenPos.y() + area.Height};
    if (area.BorderOn) {
        inner.left += area.BorderWidth;
        inner.top += area.BorderWidth;
        inner.right -= area.BorderWidth;
        inner.bottom -= area.BorderWidth;
    }
    {
        Painter dc(view->CanvasSurface());
        dc.FillRect(inner, 0);
    }
    area.Draw();
    if (area.BorderOn && !area.BorderSteps.empty()) {
        Painter dc(view->CanvasSurface());
        area.DrawFrameStep(0, dc);
    }
    if (selected)
        DrawOutline(area, area.ScreenPos.x(), area.ScreenPos.y(), area.ScreenPos.x() + area.Width,
                    area.ScreenPos.y() + area.Height);
}

void Select(CControlWindow& area)
{
    DrawArea(area, true);
}

void Redraw(CControlWindow& area)
{
    DrawArea(area, false);
}

} // namespace korva
