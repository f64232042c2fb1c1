// A user's file is opened only when it is a regular file, judged on the handle that
// is then read: a pipe, a socket, a folder or a device in its place is refused at
// once, never waited on, and no descriptor is left open.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/regularfile.h"
#include "support/nonregularfiles.h"

namespace korva {
namespace {

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

TEST(RegularFile, OnlyARegularFileIsOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    {
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(plain, link));
    for (const QString& path : {plain, link}) {
        QFile file(path);
        ASSERT_TRUE(OpenRegularFileToRead(file)) << path.toStdString();
        EXPECT_EQ(file.size(), 3);
        EXPECT_EQ(file.readAll(), QByteArray("abc"));
    }

    const int before = OpenDescriptors();
    {
        test::SpecialFiles special(QStringLiteral("picture.gif"));
        std::vector<test::SpecialFiles::Entry> refused = special.Entries();
        refused.push_back({"a missing file", dir.filePath(QStringLiteral("missing.gif"))});
        refused.push_back({"no name", QString()});
        for (const auto& entry : refused) {
            SCOPED_TRACE(entry.what);
            QFile file(entry.path);
            EXPECT_FALSE(OpenRegularFileToRead(file));
            EXPECT_FALSE(file.isOpen());
        }
        EXPECT_EQ(special.Released(), 0);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

} // namespace
} // namespace korva
