// An animation area's work on a 100-frame 480 x 240 GIF: scanning the file for its
// frames, decoding them, and one preview pass over them on a virtual clock, beside
// ImageMagick composing the same file's frames (convert x.gif -coalesce rgba:-).

#include <atomic>
#include <cstdint>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "content/picture/flashcrol.h"
#include "content/picture/flashframes.h"
#include "picture/flashpaths.h"
#include "effects/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "poster/gif/gifpicture.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

constexpr int Frames = 100;
constexpr int W = 480;
constexpr int H = 240;

// Full frames of 16 colours: diagonal bands that move and a block that walks across,
// so every frame differs from the last.
const QByteArray& Animation()
{
    static const QByteArray bytes = [] {
        QVector<QRgb> palette;
        for (int i = 0; i < 16; ++i)
            palette.push_back(qRgb((i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF));
        TGifPicture gif;
        for (int k = 0; k < Frames; ++k) {
            QImage frame(W, H, QImage::Format_Indexed8);
            frame.setColorTable(palette);
            for (int y = 0; y < H; ++y) {
                std::uint8_t* line = frame.scanLine(y);
                for (int x = 0; x < W; ++x)
                    line[x] = std::uint8_t(((x + y + 3 * k) / 12) % 8);
            }
            for (int y = 60; y < 180; ++y)
                for (int x = 0; x < 80; ++x)
                    frame.scanLine(y)[(x + 4 * k) % W] = std::uint8_t(8 + (x * y + k) % 8);
            gif.Add(frame);
        }
        return gif.SaveToData();
    }();
    return bytes;
}

class VirtualClock : public EffectClock {
public:
    void Sleep(int ms) override { elapsed += ms; }
    std::int64_t CurrentSeconds() override { return elapsed / 1000; }
    std::int64_t elapsed = 0;
};

class NullSink : public FrameSink {
public:
    void Present(const Bitmap& frame, const QRect&) override { benchmark::DoNotOptimize(frame.Image().constBits()); }
};

void BM_Flash_DecodeAndPlay_Ours(benchmark::State& state)
{
    UiTexts().SetBuiltinTexts();
    const QByteArray& bytes = Animation();
    // Chosen from a file, as the pane chooses it; drawn.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("anim.gif"));
    if (!flashkit::WriteGifFile(path, bytes)) {
        state.SkipWithError("cannot write the GIF");
        return;
    }
    for (auto _ : state) {
        CFlashCrol flash;
        flash.Width = W;
        flash.Height = H;
        flash.FileName = path;
        flash.ReadGifFile();
        flash.Draw();
        VirtualClock clock;
        NullSink sink;
        std::atomic<bool> running{true};
        PreviewPlayer player;
        player.Sink = &sink;
        player.Clock = &clock;
        player.Running = &running;
        const PreviewPlayerScope scope(player);
        flash.PlayPreview();
        if (flash.FrameCount() != Frames || clock.elapsed != Frames * 100)
            state.SkipWithError("not every frame played");
    }
    state.counters["frames"] = Frames;
}

void BM_Flash_Coalesce_ImageMagick(benchmark::State& state)
{
    if (QStandardPaths::findExecutable("convert").isEmpty()) {
        state.SkipWithError("ImageMagick's convert is not installed");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("x.gif");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(Animation()) != Animation().size()) {
            state.SkipWithError("cannot write the GIF");
            return;
        }
    }
    for (auto _ : state) {
        QProcess p;
        p.start("convert", {path, "-coalesce", "rgba:-"});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
        const QByteArray out = p.readAllStandardOutput();
        if (out.size() != qsizetype(Frames) * W * H * 4) {
            state.SkipWithError("convert gave another size");
            return;
        }
    }
}

} // namespace

// What the record's count costs: the file's frames found by following their codes,
// no pixel kept (every choice and open scans the file once), beside the decode that
// keeps the frames at their own size.
void BM_Flash_Scan_Ours(benchmark::State& state)
{
    const QByteArray& bytes = Animation();
    for (auto _ : state) {
        const FlashScan scan = ScanFlash(bytes);
        if (scan.Count() != Frames)
            state.SkipWithError("not every frame found");
    }
    state.counters["MB"] = double(bytes.size()) / (1 << 20);
}

void BM_Flash_Decode_Ours(benchmark::State& state)
{
    const QByteArray& bytes = Animation();
    for (auto _ : state) {
        const FlashDecode decoded = DecodeFlash(bytes);
        if (decoded.Pictures->Count() != Frames)
            state.SkipWithError("not every frame decoded");
    }
}

BENCHMARK(BM_Flash_Scan_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Flash_Decode_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_Flash_DecodeAndPlay_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Flash_Coalesce_ImageMagick)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
