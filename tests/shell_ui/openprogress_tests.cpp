// A long open shows how far it has come in a window that keeps the frame answering,
// and Cancel there leaves the open project as it was.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include <csignal>

#include <QAction>
#include <QDir>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QApplication>
#include <QProgressBar>
#include <QMenuBar>
#include <QMetaObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "content/clock/datecrol.h"
#include "content/clock/localclock.h"
#include "content/picture/photocrol.h"
#include "link/linkprogress.h"
#include "link/ui/progressdialog.h"
#include "platform/archive.h"
#include "platform/quitsignals.h"
#include "shell/openprogress.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "canvas/ui/canvaswidget.h"
#include "shell/ui/openprogresswindow.h"
#include "support/lockwatch.h"
#include "support/scripteddialogs.h"
#include "support/workgate.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// Where in an open the operator cancels: while the file is read, while the loader
// pauses between records, or while the areas are rebuilt.
enum class Stage { None, Reading, Waiting, Rebuilding };

// The stored name of the English language file.
const QString kEnglish = QStringLiteral("config\\language\\English.inf");

// The open's progress window while it shows.
QProgressDialog* VisibleProgressWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QProgressDialog*>(top); window && window->isVisible())
            return window;
    return nullptr;
}

class OpenProgressUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTexts();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        ASSERT_TRUE(app.InitInstance(options));
        view = app.View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app.Frame()));
        // The loader's pause before each caption item, shortened but through the
        // open's own wait, in the progress window's event loop.
        CPhotoCrol::SetLoadWait([this](const Archive& ar, int) { LoaderPause(ar); });
    }
    void TearDown() override
    {
        CPhotoCrol::SetLoadWait([](int) {});
        ResetTexts();
    }

    // A project of picture-text areas with as many caption items as `items` says, in
    // the language of the file `language` names (none: the one shown).
    QString Project(const QString& name, std::initializer_list<int> items, const QString& language = {})
    {
        ScriptedDialogs dialogs;
        CKORVAView source(&dialogs, nullptr);
        source.SetProgramFolder(folder.Path());
        source.LanguagePath = language;
        source.OnAddProgram();
        for (const int count : items) {
            auto* area = dynamic_cast<CPhotoCrol*>(source.AddAreaOfKind(KindPhoto));
            for (int i = 0; i < count; ++i) {
                auto item = std::make_unique<CPhotocaptionCrol>();
                item->ItemName = QStringLiteral("字幕%1").arg(i);
                area->PlayOrder.append(item->ItemName);
                area->CaptionItems.push_back(std::move(item));
            }
        }
        const QString path = QDir(folder.Path()).filePath(name);
        EXPECT_TRUE(source.SaveProjectTo(path));
        return path;
    }

    // Runs the open while a timer watches (and, past cancelAt percent, cancels) the
    // progress window.
    bool OpenWatched(const QString& path, int cancelAt = 101)
    {
        QTimer timer;
        timer.setInterval(15);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            QProgressDialog* window = VisibleProgressWindow();
            if (!window)
                return;
            shownValues.push_back(window->value());
            shownLabel = window->labelText();
            if (window->value() >= cancelAt)
                if (auto* cancel = window->findChild<QPushButton*>())
                    QTest::mouseClick(cancel, Qt::LeftButton);
        });
        timer.start();
        return view->OpenProjectFrom(path);
    }

    static QProgressDialog* ShownWindow() { return VisibleProgressWindow(); }
    // Cancel clicked in the progress window, once.
    void ClickCancel(Stage at)
    {
        QProgressDialog* window = ShownWindow();
        auto* cancel = window ? window->findChild<QPushButton*>() : nullptr;
        if (!cancel || cancelledAt != Stage::None)
            return;
        cancelledAt = at;
        QTest::mouseClick(cancel, Qt::LeftButton);
    }
    // Each value the bar takes while shown: the open reports it between the records
    // it reads (below 90) and after each area it rebuilds (past 90).
    void WatchTheBar()
    {
        auto* window = app.Frame()->findChild<QProgressDialog*>();
        auto* bar = window ? window->findChild<QProgressBar*>() : nullptr;
        if (!bar || watched_ == bar)
            return;
        watched_ = bar;
        QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int value) {
            const Stage stage = value > 90 ? Stage::Rebuilding : Stage::Reading;
            if (cancelIn == stage && value >= 20 && value < 100)
                ClickCancel(stage);
        });
    }
    void LoaderPause(const Archive& ar)
    {
        ++pauses;
        WatchTheBar();
        // Cancel comes while the wait runs.
        if (cancelIn == Stage::Waiting && ShownWindow())
            QTimer::singleShot(0, app.Frame(), [this] { ClickCancel(Stage::Waiting); });
        try {
            OpenWait(ar, 8);
        } catch (const OpenCancelled&) {
            waitEndedTheOpen = true;
            throw;
        }
    }

    ProgramFolder folder;
    CKORVAApp app;
    CKORVAView* view = nullptr;
    int ticks = 0;
    int pauses = 0;
    std::vector<int> shownValues;
    Stage cancelIn = Stage::None;
    Stage cancelledAt = Stage::None;
    bool waitEndedTheOpen = false;
    QProgressBar* watched_ = nullptr;
    QString shownLabel;
};

TEST_F(OpenProgressUse, ALongOpenShowsItsProgressAndTheFrameKeepsAnswering)
{
    const QString path = Project(QStringLiteral("many.ZQ"), {150});
    ASSERT_TRUE(OpenWatched(path));
    EXPECT_EQ(pauses, 150);
    EXPECT_GT(ticks, 20);
    ASSERT_FALSE(shownValues.empty());
    EXPECT_GT(shownValues.back(), shownValues.front());
    EXPECT_EQ(view->AreaSlot(KindPhoto).Size(), 1);
    EXPECT_EQ(static_cast<CPhotoCrol*>(view->AreaSlot(KindPhoto).At(0))->CaptionItems.size(), 150u);
    EXPECT_EQ(app.Frame()->windowTitle(), QStringLiteral("many.ZQ - KORVA"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The window's thread held by the open for 0.15 s: the open's window shows at its
// next report, so the frame does not go longer than that without answering.
TEST_F(OpenProgressUse, TheWindowShowsOnceTheOpenHasHeldTheThread150Ms)
{
    const QString path = Project(QStringLiteral("two.ZQ"), {2});
    QElapsedTimer since;
    bool shownAtSecond = false;
    CPhotoCrol::SetLoadWait([&](const Archive& ar, int) {
        ++pauses;
        if (pauses == 1) {
            // The loader at work on the window's thread, a little past 0.15 s: the
            // window's own clock starts a moment after this one.
            while (since.elapsed() < 200) {
            }
        } else if (pauses == 2) {
            shownAtSecond = ShownWindow() != nullptr;
        }
        OpenWait(ar, 1);
    });
    since.start();
    ASSERT_TRUE(view->OpenProjectFrom(path));
    EXPECT_EQ(pauses, 2);
    EXPECT_TRUE(shownAtSecond);
}

// Cancel at any stage of the open, in the real window and its wait.
TEST_F(OpenProgressUse, CancelLeavesTheOpenProjectAsItWas)
{
    ASSERT_TRUE(view->OpenProjectFrom(Project(QStringLiteral("old.ZQ"), {2})));
    view->Modified = true;
    const std::vector<CControlWindow*> areas = view->AreasOf(view->ProgramArray.At(0)->Key);
    const QString title = app.Frame()->windowTitle();
    ASSERT_EQ(title, QStringLiteral("old.ZQ - KORVA"));
    // Two areas: the rebuild reports between them.
    const QString many = Project(QStringLiteral("many.ZQ"), {150, 1});

    for (const Stage stage : {Stage::Reading, Stage::Waiting, Stage::Rebuilding}) {
        SCOPED_TRACE(int(stage));
        cancelIn = stage;
        cancelledAt = Stage::None;
        waitEndedTheOpen = false;
        EXPECT_FALSE(view->OpenProjectFrom(many));
        EXPECT_EQ(cancelledAt, stage);
        // A cancel during the pause ends it there, not at the next record.
        EXPECT_EQ(waitEndedTheOpen, stage == Stage::Waiting);
        EXPECT_EQ(view->ProgramArray.Size(), 1);
        EXPECT_EQ(view->AreasOf(view->ProgramArray.At(0)->Key), areas);
        EXPECT_EQ(static_cast<CPhotoCrol*>(areas.at(0))->CaptionItems.size(), 2u);
        EXPECT_EQ(app.Frame()->windowTitle(), title);
        EXPECT_EQ(view->WindowTitle(), title);
        EXPECT_TRUE(view->Modified);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Cancel in the open's window, and a quit signal, end the open's last wait: for the
// lock of the settings store (the recent files), which another run holds. The open
// ends then as a cancelled one: the project open before back, the list as it was, the
// other run's lock untouched.
TEST_F(OpenProgressUse, CancelOrAQuitEndTheWaitForASettingsLockAnotherRunHolds)
{
    static QTemporaryDir config; // the settings path stays set for the rest of the run
    ASSERT_TRUE(config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QString old = Project(QStringLiteral("old.ZQ"), {2});
    ASSERT_TRUE(view->OpenProjectFrom(old));
    const std::vector<CControlWindow*> areas = view->AreasOf(view->ProgramArray.At(0)->Key);
    const QStringList recent = view->RecentFiles();
    ASSERT_EQ(recent.value(0), QFileInfo(old).absoluteFilePath());
    const QString path = Project(QStringLiteral("locked.ZQ"), {1});
    const QString lock = config.filePath(QStringLiteral("KORVA/KORVA.conf.lock"));
    for (const bool quitting : {false, true}) {
        SCOPED_TRACE(quitting ? "a quit signal" : "Cancel");
        QLockFile otherRun(lock);
        ASSERT_TRUE(otherRun.tryLock(0));
        test::LockWatch watch(lock);
        QuitSignals quit;
        bool ended = false;
        // A wait Cancel did not end would last as long as the other run: it lets go
        // past the tests' patience, and the test fails.
        QElapsedTimer endedFor;
        bool letGo = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (ended) {
                if (!letGo && endedFor.elapsed() > 60000) {
                    letGo = true;
                    otherRun.unlock();
                }
                return;
            }
            if (!watch.Looked(0))
                return;
            if (quitting) {
                ended = true;
                endedFor.start();
                ::raise(SIGTERM);
                return;
            }
            // Clicked as the user clicks it, once the window shows.
            for (auto* window : app.Frame()->findChildren<QProgressDialog*>())
                if (auto* cancel = window->isVisible() ? window->findChild<QPushButton*>() : nullptr) {
                    ended = true;
                    endedFor.start();
                    QTest::mouseClick(cancel, Qt::LeftButton);
                }
        });
        tick.start(5);
        EXPECT_FALSE(view->OpenProjectFrom(path));
        tick.stop();
        EXPECT_TRUE(ended);
        EXPECT_FALSE(letGo);
        EXPECT_EQ(view->RecentFiles(), recent);
        EXPECT_TRUE(otherRun.isLocked());
        EXPECT_TRUE(QFileInfo::exists(lock));
        EXPECT_EQ(view->AreasOf(view->ProgramArray.At(0)->Key), areas);
        if (!quitting)
            continue;
        // The program ends; the exit it asked is taken back for the tests after.
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
        EXPECT_EQ(probe.exec(), -1);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
}

// Counts what the frame's widgets are given: presses of Home, and mouse presses.
class FrameInputSeen : public QObject {
public:
    explicit FrameInputSeen(QWidget* frame) : frame_(frame) { qApp->installEventFilter(this); }
    int homes = 0;
    int presses = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (!widget || (widget != frame_ && !frame_->isAncestorOf(widget)))
            return false;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Home)
            ++homes;
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }

private:
    QWidget* frame_;
};

// The open's window takes no keyboard: what is typed into the frame while the open
// runs is kept for it until the open has ended. A click there meanwhile goes nowhere:
// nothing else starts while the project is half read.
TEST_F(OpenProgressUse, KeysTypedIntoTheFrameDuringAnOpenComeAfterItAndClicksGoNowhere)
{
    const QString path = Project(QStringLiteral("two.ZQ"), {2});
    FrameInputSeen seen(app.Frame());
    int homesDuring = -1;
    int pressesDuring = -1;
    CPhotoCrol::SetLoadWait([&](const Archive& ar, int) {
        if (homesDuring < 0) {
            while (!ShownWindow())
                OpenWait(ar, 1);
            QWindow* frame = app.Frame()->windowHandle();
            QTest::keyClick(frame, Qt::Key_Home);
            QTest::mouseClick(frame, Qt::LeftButton, {}, app.Canvas()->mapTo(app.Frame(), app.Canvas()->rect().center()));
            OpenWait(ar, 1);
            homesDuring = seen.homes;
            pressesDuring = seen.presses;
        }
        OpenWait(ar, 1);
    });
    ASSERT_TRUE(view->OpenProjectFrom(path));
    EXPECT_EQ(homesDuring, 0);
    EXPECT_EQ(pressesDuring, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return seen.homes > 0; })) << "the key typed into the frame was lost";
    EXPECT_EQ(seen.presses, 0);
}

// Escape typed into the frame while an open runs cancels it, as Escape in its window
// did when that window took the keyboard: the project open before stays.
TEST_F(OpenProgressUse, EscapeTypedIntoTheFrameCancelsTheOpen)
{
    ASSERT_TRUE(view->OpenProjectFrom(Project(QStringLiteral("old.ZQ"), {2})));
    const QString title = app.Frame()->windowTitle();
    const QString path = Project(QStringLiteral("three.ZQ"), {3});
    bool typed = false;
    CPhotoCrol::SetLoadWait([&](const Archive& ar, int) {
        if (!typed) {
            while (!ShownWindow())
                OpenWait(ar, 1);
            typed = true;
            QTest::keyClick(app.Frame()->windowHandle(), Qt::Key_Escape);
        }
        OpenWait(ar, 1);
    });
    EXPECT_FALSE(view->OpenProjectFrom(path));
    EXPECT_TRUE(typed);
    EXPECT_EQ(app.Frame()->windowTitle(), title);
    ASSERT_EQ(view->AreaSlot(KindPhoto).Size(), 1);
    EXPECT_EQ(static_cast<CPhotoCrol*>(view->AreaSlot(KindPhoto).At(0))->CaptionItems.size(), 2u);
}

// The window says what it opens in the language shown.
TEST_F(OpenProgressUse, TheLabelSpeaksTheLanguageShown)
{
    ASSERT_TRUE(OpenWatched(Project(QStringLiteral("many.ZQ"), {150})));
    EXPECT_EQ(shownLabel, QStringLiteral("正在打开many.ZQ..."));
}

// A cancelled open of a project in another language leaves the window in the one
// shown before, also where no language had been picked: texts, menu, Qt's buttons.
TEST_F(OpenProgressUse, CancelPutsBackTheLanguageShownBefore)
{
    ASSERT_TRUE(view->LanguagePath.isEmpty());
    const QString stop = UiTexts().Text(1012);
    const auto menuHolds = [&](const QString& text) {
        for (QAction* action : app.Frame()->menuBar()->findChildren<QAction*>())
            if (action->text() == text)
                return true;
        return false;
    };
    ASSERT_TRUE(menuHolds(stop)) << stop.toStdString();
    const QString noButton = QCoreApplication::translate("QPlatformTheme", "&No");
    ASSERT_EQ(noButton, QStringLiteral("否(&N)"));

    const QString path = Project(QStringLiteral("english.ZQ"), {150}, kEnglish);
    // Cancelled in the rebuild, after the file was read and its language taken.
    struct CancelInRebuild : OpenProgress {
        int reports = 0;
        void Begin(const QString&) override {}
        bool Report(int percent) override { return ++reports, percent <= 90; }
        bool Wait(int) override { return true; }
        void End() override {}
    } progress;
    view->SetOpenProgress(&progress);
    EXPECT_FALSE(view->OpenProjectFrom(path));
    view->SetOpenProgress(nullptr);
    EXPECT_GT(progress.reports, 0);
    EXPECT_EQ(UiTexts().Text(1012), stop);
    EXPECT_TRUE(menuHolds(stop));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), noButton);
    EXPECT_TRUE(view->LanguagePath.isEmpty());
}

// An open that changes the language has the language's files read first by other
// work, the windows answering: a busy disk holds that work, not the window. Until it
// ends, the window speaks the language it spoke; an open that keeps the language
// reads nothing ahead.
TEST_F(OpenProgressUse, TheLanguagesFilesAreReadAheadWhileTheWindowAnswers)
{
    const QString stop = UiTexts().Text(1012);
    const QString path = Project(QStringLiteral("english.ZQ"), {}, kEnglish);
    test::WorkGate gate([](const QString& what) { return what == QStringLiteral("read ahead language"); });
    bool asked = false;
    bool made = false;
    bool spokeBefore = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (gate.Waiting() == 0)
            return;
        if (!asked) {
            asked = true;
            QMetaObject::invokeMethod(app.Frame(), [&made] { made = true; }, Qt::QueuedConnection);
        } else if (made) {
            spokeBefore = UiTexts().Text(1012) == stop;
            gate.Let();
        }
    });
    tick.start(1);
    ASSERT_TRUE(view->OpenProjectFrom(path));
    EXPECT_EQ(gate.Arrived(), 1);
    EXPECT_TRUE(spokeBefore);
    EXPECT_NE(UiTexts().Text(1012), stop);
    // Opened again: the language stays, nothing to read ahead.
    ASSERT_TRUE(view->OpenProjectFrom(path));
    EXPECT_EQ(gate.Arrived(), 1);
}

// A clock that stands still and, the first time it is read once armed, runs
// `onFirstRead` on the reading thread before answering.
class ReadOnceClock : public LocalClock {
public:
    std::int64_t NowMs() const override { return 1709294400000; }
    QTimeZone Zone() const override { return QTimeZone::utc(); }
    WallTime Now() const override
    {
        std::function<void()> first;
        {
            const std::lock_guard guard(lock_);
            first = std::exchange(onFirstRead, {});
        }
        if (first)
            first();
        return LocalClock::Now();
    }
    mutable std::function<void()> onFirstRead;

private:
    mutable std::mutex lock_;
};

// On the reading thread: waits, tens of seconds at most, until the UI thread finds the
// open's window shown, and then has Cancel clicked there. True when it was shown.
bool CancelOnceShown(QWidget* anyWindow)
{
    struct Seen {
        std::mutex lock;
        std::condition_variable changed;
        bool shown = false;
    };
    auto seen = std::make_shared<Seen>();
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::unique_lock guard(seen->lock);
    while (!seen->shown && std::chrono::steady_clock::now() < due) {
        QMetaObject::invokeMethod(
            anyWindow,
            [seen] {
                if (!VisibleProgressWindow())
                    return;
                const std::lock_guard shownGuard(seen->lock);
                seen->shown = true;
                seen->changed.notify_all();
            },
            Qt::QueuedConnection);
        seen->changed.wait_for(guard, std::chrono::milliseconds(50), [&] { return seen->shown; });
    }
    if (!seen->shown)
        return false;
    QMetaObject::invokeMethod(
        anyWindow,
        [] {
            QProgressDialog* window = VisibleProgressWindow();
            if (auto* cancel = window ? window->findChild<QPushButton*>() : nullptr)
                QTest::mouseClick(cancel, Qt::LeftButton);
        },
        Qt::QueuedConnection);
    return true;
}

// A small file whose areas take long to draw: the slow part reports nothing, yet the
// window shows once the open takes long, and its Cancel ends the open with the project
// open before kept.
TEST_F(OpenProgressUse, TheWindowShowsAndCancelsWhileLargeAreasAreMade)
{
    ASSERT_TRUE(view->OpenProjectFrom(Project(QStringLiteral("old.ZQ"), {2})));
    const std::vector<CControlWindow*> areas = view->AreasOf(view->ProgramArray.At(0)->Key);
    const QString title = app.Frame()->windowTitle();

    QString path;
    {
        ScriptedDialogs dialogs;
        CKORVAView source(&dialogs, nullptr);
        source.SetProgramFolder(folder.Path());
        source.OnAddProgram();
        auto* date = dynamic_cast<CDateCrol*>(source.AddAreaOfKind(KindDate));
        ASSERT_NE(date, nullptr);
        date->Width = 1024;
        date->Height = 1024;
        path = QDir(folder.Path()).filePath(QStringLiteral("large.ZQ"));
        ASSERT_TRUE(source.SaveProjectTo(path));
    }
    auto clock = std::make_shared<ReadOnceClock>();
    const LocalClockScope clockScope(clock);
    bool shown = false;
    clock->onFirstRead = [&] { shown = CancelOnceShown(app.Frame()); };
    EXPECT_FALSE(view->OpenProjectFrom(path));
    EXPECT_TRUE(shown);
    EXPECT_EQ(view->ProgramArray.Size(), 1);
    EXPECT_EQ(view->AreasOf(view->ProgramArray.At(0)->Key), areas);
    EXPECT_EQ(app.Frame()->windowTitle(), title);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The opened program is drawn once, by the open's last step: the tree's selection of
// each program it is given, and of the current one, only chooses it, and the canvas
// window laid out anew around a screen larger than itself (its scroll bars shown)
// keeps the drawing.
TEST_F(OpenProgressUse, AnOpenDrawsTheOpenedProgramOnce)
{
    struct Case {
        const char* what;
        int programs;
        int areas;
    };
    const Case cases[] = {{"one program of 8 date areas", 1, 8}, {"three programs of 2 date areas", 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        CKORVAView source(&dialogs, nullptr);
        source.SetProgramFolder(folder.Path());
        source.LedParameters.LedWidth = 2048;
        source.LedParameters.LedHeight = 2048;
        for (int p = 0; p < c.programs; ++p) {
            source.OnAddProgram();
            for (int a = 0; a < c.areas; ++a)
                ASSERT_NE(source.AddAreaOfKind(KindDate), nullptr);
        }
        const QString path = QDir(folder.Path()).filePath(QStringLiteral("dates.ZQ"));
        ASSERT_TRUE(source.SaveProjectTo(path));

        const int before = view->ProgramDraws;
        ASSERT_TRUE(view->OpenProjectFrom(path));
        // What the open left for the window to do.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(view->ProgramDraws - before, 1);
        EXPECT_EQ(view->ProgramArray.Size(), c.programs);
        // What it drew is the current program, whole.
        ASSERT_NE(view->CurrentProgram(), nullptr);
        EXPECT_EQ(view->CurrentProgram()->Key, view->CurrentProgramKey);
    }
}

} // namespace

namespace {

// An edit's wait in the progress window's loop ends as soon as its work has ended,
// not at the end of the look it is in: what the work made is taken at once.
TEST(ProgressWindowWait, EndsWhenItsWorkEnds)
{
    QWidget owner;
    OpenProgressWindow progress(&owner);
    progress.BeginWork(QStringLiteral("图文1"));
    bool ended = false;
    QTimer::singleShot(0, &owner, [&ended] { ended = true; });
    // A wait that did not look for the end would run on until this Cancel.
    QTimer cancel;
    cancel.setSingleShot(true);
    QObject::connect(&cancel, &QTimer::timeout, &owner, [&progress] {
        progress.Window()->cancel();
        emit progress.Window()->canceled();
    });
    cancel.start(10'000);
    EXPECT_TRUE(progress.WaitUntil(600'000, [&ended] { return ended; }));
    EXPECT_TRUE(ended);
    progress.End();
}

// An edit's window is up at the first look once its work has run 0.15 s, the longest
// the window may seem to do nothing, however long an open waits before it shows.
TEST(ProgressWindowWait, AnEditsWindowShowsOnceItsWorkHasRun150Ms)
{
    QWidget owner;
    OpenProgressWindow progress(&owner, 10'000);
    progress.BeginWork(QStringLiteral("图文1"));
    // The window's clock started before this one.
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 150)
        QThread::msleep(2);
    EXPECT_TRUE(progress.Report(0));
    ASSERT_NE(progress.Window(), nullptr);
    EXPECT_TRUE(progress.Window()->isVisible());
    progress.End();
}

// A wait shown within the card link's window (an animation decoded by the compile of a
// send): the link's window keeps the other windows' input, but the Cancel of the
// wait's own window is clicked as ever and ends it (a modal link window blocked it).
TEST(ProgressWindowWait, AWaitsCancelWithinTheLinksWindowIsClicked)
{
    UiTexts().SetBuiltinTexts();
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    CProgress link(&owner);
    CKORVAView view;
    LinkProgress linkProgress(view, &link);
    linkProgress.ShowProgress();
    OpenProgressWindow work(&owner, 0);
    work.Begin(QStringLiteral("tel.gif"));
    ASSERT_TRUE(work.Report(0));
    QProgressDialog* window = work.Window();
    ASSERT_TRUE(window && window->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* cancel = window->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTimer::singleShot(0, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    EXPECT_FALSE(work.WaitUntil(int(std::chrono::milliseconds(test::kPatience).count()), nullptr))
        << "the click on Cancel went nowhere";
    work.End();
    linkProgress.CloseProgress();
}

} // namespace
