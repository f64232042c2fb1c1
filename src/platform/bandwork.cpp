#include "platform/bandwork.h"
#include "platform/workthread.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <sched.h>

namespace korva {

namespace {

// Threads beside the caller's. A large fill is held by memory more than by cores: past
// four threads in all it gains nothing.
constexpr unsigned kMostHelpers = 3;

struct BandJob {
    const std::function<void(std::int64_t, std::int64_t)>* band = nullptr;
    std::int64_t begin = 0;
    std::int64_t step = 0;
    std::int64_t count = 0;
    std::atomic<std::int64_t> next{0};
};

class BandPool {
public:
    explicit BandPool(unsigned helpers)
    {
        // Kept for the program's life: between jobs they wait, costing nothing. Those
        // the system will not start are done without: the caller does their bands.
        for (unsigned i = 0; i < helpers; ++i) {
            try {
                StartWorkThread([this] { Serve(); }).detach();
            } catch (const std::system_error&) {
                break;
            } catch (const std::bad_alloc&) {
                break;
            }
            ++helpers_;
        }
    }

    unsigned Helpers() const { return helpers_; }

    // False when another caller's job runs: that caller does its own work alone.
    bool Run(BandJob& job)
    {
        {
            const std::lock_guard lock(mutex_);
            if (job_)
                return false;
            job_ = &job;
            ++generation_;
            done_ = 0;
        }
        wake_.notify_all();
        const std::int64_t mine = Work(job);
        std::unique_lock lock(mutex_);
        done_ += mine;
        // The job lives on the caller's stack: it ends once every band is done and no
        // helper that took it still looks at it.
        finished_.wait(lock, [&] { return done_ == job.count && working_ == 0; });
        job_ = nullptr;
        return true;
    }

private:
    static std::int64_t Work(BandJob& job)
    {
        std::int64_t ran = 0;
        for (;;) {
            const std::int64_t k = job.next.fetch_add(1, std::memory_order_relaxed);
            if (k >= job.count)
                return ran;
            const std::int64_t first = job.begin + k * job.step;
            (*job.band)(first, first + job.step);
            ++ran;
        }
    }

    void Serve()
    {
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return job_ && generation_ != seen; });
            seen = generation_;
            BandJob& job = *job_;
            ++working_;
            lock.unlock();
            const std::int64_t ran = Work(job);
            lock.lock();
            done_ += ran;
            --working_;
            if (done_ == job.count && working_ == 0)
                finished_.notify_all();
        }
    }

    unsigned helpers_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    BandJob* job_ = nullptr;
    std::uint64_t generation_ = 0;
    std::int64_t done_ = 0;
    int working_ = 0;
};

BandPool* Pool()
{
    // Never destroyed: its threads may still wait on it while the program ends.
    static BandPool* const pool = [] {
        // The cores this process may run on, not the machine's: helpers past them would
        // only wait behind one another.
        unsigned cores = std::thread::hardware_concurrency();
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            cores = unsigned(CPU_COUNT(&allowed));
        const unsigned helpers = cores > 1 ? std::min(cores - 1, kMostHelpers) : 0;
        if (helpers == 0)
            return static_cast<BandPool*>(nullptr);
        auto* made = new BandPool(helpers);
        if (made->Helpers() > 0)
            return made;
        delete made; // no thread started: none looks at it
        return static_cast<BandPool*>(nullptr);
    }();
    return pool;
}

} // namespace

void RunInBands(std::int64_t begin, std::int64_t end, std::int64_t bandAtLeast,
                const std::function<void(std::int64_t first, std::int64_t last)>& band)
{
    const std::int64_t size = end - begin;
    if (size <= 0)
        return;
    const std::int64_t least = std::max<std::int64_t>(bandAtLeast, 1);
    BandPool* pool = size >= 2 * least ? Pool() : nullptr;
    if (!pool) {
        band(begin, end);
        return;
    }
    // Two bands a thread, so that a thread held up leaves less behind; none under the
    // least a band is worth. The last band ends at `end`.
    const std::int64_t threads = std::int64_t(pool->Helpers()) + 1;
    const std::int64_t bands = std::clamp<std::int64_t>(size / least, 1, 2 * threads);
    const std::int64_t step = (size + bands - 1) / bands;
    const std::function<void(std::int64_t, std::int64_t)> trimmed = [&](std::int64_t first, std::int64_t last) {
        band(first, std::min(last, end));
    };
    BandJob job;
    job.band = &trimmed;
    job.begin = begin;
    job.step = step;
    job.count = (size + step - 1) / step;
    if (!pool->Run(job))
        band(begin, end);
}

} // namespace korva
