// An open reads one file: the large stored images it reads by offset after the
// records are refused when the file is no longer the one whose records were read, or
// when a stated length passes the largest picture; one whose header is not its page's
// opens as a small one does. A page that cannot be drawn keeps its image and says so, so a save
// never writes less than the file held.
#include <cstdio>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "platform/archive.h"
#include "platform/loadcontext.h"
#include "shell/openprogress.h"
#include "support/workgate.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

// Waits that answer: Wait runs the test's look.
struct LookingProgress : OpenProgress {
    std::function<void()> look;
    void Begin(const QString&) override {}
    bool Report(int) override { return true; }
    bool Wait(int) override
    {
        if (look)
            look();
        return true;
    }
    void End() override {}
};

QByteArray Le32(std::uint32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

// The stored image of a w x h page as a save writes it, from its length L on: L, then
// "BM", the file size L, two zero words, the pixel offset 54, the information
// header's size 40, the width and the height.
QByteArray PageImageStart(int w, int h)
{
    const std::uint32_t length = std::uint32_t(((24 * w + 31) / 32) * 4 * h + 54);
    return Le32(length) + "BM" + Le32(length) + Le32(0) + Le32(54) + Le32(40) + Le32(std::uint32_t(w)) +
           Le32(std::uint32_t(h));
}

// Where the only image of that page starts in a file's bytes (at its length L).
qsizetype OnlyImageAt(const QByteArray& file, int w, int h)
{
    const QByteArray start = PageImageStart(w, h);
    const qsizetype at = file.indexOf(start);
    EXPECT_GE(at, 0);
    EXPECT_EQ(file.indexOf(start, at + 1), -1);
    return at;
}

void WriteAt(const QString& path, qint64 at, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The file's modification time an hour back: any write after this shows in it.
void AgeFile(const QString& path)
{
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    const timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A project of one picture-text area of w x h holding a picture of one colour.
QString PictureProject(Rig& maker, int w, int h, ColorRef colour, const QString& name)
{
    maker.view->LedParameters.LedWidth = w;
    maker.view->LedParameters.LedHeight = h;
    maker.area->Width = w;
    maker.area->Height = h;
    maker.AddPicture(QStringLiteral("图像1"), colour);
    return maker.Save(name);
}

// The project open in the rig, saved and unmodified, that a refused open must leave.
struct OwnProject {
    explicit OwnProject(Rig& rig)
    {
        rig.AddText(QStringLiteral("文本1"), {QStringLiteral("own")});
        path = rig.Save(QStringLiteral("own.ZQ"));
        rig.view->ProjectPath = path;
        rig.view->Modified = false;
        areas = rig.view->AreasOf(rig.view->ProgramArray.At(0)->Key);
        rig.dialogs.shown.clear();
    }
    void ExpectBack(Rig& rig) const
    {
        EXPECT_EQ(rig.view->AreasOf(rig.view->ProgramArray.At(0)->Key), areas);
        EXPECT_EQ(rig.view->ProjectPath, path);
        EXPECT_FALSE(rig.view->Modified);
        EXPECT_EQ(rig.area->TextItems.size(), 1u);
    }
    QString path;
    std::vector<CControlWindow*> areas;
};

timespec ChangeTime(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_ctim;
}

// Waits until the clock that stamps change times has moved past the file's (a scratch
// file beside it, touched over and over, shows it): a change made afterwards shows in
// the file's change time, however soon it comes.
void LetChangeTimeMove(const QString& path)
{
    const timespec stamped = ChangeTime(path);
    const QByteArray scratch = QFile::encodeName(QFileInfo(path).dir().filePath(QStringLiteral("scratch")));
    QFile::remove(QString::fromLocal8Bit(scratch));
    WriteFile(QString::fromLocal8Bit(scratch), "x");
    for (;;) {
        ASSERT_EQ(::utimensat(AT_FDCWD, scratch.constData(), nullptr, 0), 0);
        struct stat st {};
        ASSERT_EQ(::stat(scratch.constData(), &st), 0);
        if (st.st_ctim.tv_sec != stamped.tv_sec || st.st_ctim.tv_nsec != stamped.tv_nsec)
            break;
    }
    QFile::remove(QString::fromLocal8Bit(scratch));
}

// Puts the modification time back to what it was before a write, over and over until
// the change time shows the write: only the change time then tells the file moved.
void PutModifiedTimeBack(const QString& path, const timespec& modified, const timespec& changedBefore)
{
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    for (;;) {
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        const timespec now = ChangeTime(path);
        if (now.tv_sec != changedBefore.tv_sec || now.tv_nsec != changedBefore.tv_nsec)
            return;
    }
}

// What happens to the file while the open reads the images its records passed over.
// Another project copied over it, bytes written into it (even with its modification
// time put back) or added at its end make a file that never was: refused, saying it
// changed while it was read, and the project open before stays. A touch, a new mode,
// a link, an attribute or another file renamed over it leave the bytes the open holds
// open as they were: the file opens as it was.
TEST(StoredImageOpen, AFileIsRefusedOnlyWhenItsBytesChangeWhileItsImagesAreRead)
{
    Rig green;
    const QString path = PictureProject(green, 1024, 512, LedGreen, QStringLiteral("a.ZQ"));
    Rig red;
    const QByteArray other = ReadAll(PictureProject(red, 1024, 512, LedRed, QStringLiteral("a.ZQ")));
    const QByteArray original = ReadAll(path);
    ASSERT_EQ(other.size(), original.size());
    ASSERT_NE(other, original);
    const qsizetype image = OnlyImageAt(original, 1024, 512);
    const QDir folder = QFileInfo(path).dir();
    const QByteArray pathBytes = QFile::encodeName(path);
    // The version string's first letter, read before the images.
    const qsizetype inRecords = original.indexOf("Version:");
    ASSERT_GT(inRecords, 0);

    struct Case {
        const char* what;
        bool opens;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another project of the same size copied over it", false,
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(file.write(other), other.size());
         }},
        {"bytes written into an image's pixels", false,
         [&] { WriteAt(path, image + 4 + 54 + 1000, QByteArray(64, '\x5a')); }},
        {"a byte of the records read already written, the modification time put back", false,
         [&] {
             struct stat st {};
             ASSERT_EQ(::stat(pathBytes.constData(), &st), 0);
             WriteAt(path, inRecords, "v");
             PutModifiedTimeBack(path, st.st_mtim, st.st_ctim);
         }},
        {"bytes added at its end", false,
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write(QByteArray(16, '\0')), 16);
         }},
        // Its images then read short: told as the change, not as a failed read.
        {"cut short in its image", false, [&] { ASSERT_TRUE(QFile::resize(path, image + 4 + 54 + 1000)); }},
        {"another project being copied over it, half written", false,
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(file.write(other.left(other.size() / 2)), other.size() / 2);
         }},
        {"touched", true, [&] { ASSERT_EQ(::utimensat(AT_FDCWD, pathBytes.constData(), nullptr, 0), 0); }},
        {"given a new mode", true, [&] { ASSERT_EQ(::chmod(pathBytes.constData(), 0600), 0); }},
        {"given a second name by a hard link", true,
         [&] { ASSERT_EQ(::link(pathBytes.constData(), QFile::encodeName(folder.filePath("link.ZQ")).constData()), 0); }},
        {"given an extended attribute", true,
         [&] { ASSERT_EQ(::setxattr(pathBytes.constData(), "user.korva", "1", 1, 0), 0); }},
        {"another project renamed over it", true,
         [&] {
             const QString copy = folder.filePath(QStringLiteral("copy.ZQ"));
             WriteFile(copy, other);
             ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), pathBytes.constData()), 0);
         }},
    };
    // Not every file system takes them (a tmpfs before Linux 6.6).
    const bool takesAttributes = ::setxattr(pathBytes.constData(), "user.korva", "0", 1, 0) == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!takesAttributes && std::strstr(c.what, "attribute")) {
            std::printf("not tried: %s (the test folder takes no extended attributes)\n", c.what);
            continue;
        }
        QFile::remove(folder.filePath(QStringLiteral("link.ZQ")));
        QFile::remove(path);
        WriteFile(path, original);
        AgeFile(path);
        LetChangeTimeMove(path);
        Rig rig;
        const OwnProject own(rig);
        LookingProgress progress;
        rig.view->SetOpenProgress(&progress);
        SetQuietWaitMs(0);
        test::WorkGate gate([&](const QString& what) { return what == QStringLiteral("a.ZQ"); });
        int changed = 0;
        // The change while the first work waits; the open's later works go on.
        progress.look = [&] {
            if (gate.Waiting() > 0 && changed == 0) {
                c.change();
                ++changed;
                gate.Open();
            }
        };
        const bool opened = rig.view->OpenProjectFrom(path);
        rig.view->SetOpenProgress(nullptr);
        SetQuietWaitMs(kQuietWaitMs);
        ASSERT_EQ(changed, 1);
        EXPECT_EQ(opened, c.opens);
        if (opened != c.opens)
            continue;
        if (!c.opens) {
            ASSERT_EQ(rig.dialogs.shown.size(), 1u);
            EXPECT_EQ(rig.dialogs.shown[0].text,
                      UiTexts().Format(msg::FileChangedWhileRead, {QStringLiteral("a.ZQ")}));
            own.ExpectBack(rig);
            continue;
        }
        // The file as it was when the open began: its green picture, whole.
        EXPECT_EQ(Said(rig), QStringList());
        auto* area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->PictureItems.size(), 1u);
        const auto pages = area->PictureItems[0]->Page.Get();
        ASSERT_EQ(pages->size(), 1u);
        ASSERT_NE(pages->front().PageBitmap, nullptr);
        for (const QPoint p : {QPoint(0, 0), QPoint(1023, 511)})
            EXPECT_EQ(pages->front().PageBitmap->GetPixel(p.x(), p.y()), LedGreen) << p.x() << "," << p.y();
    }
    QFile::remove(folder.filePath(QStringLiteral("link.ZQ")));

    // Left as it is, the file opens.
    WriteFile(path, original);
    Rig rig;
    EXPECT_TRUE(rig.view->OpenProjectFrom(path));
    EXPECT_EQ(Said(rig), QStringList());
}

// Another project copied over the file, or bytes written into one of its images,
// while the open reads the images its records passed over: the file that would open
// never was. It is refused, told as a file changed while it was read (not as damaged),
// in the window's language, and the project open before stays.
TEST(StoredImageOpen, AFileChangedWhileItsImagesAreReadIsRefused)
{
    Rig green;
    const QString path = PictureProject(green, 1024, 512, LedGreen, QStringLiteral("a.ZQ"));
    Rig red;
    const QByteArray other = ReadAll(PictureProject(red, 1024, 512, LedRed, QStringLiteral("a.ZQ")));
    const QByteArray original = ReadAll(path);
    ASSERT_EQ(other.size(), original.size());
    ASSERT_NE(other, original);
    const qsizetype image = OnlyImageAt(original, 1024, 512);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another project of the same size copied over it",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             ASSERT_EQ(file.write(other), other.size());
         }},
        {"bytes written into an image's pixels", [&] { WriteAt(path, image + 4 + 54 + 1000, QByteArray(64, '\x5a')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, original);
        AgeFile(path);
        Rig rig;
        const OwnProject own(rig);
        LookingProgress progress;
        rig.view->SetOpenProgress(&progress);
        SetQuietWaitMs(0);
        test::WorkGate gate([&](const QString& what) { return what == QStringLiteral("a.ZQ"); });
        int changed = 0;
        progress.look = [&] {
            if (gate.Waiting() > 0 && changed == gate.Arrived() - 1) {
                c.change();
                ++changed;
                gate.Let();
            }
        };
        const bool opened = rig.view->OpenProjectFrom(path);
        rig.view->SetOpenProgress(nullptr);
        SetQuietWaitMs(kQuietWaitMs);
        ASSERT_EQ(changed, 1);
        EXPECT_FALSE(opened);
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Format(msg::FileChangedWhileRead, {QStringLiteral("a.ZQ")}));
        own.ExpectBack(rig);
    }

    // Left as it is, the file opens.
    WriteFile(path, original);
    Rig rig;
    EXPECT_TRUE(rig.view->OpenProjectFrom(path));
    EXPECT_EQ(Said(rig), QStringList());
}


// The file check reads the file again once its times moved (a touch as the open reads
// the images); times that move again before it ends (a touch every few milliseconds)
// leave a file read alike standing, and the file opens; cut short or grown by then, it
// changed during the open, and is refused as such.
TEST(StoredImageOpen, TheFileChecksLastLookAsksForItsSizeNotItsTimes)
{
    Rig green;
    const QString path = PictureProject(green, 1024, 512, LedGreen, QStringLiteral("a.ZQ"));
    const QByteArray original = ReadAll(path);
    const QByteArray pathBytes = QFile::encodeName(path);
    const auto touch = [&] { ASSERT_EQ(::utimensat(AT_FDCWD, pathBytes.constData(), nullptr, 0), 0); };

    struct Case {
        const char* what;
        bool opens;
        std::function<void()> duringTheCheck;
    };
    const Case cases[] = {
        {"touched again", true, [&] { LetChangeTimeMove(path); touch(); }},
        {"cut short", false, [&] { ASSERT_TRUE(QFile::resize(path, original.size() / 2)); }},
        {"grown", false,
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write(QByteArray(16, '\0')), 16);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, original);
        AgeFile(path);
        LetChangeTimeMove(path);
        Rig rig;
        const OwnProject own(rig);
        LookingProgress progress;
        rig.view->SetOpenProgress(&progress);
        SetQuietWaitMs(0);
        test::WorkGate gate([&](const QString& what) { return what == QStringLiteral("a.ZQ"); });
        int touched = 0;
        progress.look = [&] {
            if (gate.Waiting() > 0 && touched == 0) {
                touch();
                ++touched;
                gate.Open();
            }
        };
        int checked = 0;
        FileCheckWatch = [&] {
            if (checked++ == 0)
                c.duringTheCheck();
        };
        const bool opened = rig.view->OpenProjectFrom(path);
        FileCheckWatch = nullptr;
        rig.view->SetOpenProgress(nullptr);
        SetQuietWaitMs(kQuietWaitMs);
        ASSERT_EQ(touched, 1);
        ASSERT_EQ(checked, 1);
        EXPECT_EQ(opened, c.opens);
        if (c.opens) {
            EXPECT_EQ(Said(rig), QStringList());
        } else {
            ASSERT_EQ(rig.dialogs.shown.size(), 1u);
            EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Format(msg::FileChangedWhileRead, {QStringLiteral("a.ZQ")}));
            own.ExpectBack(rig);
        }
    }
}

// A large image read after the records whose header is not that of its page's bitmap
// (a file made so, patched at the header's fields) opens as a small one does: one a
// decoder reads is drawn, stretched to its page; one it cannot read opens as a black
// page, said once, and is saved back as it was read. The project is never refused.
TEST(StoredImageOpen, AnImageWhoseHeaderIsNotItsPagesOpensAsASmallOneDoes)
{
    Rig maker;
    const QString path = PictureProject(maker, 1024, 512, LedGreen, QStringLiteral("a.ZQ"));
    const QByteArray original = ReadAll(path);
    const qsizetype image = OnlyImageAt(original, 1024, 512) + 4; // at "BM"
    const qsizetype imageBytes = 1024 * 3 * 512 + 54 + 14;

    struct Case {
        const char* what;
        int at;          // in the image
        QByteArray with; // bytes put there
        bool drawn;      // green, stretched where it must be; else black, said, kept
        bool cutShort = false; // said to hold fewer bytes than its header says
    };
    const Case cases[] = {
        {"not a bitmap", 0, "XX", false},
        {"a file size other than the length", 2, Le32(1024 * 3 * 512 + 54 + 4), true},
        {"a width other than the page's", 18, Le32(1023), true},
        {"a height other than the page's", 22, Le32(256), true},
        {"32 bits a pixel: more than its bytes hold", 28, QByteArray("\x20\x00", 2), false, true},
        {"compressed", 30, Le32(1), false},
    };
    const QString saved = QFileInfo(path).dir().filePath(QStringLiteral("b.ZQ"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, original);
        WriteAt(path, image + c.at, c.with);
        const QByteArray patched = ReadAll(path);
        Rig rig;
        ASSERT_TRUE(rig.view->OpenProjectFrom(path));
        auto* area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
        ASSERT_NE(area, nullptr);
        const auto page = area->PictureItems.at(0)->PageRecord().PageBitmap;
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(QSize(page->Width(), page->Height()), QSize(1024, 512));
        if (c.drawn) {
            EXPECT_EQ(Said(rig), QStringList());
            EXPECT_EQ(page->GetPixel(5, 5), LedGreen);
            EXPECT_EQ(page->GetPixel(1000, 500), LedGreen);
            continue;
        }
        EXPECT_EQ(Said(rig), QStringList{UiTexts().Format(
                                 c.cutShort ? msg::PageImagesDamaged : msg::PageImagesDamagedNoReason, {area->Name, 1})});
        EXPECT_TRUE(AllBlack(*page));
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        const QByteArray again = ReadAll(saved);
        const qsizetype at = again.indexOf(patched.mid(image, 64));
        ASSERT_GE(at, 0);
        EXPECT_TRUE(again.mid(at, imageBytes) == patched.mid(image, imageBytes));
    }
}

// A page's stored image may be longer than its page's bitmap at 24 bits (another
// depth, a larger picture, bytes after its pixels): a length with the bytes it claims
// in the file (a hole in a sparse file) opens, the page drawn from the image; only a
// length past the largest picture the reader decodes is refused as damaged, before
// anything is copied.
TEST(StoredImageOpen, AStoredImageLongerThanItsPageOpensUpToTheLargestPicture)
{
    Rig maker;
    const QString path = PictureProject(maker, 64, 32, LedGreen, QStringLiteral("a.ZQ"));
    const QByteArray original = ReadAll(path);
    const qsizetype at = OnlyImageAt(original, 64, 32);
    const std::uint32_t length = 64 * 3 * 32 + 54;
    const qsizetype end = at + 4 + length + 14; // past the image

    struct Case {
        const char* what;
        qint64 more; // bytes the length claims past the page's image
        bool opens;
    };
    const Case cases[] = {
        {"the page's own length", 0, true},
        {"one byte more", 1, true},
        {"64 MiB more, a hole in the file", qint64(64) << 20, true},
        {"past the largest picture, a hole in the file", MaxStoredImageBytes - (length + 14) + 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(original.left(at) + Le32(std::uint32_t(length + c.more)) + original.mid(at + 4, end - at - 4));
            if (c.more > 1)
                ASSERT_TRUE(file.seek(file.pos() + c.more));
            else
                file.write(QByteArray(qsizetype(c.more), '\0'));
            file.write(original.mid(end));
        }
        Rig rig;
        const OwnProject own(rig);
        EXPECT_EQ(rig.view->OpenProjectFrom(path), c.opens);
        if (c.opens) {
            EXPECT_EQ(Said(rig), QStringList());
            auto* area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
            ASSERT_NE(area, nullptr);
            const auto page = area->PictureItems.at(0)->PageRecord().PageBitmap;
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetPixel(0, 0), LedGreen);
            EXPECT_EQ(page->GetPixel(63, 31), LedGreen);
            continue;
        }
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Format(msg::ReadBadFormat, {QStringLiteral("a.ZQ")}));
        own.ExpectBack(rig);
    }
}

// Every page image of a project as another program may store it: at 32 bits a pixel,
// top-down and twice its page's size each way (each pixel four times). Every kind of
// item opens to the same pages as from the images the program wrote, with nothing
// said.
TEST(StoredImageOpen, ImagesOfAnotherDepthAndSizeOpenForEveryKindOfItem)
{
    Rig maker(64, 32);
    maker.AddCaption(QStringLiteral("字幕1"), {QStringLiteral("caption one two three")});
    maker.AddText(QStringLiteral("文本1"), {QStringLiteral("one two"), QStringLiteral("three four")});
    maker.AddTable(QStringLiteral("表格1"));
    maker.AddPicture(QStringLiteral("图像1"), LedGreen);
    const QString path = maker.Save(QStringLiteral("a.ZQ"));
    const QByteArray original = ReadAll(path);
    const int w = 64;
    const int h = 32;
    const QByteArray start = PageImageStart(w, h);
    const std::uint32_t length = std::uint32_t(w * 3 * h + 54);
    QByteArray other = original;
    int images = 0;
    // From the last image back, so the offsets before it hold.
    for (qsizetype at = other.lastIndexOf(start); at >= 0; at = at > 0 ? other.lastIndexOf(start, at - 1) : -1) {
        ++images;
        const QByteArray rows = other.mid(at + 4 + 54, w * 3 * h);
        QByteArray pixels;
        for (int y = 0; y < 2 * h; ++y) {
            const char* row = rows.constData() + (h - 1 - y / 2) * w * 3; // stored bottom-up
            QByteArray line;
            for (int x = 0; x < 2 * w; ++x)
                line += QByteArray(row + (x / 2) * 3, 3) + '\0';
            pixels += line;
        }
        const QByteArray info = Le32(40) + Le32(2 * w) + Le32(std::uint32_t(-2 * h)) + QByteArray("\x01\x00\x20\x00", 4) +
                                QByteArray(24, '\0');
        const QByteArray image = "BM" + Le32(std::uint32_t(54 + pixels.size())) + Le32(0) + Le32(54) + info + pixels;
        other.replace(at, 4 + length + 14, Le32(std::uint32_t(image.size())) + image + QByteArray(14, '\0'));
    }
    ASSERT_GE(images, 4);
    const QString changed = WriteFile(QFileInfo(path).dir().filePath(QStringLiteral("b.ZQ")), other);

    Rig wrote;
    ASSERT_TRUE(wrote.view->OpenProjectFrom(path));
    Rig another;
    ASSERT_TRUE(another.view->OpenProjectFrom(changed));
    EXPECT_EQ(Said(another), QStringList());
    auto* a = dynamic_cast<CPhotoCrol*>(wrote.view->AreaSlot(KindPhoto).At(0));
    auto* b = dynamic_cast<CPhotoCrol*>(another.view->AreaSlot(KindPhoto).At(0));
    ASSERT_TRUE(a && b);
    const auto pagesOf = [](CPhotoCrol& area) {
        std::vector<std::shared_ptr<const ItemPageList>> lists;
        for (const auto& item : area.CaptionItems) {
            lists.push_back(item->Pages.Get());
            lists.push_back(item->ScrollPages.Get());
        }
        for (const auto& item : area.TextItems)
            lists.push_back(item->Pages.Get());
        for (const auto& item : area.PictureItems)
            lists.push_back(item->Page.Get());
        for (const auto& item : area.TableItems)
            lists.push_back(item->Pages.Get());
        return lists;
    };
    const auto listsA = pagesOf(*a);
    const auto listsB = pagesOf(*b);
    ASSERT_EQ(listsA.size(), listsB.size());
    int compared = 0;
    for (std::size_t i = 0; i < listsA.size(); ++i) {
        ASSERT_EQ(listsA[i]->size(), listsB[i]->size());
        for (std::size_t k = 0; k < listsA[i]->size(); ++k) {
            const PINGDATA& pa = (*listsA[i])[k];
            const PINGDATA& pb = (*listsB[i])[k];
            ASSERT_TRUE(pa.PageBitmap && pb.PageBitmap) << i << " " << k;
            EXPECT_TRUE(SameImage(*pa.PageBitmap, *pb.PageBitmap)) << i << " " << k;
            ++compared;
        }
    }
    EXPECT_EQ(compared, images);
}

// A page whose stored image is larger than a picture file the program reads (64 MB)
// is drawn from that image at an open all the same: the bytes are the project's, in
// memory already, not a picture file to read.
TEST(StoredImageOpen, APageLargerThanAPictureFileIsDrawnFromItsImage)
{
    const int w = 4800;
    const int h = 4700; // 24-bit rows of 14,400 bytes: 67,680,068 bytes of image
    // Made, and let go, before the open: the file outlives its maker.
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("a.ZQ"));
    {
        Rig maker;
        ASSERT_TRUE(QFile::copy(PictureProject(maker, w, h, LedGreen, QStringLiteral("a.ZQ")), path));
    }
    Rig rig;
    rig.view->LedParameters.LedWidth = w;
    rig.view->LedParameters.LedHeight = h;
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    EXPECT_EQ(Said(rig), QStringList());
    auto* area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->PictureItems.size(), 1u);
    const auto pages = area->PictureItems[0]->Page.Get();
    ASSERT_EQ(pages->size(), 1u);
    const std::shared_ptr<Bitmap> page = pages->front().PageBitmap;
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(QSize(page->Width(), page->Height()), QSize(w, h));
    for (const QPoint p : {QPoint(0, 0), QPoint(w / 2, h / 2), QPoint(w - 1, h - 1)})
        EXPECT_EQ(page->GetPixel(p.x(), p.y()), LedGreen) << p.x() << "," << p.y();
}

// A decoder that fails as one without memory does.
Bitmap DecodeWithoutMemory(const QByteArray&, std::int64_t, DecodeFault* fault)
{
    if (fault)
        *fault = DecodeFault::NoMemory;
    return {};
}

struct DecoderScope {
    explicit DecoderScope(Bitmap (*decoder)(const QByteArray&, std::int64_t, DecodeFault*)) { StoredPageDecoder = decoder; }
    ~DecoderScope() { StoredPageDecoder = DecodeHeldPicture; }
};

int UndrawnPages(CPhotoCrol& area)
{
    int undrawn = 0;
    for (const auto& item : area.TextItems)
        for (const PINGDATA& page : *item->Pages.Get())
            undrawn += !page.PageBitmap && page.StoredImage;
    for (const auto& item : area.PictureItems)
        for (const PINGDATA& page : *item->Page.Get())
            undrawn += !page.PageBitmap && page.StoredImage;
    return undrawn;
}

// A page whose bitmap cannot be had keeps its stored image and the user hears of it:
// at an open, and when the project open before comes back after an open that failed.
// File > Save then writes what the file held, not black pages.
TEST(StoredImageOpen, APageThatCannotBeDrawnKeepsItsImageAndSaysSo)
{
    Rig maker(96, 32);
    maker.AddText(QStringLiteral("文本1"), {QStringLiteral("one two three"), QStringLiteral("four five six")});
    maker.AddPicture(QStringLiteral("图像1"), LedGreen);
    const QString path = maker.Save(QStringLiteral("a.ZQ"));
    const QByteArray original = ReadAll(path);
    // Cut in its records: refused once the project open before is set aside.
    const QString cut =
        WriteFile(QFileInfo(path).dir().filePath(QStringLiteral("cut.ZQ")), original.left(original.size() / 2));

    Rig rig;
    {
        const DecoderScope failing(DecodeWithoutMemory);
        ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    }
    auto* area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(area, nullptr);
    const int undrawn = UndrawnPages(*area);
    EXPECT_GE(undrawn, 2);
    EXPECT_EQ(Said(rig), QStringList{UiTexts().Format(msg::PagesNotDrawn, {area->Name, undrawn})});

    // Asked again while memory is short, they stay as they are and the user hears so.
    rig.dialogs.shown.clear();
    {
        const DecoderScope failing(DecodeWithoutMemory);
        area->DrawStoredPages();
    }
    EXPECT_EQ(UndrawnPages(*area), undrawn);
    EXPECT_EQ(Said(rig), QStringList{UiTexts().Format(msg::PagesNotDrawn, {area->Name, undrawn})});

    // Drawn once there is memory; then an open that fails brings it back without.
    rig.dialogs.shown.clear();
    area->DrawStoredPages();
    EXPECT_EQ(UndrawnPages(*area), 0);
    EXPECT_EQ(Said(rig), QStringList());
    rig.view->Modified = true;
    {
        const DecoderScope failing(DecodeWithoutMemory);
        EXPECT_FALSE(rig.view->OpenProjectFrom(cut));
    }
    EXPECT_EQ(rig.view->ProjectPath, path);
    area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(area, nullptr);
    EXPECT_GE(UndrawnPages(*area), 2);
    // Why the open failed, and what the project brought back could not draw.
    const QStringList said = Said(rig);
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('\n')).toStdString();
    const QString notDrawn = UiTexts().Format(msg::PagesNotDrawn, {area->Name, UndrawnPages(*area)});
    const bool noteFirst = said[0] == notDrawn;
    EXPECT_EQ(said[noteFirst ? 0 : 1], notDrawn);
    EXPECT_TRUE(said[noteFirst ? 1 : 0].contains(QStringLiteral("cut.ZQ"))) << said.join(QLatin1Char('\n')).toStdString();

    // The save writes the pages as the file held them.
    rig.dialogs.answers = {IDYES};
    rig.view->OnFileSave();
    EXPECT_FALSE(rig.view->Modified);
    EXPECT_EQ(ReadAll(path), original);
}

} // namespace
} // namespace korva
