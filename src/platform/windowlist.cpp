/*
 * Collects the handles of one window listing that OnAccept keeps, once, and hands them out in
 * listing order. First rewinds, so the same handles can be walked again.
 */
#include "platform/windowlist.h"

namespace korva {

void CWindowIterator::Enumerate(const std::vector<TopLevelWindow>& windows)
{
    for (const TopLevelWindow& window : windows)
        OnWindow(window);
}

void CWindowIterator::OnWindow(const TopLevelWindow& window)
{
    if (OnAccept(window))
        handles_.push_back(window.handle);
}

WindowHandle CWindowIterator::First()
{
    position_ = 0;
    return Next();
}

WindowHandle CWindowIterator::Next()
{
    return position_ < handles_.size() ? handles_[position_++] : 0;
}

CMainWindowIterator::CMainWindowIterator(qint64 pid, const std::vector<TopLevelWindow>& windows) : pid_(pid)
{
    // Enumerated here rather than in a base constructor, because here this class's OnAccept is the
    // one dispatched.
    Enumerate(windows);
}

bool CMainWindowIterator::OnAccept(const TopLevelWindow& window)
{
    return window.visible && window.pid == pid_;
}

} // namespace korva
