// A pane's edit of a picture-text area costs what it changes: the records are compared
// field by field with what they share by identity, a value the area already holds
// changes nothing, what the edit tells comes in one message, and what is slow (drawing
// the current item, setting an open's large images aside) runs on other work while
// the window answers.
#include <cstring>
#include <functional>
#include <set>

#include <sys/mman.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "content/areakind.h"
#include "platform/archive.h"
#include "platform/ownedbuffer.h"
#include "shell/openprogress.h"
#include "support/budgetscope.h"
#include "support/busyscope.h"
#include "support/workgate.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

// Memory that may not be touched: reading it ends the test program.
class Untouchable {
public:
    explicit Untouchable(std::size_t size) : size_(size)
    {
        at_ = ::mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    ~Untouchable() { ::munmap(at_, size_); }
    Untouchable(const Untouchable&) = delete;
    Untouchable& operator=(const Untouchable&) = delete;
    QByteArray Bytes() const { return QByteArray::fromRawData(static_cast<const char*>(at_), qsizetype(size_)); }

private:
    std::size_t size_;
    void* at_;
};

// Waits that answer: Wait runs the test's look, and Cancel is pressed once asked.
struct AnsweringProgress : OpenProgress {
    std::function<void()> look;
    std::function<bool()> cancelWhen;
    std::function<void(const QString&)> begin;
    int waits = 0;
    void Begin(const QString& text) override
    {
        if (begin)
            begin(text);
    }
    bool Report(int) override { return Going(); }
    bool Wait(int) override
    {
        ++waits;
        if (look)
            look();
        return Going();
    }
    void End() override {}
    bool Going() const { return !(cancelWhen && cancelWhen()); }
};

QByteArray SavedBytes(Rig& rig, const QString& name)
{
    return ReadAll(rig.Save(name));
}

// The records of an area and of its copy are the same while the copy shares its
// pages, page images, kept file bytes and text; compared, none of those is read.
TEST(PhotoEdit, ARecordComparesWhatItSharesWithoutReadingIt)
{
    Rig rig(96, 32);
    rig.AddCaption(QStringLiteral("字幕1"), {QStringLiteral("one two three")});
    rig.AddText(QStringLiteral("文本1"), {QStringLiteral("four five")});
    rig.AddPicture(QStringLiteral("图像1"), LedGreen);
    // Every large part of the record in memory that faults when read.
    const Untouchable image(1 << 20);
    const Untouchable file(1 << 16);
    for (auto& item : rig.area->CaptionItems) {
        ItemPageList pages = *item->Pages.Get();
        for (PINGDATA& page : pages)
            page.PageBitmap.reset(), page.StoredImage = std::make_shared<const QByteArray>(image.Bytes());
        item->Pages.Publish(std::move(pages));
        item->FileBytes = file.Bytes();
    }
    for (auto& item : rig.area->TextItems)
        item->FileBytes = file.Bytes();

    const AreaKind& kind = *AreaKindOf(KindPhoto);
    const std::unique_ptr<CControlWindow> copy = kind.clone(*rig.area);
    EXPECT_EQ(rig.view->CompareRecords(kind, *rig.area, *copy), CKORVAView::RecordChange::None);
    copy->Name = QStringLiteral("another");
    EXPECT_EQ(rig.view->CompareRecords(kind, *rig.area, *copy), CKORVAView::RecordChange::Kept);
    // Parts made anew are another record, whatever their bytes.
    const std::unique_ptr<CControlWindow> drawn = kind.clone(*rig.area);
    auto& item = *static_cast<CPhotoCrol&>(*drawn).TextItems[0];
    ItemPageList pages = *item.Pages.Get();
    pages[0].PageBitmap = std::make_shared<Bitmap>(*pages[0].PageBitmap);
    item.Pages.Publish(std::move(pages));
    EXPECT_EQ(rig.view->CompareRecords(kind, *rig.area, *drawn), CKORVAView::RecordChange::Kept);
    // Let go before the memory behind them.
    rig.view.reset();
}

// Every code sent with the value the area holds (as the pane does whenever it loads an
// area) leaves the project unmodified, the current item's pages the very ones it had,
// and the saved file byte for byte; no message.
TEST(PhotoEdit, AValueTheAreaHoldsChangesNothing)
{
    // The shared fields, the render settings and what the pane sends as it loads.
    const int codes[] = {2725, 2726, 2727, 2728, 2729, 2743, 2744, 2822, 2814, 2815};
    for (const bool caption : {true, false}) {
        Rig rig(96, 32);
        const QString name = caption ? QStringLiteral("字幕1") : QStringLiteral("文本1");
        if (caption)
            rig.AddCaption(name, {QStringLiteral("one two three four five six")});
        else
            rig.AddText(name, {QStringLiteral("one two three"), QStringLiteral("four five six")});
        const QByteArray saved = SavedBytes(rig, QStringLiteral("a.ZQ"));
        rig.view->Modified = false;
        const auto pagesOf = [&] {
            return caption ? rig.area->CaptionItems[0]->ScrollPages.Get() : rig.area->TextItems[0]->Pages.Get();
        };
        const auto pages = pagesOf();
        ASSERT_FALSE(pages->empty());
        const std::size_t said = rig.dialogs.shown.size();
        for (const int code : codes) {
            SCOPED_TRACE(testing::Message() << (caption ? "caption " : "text ") << code);
            rig.Send(code);
            EXPECT_FALSE(rig.view->Modified);
            EXPECT_EQ(pagesOf().get(), pages.get());
        }
        EXPECT_EQ(rig.dialogs.shown.size(), said);
        EXPECT_EQ(SavedBytes(rig, QStringLiteral("a.ZQ")), saved);
    }
}

// An area an open leaves out keeps its stored pages through a setting sent with its own
// value: its next save writes what was read.
TEST(PhotoEdit, ALeftOutAreaKeepsItsPagesThroughItsOwnValues)
{
    Rig maker(96, 32);
    maker.AddText(QStringLiteral("文本1"), {QStringLiteral("one two three"), QStringLiteral("four five six")});
    const QString path = maker.Save();
    const QByteArray saved = ReadAll(path);

    Rig rig;
    {
        const test::ProjectBudgetScope budget(16);
        ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    }
    rig.area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(rig.area, nullptr);
    ASSERT_TRUE(rig.area->CostLeftOut);
    for (const int code : {2743, 2744, 2822, 2815}) {
        SCOPED_TRACE(code);
        rig.Send(code, [](CPhotoCrol& c) { c.CurrentItemName = QStringLiteral("文本1"); });
        EXPECT_FALSE(rig.view->Modified);
    }
    ASSERT_TRUE(rig.view->SaveProjectTo(path));
    EXPECT_EQ(ReadAll(path), saved);
}

// The editor's sequence for a caption whose text is cut at what the reader takes,
// refused by the budget: the user hears that alone, once.
TEST(PhotoEdit, AnEditTellsItsNewsInOneMessage)
{
    QStringList words;
    for (int i = 0; i < 24000; ++i)
        words << QStringLiteral("w%1").arg(i);
    const QStringList text{words.join(QLatin1Char(' '))};
    {
        const bool refused = true;
        Rig rig(64, 32);
        const std::int64_t cost = rig.view->ProjectCost();
        const test::ProjectBudgetScope budget(refused ? cost + (1 << 16) : ProjectModel::ProjectBudgetBytes);
        const QString name = QStringLiteral("字幕1");
        const QString file = ItemFilePath(name, QStringLiteral(".rtf"));
        WriteFile(file, Rtf({}));
        const auto named = [&](CPhotoCrol& c) {
            c.CurrentItemName = name;
            c.FilePath = file;
        };
        rig.Send(2795, named);
        WriteFile(file, Rtf(text));
        const std::size_t before = rig.dialogs.shown.size();
        rig.Send(2797, named);
        rig.Send(2799, named);
        ASSERT_EQ(rig.dialogs.shown.size(), before + 1);
        const QString said = rig.dialogs.shown.back().text;
        EXPECT_EQ(said, ProjectTooLargeMessage(rig.area->Name));
    }
}

// A resize draws the current item by other work, on the candidate: the window answers
// meanwhile with the area as it was, its old pages shown; Cancel there gives the area
// back as it was before the edit, pages and all, and the project unmodified.
TEST(PhotoEdit, TheCurrentItemIsDrawnWhileTheWindowAnswers)
{
    Rig rig(96, 32);
    rig.AddText(QStringLiteral("文本1"), {QStringLiteral("one two three"), QStringLiteral("four five six")});
    auto& item = *rig.area->TextItems[0];
    const std::shared_ptr<const ItemPageList> old = item.Pages.Get();
    AnsweringProgress progress;
    const test::BusyScope busy(&progress);
    test::WorkGate gate([&](const QString& what) { return what == rig.area->Name; });
    bool heldAsItWas = true;
    int lets = 0;
    progress.look = [&] {
        // One pass for each work held, never one left over for the next.
        if (gate.Waiting() == 0 || lets == gate.Arrived())
            return;
        heldAsItWas = heldAsItWas && item.Pages.Get() == old && rig.area->Width == 96;
        ++lets;
        gate.Let();
    };
    rig.Send(2728, [](CPhotoCrol& c) { c.Width = 128; });
    EXPECT_EQ(gate.Arrived(), 1);
    EXPECT_GT(progress.waits, 0);
    EXPECT_TRUE(heldAsItWas);
    ASSERT_FALSE(item.Pages.Get()->empty());
    EXPECT_EQ(item.Pages.Get()->front().Width, 128);

    const QByteArray saved = SavedBytes(rig, QStringLiteral("a.ZQ"));
    rig.view->Modified = false;
    const std::shared_ptr<const ItemPageList> drawn = item.Pages.Get();
    progress.look = {};
    progress.cancelWhen = [&] { return gate.Waiting() > 0; };
    const std::int32_t page = rig.area->CurrentPage;
    rig.Send(2729, [](CPhotoCrol& c) { c.Height = 48; });
    EXPECT_EQ(rig.area->Height, 32);
    EXPECT_EQ(item.Pages.Get(), drawn);
    EXPECT_EQ(rig.area->CurrentPage, page);
    EXPECT_FALSE(rig.view->Modified);
    EXPECT_EQ(SavedBytes(rig, QStringLiteral("a.ZQ")), saved);
    progress.cancelWhen = {};
    gate.Open();
    rig.Send(2729, [](CPhotoCrol& c) { c.Height = 40; });
    ASSERT_FALSE(item.Pages.Get()->empty());
    EXPECT_EQ(item.Pages.Get()->front().Height, 40);
}

// Modify reads a picture item's file again. After a Modify whose drawing was
// cancelled, another Modify of the same file, of the same size with other bytes, draws
// those bytes: neither the path nor the size tells the new picture from the old.
TEST(PhotoEdit, AModifyAfterACancelledDrawingDrawsTheNewBytes)
{
    Rig rig(64, 32, TwoColor);
    const QString name = QStringLiteral("图像1");
    const QString path = WritePicture(QDir(rig.folder.path()).filePath(QStringLiteral("modified.bmp")), LedRed);
    const auto item = [&](int code) {
        rig.Send(code, [&](CPhotoCrol& c) {
            c.CurrentItemName = name;
            c.FilePath = path;
        });
    };
    const auto modify = [&](ColorRef colour) {
        item(2816);
        WritePicture(path, colour);
        item(2817);
    };
    const auto pageColour = [&] {
        const auto page = rig.area->PictureItems.at(0)->PageRecord().PageBitmap;
        std::set<ColorRef> colours;
        if (page)
            for (int y = 0; y < page->Height(); ++y)
                for (int x = 0; x < page->Width(); ++x)
                    colours.insert(page->GetPixel(x, y) & 0xFFFFFF);
        return colours;
    };
    item(2755);
    ASSERT_EQ(pageColour(), std::set<ColorRef>{LedRed});
    const qint64 size = QFileInfo(path).size();

    AnsweringProgress progress;
    const test::BusyScope busy(&progress);
    test::WorkGate gate([&](const QString& what) { return what == rig.area->Name; });
    progress.cancelWhen = [&] { return gate.Waiting() > 0; };
    modify(LedGreen);
    ASSERT_EQ(gate.Arrived(), 1);
    EXPECT_NE(pageColour(), std::set<ColorRef>{LedGreen});
    progress.cancelWhen = {};
    gate.Open();

    modify(LedYellow);
    ASSERT_EQ(QFileInfo(path).size(), size);
    EXPECT_EQ(pageColour(), std::set<ColorRef>{LedYellow});
    // And so does a size drawn from the picture after it.
    rig.Send(2728, [](CPhotoCrol& c) { c.Width = 96; });
    EXPECT_EQ(pageColour(), std::set<ColorRef>{LedYellow});
}

// Every change of the picture-text pane whose work is held: the progress says what
// it changes, not an open; Cancel there leaves the record, the pages and the
// project's state as before the edit.
TEST(PhotoEdit, CancelOfAnEditsWorkGivesTheAreaBack)
{
    struct Case {
        const char* what;
        int code;
        std::function<void(CPhotoCrol&)> setup;
    };
    const Case cases[] = {
        {"width", 2728, [](CPhotoCrol& c) { c.Width = 120; }},
        {"height", 2729, [](CPhotoCrol& c) { c.Height = 40; }},
        {"border on", 2745, [](CPhotoCrol& c) { c.BorderOn = true; }},
        {"character spacing", 2822, [](CPhotoCrol& c) { c.CharSpacing = 3; }},
        {"back colour", 2743, [](CPhotoCrol& c) { c.BackColor = 0xFF; }},
    };
    for (const Case& edit : cases) {
        SCOPED_TRACE(edit.what);
        Rig rig(96, 32);
        rig.AddText(QStringLiteral("文本1"), {QStringLiteral("one two three"), QStringLiteral("four five six")});
        const QByteArray saved = SavedBytes(rig, QStringLiteral("a.ZQ"));
        rig.view->Modified = false;
        const auto pages = rig.area->TextItems[0]->Pages.Get();
        const std::size_t said = rig.dialogs.shown.size();
        {
            AnsweringProgress progress;
            QStringList begun;
            progress.begin = [&](const QString& text) { begun << text; };
            const test::BusyScope busy(&progress);
            test::WorkGate gate;
            bool heldAsItWas = true;
            progress.cancelWhen = [&] {
                if (gate.Waiting() == 0)
                    return false;
                heldAsItWas = heldAsItWas && rig.area->TextItems[0]->Pages.Get() == pages;
                return true;
            };
            rig.Send(edit.code, edit.setup);
            EXPECT_GE(gate.Arrived(), 1);
            EXPECT_TRUE(heldAsItWas);
            EXPECT_EQ(begun, QStringList{UiTexts().Format(msg::ChangingArea, {rig.area->Name})});
        }
        EXPECT_EQ(rig.area->TextItems[0]->Pages.Get(), pages);
        EXPECT_FALSE(rig.view->Modified);
        EXPECT_EQ(rig.dialogs.shown.size(), said);
        EXPECT_EQ(SavedBytes(rig, QStringLiteral("a.ZQ")), saved);
    }
}

// While an edit's work draws the current item anew, the pages the area keeps for a
// Cancel wait out of memory (in the item folder), not beside the new ones; whether
// the edit dropped them in its work (a size) or before it (a colour). Cancel gives
// them back, every pixel as it was.
TEST(PhotoEdit, PagesKeptForACancelWaitOutOfMemoryWhileTheNewAreDrawn)
{
    struct Case {
        const char* what;
        int code;
        std::function<void(CPhotoCrol&)> setup;
    };
    const Case cases[] = {
        {"width", 2728, [](CPhotoCrol& c) { c.Width = 480; }},
        {"back colour", 2743, [](CPhotoCrol& c) { c.BackColor = 0xFF; }},
    };
    for (const Case& edit : cases) {
        SCOPED_TRACE(edit.what);
        Rig rig(512, 256);
        rig.view->LedParameters.LedWidth = 512;
        rig.view->LedParameters.LedHeight = 256;
        rig.AddText(QStringLiteral("文本1"), {QStringLiteral("one two three"), QStringLiteral("four five six")});
        const auto pages = rig.area->TextItems[0]->Pages.Get();
        ASSERT_FALSE(pages->empty());
        std::vector<QImage> before;
        for (const PINGDATA& page : *pages)
            before.push_back(page.PageBitmap->Image().copy());
        const auto setAside = [&] {
            int aside = 0;
            for (const PINGDATA& page : *pages)
                aside += IsSetAside(std::as_const(*page.PageBitmap).Image().constBits());
            return aside;
        };
        EXPECT_EQ(setAside(), 0);

        AnsweringProgress progress;
        const test::BusyScope busy(&progress);
        test::WorkGate gate([&](const QString& what) { return what == rig.area->Name; });
        int asideWhileDrawn = -1;
        progress.cancelWhen = [&] {
            if (gate.Waiting() == 0)
                return false;
            asideWhileDrawn = setAside();
            return true;
        };
        rig.Send(edit.code, edit.setup);
        EXPECT_EQ(gate.Arrived(), 1);
        EXPECT_EQ(asideWhileDrawn, int(pages->size()));
        ASSERT_EQ(rig.area->TextItems[0]->Pages.Get(), pages);
        for (std::size_t i = 0; i < pages->size(); ++i)
            EXPECT_EQ((*pages)[i].PageBitmap->Image(), before[i]);
    }
}

// A save draws each picture a resize left at another size by other work, one at a
// time, the window answering meanwhile with the save's progress saying it saves; the file
// holds the same bytes as a save that waits without a window. Cancel there ends the
// save: the file stays as it was, the project as modified as before, nothing said.
TEST(PhotoEdit, ASaveDrawsPicturesLeftAtAnotherSizeWhileTheWindowAnswers)
{
    Rig rig(64, 32);
    rig.AddPicture(QStringLiteral("图像1"), LedRed);
    rig.AddPicture(QStringLiteral("图像2"), LedGreen);
    rig.AddPicture(QStringLiteral("图像3"), LedYellow);
    rig.Send(2728, [](CPhotoCrol& c) { c.Width = 128; });
    rig.Send(2729, [](CPhotoCrol& c) { c.Height = 64; });
    // The current item is drawn at the new size; the two before it are left behind.
    ASSERT_EQ(rig.area->PictureItems[0]->PageRecord().Width, 64);
    ASSERT_EQ(rig.area->PictureItems[1]->PageRecord().Width, 64);
    ASSERT_EQ(rig.area->PictureItems[2]->PageRecord().Width, 128);
    const QByteArray waited = SavedBytes(rig, QStringLiteral("a.ZQ"));

    AnsweringProgress progress;
    QStringList begun;
    progress.begin = [&](const QString& text) { begun << text; };
    const test::BusyScope busy(&progress);
    test::WorkGate gate([&](const QString& what) { return what == rig.area->Name; });
    int answered = 0;
    progress.look = [&] {
        // The window's thread answers while a drawing waits at the gate.
        if (gate.Waiting() == 0 || answered == gate.Arrived())
            return;
        ++answered;
        gate.Let();
    };
    rig.view->Modified = true;
    EXPECT_EQ(SavedBytes(rig, QStringLiteral("a.ZQ")), waited);
    EXPECT_EQ(gate.Arrived(), 2);
    EXPECT_EQ(answered, 2);
    // One window for the whole save, the drawings in it.
    EXPECT_EQ(begun, QStringList{UiTexts().Text(CPhotoCrol::SavingTextSlot)});
    EXPECT_FALSE(rig.view->Modified);
    // The items themselves are left as they were.
    EXPECT_EQ(rig.area->PictureItems[0]->PageRecord().Width, 64);

    progress.look = {};
    progress.cancelWhen = [&] { return gate.Waiting() > 0; };
    const QString path = QDir(rig.folder.path()).filePath(QStringLiteral("a.ZQ"));
    WriteFile(path, "what the file held");
    rig.view->Modified = true;
    const std::size_t said = rig.dialogs.shown.size();
    EXPECT_FALSE(rig.view->SaveProjectTo(path));
    EXPECT_EQ(gate.Arrived(), 3);
    EXPECT_EQ(ReadAll(path), QByteArray("what the file held"));
    EXPECT_TRUE(rig.view->Modified);
    EXPECT_EQ(rig.dialogs.shown.size(), said);
}

// A save's last step, the new file's flush to the disk before it takes the old one's
// place, is waited for with the window answering: meanwhile the old file stands whole.
// A Cancel pressed there is too late to keep it: the save ends whole and says so.
TEST(PhotoEdit, ASavesFlushIsWaitedForWhileTheWindowAnswers)
{
    Rig rig(64, 32);
    rig.AddPicture(QStringLiteral("图像1"), LedRed);
    const QString path = QDir(rig.folder.path()).filePath(QStringLiteral("b.ZQ"));
    const QByteArray whole = SavedBytes(rig, QStringLiteral("b.ZQ"));
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled at the flush" : "waited for");
        WriteFile(path, "what the file held");
        AnsweringProgress progress;
        const test::BusyScope busy(&progress);
        test::WorkGate gate([](const QString& what) { return what == QStringLiteral("save b.ZQ"); });
        QByteArray heldMeanwhile;
        progress.look = [&] {
            if (gate.Waiting() == 0 || !heldMeanwhile.isNull())
                return;
            heldMeanwhile = ReadAll(path);
            gate.Let();
        };
        if (cancel)
            progress.cancelWhen = [&] { return gate.Waiting() > 0; };
        rig.view->Modified = true;
        rig.dialogs.shown.clear();
        EXPECT_TRUE(rig.view->SaveProjectTo(path));
        EXPECT_EQ(gate.Arrived(), 1);
        if (!cancel) {
            EXPECT_EQ(heldMeanwhile, QByteArray("what the file held"));
        }
        EXPECT_EQ(ReadAll(path), whole);
        EXPECT_FALSE(rig.view->Modified);
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].text, UiTexts().Text(534));
    }
}

// An open reads the large stored images of its records on other work: the window
// answers meanwhile, a Cancel there brings back the project that was open, and the
// images read give the same card as before the save.
TEST(PhotoEdit, AnOpenReadsLargeImagesWhileTheWindowAnswers)
{
    Rig maker(1024, 512);
    maker.view->LedParameters.LedWidth = 1024;
    maker.view->LedParameters.LedHeight = 512;
    maker.AddPicture(QStringLiteral("图像1"), LedGreen);
    const QString path = maker.Save();
    const Bitmap drawn = maker.Shown();

    Rig rig(64, 32);
    rig.view->LedParameters.LedWidth = 1024;
    rig.view->LedParameters.LedHeight = 512;
    AnsweringProgress progress;
    rig.view->SetOpenProgress(&progress);
    SetQuietWaitMs(0);
    test::WorkGate gate([&](const QString& what) { return what == QFileInfo(path).fileName(); });
    bool cancelledBeforeTaken = false;
    progress.cancelWhen = [&] {
        if (gate.Waiting() == 0)
            return false;
        cancelledBeforeTaken = cancelledBeforeTaken || rig.view->AreaSlot(KindPhoto).Size() == 0;
        return true;
    };
    EXPECT_FALSE(rig.view->OpenProjectFrom(path));
    EXPECT_TRUE(cancelledBeforeTaken);
    EXPECT_EQ(gate.Arrived(), 1);
    ASSERT_EQ(rig.view->AreaSlot(KindPhoto).Size(), 1);
    EXPECT_EQ(rig.view->AreaSlot(KindPhoto).At(0), rig.area);

    progress.cancelWhen = {};
    int answered = 0;
    int beforeTaken = 0;
    const int arrived = gate.Arrived();
    progress.look = [&] {
        if (gate.Waiting() > 0 && arrived + answered < gate.Arrived()) {
            // The images are read with the records read and nothing taken yet.
            beforeTaken += rig.view->AreaSlot(KindPhoto).Size() == 0;
            ++answered;
            gate.Let();
        }
    };
    EXPECT_TRUE(rig.view->OpenProjectFrom(path));
    rig.view->SetOpenProgress(nullptr);
    SetQuietWaitMs(kQuietWaitMs);
    // The images, then the open's first drawing, each by other work.
    EXPECT_GE(answered, 1);
    EXPECT_EQ(beforeTaken, 1);
    rig.area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(rig.area, nullptr);
    rig.view->RepaintCanvasNow();
    EXPECT_EQ(rig.Shown().Image(), drawn.Image());
    const QByteArray saved = ReadAll(path);
    ASSERT_TRUE(rig.view->SaveProjectTo(path));
    EXPECT_EQ(ReadAll(path), saved);
}

} // namespace
} // namespace korva
