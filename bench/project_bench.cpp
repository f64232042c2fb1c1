/*
 * Times saving and loading a full project through an in-memory archive, and measures how much the
 * peak resident set grows while a small project declaring huge pages is loaded. FillProject builds
 * the project and Store turns a view into bytes with an Archive in Store mode. The load benchmarks
 * store a source view once, then load those bytes into another view each pass with an Archive in
 * Load mode over a fresh QBuffer.
 */
#include <cstring>
#include <fstream>
#include <string>

#include <malloc.h>

#include <QBuffer>

#include <benchmark/benchmark.h>

#include "benchsupport.h"
#include "canvas/korvaview.h"
#include "content/picture/photocrol.h"
#include "content/sensor/sensorcrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"

using namespace korva;

namespace {

// A full project: 8 programs of 8 areas each.
void FillProject(CKORVAView& view)
{
    // The program just added is taken as back() of the program array, and each one is filled with
    // MaxWindowsPerProgram areas.
    for (int p = 0; p < MaxPrograms; ++p) {
        view.OnAddProgram();
        CLEDView& program = *view.ProgramArray.Array.back();
        for (int a = 0; a < MaxWindowsPerProgram; ++a) {
            // Areas alternate by index: a = 0, 1, 2, 3 gives humidity, noise, humidity, noise.
            const int kind = a % 2 ? KindNoise : KindHumidity;
            std::unique_ptr<CControlWindow> area;
            if (kind == KindNoise)
                area = std::make_unique<CNoiseCrol>();
            else
                area = std::make_unique<CHumidityCrol>();
            auto& slot = view.AreaSlot(kind);
            // The number in the key is the slot's size before the push, and the slot is shared by
            // all programs, so numbering continues across programs: the third humidity area
            // overall gets "Humidity,2".
            area->Key = QStringLiteral("%1%2").arg(kind == KindNoise ? "Noise," : "Humidity,").arg(slot.Size());
            area->Name = QStringLiteral("区域%1").arg(slot.Size());
            area->ProgramKey = program.Key;
            area->SetProgram(&program);
            program.WindowKeys.append(area->Key);
            slot.Array.push_back(std::move(area));
            // HighestIndex and RunningNumber follow the last index after every push, so they stay
            // equal to Size() - 1.
            slot.HighestIndex = slot.Size() - 1;
            slot.RunningNumber = slot.HighestIndex;
        }
        program.WindowCount = MaxWindowsPerProgram;
    }
}

QByteArray Store(CKORVAView& view)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    // The archive is closed before the bytes are returned, so the array holds everything it wrote
    // up to that point.
    buf.open(QIODevice::WriteOnly);
    Archive ar(&buf, Archive::Mode::Store);
    view.StoreProject(ar);
    ar.Close();
    return bytes;
}

void BM_SaveFullProject(benchmark::State& state)
{
    ScriptedDialogs dialogs;
    CKORVAView view(&dialogs, nullptr);
    view.LanguagePath = QStringLiteral("config\\language\\English.inf");
    FillProject(view);
    std::size_t bytes = 0;
    // The view never changes between passes, so the size from the last pass stands for every pass
    // in the bytes-processed figure.
    for (auto _ : state)
        bytes = std::size_t(Store(view).size());
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}

void BM_LoadFullProject(benchmark::State& state)
{
    ScriptedDialogs dialogs;
    CKORVAView source(&dialogs, nullptr);
    source.LanguagePath = QStringLiteral("config\\language\\English.inf");
    FillProject(source);
    // The source is serialized only once; every pass then reloads these same bytes into the same
    // view.
    QByteArray bytes = Store(source);
    CKORVAView view(&dialogs, nullptr);
    view.SetProgramFolder(QStringLiteral("/nonexistent"));
    for (auto _ : state) {
        // A new buffer each pass makes reading start again at the first byte.
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        Archive ar(&buf, Archive::Mode::Load);
        benchmark::DoNotOptimize(view.LoadProject(ar));
    }
    state.SetBytesProcessed(std::int64_t(bytes.size()) * state.iterations());
}

// A hostile project of a few kilobytes: one picture-text area with 8 items whose
// pages declare 5,792 x 5,792 over 1 x 1 images (the item of the page's size, or of
// 64 x 32). Reports the growth of the peak resident set while it is opened.
void BM_OpenHostilePages(benchmark::State& state)
{
    // Side 5792 gives items of the page's size; any other side gives items of that width and 32
    // high, such as 64 x 32.
    const int itemSide = int(state.range(0));
    ScriptedDialogs dialogs;
    CKORVAView source(&dialogs, nullptr);
    source.LanguagePath = QStringLiteral("config\\language\\English.inf");
    source.OnAddProgram();
    auto* area = dynamic_cast<CPhotoCrol*>(source.AddAreaOfKind(KindPhoto));
    for (int i = 0; i < 8; ++i) {
        auto item = std::make_unique<CPhotopicCrol>();
        item->ItemName = QStringLiteral("P%1").arg(i);
        item->Width = itemSide;
        item->Height = itemSide == 5792 ? 5792 : 32;
        PINGDATA page = item->PageRecord();
        // Each page declares 5792 x 5792 while its bitmap is 1 x 1, which keeps the stored file
        // small.
        page.Width = page.Height = 5792;
        page.PageBitmap = std::make_shared<Bitmap>(1, 1, 0xFF);
        item->SetPage(page);
        area->PlayOrder.append(item->ItemName);
        area->PictureItems.push_back(std::move(item));
    }
    QByteArray bytes = Store(source);
    source.ResetProject();
    long grown = 0;
    bool opened = false;
    for (auto _ : state) {
        CKORVAView view(&dialogs, nullptr);
        view.SetProgramFolder(QStringLiteral("/nonexistent"));
        // Freed heap goes back to the system and the peak is reset before the resident size is
        // read, so the growth counts this load alone.
        malloc_trim(0);
        bench::ResetPeak();
        const long before = bench::StatusKiB("VmRSS:");
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        Archive ar(&buf, Archive::Mode::Load);
        opened = view.LoadProject(ar);
        // Both figures are in KiB; a peak of 300,000 against 100,000 before gives 200,000 KiB,
        // reported as about 195 MiB.
        grown = bench::StatusKiB("VmHWM:") - before;
    }
    state.counters["file_KiB"] = double(bytes.size()) / 1024;
    state.counters["peak_MiB"] = double(grown) / 1024;
    state.counters["opened"] = opened;
}

} // namespace

BENCHMARK(BM_SaveFullProject);
BENCHMARK(BM_LoadFullProject);
BENCHMARK(BM_OpenHostilePages)->Arg(5792)->Arg(64)->Iterations(1)->Unit(benchmark::kMillisecond);
