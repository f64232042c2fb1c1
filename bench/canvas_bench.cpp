// The canvas's paint path: a full repaint of a program with its areas, one mouse drag
// step (program background, move band, the other areas redrawn), and a program border
// of the largest picture drawn over a square screen, as every repaint draws it.
#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "platform/painter.h"
#include "shell/controlwindow.h"
#include "shell/framepicture.h"

namespace {

using namespace korva;

AreaKind PlainKind()
{
    AreaKind ops{};
    ops.create = [] { return std::unique_ptr<CControlWindow>(new CControlWindow()); };
    ops.addNameSlot = 474;
    ops.addWidth = 64;
    ops.addHeight = 32;
    return ops;
}

// A screen of the given width by 128 in a 1280 x 800 window, with eight areas.
std::unique_ptr<CKORVAView> FullProgram(int width)
{
    auto view = std::make_unique<CKORVAView>();
    view->LedParameters.LedWidth = width;
    view->LedParameters.LedHeight = 128;
    view->WindowSize = QSize(1280, 800);
    view->OnAddProgram();
    for (int i = 0; i < 8; ++i)
        view->AddArea(KindStaticText, PlainKind());
    return view;
}

void BM_FullRepaint(benchmark::State& state)
{
    bench::EnsureGuiApp("canvas_bench");
    auto view = FullProgram(int(state.range(0)));
    for (auto _ : state) {
        view->RepaintCanvasNow();
        benchmark::DoNotOptimize(view->Surface.ScanLine(0));
    }
}
BENCHMARK(BM_FullRepaint)->Arg(256)->Arg(1024);

// An area whose drawing fills its whole box, as a kind's stored page does.
struct CoveringArea : CControlWindow {
    bool DrawCoversBox() const override { return true; }
    void Draw() override
    {
        Painter dc(Program->View->CanvasSurface());
        dc.FillRect({ScreenPos.x(), ScreenPos.y(), ScreenPos.x() + Width, ScreenPos.y() + Height}, 0x2040C0);
    }
};

// A square screen with its grid: one small area (0), or one area covering the screen (1).
void BM_FullRepaintSquare(benchmark::State& state)
{
    bench::EnsureGuiApp("canvas_bench");
    const int side = int(state.range(0));
    auto view = std::make_unique<CKORVAView>();
    view->LedParameters.LedWidth = side;
    view->LedParameters.LedHeight = side;
    view->WindowSize = QSize(1280, 800);
    view->OnAddProgram();
    AreaKind ops = PlainKind();
    if (state.range(1)) {
        ops.create = [] { return std::unique_ptr<CControlWindow>(new CoveringArea()); };
        ops.addWidth = side;
        ops.addHeight = side;
    }
    view->AddArea(KindStaticText, ops);
    for (auto _ : state) {
        view->RepaintCanvasNow();
        benchmark::DoNotOptimize(view->Surface.ScanLine(0));
    }
}
BENCHMARK(BM_FullRepaintSquare)->Args({4096, 0})->Args({4096, 1})->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state)
{
    bench::EnsureGuiApp("canvas_bench");
    auto view = FullProgram(int(state.range(0)));
    const auto at = [](int x, int y) { return CKORVAView::PointToLParam(QPoint(x, y)); };
    sendMessage(view.get(), CKORVAView::WM_MOUSEMOVE, 0, at(20, 10));
    sendMessage(view.get(), CKORVAView::WM_LBUTTONDOWN, CKORVAView::MK_LBUTTON, at(20, 10));
    int x = 20;
    int dx = 1;
    for (auto _ : state) {
        x += dx;
        if (x > 60 || x < 20)
            dx = -dx;
        sendMessage(view.get(), CKORVAView::WM_MOUSEMOVE, CKORVAView::MK_LBUTTON, at(x, 10));
    }
    sendMessage(view.get(), CKORVAView::WM_LBUTTONUP, 0, at(x, 10));
}
BENCHMARK(BM_DragStep)->Arg(256)->Arg(1024);

void BM_DrawFrameStep(benchmark::State& state)
{
    bench::EnsureGuiApp("canvas_bench");
    const int side = int(state.range(0));
    Bitmap picture(MaxFramePictureWidth, MaxFramePictureHeight);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.SetPixel(x, y, RGBColor(x & 0xFF, y & 0xFF, (x + y) & 0xFF));
    // Clockwise: every step is lit and moved along.
    const auto steps = FrameSteps::Build(picture, side, side, 1);
    if (!steps) {
        state.SkipWithError("no steps");
        return;
    }
    Bitmap canvas(side, side, 0xFFFFFF);
    int step = 0;
    for (auto _ : state) {
        Painter dc(canvas);
        steps->Draw(step, dc, 0, 0);
        step = (step + 1) % steps->Count();
        benchmark::DoNotOptimize(canvas.ScanLine(0));
    }
}
BENCHMARK(BM_DrawFrameStep)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
