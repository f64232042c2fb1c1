#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/windowlist.h"
#include "support/waituntil.h"

namespace korva::test {

// A folder laid out like /proc: "<pid>/exe" links to an executable, or no link at
// all for a process that cannot be read.
class ProcFolder {
public:
    QString Root() const { return dir_.path(); }
    void Add(qint64 pid, bool readable = true)
    {
        const QString folder = dir_.filePath(QString::number(pid));
        QDir().mkpath(folder);
        if (readable)
            QFile::link(QStringLiteral("/opt/editor/qorn.bin"), folder + QStringLiteral("/exe"));
    }
    void Remove(qint64 pid) { QDir(dir_.filePath(QString::number(pid))).removeRecursively(); }

private:
    QTemporaryDir dir_;
};

struct FakeWindow {
    WindowHandle handle = 0;
    qint64 pid = 0;
    bool visible = true;
    QString title;
};

// A desktop in memory; onListing may change it before each listing is taken.
class FakeWindowList : public WindowList {
public:
    std::vector<FakeWindow> windows;
    std::function<void(int listing)> onListing;
    int listings = 0;

    std::vector<TopLevelWindow> TopLevelWindows() override
    {
        ++listings;
        if (onListing)
            onListing(listings);
        std::vector<TopLevelWindow> list;
        for (const FakeWindow& w : windows)
            list.push_back({w.handle, w.visible, w.pid});
        return list;
    }
    QString WindowText(WindowHandle handle) override
    {
        const FakeWindow* w = Find(handle);
        return w ? w->title : QString();
    }
    bool SetWindowText(WindowHandle handle, const QString& title) override
    {
        FakeWindow* w = Find(handle);
        if (w)
            w->title = title;
        return w != nullptr;
    }
    FakeWindow* Find(WindowHandle handle)
    {
        for (FakeWindow& w : windows) {
            if (w.handle == handle)
                return &w;
        }
        return nullptr;
    }
};

// Runs the event loop until done() holds or the deadline passes; done() at the end.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kPatience)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < deadline.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

} // namespace korva::test
