// Opening a project whose areas take long to draw: the long part is made while the
// windows keep answering, a cancel then keeps the project open before, and the canvas
// after the open shows what drawing the same areas afresh shows.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/localclock.h"
#include "content/clock/zqcrol.h"
#include "content/picture/photocrol.h"
#include "content/picture/photopiccrol.h"
#include "content/table/phototablecrol.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "platform/archive.h"
#include "shell/openprogress.h"
#include "shell/readahead.h"
#include "support/waituntil.h"
#include "texts/readfailure.h"
#include "support/workgate.h"

using namespace korva;
using namespace canvastest;

namespace {

// Noon on 1 March 2024, UTC.
constexpr std::int64_t kNoon = 1709294400000;

// A clock that stands still; the first time it is read once armed it runs `onFirstRead`
// on the reading thread before answering.
class ArmedClock : public LocalClock {
public:
    std::int64_t NowMs() const override { return kNoon; }
    QTimeZone Zone() const override { return QTimeZone::utc(); }
    WallTime Now() const override
    {
        std::function<void()> first;
        if (armed) {
            const std::lock_guard guard(lock_);
            first = std::exchange(onFirstRead, {});
        }
        if (first)
            first();
        return LocalClock::Now();
    }
    std::atomic<bool> armed{false};
    mutable std::function<void()> onFirstRead;

private:
    mutable std::mutex lock_;
};

// Posts a call to the UI thread and waits, for tens of seconds at most, until the UI
// thread has made it: true when it did, so the windows answered meanwhile.
bool AnsweredWhileWaiting()
{
    struct Answer {
        std::mutex lock;
        std::condition_variable made;
        bool done = false;
    };
    auto answer = std::make_shared<Answer>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [answer] {
            const std::lock_guard guard(answer->lock);
            answer->done = true;
            answer->made.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock guard(answer->lock);
    return answer->made.wait_for(guard, std::chrono::seconds(30), [&] { return answer->done; });
}

// The open's window (and the busy window) as a test sees it: waits run the event
// loop, and it cancels once told to, until the next wait begins. It arms the clock
// once the areas are being rebuilt (the file read: the countdown reads the clock when
// it is made).
struct AnsweringProgress : OpenProgress {
    std::atomic<bool> cancel{false};
    bool cancelled = false;
    ArmedClock* clock = nullptr;
    std::function<void(int)> onReport;
    void Begin(const QString&) override { cancel = false; }
    bool Report(int percent) override
    {
        if (percent > 90 && clock)
            clock->armed = true;
        if (onReport)
            onReport(percent);
        QCoreApplication::processEvents();
        return Going();
    }
    bool Wait(int ms) override
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
        return Going();
    }
    void End() override {}
    bool Going()
    {
        cancelled = cancelled || cancel;
        return !cancel;
    }
};

template <typename T>
T& AddAt(CKORVAView& view, int kind, QRect box)
{
    auto* area = dynamic_cast<T*>(view.AddAreaOfKind(kind));
    EXPECT_NE(area, nullptr);
    area->Width = box.width();
    area->Height = box.height();
    area->ProgramPos = box.topLeft();
    area->UpdatePosition();
    return *area;
}

// One area of each kind whose drawing or pages are pictures of its size, a
// picture-text area showing a stored page among them.
void FillLargeAreas(CKORVAView& view)
{
    AddAt<CStaticTextCrol>(view, KindStaticText, {0, 0, 400, 200}).Text = QStringLiteral("Opened while answering");
    AddAt<CDateCrol>(view, KindDate, {400, 0, 400, 100}).TimeShown = CDateCrol::ShownValue(CDateCrol::TimeElement);
    AddAt<CDialCrol>(view, KindDial, {0, 200, 240, 240});
    AddAt<CCipherTimeCrol>(view, KindCipherTime, {400, 100, 400, 60}).Text = QStringLiteral("Days");
    AddAt<CZqCrol>(view, KindTemperature, {400, 160, 300, 40}).Text = QStringLiteral("Out");
    AddAt<CMovingCrol>(view, KindMoving, {700, 200, 300, 150}).Text = QString(400, QLatin1Char('W'));
    AddAt<CCaptionCrol>(view, KindCaption, {700, 360, 300, 60}).Text = QStringLiteral("A caption of two pages");
    auto& photo = AddAt<CPhotoCrol>(view, KindPhoto, {240, 200, 300, 180});
    auto item = std::make_unique<CPhotopicCrol>();
    item->ItemName = QStringLiteral("P");
    item->Width = 300;
    item->Height = 180;
    PINGDATA page = item->PageRecord();
    page.Width = 300;
    page.Height = 180;
    auto picture = std::make_shared<Bitmap>(300, 180);
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 300; ++x)
            picture->SetPixel(x, y, RGBColor(x, y, (x ^ y) & 0xFF));
    page.PageBitmap = std::move(picture);
    item->SetPage(page);
    photo.PlayOrder.append(item->ItemName);
    photo.PictureItems.push_back(std::move(item));
    photo.CurrentItemName = QStringLiteral("P");
    photo.CurrentPage = 0;
}

bool SamePixels(const Bitmap& a, const Bitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() && a.Image() == b.Image();
}

class OpenWhileAnswering : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.view->LedParameters.LedWidth = rig.view->LedParameters.LedWidth;
        source.view->LedParameters.LedHeight = rig.view->LedParameters.LedHeight;
        FillLargeAreas(*source.view);
        path = rig.dir.filePath(QStringLiteral("large.ZQ"));
        ASSERT_TRUE(source.view->SaveProjectTo(path));
        // What drawing each area afresh shows, its pages made for what it holds now.
        for (CControlWindow* area : source.view->AreasOf(source.Program().Key))
            area->RebuildPages();
        source.view->RepaintCanvasNow();
        progress.clock = clock.get();
        rig.view->SetOpenProgress(&progress);
        SetBusyProgress(&progress);
    }
    void TearDown() override
    {
        SetBusyProgress(nullptr);
        rig.view->SetOpenProgress(nullptr);
    }

    std::shared_ptr<ArmedClock> clock = std::make_shared<ArmedClock>();
    LocalClockScope clockScope{clock};
    ViewRig rig{1024, 512};
    ViewRig source{1024, 512};
    AnsweringProgress progress;
    QString path;
};

// The date is drawn at the time it reads: while it is made, a call posted to the UI
// thread is made, and the canvas then shows what drawing the areas afresh shows.
TEST_F(OpenWhileAnswering, TheWindowsAnswerWhileTheAreasAreMade)
{
    bool answered = false;
    bool read = false;
    clock->onFirstRead = [&] {
        read = true;
        answered = AnsweredWhileWaiting();
    };
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    EXPECT_TRUE(read);
    EXPECT_TRUE(answered);
    ASSERT_EQ(rig.view->AreaSlot(KindPhoto).Size(), 1);
    // The stored page shows.
    EXPECT_EQ(rig.view->Surface.GetPixel(250, 210), RGBColor(10, 10, 0));
    EXPECT_TRUE(SamePixels(rig.view->Surface, source.view->Surface));
    // Drawn again, as choosing the program draws it.
    rig.view->RepaintCanvasNow();
    EXPECT_TRUE(SamePixels(rig.view->Surface, source.view->Surface));
}

// Cancel while the areas are made: the project open before stays, and draws as it
// did.
TEST_F(OpenWhileAnswering, CancelWhileTheAreasAreMadeKeepsTheProjectOpenBefore)
{
    CStaticTextCrol& kept = AddAt<CStaticTextCrol>(*rig.view, KindStaticText, {10, 10, 300, 120});
    kept.Text = QStringLiteral("Kept");
    rig.view->RepaintCanvasNow();
    const Bitmap before = rig.view->Surface;
    const std::vector<std::pair<QString, QString>> items = ViewItems(*rig.view);

    clock->onFirstRead = [&] { progress.cancel = true; };
    EXPECT_FALSE(rig.view->OpenProjectFrom(path));
    EXPECT_TRUE(progress.cancelled);
    EXPECT_EQ(ViewItems(*rig.view), items);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    rig.view->RepaintCanvasNow();
    EXPECT_TRUE(SamePixels(rig.view->Surface, before));
}

// A record that is most of the file (a table item of 40,000 cells): the open shows
// how far it has come while it reads the record, not only after it, so its window
// shows and the windows answer during a long record too.
TEST_F(OpenWhileAnswering, ALongRecordShowsTheOpenGoingOnWhileItIsRead)
{
    ViewRig table{1024, 512};
    auto& photo = AddAt<CPhotoCrol>(*table.view, KindPhoto, {0, 0, 200, 100});
    auto item = std::make_unique<CPhototableCrol>();
    item->ItemName = QStringLiteral("T");
    constexpr int n = 200;
    CTableDoc& t = item->Table;
    t.RowHeights.assign(n + 1, 4);
    t.ColumnWidths.assign(n + 1, 4);
    t.RowCount = t.ColumnCount = n + 1;
    t.TableWidth = t.TableHeight = 4 * n;
    for (int r = 1; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            CTableCell cell;
            cell.Text = QStringLiteral("cell %1").arg(r * 1000 + c);
            cell.Face = QStringLiteral("Unifont");
            t.Cells.push_back(cell);
        }
    photo.PlayOrder.append(item->ItemName);
    photo.TableItems.push_back(std::move(item));
    const QString file = rig.dir.filePath(QStringLiteral("table.ZQ"));
    ASSERT_TRUE(table.view->SaveProjectTo(file));

    std::vector<int> reported;
    progress.onReport = [&](int percent) { reported.push_back(percent); };
    ASSERT_TRUE(rig.view->OpenProjectFrom(file));
    progress.onReport = {};
    // The record is read from near the start of the file to near its end.
    const auto within = std::count_if(reported.begin(), reported.end(), [](int p) { return p >= 20 && p <= 70; });
    EXPECT_GE(within, 1) << "reported: " << ::testing::PrintToString(reported);
    ASSERT_EQ(rig.view->AreaSlot(KindPhoto).Size(), 1);
    EXPECT_EQ(static_cast<CPhotoCrol&>(*rig.view->AreaSlot(KindPhoto).At(0)).TableItems.at(0)->Table.Cells.size(),
              std::size_t(n * (n + 1)));
}

// Each program the opened project shows in its tree is drawn as the tree selects it:
// the windows answer between programs, and a cancel there keeps the project open
// before, tree and canvas.
TEST_F(OpenWhileAnswering, CancelWhileTheTreeIsShownKeepsTheProjectOpenBefore)
{
    ViewRig several{1024, 512};
    for (int p = 0; p < 3; ++p) {
        if (p > 0)
            several.view->OnAddProgram();
        AddAt<CStaticTextCrol>(*several.view, KindStaticText, {0, 0, 600, 400}).Text = QString::number(p);
    }
    const QString three = rig.dir.filePath(QStringLiteral("three.ZQ"));
    ASSERT_TRUE(several.view->SaveProjectTo(three));
    AddAt<CStaticTextCrol>(*rig.view, KindStaticText, {10, 10, 300, 120}).Text = QStringLiteral("Kept");
    rig.view->RepaintCanvasNow();
    const Bitmap before = rig.view->Surface;
    const std::vector<std::pair<QString, QString>> items = ViewItems(*rig.view);
    ASSERT_EQ(TreeItems(rig.frame), items);

    rig.frame.Clear();
    int programsShown = 0;
    progress.onReport = [&](int) {
        programsShown = rig.frame.Count(UM_TREECOMMAND);
        if (programsShown > 0)
            progress.cancel = true;
    };
    EXPECT_FALSE(rig.view->OpenProjectFrom(three));
    EXPECT_GT(programsShown, 0);
    EXPECT_EQ(ViewItems(*rig.view), items);
    EXPECT_EQ(TreeItems(rig.frame), items);
    rig.view->RepaintCanvasNow();
    EXPECT_TRUE(SamePixels(rig.view->Surface, before));
}

// A cancelled open brings the project open before back, what its drawings need made
// again while the windows answer.
TEST_F(OpenWhileAnswering, TheProjectOpenBeforeComesBackWhileTheWindowsAnswer)
{
    AddAt<CDateCrol>(*rig.view, KindDate, {10, 10, 400, 100}).TimeShown = CDateCrol::ShownValue(CDateCrol::TimeElement);
    rig.view->RepaintCanvasNow();
    const Bitmap before = rig.view->Surface;
    const std::vector<std::pair<QString, QString>> items = ViewItems(*rig.view);

    bool read = false;
    bool answered = false;
    progress.onReport = [&](int percent) {
        // Cancelled once the first area is rebuilt; the clock is read next where the
        // date open before comes back.
        if (percent <= 90 || progress.cancelled)
            return;
        progress.cancel = true;
        clock->onFirstRead = [&] {
            read = true;
            answered = AnsweredWhileWaiting();
        };
    };
    EXPECT_FALSE(rig.view->OpenProjectFrom(path));
    EXPECT_TRUE(progress.cancelled);
    EXPECT_TRUE(read);
    EXPECT_TRUE(answered);
    EXPECT_EQ(ViewItems(*rig.view), items);
    rig.view->RepaintCanvasNow();
    EXPECT_TRUE(SamePixels(rig.view->Surface, before));
}

// A save writes a large project in parts, each letting the windows answer (a call
// posted at the first is made before the save ends); cancelled there, the save leaves
// the file as it was and the project modified, and says nothing.
TEST_F(OpenWhileAnswering, ASaveLetsTheWindowsAnswerAndCanBeCancelled)
{
    const auto fileBytes = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    // Four more pictures of the area's size, 160 KiB each.
    auto* photo = dynamic_cast<CPhotoCrol*>(source.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(photo, nullptr);
    for (int i = 0; i < 4; ++i) {
        auto item = std::make_unique<CPhotopicCrol>();
        item->ItemName = QStringLiteral("Q%1").arg(i);
        item->Width = 300;
        item->Height = 180;
        PINGDATA page = item->PageRecord();
        page.Width = 300;
        page.Height = 180;
        page.PageBitmap = std::make_shared<Bitmap>(300, 180, RGBColor(0, 90, 60 * i));
        item->SetPage(page);
        photo->PlayOrder.append(item->ItemName);
        photo->PictureItems.push_back(std::move(item));
    }

    int reports = 0;
    bool made = false;
    progress.onReport = [&](int) {
        if (reports++ == 0)
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&made] { made = true; }, Qt::QueuedConnection);
    };
    source.view->Modified = true;
    ASSERT_TRUE(source.view->SaveProjectTo(path));
    ASSERT_GE(fileBytes().size(), 2 * Archive::WriteTold);
    EXPECT_GT(reports, 0);
    EXPECT_TRUE(made);
    EXPECT_FALSE(source.view->Modified);

    // Changed, then saved and cancelled at the first part.
    auto* text = dynamic_cast<CStaticTextCrol*>(source.view->AreaSlot(KindStaticText).At(0));
    ASSERT_NE(text, nullptr);
    text->Text = QStringLiteral("Changed after the save");
    source.view->Modified = true;
    const QByteArray before = fileBytes();
    source.dialogs.shown.clear();
    progress.onReport = [&](int) { progress.cancel = true; };
    EXPECT_FALSE(source.view->SaveProjectTo(path));
    EXPECT_TRUE(progress.cancelled);
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(source.view->Modified);
    EXPECT_TRUE(source.dialogs.shown.empty());
}

// A repaint asked for while a worker makes what the areas' drawings need draws nothing
// of the project half made: the canvas stays as it was, also once the worker runs, and
// shows the opened project after the open.
TEST_F(OpenWhileAnswering, ARepaintAskedWhileTheAreasAreMadeWaitsForTheOpensEnd)
{
    test::WorkGate gate;
    bool asked = false;
    bool unchanged = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (asked || gate.Waiting() == 0)
            return;
        asked = true;
        const Bitmap before = rig.view->Surface;
        rig.view->InvalidateCanvas();
        unchanged = SamePixels(rig.view->Surface, before);
        // Asked again while the worker runs: nothing touches what it makes.
        gate.Open();
        rig.view->InvalidateCanvas();
    });
    tick.start(5);
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    tick.stop();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(unchanged) << "the canvas was drawn while the open made its areas";
    EXPECT_TRUE(SamePixels(rig.view->Surface, source.view->Surface));
}

// The records wait for the file's bytes from its read ahead, the windows answering
// meanwhile: a busy disk holds that thread, not the window's. Cancelled there, the
// project open before stays; let go, the open ends whole.
TEST_F(OpenWhileAnswering, TheRecordsWaitForTheReadAheadWhileTheWindowsAnswer)
{
    const QString name = QStringLiteral("read ahead ") + QFileInfo(path).fileName();
    test::WorkGate gate([&](const QString& what) { return what == name; });
    const std::vector<std::pair<QString, QString>> items = ViewItems(*rig.view);
    progress.onReport = [&](int) {
        if (gate.Waiting() > 0)
            progress.cancel = true;
    };
    EXPECT_FALSE(rig.view->OpenProjectFrom(path));
    EXPECT_TRUE(progress.cancelled);
    EXPECT_EQ(gate.Arrived(), 1);
    EXPECT_EQ(ViewItems(*rig.view), items);

    bool asked = false;
    bool made = false;
    bool madeWhileHeld = false;
    progress.onReport = [&](int) {
        if (gate.Waiting() == 0 || madeWhileHeld)
            return;
        if (!asked) {
            asked = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&made] { made = true; }, Qt::QueuedConnection);
        } else if (made) {
            madeWhileHeld = true;
            gate.Let();
        }
    };
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    EXPECT_TRUE(madeWhileHeld);
    EXPECT_EQ(gate.Arrived(), 2);
    EXPECT_TRUE(SamePixels(rig.view->Surface, source.view->Surface));
}

// The open's last step puts the file at the top of the recent files: a write under a
// lock file, flushed, which a busy disk makes long. The windows answer while it is
// written, and the open ends once it is.
TEST_F(OpenWhileAnswering, TheRecentFileIsWrittenWhileTheWindowsAnswer)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    test::WorkGate gate([](const QString& what) { return what == QStringLiteral("save KORVA.conf"); });
    int looked = 0;
    bool listedMeanwhile = true;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (looked > 0 || gate.Waiting() == 0)
            return;
        ++looked;
        listedMeanwhile = rig.view->RecentFiles().value(0) == full;
        gate.Let();
    });
    tick.start(1);
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    tick.stop();
    EXPECT_EQ(gate.Arrived(), 1);
    EXPECT_EQ(looked, 1);
    EXPECT_FALSE(listedMeanwhile);
    EXPECT_EQ(rig.view->RecentFiles().value(0), full);
}


// The descriptors of this process on the file at path.
int DescriptorsOn(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == file)
            ++count;
    return count;
}

// No descriptor stays on the project once its open has ended: a project opened from a
// stick kept it busy, a file replaced since kept its old bytes on the disk.
TEST_F(OpenWhileAnswering, NoDescriptorStaysOnTheFileOnceItsOpenEnds)
{
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    EXPECT_EQ(DescriptorsOn(path), 0);
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    EXPECT_EQ(DescriptorsOn(path), 0);
}

// A file shorter than the size it was stamped with (cut short after the stamp): the
// read ahead ends at its end, and its reader waits no further; its descriptor goes
// with it, though its thread is joined later.
TEST(ReadAheadEnd, AFileCutShortEndsTheReadAhead)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("cut.ZQ")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    constexpr qint64 kSize = qint64(1) << 20;
    ASSERT_EQ(file.write(QByteArray(kSize, 'r')), kSize);
    ASSERT_TRUE(file.flush());
    ASSERT_EQ(DescriptorsOn(file.fileName()), 1);
    ReadAhead ahead(file.handle(), 3 * kSize, QStringLiteral("read ahead cut short"));
    ahead.Follow(kSize / 2);
    const auto patience = int(std::chrono::milliseconds(test::kPatience).count());
    EXPECT_TRUE(ahead.Ready(3 * kSize, patience));
    EXPECT_EQ(DescriptorsOn(file.fileName()), 1);
}


// A pipe (or a device) given as the project is refused at once, as unable to be
// opened: a pipe without a writer held the window for good in its open. The project
// open before stays.
TEST_F(OpenWhileAnswering, APipeGivenAsTheProjectIsRefusedAtOnce)
{
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    const std::vector<std::pair<QString, QString>> items = ViewItems(*rig.view);
    const QString pipe = rig.dir.filePath(QStringLiteral("pipe.ZQ"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& given : {pipe, QStringLiteral("/dev/zero")}) {
        rig.dialogs.shown.clear();
        EXPECT_FALSE(rig.view->OpenProjectFrom(given));
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].text, OpenFailedText(given));
        EXPECT_EQ(ViewItems(*rig.view), items);
        EXPECT_EQ(rig.view->ProjectPath, path);
    }
}

} // namespace

// The program ends while a read ahead works (its open gone, its thread still in its
// read): the end waits for the thread, which ends before the statics go and the
// process with it. The thread waits at its start until the end has begun to wait.
TEST(ReadAheadEnd, TheProgramsEndWaitsForAThreadStillAtWork)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    constexpr qint64 kSize = qint64(1) << 20;
    ASSERT_EQ(file.write(QByteArray(kSize, 'r')), kSize);
    ASSERT_TRUE(file.flush());
    const int fd = file.handle();
    EXPECT_EXIT(
        {
            static std::atomic<bool> started{false};
            static std::atomic<bool> endBegun{false};
            ReadAheadsEndWatch = [] { endBegun = true; };
            WorkStartHook = [](const QString&, const std::atomic<bool>&) {
                started = true;
                while (!endBegun)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::fprintf(stderr, "the read ahead ended\n");
            };
            {
                ReadAhead ahead(fd, kSize, QStringLiteral("read ahead end"));
                while (!started)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "the read ahead ended");
}

// The work a wait answers for runs on a thread kept from the last work: a key's work
// finds its thread, its stack and its memory made. One still held never keeps the
// next waiting: that one gets a thread of its own.
TEST(WorkThreads, AWorksThreadIsKeptForTheNextOneWhileNoneIsHeld)
{
    // What a thread has done: fresh on a new thread (its id may be an old one's).
    static thread_local int worksHere = 0;
    const auto worksBeforeOnItsThread = [] {
        int before = -1;
        RunAnswering(QStringLiteral("which thread"), [&] { before = worksHere++; });
        return before;
    };
    worksBeforeOnItsThread();
    ASSERT_TRUE(test::PollUntil([] { return IdleWorkThreads() >= 1; }));
    EXPECT_GE(worksBeforeOnItsThread(), 1);
    EXPECT_EQ(worksHere, 0); // never this thread

    // Held at the gate on one thread while another work runs.
    test::WorkGate gate([](const QString& what) { return what == QLatin1String("held"); });
    std::atomic<bool> heldRan{false};
    std::thread waiting([&] { RunAnswering(QStringLiteral("held"), [&] { heldRan = true; }); });
    ASSERT_TRUE(test::PollUntil([&] { return gate.Waiting() == 1; }));
    EXPECT_GE(worksBeforeOnItsThread(), 0);
    EXPECT_FALSE(heldRan);
    gate.Open();
    waiting.join();
    EXPECT_TRUE(heldRan);
}

// The next work, asked for the moment the last has ended (a key after a key), finds
// the last one's thread idle: a thread is idle again before its work's end is told.
TEST(WorkThreads, WorkRightAfterWorkRunsOnItsThread)
{
    std::set<std::thread::id> threads;
    for (int key = 0; key < 1000; ++key)
        RunAnswering(QStringLiteral("key"), [&] { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads.size(), 1u);
}
