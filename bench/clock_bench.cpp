#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "canvas/korvaview.h"
#include "content/clock/datecrol.h"
#include "content/text/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

// Glyphs need a GUI application; the offscreen platform serves without a display.
void EnsureGuiApp()
{
    static QGuiApplication* app = [] {
        if (QCoreApplication::instance())
            return static_cast<QGuiApplication*>(nullptr);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "clock_bench";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// The preview's time, moved on by its waits instead of slept; the date reads it.
class VirtualTime : public EffectClock, public LocalClock {
public:
    void Sleep(int ms) override { elapsed_ += ms; }
    std::int64_t CurrentSeconds() override { return NowMs() / 1000; }
    std::int64_t NowMs() const override { return 1709247599000 + elapsed_.load(); } // 2024-02-29 23:59:59 in Berlin
    QTimeZone Zone() const override { return zone_; }
    std::int64_t Elapsed() const { return elapsed_.load(); }

private:
    std::atomic<std::int64_t> elapsed_{0};
    QTimeZone zone_{"Europe/Berlin"};
};

// Takes the frames as the frame store would: one copy each.
class CopyingSink : public FrameSink {
public:
    void Present(const Bitmap& frame, const QRect&) override
    {
        last = frame;
        ++frames;
    }
    Bitmap last;
    int frames = 0;
};

// One second of preview of a 480 x 240 date area showing every element, one per line.
void BM_DatePreviewSecond(benchmark::State& state)
{
    EnsureGuiApp();
    UiTexts().SetBuiltinTexts();
    CKORVAView view;
    view.LedParameters.LedWidth = 480;
    view.LedParameters.LedHeight = 240;
    auto p = std::make_unique<CLEDView>(&view);
    p->Key = QStringLiteral("LED,0");
    CLEDView* program = p.get();
    view.ProgramArray.Array.push_back(std::move(p));
    view.ProgramArray.HighestIndex = 0;

    auto time = std::make_shared<VirtualTime>();
    const LocalClockScope scope(time);
    CDateCrol date;
    date.Key = QStringLiteral("Date,1");
    date.ProgramKey = program->Key;
    date.Width = 480;
    date.Height = 240;
    date.ViewWindow = &view;
    date.SetProgram(program);
    date.DisplayMode = 1;
    date.WeekdayShown = 2;
    date.TimeShown = 3;
    date.LunarShown = 4;
    date.CharHeight = 32;
    date.DateHeight = date.WeekdayHeight = date.TimeHeight = date.LunarHeight = 48;
    date.Draw();

    CopyingSink sink;
    std::atomic<bool> running{true};
    PreviewPlayer player{nullptr, &sink, time.get(), &running};
    const PreviewPlayerScope playing(player);
    for (auto _ : state) {
        const std::int64_t start = time->Elapsed();
        while (time->Elapsed() - start < 1000)
            date.PlayPreview();
        benchmark::DoNotOptimize(sink.last);
    }
    state.counters["frames"] = benchmark::Counter(sink.frames, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DatePreviewSecond)->Unit(benchmark::kMillisecond);

// A compile of the same area for a two-colour screen: background and four strips.
void BM_DateCompile(benchmark::State& state)
{
    EnsureGuiApp();
    UiTexts().SetBuiltinTexts();
    CDateCrol date;
    date.Width = 480;
    date.Height = 240;
    date.DisplayMode = 1;
    date.WeekdayShown = 2;
    date.TimeShown = 3;
    date.LunarShown = 4;
    date.DateHeight = date.WeekdayHeight = date.TimeHeight = date.LunarHeight = 48;
    const WallTime now{2024, 2, 29, 23, 59, 59, 4};
    for (auto _ : state) {
        if (!date.Compile({2, 1}, now))
            state.SkipWithError("compile failed");
        benchmark::DoNotOptimize(date.Pieces.Size());
    }
}
BENCHMARK(BM_DateCompile)->Unit(benchmark::kMillisecond);

} // namespace
