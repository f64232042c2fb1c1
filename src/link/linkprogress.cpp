/*
 * Drives the progress window from the view's PROGRESSINFO: steps add into the record, and each
 * change is sent as UM_PROGRESS only while the window is shown.
 */
#include "link/linkprogress.h"

#include "shell/projectmodel.h"

namespace korva {

void LinkProgress::ShowProgress()
{
    if (window_)
        window_->ShowWindow();
}

void LinkProgress::Send(UINT message, LPARAM lParam)
{
    // A message to a window that is not there goes nowhere.
    if (IsShown())
        sendMessage(window_, message, 0, lParam);
}

void LinkProgress::StepProgress(int totalStep, int dataStep, const QString& text)
{
    PROGRESSINFO& info = view_.ProgressInfo;
    info.StatusText = text;
    info.TotalPercent += totalStep;
    info.DataPercent += dataStep;
    // Example: DataPercent 95 with a step of 10 gives 105, which is sent as 100 and then kept as
    // 0.
    if (info.DataPercent >= 100) {
        info.DataPercent = 100;
        Send(UM_PROGRESS, toLParam(&info));
        info.DataPercent = 0;
    } else {
        Send(UM_PROGRESS, toLParam(&info));
    }
}

void LinkProgress::ResetProgress()
{
    PROGRESSINFO& info = view_.ProgressInfo;
    info.StatusText.clear();
    info.TotalPercent = 0;
    info.DataPercent = 0;
}

void LinkProgress::CloseProgress()
{
    Send(UM_PROGRESSCLOSE, 0);
}

} // namespace korva
