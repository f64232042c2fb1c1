#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

// A widgets application for a benchmark that needs one, made once, offscreen unless
// a platform is chosen; `name` must outlive it.
inline void EnsureBenchApp(char* name)
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
}

// The longest gap, in milliseconds, between ticks of a 10 ms timer while `work` runs:
// how long the window's thread went without handling an event. `tick` runs at each
// tick.
inline double LongestGapMs(const std::function<void()>& work, const std::function<void()>& tick = {})
{
    using Clock = std::chrono::steady_clock;
    QTimer timer;
    timer.setInterval(10);
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
        if (tick)
            tick();
    });
    timer.start();
    work();
    longest = std::max(longest, Clock::now() - last);
    return std::chrono::duration<double, std::milli>(longest).count();
}
