#include "shell/readahead.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/workthread.h"
#include "shell/openprogress.h"

namespace korva {

namespace {

constexpr qint64 kPiece = qint64(256) << 10;

} // namespace

struct ReadAhead::State {
    int fd = -1;
    qint64 size = 0;
    std::mutex lock;
    std::condition_variable changed;
    qint64 reader = 0; // where the reader is
    qint64 done = 0;   // read ahead up to here
    bool ended = false;
    bool reading = false; // the thread is in a read of fd
    std::atomic<bool> stop{false};

    ~State() { Close(); }

    // The descriptor goes as soon as the read ahead ends or its owner goes: a thread
    // joined later, at the next one's start or at the program's end, kept the project
    // file open after its open (a stick that could not be ejected, a replaced file's
    // bytes kept on the disk). Under the lock, or where nothing else can use it.
    void Close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void Run(const QString& name)
    {
        WorkStarts(name, stop);
        std::vector<char> piece;
        try {
            piece.resize(std::size_t(kPiece));
        } catch (...) {
            End();
            return;
        }
        for (;;) {
            qint64 at = 0;
            qint64 n = 0;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return stop.load() || (done < size && done < reader + Ahead); });
                if (stop.load())
                    break;
                at = done;
                n = std::min({kPiece, size - at, reader + Ahead - at});
                reading = true;
            }
            const ssize_t got = ::pread(fd, piece.data(), std::size_t(n), at);
            const int error = errno;
            const std::lock_guard guard(lock);
            reading = false;
            if (got < 0 && error == EINTR)
                continue;
            // A file cut short ends the read ahead as its end does: the reader finds out.
            if (got <= 0)
                break;
            // Where the reader skipped on meanwhile, the stretch goes on from there.
            done = std::max(done, at + qint64(got));
            changed.notify_all();
        }
        End();
    }

    void End()
    {
        const std::lock_guard guard(lock);
        ended = true;
        Close();
        changed.notify_all();
    }
};

namespace {

// The threads of the read aheads, until they are joined: those that have ended when
// the next one starts, the rest at the program's end.
struct ReadAheadThreads {
    std::mutex lock;
    std::vector<std::pair<std::shared_ptr<ReadAhead::State>, std::thread>> running;
    bool atExit = false; // the end is registered
    bool ended = false;  // the end has begun: none starts
};

ReadAheadThreads& TheReadAheadThreads()
{
    // Never destroyed: the end at exit still finds it.
    static auto* threads = new ReadAheadThreads;
    return *threads;
}

void EndReadAheadsAtExit()
{
    EndReadAheads();
}

bool HasEnded(ReadAhead::State& state)
{
    const std::lock_guard guard(state.lock);
    return state.ended;
}

} // namespace

ReadAhead::ReadAhead(int fd, qint64 size, const QString& name) : state_(std::make_shared<State>())
{
    ReadAheadThreads& threads = TheReadAheadThreads();
    const std::lock_guard guard(threads.lock);
    if (threads.ended)
        throw std::system_error(ECANCELED, std::generic_category(), "read ahead");
    // Those that have ended are joined (at once: each has only to return).
    std::erase_if(threads.running, [](auto& entry) {
        if (!HasEnded(*entry.first))
            return false;
        entry.second.join();
        return true;
    });
    state_->fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (state_->fd < 0)
        throw std::system_error(errno, std::generic_category(), "read ahead");
    state_->size = size;
    threads.running.reserve(threads.running.size() + 1);
    std::thread thread = StartWorkThread([state = state_, name] { state->Run(name); });
    threads.running.emplace_back(state_, std::move(thread));
    if (!threads.atExit) {
        // Registered after the statics made so far, so it runs before any of them goes.
        threads.atExit = true;
        std::atexit(EndReadAheadsAtExit);
    }
}

void EndReadAheads()
{
    ReadAheadThreads& threads = TheReadAheadThreads();
    std::vector<std::pair<std::shared_ptr<ReadAhead::State>, std::thread>> running;
    {
        const std::lock_guard guard(threads.lock);
        threads.ended = true;
        running.swap(threads.running);
    }
    for (auto& [state, thread] : running) {
        const std::lock_guard guard(state->lock);
        state->stop.store(true);
        state->changed.notify_all();
    }
    if (ReadAheadsEndWatch)
        ReadAheadsEndWatch();
    for (auto& entry : running)
        entry.second.join();
}

ReadAhead::~ReadAhead()
{
    const std::lock_guard guard(state_->lock);
    state_->stop.store(true);
    // Closed now unless the thread is in a read: then as it comes back.
    if (!state_->reading)
        state_->Close();
    state_->changed.notify_all();
}

void ReadAhead::Follow(qint64 at)
{
    State& s = *state_;
    const std::lock_guard guard(s.lock);
    if (at == s.reader)
        return;
    s.reader = at;
    // A reader that skipped past what was read starts the stretch anew there.
    if (at > s.done)
        s.done = at;
    s.changed.notify_all();
}

bool ReadAhead::Ready(qint64 end, int ms)
{
    State& s = *state_;
    std::unique_lock guard(s.lock);
    const auto ready = [&] { return s.ended || s.done >= std::min(end, s.size); };
    if (ms < 0)
        s.changed.wait(guard, ready);
    else
        s.changed.wait_for(guard, std::chrono::milliseconds(ms), ready);
    return ready();
}

} // namespace korva
