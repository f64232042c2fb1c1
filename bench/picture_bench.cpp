#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "canvas/korvaview.h"
#include "content/picture/photowordcrol.h"
#include "content/picture/rtfreader.h"
#include "platform/freedmemory.h"
#include "platform/textcodec.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

// What the rich-text editor writes for a long Chinese text with some Latin words and
// changes of colour and weight: escapes for every double-byte character, a paragraph
// mark every few dozen characters.
QByteArray EditorStyleRtf(qsizetype bytes)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil\\fprq2"
                     "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
                     "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\r\n"
                     "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 ";
    const QByteArray chinese = ToGbk(QStringLiteral("欢迎光临本店今日特价商品请到收银台咨询"));
    int n = 0;
    while (rtf.size() < bytes) {
        for (qsizetype i = 0; i < chinese.size() && rtf.size() < bytes; ++i) {
            rtf += "\\'";
            rtf += QByteArray::number(static_cast<unsigned char>(chinese[i]), 16).rightJustified(2, '0');
        }
        switch (++n % 4) {
        case 0:
            rtf += "\\par\r\n";
            break;
        case 1:
            rtf += "\\cf2\\b Welcome 2024\\b0\\cf1 ";
            break;
        case 2:
            rtf += "\\i\\f1 open\\i0\\f0 ";
            break;
        default:
            break;
        }
    }
    return rtf + "\\par\r\n}\r\n";
}

void BM_ParseRtf(benchmark::State& state)
{
    bench::EnsureGuiApp("picture_bench");
    UiTexts().SetBuiltinTexts();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.rtf"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(EditorStyleRtf(state.range(0)));
    }
    CRtfReader reader;
    for (auto _ : state) {
        reader.ParseRtf(path);
        benchmark::DoNotOptimize(reader.Doc.Paragraphs.Identity());
    }
    state.counters["runs"] = double(reader.Doc.RunCount());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseRtf)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// The same text read by a new reader each time, as an item's open does: no storage of
// an earlier document to build in.
void BM_ParseRtfNewReader(benchmark::State& state)
{
    bench::EnsureGuiApp("picture_bench");
    UiTexts().SetBuiltinTexts();
    const QByteArray rtf = EditorStyleRtf(state.range(0));
    for (auto _ : state) {
        CRtfReader reader;
        reader.ParseBytes(rtf);
        benchmark::DoNotOptimize(reader.Doc.Paragraphs.Identity());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    // The memory one more parse adds at its highest, what earlier ones freed (kept
    // mappings too) given back first.
    ReturnFreedMemory();
    const long before = bench::StatusKiB("VmRSS:");
    bench::ResetPeak();
    {
        CRtfReader reader;
        reader.ParseBytes(rtf);
        benchmark::DoNotOptimize(reader.Doc.Paragraphs.Identity());
    }
    state.counters["peak_MiB"] = double(bench::StatusKiB("VmHWM:") - before) / 1024;
}
BENCHMARK(BM_ParseRtfNewReader)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A font table whose entries never end: every entry searches on to the end of the
// text and finds nothing; the searches must stay linear all the same.
void BM_ParseRtfUnclosedFontTable(benchmark::State& state)
{
    bench::EnsureGuiApp("picture_bench");
    UiTexts().SetBuiltinTexts();
    QByteArray rtf = "{\\rtf1{\\fonttbl";
    while (rtf.size() < state.range(0))
        rtf += "{\\f0";
    CRtfReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.ParseBytes(rtf));
}
BENCHMARK(BM_ParseRtfUnclosedFontTable)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);

// 50 pages of a text item on a 480 x 240 screen, rendered and compiled for two colours.
void BM_TextItemPages(benchmark::State& state)
{
    bench::EnsureGuiApp("picture_bench");
    UiTexts().SetBuiltinTexts();
    CKORVAView view;
    view.LedParameters.Color = TwoColor;
    auto program = std::make_unique<CLEDView>(&view);
    CPhotowordCrol text;
    text.Width = 480;
    text.Height = 240;
    text.SetProgram(program.get());
    CRtfReader reader;
    reader.ParseBytes(EditorStyleRtf(qsizetype(state.range(0))));
    text.Reader.Doc = reader.Doc;
    for (auto _ : state) {
        text.RebuildPages();
        text.Compile();
        benchmark::DoNotOptimize(text.Data.data());
    }
    state.counters["pages"] = double(text.Pages.Count());
}
BENCHMARK(BM_TextItemPages)->Arg(115000)->Unit(benchmark::kMillisecond);

} // namespace
