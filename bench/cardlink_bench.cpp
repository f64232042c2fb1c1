// The UDP transfer of a 1 MiB card file to the simulated card, measured against the
// protocol's own waits (the erase's 100 x 120 ms and 10 ms after each of the 1024
// blocks: 22.24 s). Goal: the whole command within 5 % of that.
#include <chrono>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "canvas/korvaview.h"
#include "link/cardtransfer.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

// The simulated card lives with the tests; the benchmark builds it in.
#include "../tests/link/simcard.cpp"

using namespace korva;

namespace {

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "cardlink_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void RunUdpTransfer(benchmark::State& state, const LinkTimings& timings)
{
    EnsureApp();
    UiTexts().SetBuiltinTexts();
    test::SimCard card;
    if (!card.StartUdp()) {
        state.SkipWithError("no loopback socket");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KORVAD.BIN"));
    QByteArray data(1 << 20, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 131 + (i >> 10));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
            state.SkipWithError("cannot write the card file");
            return;
        }
    }
    ScriptedDialogs dialogs;
    CKORVAView view(&dialogs);
    view.NetConfig.LinkIP = QStringLiteral("127.0.0.1");
    CardTransfer transfer(view);
    transfer.SetTimings(timings);
    transfer.SetCardPort(card.UdpPort());

    const double waits = std::chrono::duration<double>(timings.EraseStep * timings.EraseSteps
                                                       + timings.UdpBlockPause * 1024).count();
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        transfer.OnSendDataNet(path);
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (dialogs.shown.empty() || dialogs.shown.back().text != UiTexts().Text(529) || card.Storage() != data) {
        state.SkipWithError("the transfer did not arrive whole");
        return;
    }
    const double perRun = elapsed / double(state.iterations());
    state.counters["waits_s"] = waits;
    state.counters["run_s"] = perRun;
    if (waits > 0)
        state.counters["over_waits_pct"] = (perRun - waits) / waits * 100.0;
    state.SetBytesProcessed(state.iterations() * data.size());
}

// The real thing: the card's waits as they are.
void BM_UdpTransfer1MiB(benchmark::State& state)
{
    RunUdpTransfer(state, LinkTimings());
}
BENCHMARK(BM_UdpTransfer1MiB)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same with every wait taken out: what the program itself costs.
void BM_UdpTransfer1MiBNoWaits(benchmark::State& state)
{
    LinkTimings t;
    t.EraseStep = {};
    t.UdpBlockPause = {};
    t.UdpDataReceiveTimeout = LinkTimings::ms(250);
    RunUdpTransfer(state, t);
}
BENCHMARK(BM_UdpTransfer1MiBNoWaits)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
