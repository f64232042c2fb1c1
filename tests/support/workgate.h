#pragma once

// Holds the work of the waits that answer (WorkStartHook) at its start until the test
// lets it go or the wait cancels it: what a test does while work runs then comes
// before the work ends, however fast or busy the machine.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include <QString>

#include <gtest/gtest.h>

#include "shell/openprogress.h"
#include "support/waituntil.h"

namespace korva::test {

class WorkGate {
public:
    // Holds the work whose name `holds` accepts; when none is given, every work but a
    // save's flush to the disk ("save <file>"), which a test comparing saved bytes
    // while the gate stands waits for, and an open's read ahead ("read ahead <file>"),
    // which only warms the file for the records' reader. A work held longer than `patience` goes on with
    // a failure: a test that never lets it go fails instead of hanging.
    explicit WorkGate(std::function<bool(const QString&)> holds = {},
                      std::chrono::milliseconds patience = kPatience)
        : state_(std::make_shared<State>(std::move(holds), patience))
    {
        const std::lock_guard guard(Gates().lock);
        if (!Gates().hooked) {
            // Set once and never changed again: a worker may read the hook while a
            // gate comes or goes. It finds the gate through the registry below.
            WorkStartHook = [](const QString& what, const std::atomic<bool>& stop) {
                std::shared_ptr<State> gate;
                {
                    const std::lock_guard current(Gates().lock);
                    gate = Gates().current;
                }
                if (gate)
                    gate->Hold(what, stop);
            };
            Gates().hooked = true;
        }
        outer_ = std::exchange(Gates().current, state_);
    }
    // Lets every work go and waits until each held one has left the gate.
    ~WorkGate()
    {
        {
            const std::lock_guard guard(Gates().lock);
            if (Gates().current == state_)
                Gates().current = outer_;
        }
        state_->Finish();
    }
    WorkGate(const WorkGate&) = delete;
    WorkGate& operator=(const WorkGate&) = delete;

    // Lets every work go, held now or to come, until Close.
    void Open()
    {
        const std::lock_guard guard(state_->lock);
        state_->open = true;
        state_->changed.notify_all();
    }
    void Close()
    {
        const std::lock_guard guard(state_->lock);
        state_->open = false;
        state_->passes = 0;
    }
    // Lets one work go: one held now, or else the next to come.
    void Let()
    {
        const std::lock_guard guard(state_->lock);
        ++state_->passes;
        state_->changed.notify_all();
    }
    // Every work let go from now on fails there with `failure`, as work that could not
    // go on does.
    void FailWith(std::exception_ptr failure)
    {
        const std::lock_guard guard(state_->lock);
        state_->failure = std::move(failure);
    }
    // How many works wait at the gate now.
    int Waiting() const
    {
        const std::lock_guard guard(state_->lock);
        return state_->waiting;
    }
    // How many works have come to the gate.
    int Arrived() const
    {
        const std::lock_guard guard(state_->lock);
        return state_->arrived;
    }

private:
    // Shared with the works that found the gate: one that came as the gate went still
    // holds what it locks.
    struct State {
        State(std::function<bool(const QString&)> h, std::chrono::milliseconds p) : holds(std::move(h)), patience(p) {}

        void Hold(const QString& what, const std::atomic<bool>& stop)
        {
            if (holds ? !holds(what)
                      : what.startsWith(QLatin1String("save ")) || what.startsWith(QLatin1String("read ahead ")))
                return;
            bool gaveUp = false;
            std::exception_ptr failing;
            {
                std::unique_lock guard(lock);
                ++arrived;
                ++waiting;
                const auto end = std::chrono::steady_clock::now() + patience;
                // A cancel sets its flag without a word to the gate: looked at now and then.
                while (!open && passes == 0 && !stop.load()) {
                    if (std::chrono::steady_clock::now() > end) {
                        gaveUp = true;
                        break;
                    }
                    changed.wait_for(guard, std::chrono::milliseconds(2));
                }
                // A work that leaves on its cancel leaves the pass to the next.
                if (!open && !gaveUp && !stop.load() && passes > 0)
                    --passes;
                --waiting;
                failing = failure;
                changed.notify_all();
            }
            if (gaveUp)
                ADD_FAILURE() << "held at the gate past the tests' patience, never let go: "
                              << what.toStdString();
            if (failing)
                std::rethrow_exception(failing);
        }

        void Finish()
        {
            std::unique_lock guard(lock);
            open = true;
            changed.notify_all();
            if (!changed.wait_for(guard, patience, [this] { return waiting == 0; }))
                ADD_FAILURE() << "a work held at the gate did not leave it when the gate went";
        }

        const std::function<bool(const QString&)> holds;
        const std::chrono::milliseconds patience;
        std::mutex lock;
        std::condition_variable changed;
        bool open = false;
        int passes = 0;
        int waiting = 0;
        int arrived = 0;
        std::exception_ptr failure;
    };

    // The gate the hook holds works at (the latest made), for every test of a program.
    struct Registry {
        std::mutex lock;
        bool hooked = false;
        std::shared_ptr<State> current;
    };
    static Registry& Gates()
    {
        static Registry registry;
        return registry;
    }

    std::shared_ptr<State> state_;
    std::shared_ptr<State> outer_;
};

} // namespace korva::test
