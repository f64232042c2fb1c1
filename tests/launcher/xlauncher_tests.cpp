// The launcher against a private X server and a stand-in editor that it really
// starts, from a folder whose name a shell would split and quote.
#include <csignal>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../support/xvfbserver.h"
#include "launcher/posterlauncher.h"
#include "launcher/retitle.h"
#include "launcher_test_util.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "platform/processlist.h"
#include "platform/xcbwindowlist.h"
#include "xclient.h"

using namespace korva;
using test::RunUntil;
using test::XClient;

namespace {

// The stand-in, as qorn.bin in a folder named "a b 'c\" ;d".
class StandInFolder {
public:
    StandInFolder()
    {
        QDir().mkpath(Path());
        QFile::copy(QStringLiteral(KORVA_STANDIN), Path() + QStringLiteral("/qorn.bin"));
    }
    QString Path() const { return dir_.filePath(QStringLiteral("a b 'c\" ;d")); }

private:
    QTemporaryDir dir_;
};

// Sets an environment variable for the programs a test starts, and takes it back.
class Environment {
public:
    Environment(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~Environment()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

// Ends a stand-in that a failed test left behind.
struct Reaper {
    qint64 pid = 0;
    ~Reaper()
    {
        if (pid > 0)
            kill(pid_t(pid), SIGTERM);
    }
};

// Waits without running the event loop, so the launcher makes no pass meanwhile.
bool WaitQuietly(const std::function<bool()>& done)
{
    return test::PollUntil(done);
}

class LauncherOnX : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Running()) << "Xvfb could not be started"; }

    // Starts the launcher in the stand-in's folder, recording the editor's pid.
    std::unique_ptr<PosterLauncher> Launch()
    {
        auto launcher = std::make_unique<PosterLauncher>(
            folder_.Path(), processes_, &windows_,
            [this](const QString& program, bool underXcb) {
                const auto pid = StartDetached(program, underXcb);
                reaper_.pid = pid.value_or(0);
                return pid;
            },
            dialogs_);
        QObject::connect(launcher.get(), &PosterLauncher::ended, [this] { ended_ = true; });
        return launcher;
    }
    std::vector<xcb_window_t> EditorWindows() { return desk_.WindowsOf(reaper_.pid); }
    bool Retitled()
    {
        const auto windows = EditorWindows();
        return windows.size() == 1 && desk_.Title(windows[0]) == kLauncherTitle;
    }

    XvfbServer server_;
    Environment display_{"DISPLAY", server_.Display()};
    XClient desk_{server_.Display()};
    XcbWindowList windows_{server_.Display()};
    ProcessList processes_;
    ScriptedDialogs dialogs_;
    StandInFolder folder_;
    Reaper reaper_;
    bool ended_ = false;
};

} // namespace

TEST_F(LauncherOnX, RetitlesTheEditorAgainAfterEachCaptionAndEndsOncePassAfterItCloses)
{
    auto launcher = Launch();
    ASSERT_TRUE(launcher->Start());
    ASSERT_GT(reaper_.pid, 0);
    ASSERT_TRUE(RunUntil([&] { return Retitled(); }));
    EXPECT_FALSE(ended_);

    // A new poster: the editor sets its caption again, the next poll retitles it.
    const xcb_window_t window = EditorWindows()[0];
    kill(pid_t(reaper_.pid), SIGUSR1);
    ASSERT_TRUE(RunUntil([&] { return desk_.Word(window, "KORVA_CAPTIONS") == 2 && Retitled(); }));
    EXPECT_EQ(desk_.Get(window, "WM_NAME").bytes, kLauncherTitle.toUtf8());
    EXPECT_FALSE(ended_);

    kill(pid_t(reaper_.pid), SIGTERM);
    ASSERT_TRUE(WaitQuietly([&] { return EditorWindows().empty(); }));
    const int passes = launcher->Passes();
    ASSERT_TRUE(RunUntil([&] { return ended_; }));
    EXPECT_EQ(launcher->Passes(), passes + 1);
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(LauncherOnX, WaitsForAWindowThatShowsLate)
{
    const Environment late("STANDIN_DELAY_MS", "2000");
    auto launcher = Launch();
    ASSERT_TRUE(launcher->Start());
    ASSERT_TRUE(RunUntil([&] { return Retitled(); }));
    EXPECT_FALSE(ended_);
    kill(pid_t(reaper_.pid), SIGTERM);
    EXPECT_TRUE(RunUntil([&] { return ended_; }));
}

#ifdef KORVA_SARVIK
namespace {

constexpr int kFinishMs = int(std::chrono::milliseconds(test::kPatience).count());

QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no report)");
}

} // namespace

// The program itself, as an operator starts it in the editor's folder.
TEST_F(LauncherOnX, TheProgramRetitlesAndEndsWithTheEditor)
{
    QProcess sarvik;
    sarvik.setWorkingDirectory(folder_.Path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server_.Display()));
    const QString report = folder_.Path() + QStringLiteral("/report");
    environment.insert(QStringLiteral("STANDIN_REPORT"), report);
    sarvik.setProcessEnvironment(environment);
    sarvik.start(QStringLiteral(KORVA_SARVIK), {});
    ASSERT_TRUE(sarvik.waitForStarted());

    // Find the editor by its new title.
    xcb_window_t editor = 0;
    ASSERT_TRUE(WaitQuietly([&] {
        for (const TopLevelWindow& w : windows_.TopLevelWindows()) {
            if (w.visible && desk_.Title(w.handle) == kLauncherTitle) {
                editor = w.handle;
                reaper_.pid = desk_.Word(editor, "_NET_WM_PID");
            }
        }
        return editor != 0;
    }));
    EXPECT_EQ(sarvik.state(), QProcess::Running);
    kill(pid_t(reaper_.pid), SIGTERM);
    ASSERT_TRUE(sarvik.waitForFinished(kFinishMs));
    EXPECT_EQ(sarvik.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sarvik.exitCode(), 0);
    EXPECT_EQ(ReadAll(report), "QT_QPA_PLATFORM=xcb\n");
}

TEST(Sarvik, WithoutADisplayItEndsWithTheEditor)
{
    // The stand-in finds no X server and ends at once.
    StandInFolder folder;
    const QString report = folder.Path() + QStringLiteral("/report");
    QProcess sarvik;
    sarvik.setWorkingDirectory(folder.Path());
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("STANDIN_REPORT"), report);
    sarvik.setProcessEnvironment(environment);
    sarvik.start(QStringLiteral(KORVA_SARVIK), {});
    ASSERT_TRUE(sarvik.waitForFinished(kFinishMs));
    EXPECT_EQ(sarvik.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sarvik.exitCode(), 0);
    // The launcher's own stand-in platform is not handed on.
    EXPECT_EQ(ReadAll(report), "QT_QPA_PLATFORM=(unset)\n");
}

TEST(Sarvik, WithoutTheEditorFileItSaysSoOnceAndEnds)
{
    QTemporaryDir empty;
    QProcess sarvik;
    sarvik.setWorkingDirectory(empty.path());
    sarvik.setProcessEnvironment(WithoutDisplay());
    sarvik.start(QStringLiteral(KORVA_SARVIK), {});
    ASSERT_TRUE(sarvik.waitForFinished(kFinishMs));
    EXPECT_EQ(sarvik.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sarvik.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(sarvik.readAllStandardError());
    EXPECT_EQ(said.count(QStringLiteral("打开qorn.bin文件失败!")), 1) << said.toStdString();
}
#endif
