#pragma once

#include <functional>

namespace korva {

// Runs a blocking card exchange of a dialog on a worker thread while the calling
// (UI) thread keeps painting and running its timers. User input waits until the
// job has ended, so no second exchange can start meanwhile. Calls the job posted to
// objects of the calling thread (status lines) are all delivered before this
// returns. The job must not touch any window. An exception of the job is thrown
// again here. Without an application object the job runs right here.
void RunResponsive(const std::function<void()>& job);

} // namespace korva
