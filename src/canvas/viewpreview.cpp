// The preview commands: start and stop of the live preview of the selected program,
// and the calls that keep the players off objects that are about to be freed.
#include "canvas/korvaview.h"
#include "platform/dialogs.h"
#include "texts/uitexttable.h"
#include "texts/messageslots.h"
#include "texts/costtexts.h"
#include "content/areakind.h"
#include "effects/previewframestore.h"
#include "platform/commandids.h"

namespace korva {

namespace {

constexpr int StartPreviewCommand = ID_PREVIEW_START;
constexpr int StopPreviewCommand = ID_PREVIEW_STOP;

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
    // What the open left out is not played: the preview says which areas those are.
    if (const QStringList leftOut = LeftOutNames(); !leftOut.isEmpty() && dialogs_) {
        const MessageNames names = NamesForMessage(leftOut);
        dialogs_->DetailedMessageBox(EndingOnNames(UiTexts().Format(msg::PreviewLeftOut, {names.inText}), names),
                                     names.detail, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
    }
    if (!preview_.ThreadsStarted())
        StartPreviewThreads();
    PreviewStartFlags = {true, true, true};
    PreviewStartTime = QDateTime::currentDateTime();
    // A value read from a project file saved during a preview would otherwise keep
    // the slots of that program parked.
    LastPreviewProgram = -1;
    preview_.Frames().Clear();
    PreviewRunning = true;
    ReselectForPreview();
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
    // The canvas shows the design again, drawn afresh so that clock areas show the
    // time of the stop; passes still ending draw into the store only.
    preview_.Frames().Clear();
    RepaintCanvasNow();
    ReselectForPreview();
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

// Some panes (the picture-text pane) show their area differently while a preview
// runs: the selected area of such a kind is sent to the frame again.
void CKORVAView::ReselectForPreview()
{
    for (const AreaKind* kind : AreaKinds()) {
        if (!(kind->flags & AreaKind::ReselectOnPreview))
            continue;
        const KindSlot<CControlWindow>& slot = AreaSlot(kind->slot);
        CControlWindow* selected = slot.At(slot.SelectedIndex);
        if (selected && selected->Key == SelectedAreaKey)
            sendMessage(MainFrame, UM_SELECTITEM, 0, toLParam(selected));
    }
}

} // namespace korva
