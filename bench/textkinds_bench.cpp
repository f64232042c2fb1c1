#include <memory>
#include <type_traits>

#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "platform/messages.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

// n characters of mixed Chinese and Latin text, with a line end every 60.
QString MixedText(int n, bool lineEnds)
{
    const QString pool = QStringLiteral("欢迎光临本店，今日特价：Welcome! Prices 2024-01-01 12:30 ");
    QString text;
    text.reserve(n + n / 30);
    for (int i = 0; i < n; ++i) {
        if (lineEnds && i > 0 && i % 60 == 0)
            text += QStringLiteral("\r\n");
        text += pool.at(i % pool.size());
    }
    return text;
}

struct Screen {
    Screen()
    {
        bench::EnsureGuiApp("textkinds_bench");
        UiTexts().SetBuiltinTexts();
        view.WindowSize = QSize(480, 240);
        view.LedParameters.LedWidth = 480;
        view.LedParameters.LedHeight = 240;
        auto p = std::make_unique<CLEDView>(&view);
        p->Key = QStringLiteral("LED,0");
        program = p.get();
        view.ProgramArray.Array.push_back(std::move(p));
        view.ProgramArray.HighestIndex = 0;
    }
    template <typename T>
    void Attach(T& area)
    {
        area.Key = QStringLiteral("Area,0");
        area.Width = 480;
        area.Height = 240;
        area.SetProgram(program);
    }
    CKORVAView view;
    CLEDView* program = nullptr;
};

// A caption's Draw: the estimate, the canvas and every page of the line, all drawn
// again (the colour changes each time).
void BM_CaptionDraw(benchmark::State& state)
{
    Screen screen;
    CCaptionCrol caption;
    screen.Attach(caption);
    caption.Text = MixedText(int(state.range(0)), false);
    caption.EntryEffect = int(state.range(1)); // 17 strip, 1 pages
    for (auto _ : state) {
        caption.TextColor = caption.TextColor == LedRed ? LedYellow : LedRed;
        caption.Draw();
        benchmark::DoNotOptimize(caption.Pages()->size());
    }
    state.counters["pages"] = double(caption.Pages()->size());
}
BENCHMARK(BM_CaptionDraw)->Args({1000, 17})->Args({1000, 1})->Unit(benchmark::kMillisecond);

// A multi-line text's layout and page rendering, every page drawn again (the colour
// changes each time).
void BM_MovingRebuildPages(benchmark::State& state)
{
    Screen screen;
    CMovingCrol text;
    screen.Attach(text);
    text.Text = MixedText(int(state.range(0)), true);
    text.HorzAlign = 1;
    for (auto _ : state) {
        text.TextColor = text.TextColor == LedRed ? LedYellow : LedRed;
        text.RebuildPages();
        benchmark::DoNotOptimize(text.Pages()->size());
    }
    state.counters["pages"] = double(text.Pages()->size());
}
BENCHMARK(BM_MovingRebuildPages)->Arg(10000)->Unit(benchmark::kMillisecond);

// Packing those pages for a two-colour card.
void BM_MovingCompile(benchmark::State& state)
{
    Screen screen;
    CMovingCrol text;
    screen.Attach(text);
    text.Text = MixedText(10000, true);
    text.RebuildPages();
    for (auto _ : state) {
        text.Compile(TwoColor, PosterLed);
        benchmark::DoNotOptimize(text.CardDataSize);
    }
}
BENCHMARK(BM_MovingCompile)->Unit(benchmark::kMillisecond);

// One keystroke as the operator makes it: the pane's working copy changes its text
// and sends the change; the view copies it, rebuilds the pages and draws the area
// into the canvas surface, ready to present. Every other key takes the character out
// again, so the text keeps its length. The pages are made by other work while the
// window waits: the figure is the time the window waits, not its thread's CPU time.
// args: characters, where the key falls (0 the start, 1 the middle, 2 the end).
template <typename T>
void TypeIntoText(benchmark::State& state, int kind, UINT message, int code, bool lineEnds, int entryEffect)
{
    Screen screen;
    screen.view.ProgramArray.SelectedIndex = 0;
    screen.view.CurrentProgramKey = screen.program->Key;
    auto object = std::make_unique<T>();
    T& area = *object;
    screen.view.AreaSlot(kind).Array.push_back(std::move(object));
    screen.view.AreaSlot(kind).HighestIndex = 0;
    screen.program->WindowKeys.append(QStringLiteral("Area,0"));
    screen.program->WindowCount = 1;
    screen.Attach(area);
    area.ProgramKey = screen.program->Key;
    area.ViewWindow = &screen.view;
    area.Text = MixedText(int(state.range(0)), lineEnds);
    if constexpr (std::is_same_v<T, CMovingCrol>)
        area.RebuildPages();
    else
        area.EntryEffect = entryEffect;
    area.Draw();

    T copy = area;
    const qsizetype at = state.range(1) == 0 ? 0 : state.range(1) == 1 ? copy.Text.size() / 2 : copy.Text.size();
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            copy.Text.remove(at, 1);
        else
            copy.Text.insert(at, QLatin1Char('A'));
        typed = !typed;
        screen.view.windowProc(message, WPARAM(code), toLParam(static_cast<CControlWindow*>(&copy)));
        benchmark::DoNotOptimize(area.Pages()->size());
    }
    state.counters["pages"] = double(area.Pages()->size());
}

void BM_MovingTypeKey(benchmark::State& state)
{
    TypeIntoText<CMovingCrol>(state, KindMoving, UM_MOVINGPRO, 3225, true, 0);
}
BENCHMARK(BM_MovingTypeKey)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// args: characters, where the key falls, entry effect (17 the strip, 1 pages)
void BM_CaptionTypeKey(benchmark::State& state)
{
    TypeIntoText<CCaptionCrol>(state, KindCaption, UM_CAPTIONPRO, 2225, false, int(state.range(2)));
}
BENCHMARK(BM_CaptionTypeKey)
    ->Args({1000, 1, 17})
    ->Args({1000, 2, 17})
    ->Args({1000, 1, 1})
    ->Args({1000, 2, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// A static text as large as the kind lets it be drawn (5,792 on a side), drawn as a
// repaint of the canvas draws it: args: side, 1 when its colour changes before each
// drawing (0: a repaint with nothing changed, as an open and every selection make).
void BM_StaticTextDrawLarge(benchmark::State& state)
{
    Screen screen;
    screen.view.LedParameters.LedWidth = 4096;
    screen.view.LedParameters.LedHeight = 4096;
    CStaticTextCrol text;
    screen.Attach(text);
    text.Width = text.Height = int(state.range(0));
    text.SetDefaultText();
    text.Draw();
    for (auto _ : state) {
        if (state.range(1))
            text.TextColor = text.TextColor == LedRed ? LedYellow : LedRed;
        text.Draw();
    }
}
BENCHMARK(BM_StaticTextDrawLarge)->Args({5792, 0})->Args({5792, 1})->Unit(benchmark::kMillisecond);

} // namespace
