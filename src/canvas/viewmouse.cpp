// Canvas editing with the left mouse button: selection by a press, moving and
// resizing the selected area, dragging the program, the caret, the Delete key.
#include <functional>
#include <utility>

#include "canvas/canvasedit.h"
#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "shell/records.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

const QString kMove0 = QStringLiteral("Move0");
const QString kMove1 = QStringLiteral("Move1");
const QString kVariable0 = QStringLiteral("Variable0");
const QString kVariable1 = QStringLiteral("Variable1");
constexpr WPARAM ViewVkDelete = 46;

// The vertical extent of a resize zone.
enum class Span { TopEdge, BottomEdge, Sides, TopCorner, BottomCorner };

// The eight resize zones in the order they are tested.
struct ZoneRule {
    const char* edge;
    int xFrom, xTo;
    bool xFromRight;
    bool alongX; // x runs L + 1 .. R - 1
    Span y;
    CKORVAView::CanvasCursor cursor;
};

constexpr ZoneRule kZones[] = {
    {"LSIZEWE", -1, 1, false, false, Span::Sides, CKORVAView::CanvasCursor::SizeWE},
    {"TSIZENS", 0, 0, false, true, Span::TopEdge, CKORVAView::CanvasCursor::SizeNS},
    {"RSIZEWE", -1, 1, true, false, Span::Sides, CKORVAView::CanvasCursor::SizeWE},
    {"BSIZENS", 0, 0, false, true, Span::BottomEdge, CKORVAView::CanvasCursor::SizeNS},
    {"RSIZENWSE", -2, 1, true, false, Span::BottomCorner, CKORVAView::CanvasCursor::SizeNWSE},
    {"RSIZENESW", -2, 1, true, false, Span::TopCorner, CKORVAView::CanvasCursor::SizeNESW},
    {"LSIZENWSE", -1, 2, false, false, Span::TopCorner, CKORVAView::CanvasCursor::SizeNWSE},
    {"LSIZENESW", -1, 2, false, false, Span::BottomCorner, CKORVAView::CanvasCursor::SizeNESW},
};

// Edges may lie at the ends of the int range: the tolerances are added in 64 bits.
bool Between(long long v, long long lo, long long hi)
{
    return lo <= v && v <= hi;
}

bool InZone(const ZoneRule& zone, const RectL& r, QPoint p)
{
    const long long left = r.left, top = r.top, right = r.right, bottom = r.bottom;
    const bool xIn = zone.alongX ? Between(p.x(), left + 1, right - 1)
                                 : Between(p.x(), (zone.xFromRight ? right : left) + zone.xFrom,
                                           (zone.xFromRight ? right : left) + zone.xTo);
    bool yIn = false;
    switch (zone.y) {
    case Span::Sides: yIn = Between(p.y(), top + 1, bottom - 1); break;
    case Span::TopEdge: yIn = Between(p.y(), top - 1, top + 1); break;
    case Span::BottomEdge: yIn = Between(p.y(), bottom - 1, bottom + 1); break;
    case Span::TopCorner: yIn = Between(p.y(), top - 1, top + 2); break;
    case Span::BottomCorner: yIn = Between(p.y(), bottom - 2, bottom + 1); break;
    }
    return xIn && yIn;
}

} // namespace

RectL CKORVAView::ProgramRectOf(const CLEDView& program) const
{
    const long long w = LedParameters.LedWidth;
    const long long h = LedParameters.LedHeight;
    long long left = program.Origin.x();
    long long top = program.Origin.y();
    long long right = left + w;
    long long bottom = top + h;
    if (program.BorderOn) {
        // Sideways the border counts in whole multiples of 8 pixels.
        const long long b = program.BorderWidth;
        const long long c = b / 8 + (b % 8 != 0 ? 1 : 0);
        left += 8 * c;
        top += b;
        right = left + w - 16 * c;
        bottom = top + h - 2 * b;
    }
    return {Rect::Saturate(left), Rect::Saturate(top), Rect::Saturate(right), Rect::Saturate(bottom)};
}

RectL CKORVAView::AreaRect(const CControlWindow& area)
{
    return {area.ScreenPos.x(), area.ScreenPos.y(), SaturatedSum(area.ScreenPos.x(), area.Width),
            SaturatedSum(area.ScreenPos.y(), area.Height)};
}

bool CKORVAView::Inside(const RectL& r, QPoint p)
{
    return Between(p.x(), r.left, r.right) && Between(p.y(), r.top, r.bottom);
}

bool CKORVAView::HitsArea(const CControlWindow& area, QPoint p)
{
    const RectL r = AreaRect(area);
    return Between(p.x(), r.left - 1LL, r.right + 1LL) && Between(p.y(), r.top - 1LL, r.bottom + 1LL);
}

QString CKORVAView::ResizeZoneAt(const CControlWindow& area, QPoint p, CanvasCursor* cursor)
{
    const RectL r = AreaRect(area);
    QString found;
    for (const ZoneRule& zone : kZones) {
        if (!InZone(zone, r, p))
            continue;
        found = QLatin1String(zone.edge);
        if (cursor)
            *cursor = zone.cursor;
    }
    return found;
}

void CKORVAView::ShowCaret()
{
    CaretShownAt = QPoint(SaturatedSum(CaretX, -static_cast<long long>(ScrollX)),
                          SaturatedSum(CaretY, -static_cast<long long>(ScrollY)));
    surfaceDirty_ = true;
}

void CKORVAView::OnLButtonDown(QPoint p)
{
    PaintBatch batch(*this);
    ProgramRect = {};
    CLEDView* program = CurrentProgram();
    if (program) {
        CurrentProgramKey = program->Key;
        ProgramRect = ProgramRectOf(*program);
        sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROGRAM, toLParam(program));
        TREEITEM item;
        item.Level = QStringLiteral("two");
        item.Text = program->Name;
        item.Key = program->Key;
        sendMessage(MainFrame, UM_SELECTTREEITEM, 0, toLParam(&item));
        // The tree's answer may have changed the programs.
        program = CurrentProgram();
    }
    if (!Inside(ProgramRect, p)) {
        SelectedAreaKey = QStringLiteral("NULL");
        return;
    }
    SelectedAreaKey.clear();
    for (const AreaKind* kind : AreaKinds()) {
        if (kind->flags & AreaKind::BorderItem)
            continue;
        auto& slot = AreaSlot(kind->slot);
        for (int i = 0; i < slot.Size(); ++i) {
            CControlWindow* area = slot.At(i);
            if (area->ProgramKey != CurrentProgramKey)
                continue;
            ProgramRect = AreaRect(*area);
            if (!HitsArea(*area, p) || !(SelectedAreaKey.isEmpty() || area->Key == PreviousAreaKey))
                continue;
            SelectedAreaKey = area->Key;
            BeginMove(*area, p.x(), p.y());
            slot.SelectedIndex = i;
            sendMessage(MainFrame, UM_SELECTITEM, 0, toLParam(area));
            TREEITEM item;
            item.Level = QStringLiteral("three");
            item.Text = area->Name;
            item.Key = area->Key;
            sendMessage(MainFrame, UM_SELECTTREEITEM, 0, toLParam(&item));
        }
    }
    if (program && SelectedAreaKey.isEmpty()) {
        SelectedProgramKey = program->Key;
        CurrentProgramKey = program->Key;
        program->DragAnchor = p;
        program->Dragging = true;
    }
}

void CKORVAView::OnMouseMove(WPARAM flags, QPoint p)
{
    PaintBatch batch(*this);
    Cursor = CanvasCursor::Arrow;
    if (MouseMode != kMove1 && MouseMode != kVariable1)
        MouseMode = kMove0;

    // Hover: the sizing zones of the selected area.
    for (const AreaKind* kind : AreaKinds()) {
        if (!(kind->flags & AreaKind::ResizeZones) ||
            ((kind->flags & AreaKind::NoResizeZonesInPreview) && PreviewRunning))
            continue;
        for (const auto& area : AreaSlot(kind->slot).Array) {
            if (area->Key != SelectedAreaKey || MouseMode == kMove1 || MouseMode == kVariable1 ||
                area->ProgramKey != CurrentProgramKey)
                continue;
            ProgramRect = AreaRect(*area);
            CanvasCursor cursor = CanvasCursor::Arrow;
            const QString edge = ResizeZoneAt(*area, p, &cursor);
            if (edge.isEmpty())
                continue;
            Cursor = cursor;
            MouseMode = kVariable0;
            ResizeEdge = edge;
            area->ResizeAnchor = p;
            area->Resizing = true;
        }
    }

    // Drag: the left button alone.
    if (flags == MK_LBUTTON) {
        ProgramRect = {};
        if (CLEDView* program = CurrentProgram())
            ProgramRect = ProgramRectOf(*program);
        if (!Inside(ProgramRect, p)) {
            OnLButtonUp(p);
        } else {
            // Parked just left of the canvas while dragging.
            CaretShownAt = QPoint(-2, 0);
            surfaceDirty_ = true;
            if (MouseMode == kMove0)
                MouseMode = kMove1;
            else if (MouseMode == kVariable0) {
                MouseMode = kVariable1;
                // Where the area stays, and how the project was marked, when the size it
                // ends at is refused or cancelled.
                for (CControlWindow* area : AreasOf(CurrentProgramKey))
                    if (area->Key == SelectedAreaKey)
                        resizeStart_ = {area->Key, area->ProgramPos, area->ScreenPos, area->Width, area->Height,
                                        Modified};
            }
            if (MouseMode == kMove1) {
                Cursor = CanvasCursor::SizeAll;
                for (CControlWindow* area : AreasOf(CurrentProgramKey))
                    if (area->Key == SelectedAreaKey)
                        TrackMove(*area, p.x(), p.y());
            } else if (MouseMode == kVariable1) {
                for (CControlWindow* area : AreasOf(CurrentProgramKey))
                    if (area->Key == SelectedAreaKey)
                        TrackResize(*area, ResizeEdge, p.x(), p.y());
            }
            CLEDView* program = CurrentProgram();
            if (program && program->Key == CurrentProgramKey) {
                TrackMove(*program, p.x(), p.y());
                for (CControlWindow* area : AreasOf(CurrentProgramKey)) {
                    if (area->Key == SelectedAreaKey)
                        continue;
                    area->SetProgram(program);
                    Redraw(*area);
                }
            }
        }
    }
    // The canvas window reports every leave; the flag keeps the bookkeeping.
    TrackLeave = false;
}

void CKORVAView::OnLButtonUp(QPoint p)
{
    PaintBatch batch(*this);
    PreviousAreaKey = SelectedAreaKey;
    CLEDView* program = CurrentProgram();
    const bool moved = MouseMode == kMove1;
    const bool resized = MouseMode == kVariable1;
    if (moved || resized) {
        for (CControlWindow* area : AreasOf(CurrentProgramKey)) {
            if (area->Key != SelectedAreaKey)
                continue;
            if (moved) {
                EndMove(*area);
            } else {
                // The end may wait for an animation's frames: the area is found again
                // after it, and the loop ends with it.
                const QString key = area->Key;
                EndAreaResize(*area);
                area = FindArea(key);
                if (!area)
                    break;
            }
            TREEITEM item;
            item.Level = QStringLiteral("three");
            item.Key = area->Key;
            item.Area = area;
            item.Program = program;
            item.ProgramText = program ? program->Name : QString();
            sendMessage(MainFrame, UM_AREAMOVED, 0, toLParam(&item));
            // The pane shows the area's new place and size.
            RefreshPane(*area);
            break;
        }
    }
    MouseMode.clear();
    ResizeEdge.clear();
    program = CurrentProgram();
    const bool current = program && program->Key == CurrentProgramKey;
    if (current) {
        program->Dragging = false;
        Draw(*program);
    }
    if (SelectedAreaKey.isEmpty() && program) {
        ProgramRect = ProgramRectOf(*program);
        if (Inside(ProgramRect, p)) {
            CaretX = p.x() - ((p.x() % 8) + 8) % 8;
            CaretY = p.y();
            const long long usable =
                LedParameters.LedHeight - (program->BorderOn ? 2LL * program->BorderWidth : 0LL);
            if (usable <= 16)
                CaretY = program->Origin.y();
        } else {
            CaretX = program->Origin.x();
            CaretY = program->Origin.y();
        }
    }
    ShowCaret();
    InvalidateCanvas();
    UpdateCanvas();
    program = CurrentProgram();
    if (program && program->Key == CurrentProgramKey) {
        for (CControlWindow* area : AreasOf(CurrentProgramKey)) {
            area->SetProgram(program);
            if (area->Key == SelectedAreaKey)
                Select(*area);
            else
                Redraw(*area);
        }
    }
}

void CKORVAView::OnMouseLeave()
{
    if (MouseMode == kVariable1)
        OnLButtonUp(lastPointer_ + QPoint(ScrollX, ScrollY));
    TrackLeave = true;
}

void CKORVAView::OnKeyDown(WPARAM key)
{
    if (key == ViewVkDelete)
        OnDelete();
}

void CKORVAView::EndAreaResize(CControlWindow& liveArea)
{
    CControlWindow* area = &liveArea;
    const QString edge = ResizeEdge;
    const AreaKind* ops = AreaKindOf(KindOfKey(area->Key));
    const ResizeStart start = std::exchange(resizeStart_, {});
    auto endGeometry = [&](CControlWindow& target) {
        if (ops && ops->endResize)
            ops->endResize(target, edge);
        else
            EndResizeGeometry(target, edge);
    };
    // The size the drag ends at is judged on a candidate; refused, the area goes
    // back to where the drag started, nothing of it made again.
    CandidateEdit edit;
    edit.Kind = ops;
    edit.Record = ops && ops->clone ? ops->clone(*area) : nullptr;
    if (edit.Record) {
        {
            const CandidateScope scope(candidate_, edit);
            endGeometry(*edit.Record);
        }
        // What the new size holds is made on the candidate by other work, as a size
        // typed into the pane is: memory it cannot get leaves the area as it was.
        edit.Make = [](CControlWindow& candidate) {
            candidate.BuildFrameBitmaps();
            candidate.RebuildPages();
            if (const std::function<void()> take = candidate.PrepareLook())
                take();
        };
        edit.MakeText = UiTexts().Format(msg::ChangingArea, {area->Name});
        // The drag moved the area's fields alone: its record stands as it was before
        // it, and the candidate is judged against that.
        area->Resizing = false;
        const bool fromStart = start.Key == area->Key;
        if (fromStart) {
            area->ProgramPos = start.ProgramPos;
            area->ScreenPos = start.ScreenPos;
            area->Width = start.Width;
            area->Height = start.Height;
        }
        if (!TakeCandidate(area, edit)) {
            // Refused or cancelled, the drag changed nothing.
            if (fromStart)
                Modified = start.Modified;
            InvalidateCanvas();
            return;
        }
    } else {
        endGeometry(*area);
    }
    if (area->CostLeftOut) {
        area->ReleasePages();
        area->ReleaseFrameBitmaps();
        return;
    }
    if (IsResizeEdge(edge))
        DrawResizeBand(*area);
    if (edit.Make && !edit.Record) {
        // Made on the candidate and taken with it; what its record reported waits for
        // the area.
        AreaSizeChanged(*area);
        if (edit.Reselect)
            RefreshPane(*area);
        InvalidateCanvas();
        return;
    }
    area->BuildFrameBitmaps();
    area->RebuildPages();
}

} // namespace korva
