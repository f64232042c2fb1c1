/*
 * Queues calls from any thread under a mutex and runs them in posting order on the owning thread,
 * on each timer tick or on a direct Deliver() call.
 */
#include "link/uimailbox.h"

namespace korva {

UiMailbox::UiMailbox()
{
    // Often enough for progress bars and status lines, rare enough to cost nothing.
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Deliver(); });
}

void UiMailbox::Post(std::function<void()> call)
{
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

void UiMailbox::Start()
{
    timer_.start();
}

void UiMailbox::Stop()
{
    timer_.stop();
}

void UiMailbox::Deliver()
{
    // A call that spins a nested event loop can fire the timer again. Returning here keeps later
    // calls from running before this round ends.
    if (delivering_)
        return;
    delivering_ = true;
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(mutex_);
        // The calls are swapped out under the lock and then run without it, so a call may Post
        // again without deadlock.
        calls.swap(calls_);
    }
    for (const auto& call : calls)
        call();
    delivering_ = false;
}

void UiMailbox::Clear()
{
    // dropped is declared before the lock, so the dropped calls are destroyed after the mutex is
    // released.
    std::vector<std::function<void()>> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(calls_);
}

} // namespace korva
