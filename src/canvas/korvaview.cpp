#include "canvas/korvaview.h"

#include "canvas/kinds.h"
#include "platform/dialogs.h"
#include "shell/records.h"

namespace korva {

namespace {

// WM_SIZE: the canvas window changed its size.
constexpr UINT kWindowSized = 0x0005;

} // namespace

CKORVAView::CKORVAView(Dialogs* dialogs, MessageTarget* mainFrame)
    : MainFrame(mainFrame), dialogs_(dialogs)
{
    InitDefaults();
}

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
        // The surface follows the window: drawn again at the new size.
        InvalidateCanvas();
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
        if (const auto* copy = fromLParam<CLEDView>(lParam))
            OnProgramPaneChange(int(wParam), *copy);
        break;
    case UM_STATICTEXTPRO:
    case UM_MOVINGPRO:
    case UM_CAPTIONPRO:
    case UM_PHOTOPRO:
    case UM_FLASHPRO:
    case UM_DATEPRO:
    case UM_DIALPRO:
    case UM_CIPHERTIMEPRO:
    case UM_TEMPERATUREPRO:
        if (const auto* copy = fromLParam<CControlWindow>(lParam))
            OnAreaPaneChange(message, int(wParam), *copy);
        break;
    default:
        break;
    }
    return 0;
}

void CKORVAView::InitDefaults()
{
    ProjectPath.clear();
    AnswerCounter = 0;
    ProjectSchedule.ClearSchedule();
    TrackLeave = true;
    Modified = true;
    LinkState = QStringLiteral("NULL");
    CaretX = 0;
    PreviewCountdown = -1;
    LastPreviewProgram = -1;
    CaretY = 0;
    GridOn = true;
    PreviewProgram = 0;
    PreviewRunning = false;
    PreviewStartFlags = {true, true, true};
    NewProgramPlayMode = PlaySequential;
    TotalDataSize = 1280;
    PreviewStartTime = QDateTime::currentDateTime();
    ScrollX = 0;
    ScrollY = 0;
}

void CKORVAView::ResetProject()
{
    // No player may still read what the reset frees.
    StopPreviewAndWait();
    // Page bitmaps are shared pointers owned by their objects: freeing the objects
    // releases each exactly once.
    ProgramArray.Clear();
    for (auto& slot : areas_)
        slot.Clear();
    SelectedAreaKey = QStringLiteral("NULL");
    SpareText.clear();
    MouseMode.clear();
    ResizeEdge.clear();
    CaretX = 0;
    CaretY = 0;
    InitDefaults();
    sendMessage(MainFrame, UM_CLEARTREE, 0, 0);
}

std::int32_t& CKORVAView::HighestIndex(int kind)
{
    return kind == KindProgram ? ProgramArray.HighestIndex : AreaSlot(kind).HighestIndex;
}

std::int32_t& CKORVAView::RunningNumber(int kind)
{
    return kind == KindProgram ? ProgramArray.RunningNumber : AreaSlot(kind).RunningNumber;
}

std::int32_t& CKORVAView::SelectedIndex(int kind)
{
    return kind == KindProgram ? ProgramArray.SelectedIndex : AreaSlot(kind).SelectedIndex;
}

int CKORVAView::KindOfKey(const QString& key)
{
    const qsizetype comma = key.indexOf(QLatin1Char(','));
    if (comma < 0)
        return -1;
    const QStringView word = QStringView(key).left(comma + 1);
    for (int k = 0; k < KindCount; ++k)
        if (word == QLatin1String(KindWord(k)))
            return k;
    return -1;
}

CLEDView* CKORVAView::FindProgram(const QString& key) const
{
    for (const auto& p : ProgramArray.Array)
        if (p->Key == key)
            return p.get();
    return nullptr;
}

CControlWindow* CKORVAView::FindArea(const QString& key) const
{
    const int kind = KindOfKey(key);
    if (kind <= KindProgram)
        return nullptr;
    for (const auto& a : AreaSlot(kind).Array)
        if (a->Key == key)
            return a.get();
    return nullptr;
}

bool CKORVAView::HasContent() const
{
    if (ProgramArray.Size() > 1)
        return true;
    return ProgramArray.Size() == 1 && !ProgramArray.Array.front()->WindowKeys.isEmpty();
}

void CKORVAView::ShowError(const QString& text)
{
    if (dialogs_)
        dialogs_->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
}

} // namespace korva
