// The canvas's paint path: a full repaint of a program with its areas, and one
// mouse drag step (program background, move band, the other areas redrawn).
#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "shell/controlwindow.h"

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

} // namespace
