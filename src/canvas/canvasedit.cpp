#include "canvas/canvasedit.h"

#include <algorithm>
#include <climits>
#include <new>
#include <optional>

#include "canvas/korvaview.h"
#include "platform/archive.h"
#include "platform/bandwork.h"
#include "platform/costbudget.h"
#include "texts/costtexts.h"
#include "platform/dialogs.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"

namespace korva {

namespace {

// The canvas operations are the view's own: the program's host is the view.
CKORVAView* EditViewOf(const CLEDView& program)
{
    return dynamic_cast<CKORVAView*>(program.View);
}

CKORVAView* EditViewOf(const CControlWindow& area)
{
    return area.Program ? EditViewOf(*area.Program) : nullptr;
}

// Border inset of the area's program while it moves and after a resize.
int ProgramBorder(const CLEDView& program)
{
    return program.BorderOn ? program.BorderWidth : 0;
}

QPoint Screen(const CControlWindow& area)
{
    if (!area.Program)
        return area.ProgramPos;
    return {SaturatedSum(area.Program->Origin.x(), area.ProgramPos.x()),
            SaturatedSum(area.Program->Origin.y(), area.ProgramPos.y())};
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

// --- programs ---

Rect ProgramInnerRect(const CLEDView& program)
{
    const int w = program.View ? program.View->ScreenParameters().LedWidth : 0;
    const int h = program.View ? program.View->ScreenParameters().LedHeight : 0;
    const long long ox = program.Origin.x();
    const long long oy = program.Origin.y();
    const long long b = program.BorderOn ? program.BorderWidth : 0;
    return {SaturatedSum(ox, b), SaturatedSum(oy, b), SaturatedSum(ox, w, -b), SaturatedSum(oy, h, -b)};
}

// The program's inner box filled, and its grid: a line every GridSpacing pixels from
// the even position at or before the box's left and top, each line its own XOR, so a
// crossing of two shows the fill (and a line starting before the box lies on what is
// there). Row by row: each row is filled and gridded while it is in the cache, where a
// fill and then a grid pass went twice over a large screen's memory. `cut` is skipped.
static void FillProgramBox(Bitmap& surface, const Rect& inner, const Rect& cut, bool grid)
{
    const std::uint32_t fill = Bitmap::ToQRgb(ProgramFillColour);
    const std::uint32_t bits = Bitmap::ToQRgb(GridPenColour) & 0x00FFFFFFu;
    const long long width = surface.Width();
    const long long height = surface.Height();
    const long long c = inner.left;
    const long long f = inner.top;
    const long long e = static_cast<long long>(inner.right) - inner.left;
    const long long h = static_cast<long long>(inner.bottom) - inner.top;
    auto firstOnSurface = [](long long start) {
        return start >= 0 ? 0 : (-start + GridSpacing - 1) / GridSpacing;
    };
    // The lines from `start` within `span` of it and before `side`, the surface's end:
    // k in [first, the result) for the line at start + GridSpacing * k.
    auto endOfLines = [grid](long long start, long long first, long long span, long long side) {
        if (!grid || span <= 0)
            return first;
        const long long byBox = (span + GridSpacing - 1) / GridSpacing;
        const long long bySurface = side > start ? (side - start + GridSpacing - 1) / GridSpacing : 0;
        return std::max(first, std::min(byBox, bySurface));
    };
    // Columns at x0 + GridSpacing * k, grid rows at y0 + GridSpacing * k.
    const long long x0 = 2 * (c / 2);
    const long long firstColumn = firstOnSurface(x0);
    const long long lastColumn = endOfLines(x0, firstColumn, e, width);
    const long long y0 = 2 * (f / 2);
    const long long firstRow = firstOnSurface(y0);
    const long long lastRow = endOfLines(y0, firstRow, h, height);
    // The rows filled and crossed by the columns, and the span of each of them.
    const long long fillTop = std::max<long long>(inner.top, 0);
    const long long fillBottom = std::min<long long>(inner.bottom, height);
    const long long fillLeft = std::clamp<long long>(inner.left, 0, width);
    const long long fillRight = std::clamp<long long>(inner.right, fillLeft, width);
    const long long cutLeft = std::clamp<long long>(cut.left, fillLeft, fillRight);
    const long long cutRight = std::clamp<long long>(cut.right, cutLeft, fillRight);
    // A grid row's span, which starts at the box's own left.
    const long long lineLeft = std::clamp<long long>(c, 0, width);
    const long long lineRight = std::clamp<long long>(c + std::max<long long>(e, 0), lineLeft, width);
    // A grid row can lie a pixel outside the filled rows (an odd start, or one off the surface).
    long long top = fillTop;
    long long bottom = fillBottom;
    if (lastRow > firstRow) {
        top = std::min(top, y0 + GridSpacing * firstRow);
        bottom = std::max(bottom, y0 + GridSpacing * (lastRow - 1) + 1);
    }
    auto xorColumns = [&](std::uint32_t* row, long long from, long long to) {
        // The columns in [from, to).
        long long k = std::max(firstColumn, from > x0 ? (from - x0 + GridSpacing - 1) / GridSpacing : 0);
        for (long long x = x0 + GridSpacing * k; k < lastColumn && x < to; ++k, x += GridSpacing)
            row[x] ^= bits;
    };
    auto xorSpan = [&](std::uint32_t* row, long long from, long long to) {
        for (long long x = from; x < to; ++x)
            row[x] ^= bits;
    };
    if (top >= bottom)
        return;
    // Each row from the first: the bands below run on several threads, which must not
    // each ask the bitmap for a row of its own.
    std::uint32_t* const rowZero = surface.ScanLine(0);
    const long long stride = surface.Image().bytesPerLine() / static_cast<long long>(sizeof(std::uint32_t));
    const auto rows = [&](std::int64_t from, std::int64_t to) {
        for (long long y = from; y < to; ++y) {
            std::uint32_t* row = rowZero + y * stride;
            const bool inCut = y >= cut.top && y < cut.bottom && cutLeft < cutRight;
            const long long k = (y - y0) / GridSpacing;
            const bool gridRow = y >= y0 && (y - y0) % GridSpacing == 0 && k >= firstRow && k < lastRow;
            if (y >= fillTop && y < fillBottom) {
                if (inCut) {
                    std::fill(row + fillLeft, row + cutLeft, fill);
                    std::fill(row + cutRight, row + fillRight, fill);
                    xorColumns(row, 0, cutLeft);
                    xorColumns(row, cutRight, width);
                } else {
                    std::fill(row + fillLeft, row + fillRight, fill);
                    xorColumns(row, 0, width);
                }
            }
            if (gridRow) {
                if (inCut) {
                    xorSpan(row, lineLeft, std::min(lineRight, cutLeft));
                    xorSpan(row, std::max(lineLeft, cutRight), lineRight);
                } else {
                    xorSpan(row, lineLeft, lineRight);
                }
            }
        }
    };
    // A large screen's rows in bands on several threads: one thread alone is held by
    // the memory it writes. A band is worth a megabyte at least.
    RunInBands(top, bottom, std::max<long long>(1, (1 << 20) / std::max<long long>(width * 4, 1)), rows);
}

static void DrawProgram(CLEDView& program, bool clear, const Rect& covered = {})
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
    // What an area draws over whole is left as it is: neither filled nor gridded.
    const Rect cut = covered.IsEmpty() ? Rect{}
                                       : Rect{std::clamp(covered.left, inner.left, inner.right),
                                              std::clamp(covered.top, inner.top, inner.bottom),
                                              std::clamp(covered.right, inner.left, inner.right),
                                              std::clamp(covered.bottom, inner.top, inner.bottom)};
    FillProgramBox(surface, inner, cut, program.ShowGrid);
}

void Draw(CLEDView& program)
{
    DrawProgram(program, true);
}

void Draw(CLEDView& program, const Rect& coveredLater)
{
    DrawProgram(program, true, coveredLater);
}

void DrawBackground(CLEDView& program)
{
    DrawProgram(program, false);
}

void TrackMove(CLEDView& program, int x, int y)
{
    CKORVAView* view = EditViewOf(program);
    if (!program.Dragging || !view)
        return;
    const QPoint before = program.Origin;
    const long long nx = static_cast<long long>(program.Origin.x()) + x - program.DragAnchor.x();
    const long long ny = static_cast<long long>(program.Origin.y()) + y - program.DragAnchor.y();
    program.DragAnchor = QPoint(x, y);
    const QSize window = view->CanvasWindowSize();
    const long long w = view->LedParameters.LedWidth;
    const long long h = view->LedParameters.LedHeight;
    program.Origin.setX(int(std::clamp<long long>(nx, 0, std::max<long long>(0, window.width() - w))));
    program.Origin.setY(int(std::clamp<long long>(ny, 0, std::max<long long>(0, window.height() - h))));
    if (program.Origin != before)
        view->Modified = true;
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
    CKORVAView* view = EditViewOf(area);
    if (!area.Moving || !view)
        return;
    const QPoint before = area.ProgramPos;
    long long px = static_cast<long long>(area.ProgramPos.x()) + x - area.MoveAnchor.x();
    long long py = static_cast<long long>(area.ProgramPos.y()) + y - area.MoveAnchor.y();
    area.MoveAnchor = QPoint(x, y);
    const long long pb = ProgramBorder(*area.Program);
    const long long w = view->LedParameters.LedWidth;
    const long long h = view->LedParameters.LedHeight;
    // Lower bounds first: when both cannot hold, the upper bound wins.
    px = std::max(px, pb);
    py = std::max(py, pb);
    px = std::min(px, w - pb - area.Width);
    py = std::min(py, h - pb - area.Height);
    area.ProgramPos = QPoint(Rect::Saturate(px), Rect::Saturate(py));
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

// The change of one side, held so the size never drops below its minimum nor grows
// past the int range; the opposite side stays where it was.
int Limited(int size, int sign, int delta, int minimum)
{
    const long long grown = static_cast<long long>(sign) * delta;
    const long long least = std::min<long long>(0, static_cast<long long>(minimum) - size);
    const long long most = static_cast<long long>(INT_MAX) - size;
    return int(std::clamp(grown, std::min(least, most), std::max(least, most)));
}

} // namespace

void TrackResize(CControlWindow& area, const QString& edge, int x, int y)
{
    CKORVAView* view = EditViewOf(area);
    if (!area.Resizing || !view)
        return;
    const EdgeRule* rule = FindEdge(edge);
    if (!rule)
        return;
    const bool applies = (!rule->width || area.Width >= MinResizeWidth) &&
                         (!rule->height || area.Height >= MinResizeHeight);
    if (applies) {
        const int dx = SaturatedSum(x, -static_cast<long long>(area.ResizeAnchor.x()));
        const int dy = SaturatedSum(y, -static_cast<long long>(area.ResizeAnchor.y()));
        const QSize before(area.Width, area.Height);
        if (rule->width) {
            const int grow = Limited(area.Width, rule->widthSign, dx, MinResizeWidth);
            area.Width = SaturatedSum(area.Width, grow);
            if (rule->widthSign < 0)
                area.ProgramPos.rx() = SaturatedSum(area.ProgramPos.x(), -static_cast<long long>(grow));
        }
        if (rule->height) {
            const int grow = Limited(area.Height, rule->heightSign, dy, MinResizeHeight);
            area.Height = SaturatedSum(area.Height, grow);
            if (rule->heightSign < 0)
                area.ProgramPos.ry() = SaturatedSum(area.ProgramPos.y(), -static_cast<long long>(grow));
        }
        if (QSize(area.Width, area.Height) != before)
            view->Modified = true;
        area.ResizeAnchor = QPoint(x, y);
        area.ScreenPos = Screen(area);
    }
    DrawRubberBand(area, area.ScreenPos.x(), area.ScreenPos.y(), SaturatedSum(area.ScreenPos.x(), area.Width),
                   SaturatedSum(area.ScreenPos.y(), area.Height));
    view->Cursor = rule->cursor;
}

void EndResizeGeometry(CControlWindow& area, const QString& edge)
{
    area.Resizing = false;
    if (area.Height <= 5)
        area.Height += 1;
    if (FindEdge(edge))
        area.ScreenPos = Screen(area);
    if (const CKORVAView* view = EditViewOf(area)) {
        const long long pb = ProgramBorder(*area.Program);
        area.Width = std::max(1, std::min(area.Width, SaturatedSum(view->LedParameters.LedWidth, -2 * pb)));
        area.Height = std::max(1, std::min(area.Height, SaturatedSum(view->LedParameters.LedHeight, -2 * pb)));
    }
}

bool IsResizeEdge(const QString& edge)
{
    return FindEdge(edge) != nullptr;
}

void EndResize(CControlWindow& area, QString edge)
{
    EndResizeGeometry(area, edge);
    if (FindEdge(edge))
        DrawRubberBand(area, area.ScreenPos.x(), area.ScreenPos.y(), SaturatedSum(area.ScreenPos.x(), area.Width),
                       SaturatedSum(area.ScreenPos.y(), area.Height));
    if (area.BorderOn)
        area.BuildFrameBitmaps();
    area.RebuildPages();
}

void DrawOutline(CControlWindow& area, int left, int top, int right, int bottom)
{
    CKORVAView* view = EditViewOf(area);
    if (!view)
        return;
    Painter dc(view->CanvasSurface());
    dc.SetPen(SelectionColour);
    dc.SetNullBrush();
    dc.Rectangle(SaturatedSum(left, -1), SaturatedSum(top, -1), SaturatedSum(right, 1), SaturatedSum(bottom, 1));
}

static void DrawBand(CControlWindow& area, int left, int top, int right, int bottom)
{
    CKORVAView* view = EditViewOf(area);
    if (!view)
        return;
    DrawBackground(*area.Program);
    // A black frame in XOR mode leaves the pixels; the white fill inverts the inside.
    InvertRect(view->CanvasSurface(), SaturatedSum(left, 1), SaturatedSum(top, 1), SaturatedSum(right, -1),
               SaturatedSum(bottom, -1));
    DrawOutline(area, left, top, right, bottom);
}

void DrawRubberBand(CControlWindow& area, int left, int top, int right, int bottom)
{
    const CKORVAView* view = EditViewOf(area);
    if (!view)
        return;
    DrawBand(area, left, top, right, bottom);
    // At a size the project's budget does not allow the band shows alone: the
    // drawing would hold what the budget refuses (the end of the drag refuses the
    // size).
    if (view->FitsAsItStands(area))
        DrawContent(area);
}

void DrawMoveBand(CControlWindow& area, int x, int y)
{
    DrawBand(area, x, y, SaturatedSum(x, area.Width), SaturatedSum(y, area.Height));
}

void DrawContent(CControlWindow& area)
{
    // An area an open is still making is drawn once the open has ended.
    const CKORVAView* host = EditViewOf(area);
    if (area.CostLeftOut || (host && host->DrawingHeld()))
        return;
    if (CKORVAView* view = EditViewOf(area))
        ++view->AreaDraws;
    QString failure;
    try {
        area.Draw();
        return;
    } catch (const ArchiveException& e) {
        failure = e.message();
    } catch (const std::bad_alloc&) {
        // The memory could not be had: the project's count is another matter.
        failure = DrawNoMemoryMessage(area.Name);
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    CKORVAView* view = EditViewOf(area);
    if (view && view->dialogs())
        view->dialogs()->MessageBox(failure, QStringLiteral("KORVA"), MB_OK);
}

// An area left out of the open shows its outline and its name, nothing of its content;
// what is drawn under it stays seen.
static void DrawLeftOut(CKORVAView& view, const CControlWindow& area)
{
    const Rect box{area.ScreenPos.x(), area.ScreenPos.y(), SaturatedSum(area.ScreenPos.x(), area.Width),
                   SaturatedSum(area.ScreenPos.y(), area.Height)};
    Painter dc(view.CanvasSurface());
    dc.SetPen(LeftOutColour);
    dc.SetNullBrush();
    dc.Rectangle(box.left, box.top, box.right, box.bottom);
    Font font;
    font.height = 12;
    dc.SelectFont(font);
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(LeftOutColour);
    dc.TextOut(SaturatedSum(box.left, 2), SaturatedSum(box.top, 2), CKORVAView::TreeName(area),
               {SaturatedSum(box.left, 1), SaturatedSum(box.top, 1), SaturatedSum(box.right, -1),
                SaturatedSum(box.bottom, -1)});
}

static void DrawArea(CControlWindow& area, bool selected)
{
    CKORVAView* view = EditViewOf(area);
    if (!view || view->DrawingHeld())
        return;
    if (selected)
        view->FramedAreaKey = area.Key;
    else if (view->FramedAreaKey == area.Key)
        view->FramedAreaKey.clear();
    // The framed one lies on top, drawn whole even from within the draw of one beneath
    // (a message box's loop).
    std::optional<PaintOnlyWithin> whole;
    if (selected)
        whole.emplace(view->Surface, view->PaintLimit());
    if (area.CostLeftOut) {
        DrawLeftOut(*view, area);
        if (selected)
            DrawOutline(area, area.ScreenPos.x(), area.ScreenPos.y(), SaturatedSum(area.ScreenPos.x(), area.Width),
                        SaturatedSum(area.ScreenPos.y(), area.Height));
        return;
    }
    const long long x = area.ScreenPos.x();
    const long long y = area.ScreenPos.y();
    const long long b = area.BorderOn ? area.BorderWidth : 0;
    const Rect inner{SaturatedSum(x, b), SaturatedSum(y, b), SaturatedSum(x, area.Width, -b),
                     SaturatedSum(y, area.Height, -b)};
    if (!area.DrawCoversBox()) {
        Painter dc(view->CanvasSurface());
        dc.FillRect(inner, 0);
    }
    DrawContent(area);
    if (area.BorderOn && !area.BorderSteps.empty()) {
        Painter dc(view->CanvasSurface());
        area.DrawFrameStep(0, dc);
    }
    if (selected) {
        DrawOutline(area, area.ScreenPos.x(), area.ScreenPos.y(), SaturatedSum(area.ScreenPos.x(), area.Width),
                    SaturatedSum(area.ScreenPos.y(), area.Height));
        view->NoteFramedDrawn();
    }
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

namespace korva {

void CKORVAView::DrawResizeBand(CControlWindow& area)
{
    if (candidate_ && candidate_->Record.get() == &area)
        return;
    DrawRubberBand(area, area.ScreenPos.x(), area.ScreenPos.y(), SaturatedSum(area.ScreenPos.x(), area.Width),
                   SaturatedSum(area.ScreenPos.y(), area.Height));
}

} // namespace korva
