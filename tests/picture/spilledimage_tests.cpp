// A large page image an open reads waits in the private item folder. A write there
// that fails part way (the temporary folder full) loses nothing: the image is held in
// memory instead and the file opens whole, never as a damaged one.
#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

// Writes of this process past `bytes` of a file fail (EFBIG), for the scope's life:
// the write into the item folder fails at a chosen byte, as a full folder fails it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        // Past the limit the write fails and the signal is not wanted.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Set() const { return set_; }

private:
    rlimit before_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool set_ = false;
};

TEST(SpilledImage, AWriteThatFailsPartWayLosesNoByte)
{
    // One picture page of 1024 x 1366 at 3 bytes a pixel: one byte past 4 MiB and
    // a little more, so its last piece of 4 MiB is a small one.
    Rig rig(1024, 1366);
    rig.AddPicture(QStringLiteral("图像1"), LedRed);
    ASSERT_EQ(rig.area->PictureItems.size(), 1u);
    constexpr qint64 chunk = qint64(4) << 20;
    const qint64 n = rig.area->PictureItems[0]->FileBytes.size() + 14;
    ASSERT_GT(n, chunk);
    ASSERT_LE(n - chunk, 16 * 1024);
    const QString path = rig.Save(QStringLiteral("large.ZQ"));
    const QByteArray saved = ReadAll(path);

    struct FailCase {
        const char* what;
        qint64 limit;
    };
    const FailCase cases[] = {
        {"at the first byte", 0},
        {"inside the first piece", chunk - 100},
        {"where the last piece starts", chunk},
        {"inside the last piece", chunk + 1000},
        {"not at all", n},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig other;
        bool opened = false;
        {
            const FileSizeLimit limit(rlim_t(c.limit));
            ASSERT_TRUE(limit.Set());
            opened = other.view->OpenProjectFrom(path);
        }
        EXPECT_TRUE(opened);
        // Nothing told but that the rig has no language files.
        for (const auto& shown : other.dialogs.shown)
            if (shown.text != UiTexts().Text(579))
                ADD_FAILURE() << shown.text.toStdString();
        // Every byte kept: saved again (the header names the file), the file is the same.
        ASSERT_TRUE(other.view->SaveProjectTo(path));
        EXPECT_TRUE(ReadAll(path) == saved);
        WriteFile(path, saved);
    }
}

// Smaller images wait packed one after another in one file: a write there that fails
// (before the first, inside the second, never) keeps every byte too.
TEST(SpilledImage, APackedWriteThatFailsPartWayLosesNoByte)
{
    // Pictures and text pages of 256 x 128: images of some 96 KiB each.
    Rig rig(256, 128);
    rig.AddPicture(QStringLiteral("图像1"), LedRed);
    rig.AddPicture(QStringLiteral("图像2"), LedGreen);
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << QStringLiteral("line %1").arg(i);
    rig.AddText(QStringLiteral("文本1"), lines, 96);
    ASSERT_GT(rig.area->TextItems[0]->Pages.Count(), 2u);
    const qint64 image = rig.area->PictureItems[0]->FileBytes.size() + 14;
    ASSERT_GT(image, 64 * 1024);
    ASSERT_LT(image, 1 << 20);
    const QString path = rig.Save(QStringLiteral("small.ZQ"));
    const QByteArray saved = ReadAll(path);

    struct FailCase {
        const char* what;
        qint64 limit;
    };
    const FailCase cases[] = {
        {"at the first byte", 0},
        {"inside the second image", image + image / 2},
        {"not at all", qint64(saved.size()) * 2},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig other;
        bool opened = false;
        {
            const FileSizeLimit limit(rlim_t(c.limit));
            ASSERT_TRUE(limit.Set());
            opened = other.view->OpenProjectFrom(path);
        }
        EXPECT_TRUE(opened);
        for (const auto& shown : other.dialogs.shown)
            if (shown.text != UiTexts().Text(579))
                ADD_FAILURE() << shown.text.toStdString();
        ASSERT_TRUE(other.view->SaveProjectTo(path));
        EXPECT_TRUE(ReadAll(path) == saved);
        WriteFile(path, saved);
    }
}

} // namespace
} // namespace korva
