// Store and load of a picture-text area of 50 pages at 480 x 240: a text item of 40
// pages and 10 pictures, every page with its image in the record. The loader's
// pause before each text item is left out: it is a wait, not work.
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include "canvas/korvaview.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "platform/archive.h"
#include "platform/textcodec.h"
#include "shell/ledview.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

constexpr int kPages = 50;
constexpr int kTextPages = 40;

struct Area {
    CKORVAView view{nullptr, nullptr};
    CLEDView* program = nullptr;
    CPhotoCrol area;
    QTemporaryDir dir;

    Area()
    {
        UiTexts().SetBuiltinTexts();
        // The load wait is replaced for the whole process by one that returns at once, so the load
        // benchmark times no pause.
        CPhotoCrol::SetLoadWait([](int) {});
        view.LedParameters.LedWidth = 480;
        view.LedParameters.LedHeight = 240;
        auto p = std::make_unique<CLEDView>(&view);
        p->Key = QStringLiteral("LED,0");
        program = p.get();
        view.ProgramArray.Array.push_back(std::move(p));
        // The index of the one program pushed just above.
        view.ProgramArray.HighestIndex = 0;
        area.Key = QStringLiteral("Photo,0");
        area.Width = 480;
        area.Height = 240;
        // Called after the key and size are set, so the area joins the program at 480 x 240.
        area.SetProgram(program);

        // Lines until the text makes its pages.
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil Unifont;}}\r\n"
                         "{\\colortbl ;\\red255\\green0\\blue0;}\r\n\\viewkind4\\uc1";
        const QByteArray line = "\\pard\\cf1\\f0\\fs32 " + ToGbk(QStringLiteral("欢迎光临 Welcome to the shop")) + "\\par\r\n";
        const QString text = ItemFilePath(QStringLiteral("文本1"), QStringLiteral(".rtf"));
        // Starts at 10 lines and grows until the text item makes at least kTextPages pages.
        int lines = 10;
        for (;;) {
            QByteArray body = rtf;
            for (int i = 0; i < lines; ++i)
                body += line;
            body += "}\r\n";
            QFile f(text);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(body);
            f.close();
            // Cleared on each pass so the text item just added is always TextItems[0].
            area.TextItems.clear();
            area.PlayOrder.clear();
            area.CurrentItemName = QStringLiteral("文本1");
            area.FilePath = text;
            area.AddTextItem();
            const int pages = area.TextItems[0]->PageCount();
            if (pages >= kTextPages)
                break;
            // Scales the line count by the shortfall, e.g. 10 lines giving 8 pages becomes 10 * 40
            // / 8 + 1 = 51 lines; max() keeps a zero page count from dividing by zero.
            lines = lines * kTextPages / std::max(pages, 1) + 1;
        }
        // An overshoot is cut back to exactly kTextPages by publishing a shortened copy of the
        // page list.
        while (area.TextItems[0]->PageCount() > kTextPages) {
            auto pages = *area.TextItems[0]->Pages.Get();
            pages.resize(kTextPages);
            area.TextItems[0]->Pages.Publish(std::move(pages));
        }
        // A checkerboard of 8-pixel red and green squares.
        QImage picture(480, 240, QImage::Format_RGB32);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 480; ++x)
                picture.setPixel(x, y, (x / 8 + y / 8) % 2 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
        const QString path = dir.filePath(QStringLiteral("p.bmp"));
        picture.save(path, "BMP");
        // Adds kPages - kTextPages = 10 picture items, named 图像1 to 图像10, all from the same file.
        for (int i = 0; i < kPages - kTextPages; ++i) {
            area.CurrentItemName = QStringLiteral("图像%1").arg(i + 1);
            area.FilePath = path;
            area.AddPictureItem();
        }
    }
};

// Into a file and out of it, as the project file does.
void Store(CPhotoCrol& area, const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The archive writes through the open file, and Close follows Serialize so the whole record is
    // in the file before it closes.
    Archive ar(&file, Archive::Mode::Store);
    area.Serialize(ar);
    ar.Close();
}

void BM_StorePhotoArea(benchmark::State& state)
{
    bench::EnsureGuiApp("photo_bench");
    Area a;
    const QString path = a.dir.filePath(QStringLiteral("area.bin"));
    // Each pass truncates and rewrites the same file.
    for (auto _ : state)
        Store(a.area, path);
    // The text pages plus the picture items; with the setup above that is 40 + 10 = 50.
    state.counters["pages"] = double(a.area.TextItems[0]->PageCount() + int(a.area.PictureItems.size()));
    // The record's size after the last store, in MiB.
    state.counters["record_MB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK(BM_StorePhotoArea)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadPhotoArea(benchmark::State& state)
{
    bench::EnsureGuiApp("photo_bench");
    Area a;
    const QString path = a.dir.filePath(QStringLiteral("area.bin"));
    // Stored once before the loop, so every pass loads the same record.
    Store(a.area, path);
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        Archive ar(&file, Archive::Mode::Load);
        // A fresh area each pass, given the stored area's program before it reads the record.
        CPhotoCrol loaded;
        loaded.SetProgram(a.program);
        loaded.Serialize(ar);
        benchmark::DoNotOptimize(loaded.PictureItems.size());
    }
}
BENCHMARK(BM_LoadPhotoArea)->Unit(benchmark::kMillisecond)->UseRealTime();

// The area set aside as an open over it does, then drawn back as a failed open gives
// it back: its pages' images held in memory (0), or in the item folder (1).
void BM_SetAreaAsideAndBack(benchmark::State& state)
{
    bench::EnsureGuiApp("photo_bench");
    Area a;
    // 0 releases the pages held in memory, and 1 sets them aside in the item folder, before each
    // redraw.
    const bool folder = state.range(0) != 0;
    for (auto _ : state) {
        if (folder)
            a.area.SetPagesAside();
        else
            a.area.ReleasePages();
        // Draws the pages back from where the step above left them.
        a.area.DrawStoredPages();
    }
    state.counters["pages"] = double(a.area.TextItems[0]->PageCount() + int(a.area.PictureItems.size()));
}
BENCHMARK(BM_SetAreaAsideAndBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
