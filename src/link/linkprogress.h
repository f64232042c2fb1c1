#pragma once

#include <QString>

#include "platform/messages.h"

namespace korva {

class ProjectModel;

// The progress window as the card link drives it: UM_PROGRESS (lParam the view's
// PROGRESSINFO) and UM_PROGRESSCLOSE through windowProc, and a way to open it.
class ProgressWindow : public MessageTarget {
public:
    // Creates the window if needed, centres it over its owner and shows it at once.
    virtual void ShowWindow() = 0;
    virtual bool IsWindowShown() const = 0;
};

// The view's progress operations on its PROGRESSINFO and its progress window.
// UI thread only; work on other threads reaches it through RunOffUiThread.
class LinkProgress {
public:
    explicit LinkProgress(ProjectModel& view, ProgressWindow* window = nullptr) : view_(view), window_(window) {}

    void SetWindow(ProgressWindow* window) { window_ = window; }
    ProgressWindow* Window() const { return window_; }

    void ShowProgress();
    // Adds the steps; a data value of 100 or more is shown as 100 and then starts
    // again from 0 (the surplus is dropped).
    void StepProgress(int totalStep, int dataStep, const QString& text);
    // Empties the record; shows nothing.
    void ResetProgress();
    void CloseProgress();
    bool IsShown() const { return window_ && window_->IsWindowShown(); }

private:
    void Send(UINT message, LPARAM lParam);

    ProjectModel& view_;
    ProgressWindow* window_;
};

} // namespace korva
