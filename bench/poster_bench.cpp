// The poster export on a 1920x1080 poster of 10 frames with two text boxes, beside
// ImageMagick doing the same work on the same composed frames through its
// command-line tool:
//   convert -delay 15 -loop 0 <frames> +dither -remap netscape: out.gif
// Ours is timed from the frame store to the written file (boxes drawn, frames reduced
// to the web palette, LZW-coded, saved); ImageMagick as a whole process reading the
// frames as raw RGB. File sizes are reported as counters.

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "poster/posterexport.h"
#include "poster/postereditor.h"

namespace {

using namespace korva;

constexpr int W = 1920;
constexpr int H = 1080;
constexpr int Frames = 10;

QTemporaryDir& WorkDir()
{
    static QTemporaryDir dir;
    return dir;
}

// An LED background that changes from frame to frame: bands, blocks and a moving bar
// in the four LED colours, and the two boxes over it.
PosterEditor& Poster()
{
    static ScriptedDialogs dialogs;
    static PosterEditor* editor = [] {
        bench::EnsureGuiApp("poster_bench");
        auto* e = new PosterEditor(dialogs, WorkDir().path());
        e->FormCreate();
        e->PosterWidth = W;
        e->PosterHeight = H;
        FrameStore frames;
        for (int k = 0; k < Frames; ++k) {
            Bitmap f(W, H, 0);
            for (int y = 0; y < H; ++y) {
                std::uint32_t* row = f.ScanLine(y);
                for (int x = 0; x < W; ++x) {
                    const bool band = ((x + 37 * k) / 120 + y / 90) % 3 == 0;
                    const bool bar = std::abs(x - 190 * k) < 60;
                    const bool dots = (x / 8 + y / 8) % 5 == 0 && y > 900;
                    row[x] = bar ? qRgb(255, 255, 0) : band ? qRgb(255, 0, 0) : dots ? qRgb(0, 255, 0) : qRgb(0, 0, 0);
                }
            }
            frames.push_back(f);
        }
        e->ImgLst = frames;
        e->FrameCount = Frames;
        // A large normal-mode headline and a stretched line across the lower half.
        e->newwordsClick();
        e->m1.font.height = 96;
        e->m1.font.color = LedYellow;
        e->m1.text = QStringLiteral("欢迎光临 新品上市\nGrand Opening 2024");
        e->Button3Click();
        e->s1.bounds.moveTopLeft(QPoint(120, 80));
        e->s1mouseup();
        e->newwordsClick();
        e->m1.font.color = LedGreen;
        e->m1.text = QStringLiteral("全场八折 SALE");
        e->Button3Click();
        e->s1.bounds = QRect(100, 560, 1700, 380);
        e->syn();
        e->CheckBox1MouseUp(true);
        return e;
    }();
    return *editor;
}

// The composed frames as raw RGB files for ImageMagick, written once outside the timing.
QStringList RawFrameFiles()
{
    static QStringList files;
    if (files.isEmpty()) {
        PosterEditor& e = Poster();
        for (int k = 0; k < Frames; ++k) {
            const QImage rgb = PosterExport::ComposeFrame(e.ImgLst[std::size_t(k)], e.LiveBoxes())
                                   .Image()
                                   .convertToFormat(QImage::Format_RGB888);
            const QString path = WorkDir().filePath(QString("frame_%1.rgb").arg(k));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            for (int y = 0; y < H; ++y)
                f.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), W * 3);
            files << path;
        }
    }
    return files;
}

void BM_PosterExport_Ours(benchmark::State& state)
{
    PosterEditor& e = Poster();
    const QString out = WorkDir().filePath("ours.gif");
    for (auto _ : state) {
        if (!e.ExportPoster(out)) {
            state.SkipWithError("export failed");
            return;
        }
    }
    state.counters["file_bytes"] = double(QFile(out).size());
}

void BM_PosterExport_ImageMagick(benchmark::State& state)
{
    if (QStandardPaths::findExecutable("convert").isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    const QStringList raw = RawFrameFiles();
    const QString out = WorkDir().filePath("imagemagick.gif");
    for (auto _ : state) {
        QStringList args{"-delay", "15", "-loop", "0", "-size", QString("%1x%2").arg(W).arg(H), "-depth", "8"};
        for (const QString& f : raw)
            args << "rgb:" + f;
        args << "+dither" << "-remap" << "netscape:" << out;
        QProcess p;
        p.start("convert", args);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    state.counters["file_bytes"] = double(QFile(out).size());
}

BENCHMARK(BM_PosterExport_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PosterExport_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
