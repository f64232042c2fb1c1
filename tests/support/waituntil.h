#pragma once

// Waits that end as soon as what they wait for holds, and only run into their limit
// when it never comes: a loaded machine makes a test slower, never a failure.

#include <chrono>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace korva::test {

// How long a test waits for what is sure to come: far more than the slowest machine
// needs, so only a hang runs into it.
inline constexpr std::chrono::seconds kPatience{60};

// Polls until `holds` is true, sleeping between looks; this thread's events wait.
// False when the limit came first.
inline bool PollUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit = kPatience)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Handles this thread's events until `holds` is true. False when the limit came first.
inline bool PumpUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit = kPatience)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Handles this thread's events until a timer started now for `span` has fired. Qt
// fires a thread's timers in the order they fall due, so every timer due before then
// has fired too, however late the loop ran: what a check of "nothing more happens"
// waits for. False when the limit came first.
inline bool PumpPast(std::chrono::milliseconds span, std::chrono::milliseconds limit = kPatience)
{
    QObject context;
    bool fired = false;
    QTimer::singleShot(span, Qt::PreciseTimer, &context, [&fired] { fired = true; });
    return PumpUntil([&fired] { return fired; }, limit);
}

} // namespace korva::test
