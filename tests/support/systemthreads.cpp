/*
 * Replaces pthread_create for the whole test program, so tests can make thread starts fail with
 * EAGAIN as the system does. Every start is counted. A start is refused when it is the one chosen
 * by RefuseNthSystemThread, or while the count given to RefuseSystemThreads lasts; otherwise it is
 * passed on. Each Refuse call resets the counters. The counters are atomics because any thread may
 * start threads.
 */
#include "support/systemthreads.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace korva::test {

namespace {

using SystemStartFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<std::int64_t> systemStartsToRefuse{0};  // < 0: every one
std::atomic<std::int64_t> systemStartRefusedAt{0}; // the nth start from the last call, 0: none
std::atomic<std::int64_t> systemStartsAsked{0};
std::atomic<std::int64_t> systemStartsRefused{0};

// Where a start goes on to: a sanitizer's own (it must see every thread), else the C
// library's.
SystemStartFn NextSystemStart()
{
    static const SystemStartFn next = [] {
        if (void* checker = dlsym(RTLD_DEFAULT, "__interceptor_pthread_create"))
            return reinterpret_cast<SystemStartFn>(checker);
        return reinterpret_cast<SystemStartFn>(dlsym(RTLD_NEXT, "pthread_create"));
    }();
    return next;
}

bool RefuseThisSystemStart()
{
    const std::int64_t n = systemStartsAsked.fetch_add(1) + 1;
    if (systemStartRefusedAt.load() == n)
        return true;
    std::int64_t left = systemStartsToRefuse.load();
    // The compare-exchange takes one refusal from a positive count, so two threads racing for the
    // last refusal cannot both get it. A negative count is written back unchanged, so every start
    // is refused. Example: a count of 2 refuses starts 1 and 2; the count then reads 0 and the
    // loop ends.
    while (left != 0)
        if (systemStartsToRefuse.compare_exchange_weak(left, left < 0 ? left : left - 1))
            return true;
    return false;
}

} // namespace

void RefuseSystemThreads(std::int64_t count)
{
    systemStartRefusedAt.store(0);
    systemStartsAsked.store(0);
    systemStartsRefused.store(0);
    systemStartsToRefuse.store(count);
}

void RefuseNthSystemThread(std::int64_t nth)
{
    systemStartsToRefuse.store(0);
    systemStartsAsked.store(0);
    systemStartsRefused.store(0);
    systemStartRefusedAt.store(nth);
}

std::int64_t SystemThreadsAsked()
{
    return systemStartsAsked.load();
}

std::int64_t SystemThreadsRefused()
{
    return systemStartsRefused.load();
}

} // namespace korva::test

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    if (korva::test::RefuseThisSystemStart()) {
        korva::test::systemStartsRefused.fetch_add(1);
        return EAGAIN;
    }
    return korva::test::NextSystemStart()(thread, attr, start, arg);
}
