// What a live preview costs the machine: the process's CPU time over a timed run,
// as a share of one core. Eight caption areas scroll their text at full speed (the
// caption's default continuous left push at speed 0, no stay) with the canvas
// repainted from the frame store on the UI thread as the canvas window does it; and
// the same project with the preview stopped, its player threads parked.

#include <sys/resource.h>

#include <chrono>
#include <memory>

#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "canvas/korvaview.h"
#include "content/text/captioncrol.h"
#include "effects/previewframestore.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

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

// A screen of two columns by four rows of captions.
struct Project {
    CKORVAView view;
    CLEDView* program = nullptr;

    Project(int screenWidth, int screenHeight)
    {
        UiTexts().SetBuiltinTexts();
        view.LedParameters.LedWidth = screenWidth;
        view.LedParameters.LedHeight = screenHeight;
        auto p = std::make_unique<CLEDView>(&view);
        p->Key = QStringLiteral("LED,0");
        p->ViewWindow = &view;
        program = p.get();
        view.ProgramArray.Array.push_back(std::move(p));
        view.ProgramArray.HighestIndex = 0;
        view.CurrentProgramKey = program->Key;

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

} // namespace
