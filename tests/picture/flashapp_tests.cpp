// The animation kind in the whole program: added from the menu with the shipped file,
// another GIF chosen in its pane, previewed, compiled, saved and opened again; and the
// program ends cleanly while the pane's retitle worker runs.
// With KORVA_FLASH_SHOTS set to a folder, pictures of the pane and of the playing area
// are saved there (run under xvfb-run with QT_QPA_PLATFORM=xcb to look at them).
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "content/picture/flashcrol.h"
#include "content/picture/flashframes.h"
#include "content/picture/retitleworker.h"
#include "content/picture/ui/flashpro.h"
#include "effects/previewframestore.h"
#include "platform/commandids.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"
#include "support/workgate.h"

#include "../compiler/cardtestkit.h"
#include "../shell_ui/uitestsupport.h"
#include "flashtestkit.h"

using namespace korva;
using namespace std::chrono_literals;

namespace {

QString Shots()
{
    return qEnvironmentVariable("KORVA_FLASH_SHOTS");
}

void Shoot(QWidget* widget, const QString& name)
{
    if (Shots().isEmpty())
        return;
    QDir().mkpath(Shots());
    widget->grab().save(QDir(Shots()).filePath(name));
}

class FlashApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTexts();
        QDir root(folder.Path());
        root.mkpath(QStringLiteral("gif"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_SOURCE_DIR "/gif/tel.gif"), root.filePath(QStringLiteral("gif/tel.gif"))));
        app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        ASSERT_TRUE(app->InitInstance(options));
        frame = app->Frame();
        view = app->View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override
    {
        app.reset();
        ResetTexts();
    }

    // An animation area added through the tool bar command, its pane and the view
    // answering through the scripted dialogs.
    void AddScriptedArea(CFlashCrol*& area, CFlashpro*& pane)
    {
        frame->OnCommand(ID_ADD_FLASH);
        area = dynamic_cast<CFlashCrol*>(view->AreaSlot(KindFlash).At(0));
        ASSERT_NE(area, nullptr);
        pane = dynamic_cast<CFlashpro*>(frame->FlashPane);
        ASSERT_NE(pane, nullptr);
        pane->SetDialogs(&dialogs);
        view->SetDialogs(&dialogs);
    }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = QDir(folder.Path()).filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    template <typename W>
    W* Control(QWidget* pane, int id) const
    {
        return pane->findChild<W*>(QStringLiteral("c%1").arg(id));
    }

    ProgramFolder folder;
    // What the view and the pane ask; outlives the program.
    ScriptedDialogs dialogs;
    std::unique_ptr<CKORVAApp> app;
    CMainFrame* frame = nullptr;
    CKORVAView* view = nullptr;
};

TEST_F(FlashApp, AddChoosePreviewCompileSaveAndOpen)
{
    frame->OnCommand(ID_ADD_FLASH);
    ASSERT_EQ(view->AreaSlot(KindFlash).Size(), 1);
    auto* area = dynamic_cast<CFlashCrol*>(view->AreaSlot(KindFlash).At(0));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->FrameCount(), 4); // the shipped telephone
    auto* pane = dynamic_cast<CFlashpro*>(frame->FlashPane);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    ASSERT_NE(Control<QLineEdit>(pane, 1058), nullptr);
    EXPECT_EQ(Control<QLineEdit>(pane, 1058)->text(), area->FileName);
    EXPECT_EQ(Control<QLabel>(pane, 1127)->text(), QStringLiteral("4"));
    Shoot(frame, QStringLiteral("pane_tel.png"));

    // Another GIF through the pane's open button.
    const QString chosen = Write(QStringLiteral("two.gif"), flashkit::TwoFrames());
    dialogs.fileAnswers.push_back(chosen);
    pane->SetDialogs(&dialogs);
    view->SetDialogs(&dialogs);
    Control<QAbstractButton>(pane, 1059)->click();
    EXPECT_EQ(area->FileName, chosen);
    EXPECT_EQ(area->FrameCount(), 2);
    EXPECT_EQ(area->GifBytes(), flashkit::TwoFrames());
    EXPECT_EQ(Control<QLineEdit>(pane, 1058)->text(), chosen);
    // The pane shows the counts of the file just chosen.
    EXPECT_EQ(Control<QLabel>(pane, 1127)->text(), QStringLiteral("2"));
    EXPECT_EQ(Control<QLineEdit>(pane, 1060)->text(), QStringLiteral("2"));
    EXPECT_TRUE(dialogs.shown.empty());

    // Back to the telephone for the preview: it plays on the canvas.
    dialogs.fileAnswers.push_back(QDir(folder.Path()).filePath(QStringLiteral("gif/tel.gif")));
    Control<QAbstractButton>(pane, 1059)->click();
    ASSERT_EQ(area->FrameCount(), 4);
    EXPECT_EQ(Control<QLabel>(pane, 1127)->text(), QStringLiteral("4"));
    EXPECT_EQ(Control<QLineEdit>(pane, 1060)->text(), QStringLiteral("4"));
    area->Speed = 10;
    // The preview runs its own event loop until it is stopped: watched from a timer.
    const auto end = std::chrono::steady_clock::now() + test::kPatience;
    std::uint64_t played = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        played = view->Preview().Frames().Serial();
        if (played < 6 && std::chrono::steady_clock::now() < end)
            return;
        watch.stop();
        Shoot(frame, QStringLiteral("playing_tel.png"));
        view->OnStopPreview();
    });
    watch.start(10);
    view->OnStartPreview();
    view->StopPreviewAndWait();
    EXPECT_GE(played, 6u);

    // Compiled into a card data file that holds together.
    CompileServices services;
    const QString card = QDir(folder.Path()).filePath(QStringLiteral("KORVAD.BIN"));
    ASSERT_TRUE(CompileCardData(*view, card, services));
    QFile f(card);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    cardtest::CardFileSummary summary;
    EXPECT_EQ(cardtest::ValidateCardFile({bytes.begin(), bytes.end()}, false, &summary), "");
    EXPECT_EQ(summary.pageRecords, 4);

    // Saved, the project closed, and opened again.
    const QString project = QDir(folder.Path()).filePath(QStringLiteral("flash.ZQ"));
    ASSERT_TRUE(view->SaveProjectTo(project)) << (dialogs.shown.empty() ? std::string() : dialogs.shown.back().text.toStdString());
    const QByteArray gif = area->GifBytes();
    view->ResetProject();
    ASSERT_EQ(view->AreaSlot(KindFlash).Size(), 0);
    ASSERT_TRUE(view->OpenProjectFrom(project));
    ASSERT_EQ(view->AreaSlot(KindFlash).Size(), 1);
    auto* opened = dynamic_cast<CFlashCrol*>(view->AreaSlot(KindFlash).At(0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GifBytes(), gif);
    EXPECT_EQ(opened->FrameCount(), 4);
    EXPECT_EQ(opened->Speed, 10);
}

// Ticks a 10 ms timer on the window's thread while something runs there: each tick is
// an event the loop handled meanwhile. A tick may act on what it finds (`onTick`),
// and presses Cancel in a progress window shown once `cancelWhen` holds (never when
// none is given): Cancel comes at the moment the test means, not at whichever work
// happened to show the window first.
class LoopWatch {
public:
    explicit LoopWatch(std::function<bool()> cancelWhen, std::function<void()> onTick = {})
        : cancelWhen_(std::move(cancelWhen)), onTick_(std::move(onTick))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    int ticks = 0;
    bool sawWindow = false;

private:
    void Tick()
    {
        ++ticks;
        if (onTick_)
            onTick_();
        // An edit's progress window blocks no other window: it is found shown.
        QProgressDialog* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(top); progress && progress->isVisible())
                window = progress;
        if (!window)
            return;
        sawWindow = true;
        if (cancelWhen_ && cancelWhen_() && !window->wasCanceled())
            if (auto* button = window->findChild<QPushButton*>())
                QTest::mouseClick(button, Qt::LeftButton);
    }

    std::function<bool()> cancelWhen_;
    std::function<void()> onTick_;
    QTimer timer_;
};

// A long GIF chosen in the pane and opened in a project: the decode runs beside the
// window, whose events are handled before it ends; a progress window with Cancel
// shows, and Cancel leaves the area (or the open project) as it was. The decode waits
// at its start until the test has done what comes while it runs.
TEST_F(FlashApp, ALongGifLeavesTheWindowAnsweringAndCancelKeepsWhatWasThere)
{
    CFlashCrol* area = nullptr;
    CFlashpro* pane = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddScriptedArea(area, pane));
    const QString tel = area->FileName;
    const auto telFrames = area->Pictures();
    // The decode waits at the gate until the test lets it go: its length need not
    // outlast anything.
    const QByteArray longGif = flashkit::LongGif(1024, 1024, 16);
    const QString chosen = Write(QStringLiteral("long.gif"), longGif);
    test::WorkGate gate([](const QString& what) { return what.contains(QStringLiteral("long.gif")); });
    // The long file's frames, once a decode of them has ended and someone holds them.
    const auto held = [&] { return SharedFlashHeld(longGif, area->KeptSize()) != nullptr; };

    // Cancel pressed while the decode is held (the file's read before it may show the
    // window first and is left to end).
    const auto decodeHeld = [&] { return gate.Waiting() > 0; };

    // Cancelled: the telephone stays, and nothing of the long file is kept.
    {
        dialogs.fileAnswers.push_back(chosen);
        LoopWatch watch(decodeHeld);
        Control<QAbstractButton>(pane, 1059)->click();
        EXPECT_TRUE(watch.sawWindow);
        EXPECT_EQ(gate.Arrived(), 1);
        EXPECT_EQ(area->FileName, tel);
        EXPECT_EQ(Control<QLineEdit>(pane, 1058)->text(), tel);
        EXPECT_EQ(area->Pictures(), telFrames);
        EXPECT_EQ(area->FrameCount(), 4);
        EXPECT_FALSE(held());
        EXPECT_TRUE(dialogs.shown.empty());
    }
    // Left to finish: an event comes while the decode waits to begin; let go then, the
    // decode goes on to its end while that event holds the window's thread; the area
    // takes the file.
    {
        dialogs.fileAnswers.push_back(chosen);
        bool duringDecode = false;
        bool endedMeanwhile = false;
        LoopWatch watch({}, [&] {
            if (duringDecode || gate.Waiting() == 0)
                return;
            duringDecode = true;
            gate.Let();
            endedMeanwhile = test::PollUntil(held);
        });
        Control<QAbstractButton>(pane, 1059)->click();
        EXPECT_TRUE(duringDecode) << "no event was handled while the file was decoded";
        EXPECT_TRUE(endedMeanwhile) << "the decode stood still while the window's thread was busy";
        EXPECT_EQ(area->FileName, chosen);
        EXPECT_GT(area->FrameCount(), 0);
    }
    const QString project = QDir(folder.Path()).filePath(QStringLiteral("long.ZQ"));
    ASSERT_TRUE(view->SaveProjectTo(project));
    // Nobody holds the long file's frames any more: opening decodes them again.
    dialogs.fileAnswers.push_back(QDir(folder.Path()).filePath(QStringLiteral("gif/tel.gif")));
    Control<QAbstractButton>(pane, 1059)->click();
    ASSERT_EQ(area->FrameCount(), 4);
    ASSERT_FALSE(held());
    dialogs.shown.clear();
    {
        LoopWatch watch(decodeHeld);
        EXPECT_FALSE(view->OpenProjectFrom(project));
        EXPECT_TRUE(watch.sawWindow);
        EXPECT_EQ(gate.Arrived(), 3);
    }
    ASSERT_EQ(view->AreaSlot(KindFlash).Size(), 1);
    auto* kept = dynamic_cast<CFlashCrol*>(view->AreaSlot(KindFlash).At(0));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->FrameCount(), 4);
    EXPECT_NE(kept->FileName, chosen);
    {
        LoopWatch watch({}, [&] {
            if (gate.Waiting() > 0)
                gate.Let();
        });
        EXPECT_TRUE(view->OpenProjectFrom(project));
        EXPECT_GT(watch.ticks, 0) << "the window did not answer during the open";
        EXPECT_EQ(gate.Arrived(), 4);
    }
    auto* opened = dynamic_cast<CFlashCrol*>(view->AreaSlot(KindFlash).At(0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->FileName, chosen);
    EXPECT_GT(opened->FrameCount(), 0);
}

// Told to end (as a quit signal does) while a long GIF decodes: the wait ends, the
// decode is stopped rather than kept, and the area keeps what it had. How soon it
// ends is measured in bench/flashwait_bench.cpp.
TEST_F(FlashApp, AQuitDuringALongDecodeEndsTheWait)
{
    CFlashCrol* area = nullptr;
    CFlashpro* pane = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddScriptedArea(area, pane));
    const QString tel = area->FileName;
    const QByteArray longGif = flashkit::LongGif(1024, 1024, 16);
    dialogs.fileAnswers.push_back(Write(QStringLiteral("long.gif"), longGif));
    // The decode begins once the wait has ended it: only the end stops it.
    test::WorkGate gate([](const QString& what) { return what.contains(QStringLiteral("long.gif")); });
    bool told = false;
    LoopWatch watch({}, [&] {
        // Told once, while the decode is still under way.
        if (told || gate.Waiting() == 0)
            return;
        told = true;
        QCoreApplication::exit(0);
    });
    Control<QAbstractButton>(pane, 1059)->click();
    ASSERT_TRUE(told) << "the choice was not decoded beside the window";
    // The application's loop ends the exit it was told, so later loops run again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(area->FileName, tel);
    EXPECT_EQ(area->FrameCount(), 4);
    EXPECT_EQ(SharedFlashHeld(longGif, area->KeptSize()), nullptr);
    EXPECT_TRUE(dialogs.shown.empty());
}

// The pane's worker waits a long interval after its pass until the program ends;
// ending the program cuts that wait short and joins the worker, which then holds
// nothing of its pass.
TEST_F(FlashApp, ProgramEndsCleanlyWhileTheRetitleWorkerRuns)
{
    frame->OnCommand(ID_ADD_FLASH);
    auto* pane = dynamic_cast<CFlashpro*>(frame->FlashPane);
    ASSERT_NE(pane, nullptr);
    auto passes = std::make_shared<std::atomic<int>>(0);
    // An hour between passes: an end that waited it out would hang.
    pane->SetRetitleWorker(std::make_unique<RetitleWorker>([passes] { ++*passes; }, 1h));
    pane->Worker().Start();
    ASSERT_TRUE(test::PollUntil([&] { return passes->load() >= 1; }));

    const auto before = std::chrono::steady_clock::now();
    app.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, test::kPatience);
    EXPECT_EQ(passes->load(), 1);
    EXPECT_EQ(passes.use_count(), 1) << "the worker's pass outlived the program";
}

} // namespace
