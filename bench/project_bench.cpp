#include <QBuffer>

#include <benchmark/benchmark.h>

#include "canvas/korvaview.h"
#include "content/sensor/sensorcrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"

using namespace korva;

namespace {

// A full project: 8 programs of 8 areas each.
void FillProject(CKORVAView& view)
{
    for (int p = 0; p < MaxPrograms; ++p) {
        view.OnAddProgram();
        CLEDView& program = *view.ProgramArray.Array.back();
        for (int a = 0; a < MaxWindowsPerProgram; ++a) {
            const int kind = a % 2 ? KindNoise : KindHumidity;
            std::unique_ptr<CControlWindow> area;
            if (kind == KindNoise)
                area = std::make_unique<CNoiseCrol>();
            else
                area = std::make_unique<CHumidityCrol>();
            auto& slot = view.AreaSlot(kind);
            area->Key = QStringLiteral("%1%2").arg(kind == KindNoise ? "Noise," : "Humidity,").arg(slot.Size());
            area->Name = QStringLiteral("区域%1").arg(slot.Size());
            area->ProgramKey = program.Key;
            area->SetProgram(&program);
            program.WindowKeys.append(area->Key);
            slot.Array.push_back(std::move(area));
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
    QByteArray bytes = Store(source);
    CKORVAView view(&dialogs, nullptr);
    view.SetProgramFolder(QStringLiteral("/nonexistent"));
    for (auto _ : state) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        Archive ar(&buf, Archive::Mode::Load);
        benchmark::DoNotOptimize(view.LoadProject(ar));
    }
    state.SetBytesProcessed(std::int64_t(bytes.size()) * state.iterations());
}

} // namespace

BENCHMARK(BM_SaveFullProject);
BENCHMARK(BM_LoadFullProject);
