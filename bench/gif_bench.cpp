// The GIF codec on 10 frames of 2048x2048 (noise and gradient), beside ImageMagick
// doing the same work through its command-line tool: true-colour frames reduced to
// the 216-colour web palette without dithering and written as one animated GIF,
// then that GIF decoded back to RGB pixels. ImageMagick is timed as a whole
// process; file sizes are reported as counters.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "poster/gif/gifpicture.h"

namespace {

using namespace korva;

constexpr int Side = 2048;
constexpr int Frames = 10;

enum Content { Noise = 0, Gradient = 1 };

const std::vector<QImage>& SourceFrames(int content)
{
    static std::vector<QImage> frames[2];
    std::vector<QImage>& out = frames[content];
    if (out.empty()) {
        std::mt19937 rng(2024);
        for (int k = 0; k < Frames; ++k) {
            QImage img(Side, Side, QImage::Format_RGB32);
            for (int y = 0; y < Side; ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < Side; ++x)
                    row[x] = content == Noise ? (rng() | 0xFF000000u)
                                              : qRgb((x + 13 * k) * 255 / (Side + 130), y * 255 / Side,
                                                     ((x + y) / 8 + 20 * k) % 256);
            }
            out.push_back(img);
        }
    }
    return out;
}

QByteArray EncodeOurs(int content)
{
    TGifPicture gif;
    for (const QImage& frame : SourceFrames(content))
        gif.Add(frame);
    return gif.SaveToData();
}

const QByteArray& OurFile(int content)
{
    static QByteArray files[2];
    if (files[content].isEmpty())
        files[content] = EncodeOurs(content);
    return files[content];
}

QTemporaryDir& WorkDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The frames as raw RGB files for ImageMagick, written once outside the timing.
QStringList RawFrameFiles(int content)
{
    static QStringList files[2];
    if (files[content].isEmpty()) {
        for (int k = 0; k < Frames; ++k) {
            const QString path = WorkDir().filePath(QString("frame_%1_%2.rgb").arg(content).arg(k));
            QImage rgb = SourceFrames(content)[size_t(k)].convertToFormat(QImage::Format_RGB888);
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            for (int y = 0; y < Side; ++y)
                f.write(reinterpret_cast<const char*>(rgb.constScanLine(y)), Side * 3);
            files[content] << path;
        }
    }
    return files[content];
}

bool RunConvert(const QStringList& args)
{
    QProcess p;
    p.start("convert", args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool HaveConvert(benchmark::State& state)
{
    if (QStandardPaths::findExecutable("convert").isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return false;
    }
    return true;
}

void BM_Encode_Ours(benchmark::State& state)
{
    const int content = int(state.range(0));
    SourceFrames(content);
    QByteArray file;
    for (auto _ : state)
        benchmark::DoNotOptimize(file = EncodeOurs(content));
    state.counters["file_bytes"] = double(file.size());
    state.SetLabel(content == Noise ? "noise" : "gradient");
}

void BM_Encode_ImageMagick(benchmark::State& state)
{
    if (!HaveConvert(state))
        return;
    const int content = int(state.range(0));
    const QStringList raw = RawFrameFiles(content);
    const QString out = WorkDir().filePath(QString("im_%1.gif").arg(content));
    for (auto _ : state) {
        QStringList args{"-size", QString("%1x%1").arg(Side), "-depth", "8"};
        for (const QString& f : raw)
            args << "rgb:" + f;
        args << "-dither" << "None" << "-remap" << "netscape:" << out;
        if (!RunConvert(args)) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    state.counters["file_bytes"] = double(QFile(out).size());
    state.SetLabel(content == Noise ? "noise" : "gradient");
}

void BM_Decode_Ours(benchmark::State& state)
{
    const int content = int(state.range(0));
    const QByteArray& file = OurFile(content);
    QImage canvas(Side, Side, QImage::Format_RGB32);
    for (auto _ : state) {
        TGifPicture gif;
        gif.LoadFromData(file);
        // To RGB pixels, as the peer's decode is.
        for (const auto& f : gif.Images())
            f->Draw(canvas, canvas.rect(), false, false);
        benchmark::DoNotOptimize(canvas.constBits());
    }
    state.counters["file_bytes"] = double(file.size());
    state.SetLabel(content == Noise ? "noise" : "gradient");
}

void BM_Decode_ImageMagick(benchmark::State& state)
{
    if (!HaveConvert(state))
        return;
    const int content = int(state.range(0));
    const QString in = WorkDir().filePath(QString("ours_%1.gif").arg(content));
    {
        QFile f(in);
        f.open(QIODevice::WriteOnly);
        f.write(OurFile(content));
    }
    for (auto _ : state) {
        if (!RunConvert({in, "-depth", "8", "rgb:/dev/null"})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    state.counters["file_bytes"] = double(QFile(in).size());
    state.SetLabel(content == Noise ? "noise" : "gradient");
}

BENCHMARK(BM_Encode_Ours)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Encode_ImageMagick)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Decode_Ours)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Decode_ImageMagick)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
