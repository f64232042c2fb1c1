/*
 * Fits thread memory to an address-space limit and reports a start that cannot go on. AddressLimit
 * checks for a finite RLIMIT_AS. FitThreadsToAddressLimit acts on that limit and must run before
 * threads start. AddressSpaceLeft compares the limit with the size /proc/self/statm reports.
 */
#include "platform/startlimits.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace korva {

namespace {

constexpr std::size_t kStackUnderLimit = std::size_t(2) << 20;

bool AddressLimit(rlimit& limit)
{
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

} // namespace

std::int64_t ThreadStackBytes()
{
    pthread_attr_t attr;
    std::size_t stack = 0;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }
    // With no default attributes, or a reported size of zero, the result falls back to 8 MiB.
    return stack > 0 ? std::int64_t(stack) : std::int64_t(8) << 20;
}

namespace {

// The address space the process holds now.
std::int64_t HeldAddressSpace()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    // The first statm field is the total size in pages; an unreadable file leaves 0, so the
    // process counts as holding nothing.
    statm >> pages;
    return pages * std::int64_t(sysconf(_SC_PAGESIZE));
}

} // namespace

void FitThreadsToAddressLimit()
{
    rlimit limit{};
    if (!AddressLimit(limit))
        return;
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0)
        return;
    std::size_t stack = 0;
    // Only a larger default stack is cut to 2 MiB; a smaller one stays as it is.
    if (pthread_attr_getstacksize(&attr, &stack) == 0 && stack > kStackUnderLimit &&
        pthread_attr_setstacksize(&attr, kStackUnderLimit) == 0)
        pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
}

bool AddressSpaceLeft(std::int64_t bytes)
{
    rlimit limit{};
    if (!AddressLimit(limit))
        return true;
    // For example, a 1024 MiB limit with 900 MiB held leaves 124 MiB, so asking for 200 MiB gives
    // false.
    return std::int64_t(limit.rlim_cur) - HeldAddressSpace() >= bytes;
}

void SayCannotStart(const QString& program, const QString& word) noexcept
{
    try {
        const QByteArray line = (program + QStringLiteral(": ") + word + QLatin1Char('\n')).toUtf8();
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    } catch (...) {
        // No memory even for the line: the exit code says it.
    }
    std::fflush(stderr);
}

void EndCannotStart(const QString& program, const QString& word) noexcept
{
    SayCannotStart(program, word);
    // _Exit runs no atexit handlers or static destructors, so nothing waits on the application's
    // teardown.
    std::_Exit(1);
}

} // namespace korva
