#pragma once

// Holds the work of the waits that answer (WorkStartHook) at its start until the test
// lets it go or the wait cancels it: what a test does while work runs then comes
// before the work ends, however fast or busy the machine.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>

#include <QString>

#include "shell/openprogress.h"

namespace korva::test {

class WorkGate {
public:
    // Holds the work whose name `holds` accepts; every work when none is given.
    explicit WorkGate(std::function<bool(const QString&)> holds = {}) : holds_(std::move(holds))
    {
        WorkStartHook = [this](const QString& what, const std::atomic<bool>& stop) { Hold(what, stop); };
    }
    ~WorkGate()
    {
        Open();
        WorkStartHook = {};
    }
    WorkGate(const WorkGate&) = delete;
    WorkGate& operator=(const WorkGate&) = delete;

    // Lets every work go, held now or to come, until Close.
    void Open()
    {
        const std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    void Close()
    {
        const std::lock_guard guard(lock_);
        open_ = false;
        passes_ = 0;
    }
    // Lets one work go: one held now, or else the next to come.
    void Let()
    {
        const std::lock_guard guard(lock_);
        ++passes_;
        changed_.notify_all();
    }
    // How many works wait at the gate now.
    int Waiting() const
    {
        const std::lock_guard guard(lock_);
        return waiting_;
    }
    // How many works have come to the gate.
    int Arrived() const
    {
        const std::lock_guard guard(lock_);
        return arrived_;
    }

private:
    void Hold(const QString& what, const std::atomic<bool>& stop)
    {
        if (holds_ && !holds_(what))
            return;
        std::unique_lock guard(lock_);
        ++arrived_;
        ++waiting_;
        // A cancel sets its flag without a word to the gate: looked at now and then.
        while (!open_ && passes_ == 0 && !stop.load())
            changed_.wait_for(guard, std::chrono::milliseconds(2));
        if (!open_ && passes_ > 0)
            --passes_;
        --waiting_;
    }

    const std::function<bool(const QString&)> holds_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
    int passes_ = 0;
    int waiting_ = 0;
    int arrived_ = 0;
};

} // namespace korva::test
