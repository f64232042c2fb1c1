// The GIF codec on 10 frames of 2048x2048 (noise and gradient), beside two peers:
//
// - ImageMagick through its command-line tool, timed as a whole process:
//   true-colour frames reduced to the 216-colour web palette without dithering and
//   written as one animated GIF, then that GIF decoded back to RGB pixels.
// - giflib through its public API, on the same indexed frames: decoding our file
//   from memory into frames of colour indexes (LoadFromData / DGifSlurp) and
//   writing those frames to memory (SaveToData / EGifPutLine). Each runs warm
//   (repeated in this process) and cold (once in a fresh process, see RunCold);
//   the cold runs also report the memory the operation touched (peak resident
//   set growth, "touched_MiB") and the page faults it took ("page_faults", which
//   also counts memory touched, freed and taken afresh).
//
// File sizes are reported as counters.

#include <benchmark/benchmark.h>

#include <gif_lib.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "poster/gif/gifpicture.h"

namespace {

using namespace korva;

constexpr int Side = 2048;
constexpr int Frames = 10;

enum Content { Noise = 0, Gradient = 1 };

const char* ContentName(int content)
{
    return content == Noise ? "noise" : "gradient";
}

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

// Our file on disk, for ImageMagick and for the cold runs.
QString OurFilePath(int content)
{
    const QString path = WorkDir().filePath(QString("ours_%1.gif").arg(content));
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(OurFile(content));
    }
    return path;
}

// ImageMagick ---------------------------------------------------------------------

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
    state.SetLabel(ContentName(content));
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
    state.SetLabel(ContentName(content));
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
    state.SetLabel(ContentName(content));
}

void BM_Decode_ImageMagick(benchmark::State& state)
{
    if (!HaveConvert(state))
        return;
    const int content = int(state.range(0));
    const QString in = OurFilePath(content);
    for (auto _ : state) {
        if (!RunConvert({in, "-depth", "8", "rgb:/dev/null"})) {
            state.SkipWithError("convert failed");
            return;
        }
    }
    state.counters["file_bytes"] = double(QFile(in).size());
    state.SetLabel(ContentName(content));
}

// giflib ----------------------------------------------------------------------------

struct MemoryReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* to, int n)
{
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    const std::size_t left = r->size - r->pos;
    const std::size_t take = std::size_t(n) < left ? std::size_t(n) : left;
    std::memcpy(to, r->data + r->pos, take);
    r->pos += take;
    return int(take);
}

// A decoded file; DGifCloseFile frees it.
struct GifDeleter {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifDeleter>;

GifPtr DecodeGiflib(const QByteArray& file, MemoryReader& reader)
{
    reader = {reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()), 0};
    int error = 0;
    GifPtr gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif || DGifSlurp(gif.get()) != GIF_OK)
        return nullptr;
    return gif;
}

// giflib writes into this. Like our stream, it takes one allocation of the size
// the frames can need at most, so the peer pays no growth either.
struct MemoryWriter {
    std::vector<std::uint8_t> bytes;
};

int WriteToMemory(GifFileType* gif, const GifByteType* from, int n)
{
    auto* w = static_cast<MemoryWriter*>(gif->UserData);
    w->bytes.insert(w->bytes.end(), from, from + n);
    return n;
}

std::size_t WriteBound(const GifFileType& source)
{
    std::size_t bound = 1024;
    for (int i = 0; i < source.ImageCount; ++i) {
        const GifImageDesc& d = source.SavedImages[i].ImageDesc;
        bound += 1024 + std::size_t(d.Width) * std::size_t(d.Height) * 2;
    }
    return bound;
}

// Writes the decoded frames as giflib would: screen, then each frame with its own
// table. Returns the file size, 0 on failure.
std::size_t EncodeGiflib(const GifFileType& source, MemoryWriter& out)
{
    out.bytes.clear();
    out.bytes.reserve(WriteBound(source));
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
    if (!gif)
        return 0;
    EGifSetGifVersion(gif, false);
    bool ok = EGifPutScreenDesc(gif, source.SWidth, source.SHeight, source.SColorResolution,
                                source.SBackGroundColor, source.SColorMap) == GIF_OK;
    for (int i = 0; ok && i < source.ImageCount; ++i) {
        const SavedImage& s = source.SavedImages[i];
        const GifImageDesc& d = s.ImageDesc;
        ok = EGifPutImageDesc(gif, d.Left, d.Top, d.Width, d.Height, d.Interlace, d.ColorMap) == GIF_OK
          && EGifPutLine(gif, s.RasterBits, d.Width * d.Height) == GIF_OK;
    }
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? out.bytes.size() : 0;
}

// Warm runs ---------------------------------------------------------------------------

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults an iteration took on average.
class FaultCounter {
public:
    explicit FaultCounter(benchmark::State& state) : state_(state), start_(MinorFaults()) {}
    ~FaultCounter()
    {
        if (state_.iterations() > 0)
            state_.counters["page_faults"] = double(MinorFaults() - start_) / double(state_.iterations());
    }

private:
    benchmark::State& state_;
    long start_;
};

void BM_DecodeWarm_Ours(benchmark::State& state)
{
    const int content = int(state.range(0));
    const QByteArray& file = OurFile(content);
    FaultCounter faults(state);
    for (auto _ : state) {
        TGifPicture gif;
        gif.LoadFromData(file);
        benchmark::DoNotOptimize(gif.Images()[0]->Data());
    }
    state.counters["file_bytes"] = double(file.size());
    state.SetLabel(ContentName(content));
}

void BM_DecodeWarm_Giflib(benchmark::State& state)
{
    const int content = int(state.range(0));
    const QByteArray& file = OurFile(content);
    MemoryReader reader{};
    FaultCounter faults(state);
    for (auto _ : state) {
        GifPtr gif = DecodeGiflib(file, reader);
        if (!gif) {
            state.SkipWithError("giflib could not decode our file");
            return;
        }
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
    }
    state.counters["file_bytes"] = double(file.size());
    state.SetLabel(ContentName(content));
}

void BM_SaveWarm_Ours(benchmark::State& state)
{
    const int content = int(state.range(0));
    TGifPicture gif;
    gif.LoadFromData(OurFile(content));
    QByteArray out;
    FaultCounter faults(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(out = gif.SaveToData());
    state.counters["file_bytes"] = double(out.size());
    state.SetLabel(ContentName(content));
}

void BM_SaveWarm_Giflib(benchmark::State& state)
{
    const int content = int(state.range(0));
    MemoryReader reader{};
    GifPtr source = DecodeGiflib(OurFile(content), reader);
    if (!source) {
        state.SkipWithError("giflib could not decode our file");
        return;
    }
    MemoryWriter out;
    std::size_t size = 0;
    FaultCounter faults(state);
    for (auto _ : state) {
        size = EncodeGiflib(*source, out);
        if (size == 0) {
            state.SkipWithError("giflib could not write");
            return;
        }
        std::vector<std::uint8_t>().swap(out.bytes); // a fresh result each time, as SaveToData gives
    }
    state.counters["file_bytes"] = double(size);
    state.SetLabel(ContentName(content));
}

// Cold runs -------------------------------------------------------------------------------
//
// Each iteration starts this program again with "--cold <operation> <file>"; the
// child reads the file (and for a save, decodes it) outside the timing, hands back
// what it may to the system, then runs the operation once and prints its time and
// how far the resident set rose above where it stood (the peak is reset first).

int ColdChild(const std::string& op, const char* path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    QByteArray file = f.readAll();
    f.close();

    TGifPicture ours;
    MemoryReader reader{};
    GifPtr theirs;
    MemoryWriter sink;
    QByteArray saved; // outlives the timing, as giflib's sink does
    if (op == "save-ours") {
        ours.LoadFromData(file);
    } else if (op == "save-giflib") {
        theirs = DecodeGiflib(file, reader);
        if (!theirs)
            return 3;
    } else if (op != "decode-ours" && op != "decode-giflib") {
        return 2;
    }
    if (op.compare(0, 4, "save") == 0)
        file = QByteArray();

    malloc_trim(0);
    bench::ResetPeak();
    const long before = bench::StatusKiB("VmRSS:");
    const long faultsBefore = MinorFaults();
    const auto start = std::chrono::steady_clock::now();
    std::size_t bytes = 0;
    if (op == "decode-ours") {
        ours.LoadFromData(file);
        bytes = std::size_t(ours.Images().Count());
    } else if (op == "decode-giflib") {
        theirs = DecodeGiflib(file, reader);
        bytes = theirs ? std::size_t(theirs->ImageCount) : 0;
    } else if (op == "save-ours") {
        saved = ours.SaveToData();
        bytes = std::size_t(saved.size());
    } else {
        bytes = EncodeGiflib(*theirs, sink);
    }
    const auto stop = std::chrono::steady_clock::now();
    const long peak = bench::StatusKiB("VmHWM:");
    const long faults = MinorFaults() - faultsBefore;
    if (bytes == 0)
        return 3;
    std::printf("%.6f %ld %ld %zu\n", std::chrono::duration<double>(stop - start).count(), peak - before, faults,
                bytes);
    return 0;
}

QString& SelfPath()
{
    static QString path;
    return path;
}

void RunCold(benchmark::State& state, const char* op)
{
    const int content = int(state.range(0));
    const QString path = OurFilePath(content);
    double touched = 0;
    double pageFaults = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(SelfPath(), {"--cold", op, path});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("the cold run failed");
            return;
        }
        double seconds = 0;
        long kib = 0;
        long faults = 0;
        std::size_t result = 0;
        if (std::sscanf(p.readAllStandardOutput().constData(), "%lf %ld %ld %zu", &seconds, &kib, &faults, &result)
            != 4) {
            state.SkipWithError("the cold run printed nothing");
            return;
        }
        state.SetIterationTime(seconds);
        touched = std::max(touched, double(kib) / 1024.0);
        pageFaults = std::max(pageFaults, double(faults));
    }
    state.counters["touched_MiB"] = touched;
    state.counters["page_faults"] = pageFaults;
    state.counters["file_bytes"] = double(OurFile(content).size());
    state.SetLabel(ContentName(content));
}

void BM_DecodeCold_Ours(benchmark::State& state) { RunCold(state, "decode-ours"); }
void BM_DecodeCold_Giflib(benchmark::State& state) { RunCold(state, "decode-giflib"); }
void BM_SaveCold_Ours(benchmark::State& state) { RunCold(state, "save-ours"); }
void BM_SaveCold_Giflib(benchmark::State& state) { RunCold(state, "save-giflib"); }

BENCHMARK(BM_Encode_Ours)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Encode_ImageMagick)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Decode_Ours)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Decode_ImageMagick)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Ours and giflib's side by side, on the same frames.
BENCHMARK(BM_DecodeWarm_Ours)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DecodeWarm_Giflib)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DecodeCold_Ours)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_DecodeCold_Giflib)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SaveWarm_Ours)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveWarm_Giflib)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveCold_Ours)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_SaveCold_Giflib)->Arg(Noise)->Arg(Gradient)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // For a profiler: "--file noise|gradient <path>" writes our file of the frames,
    // "--cold <operation> <path>" runs one operation as a cold run does.
    if (argc == 4 && std::strcmp(argv[1], "--cold") == 0)
        return ColdChild(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--file") == 0) {
        QFile out(QString::fromLocal8Bit(argv[3]));
        const QByteArray& bytes = OurFile(std::strcmp(argv[2], "noise") == 0 ? Noise : Gradient);
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? 0 : 1;
    }
    SelfPath() = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
