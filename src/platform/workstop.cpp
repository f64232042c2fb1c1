#include "platform/workstop.h"

#include <utility>

namespace korva {

namespace {

thread_local const std::atomic<bool>* workStop = nullptr;

} // namespace

WorkStopScope::WorkStopScope(const std::atomic<bool>& stop) : outer_(std::exchange(workStop, &stop)) {}

WorkStopScope::~WorkStopScope()
{
    workStop = outer_;
}

bool StoppableWork()
{
    return workStop != nullptr;
}

const std::atomic<bool>* WorkStopFlag()
{
    return workStop;
}

void StopPoint()
{
    if (workStop && workStop->load(std::memory_order_relaxed))
        throw WorkStopped();
}

} // namespace korva
