#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/resource.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "content/text/pagememo.h"
#include "content/text/pagepictures.h"
#include "platform/ownedbuffer.h"
#include "content/picture/itemfiles.h"
#include "shell/areahost.h"
#include "support/scripteddialogs.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {
namespace {

// A page picture let go serves the next page of its size, black again, whichever
// thread let it go. (An odd size: the other suites' pages are kept too.)
TEST(PagePictures, MemoryOfAPictureLetGoServesTheNextOneBlack)
{
    auto first = PagePictures::New(61, 29);
    ASSERT_EQ(first->Width(), 61);
    ASSERT_EQ(first->Height(), 29);
    EXPECT_EQ(first->GetPixel(10, 10), 0u);
    first->Fill(LedRed);
    const uchar* memory = first->Image().constBits();
    std::thread([picture = std::move(first)]() mutable { picture.reset(); }).join();

    auto other = PagePictures::New(29, 61); // another size: not that memory
    EXPECT_NE(other->Image().constBits(), memory);
    auto second = PagePictures::New(61, 29);
    EXPECT_EQ(second->Image().constBits(), memory);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 61; ++x)
            ASSERT_EQ(second->GetPixel(x, y), 0u) << x << "," << y;
}

TEST(PagePictures, WhatIsKeptIsBounded)
{
    std::vector<std::shared_ptr<Bitmap>> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back(PagePictures::New(512, 256)); // 5 M pixels together
    pictures.clear();
    EXPECT_LE(PagePictures::KeptPixels(), PagePictures::MaxKeptPixels);
    EXPECT_GT(PagePictures::KeptPixels(), PagePictures::MaxKeptPixels / 2);
}

// What an edit's work asks of its view; nothing here asks anything of it.
struct NoHost final : AreaHost {
    const CLedParameterSet& ScreenParameters() const override { std::abort(); }
    const QString& ProgramFolder() const override { std::abort(); }
    Dialogs* dialogs() const override { return nullptr; }
    Bitmap& CanvasSurface() override { std::abort(); }
    void AreaSizeChanged(CControlWindow&) override {}
    void DrawResizeBand(CControlWindow&) override {}
    void ReselectArea(CControlWindow&) override {}
    void RepaintCanvas() override {}
    std::int64_t CostLeftFor(const CControlWindow&) const override { return 0; }
};

// A rebuild in a new look forgets the last pictures. In an edit's work on a copy of an
// area, those the area still holds (kept for a cancel) go out of memory meanwhile,
// the same pixels where they were; on the window's thread they are only let go.
TEST(PageMemo, PicturesTheAreaStillHoldsGoOutOfMemoryWhenAnEditsCopyForgetsThem)
{
    NoHost host;
    for (const bool inWork : {false, true}) {
        SCOPED_TRACE(inWork ? "in an edit's work" : "on the window's thread");
        PageMemo<int, int> memo;
        memo.Start(1);
        const auto large = memo.Page(1, [](int) { return PagePictures::New(512, 256); });
        large->Fill(LedRed);
        const auto small = memo.Page(2, [](int) { return PagePictures::New(16, 8); });
        memo.Finish();
        {
            std::optional<WorkHostScope> work;
            if (inWork)
                work.emplace(&host);
            memo.Start(2);
        }
        EXPECT_EQ(IsSetAside(std::as_const(*large).Image().constBits()), inWork);
        EXPECT_FALSE(IsSetAside(std::as_const(*small).Image().constBits()));
        EXPECT_EQ(large->GetPixel(511, 255), LedRed);
    }
}

// The edit's view as its work sees it: what it tells is recorded.
struct TellingHost final : AreaHost {
    ScriptedDialogs told;
    const CLedParameterSet& ScreenParameters() const override { std::abort(); }
    const QString& ProgramFolder() const override { std::abort(); }
    Dialogs* dialogs() const override { return const_cast<ScriptedDialogs*>(&told); }
    Bitmap& CanvasSurface() override { std::abort(); }
    void AreaSizeChanged(CControlWindow&) override {}
    void DrawResizeBand(CControlWindow&) override {}
    void ReselectArea(CControlWindow&) override {}
    void RepaintCanvas() override {}
    std::int64_t CostLeftFor(const CControlWindow&) const override { return 0; }
};

constexpr char kNoRoomChild[] = "KORVA_KEPT_NO_ROOM_CHILD";

// Files may grow to `bytes` at most (0: no room at all); a write past it fails.
void FilesUpTo(rlim_t bytes)
{
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Four edits in a row, each forgetting a 512 KiB picture the area still holds, in a
// program whose files can take no byte but at the third: the picture stays in memory
// at the first, second and fourth. Each message is said on stdout.
[[noreturn]] void KeepPagesWithoutRoom()
{
    std::printf("folder %s\n", SetAsideFolder().toUtf8().constData());
    ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the program
    for (const bool room : {false, false, true, false}) {
        FilesUpTo(room ? RLIM_INFINITY : 0);
        TellingHost host;
        PageMemo<int, int> memo;
        memo.Start(1);
        const auto large = memo.Page(1, [](int) { return PagePictures::New(512, 256); });
        memo.Finish();
        {
            const WorkHostScope work(&host);
            memo.Start(2);
        }
        std::printf("aside %d\n", int(IsSetAside(std::as_const(*large).Image().constBits())));
        for (const ScriptedDialogs::Shown& shown : host.told.shown)
            std::printf("told %s\n", shown.text.toUtf8().constData());
    }
    std::fflush(stdout);
    std::_Exit(0);
}

// Pages kept for a cancel that cannot leave memory for want of room stay there, and
// the user is told so once, with the folder and how much, until they can leave again.
TEST(PageMemo, PicturesKeptForACancelThatCannotLeaveMemoryAreToldOnce)
{
    if (qEnvironmentVariableIsSet(kNoRoomChild))
        KeepPagesWithoutRoom();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kNoRoomChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_filter=PageMemo.PicturesKeptForACancelThatCannotLeaveMemoryAreToldOnce")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString said = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << said.toStdString();
    QString folder;
    QStringList steps;
    for (const QString& line : said.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("folder ")))
            folder = line.mid(7);
        else if (line.startsWith(QLatin1String("aside ")) || line.startsWith(QLatin1String("told ")))
            steps << line;
    }
    ASSERT_FALSE(folder.isEmpty()) << said.toStdString();
    const QString told = QStringLiteral("told ") + UiTexts().Format(msg::KeptPagesNoRoom, {folder, 1});
    const QStringList expected{QStringLiteral("aside 0"), told, QStringLiteral("aside 0"), QStringLiteral("aside 1"),
                               QStringLiteral("aside 0"), told};
    EXPECT_EQ(steps.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
}

// An edit's copy of an area takes the area's memo with it. The copy's rebuild in a new
// look sets aside what the area still holds even when nothing else holds it; what the
// copy draws or forgets changes nothing of what the area finds, nor the other way.
TEST(PageMemo, ACopyFindsTheAreasPicturesAndTheAreaKeepsItsOwn)
{
    NoHost host;
    PageMemo<int, int> area;
    area.Start(1);
    const Bitmap* large = area.Page(1, [](int) { return PagePictures::New(512, 256); }).get();
    const Bitmap* small = area.Page(2, [](int) { return PagePictures::New(16, 8); }).get();
    area.Finish();
    const auto never = [](int) -> std::shared_ptr<Bitmap> {
        ADD_FAILURE() << "drawn again";
        return nullptr;
    };

    // A copy made just now, its first rebuild in a new look.
    PageMemo<int, int> copy = area;
    {
        const WorkHostScope work(&host);
        copy.Start(2);
    }
    EXPECT_TRUE(IsSetAside(large->Image().constBits()));
    copy.Page(1, [](int) { return PagePictures::New(16, 8); });
    copy.Finish();

    // Another in the same look finds the area's pictures and draws what changed.
    PageMemo<int, int> same = area;
    same.Start(1);
    EXPECT_EQ(same.Page(1, never).get(), large);
    EXPECT_EQ(same.Page(3, [](int) { return PagePictures::New(16, 8); })->Width(), 16);
    same.Finish();

    // The area's own rebuild finds both its pictures where it left them.
    area.Start(1);
    EXPECT_EQ(area.Page(1, never).get(), large);
    EXPECT_EQ(area.Page(2, never).get(), small);
    area.Finish();
}

} // namespace
} // namespace korva
