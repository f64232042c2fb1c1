#pragma once

#include <atomic>

namespace korva {

// Work a thread does for the UI thread, which the UI thread may ask to stop. Memory
// written for the first time is slow (a large area's picture can take seconds), so
// the bitmaps made while a scope is in place write their memory band by band and
// stop between bands once asked: WorkStopped is then thrown.
struct WorkStopped {};

class WorkStopScope {
public:
    explicit WorkStopScope(const std::atomic<bool>& stop);
    ~WorkStopScope();
    WorkStopScope(const WorkStopScope&) = delete;
    WorkStopScope& operator=(const WorkStopScope&) = delete;

private:
    const std::atomic<bool>* outer_;
};

// Whether this thread runs work that may be asked to stop.
bool StoppableWork();
// The flag that asks the work of this thread to stop (null: none).
const std::atomic<bool>* WorkStopFlag();
// Throws WorkStopped once the work this thread runs has been asked to stop.
void StopPoint();

} // namespace korva
