// Loaded into a program a test starts (LD_PRELOAD), before the C library: its thread
// starts are refused as KORVA_TEST_REFUSE_THREADS says, "all" or the number of the one
// start refused (1: the first), as the system refuses them where a limit is reached.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <pthread.h>

namespace {

using PreloadStartFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
std::atomic<long> preloadStarts{0};

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    static const auto next = reinterpret_cast<PreloadStartFn>(dlsym(RTLD_NEXT, "pthread_create"));
    const long n = preloadStarts.fetch_add(1) + 1;
    if (const char* how = std::getenv("KORVA_TEST_REFUSE_THREADS"))
        if (std::strcmp(how, "all") == 0 || std::atol(how) == n)
            return EAGAIN;
    return next(thread, attr, start, arg);
}
