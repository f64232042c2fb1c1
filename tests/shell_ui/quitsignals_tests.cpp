// The program itself, started in a temporary folder of its own: a signal that asks it
// to end removes its item folder, and a start removes the folders of runs that are gone.
#include <csignal>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QStringList ItemFoldersOf(const QDir& temp, qint64 pid)
{
    return temp.entryList({QStringLiteral("korva-items-%1-*").arg(pid)}, QDir::AllEntries | QDir::System);
}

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
        // Another user's folder is not this run's to remove.
        const QString others = QStringLiteral("korva-items-%1-Mn78Op").arg(gone);
        const bool asRoot = ::geteuid() == 0;
        if (asRoot) {
            ASSERT_TRUE(MakeFolder(tmp, others));
            ASSERT_EQ(::chown(QFile::encodeName(tmp.filePath(others)).constData(), 65534, 65534), 0);
        }

        QProcess korva;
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
        if (asRoot) {
            EXPECT_TRUE(QFileInfo(tmp.filePath(others)).isDir());
        }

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
}

} // namespace
