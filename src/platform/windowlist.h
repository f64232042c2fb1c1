#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <QString>

namespace korva {

// A top-level window of the desktop (an X window id).
using WindowHandle = std::uint32_t;

struct TopLevelWindow {
    WindowHandle handle = 0;
    // Shown, or minimised: what a window's visible style bit would say.
    bool visible = false;
    // The owning process as the window states it; 0 when it does not.
    qint64 pid = 0;
};

// Titles are read up to this many characters.
constexpr int kMaxWindowTitle = 255;

// The desktop's top-level windows and their titles. One listing serves a whole pass
// over the processes; titles are read and written one window at a time.
class WindowList {
public:
    virtual ~WindowList() = default;
    // Every top-level window, in the desktop's order.
    virtual std::vector<TopLevelWindow> TopLevelWindows() = 0;
    // The window's title, cut to kMaxWindowTitle characters; empty when it cannot
    // be read (the window may be gone).
    virtual QString WindowText(WindowHandle window) = 0;
    // False when the window is gone.
    virtual bool SetWindowText(WindowHandle window, const QString& title) = 0;
};

// The handles of one listing that the iterator accepts, in listing order, read
// with First and Next.
class CWindowIterator {
public:
    explicit CWindowIterator(const std::vector<TopLevelWindow>& windows) { Enumerate(windows); }
    virtual ~CWindowIterator() = default;

    std::size_t GetCount() const { return handles_.size(); }
    // The first handle, or 0 when there is none; Next gives the following ones.
    WindowHandle First();
    WindowHandle Next();

protected:
    CWindowIterator() = default;
    // Derived iterators fill themselves from their own constructor, where their
    // OnAccept is the one called.
    void Enumerate(const std::vector<TopLevelWindow>& windows);
    virtual void OnWindow(const TopLevelWindow& window);
    virtual bool OnAccept(const TopLevelWindow&) { return true; }

private:
    std::vector<WindowHandle> handles_;
    std::size_t position_ = 0;
};

// The visible windows of one process.
class CMainWindowIterator : public CWindowIterator {
public:
    CMainWindowIterator(qint64 pid, const std::vector<TopLevelWindow>& windows);

protected:
    bool OnAccept(const TopLevelWindow& window) override;

private:
    qint64 pid_;
};

} // namespace korva
