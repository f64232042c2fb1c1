// Peak memory of picture-text projects against what the project's budget counts:
// opens, pane edits and refused adds of large areas. Each measurement runs in a
// process of its own (this program, started again with KORVA_PHOTOMEM_OP set), which
// reports the growth of its peak resident set over what it held before the open, and
// the project's counted cost afterwards; over_MiB is the peak less the count;
// shmem_MiB is the most the system's shared memory grew meanwhile (files of a memory
// file system, as a temporary folder on a tmpfs, which no resident figure shows).
//
// The projects are made once, in the editor's own way (pane codes on a view), with the
// budget raised for making: two 4096 x 4096 areas with a caption of 20,000 words
// each (left out of an open at the default budget), and one 4096 x 4096 area with a
// text of 20,000 words and a picture (within it). A picture of 2048 x 2048 (a 12 MiB
// file) is added to a new 2048 x 2048 area. Four 512 x 512 areas of 150 picture items
// each, whose page images are below 1 MiB: the open holds one and leaves three out.
// Eight pictures added to a 64 x 32 area, which is then made 4096 x 4096 (the budget
// raised), are compiled to a card file.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchsupport.h"
#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "content/areakind.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "platform/bitmapfile.h"
#include "platform/costbudget.h"
#include "platform/messages.h"
#include "platform/textcodec.h"
#include "shell/ledview.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

using namespace korva;

namespace {

constexpr int kSide = 4096;
constexpr int kWords = 20000;
constexpr int kPictureSide = 2048;
constexpr int kPictureItems = 8;

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

struct MemView {
    ScriptedDialogs dialogs;
    CKORVAView view{&dialogs, nullptr};

    explicit MemView(const QString& folder)
    {
        UiTexts().SetBuiltinTexts();
        CPhotoCrol::SetLoadWait([](int) {});
        view.SetProgramFolder(folder);
        view.SetDocumentsFolder(folder);
        view.LedParameters.LedWidth = kSide;
        view.LedParameters.LedHeight = kSide;
        view.WindowSize = QSize(800, 600);
        view.QuitApplication = [] {};
    }

    CPhotoCrol& Area(int k) { return static_cast<CPhotoCrol&>(*view.AreaSlot(KindPhoto).At(k)); }

    // A pane change as the picture-text pane sends it: its working copy holds the
    // area's fields, never its items.
    template <typename Set>
    void Send(CPhotoCrol& area, int code, Set set)
    {
        CPhotoCrol copy;
        copy.Key = area.Key;
        copy.Name = area.Name;
        copy.ProgramKey = area.ProgramKey;
        copy.ProgramPos = area.ProgramPos;
        copy.Width = area.Width;
        copy.Height = area.Height;
        copy.CurrentItemName = area.CurrentItemName;
        copy.CurrentPage = area.CurrentPage;
        copy.PageSelection = area.PageSelection;
        copy.EntryOn = area.EntryOn;
        copy.EntryEffect = area.EntryEffect;
        copy.EntrySpeed = area.EntrySpeed;
        copy.StayTime = area.StayTime;
        copy.ExitOn = area.ExitOn;
        copy.ExitEffect = area.ExitEffect;
        copy.ExitSpeed = area.ExitSpeed;
        copy.CharSpacing = area.CharSpacing;
        copy.BackColor = area.BackColor;
        copy.VAlign = area.VAlign;
        set(copy);
        view.OnAreaPaneChange(UM_PHOTOPRO, code, copy);
    }

    // The rich-text editor's sequence for a new item.
    void AddRichText(CPhotoCrol& area, bool caption, const QString& name, int words)
    {
        const QString path = ItemFilePath(name, QStringLiteral(".rtf"));
        WriteBytes(path, bench::WordsRtf(0));
        auto named = [&](CPhotoCrol& c) {
            c.CurrentItemName = name;
            c.FilePath = path;
        };
        Send(area, caption ? 2795 : 2735, named);
        WriteBytes(path, bench::WordsRtf(words));
        Send(area, caption ? 2797 : 2737, named);
        Send(area, caption ? 2799 : 2739, named);
    }

    CPhotoCrol& AddArea(int width = kSide, int height = kSide)
    {
        auto* area = static_cast<CPhotoCrol*>(view.AddAreaOfKind(KindPhoto));
        Send(*area, 2728, [&](CPhotoCrol& c) { c.Width = width; });
        Send(*area, 2729, [&](CPhotoCrol& c) { c.Height = height; });
        return Area(view.AreaSlot(KindPhoto).Size() - 1);
    }
};

// The two projects, made once for the program's run.
struct Projects {
    QTemporaryDir dir;
    QString leftOut;
    QString within;
    QString strip;
    QString tall;
    QString picture;
    QString smallPicture;
    QString pictures;

    Projects()
    {
        bench::EnsureGuiApp("photomem_bench");
        if (qEnvironmentVariableIsSet("KORVA_PHOTOMEM_KEEP")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "projects in %s\n", qPrintable(dir.path()));
        }
        const std::int64_t budget = ProjectModel::ProjectBudgetBytes;
        ProjectModel::ProjectBudgetBytes = std::int64_t(8) << 30;
        {
            MemView maker(dir.path());
            maker.view.OnAddProgram();
            for (int a = 0; a < 2; ++a)
                maker.AddRichText(maker.AddArea(), true, QStringLiteral("字幕%1").arg(a + 1), kWords);
            leftOut = dir.filePath(QStringLiteral("leftout.ZQ"));
            maker.view.SaveProjectTo(leftOut);
        }
        malloc_trim(0);
        {
            MemView maker(dir.path());
            maker.view.OnAddProgram();
            CPhotoCrol& area = maker.AddArea();
            maker.AddRichText(area, false, QStringLiteral("文本1"), kWords);
            const QString picture = dir.filePath(QStringLiteral("p.bmp"));
            WriteBitmapFile(picture, Bitmap(16, 8, 0x0000FF));
            maker.Send(area, 2755, [&](CPhotoCrol& c) {
                c.CurrentItemName = QStringLiteral("图像1");
                c.FilePath = picture;
            });
            within = dir.filePath(QStringLiteral("within.ZQ"));
            maker.view.SaveProjectTo(within);
        }
        {
            // Its first half: an open of it fails, and gives back the project before.
            const QString cut = dir.filePath(QStringLiteral("cut.ZQ"));
            QFile::copy(within, cut);
            QFile file(cut);
            if (file.open(QIODevice::ReadWrite))
                file.resize(file.size() / 2);
        }
        malloc_trim(0);
        // A caption of 20,000 words in a 4096 x 40 area, and a text of as many in a
        // 4096 x 2048 one: each made taller in the pane.
        {
            MemView maker(dir.path());
            maker.view.OnAddProgram();
            maker.AddRichText(maker.AddArea(kSide, 40), true, QStringLiteral("字幕1"), kWords);
            strip = dir.filePath(QStringLiteral("strip.ZQ"));
            maker.view.SaveProjectTo(strip);
        }
        malloc_trim(0);
        {
            MemView maker(dir.path());
            maker.view.OnAddProgram();
            maker.AddRichText(maker.AddArea(kSide, kSide / 2), false, QStringLiteral("文本1"), kWords);
            tall = dir.filePath(QStringLiteral("tall.ZQ"));
            maker.view.SaveProjectTo(tall);
        }
        malloc_trim(0);
        // Eight pictures of 64 x 32 added at 64 x 32: a resize leaves all but the
        // current one at that size.
        {
            MemView maker(dir.path());
            maker.view.OnAddProgram();
            CPhotoCrol& area = maker.AddArea(64, 32);
            Bitmap small(64, 32, 0);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x)
                    small.SetPixel(x, y, RGBColor(x * 4, y * 8, (x ^ y) * 4));
            smallPicture = dir.filePath(QStringLiteral("small.bmp"));
            WriteBitmapFile(smallPicture, small);
            for (int i = 0; i < kPictureItems; ++i)
                maker.Send(area, 2755, [&](CPhotoCrol& c) {
                    c.CurrentItemName = QStringLiteral("图像%1").arg(i + 1);
                    c.FilePath = smallPicture;
                });
            pictures = dir.filePath(QStringLiteral("pictures.ZQ"));
            maker.view.SaveProjectTo(pictures);
        }
        malloc_trim(0);
        ProjectModel::ProjectBudgetBytes = budget;
        // Every pixel its own colour: nothing of it repeats.
        Bitmap large(kPictureSide, kPictureSide, 0);
        for (int y = 0; y < kPictureSide; ++y)
            for (int x = 0; x < kPictureSide; ++x)
                large.SetPixel(x, y, RGBColor((x * 7 + y) & 0xFF, (y * 13 + x * 3) & 0xFF, (x ^ y) & 0xFF));
        picture = dir.filePath(QStringLiteral("large.bmp"));
        WriteBitmapFile(picture, large);
    }
};

Projects& MadeProjects()
{
    static Projects projects;
    return projects;
}

constexpr int kPictureAreas = 4;
constexpr int kPicturesPerArea = 150;
constexpr int kPictureAreaSide = 512;

// Made at its first use, in a folder of its own: 600 pictures drawn at 512 x 512, and
// the first area alone (which the open holds whole). KORVA_PHOTOMEM_KEEP set keeps the
// folder, so other builds can open the same files.
struct PictureItemsProject {
    QTemporaryDir dir;
    QString file;
    QString within;

    PictureItemsProject()
    {
        bench::EnsureGuiApp("photomem_bench");
        if (qEnvironmentVariableIsSet("KORVA_PHOTOMEM_KEEP")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "picture-item projects in %s\n", qPrintable(dir.path()));
        }
        const std::int64_t budget = ProjectModel::ProjectBudgetBytes;
        ProjectModel::ProjectBudgetBytes = std::int64_t(8) << 30;
        {
            MemView maker(dir.path());
            maker.view.OnAddProgram();
            const QString small = dir.filePath(QStringLiteral("small.bmp"));
            WriteBitmapFile(small, Bitmap(16, 8, 0x0000FF));
            for (int a = 0; a < kPictureAreas; ++a) {
                maker.AddArea(kPictureAreaSide, kPictureAreaSide);
                for (int i = 0; i < kPicturesPerArea; ++i)
                    maker.Send(maker.Area(a), 2755, [&](CPhotoCrol& c) {
                        c.CurrentItemName = QStringLiteral("图像%1").arg(i + 1);
                        c.FilePath = small;
                    });
                if (a == 0) {
                    within = dir.filePath(QStringLiteral("picturesone.ZQ"));
                    maker.view.SaveProjectTo(within);
                }
            }
            file = dir.filePath(QStringLiteral("pictures.ZQ"));
            maker.view.SaveProjectTo(file);
        }
        malloc_trim(0);
        ProjectModel::ProjectBudgetBytes = budget;
    }
};

PictureItemsProject& MadePictureItems()
{
    static PictureItemsProject project;
    return project;
}

// What a child process does, by name: the open of the file, then the edit.
void RunOperation(const QString& op, const QString& file, const QString& folder)
{
    MemView rig(folder);
    // Room for one of the two captions: the first is opened whole, the second left out.
    const bool roomForOne = op == QLatin1String("bringback");
    if (roomForOne)
        ProjectModel::ProjectBudgetBytes = std::int64_t(600) << 20;
    malloc_trim(0);
    bench::ResetPeak();
    const long before = bench::StatusKiB("VmRSS:");
    const auto openStart = std::chrono::steady_clock::now();
    QElapsedTimer clock;
    clock.start();
    rig.view.OpenProjectFrom(file);
    const double openMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - openStart).count();
    CPhotoCrol& area = rig.Area(0);
    long stepKiB = -1;
    if (roomForOne) {
        // The peak of the edit alone: the open's drawing of the first is past.
        malloc_trim(0);
        bench::ResetPeak();
    }
    if (op == QLatin1String("rename")) {
        rig.Send(area, 2725, [](CPhotoCrol& c) { c.Name = QStringLiteral("renamed"); });
    } else if (op == QLatin1String("echoes")) {
        for (int i = 0; i < 6; ++i)
            rig.Send(area, 2815, [](CPhotoCrol&) {});
    } else if (op == QLatin1String("width")) {
        rig.Send(area, 2728, [](CPhotoCrol& c) { c.Width = kSide - 96; });
    } else if (op == QLatin1String("caption")) {
        rig.AddRichText(area, true, QStringLiteral("字幕9"), kWords);
    } else if (op == QLatin1String("text")) {
        rig.AddRichText(area, false, QStringLiteral("文本9"), kWords);
    } else if (op == QLatin1String("height409")) {
        rig.Send(area, 2729, [](CPhotoCrol& c) { c.Height = 409; });
    } else if (op == QLatin1String("height4") || op == QLatin1String("bringback")) {
        rig.Send(area, 2729, [](CPhotoCrol& c) { c.Height = 4; });
    } else if (op == QLatin1String("height1500")) {
        rig.Send(area, 2729, [](CPhotoCrol& c) { c.Height = 1500; });
    } else if (op == QLatin1String("backcolour")) {
        rig.Send(area, 2743, [](CPhotoCrol&) {});
    } else if (op == QLatin1String("save")) {
        // The save's own growth, over what the open left resident, is reported apart.
        malloc_trim(0);
        bench::ResetPeak();
        const long atSave = bench::StatusKiB("VmRSS:");
        rig.view.SaveProjectTo(QDir(folder).filePath(QStringLiteral("saved.ZQ")));
        stepKiB = bench::StatusKiB("VmHWM:") - atSave;
    } else if (op == QLatin1String("bringback")) {
        // The first left-out area made 8 high, which it fits at: it comes back.
        rig.Send(rig.Area(1), 2729, [](CPhotoCrol& c) { c.Height = 8; });
    } else if (op.startsWith(QLatin1String("over-"))) {
        // Another project opened over the first: what the first holds meanwhile.
        rig.view.OpenProjectFrom(QDir(folder).filePath(op.mid(5)));
    }
    const long peak = bench::StatusKiB("VmHWM:") - before;
    const long held = bench::StatusKiB("VmRSS:") - before;
    int leftOut = 0;
    for (const auto& a : rig.view.AreaSlot(KindPhoto).Array)
        leftOut += a->CostLeftOut;
    for (const auto& said : rig.dialogs.shown)
        std::fprintf(stderr, "said: %s\n", said.text.left(160).toLocal8Bit().constData());
    const long long ms = clock.elapsed();
    std::printf("PHOTOMEM peak_kib=%ld counted=%lld leftout=%d messages=%zu held_kib=%ld open_ms=%.1f ms=%lld", peak,
                static_cast<long long>(rig.view.ProjectCost()), leftOut, rig.dialogs.shown.size(), held, openMs, ms);
    if (stepKiB >= 0)
        std::printf(" step_kib=%ld", stepKiB);
    std::printf("\n");
    std::fflush(stdout);
}

// Eight pictures at 64 x 32, added now (file: the picture) or opened (file: the
// project), their area made 4096 x 4096 in the pane (the budget raised: they count
// 896 MiB there), then compiled to a card file, or saved. The card refuses 8 pages of
// 4096 x 4096 once every item is packed; what was held by then is the figure. The
// compile's (or the save's) own growth is reported apart.
void RunPicturesCompile(bool opened, bool save, const QString& file, const QString& folder)
{
    MemView rig(folder);
    ProjectModel::ProjectBudgetBytes = std::int64_t(8) << 30;
    malloc_trim(0);
    bench::ResetPeak();
    const long before = bench::StatusKiB("VmRSS:");
    if (opened) {
        rig.view.OpenProjectFrom(file);
    } else {
        rig.view.OnAddProgram();
        CPhotoCrol& area = rig.AddArea(64, 32);
        for (int i = 0; i < kPictureItems; ++i)
            rig.Send(area, 2755, [&](CPhotoCrol& c) {
                c.CurrentItemName = QStringLiteral("图像%1").arg(i + 1);
                c.FilePath = file;
            });
    }
    rig.Send(rig.Area(0), 2728, [](CPhotoCrol& c) { c.Width = kSide; });
    rig.Send(rig.Area(0), 2729, [](CPhotoCrol& c) { c.Height = kSide; });
    // The peak so far stays in the run's figure.
    const long resizePeak = bench::StatusKiB("VmHWM:");
    malloc_trim(0);
    bench::ResetPeak();
    const long atStep = bench::StatusKiB("VmRSS:");
    if (save) {
        rig.view.SaveProjectTo(QDir(folder).filePath(QStringLiteral("saved8.ZQ")));
    } else {
        CompileServices services;
        CompileCardData(rig.view, QDir(folder).filePath(QStringLiteral("card.bin")), services);
    }
    const long stepPeak = bench::StatusKiB("VmHWM:");
    std::fprintf(stderr, "resize peak %ld KiB, at the step %ld KiB, step's peak %ld KiB over the start\n",
                 resizePeak - before, atStep - before, stepPeak - before);
    for (const auto& said : rig.dialogs.shown)
        std::fprintf(stderr, "said: %s\n", said.text.left(160).toLocal8Bit().constData());
    std::printf("PHOTOMEM peak_kib=%ld counted=%lld leftout=%d messages=%zu step_kib=%ld\n",
                std::max(resizePeak, stepPeak) - before, static_cast<long long>(rig.view.ProjectCost()),
                int(rig.Area(0).PictureItems.size()), rig.dialogs.shown.size(), stepPeak - atStep);
    std::fflush(stdout);
}

// A picture added to a new 2048 x 2048 area: refused where the page would fit and its
// image not, or taken. The peak is what the add holds beyond the area before it.
void RunPictureAdd(bool refused, const QString& picture, const QString& folder)
{
    MemView rig(folder);
    rig.view.OnAddProgram();
    auto& area = *static_cast<CPhotoCrol*>(rig.view.AddAreaOfKind(KindPhoto));
    rig.Send(area, 2728, [](CPhotoCrol& c) { c.Width = kPictureSide; });
    rig.Send(area, 2729, [](CPhotoCrol& c) { c.Height = kPictureSide; });
    CPhotoCrol& sized = rig.Area(0);
    if (refused)
        ProjectModel::ProjectBudgetBytes = rig.view.ProjectCost() + PictureBytes(kPictureSide, kPictureSide);
    malloc_trim(0);
    bench::ResetPeak();
    const long before = bench::StatusKiB("VmRSS:");
    rig.Send(sized, 2755, [&](CPhotoCrol& c) {
        c.CurrentItemName = QStringLiteral("图像1");
        c.FilePath = picture;
    });
    const long peak = bench::StatusKiB("VmHWM:") - before;
    std::printf("PHOTOMEM peak_kib=%ld counted=%lld leftout=%d messages=%zu\n", peak,
                static_cast<long long>(rig.view.ProjectCost()), int(rig.Area(0).PictureItems.size()),
                rig.dialogs.shown.size());
    std::fflush(stdout);
}

// The system's shared memory (/proc/meminfo "Shmem:", KiB): what files of a memory
// file system (a tmpfs temporary folder) hold, which no resident figure of the
// process shows; -1 when it cannot be read.
long ShmemKiB()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line))
        if (line.compare(0, 6, "Shmem:") == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The most the system's Shmem grew over its start while the watch lived, looked at
// every few milliseconds (other programs' shared memory counts too: the machine
// should be quiet).
class ShmemWatch {
public:
    ShmemWatch() : start_(ShmemKiB()), most_(start_)
    {
        watcher_ = std::thread([this] {
            std::unique_lock lock(lock_);
            while (!stop_) {
                most_ = std::max(most_, ShmemKiB());
                woken_.wait_for(lock, std::chrono::milliseconds(5));
            }
        });
    }
    ~ShmemWatch()
    {
        {
            const std::lock_guard lock(lock_);
            stop_ = true;
        }
        woken_.notify_all();
        watcher_.join();
    }
    long GrowthKiB()
    {
        const std::lock_guard lock(lock_);
        return std::max(most_, ShmemKiB()) - start_;
    }

private:
    long start_;
    long most_;
    bool stop_ = false;
    std::mutex lock_;
    std::condition_variable woken_;
    std::thread watcher_;
};

// Run only in the child: the operation KORVA_PHOTOMEM_OP names.
void BM_PhotoMemChild(benchmark::State& state)
{
    const QString op = qEnvironmentVariable("KORVA_PHOTOMEM_OP");
    for (auto _ : state)
        if (!op.isEmpty()) {
            bench::EnsureGuiApp("photomem_bench");
            ShmemWatch shmem;
            // Printed after the operation's figures, however it printed them.
            struct Report {
                ShmemWatch& watch;
                ~Report()
                {
                    std::printf("PHOTOSHM shmem_kib=%ld\n", watch.GrowthKiB());
                    std::fflush(stdout);
                }
            } report{shmem};
            const QString file = qEnvironmentVariable("KORVA_PHOTOMEM_FILE");
            const QString folder = qEnvironmentVariable("KORVA_PHOTOMEM_FOLDER");
            if (op.startsWith(QLatin1String("picture-")))
                RunPictureAdd(op == QLatin1String("picture-refused"), file, folder);
            else if (op.startsWith(QLatin1String("compile8-")) || op.startsWith(QLatin1String("save8-")))
                RunPicturesCompile(op.endsWith(QLatin1String("-opened")), op.startsWith(QLatin1String("save8-")), file,
                                   folder);
            else
                RunOperation(op, file, folder);
        }
}
BENCHMARK(BM_PhotoMemChild)->Iterations(1);

void MeasureOn(benchmark::State& state, const char* op, const QString& file, const QString& folder, bool picture)
{
    long peakKiB = 0;
    long long counted = 0;
    int leftOut = 0;
    int messages = 0;
    long heldKiB = -1;
    double openMs = -1;
    long long ms = -1;
    long stepKiB = -1;
    long shmemKiB = 0;
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_PHOTOMEM_OP"), QString::fromLatin1(op));
        env.insert(QStringLiteral("KORVA_PHOTOMEM_FILE"), file);
        env.insert(QStringLiteral("KORVA_PHOTOMEM_FOLDER"), folder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=BM_PhotoMemChild")});
        child.waitForFinished(30 * 60 * 1000);
        const QByteArray out = child.readAllStandardOutput();
        std::fprintf(stderr, "%s: %s", op, child.readAllStandardError().constData());
        const qsizetype at = out.indexOf("PHOTOMEM ");
        if (at < 0) {
            state.SkipWithError("the child printed no figures");
            return;
        }
        // Its figures stand only when it also ended cleanly (its end lets go of pages
        // other threads still hold).
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the child did not end cleanly");
            return;
        }
        std::sscanf(out.constData() + at, "PHOTOMEM peak_kib=%ld counted=%lld leftout=%d messages=%d", &peakKiB,
                    &counted, &leftOut, &messages);
        // The figures some operations add, each by its name.
        const auto figure = [&](const char* name, const char* format, auto* value) {
            const int from = out.indexOf(name, at);
            if (from >= 0)
                std::sscanf(out.constData() + from + std::strlen(name), format, value);
        };
        figure(" held_kib=", "%ld", &heldKiB);
        figure(" open_ms=", "%lf", &openMs);
        figure(" ms=", "%lld", &ms);
        figure(" step_kib=", "%ld", &stepKiB);
        figure(" shmem_kib=", "%ld", &shmemKiB);
    }
    if (heldKiB >= 0) {
        state.counters["held_MiB"] = double(heldKiB) / 1024;
        state.counters["open_ms"] = openMs;
    }
    state.counters["peak_MiB"] = double(peakKiB) / 1024;
    state.counters["counted_MiB"] = double(counted) / (1 << 20);
    state.counters["over_MiB"] = double(peakKiB) / 1024 - double(counted) / (1 << 20);
    // The picture adds and compiles report the picture items the area holds here.
    state.counters[picture ? "items" : "left_out"] = leftOut;
    state.counters["messages"] = messages;
    // The open and the operation, in the child (the picture adds give none).
    if (ms >= 0)
        state.counters["op_ms"] = double(ms);
    // The growth of one step measured alone (the compile's, over what was resident
    // before it).
    if (stepKiB >= 0)
        state.counters["step_MiB"] = double(stepKiB) / 1024;
    // What the child's files held in a memory file system at the most (a tmpfs
    // temporary folder): memory none of the figures above shows.
    state.counters["shmem_MiB"] = double(shmemKiB) / 1024;
}

void Measure(benchmark::State& state, const char* op, bool leftOutProject, bool picture = false,
             const QString Projects::*file = nullptr)
{
    Projects& projects = MadeProjects();
    MeasureOn(state, op,
              file           ? projects.*file
              : picture        ? projects.picture
              : leftOutProject ? projects.leftOut
                               : projects.within,
              projects.dir.path(), picture);
}

// Two 4096 x 4096 areas with a 20,000-word caption each, both left out: opened; one
// renamed; six unchanged echoes of its pane.
void BM_OpenTwoLeftOut(benchmark::State& state) { Measure(state, "open", true); }
void BM_RenameLeftOut(benchmark::State& state) { Measure(state, "rename", true); }
void BM_EchoesOnLeftOut(benchmark::State& state) { Measure(state, "echoes", true); }
// One of them made 4 high in its pane: it fits again and comes back, its caption made
// at the new size from its text (the other, past the budget on its own, stays out).
void BM_ShrinkBringsBack(benchmark::State& state) { Measure(state, "height4", true); }
BENCHMARK(BM_ShrinkBringsBack)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// The same at a budget of 600 MiB, which holds one of them: the first, opened whole,
// made 4 high lets the second fit, and it comes back from its stored pages. The peak
// is that of the edit, over what the process held before the open.
void BM_ShrinkBringsOtherBack(benchmark::State& state) { Measure(state, "bringback", true); }
BENCHMARK(BM_ShrinkBringsOtherBack)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Opened and saved again.
void BM_SaveLeftOut(benchmark::State& state) { Measure(state, "save", true); }
void BM_SaveWithin(benchmark::State& state) { Measure(state, "save", false); }
// A 4096 x 4096 area with a 20,000-word text and a picture, within the budget:
// opened; its width changed in the pane (the current item, the picture, drawn
// again); a 20,000-word caption added, which the budget refuses; a text of as many
// words (cut to what the reader takes) added, which fits.
void BM_OpenWithin(benchmark::State& state) { Measure(state, "open", false); }
void BM_WidthChange(benchmark::State& state) { Measure(state, "width", false); }
void BM_RefusedCaption(benchmark::State& state) { Measure(state, "caption", false); }
void BM_AddedText(benchmark::State& state) { Measure(state, "text", false); }
// A 12 MiB picture (2048 x 2048) added to a new 2048 x 2048 area: refused, where the
// page would fit and its image not, and taken.
void BM_RefusedPicture(benchmark::State& state) { Measure(state, "picture-refused", false, true); }
void BM_TakenPicture(benchmark::State& state) { Measure(state, "picture-taken", false, true); }

// The caption's area made 409 high, the text's 1,500 high: the old pages go before
// the new are drawn. The back colour sent as it stands changes nothing.
// The caption's project open, then a project of the 4096 x 4096 text and picture, or
// of the two left-out captions, opened over it.
void BM_OpenOverStrip(benchmark::State& state) { Measure(state, "over-within.ZQ", false, false, &Projects::strip); }
void BM_LeftOutOverStrip(benchmark::State& state)
{
    Measure(state, "over-leftout.ZQ", false, false, &Projects::strip);
}
// The same open over the caption's project failing, its file cut in half.
void BM_FailedOpenOverStrip(benchmark::State& state)
{
    Measure(state, "over-cut.ZQ", false, false, &Projects::strip);
}
// The other way round: the caption's project opened over the text and picture.
void BM_StripOverOpen(benchmark::State& state) { Measure(state, "over-strip.ZQ", false); }
BENCHMARK(BM_OpenOverStrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StripOverOpen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FailedOpenOverStrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LeftOutOverStrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenStrip(benchmark::State& state) { Measure(state, "open", false, false, &Projects::strip); }
BENCHMARK(BM_OpenStrip)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CaptionTaller(benchmark::State& state) { Measure(state, "height409", false, false, &Projects::strip); }
void BM_TextShorter(benchmark::State& state) { Measure(state, "height1500", false, false, &Projects::tall); }
void BM_BackColourAsItStands(benchmark::State& state) { Measure(state, "backcolour", false); }
BENCHMARK(BM_CaptionTaller)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextShorter)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BackColourAsItStands)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Four areas of 150 picture items, three left out: opened, saved again, and the first
// left-out area brought back by a smaller height.
void MeasurePictureItems(benchmark::State& state, const char* op, bool within = false)
{
    const PictureItemsProject& project = MadePictureItems();
    MeasureOn(state, op, within ? project.within : project.file, project.dir.path(), false);
}
// The first area alone, opened whole.
void BM_OpenPictureItemsWithin(benchmark::State& state) { MeasurePictureItems(state, "open", true); }
BENCHMARK(BM_OpenPictureItemsWithin)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_OpenPictureItems(benchmark::State& state) { MeasurePictureItems(state, "open"); }
void BM_SavePictureItems(benchmark::State& state) { MeasurePictureItems(state, "save"); }
void BM_BringBackPictureItems(benchmark::State& state) { MeasurePictureItems(state, "bringback"); }
BENCHMARK(BM_OpenPictureItems)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SavePictureItems)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BringBackPictureItems)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_OpenTwoLeftOut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenameLeftOut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EchoesOnLeftOut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveLeftOut)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveWithin)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenWithin)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WidthChange)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefusedCaption)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AddedText)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RefusedPicture)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TakenPicture)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Eight pictures left at 64 x 32 by a resize of their area to 4096 x 4096 (all but the
// current one), compiled to a card file: each is drawn at the area's size for it.
// Added in the editor, or opened from a project.
void BM_CompileResizedPictures(benchmark::State& state)
{
    Measure(state, "compile8-added", false, true, &Projects::smallPicture);
}
void BM_CompileResizedOpenedPictures(benchmark::State& state)
{
    Measure(state, "compile8-opened", false, true, &Projects::pictures);
}
// The same eight, added, saved instead.
void BM_SaveResizedPictures(benchmark::State& state)
{
    Measure(state, "save8-added", false, true, &Projects::smallPicture);
}
BENCHMARK(BM_CompileResizedPictures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveResizedPictures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompileResizedOpenedPictures)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
