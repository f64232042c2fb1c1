#pragma once

#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>

#include "shell/openprogress.h"

class QProgressDialog;
class QWidget;

namespace korva {

class InputHold;

// The progress of a long open: a window over the frame with a bar and Cancel, shown
// once the open has taken longer than a moment (0.15 s, the longest the frame may go
// without answering). While it waits it runs the event loop, so the frame stays painted
// and timers go on. The window never takes the keyboard, from the frame or from another
// program: what is typed into the frame meanwhile is kept for it until the open has
// ended, all but Escape, which cancels; a click there goes nowhere.
class OpenProgressWindow : public OpenProgress {
public:
    explicit OpenProgressWindow(QWidget* owner, int showAfterMs = 150);
    ~OpenProgressWindow() override;

    void Begin(const QString& fileName) override;
    // An edit's work: the window says the text and shows sooner; it blocks no other
    // window and takes no keyboard, but what is typed or clicked in them meanwhile is
    // held and given to them in order once the work and what it tells have ended. A box
    // shown meanwhile takes its own input. A window closed meanwhile closes once the
    // work has ended; this one closed stands for the window it lies over.
    void BeginWork(const QString& text) override;
    bool Report(int percent) override;
    bool Wait(int ms) override;
    bool WaitUntil(int ms, const std::function<bool()>& ended) override;
    void End() override;

    // The window (null before the first open), for tests.
    QProgressDialog* Window() const { return window_.get(); }

private:
    QEventLoop::ProcessEventsFlags Flags() const;
    void ShowWhenLong();
    void Prepare();

    QWidget* owner_;
    int showAfterMs_;
    std::unique_ptr<QProgressDialog> window_;
    QElapsedTimer started_;
    int shownAfterMs_ = 0;
    std::unique_ptr<InputHold> hold_;
};

} // namespace korva
