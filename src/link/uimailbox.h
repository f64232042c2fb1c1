#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include <QTimer>

namespace korva {

// Calls that worker threads hand to the thread that made the mailbox (the UI
// thread), run there in the order they were posted. The hand-over is one plain
// mutex, so no Qt object is touched from a worker; a timer of the owning thread
// delivers while it is started, and Deliver() does so at once.
class UiMailbox {
public:
    UiMailbox();
    UiMailbox(const UiMailbox&) = delete;
    UiMailbox& operator=(const UiMailbox&) = delete;

    // Any thread.
    void Post(std::function<void()> call);

    // Owning thread only.
    void Start();
    void Stop();
    // Runs what has come so far (calls posted meanwhile wait for the next round).
    void Deliver();
    // Forgets what has not been delivered.
    void Clear();

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> calls_;
    QTimer timer_;
    bool delivering_ = false; // a call's nested event loop must not run later calls first
};

} // namespace korva
