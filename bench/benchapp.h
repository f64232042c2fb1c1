#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>

#include "platform/qtthreads.h"
#include "shell/ui/korvaapp.h"
#include "texts/uitexttable.h"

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
    // Qt's drawing threads as the programs make them at their start.
    korva::StartQtThreads();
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

// Runs until a 0-ms timer started now has run: the window answers again.
inline void UntilAnswering()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

// The whole program started as a user starts it, in English, its program folder
// `folder`, its messages to `dialogs`; it returns with the window up and idle, so what
// is measured next is not the window's first layout and paint.
inline bool StartWholeProgram(std::unique_ptr<korva::CKORVAApp>& app, const QString& folder, korva::Dialogs* dialogs)
{
    korva::UiTexts().SetBuiltinTexts();
    app = std::make_unique<korva::CKORVAApp>();
    korva::CKORVAApp::Options options;
    options.systemLocale = QLocale(QStringLiteral("en_US"));
    options.programFolder = folder;
    options.dialogs = dialogs;
    if (!app->InitInstance(options))
        return false;
    UntilAnswering();
    return true;
}
