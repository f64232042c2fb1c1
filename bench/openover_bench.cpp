// An open over an open project: the first project let go should not stay held by
// the C library beside the second. In the whole program (offscreen), opens project A,
// then project B over it, each drawn as it opens, and reports the peak resident set after the first
// open and after the second, above what the process held before ("one_MiB",
// "two_MiB"). Run it in a process of its own, one case at a time: the peak is the
// process's. KORVA_OVER_FILES="a.ZQ;b.ZQ" opens those two files instead.

#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchapp.h"
#include "benchsupport.h"
#include "canvas/korvaview.h"
#include "platform/stallwatch.h"
#include "shell/ui/korvaapp.h"
#include "texts/uitexttable.h"
#include "content/picture/flashcrol.h"
#include "content/text/textlook.h"
#include "picture/flashtestkit.h"
#include "support/scripteddialogs.h"

using namespace korva;

namespace {

// A project of one program with `areas` areas of `kind` of side x side, their texts
// changed by `variant`, and `flashes` animations of 1024 x 512 (40 frames each).
bool WriteLargeProject(const QString& path, int kind, int areas, int side, int flashes, int variant)
{
    ScriptedDialogs dialogs;
    CKORVAView source(&dialogs, nullptr);
    source.OnAddProgram();
    const QString gif = QFileInfo(path).absolutePath() + QStringLiteral("/f%1.gif").arg(variant);
    {
        QFile out(gif);
        if (!out.open(QIODevice::WriteOnly) || out.write(flashkit::Columns(40 + variant, 64, 32)) <= 0)
            return false;
    }
    for (int i = 0; i < flashes; ++i) {
        CControlWindow* area = source.AddAreaOfKind(KindFlash);
        if (!area)
            return false;
        area->Width = 1024;
        area->Height = 512;
        static_cast<CFlashCrol*>(area)->FileName = gif;
    }
    for (int i = 0; i < areas; ++i) {
        CControlWindow* area = source.AddAreaOfKind(kind);
        if (!area)
            return false;
        area->Width = side;
        area->Height = side;
        if (auto* look = dynamic_cast<TextLook*>(area))
            look->Text = QString(400 + 10 * variant + i, QLatin1Char(variant ? 'W' : 'M'));
    }
    return source.SaveProjectTo(path);
}

void BM_OpenOverOpen(benchmark::State& state)
{
    const int areas = int(state.range(0));
    const int side = int(state.range(1));
    const int flashes = int(state.range(2));
    const int kind = int(state.range(3));
    QTemporaryDir dir;
    QString a = dir.filePath(QStringLiteral("a.ZQ"));
    QString b = dir.filePath(QStringLiteral("b.ZQ"));
    // Two files of one's own instead: KORVA_OVER_FILES="a.ZQ;b.ZQ".
    const QStringList given = QString::fromLocal8Bit(qgetenv("KORVA_OVER_FILES")).split(QLatin1Char(';'));
    if (given.size() == 2) {
        a = given[0];
        b = given[1];
    } else if (!WriteLargeProject(a, kind, areas, side, flashes, 0) || !WriteLargeProject(b, kind, areas, side, flashes, 1)) {
        state.SkipWithError("the projects were not written");
        return;
    }
    static char name[] = "openover_bench";
    EnsureBenchApp(name);
    long one = 0, two = 0;
    bool opened = false;
    for (auto _ : state) {
        // The whole program: its window draws each project as it opens.
        UiTexts().SetBuiltinTexts();
        CKORVAApp app;
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("en_US"));
        options.programFolder = dir.path();
        ScriptedDialogs dialogs;
        options.dialogs = &dialogs;
        if (!app.InitInstance(options)) {
            state.SkipWithError("the program did not start");
            return;
        }
        CKORVAView& view = *app.View();
        QCoreApplication::processEvents();
        // KORVA_STALLS=<file> reports the stretches the window did not answer.
        const auto watch = StallWatch::FromEnvironment();
        malloc_trim(0);
        bench::ResetPeak();
        const long base = bench::StatusKiB("VmRSS:");
        opened = view.OpenProjectFrom(a);
        QCoreApplication::processEvents();
        one = bench::StatusKiB("VmHWM:") - base;
        opened = view.OpenProjectFrom(b) && opened;
        QCoreApplication::processEvents();
        two = bench::StatusKiB("VmHWM:") - base;
    }
    state.counters["one_MiB"] = double(one) / 1024;
    state.counters["two_MiB"] = double(two) / 1024;
    state.counters["opened"] = opened;
}

} // namespace

BENCHMARK(BM_OpenOverOpen)->Args({8, 4096, 0, KindStaticText})
    ->Args({8, 2048, 0, KindStaticText})
    ->Args({4, 2048, 4, KindStaticText})
    ->Args({8, 2048, 0, KindDate})
    ->Args({8, 2048, 0, KindDial})->Iterations(1)->Unit(benchmark::kMillisecond);
