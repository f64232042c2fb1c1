// The program itself, started in a temporary folder of its own: a signal that asks it
// to end removes its item folder, and a start removes the folders of runs that are gone.
// A signal ends work under way as Cancel does, but a save only once it is whole.
#include <algorithm>
#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "content/table/griddata.h"
#include "content/table/tablefile.h"
#include "picture/phototestkit.h"
#include "platform/quitsignals.h"
#include "shell/ui/openprogresswindow.h"
#include "support/busyscope.h"
#include "support/workgate.h"
#include "texts/messageslots.h"

namespace {

QStringList ItemFoldersOf(const QDir& temp, qint64 pid)
{
    return temp.entryList({QStringLiteral("korva-items-%1-*").arg(pid)}, QDir::AllEntries | QDir::System);
}

#ifdef KORVA_PROGRAM
// Sends the signal: korva ends normally and takes its item folder with it.
void ExpectEndsCleanlyOn(QProcess& korva, qint64 pid, int signal, const QDir& tmp)
{
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), signal), 0);
    const bool ended = korva.waitForFinished(30000);
    if (!ended) {
        korva.kill();
        korva.waitForFinished();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(korva.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(korva.exitCode(), 0);
    EXPECT_TRUE(ItemFoldersOf(tmp, pid).isEmpty());
}
#endif

// The pid of a process that has ended.
qint64 GonePid()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    if (!p.waitForStarted())
        return -1;
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

bool MakeFolder(const QDir& temp, const QString& name, const char* file = "rich text")
{
    if (!temp.mkdir(name))
        return false;
    QFile f(temp.filePath(name + QStringLiteral("/item.rtf")));
    return f.open(QIODevice::WriteOnly) && f.write(file) > 0;
}

#ifdef KORVA_PROGRAM
// Starts the program with its temporary folder, home and settings under `temp`.
void StartKorva(QProcess& korva, const QDir& temp, const QDir& tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.insert(QStringLiteral("HOME"), temp.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), temp.filePath(QStringLiteral("data")));
    // Under the address checker, what the program holds at exit is the checker's
    // concern in its own tests; here only how it ends counts.
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    korva.setProcessEnvironment(env);
    korva.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    korva.setStandardOutputFile(QProcess::nullDevice());
    korva.start(QStringLiteral(KORVA_PROGRAM), {});
}
#endif

// The signals a process ignores, from its status.
bool Ignores(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

TEST(KorvaProcess, EndsBySignalWithoutLeavingItsItemFolder)
{
#ifndef KORVA_PROGRAM
    GTEST_SKIP() << "the program is not built here";
#else
    const std::pair<int, const char*> cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (const auto& [signal, signalName] : cases) {
        SCOPED_TRACE(signalName);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QDir temp(home.path());
        ASSERT_TRUE(temp.mkdir(QStringLiteral("tmp")));
        const QDir tmp(temp.filePath(QStringLiteral("tmp")));

        // Left by runs that are gone, by a live one, and a link under such a name.
        const qint64 gone = GonePid();
        ASSERT_GT(gone, 0);
        const QString stale = QStringLiteral("korva-items-%1-Ab12Cd").arg(gone);
        const QString live = QStringLiteral("korva-items-%1-Ef34Gh").arg(::getpid());
        const QString link = QStringLiteral("korva-items-%1-Ij56Kl").arg(gone);
        ASSERT_TRUE(MakeFolder(tmp, stale));
        ASSERT_TRUE(MakeFolder(tmp, live));
        ASSERT_TRUE(MakeFolder(temp, QStringLiteral("outside"), "kept"));
        ASSERT_TRUE(QFile::link(temp.filePath(QStringLiteral("outside")), tmp.filePath(link)));
        // Staging folders of starts killed before their folder got its name, and of one
        // under way (this process, holding its lock).
        const QString staleStaging = QStringLiteral("korva-new-%1-Qr90St").arg(gone);
        const QString liveStaging = QStringLiteral("korva-new-%1-Uv12Wx").arg(::getpid());
        ASSERT_TRUE(MakeFolder(tmp, staleStaging) && MakeFolder(tmp, liveStaging));
        QFile staleLock(tmp.filePath(staleStaging + QStringLiteral("/.korva-lock")));
        QFile liveLock(tmp.filePath(liveStaging + QStringLiteral("/.korva-lock")));
        ASSERT_TRUE(staleLock.open(QIODevice::WriteOnly) && liveLock.open(QIODevice::WriteOnly));
        staleLock.close();
        ASSERT_EQ(::flock(liveLock.handle(), LOCK_EX | LOCK_NB), 0);
        // Another user's folder is not this run's to remove.
        const QString others = QStringLiteral("korva-items-%1-Mn78Op").arg(gone);
        const bool asRoot = ::geteuid() == 0;
        if (asRoot) {
            ASSERT_TRUE(MakeFolder(tmp, others));
            ASSERT_EQ(::chown(QFile::encodeName(tmp.filePath(others)).constData(), 65534, 65534), 0);
        }

        QProcess korva;
        StartKorva(korva, temp, tmp);
        ASSERT_TRUE(korva.waitForStarted());
        const qint64 pid = korva.processId();

        // Its own folder shows that the start is done.
        QElapsedTimer waited;
        waited.start();
        while (ItemFoldersOf(tmp, pid).isEmpty() && korva.state() == QProcess::Running && waited.elapsed() < 30000)
            QThread::msleep(50);
        EXPECT_EQ(ItemFoldersOf(tmp, pid).size(), 1);
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(stale)));
        EXPECT_TRUE(QFileInfo(tmp.filePath(live)).isDir());
        EXPECT_TRUE(QFileInfo(tmp.filePath(link)).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(temp.filePath(QStringLiteral("outside/item.rtf"))));
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(staleStaging)));
        EXPECT_TRUE(QFileInfo::exists(tmp.filePath(liveStaging + QStringLiteral("/item.rtf"))));
        if (asRoot) {
            EXPECT_TRUE(QFileInfo(tmp.filePath(others)).isDir());
        }

        ExpectEndsCleanlyOn(korva, pid, signal, tmp);
    }
#endif
}

extern "C" void MarkSignal(int) {}

struct sigaction ActionOf(int signal)
{
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action;
}

void SetHandler(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// As under "nohup": a signal ignored before the handler comes stays ignored, and each
// signal gets back what it had when the handler goes.
TEST(QuitSignals, AnIgnoredSignalStaysIgnoredAndEachGetsItsActionBack)
{
    const int quitSignals[] = {SIGTERM, SIGINT, SIGHUP};
    struct sigaction saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = ActionOf(quitSignals[i]);
    SetHandler(SIGTERM, SIG_DFL);
    SetHandler(SIGINT, MarkSignal);
    SetHandler(SIGHUP, SIG_IGN);
    {
        korva::QuitSignals quit;
        ASSERT_TRUE(quit.Installed());
        const auto handler = ActionOf(SIGTERM).sa_handler;
        EXPECT_NE(handler, SIG_DFL);
        EXPECT_EQ(ActionOf(SIGINT).sa_handler, handler);
        EXPECT_EQ(ActionOf(SIGHUP).sa_handler, SIG_IGN);
    }
    EXPECT_EQ(ActionOf(SIGTERM).sa_handler, SIG_DFL);
    EXPECT_EQ(ActionOf(SIGINT).sa_handler, &MarkSignal);
    EXPECT_EQ(ActionOf(SIGHUP).sa_handler, SIG_IGN);
    for (int i = 0; i < 3; ++i)
        ::sigaction(quitSignals[i], &saved[i], nullptr);
}


// A quit signal during an open ends the open as Cancel does, at its next look, not
// once the open has read its slow disk to the end; the next program's run starts
// with no quit asked.
TEST(QuitSignals, ASignalEndsWorkUnderWayAsCancelDoes)
{
    QWidget owner;
    {
        korva::QuitSignals quit;
        ASSERT_TRUE(quit.Installed());
        korva::OpenProgressWindow progress(&owner, 0);
        progress.Begin(QStringLiteral("a.ZQ"));
        EXPECT_TRUE(progress.Report(1));
        EXPECT_TRUE(progress.Wait(1));
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_TRUE(korva::QuitAsked());
        EXPECT_FALSE(progress.Report(2));
        EXPECT_FALSE(progress.Wait(1));
        progress.End();
    }
    EXPECT_FALSE(korva::QuitAsked());
    // The quit the signal asked of the application is taken back for the tests after.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// "nohup korva": the hang-up its terminal sends does not end it; a kill still does.
TEST(KorvaProcess, StartedWithHangUpIgnoredOutlivesItsTerminal)
{
#ifndef KORVA_PROGRAM
    GTEST_SKIP() << "the program is not built here";
#else
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QDir temp(home.path());
    ASSERT_TRUE(temp.mkdir(QStringLiteral("tmp")));
    const QDir tmp(temp.filePath(QStringLiteral("tmp")));

    // The child takes the ignore over from this process, as from nohup.
    const struct sigaction saved = ActionOf(SIGHUP);
    SetHandler(SIGHUP, SIG_IGN);
    QProcess korva;
    StartKorva(korva, temp, tmp);
    const bool started = korva.waitForStarted();
    ::sigaction(SIGHUP, &saved, nullptr);
    ASSERT_TRUE(started);
    const qint64 pid = korva.processId();

    QElapsedTimer waited;
    waited.start();
    while (ItemFoldersOf(tmp, pid).isEmpty() && korva.state() == QProcess::Running && waited.elapsed() < 30000)
        QThread::msleep(50);
    ASSERT_EQ(ItemFoldersOf(tmp, pid).size(), 1);
    EXPECT_TRUE(Ignores(pid, SIGHUP));
    EXPECT_FALSE(Ignores(pid, SIGTERM));
    // An ignored signal is dropped as it is sent; the kill after it ends the program.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGHUP), 0);

    ExpectEndsCleanlyOn(korva, pid, SIGTERM, tmp);
#endif
}

// False once the application has been asked to end: a loop then no longer runs.
bool ProgramRunning()
{
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
    return probe.exec() == 1;
}

// The exit a quit signal asked of the application, taken back for the tests after.
void TakeBackTheExit()
{
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// The program's busy window, with what the test does at each of its looks (a quit
// signal sent, a gate let go) before the window's own.
struct LookingWindow : korva::OpenProgress {
    explicit LookingWindow(QWidget* owner) : window(owner, 0) {}
    void Begin(const QString& text) override { window.Begin(text); }
    void BeginWork(const QString& text) override { window.BeginWork(text); }
    bool Report(int percent) override
    {
        ++reports;
        Look();
        return window.Report(percent);
    }
    bool Wait(int ms) override
    {
        Look();
        return window.Wait(ms);
    }
    bool WaitUntil(int ms, const std::function<bool()>& ended) override
    {
        Look();
        return window.WaitUntil(ms, ended);
    }
    void End() override { window.End(); }
    void Look()
    {
        if (look)
            look();
    }

    korva::OpenProgressWindow window;
    std::function<void()> look;
    int reports = 0;
};

// Boxes as the program's are shown: in an event loop, where a quit signal that came
// is taken. Each notes whether the program was still running once it had been.
struct LoopingDialogs : korva::ScriptedDialogs {
    int MessageBox(const QString& text, const QString& caption, int buttons, int icon) override
    {
        QCoreApplication::processEvents();
        runningAtBox.push_back(ProgramRunning());
        return ScriptedDialogs::MessageBox(text, caption, buttons, icon);
    }
    std::vector<bool> runningAtBox;
};

// A quit signal (log-out, shutdown) that comes while a save the user asked for is
// written, draws a picture left at another size, or flushes the file ends the program
// only once the file is whole: through Save, Save As and the "save changes?" of a
// close, of New and of Open. Nothing more is said; the program ends.
TEST(QuitSignals, ASaveUnderWayEndsWholeBeforeTheProgramEnds)
{
    using namespace korva;
    enum class Entry { Save, SaveAs, Close, New, Open };
    enum class Moment { Writing, Drawing, Flush };
    struct Case {
        const char* what;
        Entry entry;
        Moment moment;
    };
    const Case cases[] = {
        {"Save, while the file is written", Entry::Save, Moment::Writing},
        {"Save, while a picture is drawn", Entry::Save, Moment::Drawing},
        {"Save, at the flush", Entry::Save, Moment::Flush},
        {"Save As", Entry::SaveAs, Moment::Writing},
        {"save changes at a close", Entry::Close, Moment::Drawing},
        {"save changes at New", Entry::New, Moment::Writing},
        {"save changes at Open", Entry::Open, Moment::Drawing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pictures of 512 x 256 (their pages 1.5 MB in the file), two left at their
        // old size for the save to draw.
        phototest::Rig rig(256, 128);
        rig.view->LedParameters.LedWidth = 1024;
        rig.view->LedParameters.LedHeight = 512;
        rig.AddPicture(QStringLiteral("图像1"), LedRed);
        rig.AddPicture(QStringLiteral("图像2"), LedGreen);
        rig.AddPicture(QStringLiteral("图像3"), LedYellow);
        rig.Send(2728, [](CPhotoCrol& a) { a.Width = 512; });
        rig.Send(2729, [](CPhotoCrol& a) { a.Height = 256; });
        const QString path = rig.Save(QStringLiteral("a.ZQ"));
        const QByteArray whole = phototest::ReadAll(path);
        const QString other = phototest::WriteFile(QDir(rig.folder.path()).filePath(QStringLiteral("b.ZQ")), whole);
        phototest::WriteFile(path, "what the file held");

        LoopingDialogs dialogs;
        rig.view->SetDialogs(&dialogs);
        rig.view->ProjectPath = path;
        rig.view->Modified = true;
        QWidget owner;
        LookingWindow window(&owner);
        const test::BusyScope busy(&window);
        const QString held = c.moment == Moment::Flush ? QStringLiteral("save a.ZQ") : rig.area->Name;
        test::WorkGate gate([&held](const QString& what) { return what == held; });
        QuitSignals quit;
        ASSERT_TRUE(quit.Installed());
        bool sent = false;
        window.look = [&] {
            const bool now = c.moment == Moment::Writing ? window.reports > 0 : gate.Waiting() > 0;
            if (now && !sent) {
                sent = true;
                ::raise(SIGTERM);
            }
            if (gate.Waiting() > 0)
                gate.Let();
        };
        switch (c.entry) {
        case Entry::Save:
            dialogs.answers = {IDYES}; // replace the file
            rig.view->OnFileSave();
            break;
        case Entry::SaveAs:
            dialogs.fileAnswers = {path};
            rig.view->OnFileSaveAs();
            break;
        case Entry::Close:
            dialogs.answers = {IDYES, IDYES};
            rig.view->OnCloseApp();
            break;
        case Entry::New:
            dialogs.answers = {IDYES, IDYES};
            rig.view->OnFileNew();
            break;
        case Entry::Open:
            dialogs.answers = {IDYES, IDYES};
            dialogs.fileAnswers = {other};
            rig.view->OnFileOpen();
            break;
        }
        EXPECT_TRUE(sent);
        EXPECT_EQ(phototest::ReadAll(path), whole);
        if (c.entry != Entry::New && c.entry != Entry::Open) {
            EXPECT_FALSE(rig.view->Modified);
        }
        for (const auto& box : dialogs.shown)
            EXPECT_NE(box.text, UiTexts().Text(534));
        EXPECT_FALSE(ProgramRunning());
        rig.view->SetDialogs(&rig.dialogs);
        TakeBackTheExit();
    }
}

// A save that fails after a quit signal came still says so, while the program runs,
// and the program ends once it has: the project file, a table file. The old file
// stays.
TEST(QuitSignals, ASaveThatFailsMeanwhileIsToldBeforeTheProgramEnds)
{
    using namespace korva;
    {
        SCOPED_TRACE("the project");
        phototest::Rig rig(256, 128);
        rig.view->LedParameters.LedWidth = 1024;
        rig.view->LedParameters.LedHeight = 512;
        rig.AddPicture(QStringLiteral("图像1"), LedRed);
        rig.Send(2728, [](CPhotoCrol& a) { a.Width = 1024; });
        rig.Send(2729, [](CPhotoCrol& a) { a.Height = 512; });
        const QString path = phototest::WriteFile(QDir(rig.folder.path()).filePath(QStringLiteral("a.ZQ")), "kept");
        LoopingDialogs dialogs;
        rig.view->SetDialogs(&dialogs);
        rig.view->Modified = true;
        QWidget owner;
        LookingWindow window(&owner);
        const test::BusyScope busy(&window);
        QuitSignals quit;
        bool sent = false;
        window.look = [&] {
            if (window.reports > 0 && !sent) {
                sent = true;
                ::raise(SIGTERM);
            }
        };
        // The file may not pass 1.5 MB: the write of its 2 MB page fails past the
        // signal, which comes once the first of it is out.
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        rlimit limit = before;
        limit.rlim_cur = std::min<rlim_t>(3 << 19, before.rlim_max);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        const bool saved = rig.view->SaveProjectTo(path);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, previous);
        EXPECT_TRUE(sent);
        EXPECT_FALSE(saved);
        EXPECT_EQ(phototest::ReadAll(path), QByteArray("kept"));
        EXPECT_TRUE(rig.view->Modified);
        EXPECT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown.empty() ? QString() : dialogs.shown[0].text,
                  UiTexts().Format(msg::FileNotSaved, {path, UiTexts().Text(msg::WriteTooLarge)}));
        EXPECT_EQ(dialogs.runningAtBox, std::vector<bool>{true});
        EXPECT_FALSE(ProgramRunning());
        rig.view->SetDialogs(&rig.dialogs);
        TakeBackTheExit();
    }
    {
        SCOPED_TRACE("a table file");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("gone/t.tbe"));
        GridData grid;
        grid.SetRowCount(2);
        grid.SetColumnCount(2);
        LoopingDialogs dialogs;
        QuitSignals quit;
        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_FALSE(SaveTableFile(path, TableTitle{}, grid, &dialogs));
        EXPECT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.runningAtBox, std::vector<bool>{true});
        EXPECT_FALSE(ProgramRunning());
        TakeBackTheExit();
    }
}

} // namespace
