// How long the caption editor's window stays frozen when the operator opens a large
// RTF file: from Open to the editor holding the document and its event loop answering.
#include <chrono>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "benchapp.h"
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
    static char name[] = "photoeditor_bench";
    if (QCoreApplication::instance())
        return;
    EnsureBenchApp(name);
    UiTexts().SetBuiltinTexts();
}

// range(0): empty paragraphs; with range(1) = 1 that many bytes of plain text in one
// paragraph; with range(1) = 2 a text file of that many empty lines; with range(1) = 3
// that many paragraphs of one very large character.
QByteArray File(const benchmark::State& state)
{
    if (state.range(1) == 3)
        return kHead + "\\fs2000 " + QByteArray("W\\par\r\n").repeated(state.range(0)) + "}\r\n";
    if (state.range(1) == 2)
        return QByteArray("\r\n").repeated(state.range(0));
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
    const QString path = dir.filePath(state.range(1) == 2 ? QStringLiteral("large.txt") : QStringLiteral("large.rtf"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(File(state));
    }
    double blocks = 0;
    double stall = 0;
    double layoutMs = 0;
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
        QTextDocument& doc = *editor.TextControl()->document();
        blocks = doc.blockCount();

        // The layout goes on between events: how long it takes to reach the end, and
        // the longest the loop leaves a tick waiting meanwhile.
        QElapsedTimer layout;
        layout.start();
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(0);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        ticker.start();
        while (doc.lastBlock().layout()->lineCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        ticker.stop();
        layoutMs = double(layout.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        editor.hide();
        state.ResumeTiming();
    }
    state.counters["blocks"] = blocks;
    state.counters["layout_ms"] = layoutMs;
    state.counters["longest_stall_ms"] = stall;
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
    // 1 MB of line breaks, the largest text file opened.
    b->Args({(1 << 20) / 2, 2});
    // 10,000 paragraphs of one character of 1,000 points (200 KB).
    b->Args({10000, 3});
    b->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_CaptionEditorOpen)->Apply(Cases);
BENCHMARK(BM_TextEditorOpen)->Apply(Cases);

} // namespace
