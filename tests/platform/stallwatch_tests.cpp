#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/stallwatch.h"
#include "support/waituntil.h"

namespace {

using namespace korva;
using namespace korva::test;
using ::testing::HasSubstr;

// The window's thread waits here until the test's other thread lets it go.
class ThreadGate {
public:
    void Wait()
    {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return open_; });
    }
    void Open()
    {
        const std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Holds the window's thread under the labels `inner` inside `outer` until the watch
// sees it stalled, then lets it answer and waits for the stall to be reported.
std::vector<Stall> StallUnder(StallWatch& watch, const char* outer, const QString& inner)
{
    ThreadGate gate;
    bool seen = false;
    std::thread opener([&] {
        seen = PollUntil([&] { return watch.Stalling(); });
        gate.Open();
    });
    {
        const StallLabel outerLabel(outer);
        const StallLabel innerLabel([&] { return inner; });
        gate.Wait();
    }
    opener.join();
    EXPECT_TRUE(seen) << "the watch never saw the thread stalled";
    EXPECT_TRUE(PumpUntil([&] { return !watch.Stalls().empty(); }));
    return watch.Stalls();
}

TEST(StallWatchTests, AStretchWithoutAnswerIsReportedWithWhatTheThreadDid)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString report = folder.filePath(QStringLiteral("stalls.txt"));
    {
        StallWatch watch(std::chrono::milliseconds(20), report);
        const std::vector<Stall> stalls = StallUnder(watch, "open", QStringLiteral("pane change 2725 Photo,0"));
        ASSERT_FALSE(stalls.empty());
        QStringList doing;
        for (const Stall& stall : stalls) {
            EXPECT_GT(stall.ms, 20.0);
            EXPECT_GE(watch.LongestGapMs(), stall.ms);
            doing << stall.doing;
        }
        EXPECT_THAT(doing.join(QLatin1Char('\n')).toStdString(), HasSubstr("open > pane change 2725 Photo,0"));
    }
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray lines = file.readAll();
    EXPECT_THAT(lines.toStdString(), HasSubstr("stall "));
    EXPECT_THAT(lines.toStdString(), HasSubstr("open > pane change 2725 Photo,0 "));
}

// A stretch is measured from the moment the thread was last free, not from the watch's
// next call (posted a while after its last answer): each is reported at its whole
// length, named by every label that held the thread in it, those left before the
// call too.
TEST(StallWatchTests, AStretchCountsFromWhenTheThreadWasLastFree)
{
    // Far above the first label's 2 ms, so a busy machine does not end the stretch there.
    StallWatch watch(std::chrono::milliseconds(200));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Free here: the loop takes what waits (the watch's call among it); what came
        // before is forgotten.
        ASSERT_TRUE(PumpUntil([&] { return !watch.Stalling(); }));
        watch.Reset();
        const auto start = std::chrono::steady_clock::now();
        {
            const StallLabel first("first");
            // Not yet a stall: the watch's next call is likely still to come.
            ASSERT_TRUE(PollUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(2); }));
        }
        {
            const StallLabel second("second");
            ASSERT_TRUE(PollUntil([&] { return watch.Stalling(); }));
        }
        const double held = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(PumpUntil([&] { return !watch.Stalls().empty(); }));
        // The first stall reported since is this stretch.
        const std::vector<Stall> stalls = watch.Stalls();
        ASSERT_FALSE(stalls.empty());
        EXPECT_GE(stalls[0].ms, held);
        EXPECT_THAT(stalls[0].doing.toStdString(), HasSubstr("first "));
        EXPECT_THAT(stalls[0].doing.toStdString(), HasSubstr("second "));
    }
}

// A clock the test moves by hand: the watch measures the test's stretches, not the
// machine's.
class HandClock {
public:
    std::chrono::steady_clock::time_point Now() const
    {
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ms_.load()));
    }
    void Pass(int ms) { ms_ += ms; }

private:
    std::atomic<std::int64_t> ms_{1000};
};

// The loop sleeps, then works on what woke it (a timer, a posted call): the work is
// reported whenever it passes the threshold, at its length, and the sleep is none.
// The loop says it is awake only once it has done that work, so the watch takes the
// first event after the sleep as its end. A second passes on the hand clock each
// time the loop goes to sleep.
TEST(StallWatchTests, EveryStretchPastTheThresholdIsReportedAndSleepIsNot)
{
    HandClock clock;
    StallWatch watch(std::chrono::milliseconds(150), {}, [&clock] { return clock.Now(); });
    QObject context;
    // After the watch's own: it has seen the loop go to sleep.
    QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &context,
        [&clock] { clock.Pass(1000); }, Qt::DirectConnection);
    struct Case {
        bool timer; // else a posted call
        int workMs;
        bool stall;
    };
    const Case cases[] = {{true, 300, true},  {false, 300, true},  {true, 151, true},  {false, 151, true},
                          {true, 150, false}, {false, 100, false}, {true, 10, false}, {false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.timer ? "timer " : "posted call ") << c.workMs << " ms");
        watch.Reset();
        QEventLoop loop;
        const auto work = [&] {
            {
                const StallLabel label("work");
                clock.Pass(c.workMs);
            }
            loop.quit();
        };
        if (c.timer)
            QTimer::singleShot(1, &context, work);
        else
            QMetaObject::invokeMethod(&context, work, Qt::QueuedConnection);
        loop.exec();
        const std::vector<Stall> stalls = watch.Stalls();
        if (!c.stall) {
            EXPECT_TRUE(stalls.empty()) << stalls.front().ms << " ms: " << stalls.front().doing.toStdString();
            continue;
        }
        ASSERT_EQ(stalls.size(), 1u);
        EXPECT_EQ(stalls[0].ms, c.workMs);
        EXPECT_EQ(stalls[0].doing, QStringLiteral("work %1 ms").arg(c.workMs));
    }
}

TEST(StallWatchTests, ResetForgetsTheStallsSoFar)
{
    StallWatch watch(std::chrono::milliseconds(20));
    ASSERT_FALSE(StallUnder(watch, "draw", QStringLiteral("pages")).empty());
    watch.Reset();
    EXPECT_TRUE(watch.Stalls().empty());
}

TEST(StallWatchTests, ALabelIsNotMadeWhileNoWatchRuns)
{
    bool made = false;
    {
        const StallLabel label([&] {
            made = true;
            return QStringLiteral("compile");
        });
    }
    EXPECT_FALSE(made);
    EXPECT_FALSE(StallLabel::Watching());
}

} // namespace
