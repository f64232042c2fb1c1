#include "canvas/korvaview.h"

#include "content/areakind.h"
#include "platform/dialogs.h"
#include "platform/intmath.h"
#include "shell/records.h"

namespace korva {

namespace {

// WM_SIZE: the canvas window changed its size.
constexpr UINT kWindowSized = 0x0005;

} // namespace

CKORVAView::CKORVAView(Dialogs* dialogs, MessageTarget* mainFrame) : ProjectModel(dialogs, mainFrame) {}

CKORVAView::~CKORVAView() = default;

LRESULT CKORVAView::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // What the messages draw is shown once, when the outermost message ends.
    PaintBatch batch(*this);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
        // The canvas window sends client points; the canvas adds the scroll position.
        lastPointer_ = PointFromLParam(lParam);
        const QPoint point = lastPointer_ + QPoint(ScrollX, ScrollY);
        if (message == WM_LBUTTONDOWN)
            OnLButtonDown(point);
        else if (message == WM_MOUSEMOVE)
            OnMouseMove(wParam, point);
        else
            OnLButtonUp(point);
        break;
    }
    case WM_MOUSELEAVE:
        OnMouseLeave();
        break;
    case kWindowSized:
        // The surface follows the window: drawn again at a new size, the selected
        // area framed again. A resize that leaves the surface's size as it was
        // (scroll bars coming and going around it) draws nothing, but what a pane's
        // change left undrawn beyond the window, which may come into view.
        if (QSize(Surface.Width(), Surface.Height()) != SurfaceSize())
            RepaintKeepingFrame();
        else
            CanvasScrolled();
        break;
    case WM_KEYDOWN:
        OnKeyDown(wParam);
        break;
    case UM_SELECTITEM:
        if (auto* record = fromLParam<TREEITEM>(lParam))
            OnSelectItem(wParam, *record);
        break;
    case UM_MAINWINDOW:
        if (const auto* record = fromLParam<TREEITEM>(lParam))
            OnMainWindow(*record);
        break;
    case UM_SHOWGRID:
        OnShowGrid(lParam);
        break;
    case UM_BRIGHTNESS:
        if (BrightnessConfirmed)
            BrightnessConfirmed();
        break;
    case UM_FRAMENOTICE:
        if (wParam == FRAME_CHANGE)
            if (const auto* notice = fromLParam<FRAMENOTICE>(lParam))
                OnFrameNotice(*notice);
        break;
    case UM_CLOSEAPP:
        OnCloseApp();
        break;
    case UM_PROGRAMPRO:
        if (const auto* copy = fromLParam<CLEDView>(lParam)) {
            OnProgramPaneChange(int(wParam), *copy);
            RunWaitingPaneChanges();
        }
        break;
    default:
        // The area panes' messages, by their kinds.
        if (AreaKindOfPaneMessage(message))
            if (const auto* copy = fromLParam<CControlWindow>(lParam))
                OnAreaPaneChange(message, int(wParam), *copy);
        break;
    }
    // Pane changes that came while work of another message ran follow it.
    RunWaitingPaneChanges();
    return 0;
}

void CKORVAView::ResetProject()
{
    // No player may still read what the reset frees.
    StopPreviewAndWait();
    ProjectModel::ResetProject();
}

void CKORVAView::AreaSizeChanged(CControlWindow& area)
{
    // A candidate's size is reported once it is taken, by the area's next drawing.
    if (area.DataSize == area.ReportedSize || !area.Program || (candidate_ && candidate_->Record.get() == &area))
        return;
    const std::int64_t change = std::int64_t(area.DataSize) - area.ReportedSize;
    TotalDataSize = SaturateToInt32(TotalDataSize + change);
    area.Program->DataSize = SaturateToInt32(area.Program->DataSize + change);
    area.ReportedSize = area.DataSize;
    SendProjectSizeLabel();
    SendProgramSizeLabel(*area.Program);

    TREEITEM item;
    item.Level = QStringLiteral("three");
    item.Text = area.CostLeftOut ? TreeName(area) : SizeLabel(area.Name, area.DataSize);
    item.Key = area.Key;
    sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
}

} // namespace korva
