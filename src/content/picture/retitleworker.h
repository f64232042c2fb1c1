#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <QString>

namespace korva {

// The title the animation pane gives the poster editor's window.
inline const QString kPaneEditorTitle = QStringLiteral("电子海报编辑器");

// Keeps giving the poster editor's window another title: one thread, started by the
// first Start and running a pass, then waiting the interval, until Stop (or the
// destructor) ends the wait at once and joins it. Later Starts do nothing, however
// many editors are started.
class RetitleWorker {
public:
    using Pass = std::function<void()>;

    explicit RetitleWorker(Pass pass, std::chrono::milliseconds interval = std::chrono::milliseconds(500));
    ~RetitleWorker();
    RetitleWorker(const RetitleWorker&) = delete;
    RetitleWorker& operator=(const RetitleWorker&) = delete;

    void Start();
    void Stop();
    bool Started() const;
    int Passes() const { return passes_.load(); }

private:
    void Run();

    Pass pass_;
    std::chrono::milliseconds interval_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool started_ = false;
    bool stopping_ = false;
    std::atomic<int> passes_{0};
    std::thread thread_;
};

} // namespace korva
