// The gate tests hold work at: a gate that goes with a work held lets it go and waits
// for it, a cancelled work leaves a pass for the next, and a work never let go fails
// its test instead of hanging it.
#include <atomic>
#include <memory>
#include <thread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/waituntil.h"
#include "support/workgate.h"

namespace korva {
namespace {

// A work as the waits start it: on a thread of its own, held at its start.
struct GatedWork {
    explicit GatedWork(const char* what)
        : thread([this, what] {
              WorkStarts(QString::fromLatin1(what), stop);
              passed = true;
          })
    {
    }
    ~GatedWork()
    {
        if (thread.joinable())
            thread.join();
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> passed{false};
    std::thread thread;
};

// A test that leaves while a work waits at its gate: the gate lets the work go and
// goes only once the work has left it (under the sanitizers, nothing of the gate is
// touched after it has gone).
TEST(WorkGate, AGateThatGoesWithAWorkHeldLetsItGoAndWaitsForIt)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Made before the gate, so joined after it has gone.
        std::unique_ptr<GatedWork> works[2];
        auto gate = std::make_unique<test::WorkGate>();
        works[0] = std::make_unique<GatedWork>("first");
        works[1] = std::make_unique<GatedWork>("second");
        ASSERT_TRUE(test::PollUntil([&] { return gate->Waiting() == 2; }));
        gate.reset();
        for (auto& work : works) {
            work->thread.join();
            EXPECT_TRUE(work->passed);
        }
    }
}

// A work that leaves on its cancel takes no pass: a Let meant for the next work lets
// that one go.
TEST(WorkGate, ACancelledWorkLeavesItsPassToTheNext)
{
    test::WorkGate gate;
    // Let before any work came, for the next to come.
    gate.Let();
    std::atomic<bool> cancelled{true};
    WorkStarts(QStringLiteral("cancelled"), cancelled);
    EXPECT_EQ(gate.Arrived(), 1);
    GatedWork next("next");
    const bool passed = test::PollUntil([&] { return next.passed.load(); });
    EXPECT_TRUE(passed) << "the cancelled work took the pass";
    gate.Open();
    next.thread.join();
    EXPECT_EQ(gate.Arrived(), 2);

    // Held together: a cancel lets one go and leaves the other held for the Let.
    gate.Close();
    GatedWork a("a");
    GatedWork b("b");
    ASSERT_TRUE(test::PollUntil([&] { return gate.Waiting() == 2; }));
    a.stop = true;
    a.thread.join();
    EXPECT_FALSE(b.passed);
    gate.Let();
    b.thread.join();
    EXPECT_TRUE(b.passed);
    EXPECT_EQ(gate.Waiting(), 0);
}

// A work nobody lets go waits out the gate's patience, then goes on with a failure of
// the test that names it.
TEST(WorkGate, AWorkNeverLetGoFailsItsTestAndGoesOn)
{
    test::WorkGate gate({}, std::chrono::milliseconds(20));
    std::atomic<bool> never{false};
    EXPECT_NONFATAL_FAILURE(WorkStarts(QStringLiteral("stuck.gif"), never), "stuck.gif");
    EXPECT_EQ(gate.Waiting(), 0);
    EXPECT_EQ(gate.Arrived(), 1);
    // From another thread as well, as the waits start their work.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            GatedWork work("stuck on its thread");
            work.thread.join();
        },
        "stuck on its thread");
}

} // namespace
} // namespace korva
