// The preview commands: start and stop of the live preview of the selected program,
// and the calls that keep the players off objects that are about to be freed.
#include "canvas/korvaview.h"
#include "effects/previewframestore.h"

namespace korva {

namespace {

constexpr int StartPreviewCommand = 32827;
constexpr int StopPreviewCommand = 32828;

} // namespace

void CKORVAView::StartPreviewThreads()
{
    preview_.StartThreads();
    StopPreviewHook = [this] { preview_.EndThreads(); };
}

void CKORVAView::OnStartPreview()
{
    if (PreviewRunning)
        return;
    if (!preview_.ThreadsStarted())
        StartPreviewThreads();
    PreviewStartFlags = {true, true, true};
    PreviewStartTime = QDateTime::currentDateTime();
    // A value read from a project file saved during a preview would otherwise keep
    // the slots of that program parked.
    LastPreviewProgram = -1;
    preview_.Frames().Clear();
    PreviewRunning = true;
    ReselectPictureText();
    preview_.Resume();
    // The frame runs its nested loop inside this send until the preview stops.
    sendMessage(MainFrame, UM_PREVIEWSTARTED, 0, 0);
}

void CKORVAView::OnStopPreview()
{
    if (!PreviewRunning)
        return;
    PreviewRunning = false;
    LastPreviewProgram = -1;
    preview_.Suspend();
    // The canvas shows the design again; passes still ending draw into the store only.
    preview_.Frames().Clear();
    if (Canvas)
        Canvas->Invalidate();
    ReselectPictureText();
    sendMessage(MainFrame, UM_PREVIEWSTOPPED, 0, 0);
}

bool CKORVAView::HandlesPreviewCommand(int commandId)
{
    return commandId == StartPreviewCommand || commandId == StopPreviewCommand;
}

bool CKORVAView::OnPreviewCommand(int commandId)
{
    if (commandId == StartPreviewCommand)
        OnStartPreview();
    else if (commandId == StopPreviewCommand)
        OnStopPreview();
    else
        return false;
    return true;
}

void CKORVAView::StopPreviewAndWait()
{
    OnStopPreview();
    preview_.Join();
}

void CKORVAView::ReleaseFromPreview(const CControlWindow* area)
{
    preview_.ReleaseArea(area);
}

// The picture-text pane shows its area differently while a preview runs: the
// selected picture-text area is sent to the frame again.
void CKORVAView::ReselectPictureText()
{
    const KindSlot<CControlWindow>& photos = AreaSlot(KindPhoto);
    if (photos.Size() == 0)
        return;
    CControlWindow* selected = photos.At(photos.SelectedIndex);
    if (!selected || selected->Key != SelectedAreaKey)
        return;
    sendMessage(MainFrame, UM_SELECTITEM, 0, toLParam(selected));
}

} // namespace korva
