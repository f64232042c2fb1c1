#pragma once

#include <functional>

#include <QString>

namespace korva {

class LinkProgress;

// Progress as work on another thread reports it; calls may come from any thread.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void Step(int totalStep, int dataStep, const QString& text) = 0;
    virtual void Reset() = 0;
};

// Runs a long card-link job on a worker thread while the calling (UI) thread goes
// on handling its events: the window repaints and the modal progress window stays
// live. The job's progress calls reach `progress` on the calling thread in the order
// they were made, all of them before this returns. The progress window is shown
// first when it is not. The job must not touch the view or any window; what it
// needs it gets by copy or owns. An exception of the job is thrown again here.
// Without an application object (no event loop to keep) the job runs right here.
void RunOffUiThread(LinkProgress& progress, const std::function<void(ProgressSink&)>& job);

} // namespace korva
