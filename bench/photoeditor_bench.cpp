// How long the caption editor's window stays frozen when the operator opens a large
// RTF file: from Open to the editor holding the document and its event loop answering.
#include <chrono>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "content/picture/ui/photocaption.h"
#include "content/picture/ui/phototext.h"
#include "texts/uitexttable.h"
#include "support/scripteddialogs.h"

namespace {

using namespace korva;

const QByteArray kHead = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 Arial;}}\r\n"
                         "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                         "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 ";

void EnsureApp()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "photoeditor_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    UiTexts().SetBuiltinTexts();
    QStandardPaths::setTestModeEnabled(true);
}

// range(0): empty paragraphs, or with range(1) = 1 that many bytes of plain text in
// one paragraph.
QByteArray File(const benchmark::State& state)
{
    if (state.range(1) == 1) {
        const QByteArray words = "The quick brown fox jumps over the lazy dog 0123456789. ";
        return kHead + words.repeated(state.range(0) / words.size()) + "\\par\r\n}\r\n";
    }
    return kHead + QByteArray("\\par").repeated(state.range(0)) + "}\r\n";
}

template <typename Editor>
void OpenLargeFile(benchmark::State& state)
{
    EnsureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.rtf"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(File(state));
    }
    double blocks = 0;
    for (auto _ : state) {
        ScriptedDialogs dialogs;
        Editor editor(&dialogs);
        editor.FilePath = dir.filePath(QStringLiteral("item.rtf"));
        editor.AreaWidth = 256;
        editor.show();
        QCoreApplication::processEvents();
        dialogs.fileAnswers = {path};
        const auto start = std::chrono::steady_clock::now();
        editor.OpenFile();
        // The window answers when an event posted now is handled.
        bool answered = false;
        QTimer::singleShot(0, &editor, [&answered] { answered = true; });
        while (!answered)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        blocks = editor.TextControl()->document()->blockCount();
        state.PauseTiming();
        editor.hide();
        state.ResumeTiming();
    }
    state.counters["blocks"] = blocks;
}

void BM_CaptionEditorOpen(benchmark::State& state)
{
    OpenLargeFile<CPhotoCaption>(state);
}
void BM_TextEditorOpen(benchmark::State& state)
{
    OpenLargeFile<CPhotoText>(state);
}

void Cases(benchmark::internal::Benchmark* b)
{
    // 200,000, 400,000, 4.2M and 16.8M empty paragraphs (the last a 64 MB file), and
    // 50 MB of plain text.
    b->Args({200000, 0})->Args({400000, 0})->Args({4200000, 0})->Args({(64 << 20) / 4 - 64, 0});
    b->Args({50 << 20, 1});
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CaptionEditorOpen)->Apply(Cases);
BENCHMARK(BM_TextEditorOpen)->Apply(Cases);

} // namespace
