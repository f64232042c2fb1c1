/*
 * Calls the pass on one worker thread, waiting the interval between passes, with one mutex
 * guarding started_ and stopping_ for Start, Stop and the loop alike; the destructor calls Stop,
 * so the thread never outlives the object.
 */
#include "content/picture/retitleworker.h"

#include <system_error>

#include "platform/workthread.h"

namespace korva {

RetitleWorker::RetitleWorker(Pass pass, std::chrono::milliseconds interval)
    : pass_(std::move(pass)), interval_(interval)
{
}

RetitleWorker::~RetitleWorker()
{
    Stop();
}

void RetitleWorker::Start()
{
    const std::lock_guard lock(mutex_);
    // Once Stop has run, Start never launches the thread again.
    if (started_ || stopping_)
        return;
    // No thread to be had: the poster editor's window keeps its own title.
    try {
        thread_ = StartWorkThread([this] { Run(); });
    } catch (const std::system_error&) {
        return;
    }
    started_ = true;
}

void RetitleWorker::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

bool RetitleWorker::Started() const
{
    const std::lock_guard lock(mutex_);
    return started_;
}

void RetitleWorker::Run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The pass runs unlocked, so Stop can set stopping_ while a pass is under way.
        lock.unlock();
        if (pass_)
            pass_();
        ++passes_;
        lock.lock();
        // The predicate ends the wait at once when stopping_ is already set.
        wake_.wait_for(lock, interval_, [this] { return stopping_; });
    }
}

} // namespace korva
