#include "platform/stallwatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QThread>

namespace korva {

namespace {

using StallClock = std::chrono::steady_clock;

std::atomic<bool> stallWatchRuns{false};

// The labels of the watched thread, and the chains in place since the watch's last
// call with the time each was the innermost.
struct StallLabelBoard {
    std::mutex lock;
    QThread* thread = nullptr;
    // Which watch the chain belongs to: a label left from an earlier one takes nothing off.
    int generation = 0;
    std::vector<QString> chain;
    std::vector<std::pair<QString, double>> seen;
    StallClock::time_point since;
    // The watch's clock; the steady clock when empty.
    StallWatch::Clock clock;

    StallClock::time_point Now() const { return clock ? clock() : StallClock::now(); }
};

StallLabelBoard& StallBoard()
{
    static StallLabelBoard board;
    return board;
}

// A label set in a loop would otherwise grow the list without end.
constexpr std::size_t kStallChainsKept = 16;

// Gives the chain in place the time since the board last changed.
void TallyStallChain(StallLabelBoard& board, StallClock::time_point now)
{
    // A change after `now` (the watch tallies up to an answer it saw late) counts nothing.
    const double ms = std::max(0.0, std::chrono::duration<double, std::milli>(now - board.since).count());
    board.since = std::max(board.since, now);
    QStringList parts;
    for (const QString& label : board.chain)
        parts << label;
    const QString joined = parts.join(QStringLiteral(" > "));
    for (auto& [chain, time] : board.seen)
        if (chain == joined) {
            time += ms;
            return;
        }
    if (board.seen.size() < kStallChainsKept)
        board.seen.emplace_back(joined, ms);
    else
        board.seen.back() = {QStringLiteral("…"), board.seen.back().second + ms};
}

// The chains of a stall, the longest first, each with its time; those under a
// millisecond only when nothing else is there.
QString DescribeStallChains(std::vector<std::pair<QString, double>> seen)
{
    std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList out;
    for (const auto& [chain, ms] : seen)
        if (ms >= 1 || out.isEmpty())
            out << QStringLiteral("%1 %2 ms").arg(chain.isEmpty() ? QStringLiteral("(no label)") : chain,
                                                  QString::number(ms, 'f', 0));
    return out.join(QStringLiteral(" | "));
}

// The watch's object on the watched thread: its calls and the loop's signals reach
// the watch through it, and it sees each event the thread is handed before anyone.
class StallWakeFilter : public QObject {
public:
    std::function<void()> OnEvent;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        if (OnEvent)
            OnEvent();
        return false;
    }
};

} // namespace

struct StallWatch::State {
    std::chrono::milliseconds threshold{150};
    StallWatch::Clock clock;
    std::chrono::milliseconds interval{25};
    std::FILE* out = nullptr;
    bool ownsOut = false;

    std::mutex lock;
    std::condition_variable changed;
    bool stop = false;
    quint64 answered = 0;
    std::vector<Stall> stalls;
    double longest = 0;

    // The watched thread was last free (took its next event, went to sleep, answered a
    // call) at freeAt; asleep while idle. Written by that thread alone.
    std::atomic<StallClock::rep> freeAt{0};
    std::atomic<bool> idle{false};

    StallWakeFilter* answerer = nullptr;
    std::thread watcher;

    StallClock::time_point Now() const { return clock ? clock() : StallClock::now(); }

    void Watch(const std::shared_ptr<State>& self);
    // On the watched thread: it is free now. The stretch since it was last free is a
    // stall when longer than the threshold, named by the labels in place in it; one
    // ending in sleep (`sleeping`) is over until the thread wakes.
    void Free(bool counted, bool sleeping);
    void Record(double ms, const QString& doing);
};

void StallWatch::State::Watch(const std::shared_ptr<State>& self)
{
    // Only a heartbeat: a call now and then is a moment the watched thread is free
    // where its loop says nothing of its sleeps and wakes.
    quint64 sent = 0;
    for (;;) {
        const quint64 call = ++sent;
        QMetaObject::invokeMethod(
            answerer,
            [self, call] {
                self->Free(true, false);
                const std::lock_guard guard(self->lock);
                self->answered = call;
                self->changed.notify_all();
            },
            Qt::QueuedConnection);
        {
            std::unique_lock guard(lock);
            changed.wait(guard, [&] { return stop || answered == call; });
            if (stop)
                return;
        }
        std::unique_lock guard(lock);
        if (changed.wait_for(guard, interval, [&] { return stop; }))
            return;
    }
}

void StallWatch::State::Free(bool counted, bool sleeping)
{
    const StallClock::time_point now = Now();
    const StallClock::time_point from{StallClock::duration(freeAt.load())};
    const bool wasIdle = idle.exchange(sleeping);
    std::vector<std::pair<QString, double>> seen;
    {
        StallLabelBoard& board = StallBoard();
        const std::lock_guard guard(board.lock);
        TallyStallChain(board, now);
        seen = std::exchange(board.seen, {});
    }
    freeAt.store(now.time_since_epoch().count());
    if (!counted || wasIdle)
        return;
    const double ms = std::chrono::duration<double, std::milli>(now - from).count();
    Record(ms, ms > double(threshold.count()) ? DescribeStallChains(std::move(seen)) : QString());
}

void StallWatch::State::Record(double ms, const QString& doing)
{
    const std::lock_guard guard(lock);
    longest = std::max(longest, ms);
    if (ms <= double(threshold.count()))
        return;
    stalls.push_back({ms, doing});
    if (out) {
        const QByteArray line = QStringLiteral("stall %1 ms: %2\n")
                                    .arg(QString::number(ms, 'f', 0), doing.isEmpty() ? QStringLiteral("-") : doing)
                                    .toUtf8();
        std::fputs(line.constData(), out);
        std::fflush(out);
    }
}

StallWatch::StallWatch(std::chrono::milliseconds threshold, const QString& report, Clock clock)
    : state_(std::make_shared<State>())
{
    state_->threshold = std::max(threshold, std::chrono::milliseconds(1));
    state_->clock = clock;
    // A stall is measured from the call, made at most this long after the last answer.
    state_->interval = std::clamp(threshold / 6, std::chrono::milliseconds(1), std::chrono::milliseconds(25));
    if (report == QStringLiteral("-")) {
        state_->out = stderr;
    } else if (!report.isEmpty()) {
        state_->out = std::fopen(QFile::encodeName(report).constData(), "a");
        state_->ownsOut = state_->out != nullptr;
        if (!state_->out)
            std::fprintf(stderr, "KORVA: the stall report %s cannot be written\n", QFile::encodeName(report).constData());
    }
    QCoreApplication* app = QCoreApplication::instance();
    state_->answerer = new StallWakeFilter;
    if (app && state_->answerer->thread() != app->thread())
        state_->answerer->moveToThread(app->thread());
    QThread* watched = app ? app->thread() : QThread::currentThread();
    {
        StallLabelBoard& board = StallBoard();
        const std::lock_guard guard(board.lock);
        board.thread = watched;
        ++board.generation;
        board.chain.clear();
        board.seen.clear();
        board.clock = clock;
        board.since = board.Now();
        state_->freeAt.store(board.since.time_since_epoch().count());
    }
    // Each turn of the watched thread's loop is a moment it is free: a stretch is
    // measured from the last of them, however long before a call it began. The loop
    // may say it is awake only once it has handled what woke it: the first event it
    // is handed after going to sleep ends the sleep, and starts the stretch.
    state_->answerer->OnEvent = [self = state_] {
        if (self->idle.load(std::memory_order_relaxed))
            self->Free(true, false);
    };
    if (app)
        app->installEventFilter(state_->answerer);
    if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(watched)) {
        QObject::connect(
            loop, &QAbstractEventDispatcher::aboutToBlock, state_->answerer,
            [self = state_] { self->Free(true, true); }, Qt::DirectConnection);
        QObject::connect(
            loop, &QAbstractEventDispatcher::awake, state_->answerer,
            [self = state_] { self->Free(true, false); }, Qt::DirectConnection);
    }
    stallWatchRuns.store(true);
    state_->watcher = std::thread([self = state_] { self->Watch(self); });
}

StallWatch::~StallWatch()
{
    {
        const std::lock_guard guard(state_->lock);
        state_->stop = true;
        state_->changed.notify_all();
    }
    state_->watcher.join();
    stallWatchRuns.store(false);
    {
        // Labels still in place end on the steady clock: the watch's may be gone.
        StallLabelBoard& board = StallBoard();
        const std::lock_guard guard(board.lock);
        board.clock = {};
    }
    // A call still posted, and the loop's signals, go with the object they reach.
    if (state_->answerer->thread() == QThread::currentThread())
        delete state_->answerer;
    else
        state_->answerer->deleteLater();
    // A turn of the loop on another thread may still report: it finds no file.
    std::FILE* out = nullptr;
    {
        const std::lock_guard guard(state_->lock);
        out = std::exchange(state_->out, nullptr);
    }
    if (state_->ownsOut && out)
        std::fclose(out);
}

std::unique_ptr<StallWatch> StallWatch::FromEnvironment()
{
    if (!qEnvironmentVariableIsSet("KORVA_STALLS"))
        return nullptr;
    QString report = qEnvironmentVariable("KORVA_STALLS");
    if (report.isEmpty())
        report = QStringLiteral("-");
    bool given = false;
    const int ms = qEnvironmentVariableIntValue("KORVA_STALLS_MS", &given);
    return std::make_unique<StallWatch>(std::chrono::milliseconds(given && ms > 0 ? ms : 150), report);
}

std::vector<Stall> StallWatch::Stalls() const
{
    const std::lock_guard guard(state_->lock);
    return state_->stalls;
}

double StallWatch::LongestGapMs() const
{
    const std::lock_guard guard(state_->lock);
    return state_->longest;
}

void StallWatch::Reset()
{
    const std::lock_guard guard(state_->lock);
    state_->stalls.clear();
    state_->longest = 0;
}

bool StallWatch::Stalling() const
{
    if (state_->idle.load())
        return false;
    const StallClock::time_point free{StallClock::duration(state_->freeAt.load())};
    return state_->Now() - free > state_->threshold;
}

StallLabel::StallLabel(const char* what)
{
    if (Watching())
        Enter(QString::fromUtf8(what));
}

StallLabel::StallLabel(const QString& what)
{
    if (Watching())
        Enter(what);
}

StallLabel::~StallLabel()
{
    if (entered_ == 0)
        return;
    StallLabelBoard& board = StallBoard();
    const std::lock_guard guard(board.lock);
    if (board.generation == entered_ && !board.chain.empty()) {
        TallyStallChain(board, board.Now());
        board.chain.pop_back();
    }
}

bool StallLabel::Watching()
{
    return stallWatchRuns.load(std::memory_order_relaxed);
}

void StallLabel::Enter(const QString& what)
{
    StallLabelBoard& board = StallBoard();
    const std::lock_guard guard(board.lock);
    if (QThread::currentThread() != board.thread)
        return;
    TallyStallChain(board, board.Now());
    board.chain.push_back(what);
    entered_ = board.generation;
}

} // namespace korva
