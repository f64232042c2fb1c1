// An animation GIF that takes long to decode, in the whole program: the longest time
// the event loop waits between two ticks of a 10 ms timer while the file is chosen in
// the pane, the area is resized, and a project holding it is opened. Two files: 64
// frames of 8192 x 8192 (2^32 pixels in about 3 MB) and 40 frames of 1920 x 1080.
// And how soon the wait ends when the program is told to quit in the middle of a
// frame, beside what decoding one such frame takes.
#include <algorithm>
#include <chrono>
#include <memory>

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

// The longest gap between ticks of a 10 ms timer while `work` runs.
template <typename Work>
double LongestGapMs(Work work)
{
    QTimer timer;
    timer.setInterval(10);
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.start();
    work();
    longest = std::max(longest, Clock::now() - last);
    return std::chrono::duration<double, std::milli>(longest).count();
}

void BM_FlashLongGifGaps(benchmark::State& state)
{
    EnsureApp();
    const QByteArray& bytes = File(int(state.range(0)));
    QTemporaryDir dir;
    const QString gifPath = QDir(dir.path()).filePath(QStringLiteral("long.gif"));
    {
        QFile f(gifPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the GIF");
            return;
        }
    }
    for (auto _ : state) {
        UiTexts().SetBuiltinTexts();
        ScriptedDialogs dialogs;
        auto app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("en_US"));
        options.programFolder = dir.path();
        if (!app->InitInstance(options)) {
            state.SkipWithError("the program did not start");
            return;
        }
        CKORVAView* view = app->View();
        view->LedParameters.LedWidth = 1920;
        view->LedParameters.LedHeight = 1080;
        app->Frame()->OnCommand(ID_ADD_FLASH);
        auto* area = dynamic_cast<CFlashCrol*>(view->AreaSlot(KindFlash).At(0));
        auto* pane = dynamic_cast<CFlashpro*>(app->Frame()->FlashPane);
        auto* open = pane ? pane->findChild<QAbstractButton*>(QStringLiteral("c1059")) : nullptr;
        if (!area || !open) {
            state.SkipWithError("no animation area or pane");
            return;
        }
        area->Width = 1920;
        area->Height = 1080;
        area->UpdatePosition();
        area->RebuildPages();
        pane->SetDialogs(&dialogs);
        view->SetDialogs(&dialogs);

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

// Quit told while one 8192 x 8192 frame of four is decoded: the time from the quit to
// the end of the choice (the decode is stopped inside the frame, not waited out), and
// what decoding one such frame takes alone.
void BM_FlashQuitDuringDecode(benchmark::State& state)
{
    EnsureApp();
    const QByteArray bytes = flashkit::LongGif(8192, 8192, 4);
    QTemporaryDir dir;
    const QString gifPath = QDir(dir.path()).filePath(QStringLiteral("long.gif"));
    {
        QFile f(gifPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            state.SkipWithError("cannot write the GIF");
            return;
        }
    }
    for (auto _ : state) {
        const auto frameStart = Clock::now();
        DecodeFlash(flashkit::LongGif(8192, 8192, 1), QSize(64, 32), QStringLiteral("one.gif"));
        state.counters["frame_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count();

        UiTexts().SetBuiltinTexts();
        ScriptedDialogs dialogs;
        auto app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("en_US"));
        options.programFolder = dir.path();
        if (!app->InitInstance(options)) {
            state.SkipWithError("the program did not start");
            return;
        }
        app->Frame()->OnCommand(ID_ADD_FLASH);
        auto* pane = dynamic_cast<CFlashpro*>(app->Frame()->FlashPane);
        auto* open = pane ? pane->findChild<QAbstractButton*>(QStringLiteral("c1059")) : nullptr;
        if (!open) {
            state.SkipWithError("no animation pane");
            return;
        }
        pane->SetDialogs(&dialogs);
        app->View()->SetDialogs(&dialogs);
        dialogs.fileAnswers.push_back(gifPath);
        Clock::time_point told{};
        QTimer quit;
        quit.setSingleShot(true);
        QObject::connect(&quit, &QTimer::timeout, [&] {
            told = Clock::now();
            QCoreApplication::exit(0);
        });
        quit.start(100);
        open->click();
        const auto ended = Clock::now();
        // The application's loop ends the exit it was told, so later loops run again.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        if (told == Clock::time_point{}) {
            state.SkipWithError("the decode ended before the quit");
            return;
        }
        state.counters["quit_to_end_ms"] = std::chrono::duration<double, std::milli>(ended - told).count();
        app.reset();
        state.SetIterationTime(std::chrono::duration<double>(ended - told).count());
    }
}
BENCHMARK(BM_FlashQuitDuringDecode)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
