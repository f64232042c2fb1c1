/*
 * Benchmarks the clock area kinds in three ways: one second of preview for the date, dial,
 * countdown and temperature areas played on a virtual clock, a single date compile, and eight
 * clocks compiled into a card file. VirtualTime is both the effect clock the preview player waits
 * on and the local clock the areas read, so the player's waits move time on instead of sleeping.
 * CopyingSink takes each presented frame. ClockScreen builds a view whose programs each hold one
 * full-size area, and ClockSources sends each clock kind to its own card compile.
 */
#include <atomic>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "canvas/korvaview.h"
#include "content/cardcontent.h"
#include "compiler/carddatacompiler.h"
#include "compiler/cardsources.h"
#include "compiler/posterledlayout.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/localclock.h"
#include "content/clock/zqcrol.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "effects/previewplayer.h"
#include "shell/ledview.h"
#include "platform/qtthreads.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

// Glyphs need a GUI application; the offscreen platform serves without a display.
void EnsureGuiApp()
{
    // The static makes the lambda run once. If an application already exists, it returns null and
    // makes nothing, leaving that one in place.
    static QGuiApplication* app = [] {
        if (QCoreApplication::instance())
            return static_cast<QGuiApplication*>(nullptr);
        // Offscreen is set only when no platform was chosen in the environment, so a run can still
        // pick one.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "clock_bench";
        static char* argv[] = {name, nullptr};
        auto* made = new QGuiApplication(argc, argv);
        // Qt's drawing threads as the programs make them at their start.
        StartQtThreads();
        return made;
    }();
    (void)app;
}

// The preview's time, moved on by its waits instead of slept; the date reads it.
class VirtualTime : public EffectClock, public LocalClock {
public:
    // Sleep adds the wait to the elapsed count instead of blocking, so a second of preview costs
    // only its drawing. The count is atomic, so it can be read while another thread advances it.
    void Sleep(int ms) override { elapsed_ += ms; }
    // Whole seconds, truncated: with 1500 ms elapsed, NowMs is the start plus 1500 and
    // CurrentSeconds is the start's seconds plus 1.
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
        // Each frame is copied whole, so the cost of that copy is part of what is measured. frames
        // counts presents for the frames counter.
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
    // The program is put in the view's array by hand, and HighestIndex is set to its index, 0.
    view.ProgramArray.Array.push_back(std::move(p));
    view.ProgramArray.HighestIndex = 0;

    auto time = std::make_shared<VirtualTime>();
    // While the scope lives, the areas read this virtual time, the same object the player waits on
    // below, so the date shown follows the preview's own waits.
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
    // Drawn once before the player starts, outside the timed loop.
    date.Draw();

    CopyingSink sink;
    // running stays true throughout, so nothing asks the player to stop.
    std::atomic<bool> running{true};
    PreviewPlayer player{nullptr, &sink, time.get(), &running};
    const PreviewPlayerScope playing(player);
    for (auto _ : state) {
        // Each iteration plays passes until the virtual clock has moved at least 1000 ms from its
        // start. Any overshoot past 1000 is kept, because the next iteration reads its start
        // afresh.
        const std::int64_t start = time->Elapsed();
        while (time->Elapsed() - start < 1000)
            date.PlayPreview();
        benchmark::DoNotOptimize(sink.last);
    }
    // The frame count is averaged over iterations, giving frames per virtual second.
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
    // The wall time is fixed, so each iteration compiles the same moment.
    const WallTime now{2024, 2, 29, 23, 59, 59, 4};
    for (auto _ : state) {
        // A failed compile marks the benchmark as skipped with an error.
        if (!date.Compile({2, 1}, now))
            state.SkipWithError("compile failed");
        benchmark::DoNotOptimize(date.Pieces.Size());
    }
}
BENCHMARK(BM_DateCompile)->Unit(benchmark::kMillisecond);

// A view with one 480 x 240 program per area; the areas fill their programs.
struct ClockScreen {
    CKORVAView view;
    std::vector<CLEDView*> programs;

    // Program i gets the key LED,i. HighestIndex becomes the last index, count - 1, so
    // ClockScreen(8) ends at 7.
    explicit ClockScreen(int count)
    {
        view.LedParameters.LedWidth = 480;
        view.LedParameters.LedHeight = 240;
        view.LedParameters.Color = TwoColor;
        for (int i = 0; i < count; ++i) {
            auto p = std::make_unique<CLEDView>(&view);
            p->Key = QStringLiteral("LED,%1").arg(i);
            programs.push_back(p.get());
            view.ProgramArray.Array.push_back(std::move(p));
        }
        view.ProgramArray.HighestIndex = count - 1;
    }

    // Sizes the area to the whole 480 x 240 program and links it to the view and the program. It
    // appends its key to the program's WindowKeys and raises WindowCount, then moves it into the
    // kind's slot with HighestIndex at the new last index and RunningNumber advanced. program must
    // be below the count given to the constructor. The returned reference stays valid because the
    // slot owns the area through its unique_ptr.
    template <typename T>
    T& Add(int kind, int program, const QString& key)
    {
        auto area = std::make_unique<T>();
        T& a = *area;
        a.Key = key;
        a.Name = key;
        a.ProgramKey = programs[std::size_t(program)]->Key;
        a.Width = 480;
        a.Height = 240;
        a.ViewWindow = &view;
        a.SetProgram(programs[std::size_t(program)]);
        programs[std::size_t(program)]->WindowKeys.append(key);
        ++programs[std::size_t(program)]->WindowCount;
        auto& slot = view.AreaSlot(kind);
        slot.Array.push_back(std::move(area));
        slot.HighestIndex = slot.Size() - 1;
        ++slot.RunningNumber;
        return a;
    }
};

// One second of preview of a 480 x 240 area of a clock kind: ten passes.
template <typename T>
void PreviewSecond(benchmark::State& state, int kind, void (*set)(T&))
{
    EnsureGuiApp();
    UiTexts().SetBuiltinTexts();
    ClockScreen screen(1);
    auto time = std::make_shared<VirtualTime>();
    const LocalClockScope scope(time);
    T& area = screen.Add<T>(kind, 0, QStringLiteral("Clock,1"));
    set(area);
    area.Draw();

    CopyingSink sink;
    std::atomic<bool> running{true};
    PreviewPlayer player{nullptr, &sink, time.get(), &running};
    const PreviewPlayerScope playing(player);
    for (auto _ : state) {
        const std::int64_t start = time->Elapsed();
        while (time->Elapsed() - start < 1000)
            area.PlayPreview();
        benchmark::DoNotOptimize(sink.last);
    }
    state.counters["frames"] = benchmark::Counter(sink.frames, benchmark::Counter::kAvgIterations);
}

// Turns on the dial's text line with a Chinese caption 24 high, so drawing those glyphs is part of
// the measured preview.
void DialLookForBench(CDialCrol& d)
{
    d.TextOn = 1;
    d.Text = QStringLiteral("北京时间");
    d.TextHeight = 24;
}

void CountdownLookForBench(CCipherTimeCrol& c)
{
    c.Style = 6;
    c.CharHeight = 48;
    c.DigitHeight = 48;
    // The target is set in 2030, later than the virtual clock's time.
    c.Target = OleDateTime(2030, 1, 1, 0, 0, 0);
}

void TemperatureLookForBench(CZqCrol& t)
{
    t.Format = 0;
    t.TextHeight = 48;
    t.DigitHeight = 48;
}

void BM_DialPreviewSecond(benchmark::State& state)
{
    PreviewSecond<CDialCrol>(state, KindDial, DialLookForBench);
}
BENCHMARK(BM_DialPreviewSecond)->Unit(benchmark::kMillisecond);

void BM_CountdownPreviewSecond(benchmark::State& state)
{
    PreviewSecond<CCipherTimeCrol>(state, KindCipherTime, CountdownLookForBench);
}
BENCHMARK(BM_CountdownPreviewSecond)->Unit(benchmark::kMillisecond);

void BM_TemperaturePreviewSecond(benchmark::State& state)
{
    PreviewSecond<CZqCrol>(state, KindTemperature, TemperatureLookForBench);
}
BENCHMARK(BM_TemperaturePreviewSecond)->Unit(benchmark::kMillisecond);

// The card compiler with the clock kinds' own compile.
class ClockSources : public CardSources {
public:
    // Each clock kind goes to its own static CompileCard, and any other kind falls back to the
    // base class. The clock branches pass a local error string, so reason is left untouched for
    // them.
    bool CompileArea(int kind, CControlWindow& area, CardContent& out, QString* reason) override
    {
        QString error;
        switch (kind) {
        case KindDate:
            return CDateCrol::CompileCard(area, out, &error);
        case KindDial:
            return CDialCrol::CompileCard(area, out, &error);
        case KindCipherTime:
            return CCipherTimeCrol::CompileCard(area, out, &error);
        case KindTemperature:
            return CZqCrol::CompileCard(area, out, &error);
        default:
            return CardSources::CompileArea(kind, area, out, reason);
        }
    }
};

// Eight clocks, two of each kind, each 480 x 240 on a two-colour screen, through the
// card compiler with the pace off.
void BM_EightClocksCompile(benchmark::State& state)
{
    EnsureGuiApp();
    UiTexts().SetBuiltinTexts();
    ClockScreen screen(8);
    // Program 4i+k, for k from 0 to 3, gives each of the eight programs exactly one area: i = 0
    // fills programs 0 to 3, and i = 1 fills 4 to 7.
    for (int i = 0; i < 2; ++i) {
        CDateCrol& date = screen.Add<CDateCrol>(KindDate, 4 * i, QStringLiteral("Date,%1").arg(i));
        date.DisplayMode = 1;
        date.WeekdayShown = 2;
        date.TimeShown = 3;
        date.LunarShown = 4;
        date.DateHeight = date.WeekdayHeight = date.TimeHeight = date.LunarHeight = 48;
        DialLookForBench(screen.Add<CDialCrol>(KindDial, 4 * i + 1, QStringLiteral("Dial,%1").arg(i)));
        CountdownLookForBench(
            screen.Add<CCipherTimeCrol>(KindCipherTime, 4 * i + 2, QStringLiteral("CipherTime,%1").arg(i)));
        TemperatureLookForBench(
            screen.Add<CZqCrol>(KindTemperature, 4 * i + 3, QStringLiteral("Temperature,%1").arg(i)));
    }
    auto time = std::make_shared<VirtualTime>();
    // The virtual time is installed after the areas are built and holds for every compile below.
    const LocalClockScope scope(time);
    ClockSources sources;
    const PosterLedLayout layout;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new compiler is made for each iteration, so no state from the previous build is
        // carried over. The counter reports the size of the last file built.
        CardDataCompiler compiler(screen.view, layout, sources);
        std::vector<std::uint8_t> file;
        QString error;
        // The compiler's own error text becomes the skip message.
        if (!compiler.Build(file, &error))
            state.SkipWithError(qPrintable(error));
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file bytes"] = double(bytes);
}
BENCHMARK(BM_EightClocksCompile)->Unit(benchmark::kMillisecond);

} // namespace
