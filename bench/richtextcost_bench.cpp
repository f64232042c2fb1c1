// What one huge rich-text file costs when it becomes a caption and a text item: the
// time and the peak memory of reading it, caching it and rendering every page list,
// as the area does when an item is added or edited.
#include <chrono>
#include <malloc.h>
#include <memory>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "canvas/korvaview.h"
#include "content/picture/photocaptioncrol.h"
#include "content/picture/photowordcrol.h"
#include "platform/costbudget.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

const QByteArray kHead = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 Arial;}}\r\n"
                         "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                         "\\viewkind4\\uc1\\pard\\cf1\\lang2052\\f0\\fs24 ";

// 50 MB of text without a control word: one run a character.
QByteArray PlainText()
{
    const QByteArray words = "The quick brown fox jumps over the lazy dog 0123456789. ";
    QByteArray rtf = kHead;
    rtf.reserve(50 << 20);
    while (rtf.size() < (50 << 20) - words.size())
        rtf += words;
    return rtf + "\\par\r\n}\r\n";
}

// 4M empty paragraphs (16 MB).
QByteArray EmptyParagraphs()
{
    return kHead + QByteArray("\\par").repeated(4 << 20) + "}\r\n";
}

// As many large characters as the rich-text budget lets through: every page list
// stops at the page budget.
QByteArray LargeCharacters()
{
    return kHead + "\\fs200 " + QByteArray(CostBudget::RichTextUnits, 'W') + "\\par\r\n}\r\n";
}

void BM_HugeRichTextItems(benchmark::State& state)
{
    bench::EnsureGuiApp("richtextcost_bench");
    UiTexts().SetBuiltinTexts();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.rtf"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(state.range(0) == 0 ? PlainText() : state.range(0) == 1 ? EmptyParagraphs() : LargeCharacters());
    }
    CKORVAView view;
    auto program = std::make_unique<CLEDView>(&view);
    std::int64_t growth = 0;
    double seconds = 0;
    double runs = 0, paragraphs = 0, captionPages = 0, textPages = 0;
    for (auto _ : state) {
        // What earlier runs freed goes back first, so that the peak counts this run alone.
        malloc_trim(0);
        const std::int64_t before = std::int64_t(bench::StatusKiB("VmRSS:")) * 1024;
        bench::ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        {
            CPhotocaptionCrol caption;
            CPhotowordCrol text;
            for (CControlWindow* item : {static_cast<CControlWindow*>(&caption), static_cast<CControlWindow*>(&text)}) {
                item->Width = 256;
                item->Height = 16;
                item->SetProgram(program.get());
            }
            caption.FilePath = text.FilePath = path;
            caption.Reader.ParseRtf(path);
            caption.CacheFile();
            caption.BuildScrollPages();
            caption.RebuildPages();
            text.Reader.ParseRtf(path);
            text.CacheFile();
            text.RebuildPages();
            runs = double(text.Reader.Doc.RunCount());
            paragraphs = double(text.Reader.Doc.Paragraphs.size());
            captionPages = double(caption.ScrollPages.Count() + caption.Pages.Count());
            textPages = double(text.Pages.Count());
        }
        seconds = std::max(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        growth = std::max(growth, std::int64_t(bench::StatusKiB("VmHWM:")) * 1024 - before);
    }
    state.counters["seconds"] = seconds;
    state.counters["peak_MiB"] = double(growth) / (1 << 20);
    state.counters["runs"] = runs;
    state.counters["paragraphs"] = paragraphs;
    state.counters["caption_pages"] = captionPages;
    state.counters["text_pages"] = textPages;
}
// 0: 50 MB of plain text; 1: 4M \par; 2: the most pages a file within the budget gives.
BENCHMARK(BM_HugeRichTextItems)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
