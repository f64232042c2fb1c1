// The live preview: players per window slot, the control turn, the start and stop
// commands, and the calls that keep players off objects that are freed. The areas
// are stand-ins whose preview pass records itself, shows a small frame and waits
// through the player's clock as a real kind does.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "effects/previewplayer.h"
#include "effects/pageanimator.h"
#include "preview/previewengine.h"
#include "effects/previewframestore.h"
#include "content/border/framemanagecrol.h"
#include "shell/framepicture.h"
#include "shell/ledview.h"
#include "support/waituntil.h"

using namespace korva;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// The stay of an area that is still playing when a call must end its pass, and how
// long such a call may take: far below the stay, so a call that waited the stay out
// fails, and far above what a loaded machine needs.
constexpr int kLongStayMs = 120000;
constexpr auto kPromptly = test::kPatience;

using test::PollUntil;

// The control turn, by hand.
class ManualTicker : public PreviewTicker {
public:
    // Start keeps the interval the engine asks for in Interval, so a test can check it, and stores
    // the turn callback until Fire runs it.
    void Start(int intervalMs, std::function<void()> tick) override
    {
        Interval = intervalMs;
        tick_ = std::move(tick);
        Running = true;
    }
    // Stop only clears Running and keeps the callback, so Fire after a stop does nothing, and a
    // later Start replaces the callback.
    void Stop() override { Running = false; }
    // Fire runs the engine's turn at once on the calling thread, in place of the UI thread's
    // timer; before Start or after Stop it does nothing.
    void Fire()
    {
        if (Running && tick_)
            tick_();
    }
    bool Running = false;
    int Interval = 0;

private:
    std::function<void()> tick_;
};

// Receives the view's notifications through windowProc and keeps each message with its LPARAM in
// arrival order, so tests can check both how many came and their sequence.
struct Recorder : MessageTarget {
    std::vector<std::pair<UINT, LPARAM>> Sent;
    LRESULT windowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        Sent.emplace_back(message, lParam);
        return 0;
    }
    // Each match adds one, because the bool comparison converts to 0 or 1.
    int Count(UINT message) const
    {
        int n = 0;
        for (const auto& s : Sent)
            n += s.first == message;
        return n;
    }
};

// Every pass of every stand-in area, in order, and how long each stay lasted.
class PlayLog {
public:
    // HadPlayer and Running are read at the start of the pass, so they show whether the pass ran
    // under a live player rather than how it ended.
    struct Entry {
        std::string Id;
        std::thread::id Thread;
        bool HadPlayer;
        bool Running;
    };
    // Add and AddStay are called from player threads while the test thread reads, so every member
    // takes mutex_ first.
    void Add(Entry e)
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(e));
    }
    void AddStay(const std::string& id, Clock::duration lasted)
    {
        std::lock_guard lock(mutex_);
        stays_.emplace_back(id, lasted);
    }
    // A stay is logged only after its sleep returns, so for one id Count minus the size of Stays
    // is the number of passes still inside their stay.
    std::vector<Clock::duration> Stays(const std::string& id) const
    {
        std::lock_guard lock(mutex_);
        std::vector<Clock::duration> found;
        for (const auto& [which, lasted] : stays_)
            if (which == id)
                found.push_back(lasted);
        return found;
    }
    int Count(const std::string& id) const
    {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const Entry& e : entries_)
            n += e.Id == id;
        return n;
    }
    // Returns a copy made under the lock, so the caller can walk it while players keep appending.
    std::vector<Entry> Entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }

private:
    // Mutable so the const readers can lock it.
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::vector<std::pair<std::string, Clock::duration>> stays_;
};

// One pass: record, show a 4 x 4 frame at the area's corner, wait `StayMs`.
class FakeArea : public CControlWindow {
public:
    // stayMs is how long each pass sleeps through the player's clock; at is the top-left corner of
    // the 4 x 4 red frame it presents.
    FakeArea(PlayLog& log, std::string id, QPoint at, int stayMs)
        : log_(log), id_(std::move(id)), at_(at), stay_(stayMs)
    {
    }
    // The entry is logged before the player check, so a pass run without a player is still counted
    // and then returns at once.
    void PlayPreview() override
    {
        const PreviewPlayer* player = CurrentPreviewPlayer();
        log_.Add({id_, std::this_thread::get_id(), player != nullptr, player && player->IsRunning()});
        if (!player)
            return;
        // The frame goes through the player's sink, the same path real areas use to reach the
        // preview's frame store.
        player->Sink->Present(Bitmap(4, 4, RGBColor(255, 0, 0)), QRect(at_, QSize(4, 4)));
        const auto begun = Clock::now();
        // The sleep runs on the player's clock, not the thread's own, so the engine can end it
        // early on a release or a thread stop; the measured time is logged only once the sleep
        // returns.
        player->Clock->Sleep(stay_);
        log_.AddStay(id_, Clock::now() - begun);
    }

private:
    PlayLog& log_;
    const std::string id_;
    const QPoint at_;
    const int stay_;
};

// One page through the real animator: shown at once, then a long stay.
class AnimatedArea : public CControlWindow {
public:
    // page_ is a 16 x 8 green bitmap; the settings turn entry on with effect 1, set the stay to
    // stayMs and turn exit off, so one PlayEffects call shows the page and then stays.
    AnimatedArea(PlayLog& log, std::string id, int stayMs)
        : log_(log), id_(std::move(id)), page_(16, 8, RGBColor(0, 255, 0))
    {
        settings_.EntryOn = 1;
        settings_.EntryEffect = 1;
        settings_.StayTime = stayMs;
        settings_.ExitOn = 0;
    }
    void PlayPreview() override
    {
        const PreviewPlayer* player = CurrentPreviewPlayer();
        log_.Add({id_, std::this_thread::get_id(), player != nullptr, player && player->IsRunning()});
        // The animator does the waiting here, so this area logs its start but never a stay.
        if (player && player->Animator)
            player->Animator->PlayEffects(QRect(0, 0, 16, 8), settings_, nullptr, &page_);
    }

private:
    PlayLog& log_;
    const std::string id_;
    const Bitmap page_;
    EffectSettings settings_;
};

class PreviewTest : public ::testing::Test {
protected:
    // The manual ticker is installed before any test starts a preview, so turns happen only when a
    // test calls Fire; ticker keeps a plain pointer to the object the engine now holds.
    void SetUp() override
    {
        auto manual = std::make_unique<ManualTicker>();
        ticker = manual.get();
        view.Preview().SetTicker(std::move(manual));
        view.LedParameters.LedWidth = 128;
        view.LedParameters.LedHeight = 64;
    }
    // The player threads are ended before the fixture's members are destroyed, so no pass is still
    // touching log or an area when they go.
    void TearDown() override { view.StopPreviewThreads(); }

    CLEDView& AddProgram()
    {
        auto p = std::make_unique<CLEDView>(&view);
        // The key number is the program's index before the push, so the first program is "LED,0"
        // and the second "LED,1"; HighestIndex follows the last index.
        p->Key = QStringLiteral("LED,%1").arg(view.ProgramArray.Size());
        CLEDView& made = *p;
        view.ProgramArray.Array.push_back(std::move(p));
        view.ProgramArray.HighestIndex = view.ProgramArray.Size() - 1;
        return made;
    }
    // Puts an area into a kind slot and into the program's window list.
    template <typename T>
    T& Place(CLEDView& program, std::unique_ptr<T> area, int kind = KindCaption)
    {
        // The area gets the kind word plus the newly raised running number as its key, and the
        // same key goes into the program's window list, which is what Resolve looks up from a slot
        // index.
        KindSlot<CControlWindow>& slot = view.AreaSlot(kind);
        ++slot.RunningNumber;
        area->Key = QLatin1String(KindWord(kind)) + QString::number(slot.RunningNumber);
        area->ProgramKey = program.Key;
        // The position in WindowKeys is the slot the area plays on: the first area placed in a
        // program plays on slot 0, the next on slot 1.
        program.WindowKeys.append(area->Key);
        ++program.WindowCount;
        T& made = *area;
        slot.Array.push_back(std::move(area));
        slot.HighestIndex = slot.Size() - 1;
        return made;
    }
    FakeArea& AddFake(CLEDView& program, const std::string& id, int stayMs, int kind = KindCaption)
    {
        // Each area of a kind sits 8 pixels right of the one before, so their 4 x 4 frames never
        // overlap.
        const QPoint at(8 * int(view.AreaSlot(kind).Array.size()), 0);
        return Place(program, std::make_unique<FakeArea>(log, id, at, stayMs), kind);
    }
    // OnStartPreview starts the players parked; the Fire here is the first turn, which is what
    // wakes the slots.
    void StartAndTurn()
    {
        view.OnStartPreview();
        ticker->Fire();
    }

    // log and frame are declared before view, so they are built first and destroyed after it,
    // while the view and its areas still refer to them.
    PlayLog log;
    Recorder frame;
    // The second argument sends the view's notifications to the Recorder instead of a real frame
    // window.
    CKORVAView view{nullptr, &frame};
    ManualTicker* ticker = nullptr;
};

// The selected program has three areas and the other five, so only slots 0 to 2 may wake; slots 3
// and up would show up if the other program's list were used.
TEST_F(PreviewTest, AProgramOfThreeAreasPlaysSlotsZeroToTwoOnly)
{
    CLEDView& shown = AddProgram();
    CLEDView& other = AddProgram();
    for (const char* id : {"a0", "a1", "a2"})
        AddFake(shown, id, 20);
    for (const char* id : {"b0", "b1", "b2", "b3", "b4"})
        AddFake(other, id, 20);
    view.ProgramArray.SelectedIndex = 0;

    StartAndTurn();
    // Each of the three areas must begin at least three passes, enough for the thread checks below
    // to see repeated passes.
    ASSERT_TRUE(PollUntil([&] { return log.Count("a0") >= 3 && log.Count("a1") >= 3 && log.Count("a2") >= 3; }));

    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(view.Preview().SlotAwake(k)) << k;
    // Slots 3 to SlotCount - 1 must never have woken or counted a pass, even though the other
    // program has five areas.
    for (int k = 3; k < PreviewEngine::SlotCount; ++k) {
        EXPECT_FALSE(view.Preview().SlotAwake(k)) << k;
        EXPECT_EQ(view.Preview().SlotPasses(k), 0u) << k;
    }
    // Every area's thread ids are gathered: each area must run on exactly one thread, the three
    // threads must differ, and none may be the test's own thread.
    std::map<std::string, std::set<std::thread::id>> threads;
    for (const PlayLog::Entry& e : log.Entries()) {
        EXPECT_TRUE(e.HadPlayer);
        EXPECT_NE(e.Id[0], 'b') << "an area of a program not previewed played";
        threads[e.Id].insert(e.Thread);
    }
    // One thread per slot, each area always on its slot's thread.
    ASSERT_EQ(threads.size(), 3u);
    std::set<std::thread::id> all;
    for (const auto& [id, set] : threads) {
        EXPECT_EQ(set.size(), 1u) << id;
        all.insert(set.begin(), set.end());
    }
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all.count(std::this_thread::get_id()), 0u);
}

TEST_F(PreviewTest, NothingPlaysBeforeTheFirstTurn)
{
    CLEDView& program = AddProgram();
    AddFake(program, "a0", 5);
    view.OnStartPreview();
    // The players are there, parked until a turn wakes them.
    EXPECT_TRUE(view.Preview().ThreadsStarted());
    for (int k = 0; k < PreviewEngine::SlotCount; ++k)
        EXPECT_FALSE(view.Preview().SlotAwake(k)) << k;
    EXPECT_EQ(log.Count("a0"), 0);
    // Starting arms the ticker with a 100 ms interval, yet the area has not played; it plays only
    // after the Fire below.
    EXPECT_TRUE(ticker->Running);
    EXPECT_EQ(ticker->Interval, 100);
    ticker->Fire();
    EXPECT_TRUE(PollUntil([&] { return log.Count("a0") > 0; }));
}

// Slot 0 is held by "long" for two minutes, so after the switch slots 1 and 2 can start the second
// program while slot 0 cannot.
TEST_F(PreviewTest, AProgramSwitchIsPickedUpWithinOneTurn)
{
    CLEDView& first = AddProgram();
    CLEDView& second = AddProgram();
    AddFake(first, "long", kLongStayMs); // slot 0 stays busy with the first program
    AddFake(second, "s0", 10);
    AddFake(second, "s1", 10);
    AddFake(second, "s2", 10);

    StartAndTurn();
    ASSERT_TRUE(PollUntil([&] { return log.Count("long") == 1; }));
    EXPECT_EQ(view.PreviewProgram, 0);
    EXPECT_EQ(view.LastPreviewProgram, 0);

    // Changing the selection alone does nothing; it is read only on the next turn.
    view.ProgramArray.SelectedIndex = 1;
    // The switch waits for the control turn: the new program's slots stay parked.
    EXPECT_FALSE(view.Preview().SlotAwake(1));
    EXPECT_FALSE(view.Preview().SlotAwake(2));
    EXPECT_EQ(log.Count("s1"), 0);

    // The turn runs synchronously inside Fire, so both program indexes already read 1 when it
    // returns.
    ticker->Fire(); // one turn
    EXPECT_EQ(view.PreviewProgram, 1);
    EXPECT_EQ(view.LastPreviewProgram, 1);
    ASSERT_TRUE(PollUntil([&] { return log.Count("s1") > 0 && log.Count("s2") > 0; }));
    // Slot 0 changes over only when its current pass ends.
    EXPECT_EQ(log.Count("s0"), 0);
    EXPECT_TRUE(view.Preview().SlotPlaying(0));
}

// The wide program fills slots 0 and 1 and the narrow one only slot 0, so after the switch slot 1
// has no entry to play.
TEST_F(PreviewTest, ASlotBeyondTheNewWindowListPlaysNothingAndRests)
{
    CLEDView& wide = AddProgram();
    CLEDView& narrow = AddProgram();
    AddFake(wide, "w0", 5);
    AddFake(wide, "w1", 5);
    AddFake(narrow, "n0", 5);
    StartAndTurn();
    ASSERT_TRUE(PollUntil([&] { return log.Count("w1") > 0; }));

    view.ProgramArray.SelectedIndex = 1;
    ticker->Fire();
    ASSERT_TRUE(PollUntil([&] { return log.Count("n0") > 0; }));
    // After the switch at most one further start of w1 is allowed beyond this count; the check
    // below uses that bound.
    const int w1 = log.Count("w1");
    // Slot 1 stays awake with nothing to play: its passes begin a control turn
    // apart at least, however fast they end.
    const Clock::time_point from = Clock::now();
    const std::uint64_t before = view.Preview().SlotPasses(1);
    ASSERT_TRUE(PollUntil([&] { return view.Preview().SlotPasses(1) >= before + 4; }));
    // Worked example: with passes = 4, the first counted pass began after from and the next three
    // each at least a turn later, so watched must be at least 3 * TickMs.
    const std::uint64_t passes = view.Preview().SlotPasses(1) - before;
    const Clock::duration watched = Clock::now() - from;
    EXPECT_TRUE(view.Preview().SlotAwake(1));
    EXPECT_LE(log.Count("w1"), w1 + 1);
    // Pass `before` + 1 began after `from`, and each later one a turn after it.
    EXPECT_GE(watched, std::chrono::milliseconds(PreviewEngine::TickMs) * (passes - 1)) << passes << " passes";
}

// A stop before any start sends nothing, a second start or stop adds nothing, so exactly one
// started and one stopped notice make two messages.
TEST_F(PreviewTest, StartTwiceGivesOneStartedNoticeAndStopWhileStoppedSendsNothing)
{
    CLEDView& program = AddProgram();
    AddFake(program, "a0", 5);

    view.OnStopPreview();
    EXPECT_TRUE(frame.Sent.empty());

    view.OnStartPreview();
    view.OnStartPreview();
    EXPECT_EQ(frame.Count(UM_PREVIEWSTARTED), 1);
    EXPECT_TRUE(view.PreviewRunning);

    view.OnStopPreview();
    view.OnStopPreview();
    EXPECT_EQ(frame.Count(UM_PREVIEWSTOPPED), 1);
    EXPECT_FALSE(view.PreviewRunning);
    EXPECT_EQ(frame.Sent.size(), 2u);
}

// With the saved index equal to the selected program, the first turn must still wake the slots
// instead of treating the program as unchanged.
TEST_F(PreviewTest, AProgramIndexLoadedFromAFileDoesNotKeepTheSlotsParked)
{
    CLEDView& program = AddProgram();
    AddFake(program, "a0", 5);
    view.LastPreviewProgram = 0; // as saved during a preview of program 0
    StartAndTurn();
    EXPECT_TRUE(PollUntil([&] { return log.Count("a0") > 0; }));
}

// Start must set all three flags and replace the start time with the current time, but leaves the
// countdown at 17.
TEST_F(PreviewTest, StartSetsTheStartFlagsAndTheStartTime)
{
    AddProgram();
    view.PreviewStartFlags = {false, false, false};
    view.PreviewStartTime = QDateTime(QDate(2001, 1, 1), QTime(0, 0));
    view.PreviewCountdown = 17;
    view.OnStartPreview();
    EXPECT_EQ(view.PreviewStartFlags, (std::array<bool, 3>{true, true, true}));
    EXPECT_GT(view.PreviewStartTime, QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    EXPECT_EQ(view.PreviewCountdown, 17) << "no running thread changes the countdown";
}

// Stopping resets LastPreviewProgram to -1, so the next start plays the same program again; the
// ticker is also stopped.
TEST_F(PreviewTest, StopThenStartPlaysAgain)
{
    CLEDView& program = AddProgram();
    AddFake(program, "a0", 10);
    StartAndTurn();
    ASSERT_TRUE(PollUntil([&] { return log.Count("a0") >= 2; }));

    view.OnStopPreview();
    EXPECT_EQ(view.LastPreviewProgram, -1);
    EXPECT_FALSE(ticker->Running);
    // The slot parks on its own thread after the stop, so the test polls before reading the count.
    ASSERT_TRUE(PollUntil([&] { return !view.Preview().SlotAwake(0); }));
    const int stopped = log.Count("a0");
    EXPECT_FALSE(view.Preview().SlotPlaying(0)) << "parked mid-pass";

    StartAndTurn(); // same program selected
    EXPECT_EQ(view.LastPreviewProgram, 0);
    EXPECT_TRUE(PollUntil([&] { return log.Count("a0") >= stopped + 2; }));
}

// The stop comes while the 300 ms stay is running, to show it is allowed to finish.
TEST_F(PreviewTest, AStopLetsTheRunningPassEndAtItsOwnPace)
{
    CLEDView& program = AddProgram();
    AddFake(program, "a0", 300);
    StartAndTurn();
    ASSERT_TRUE(PollUntil([&] { return log.Count("a0") >= 1; }));
    view.OnStopPreview();
    // Every pass begun by now ends at its own pace; none begins after the stop.
    const std::uint64_t passes = view.Preview().SlotPasses(0);
    // The slot parks only once its pass is over.
    const bool awake = view.Preview().SlotAwake(0);
    // Read just after the stop: either the slot is still awake, or it parked and every begun pass
    // has already logged its stay.
    EXPECT_TRUE(awake || log.Stays("a0").size() == passes) << "parked mid-stay";
    EXPECT_TRUE(PollUntil([&] { return !view.Preview().SlotAwake(0); }));
    // No pass may begin after the stop, so the pass count and the logged starts stay at the value
    // read then.
    EXPECT_EQ(view.Preview().SlotPasses(0), passes);
    EXPECT_EQ(log.Count("a0"), int(passes));
    // The stay goes on (only step delays are skipped).
    const std::vector<Clock::duration> stays = log.Stays("a0");
    EXPECT_EQ(stays.size(), passes);
    for (const Clock::duration& stay : stays)
        EXPECT_GE(stay, 300ms) << "a stay was cut short";
}

// Both areas stay two minutes, one inside the animator and one on the player's clock, so only a
// stop that ends both waits can return within kPromptly.
TEST_F(PreviewTest, CloseMidStayJoinsWithoutWaitingTheStaysOut)
{
    CLEDView& program = AddProgram();
    Place(program, std::make_unique<AnimatedArea>(log, "anim", kLongStayMs));
    AddFake(program, "fake", kLongStayMs);
    StartAndTurn();
    // A frame serial of at least 2 shows both areas have presented and are inside their stays when
    // the threads are stopped.
    ASSERT_TRUE(PollUntil([&] {
        return log.Count("anim") == 1 && log.Count("fake") == 1 && view.Preview().Frames().Serial() >= 2;
    }));

    const auto begun = Clock::now();
    view.StopPreviewThreads(); // the close sequence's call
    const auto took = Clock::now() - begun;
    EXPECT_LT(took, kPromptly);
    EXPECT_FALSE(view.Preview().ThreadsStarted());

    // The players are joined: nothing is left to draw after the end.
    EXPECT_EQ(log.Count("anim"), 1);
    EXPECT_EQ(log.Count("fake"), 1);
}

TEST_F(PreviewTest, EndingTheThreadsWorksWhetherOrNotAPreviewRuns)
{
    view.StartPreviewThreads();
    EXPECT_TRUE(view.Preview().ThreadsStarted());
    view.StopPreviewThreads();
    EXPECT_FALSE(view.Preview().ThreadsStarted());
    view.StopPreviewThreads(); // twice is harmless
}

// Four slots each sit in a two-minute stay, so a prompt return shows StopPreviewAndWait ends every
// stay rather than waiting for it.
TEST_F(PreviewTest, StopAndWaitReturnsQuicklyAndLeavesNoPassRunning)
{
    CLEDView& program = AddProgram();
    for (const char* id : {"a0", "a1", "a2", "a3"})
        AddFake(program, id, kLongStayMs);
    StartAndTurn();
    ASSERT_TRUE(PollUntil([&] {
        for (const char* id : {"a0", "a1", "a2", "a3"})
            if (log.Count(id) != 1)
                return false;
        return true;
    }));

    const auto begun = Clock::now();
    view.StopPreviewAndWait();
    EXPECT_LT(Clock::now() - begun, kPromptly);
    EXPECT_EQ(frame.Count(UM_PREVIEWSTOPPED), 1);
    for (int k = 0; k < PreviewEngine::SlotCount; ++k)
        EXPECT_FALSE(view.Preview().SlotPlaying(k)) << k;

    // The project can go now: nothing reads it.
    view.ResetProject();
    // The start count stays at 1 after the reset, so no player began a pass on the freed areas.
    EXPECT_EQ(log.Count("a0"), 1);

    // And a later preview plays the new project.
    CLEDView& fresh = AddProgram();
    AddFake(fresh, "new", 10);
    StartAndTurn();
    EXPECT_TRUE(PollUntil([&] { return log.Count("new") >= 2; }));
}

// Both areas are mid-stay; releasing one must end only its pass and return within kPromptly.
TEST_F(PreviewTest, ReleasingAnAreaCutsOnlyItsPassShort)
{
    CLEDView& program = AddProgram();
    AddFake(program, "gone", kLongStayMs);
    AddFake(program, "stays", kLongStayMs);
    StartAndTurn();
    ASSERT_TRUE(PollUntil([&] { return log.Count("gone") == 1 && log.Count("stays") == 1; }));

    // Delete the first area as the delete command does: release, then free.
    KindSlot<CControlWindow>& captions = view.AreaSlot(KindCaption);
    // The pointer is valid only until the erase below frees the object, so its key is read before
    // the erase.
    CControlWindow* gone = captions.At(0);
    const auto begun = Clock::now();
    view.ReleaseFromPreview(gone);
    EXPECT_LT(Clock::now() - begun, kPromptly);
    program.WindowKeys.removeAll(gone->Key);
    captions.Array.erase(captions.Array.begin());

    // Slot 1 is still in its first two-minute stay, so a second "stays" start after the turn can
    // come only from slot 0, which now resolves to it.
    EXPECT_TRUE(view.Preview().SlotPlaying(1)) << "the other area's stay goes on";
    ticker->Fire();
    // Slot 0 now holds the entry that moved up; slot 1 is still in its first pass.
    EXPECT_TRUE(PollUntil([&] { return log.Count("stays") == 2; }));
    EXPECT_EQ(log.Count("gone"), 1);
}

// Two objects share one key, and Resolve must return both, in the order they sit in the kind's
// array.
TEST_F(PreviewTest, TheSlotPlaysEveryObjectOfItsEntryInKindOrder)
{
    CLEDView& program = AddProgram();
    FakeArea& first = AddFake(program, "first", 0);
    // A second object under the same key (a damaged file can hold one).
    auto twin = std::make_unique<FakeArea>(log, "twin", QPoint(), 0);
    twin->Key = first.Key;
    CControlWindow* twinPtr = twin.get();
    view.AreaSlot(KindCaption).Array.push_back(std::move(twin));

    // Program 0, slot 0, the entry both objects share.
    const PreviewSlotItem item = view.Preview().Resolve(0, 0);
    ASSERT_EQ(item.size(), 2u);
    EXPECT_EQ(item[0].Area, &first);
    EXPECT_EQ(item[1].Area, twinPtr);
}

// One lookup case: plays says whether Resolve must return the single area or nothing.
struct ResolveCase {
    const char* name;
    const char* entry; // the window list's entry; nullptr: none
    int program;       // program index asked for
    int slot;
    bool plays;
};

class PreviewResolveTest : public PreviewTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(PreviewResolveTest, Resolves)
{
    // The area is placed as static text; each case then overwrites its window-list entry or clears
    // the list.
    const ResolveCase& c = GetParam();
    CLEDView& program = AddProgram();
    FakeArea& area = AddFake(program, "a", 0, KindStaticText);
    if (c.entry)
        program.WindowKeys[0] = QString::fromLatin1(c.entry);
    else
        program.WindowKeys.clear();
    const PreviewSlotItem item = view.Preview().Resolve(c.program, c.slot);
    if (c.plays) {
        ASSERT_EQ(item.size(), 1u);
        EXPECT_EQ(item[0].Area, &area);
    } else {
        EXPECT_TRUE(item.empty());
    }
}

// Only own_key resolves; the others are an empty list, slot 1 past a one-entry list, a number with
// no object, an unknown kind word, program index 1 with one program, and -1.
INSTANTIATE_TEST_SUITE_P(
    Entries, PreviewResolveTest,
    ::testing::Values(ResolveCase{"own_key", "StaticText,0", 0, 0, true},
                      ResolveCase{"no_entry", nullptr, 0, 0, false},
                      ResolveCase{"beyond_the_list", "StaticText,0", 0, 1, false},
                      ResolveCase{"key_of_nothing", "StaticText,7", 0, 0, false},
                      ResolveCase{"unknown_kind", "Bogus,0", 0, 0, false},
                      ResolveCase{"program_past_the_list", "StaticText,0", 1, 0, false},
                      ResolveCase{"negative_program", "StaticText,0", -1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With one program, index 5 is still taken as PreviewProgram, but no slot wakes and the area never
// plays.
TEST_F(PreviewTest, AProgramIndexOutsideTheListWakesNoSlot)
{
    CLEDView& program = AddProgram();
    AddFake(program, "a0", 5);
    view.ProgramArray.SelectedIndex = 5;
    StartAndTurn();
    EXPECT_EQ(view.PreviewProgram, 5);
    for (int k = 0; k < PreviewEngine::SlotCount; ++k)
        EXPECT_FALSE(view.Preview().SlotAwake(k));
    EXPECT_EQ(log.Count("a0"), 0);
}

// A border item at level 0 owned by the program resolves to an entry with no area, the program's
// own steps, and a 10 ms step for speed 1.
TEST_F(PreviewTest, AProgramBorderStepsThroughItsPicturesAsFourBands)
{
    view.SetProgramFolder(QStringLiteral(KORVA_TEST_DATA "/../.."));
    CLEDView& program = AddProgram();
    program.Origin = QPoint(0, 0);
    program.BorderOn = true;
    program.BorderPicturePath = QStringLiteral("config\\frame\\one_color\\1.bmp");
    program.BorderEffect = 1;
    program.BorderSpeed = 1;
    program.BuildFrameBitmaps();
    const std::shared_ptr<const FrameSteps> steps = program.CurrentFrameSteps();
    ASSERT_TRUE(steps);
    ASSERT_GT(steps->Count(), 1);

    auto item = std::make_unique<CFrameManageCrol>();
    item->Level = 0;
    item->OwnerKey = program.Key;
    Place(program, std::move(item), KindFrameManage);

    // The border item is the program's only window entry, so it resolves on slot 0.
    const PreviewSlotItem resolved = view.Preview().Resolve(0, 0);
    ASSERT_EQ(resolved.size(), 1u);
    EXPECT_EQ(resolved[0].Area, nullptr);
    EXPECT_EQ(resolved[0].Steps, steps);
    EXPECT_EQ(resolved[0].StepMs, 10);

    // The stop comes after at least two passes; passes that run before the slot parks still draw
    // into the frame store.
    StartAndTurn();
    ASSERT_TRUE(PollUntil([&] { return view.Preview().SlotPasses(0) >= 2; }));
    view.OnStopPreview();
    ASSERT_TRUE(PollUntil([&] { return !view.Preview().SlotAwake(0); }));

    // Passes after the stop still drew into the store: the four bands of a step.
    const int w = steps->Width(), h = steps->Height(), b = steps->BorderWidth();
    // Worked example of the bands: with w = 64, h = 32, b = 4 they are (0,0,64,4), (0,28,64,4),
    // (0,4,4,24) and (60,4,4,24); the set of drawn places must equal them exactly.
    const std::vector<PreviewFrameStore::Frame> frames = view.Preview().Frames().Snapshot();
    std::set<std::tuple<int, int, int, int>> places;
    for (const auto& f : frames)
        places.insert({f.Where.x(), f.Where.y(), f.Where.width(), f.Where.height()});
    const std::set<std::tuple<int, int, int, int>> bands{
        {0, 0, w, b}, {0, h - b, w, b}, {0, b, b, h - 2 * b}, {w - b, b, b, h - 2 * b}};
    EXPECT_EQ(places, bands);

    // The top band is the top of one of the steps.
    const auto top =
        std::find_if(frames.begin(), frames.end(), [&](const auto& f) { return f.Where == QRect(0, 0, w, b); });
    ASSERT_NE(top, frames.end());
    bool matched = false;
    // Which step was drawn last depends on timing, so the top band only has to match rows 0 to b -
    // 1 of some step, compared on colour with alpha masked off.
    for (int s = 0; s < steps->Count() && !matched; ++s) {
        const Bitmap render = steps->Render(s);
        bool same = true;
        for (int y = 0; y < b && same; ++y)
            for (int x = 0; x < w && same; ++x)
                same = (top->Image.pixel(x, y) & 0xFFFFFFu) == (Bitmap::ToQRgb(render.GetPixel(x, y)) & 0xFFFFFFu);
        matched = same;
    }
    EXPECT_TRUE(matched);
}

// The area's border item sits at level 1, with speed 3 giving a 30 ms step; a second item at level
// 2 must resolve to nothing.
TEST_F(PreviewTest, AnAreaBorderItemStepsItsAreasBorderAtTheArea)
{
    view.SetProgramFolder(QStringLiteral(KORVA_TEST_DATA "/../.."));
    CLEDView& program = AddProgram();
    FakeArea& area = AddFake(program, "a", kLongStayMs);
    area.ScreenPos = QPoint(16, 8);
    area.Width = 64;
    area.Height = 32;
    area.Program = &program;
    area.BorderOn = true;
    area.BorderPicturePath = QStringLiteral("config\\frame\\one_color\\1.bmp");
    area.BorderSpeed = 3;
    area.BuildFrameBitmaps();
    ASSERT_TRUE(area.CurrentFrameSteps());

    auto item = std::make_unique<CFrameManageCrol>();
    item->Level = 1;
    item->OwnerKey = area.Key;
    Place(program, std::move(item), KindFrameManage);
    auto odd = std::make_unique<CFrameManageCrol>();
    odd->Level = 2;
    odd->OwnerKey = area.Key;
    Place(program, std::move(odd), KindFrameManage);

    // The border item is second in the window list after the area, so it plays on slot 1.
    const PreviewSlotItem border = view.Preview().Resolve(0, 1);
    ASSERT_EQ(border.size(), 1u);
    EXPECT_EQ(border[0].Origin, QPoint(16, 8));
    EXPECT_EQ(border[0].StepMs, 30);
    EXPECT_EQ(border[0].Steps, area.CurrentFrameSteps());
    EXPECT_TRUE(view.Preview().Resolve(0, 2).empty()) << "a level other than 0 and 1 plays nothing";
}

// The photo area is selected in its own kind, but a select message is expected only while the
// canvas selection key is its key too.
TEST_F(PreviewTest, ASelectedPictureTextAreaIsSentToTheFrameAtStartAndStop)
{
    CLEDView& program = AddProgram();
    FakeArea& photo = AddFake(program, "photo", 5, KindPhoto);
    view.AreaSlot(KindPhoto).SelectedIndex = 0;

    view.SelectedAreaKey = QStringLiteral("Caption,9");
    view.OnStartPreview();
    view.OnStopPreview();
    EXPECT_EQ(frame.Count(UM_SELECTITEM), 0) << "only when it is the area selected on the canvas";

    view.SelectedAreaKey = photo.Key;
    frame.Sent.clear();
    view.OnStartPreview();
    view.OnStopPreview();
    // With the key matching, each of start and stop sends a select message first, with the area's
    // pointer as LPARAM, then its notice: four messages in that order.
    ASSERT_EQ(frame.Sent.size(), 4u);
    EXPECT_EQ(frame.Sent[0].first, UM_SELECTITEM);
    EXPECT_EQ(frame.Sent[0].second, toLParam(static_cast<CControlWindow*>(&photo)));
    EXPECT_EQ(frame.Sent[1].first, UM_PREVIEWSTARTED);
    EXPECT_EQ(frame.Sent[2].first, UM_SELECTITEM);
    EXPECT_EQ(frame.Sent[3].first, UM_PREVIEWSTOPPED);
}

// The static check tells which command ids the view handles; OnPreviewCommand returns true for
// those and starts or stops the preview, and false for any other id.
TEST_F(PreviewTest, TheCommandsAreRoutedByTheirIds)
{
    AddProgram();
    EXPECT_TRUE(CKORVAView::HandlesPreviewCommand(32827));
    EXPECT_TRUE(CKORVAView::HandlesPreviewCommand(32828));
    EXPECT_FALSE(CKORVAView::HandlesPreviewCommand(32881));
    EXPECT_TRUE(view.OnPreviewCommand(32827));
    EXPECT_TRUE(view.PreviewRunning);
    EXPECT_TRUE(view.OnPreviewCommand(32828));
    EXPECT_FALSE(view.PreviewRunning);
    EXPECT_FALSE(view.OnPreviewCommand(32881));
}

// The turn that takes up the new program empties the frame store at once, before any pass of the
// new program presents.
TEST_F(PreviewTest, ASwitchClearsTheLastProgramsFrames)
{
    CLEDView& first = AddProgram();
    CLEDView& second = AddProgram();
    AddFake(first, "a", kLongStayMs);
    AddFake(second, "b", kLongStayMs);
    StartAndTurn();
    ASSERT_TRUE(PollUntil([&] { return view.Preview().Frames().Snapshot().size() == 1; }));
    view.ProgramArray.SelectedIndex = 1;
    ticker->Fire();
    EXPECT_TRUE(view.Preview().Frames().Snapshot().empty());
}

// The view's own ticker: a timer of the UI thread's event loop, turning inside a
// nested loop as the frame runs one during a preview.
TEST(PreviewTimerTest, TheControlTurnsInsideANestedLoop)
{
    // No manual ticker is installed here, so turns come from the view's own timer, which fires
    // only while an event loop runs.
    PlayLog log;
    Recorder frame;
    CKORVAView view(nullptr, &frame);
    auto p = std::make_unique<CLEDView>(&view);
    p->Key = QStringLiteral("LED,0");
    p->WindowKeys.append(QStringLiteral("Caption,0"));
    view.ProgramArray.Array.push_back(std::move(p));
    auto area = std::make_unique<FakeArea>(log, "a", QPoint(), 5);
    area->Key = QStringLiteral("Caption,0");
    view.AreaSlot(KindCaption).Array.push_back(std::move(area));

    // No Fire follows: the area can play only if the view's timer turns inside the loop below.
    view.OnStartPreview();
    // The loop runs until the area has played, or for a generous limit.
    QEventLoop loop;
    // The watch timer checks every 10 ms and quits as soon as the area has played; the single shot
    // ends the loop after test::kPatience if it never does.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (log.Count("a") > 0)
            loop.quit();
    });
    watch.start(10);
    QTimer::singleShot(test::kPatience, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_GT(log.Count("a"), 0);
    view.OnStopPreview();
    view.StopPreviewThreads();
}

// Frames reach the canvas as one queued repaint per turn of its loop.
TEST(PreviewCanvasTest, PresentsBecomeQueuedMergedRepaints)
{
    // A present made on another thread must not call the repaint there; it is only delivered when
    // the UI thread processes events.
    Recorder frame;
    CKORVAView view(nullptr, &frame);
    QObject canvas;
    std::vector<QRect> repaints;
    view.Preview().ConnectCanvas(&canvas, [&](const QRect& where) { repaints.push_back(where); });

    std::thread player([&] {
        view.Preview().Frames().Present(Bitmap(4, 4), QRect(0, 0, 4, 4));
        view.Preview().Frames().Present(Bitmap(4, 4), QRect(10, 10, 4, 4));
    });
    player.join();
    EXPECT_TRUE(repaints.empty()) << "nothing runs on the player's thread";
    QCoreApplication::processEvents();
    ASSERT_EQ(repaints.size(), 1u);
    // Worked example: (0,0,4,4) merged with (10,10,4,4) spans x and y 0 to 14, so one repaint of
    // QRect(0,0,14,14).
    EXPECT_EQ(repaints[0], QRect(0, 0, 14, 14));

    view.Preview().DisconnectCanvas();
    view.Preview().Frames().Present(Bitmap(4, 4), QRect(0, 0, 4, 4));
    QCoreApplication::processEvents();
    EXPECT_EQ(repaints.size(), 1u);
}

// A stream of presents is repainted at the display's pace, the last present of a
// burst always reaches the canvas, and a present after a quiet spell is painted
// without waiting for another interval.
TEST(PreviewCanvasTest, PresentsInAStreamArePacedAndTheLastIsAlwaysPainted)
{
    using namespace std::chrono;
    // Each repaint is logged with its time, so the pacing between repaints can be measured.
    Recorder frame;
    CKORVAView view(nullptr, &frame);
    QObject canvas;
    std::vector<std::pair<QRect, steady_clock::time_point>> repaints;
    view.Preview().ConnectCanvas(&canvas, [&](const QRect& where) { repaints.emplace_back(where, steady_clock::now()); });
    // Past the canvas link's own timer, started earlier for one display interval.
    const auto pastTheLinksTimer = [] { return test::PumpPast(50ms); };
    // Each present runs on its own thread and is joined, as a player's present would be.
    const auto present = [&](const QRect& where) {
        std::thread player([&] { view.Preview().Frames().Present(Bitmap(4, 4), where); });
        player.join();
    };

    present(QRect(0, 0, 4, 4));
    QCoreApplication::processEvents();
    ASSERT_EQ(repaints.size(), 1u);
    // Within the interval: held back, then painted once, merged.
    present(QRect(20, 0, 4, 4));
    present(QRect(40, 0, 4, 4));
    QCoreApplication::processEvents();
    // Held back is checked only when the loop turned within 10 ms of the first repaint, so a slow
    // machine that has already passed the interval does not fail.
    if (steady_clock::now() - repaints[0].second < 10ms) {
        EXPECT_EQ(repaints.size(), 1u);
    }
    ASSERT_TRUE(test::PumpUntil([&] { return repaints.size() >= 2; }));
    ASSERT_EQ(repaints.size(), 2u);
    // Worked example: (20,0,4,4) merged with (40,0,4,4) spans x 20 to 44, giving QRect(20,0,24,4).
    EXPECT_EQ(repaints[1].first, QRect(20, 0, 24, 4));
    // At least 15 ms between the two repaints shows the second was paced, not sent at once.
    EXPECT_GE(repaints[1].second - repaints[0].second, 15ms);

    // Quiet for an interval since: painted on the next turn of the loop.
    ASSERT_TRUE(pastTheLinksTimer());
    ASSERT_EQ(repaints.size(), 2u);
    // After a quiet spell past the link's timer, this present must be painted on the very next
    // processEvents.
    present(QRect(60, 0, 4, 4));
    QCoreApplication::processEvents();
    ASSERT_EQ(repaints.size(), 3u);
    EXPECT_EQ(repaints[2].first, QRect(60, 0, 4, 4));
    // Pumping past the timer once more must add no repaint, because nothing new was presented.
    ASSERT_TRUE(pastTheLinksTimer());
    EXPECT_EQ(repaints.size(), 3u) << "nothing new was presented";
    view.Preview().DisconnectCanvas();
}

} // namespace
