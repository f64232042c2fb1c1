// The animation kind in the project: its add command (the shipped file beside the
// program, never a path out of it), a project round trip, and the card data file of
// real animation areas walked by the validator, paced by the compile's own pacer.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "content/pacer.h"
#include "content/picture/flashcrol.h"
#include "platform/messages.h"
#include "shell/ledview.h"
#include "shell/records.h"
#include "support/processstatus.h"
#include "support/sanitized.h"
#include "support/scripteddialogs.h"
#include "texts/costtexts.h"
#include "texts/uitexttable.h"

#include "../compiler/cardtestkit.h"
#include "flashpaths.h"
#include "flashtestkit.h"

namespace korva {
namespace {

struct LabelSink : MessageTarget {
    std::vector<QString> Labels; // "level text"
    LRESULT windowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == UM_SIZELABEL && lParam) {
            const auto* item = fromLParam<TREEITEM>(lParam);
            Labels.push_back(item->Level + QLatin1Char(' ') + item->Text);
        }
        return 0;
    }
};

class FlashKindPacer final : public Pacer {
public:
    void Wait(int milliseconds) override { waits.push_back(milliseconds); }
    int Count(int milliseconds) const { return int(std::count(waits.begin(), waits.end(), milliseconds)); }
    std::vector<int> waits;
};

// A program folder with gif/tel.gif (the given bytes) and a view on a screen of it.
struct FlashProject {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    LabelSink frame;
    std::unique_ptr<CKORVAView> view;

    explicit FlashProject(const QByteArray& telGif, int width = 128, int height = 64, int color = OneColor,
                          int ledType = PosterLed)
    {
        UiTexts().SetBuiltinTexts();
        QDir(folder.path()).mkpath(QStringLiteral("gif"));
        if (!telGif.isEmpty())
            Write(QStringLiteral("gif/tel.gif"), telGif);
        view = std::make_unique<CKORVAView>(&dialogs, &frame);
        view->SetProgramFolder(folder.path());
        view->SetDocumentsFolder(folder.path());
        view->LedParameters.LedWidth = width;
        view->LedParameters.LedHeight = height;
        view->LedParameters.Color = color;
        view->LedParameters.LedType = ledType;
        view->WindowSize = QSize(800, 600);
        view->QuitApplication = [] {};
        view->OnAddProgram();
    }
    ~FlashProject() { UiTexts().SetBuiltinTexts(); }

    QString Write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = QDir(folder.path()).filePath(relative);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }

    CFlashCrol* Add() { return dynamic_cast<CFlashCrol*>(view->AddAreaOfKind(KindFlash)); }
};

TEST(FlashKind, AddCommandTakesTheShippedFileBesideTheProgram)
{
    FlashProject p(flashkit::TwoFrames());
    CFlashCrol* a = p.Add();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Key, QStringLiteral("Flash,0"));
    EXPECT_EQ(a->Name, QStringLiteral("动画0"));
    EXPECT_EQ(QSize(a->Width, a->Height), QSize(64, 32));
    EXPECT_EQ(a->FileName, QDir(p.folder.path()).filePath(QStringLiteral("gif/tel.gif")));
    EXPECT_EQ(a->FrameCount(), 2);
    EXPECT_EQ(a->TotalFrames, 2);
    EXPECT_EQ(a->GifBytes(), flashkit::TwoFrames());
    EXPECT_EQ(p.view->SelectedAreaKey, a->Key);
    // The command sends the size label itself.
    ASSERT_FALSE(p.frame.Labels.empty());
    EXPECT_TRUE(p.frame.Labels.back().startsWith(QStringLiteral("three 动画0("))) << p.frame.Labels.back().toStdString();
    EXPECT_TRUE(p.dialogs.shown.empty());
    CFlashCrol* b = p.Add();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Name, QStringLiteral("动画1"));
}

// The slot's path may come from a language file: one that leaves the program's folder
// is not followed, the built-in one stands instead.
TEST(FlashKind, AddCommandStaysInsideTheProgramFolder)
{
    struct Case {
        const char* slotText;
        const char* expected; // relative to the program folder
    };
    const Case cases[] = {
        {"gif\\tel.gif", "gif/tel.gif"},
        {"gif/other.gif", "gif/other.gif"},
        {"..\\..\\secret.gif", "gif/tel.gif"},
        {"gif/../../secret.gif", "gif/tel.gif"},
        {"/etc/passwd", "gif/tel.gif"},
        {"\\\\server\\share\\x.gif", "gif/tel.gif"},
        {"", "gif/tel.gif"},
    };
    for (const Case& c : cases) {
        FlashProject p(flashkit::TwoFrames());
        p.Write(QStringLiteral("gif/other.gif"), flashkit::Columns(3, 8, 4));
        UiTexts().SetText(CFlashCrol::AddFileSlot, QString::fromUtf8(c.slotText));
        CFlashCrol* a = p.Add();
        ASSERT_NE(a, nullptr) << c.slotText;
        EXPECT_EQ(a->FileName, QDir(p.folder.path()).filePath(QLatin1String(c.expected))) << c.slotText;
        EXPECT_GT(a->FrameCount(), 0) << c.slotText;
    }
}

// Without the shipped file the area comes without frames, and nobody is asked.
TEST(FlashKind, AddCommandWithoutTheFileMakesAnEmptyArea)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a gif at all")}) {
        FlashProject p(bytes);
        CFlashCrol* a = p.Add();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->FrameCount(), 0);
        EXPECT_TRUE(p.dialogs.shown.empty());
    }
}

// The add command with little memory left: a small shipped file is read with what
// it holds (a read as large as the file limit was asked for every file), and one that
// cannot be read into memory is refused as any edit without memory is, in the
// window's language, nothing added. Each in a process of its own, under a limit.
[[noreturn]] void AddUnderAddressLimit(bool largeFile)
{
    FlashProject p(flashkit::TwoFrames());
    if (largeFile) {
        // 40 MiB that say they are a GIF, no more memory than 24 MiB left to read them.
        QFile f(QDir(p.folder.path()).filePath(QStringLiteral("gif/tel.gif")));
        if (!f.open(QIODevice::ReadWrite) || !f.resize(std::int64_t(40) << 20))
            std::_Exit(2);
    }
    p.view->Modified = false;
    const int highest = p.view->AreaSlot(KindFlash).HighestIndex;
    rlimit before{};
    getrlimit(RLIMIT_AS, &before);
    const rlimit cap{rlim_t(test::ProcessStatusBytes("VmSize:") + (std::int64_t(24) << 20)), before.rlim_max};
    setrlimit(RLIMIT_AS, &cap);
    const CFlashCrol* added = p.Add();
    setrlimit(RLIMIT_AS, &before);
    std::fprintf(stderr, "added %d frames %d areas %d highest same %d modified %d windows %d\n", int(added != nullptr),
                 added ? added->FrameCount() : -1, p.view->AreaSlot(KindFlash).Size(),
                 int(p.view->AreaSlot(KindFlash).HighestIndex == highest), int(p.view->Modified),
                 int(p.view->ProgramArray.At(0)->WindowKeys.size()));
    for (const auto& shown : p.dialogs.shown)
        std::fprintf(stderr, "said %s\n", qUtf8Printable(shown.text));
    std::fflush(stderr);
    std::_Exit(0);
}

TEST(FlashKindDeathTest, AddCommandWithLittleMemoryLeft)
{
#ifdef KORVA_TEST_SANITIZED
    GTEST_SKIP() << "an address-space limit does not mix with the sanitizer's shadow memory";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(AddUnderAddressLimit(false), ::testing::ExitedWithCode(0),
                "added 1 frames 2 areas 1 highest same 0 modified 1 windows 1\n$");
    UiTexts().SetBuiltinTexts();
    const std::string refused = "added 0 frames -1 areas 0 highest same 1 modified 0 windows 0\nsaid " +
                                EditNoMemoryMessage(QStringLiteral("动画0")).toStdString() + "\n$";
    EXPECT_EXIT(AddUnderAddressLimit(true), ::testing::ExitedWithCode(0), refused);
#endif
}

// Saved and opened again: the GIF travels inside the project; the file beside the
// program is not needed any more.
TEST(FlashKind, ProjectRoundTripKeepsTheAnimation)
{
    FlashProject p(flashkit::TwoFrames());
    CFlashCrol* a = p.Add();
    ASSERT_NE(a, nullptr);
    a->Speed = 300;
    a->FramesToUse = 1;
    a->Draw();
    const QString path = QDir(p.folder.path()).filePath(QStringLiteral("one.ZQ"));
    ASSERT_TRUE(p.view->SaveProjectTo(path));
    QFile::remove(QDir(p.folder.path()).filePath(QStringLiteral("gif/tel.gif")));

    FlashProject q(QByteArray{});
    ASSERT_TRUE(q.view->OpenProjectFrom(path));
    ASSERT_EQ(q.view->AreaSlot(KindFlash).Size(), 1);
    auto* b = dynamic_cast<CFlashCrol*>(q.view->AreaSlot(KindFlash).At(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Key, a->Key);
    EXPECT_EQ(b->Name, a->Name);
    EXPECT_EQ(b->FileName, a->FileName);
    EXPECT_EQ(b->Speed, 300);
    EXPECT_EQ(b->GifBytes(), flashkit::TwoFrames());
    EXPECT_EQ(b->FrameCount(), 2);
    // Loading uses every frame found again.
    EXPECT_EQ(b->FramesToUse, 2);
    a->FramesToUse = 2;
    const std::vector<Bitmap> before = flashkit::PreviewPictures(*a);
    const std::vector<Bitmap> after = flashkit::PreviewPictures(*b);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].Image(), before[1].Image());
    EXPECT_TRUE(q.view->ProgramArray.At(0)->WindowKeys.contains(b->Key));
}

// A GIF cut inside a frame, or one wider than the reader takes: once the project
// holding it is open, the reader's word on it is shown in the window's language,
// naming the file, and the frames read whole stay.
TEST(FlashKind, OpeningAProjectSaysWhatIsWrongWithItsAnimation)
{
    const QByteArray whole = flashkit::Columns(3, 40, 8);
    struct Case {
        const char* name;
        QByteArray gif;
        int frames;
        const char16_t* said; // after the file's name, in the built-in language
    };
    const Case cases[] = {
        {"cut inside a frame", whole.left(whole.lastIndexOf(char(0x2C)) + 40), 2,
         u"：文件有损坏（数据提前结束），只保留了读出的2帧。"},
        // A logical screen 20,000 wide, a global table of two colours, the trailer.
        {"too wide", QByteArray("GIF89a\x20\x4E\x0A\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF;", 20), 0,
         u": 图像太大"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashProject p(c.gif);
        CFlashCrol* a = p.Add();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->TotalFrames, c.frames);
        const QString path = QDir(p.folder.path()).filePath(QStringLiteral("cut.ZQ"));
        ASSERT_TRUE(p.view->SaveProjectTo(path));

        FlashProject q(QByteArray{});
        ASSERT_TRUE(q.view->OpenProjectFrom(path));
        auto* b = dynamic_cast<CFlashCrol*>(q.view->AreaSlot(KindFlash).At(0));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->TotalFrames, c.frames);
        // (The test folder has no language file: the project's language is reported missing.)
        // One message once the open has ended, whatever else it has to say.
        const QString said = a->FileName + QString::fromUtf16(c.said);
        ASSERT_EQ(q.dialogs.shown.size(), 1u);
        EXPECT_EQ(q.dialogs.shown[0].text.count(said), 1) << q.dialogs.shown[0].text.toStdString();
    }
}

// Real animation areas beside a text area, on both orientations and both colour
// modes: the file holds together, every used frame is a page record, and the
// compile's own pacer paces each packed frame.
TEST(FlashKind, CardDataFileOfAnimationsHoldsTogether)
{
    struct Case {
        int width, height, color, ledType;
    };
    const Case cases[] = {
        {128, 64, OneColor, PosterLed},
        {128, 64, TwoColor, PosterLed},
        {64, 128, OneColor, BarLed},
        {64, 128, TwoColor, BarLed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " colour " << c.color << " type " << c.ledType);
        FlashProject p(flashkit::Columns(6, 40, 8), c.width, c.height, c.color, c.ledType);
        CFlashCrol* a = p.Add();
        ASSERT_NE(a, nullptr);
        a->FramesToUse = 2; // frames 0 and 3 of 6
        a->Draw();
        CFlashCrol* b = p.Add();
        ASSERT_NE(b, nullptr);
        b->Speed = 40;
        b->Draw();
        ASSERT_NE(p.view->AddAreaOfKind(KindStaticText), nullptr);

        FlashKindPacer pacer;
        CompileServices services;
        services.pacer = &pacer;
        const QString path = QDir(p.folder.path()).filePath(QStringLiteral("KORVAD.BIN"));
        ASSERT_TRUE(CompileCardData(*p.view, path, services));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
        cardtest::CardFileSummary summary;
        EXPECT_EQ(cardtest::ValidateCardFile(file, c.ledType == BarLed, &summary), "");
        EXPECT_EQ(summary.programs, 1);
        ASSERT_EQ(summary.areasPerProgram.size(), 1u);
        EXPECT_EQ(summary.areasPerProgram[0], 3);
        EXPECT_GE(summary.pageRecords, 2 + 6 + 1);
        // 100 ms after each packed frame of both animations.
        EXPECT_EQ(pacer.Count(CFlashCrol::CompileWaitMs), 2 + 6);
    }
}

// The progress of a compile moves with an animation's frames, each waited on for a
// tenth of a second: after every packed frame the data bar steps on, a whole sweep
// for each animation, so hundreds of frames never look like a hang.
TEST(FlashKind, TheCompilesProgressMovesWithTheFrames)
{
    // What the pacer and the progress window saw, in order: "wait <ms>", "step <total> <data>".
    struct Seen {
        std::vector<std::pair<char, int>> events; // 'w': a frame's wait; 'd': a data step of no total step
    };
    struct SeenPacer final : Pacer {
        Seen& seen;
        explicit SeenPacer(Seen& s) : seen(s) {}
        void Wait(int ms) override
        {
            if (ms == CFlashCrol::CompileWaitMs)
                seen.events.emplace_back('w', ms);
        }
    };
    struct SeenProgress final : CompileProgress {
        Seen& seen;
        explicit SeenProgress(Seen& s) : seen(s) {}
        void ShowProgress() override {}
        void StepProgress(int total, int data, const QString&) override
        {
            if (total == 0 && data != 0)
                seen.events.emplace_back('d', data);
        }
        void CloseProgress() override {}
    };
    struct Case {
        int frames, used; // of the file; the area's frames to use
        std::vector<int> steps; // the data steps, one after each frame's wait
    };
    const Case cases[] = {
        {6, 6, {16, 17, 17, 16, 17, 17}},
        {6, 2, {50, 50}},
        {1, 1, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.used << " used");
        FlashProject p(flashkit::Columns(c.frames, 40, 8));
        CFlashCrol* a = p.Add();
        ASSERT_NE(a, nullptr);
        a->FramesToUse = c.used;
        a->Draw();
        Seen seen;
        SeenPacer pacer(seen);
        SeenProgress progress(seen);
        CompileServices services;
        services.pacer = &pacer;
        services.progress = &progress;
        ASSERT_TRUE(CompileCardData(*p.view, QDir(p.folder.path()).filePath(QStringLiteral("KORVAD.BIN")), services));
        std::vector<std::pair<char, int>> expected;
        for (int step : c.steps) {
            expected.emplace_back('w', CFlashCrol::CompileWaitMs);
            expected.emplace_back('d', step);
        }
        EXPECT_EQ(seen.events, expected);
    }
}

} // namespace
} // namespace korva
