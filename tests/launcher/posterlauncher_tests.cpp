// The launcher's start, its wait for the editor's window and its polls, on a desktop
// in memory, a folder of processes and a starter that records what it was asked.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "launcher/posterlauncher.h"
#include "launcher/retitle.h"
#include "launcher_test_util.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "platform/processlist.h"

using namespace korva;
using namespace std::chrono_literals;
using test::RunUntil;

namespace {

// The process id every fake start reports; the tests also give it a process folder and a window,
// which is how the launcher links the window to the editor it started.
constexpr qint64 kEditorPid = 4711;
// An editor caption as the editor first sets it; one test appends a second document's suffix to it
// to check that a caption set again is retitled on a later poll.
const QString kPosterCaption = QStringLiteral("QuendelVessa电子海报编辑  - 新建1");

// A folder whose name a shell would split and quote, with an editor file in it.
class EditorFolder {
public:
    // Makes the oddly named folder and an empty qorn.bin inside it, then applies the given
    // permissions; the default lets the owner run the file, and the first test passes a set
    // without ExeOwner to expect no start at all.
    explicit EditorFolder(QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
    {
        QDir().mkpath(Path());
        QFile file(Path() + QStringLiteral("/qorn.bin"));
        file.open(QIODevice::WriteOnly);
        file.close();
        // Permissions go on only after the file exists and is closed, since the write-only open is
        // what creates it.
        file.setPermissions(permissions);
    }
    // Recomputed from the temporary directory on each call; the starter is expected to receive
    // this path plus /qorn.bin unchanged, spaces, quotes and semicolon included.
    QString Path() const { return dir_.filePath(QStringLiteral("a b 'c\" ;d")); }

private:
    // Owns the temporary directory, so the folder and the editor file go with the EditorFolder.
    QTemporaryDir dir_;
};

// Records what the launcher asks to start and answers every request with result.
struct Starts {
    // One entry per start request: the program path and the underXcb flag it was given.
    std::vector<std::pair<QString, bool>> calls;
    // An empty result makes the fake start fail.
    std::optional<qint64> result = kEditorPid;
    // The lambda captures this, so the Starts object must outlive the launcher holding the
    // starter; every test declares it before the launcher, so it is destroyed after it.
    ProgramStarter Starter()
    {
        return [this](const QString& program, bool underXcb) {
            calls.emplace_back(program, underXcb);
            return result;
        };
    }
};

// Fast timings; the wait's bound is far off unless a test needs it.
constexpr LauncherTimings kFast{1ms, 10min, 1ms};

} // namespace

// Three ways to have no editor: no file, a file without execute permission, and a start that
// reports no process; only the last reaches the starter, so the expected start counts are 0, 0 and
// 1.
TEST(PosterLauncher, NoEditorToStartGivesOneMessageAndEnds)
{
    struct Case {
        const char* name;
        bool file;
        QFile::Permissions permissions;
        bool startFails;
        std::size_t starts;
    };
    // Read and execute without write: enough for the launcher to take the file as an editor.
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::ExeOwner;
    for (const Case& c : {Case{"no file", false, runnable, false, 0},
                          Case{"not executable", true, QFile::ReadOwner | QFile::WriteOwner, false, 0},
                          Case{"the start fails", true, runnable, true, 1}}) {
        SCOPED_TRACE(c.name);
        EditorFolder folder(c.permissions);
        // The folder always makes the file, so the no-file case deletes it again.
        if (!c.file)
            QFile::remove(folder.Path() + QStringLiteral("/qorn.bin"));
        test::ProcFolder proc;
        const ProcessList processes(proc.Root());
        test::FakeWindowList desk;
        Starts starts;
        // Clearing result makes the fake starter report a failed start.
        if (c.startFails)
            starts.result.reset();
        ScriptedDialogs dialogs;
        PosterLauncher launcher(folder.Path(), processes, &desk, starts.Starter(), dialogs, kFast);

        EXPECT_FALSE(launcher.Start());
        EXPECT_EQ(starts.calls.size(), c.starts);
        // ASSERT rather than EXPECT, so the checks on the first dialog never index an empty list.
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("打开qorn.bin文件失败!"));
        EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("失败！"));
        EXPECT_EQ(dialogs.shown[0].buttons, MB_OK);
        // Start returning false leaves the launcher already ended, with no polling to wait for.
        EXPECT_TRUE(launcher.HasEnded());
    }
}

// A directory with the editor's file name must be refused before any start; no window list is
// given, as none is needed to refuse it.
TEST(PosterLauncher, AFolderNamedQornBinIsNoEditor)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("qorn.bin"));
    test::ProcFolder proc;
    const ProcessList processes(proc.Root());
    Starts starts;
    ScriptedDialogs dialogs;
    PosterLauncher launcher(dir.path(), processes, nullptr, starts.Starter(), dialogs, kFast);
    EXPECT_FALSE(launcher.Start());
    EXPECT_TRUE(starts.calls.empty());
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST(PosterLauncher, WaitsForTheWindowRetitlesItAndEndsOnePassAfterItIsGone)
{
    EditorFolder folder;
    test::ProcFolder proc;
    // An extra listed process besides the editor's; no window ever belongs to it.
    proc.Add(1);
    proc.Add(kEditorPid);
    const ProcessList processes(proc.Root());
    test::FakeWindowList desk;
    // The window shows only at the fifth look.
    desk.onListing = [&](int listing) {
        // The hook runs before TopLevelWindows copies the windows, so the fifth listing already
        // contains this window.
        if (listing == 5)
            desk.windows.push_back({7, kEditorPid, true, kPosterCaption});
    };
    Starts starts;
    ScriptedDialogs dialogs;
    PosterLauncher launcher(folder.Path(), processes, &desk, starts.Starter(), dialogs, kFast);
    int ended = 0;
    // Counts ended signals, so the test can check the launcher ends exactly once.
    QObject::connect(&launcher, &PosterLauncher::ended, [&] { ++ended; });

    ASSERT_TRUE(launcher.Start());
    ASSERT_EQ(starts.calls.size(), 1u);
    EXPECT_EQ(starts.calls[0].first, folder.Path() + QStringLiteral("/qorn.bin"));
    // The starter's second argument is true here, where a window list is given, and false in the
    // last test, where none is.
    EXPECT_TRUE(starts.calls[0].second) << "with windows to find, the editor runs on X11";

    // RunUntil gives up after its default patience, so a launcher that stops polling before the
    // fifth listing fails here instead of hanging.
    ASSERT_TRUE(RunUntil([&] { return desk.listings >= 5; }));
    // The test expects the pass that first sees the window to have renamed it by the time the
    // fifth listing is counted.
    EXPECT_EQ(desk.windows[0].title, kLauncherTitle);
    // The editor sets its caption again: a later poll retitles it.
    const int before = desk.listings;
    desk.windows[0].title = kPosterCaption + QStringLiteral("  - 新建2");
    // Waiting for more than two further listings leaves room for at least one poll after the
    // caption changed.
    ASSERT_TRUE(RunUntil([&] { return desk.listings > before + 2; }));
    EXPECT_EQ(desk.windows[0].title, kLauncherTitle);
    EXPECT_EQ(ended, 0);

    // The editor's process folder stays, so the end that follows comes from the missing window
    // alone.
    desk.windows.clear();
    const int passes = launcher.Passes();
    ASSERT_TRUE(RunUntil([&] { return ended > 0; }));
    // Exactly one pass more: the first pass that finds no window is the one that ends the
    // launcher.
    EXPECT_EQ(launcher.Passes(), passes + 1);
    EXPECT_TRUE(dialogs.shown.empty());
    // Nothing runs after the end, past the ticks it would have made.
    ASSERT_TRUE(test::PumpPast(20ms));
    // Twenty milliseconds with a one-millisecond poll would be many ticks; neither ended nor the
    // pass count may move.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(launcher.Passes(), passes + 1);
}

// KORVA's animation pane retitles every editor it sees; when it renamed the editor
// this launcher started before the first pass, the window is still that editor.
TEST(PosterLauncher, ItsOwnEditorRenamedByAnotherProgramKeepsItRunning)
{
    EditorFolder folder;
    test::ProcFolder proc;
    proc.Add(kEditorPid);
    // A second editor process, not the one started, whose window carries the same title.
    proc.Add(kEditorPid + 1);
    const ProcessList processes(proc.Root());
    test::FakeWindowList desk;
    const QString paneTitle = QStringLiteral("电子海报编辑器");
    // Both windows carry the title another program gave them, not the editor's caption, so only
    // the process id separates the launcher's own window from the other one.
    desk.windows = {{7, kEditorPid, true, paneTitle}, {8, kEditorPid + 1, true, paneTitle}};
    Starts starts;
    ScriptedDialogs dialogs;
    // A short wait: a launcher that did not know the window would end soon after.
    PosterLauncher launcher(folder.Path(), processes, &desk, starts.Starter(), dialogs, {1ms, 30ms, 1ms});
    bool ended = false;
    QObject::connect(&launcher, &PosterLauncher::ended, [&] { ended = true; });

    ASSERT_TRUE(launcher.Start());
    ASSERT_TRUE(test::PumpPast(100ms)); // past the short wait
    // Stops at five passes or at an end, whichever comes first, so a wrong end shows in the EXPECT
    // below rather than as a timeout.
    ASSERT_TRUE(RunUntil([&] { return launcher.Passes() >= 5 || ended; }));
    EXPECT_FALSE(ended);
    // The own window is recognised but its title is left as the other program set it.
    EXPECT_EQ(desk.windows[0].title, paneTitle);

    // Another editor's renamed window is not this launcher's.
    desk.windows.erase(desk.windows.begin());
    // Only the other editor's window is left, and it is not this launcher's, so the launcher ends.
    EXPECT_TRUE(RunUntil([&] { return ended; }));
}

TEST(PosterLauncher, TheWaitEndsWhenTheEditorEndsOrAtItsBound)
{
    struct Case {
        const char* name;
        bool editorEnds;
        std::chrono::milliseconds bound;
    };
    // With a ten-minute bound only the editor's exit can end the wait in time; with a 30 ms bound
    // the wait ends while the editor still runs and no window ever appears.
    for (const Case& c : {Case{"editor ends", true, 10min}, Case{"bound", false, 30ms}}) {
        SCOPED_TRACE(c.name);
        EditorFolder folder;
        test::ProcFolder proc;
        proc.Add(kEditorPid);
        const ProcessList processes(proc.Root());
        test::FakeWindowList desk;
        desk.onListing = [&](int listing) {
            // The third listing removes the editor's process folder, so a later poll finds the
            // editor gone.
            if (listing == 3 && c.editorEnds)
                proc.Remove(kEditorPid);
        };
        Starts starts;
        ScriptedDialogs dialogs;
        // The middle timing is the wait's bound, the only value the two cases change.
        PosterLauncher launcher(folder.Path(), processes, &desk, starts.Starter(), dialogs, {1ms, c.bound, 1ms});
        bool ended = false;
        QObject::connect(&launcher, &PosterLauncher::ended, [&] { ended = true; });
        ASSERT_TRUE(launcher.Start());
        EXPECT_TRUE(RunUntil([&] { return ended; }));
    }
}

TEST(PosterLauncher, WithoutWindowsItEndsWithTheEditor)
{
    EditorFolder folder;
    test::ProcFolder proc;
    proc.Add(kEditorPid);
    const ProcessList processes(proc.Root());
    Starts starts;
    ScriptedDialogs dialogs;
    // No window list at all: the launcher can only watch the editor's process.
    PosterLauncher launcher(folder.Path(), processes, nullptr, starts.Starter(), dialogs, kFast);
    bool ended = false;
    QObject::connect(&launcher, &PosterLauncher::ended, [&] { ended = true; });

    ASSERT_TRUE(launcher.Start());
    ASSERT_EQ(starts.calls.size(), 1u);
    // Without a window list the starter is asked for no X11 run.
    EXPECT_FALSE(starts.calls[0].second);
    // The editor is still listed, so 30 ms of events must not end the launcher.
    ASSERT_TRUE(test::PumpPast(30ms));
    EXPECT_FALSE(ended);
    proc.Remove(kEditorPid);
    EXPECT_TRUE(RunUntil([&] { return ended; }));
    // No retitling pass runs without a window list, so the pass count stays zero.
    EXPECT_EQ(launcher.Passes(), 0);
}
