// What a live preview costs the machine: the process's CPU time over a timed run,
// as a share of one core. Eight caption areas scroll their text at full speed (the
// caption's default continuous left push at speed 0, no stay) with the canvas
// repainted from the frame store on the UI thread as the canvas window does it; and
// the same project with the preview stopped, its player threads parked. Then eight
// animation areas playing one GIF, and what opening projects of animation areas
// costs in memory (resident and peak, as the process sees it).

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "canvas/korvaview.h"
#include "content/picture/flashcrol.h"
#include "content/text/captioncrol.h"
#include "effects/previewframestore.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

#include "picture/flashpaths.h"
#include "picture/flashtestkit.h"
#include "support/scripteddialogs.h"

using namespace korva;

namespace {

constexpr int RunMs = 3000;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void RunEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// A screen of the given size holding one program, the current one.
CLEDView* OneProgram(CKORVAView& view, int screenWidth, int screenHeight)
{
    UiTexts().SetBuiltinTexts();
    view.LedParameters.LedWidth = screenWidth;
    view.LedParameters.LedHeight = screenHeight;
    auto p = std::make_unique<CLEDView>(&view);
    p->Key = QStringLiteral("LED,0");
    p->ViewWindow = &view;
    CLEDView* program = p.get();
    view.ProgramArray.Array.push_back(std::move(p));
    view.ProgramArray.HighestIndex = 0;
    view.CurrentProgramKey = program->Key;
    return program;
}

// A screen of two columns by four rows of captions.
struct Project {
    CKORVAView view;
    CLEDView* program = nullptr;

    Project(int screenWidth, int screenHeight)
    {
        program = OneProgram(view, screenWidth, screenHeight);

        const int w = screenWidth / 2, h = screenHeight / 4;
        KindSlot<CControlWindow>& captions = view.AreaSlot(KindCaption);
        for (int k = 0; k < 8; ++k) {
            auto c = std::make_unique<CCaptionCrol>();
            c->Key = QStringLiteral("Caption,%1").arg(k);
            c->Name = c->Key;
            c->ProgramKey = program->Key;
            c->ProgramPos = QPoint((k % 2) * w, (k / 2) * h);
            c->Width = w;
            c->Height = h;
            c->ViewWindow = &view;
            c->SetProgram(program);
            c->Text = QStringLiteral("欢迎光临 LED preview %1 — 今日特价 0123456789").arg(k);
            c->Draw();
            program->WindowKeys.append(c->Key);
            captions.Array.push_back(std::move(c));
        }
        program->WindowCount = 8;
        captions.HighestIndex = 7;
        captions.RunningNumber = 7;
    }
};

// The canvas window's part: every queued repaint draws the frames, and the design
// where no frame lies, into the dirty rectangle of a picture the size of the screen.
struct Canvas {
    QObject target;
    QImage screen;
    long long paints = 0;

    explicit Canvas(CKORVAView& view)
        : screen(view.LedParameters.LedWidth, view.LedParameters.LedHeight, QImage::Format_RGB32)
    {
        view.Preview().ConnectCanvas(&target, [this, &view](const QRect& where) {
            QPainter p(&screen);
            if (!where.isNull())
                p.setClipRect(where);
            view.Preview().Frames().Paint(p, view.Surface.IsNull() ? nullptr : &view.Surface.Image());
            ++paints;
        });
    }
};

void Report(benchmark::State& state, double cpu, double wall)
{
    state.SetIterationTime(wall);
    state.counters["cpu_%_of_one_core"] = 100.0 * cpu / wall;
}

void BM_PreviewEightCaptionsFullSpeed(benchmark::State& state)
{
    bench::EnsureGuiApp("preview_bench");
    Project project(int(state.range(0)), int(state.range(1)));
    Canvas canvas(project.view);
    project.view.OnStartPreview(); // no frame: returns at once
    RunEventLoop(300);             // past the first control turn

    for (auto _ : state) {
        const std::uint64_t frames0 = project.view.Preview().Frames().Serial();
        const long long paints0 = canvas.paints;
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        RunEventLoop(RunMs);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Report(state, CpuSeconds() - cpu0, wall);
        state.counters["frames/s"] = double(project.view.Preview().Frames().Serial() - frames0) / wall;
        state.counters["paints/s"] = double(canvas.paints - paints0) / wall;
    }
    project.view.OnStopPreview();
    project.view.StopPreviewThreads();
}
BENCHMARK(BM_PreviewEightCaptionsFullSpeed)
    ->Args({256, 64})
    ->Args({960, 256})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_PreviewStopped(benchmark::State& state)
{
    bench::EnsureGuiApp("preview_bench");
    Project project(256, 64);
    Canvas canvas(project.view);
    project.view.StartPreviewThreads();
    // A preview that ran and was stopped: its players park again.
    project.view.OnStartPreview();
    RunEventLoop(300);
    project.view.OnStopPreview();
    RunEventLoop(300);

    for (auto _ : state) {
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        RunEventLoop(RunMs);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Report(state, CpuSeconds() - cpu0, wall);
    }
    project.view.StopPreviewThreads();
}
BENCHMARK(BM_PreviewStopped)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Animation areas ---------------------------------------------------------------

// n frames of w x h whose data ends early: frame k lights pixel k of the top row.
QByteArray AnimationGif(int n, int w, int h)
{
    std::vector<flashkit::GifFrame> frames;
    for (int k = 0; k < n; ++k) {
        flashkit::GifFrame f;
        f.Width = w;
        f.Height = h;
        f.Pixels.assign(std::size_t(k + 1), 0);
        f.Pixels.back() = 1;
        frames.push_back(std::move(f));
    }
    return flashkit::Gif(w, h, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, frames);
}

// A screen of columns x rows animation areas, all playing the same GIF.
struct FlashProject {
    CKORVAView view;
    CLEDView* program = nullptr;

    FlashProject(int screenWidth, int screenHeight, int columns, int rows, const QByteArray& gif)
    {
        program = OneProgram(view, screenWidth, screenHeight);

        const int w = screenWidth / columns, h = screenHeight / rows;
        KindSlot<CControlWindow>& areas = view.AreaSlot(KindFlash);
        for (int k = 0; k < columns * rows; ++k) {
            auto a = std::make_unique<CFlashCrol>();
            a->Key = QStringLiteral("Flash,%1").arg(k);
            a->Name = a->Key;
            a->ProgramKey = program->Key;
            a->ProgramPos = QPoint((k % columns) * w, (k / columns % rows) * h);
            a->Width = w;
            a->Height = h;
            a->ViewWindow = &view;
            a->SetProgram(program);
            flashkit::ChooseGif(*a, gif);
            a->Draw();
            program->WindowKeys.append(a->Key);
            areas.Array.push_back(std::move(a));
        }
        program->WindowCount = columns * rows;
        areas.HighestIndex = columns * rows - 1;
        areas.RunningNumber = columns * rows - 1;
    }
};

void BM_PreviewEightAnimations(benchmark::State& state)
{
    bench::EnsureGuiApp("preview_bench");
    const int sw = int(state.range(0)), sh = int(state.range(1));
    FlashProject project(sw, sh, 2, 4, AnimationGif(30, sw, sh));
    Canvas canvas(project.view);
    project.view.OnStartPreview();
    RunEventLoop(300);

    for (auto _ : state) {
        const std::uint64_t frames0 = project.view.Preview().Frames().Serial();
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        RunEventLoop(RunMs);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Report(state, CpuSeconds() - cpu0, wall);
        state.counters["frames/s"] = double(project.view.Preview().Frames().Serial() - frames0) / wall;
    }
    project.view.OnStopPreview();
    project.view.StopPreviewThreads();
}
BENCHMARK(BM_PreviewEightAnimations)
    ->Args({960, 256})
    ->Args({1920, 1080})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Resident and peak memory of the process, in MiB.
double StatusMiB(const char* key)
{
    return double(bench::StatusKiB(key)) / 1024;
}

// Opening a saved project of animation areas: what the process holds after it and
// at most while it opened, beside what it held before.
void BM_OpenAnimationProject(benchmark::State& state)
{
    bench::EnsureGuiApp("preview_bench");
    const int sw = int(state.range(0)), sh = int(state.range(1));
    const int columns = int(state.range(2)), rows = int(state.range(3));
    const int programs = int(state.range(4));
    const int frames = int(state.range(5));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("anim.ZQ"));
    {
        // Made as the add command makes areas, so the file is one KORVA writes.
        const QByteArray gif = AnimationGif(frames, int(state.range(6)), int(state.range(7)));
        UiTexts().SetBuiltinTexts();
        CKORVAView saved;
        saved.SetProgramFolder(dir.path());
        saved.SetDocumentsFolder(dir.path());
        saved.LedParameters.LedWidth = sw;
        saved.LedParameters.LedHeight = sh;
        saved.WindowSize = QSize(800, 600);
        saved.QuitApplication = [] {};
        const int w = sw / columns, h = sh / rows;
        for (int k = 0; k < programs * columns * rows; ++k) {
            if (k % (columns * rows) == 0)
                saved.OnAddProgram();
            auto* a = dynamic_cast<CFlashCrol*>(saved.AddAreaOfKind(KindFlash));
            if (!a) {
                state.SkipWithError("cannot add an animation area");
                return;
            }
            a->ProgramPos = QPoint((k % columns) * w, (k / columns % rows) * h);
            a->Width = w;
            a->Height = h;
            a->UpdatePosition();
            flashkit::ChooseGif(*a, gif);
        }
        if (!saved.SaveProjectTo(path)) {
            state.SkipWithError("cannot save the project");
            return;
        }
    }
    for (auto _ : state) {
        ScriptedDialogs dialogs;
        CKORVAView view(&dialogs);
        const double before = StatusMiB("VmRSS:");
        bench::ResetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        if (!view.OpenProjectFrom(path)) {
            const QByteArray why = dialogs.shown.empty() ? QByteArray() : dialogs.shown.back().text.toUtf8();
            state.SkipWithError(("cannot open the project: " + why).constData());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        const auto& areas = view.AreaSlot(KindFlash);
        const auto* first = areas.Size() > 0 ? dynamic_cast<const CFlashCrol*>(areas.At(0)) : nullptr;
        state.counters["rss_before_MiB"] = before;
        state.counters["rss_after_MiB"] = StatusMiB("VmRSS:");
        state.counters["peak_MiB"] = StatusMiB("VmHWM:");
        state.counters["areas"] = areas.Size();
        state.counters["frames_kept"] = first ? first->FrameCount() : 0;
    }
}
// Screen, areas (columns x rows a program), programs, frames and the GIF's size:
// 8 areas of one 30-frame 1080p GIF, 64 areas of one 100-frame 480 x 240 GIF, one
// full-screen area of a 40-frame 1080p GIF, 16 areas of one 8192 x 8192 frame, and
// the large signs: three full-screen areas of 30 frames, one of 66.
BENCHMARK(BM_OpenAnimationProject)
    ->Args({1920, 1080, 2, 4, 1, 30, 1920, 1080})
    ->Args({480, 240, 4, 2, 8, 100, 480, 240})
    ->Args({1920, 1080, 1, 1, 1, 40, 1920, 1080})
    ->Args({1024, 512, 4, 2, 2, 1, 8192, 8192})
    ->Args({1920, 1080, 1, 1, 3, 30, 1920, 1080})
    ->Args({1920, 1080, 1, 1, 1, 66, 1920, 1080})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
