// An animation GIF that takes long to decode, in the whole program: the longest time
// the event loop waits between two ticks of a 10 ms timer while the file is chosen in
// the pane, the area is resized, and a project holding it is opened. Two files: 64
// frames of 8192 x 8192 (2^32 pixels in about 3 MB) and 40 frames of 1920 x 1080.
//
// Then a quit signal (SIGTERM, as at log-out) while the first file, chosen in the pane,
// decodes: the time from the signal to the end of the wait and to the end of the
// program's teardown, beside what one of its frames takes to decode and the longest
// stretch the codec works between two looks at the cancel.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "content/picture/flashcrol.h"
#include "content/picture/flashframes.h"
#include "content/picture/ui/flashpro.h"
#include "platform/commandids.h"
#include "platform/quitsignals.h"
#include "poster/gif/gifframe.h"
#include "poster/gif/gifpicture.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

#include "benchapp.h"
#include "picture/flashtestkit.h"

namespace {

using namespace korva;
using Clock = std::chrono::steady_clock;

void EnsureApp()
{
    static char name[] = "flashwait_bench";
    EnsureBenchApp(name);
}

// 40 frames of 1920 x 1080 in 16 colours: bands that move and a block that walks.
QByteArray PosterGif()
{
    QVector<QRgb> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back(qRgb((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF));
    TGifPicture gif;
    for (int k = 0; k < 40; ++k) {
        QImage frame(1920, 1080, QImage::Format_Indexed8);
        frame.setColorTable(palette);
        for (int y = 0; y < 1080; ++y) {
            std::uint8_t* line = frame.scanLine(y);
            for (int x = 0; x < 1920; ++x)
                line[x] = std::uint8_t(((x + y + 7 * k) / 24) % 8);
        }
        for (int y = 300; y < 780; ++y)
            for (int x = 0; x < 320; ++x)
                frame.scanLine(y)[(x + 40 * k) % 1920] = std::uint8_t(8 + (x / 8 + y / 8 + k) % 8);
        gif.Add(frame);
    }
    return gif.SaveToData();
}

const QByteArray& File(int which)
{
    static const QByteArray huge = flashkit::LongGif(8192, 8192, 64);
    static const QByteArray poster = PosterGif();
    return which == 0 ? huge : poster;
}


bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The program started with one animation area filling a 1920 x 1080 screen, its pane
// and the pane's open button answering through `dialogs`.
struct FullScreenAnimation {
    std::unique_ptr<CKORVAApp> app;
    CKORVAView* view = nullptr;
    CFlashCrol* area = nullptr;
    QAbstractButton* open = nullptr;

    // Null when it stands; otherwise what went wrong.
    const char* Start(const QString& folder, ScriptedDialogs& dialogs)
    {
        UiTexts().SetBuiltinTexts();
        app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("en_US"));
        options.programFolder = folder;
        if (!app->InitInstance(options))
            return "the program did not start";
        view = app->View();
        view->LedParameters.LedWidth = 1920;
        view->LedParameters.LedHeight = 1080;
        app->Frame()->OnCommand(ID_ADD_FLASH);
        area = dynamic_cast<CFlashCrol*>(view->AreaSlot(KindFlash).At(0));
        auto* pane = dynamic_cast<CFlashpro*>(app->Frame()->FlashPane);
        open = pane ? pane->findChild<QAbstractButton*>(QStringLiteral("c1059")) : nullptr;
        if (!area || !open)
            return "no animation area or pane";
        area->Width = 1920;
        area->Height = 1080;
        area->UpdatePosition();
        area->RebuildPages();
        pane->SetDialogs(&dialogs);
        view->SetDialogs(&dialogs);
        return nullptr;
    }
};

void BM_FlashLongGifGaps(benchmark::State& state)
{
    EnsureApp();
    const QByteArray& bytes = File(int(state.range(0)));
    QTemporaryDir dir;
    const QString gifPath = QDir(dir.path()).filePath(QStringLiteral("long.gif"));
    if (!WriteBytes(gifPath, bytes)) {
        state.SkipWithError("cannot write the GIF");
        return;
    }
    for (auto _ : state) {
        ScriptedDialogs dialogs;
        FullScreenAnimation rig;
        if (const char* failed = rig.Start(dir.path(), dialogs)) {
            state.SkipWithError(failed);
            return;
        }
        auto& app = rig.app;
        CKORVAView* view = rig.view;
        CFlashCrol* area = rig.area;
        QAbstractButton* open = rig.open;

        const auto t0 = Clock::now();
        dialogs.fileAnswers.push_back(gifPath);
        state.counters["choose_gap_ms"] = LongestGapMs([&] { open->click(); });
        state.counters["frames"] = area->FrameCount();
        state.counters["choose_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

        state.counters["resize_gap_ms"] = LongestGapMs([&] {
            area->Resizing = true;
            area->Width = 960;
            area->Height = 540;
            EndResize(*area, QString());
        });

        const QString project = QDir(dir.path()).filePath(QStringLiteral("long.ZQ"));
        if (!view->SaveProjectTo(project)) {
            state.SkipWithError("cannot save the project");
            return;
        }
        // Nobody holds the frames: the open decodes them again.
        view->ResetProject();
        state.counters["open_gap_ms"] = LongestGapMs([&] { view->OpenProjectFrom(project); });
        app.reset();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["file_KB"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_FlashLongGifGaps)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

double MsSince(Clock::time_point t0, Clock::time_point t1 = Clock::now())
{
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The codec's own pace on the long file's frames, as the animation decode drives it:
// what one frame takes, and the longest stretch between two calls of the hooks at
// which a decode looks at its cancel (a step inside a frame, the end of a frame).
void CodecPace(const QByteArray& bytes, double& frameMs, double& stretchMs)
{
    {
        const auto t0 = Clock::now();
        DecodeFlash(flashkit::LongGif(8192, 8192, 1), QSize(1920, 1080), QStringLiteral("one.gif"));
        frameMs = MsSince(t0);
    }
    TGifPicture gif;
    gif.SetLoadPixelLimit(FlashFramePixels);
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    int frames = 0;
    const auto look = [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    };
    gif.OnLoadStep = look;
    gif.OnFrameLoaded = [&](TGifFrame& frame) {
        look();
        frame.DropPixels();
        if (++frames == 4)
            throw GIFException(gifmsg::ImageTooLarge);
    };
    try {
        gif.LoadFromData(bytes);
    } catch (const GIFException&) {
    }
    stretchMs = std::chrono::duration<double, std::milli>(longest).count();
}

// The program's own signal handling, as main() sets it up; the signal comes from
// another thread `delay` ms after the choice, while the window waits for the decode.
void BM_FlashQuitSignalDuringDecode(benchmark::State& state)
{
    EnsureApp();
    const QByteArray& bytes = File(0);
    const int delayMs = int(state.range(0));
    QTemporaryDir dir;
    const QString gifPath = QDir(dir.path()).filePath(QStringLiteral("long.gif"));
    if (!WriteBytes(gifPath, bytes)) {
        state.SkipWithError("cannot write the GIF");
        return;
    }
    QuitSignals quitSignals;
    if (!quitSignals.Installed()) {
        state.SkipWithError("the quit signals are not handled");
        return;
    }
    for (auto _ : state) {
        ScriptedDialogs dialogs;
        FullScreenAnimation rig;
        if (const char* failed = rig.Start(dir.path(), dialogs)) {
            state.SkipWithError(failed);
            return;
        }
        auto& app = rig.app;
        QAbstractButton* open = rig.open;

        dialogs.fileAnswers.push_back(gifPath);
        std::atomic<Clock::rep> told{0};
        const auto t0 = Clock::now();
        std::thread sender([&] {
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(delayMs));
            told = Clock::now().time_since_epoch().count();
            ::kill(::getpid(), SIGTERM);
        });
        open->click();
        const auto waited = Clock::now();
        sender.join();
        // The quit ends the application's loop, as in the program; later loops run again.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        app.reset();
        const auto ended = Clock::now();
        const Clock::time_point signalled{Clock::duration(told.load())};
        if (signalled >= waited) {
            state.SkipWithError("the decode ended before the signal");
            return;
        }
        state.counters["quit_to_wait_end_ms"] = MsSince(signalled, waited);
        state.counters["quit_to_teardown_end_ms"] = MsSince(signalled, ended);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    double frameMs = 0;
    double stretchMs = 0;
    CodecPace(bytes, frameMs, stretchMs);
    state.counters["one_frame_ms"] = frameMs;
    state.counters["longest_between_looks_ms"] = stretchMs;
}
BENCHMARK(BM_FlashQuitSignalDuringDecode)
    ->Arg(200)
    ->Arg(1500)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
