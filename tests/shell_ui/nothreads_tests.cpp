// The program where the system gives no thread. In this process every thread start,
// Qt's own included, is refused on demand (support/systemthreads.cpp): the main window
// opens, edits, saves and decodes an animation, drawing all the while, as the program
// does once its start has made Qt's drawing threads. The programs themselves are
// started with their thread starts refused (a library loaded before theirs) and under
// an address-space limit: they end with a word, never a hang or a crash.
#include <algorithm>
#include <csignal>
#include <memory>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "canvas/korvaview.h"
#include "content/areakind.h"
#include "content/picture/flashcrol.h"
#include "content/picture/photocaptioncrol.h"
#include "content/picture/photocrol.h"
#include "picture/flashpaths.h"
#include "picture/flashtestkit.h"
#include "platform/messages.h"
#include "platform/qtthreads.h"
#include "shell/openprogress.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "support/sanitized.h"
#include "support/scripteddialogs.h"
#include "support/systemthreads.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// A hang fails the program rather than holding the run.
struct NoThreadsHangAlarm {
    NoThreadsHangAlarm() { alarm(300); }
    ~NoThreadsHangAlarm() { alarm(0); }
};

class NoThreadsInTheWindow : public ::testing::Test {
protected:
    // As the programs' start does.
    static void SetUpTestSuite() { ASSERT_TRUE(StartQtThreads()); }

    void SetUp() override
    {
        ResetTexts();
        CPhotoCrol::SetLoadWait([](int) {});
        QDir(folder.Path()).mkpath(QStringLiteral("gif"));
        // Frames large enough for Qt to cut their drawing into parts.
        flashkit::WriteGifFile(QDir(folder.Path()).filePath(QStringLiteral("gif/tel.gif")),
                               flashkit::Columns(3, 640, 480));
        path = Project();
    }
    // The main window made and shown: with every start refused from here on, its first
    // drawing too finds only the threads the start made.
    void Show()
    {
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        options.dialogs = &dialogs;
        ASSERT_TRUE(app.InitInstance(options));
        view = app.View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Frame()));
    }
    void TearDown() override { ResetTexts(); }

    // A screen of 1024 x 512 with a picture-text area of captions over most of it.
    QString Project()
    {
        ScriptedDialogs quiet;
        CKORVAView source(&quiet, nullptr);
        source.SetProgramFolder(folder.Path());
        source.LedParameters.LedWidth = 1024;
        source.LedParameters.LedHeight = 512;
        source.OnAddProgram();
        auto* area = dynamic_cast<CPhotoCrol*>(source.AddAreaOfKind(KindPhoto));
        area->Width = 960;
        area->Height = 480;
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_unique<CPhotocaptionCrol>();
            item->ItemName = QStringLiteral("字幕%1").arg(i);
            area->PlayOrder.append(item->ItemName);
            area->CaptionItems.push_back(std::move(item));
        }
        const QString path = QDir(folder.Path()).filePath(QStringLiteral("large.ZQ"));
        EXPECT_TRUE(source.SaveProjectTo(path));
        return path;
    }

    // The whole window drawn now, the canvas with it.
    void DrawTheWindow()
    {
        app.Frame()->repaint();
        QCoreApplication::processEvents();
    }

    QStringList Said() const
    {
        QStringList said;
        for (const auto& shown : dialogs.shown)
            said << shown.text;
        return said;
    }

    ProgramFolder folder;
    QString path;
    ScriptedDialogs dialogs;
    CKORVAApp app;
    CKORVAView* view = nullptr;
};

TEST_F(NoThreadsInTheWindow, AnOpenAnEditASaveAndAnAnimationAreDoneAndDrawn)
{
    const NoThreadsHangAlarm alarmed;
    const test::NoSystemThreads none;
    Show();

    ASSERT_TRUE(view->OpenProjectFrom(path));
    DrawTheWindow();
    auto* area = dynamic_cast<CPhotoCrol*>(view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->CaptionItems.size(), 3u);

    std::unique_ptr<CControlWindow> copy = AreaKindOf(KindPhoto)->clone(*area);
    copy->Height = 400;
    sendMessage(view, UM_PHOTOPRO, WPARAM(2729), toLParam(copy.get()));
    DrawTheWindow();
    EXPECT_EQ(area->Height, 400);

    const QString saved = QDir(folder.Path()).filePath(QStringLiteral("saved.ZQ"));
    EXPECT_TRUE(view->SaveProjectTo(saved));
    DrawTheWindow();

    auto* flash = dynamic_cast<CFlashCrol*>(view->AddAreaOfKind(KindFlash));
    ASSERT_NE(flash, nullptr);
    DrawTheWindow();
    EXPECT_EQ(flash->FrameCount(), 3);

    EXPECT_GT(test::SystemThreadsRefused(), 0) << "the work asked for no thread";
    EXPECT_EQ(Said(), QStringList{UiTexts().Text(534)}); // the save's "saved"
    ASSERT_TRUE(view->OpenProjectFrom(saved));
    EXPECT_EQ(dynamic_cast<CPhotoCrol*>(view->AreaSlot(KindPhoto).At(0))->Height, 400);
}

#if defined(KORVA_PROGRAM) && defined(QORN_PROGRAM) && defined(REFUSE_THREADS_LIBRARY) && !defined(KORVA_TEST_SANITIZED)
#define NOTHREADS_PROGRAMS 1
#endif

#ifdef NOTHREADS_PROGRAMS
// How a program run ended: by itself (its exit code and what it wrote), or killed as
// hung. One still running after its start has started: it is ended by SIGTERM, as a
// log-out ends it.
struct ProgramRun {
    bool ended = false;
    bool started = false;
    bool answering = false; // started, its window's thread waiting for events
    bool crashed = false;
    int code = -1;
    QString said;
};

// Whether the program's window thread waits for events (in poll), sampled for a
// while: a thread held for good waits on a lock (a futex) at every look.
bool WaitsForEvents(qint64 pid)
{
    for (int look = 0; look < 40; ++look) {
        QFile wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
        if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().contains("poll"))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// `refuse`: "all" or the number of the one start refused, empty for none; `limitMiB`:
// the address-space limit, 0 for none.
ProgramRun RunProgram(const QString& program, const QString& refuse, int limitMiB)
{
    static const QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.remove(QStringLiteral("LC_ALL"));
    env.remove(QStringLiteral("LANGUAGE"));
    if (!refuse.isEmpty()) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(REFUSE_THREADS_LIBRARY));
        env.insert(QStringLiteral("KORVA_TEST_REFUSE_THREADS"), refuse);
    }
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    if (limitMiB > 0)
        p.setChildProcessModifier([limitMiB] {
            const rlimit cap{rlim_t(limitMiB) << 20, rlim_t(limitMiB) << 20};
            setrlimit(RLIMIT_AS, &cap);
        });
    p.start(program, {});
    ProgramRun run;
    if (!p.waitForStarted(30000))
        return run;
    // A program that starts runs until told to end.
    if (!p.waitForFinished(6000)) {
        run.started = true;
        run.answering = WaitsForEvents(p.processId());
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return run;
        }
    }
    run.ended = true;
    run.crashed = p.exitStatus() == QProcess::CrashExit;
    run.code = p.exitCode();
    run.said = QString::fromUtf8(p.readAllStandardError());
    return run;
}

struct ProgramCase {
    const char* name;
    QString path;
    QString word;             // how it says it cannot start, in the language of its start
    std::vector<int> tooTight; // address-space limits it cannot start under (MiB)
};

// The poster editor needs less than the editor; neither ends on a quit signal the same
// way (qorn takes its default action).
std::vector<ProgramCase> Programs()
{
    return {{"korva", QStringLiteral(KORVA_PROGRAM), QStringLiteral("KORVA: Out of system resources\n"),
             {100, 120, 150}},
            {"qorn", QStringLiteral(QORN_PROGRAM), QStringLiteral("qorn: 系统资源不足\n"), {90, 100}}};
}

// A run ended by the word, or one that started and was told to end.
void ExpectWordOrStarted(const ProgramCase& c, const ProgramRun& run)
{
    ASSERT_TRUE(run.ended) << "hung";
    if (run.started) {
        EXPECT_TRUE(run.answering) << "held for good";
        return;
    }
    EXPECT_FALSE(run.crashed) << run.said.toStdString();
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.said.endsWith(c.word)) << run.said.toStdString();
}

// No thread to be had at all: the start says so and ends, before any window.
TEST(NoThreadsPrograms, WithEveryThreadStartRefusedTheyEndWithAWord)
{
    for (const ProgramCase& c : Programs()) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunProgram(c.path, QStringLiteral("all"), 0);
        EXPECT_FALSE(run.started);
        ExpectWordOrStarted(c, run);
    }
}

// One start refused, each of the first ones in turn (Qt's D-Bus and drawing threads
// among them, and the program's own): a start refused there ends with the word, one
// refused later is done without; never a hang or a crash.
TEST(NoThreadsPrograms, WithOneThreadStartRefusedTheyGoOnOrEndWithAWord)
{
    for (const ProgramCase& c : Programs()) {
        for (int nth = 1; nth <= 8; ++nth) {
            SCOPED_TRACE(testing::Message() << c.name << ", start " << nth << " refused");
            ExpectWordOrStarted(c, RunProgram(c.path, QString::number(nth), 0));
        }
    }
}

// Too little address space to start: the word, no crash; with enough, the program
// runs until it is ended.
TEST(NoThreadsPrograms, UnderAnAddressLimitTheyStartOrEndWithAWord)
{
    for (const ProgramCase& c : Programs()) {
        for (const int limit : c.tooTight) {
            SCOPED_TRACE(testing::Message() << c.name << " under " << limit << " MiB");
            const ProgramRun run = RunProgram(c.path, QString(), limit);
            EXPECT_FALSE(run.started);
            ExpectWordOrStarted(c, run);
        }
        SCOPED_TRACE(testing::Message() << c.name << " under 600 MiB");
        const ProgramRun run = RunProgram(c.path, QString(), 600);
        EXPECT_TRUE(run.ended && run.started && run.answering) << run.said.toStdString();
    }
}
#endif

} // namespace
