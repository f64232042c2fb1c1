/*
 * Times the card data compiler on a fixed project of eight programs, each with packed areas and a
 * border. One benchmark builds the file in memory, and the other writes it to disk through
 * CompileCardFile. PackingSources stands in for each kind's compile by packing random pages of the
 * area's inner size through PackBitPlanes. It caches one page per size, so what is measured is the
 * compiler's assembly plus the packing. BuildFullProject fills the view's program array and area
 * slots directly.
 */
#include <map>
#include <memory>
#include <random>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "content/areakind.h"
#include "canvas/korvaview.h"
#include "compiler/carddatacompiler.h"
#include "content/cardcontent.h"
#include "compiler/cardsources.h"
#include "compiler/compilecarddata.h"
#include "compiler/posterledlayout.h"
#include "content/bitplanes.h"

using namespace korva;

namespace {

// Stands in for the content kinds: every Compile packs its pages from a rendered
// bitmap of the area's inner size, as a real kind packs what it drew.
class PackingArea : public CControlWindow {
public:
    int Pages = 1;
    int Pieces = 0;
};

class PackingSources : public CardSources {
public:
    explicit PackingSources(const CKORVAView& view) : view_(view) {}

    bool CompileArea(int kind, CControlWindow& area, CardContent& out, QString*) override
    {
        const auto& a = static_cast<const PackingArea&>(area);
        // The inner size takes the border width off each side: a 240 x 60 area with a border of 2
        // packs 236 x 56.
        const int w = a.Width - (a.BorderOn ? 2 * a.BorderWidth : 0);
        const int h = a.Height - (a.BorderOn ? 2 * a.BorderWidth : 0);
        const Bitmap& page = Render(w, h);
        const auto& screen = view_.LedParameters;
        auto pack = [&] { return PackBitPlanes(page, w, h, screen.Color, screen.LedType); };
        // Photo areas give one item per page, each with its own packed data and one page entry.
        // Areas with pieces give that many pieces, the first carrying the packed page instead of
        // its filler bytes. All others pack Pages pages back to back into one data block, with one
        // effect set and a frame time of 100.
        if (kind == KindPhoto) {
            for (int i = 0; i < a.Pages; ++i) {
                CardItemPages item;
                item.Data = pack();
                item.Pages.push_back({1, 3, 0, 2000, 1, 4, 0});
                out.Items.push_back(std::move(item));
            }
        } else if (a.Pieces > 0) {
            for (int i = 0; i < a.Pieces; ++i)
                out.Pieces.push_back({i + 1, 4, 0, 8 * i, 0, 8, 16, std::vector<std::uint8_t>(640, 0x5A)});
            out.Pieces.front().Data = pack();
        } else {
            for (int i = 0; i < a.Pages; ++i) {
                const auto bytes = pack();
                out.Data.insert(out.Data.end(), bytes.begin(), bytes.end());
            }
            out.Effects = {1, 17, 0, 3000, 1, 18, 0};
            out.FrameTime = 100;
        }
        return true;
    }
    using CardSources::CompileBorder;
    bool CompileBorder(CLEDView& owner, CardBorder& out) override
    {
        out.Steps = 16;
        // The border data is 16 steps of 2 * 180 bytes, 5760 bytes in all. Each byte is the
        // program's BorderSpeed, so the eight programs' borders differ.
        out.Data.assign(std::size_t(16 * 2 * 180), std::uint8_t(owner.BorderSpeed));
        return true;
    }

private:
    const Bitmap& Render(int w, int h)
    {
        // Pages are cached by width and height, so only the first compile of each size pays for
        // the random fill. Seeding from the size gives the same size the same pixels. The returned
        // reference stays valid, because std::map does not move its elements when others are
        // inserted.
        auto& bmp = renders_[{w, h}];
        if (bmp.IsNull()) {
            bmp = Bitmap(w, h);
            std::mt19937 rng(std::uint32_t(w * 131 + h));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    bmp.ScanLine(y)[x] = 0xFF000000u | (rng() & 0x00FFFFFFu);
        }
        return bmp;
    }

    const CKORVAView& view_;
    std::map<std::pair<int, int>, Bitmap> renders_;
};

// 8 programs of 8 areas on a 480 x 240 two-colour screen: text kinds of several
// pages, picture-text, animation, two clocks and a program border.
void BuildFullProject(CKORVAView& view)
{
    view.LedParameters.LedWidth = 480;
    view.LedParameters.LedHeight = 240;
    view.LedParameters.Color = TwoColor;
    struct Place {
        int kind, x, y, w, h, pages, pieces;
    };
    // The seven places tile the 480 x 240 screen in 240 x 60 cells, two per row over four rows,
    // with the last cell of the bottom row left empty.
    const Place places[] = {
        {KindStaticText, 0, 0, 240, 60, 1, 0}, {KindMoving, 240, 0, 240, 60, 4, 0},
        {KindCaption, 0, 60, 240, 60, 6, 0},   {KindPhoto, 240, 60, 240, 60, 3, 0},
        {KindFlash, 0, 120, 240, 60, 8, 0},    {KindDate, 240, 120, 240, 60, 1, 12},
        {KindCipherTime, 0, 180, 240, 60, 1, 9},
    };
    for (int i = 0; i < 8; ++i) {
        auto program = std::make_unique<CLEDView>(&view);
        program->Key = QStringLiteral("LED,%1").arg(i);
        // BorderSpeed = i makes each program's border bytes distinct.
        program->BorderSpeed = i;
        CLEDView& p = *program;
        view.ProgramArray.Array.push_back(std::move(program));
        for (const Place& place : places) {
            auto area = std::make_unique<PackingArea>();
            auto& slot = view.AreaSlot(place.kind);
            // The key is the kind's word plus the slot's size before the push, so the keys in a
            // slot count up from 0.
            area->Key = QString::fromLatin1(KindWord(place.kind)) + QString::number(slot.Size());
            area->ProgramKey = p.Key;
            area->ProgramPos = QPoint(place.x, place.y);
            area->Width = place.w;
            area->Height = place.h;
            area->Pages = place.pages;
            area->Pieces = place.pieces;
            area->SetProgram(&p);
            slot.Array.push_back(std::move(area));
        }
        auto border = std::make_unique<CControlWindow>();
        auto& slot = view.AreaSlot(KindFrameManage);
        border->Key = QStringLiteral("FrameManage,%1").arg(slot.Size());
        border->ProgramKey = p.Key;
        // OwnerKey ties this border entry to its program, as ProgramKey does.
        border->OwnerKey = p.Key;
        slot.Array.push_back(std::move(border));
    }
}

void BM_BuildFullProject(benchmark::State& state)
{
    CKORVAView view;
    BuildFullProject(view);
    PackingSources sources(view);
    const PosterLedLayout layout;
    std::size_t bytes = 0;
    for (auto _ : state) {
        CardDataCompiler compiler(view, layout, sources);
        std::vector<std::uint8_t> file;
        // Build's result is not checked here. Only the last iteration's file size reaches the
        // counter.
        compiler.Build(file);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["file bytes"] = double(bytes);
}
BENCHMARK(BM_BuildFullProject)->Unit(benchmark::kMillisecond);

// The whole compile as the transfer commands run it, the pace off: schedule taken
// as it stands, the file written beside the old one and put in its place.
void BM_CompileFullProjectToFile(benchmark::State& state)
{
    CKORVAView view;
    BuildFullProject(view);
    PackingSources sources(view);
    const PosterLedLayout layout;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KORVAD.BIN"));
    CompileServices services;
    // Only sources is set, and every other service keeps its default.
    services.sources = &sources;
    for (auto _ : state) {
        // Each iteration writes to the same path, so from the second run on there is an old file
        // to replace.
        if (!CompileCardFile(view, layout, path, services))
            state.SkipWithError("compile failed");
    }
}
BENCHMARK(BM_CompileFullProjectToFile)->Unit(benchmark::kMillisecond);

} // namespace
