// The program itself, started in a temporary folder of its own: a signal that asks it
// to end removes its item folder, and a start removes the folders of runs that are gone.
#include <csignal>
#include <sys/file.h>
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

#include "platform/quitsignals.h"
#include "shell/ui/openprogresswindow.h"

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

} // namespace
