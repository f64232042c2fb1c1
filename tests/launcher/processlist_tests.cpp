// The process list over /proc, and over folders laid out like it.
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <unistd.h>

#include "launcher_test_util.h"
#include "platform/processlist.h"

using namespace korva;

// Only digit-only folder names count: "self", "net" and "4x" are not numbers, "0012" has a leading
// zero and the long one does not fit a pid. A pid counts as running only when its exe entry is a
// readable link, so 22 with no link and 303 with a plain file do not, nor 404, 0 or -1.
TEST(ProcessList, OnlyProcessFoldersCountAndOnlyReadableLinksGiveAnExecutable)
{
    test::ProcFolder proc;
    proc.Add(1);
    proc.Add(22, false);
    proc.Add(303, false);
    QFile exe(proc.Root() + QStringLiteral("/303/exe")); // a file, not a link
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    for (const char* other : {"self", "0012", "4x", "99999999999999999999999", "net"})
        QDir(proc.Root()).mkdir(QString::fromLatin1(other));

    const ProcessList list(proc.Root());
    // Unreadable processes are still listed; only the exe check rejects them.
    EXPECT_EQ(list.Ids(), (std::vector<qint64>{1, 22, 303}));
    EXPECT_EQ(list.Executable(1), QStringLiteral("/opt/editor/qorn.bin"));
    for (const qint64 pid : {22, 303, 404, 0, -1})
        EXPECT_FALSE(list.Running(pid)) << pid;
}

// 1500 folders, every odd one with no exe link; all are listed, and the first and last ids show
// the list is complete and ascending.
TEST(ProcessList, ListsEveryProcessHoweverMany)
{
    test::ProcFolder proc;
    for (qint64 pid = 1; pid <= 1500; ++pid)
        proc.Add(pid, pid % 2 == 0);
    const std::vector<qint64> ids = ProcessList(proc.Root()).Ids();
    ASSERT_EQ(ids.size(), 1500u);
    EXPECT_EQ(ids.front(), 1);
    EXPECT_EQ(ids.back(), 1500);
}

TEST(ProcessList, SeesThisProcess)
{
    // The default list reads the real /proc, where this test's own process must appear with the
    // same executable as /proc/self/exe.
    const ProcessList list;
    const std::vector<qint64> ids = list.Ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), qint64(getpid())), ids.end());
    EXPECT_EQ(list.Executable(getpid()), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(ProcessList(QStringLiteral("/no/such/folder")).Ids().empty());
}
