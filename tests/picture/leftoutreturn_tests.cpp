// A picture-text area left out by the open comes back by an edit of its own size:
// the current item is made again at the new size from its source, so its stored
// pages are never drawn at the old one; the other items' pages are drawn from their
// stored images, and a mapped image goes from memory once its page is drawn, even
// while the area the edit was copied from still holds it. An area that another's edit
// brings back is made by other work to its end, Cancel or not; and a size made on the
// candidate is not made again once the area has taken it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <QTimer>

#include <gtest/gtest.h>

#include "shell/openprogress.h"
#include "support/budgetscope.h"
#include "support/busyscope.h"
#include "support/workgate.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

std::atomic<int> storedDecodes{0};
// Those made on the thread of the test, the window's.
std::atomic<int> storedDecodesHere{0};
std::thread::id testThread;

Bitmap CountedStoredDecode(const QByteArray& bytes, std::int64_t maxPixels, DecodeFault* fault)
{
    ++storedDecodes;
    if (std::this_thread::get_id() == testThread)
        ++storedDecodesHere;
    return DecodeHeldPicture(bytes, maxPixels, fault);
}

struct CountedDecoderScope {
    CountedDecoderScope()
    {
        storedDecodes = 0;
        storedDecodesHere = 0;
        testThread = std::this_thread::get_id();
        StoredPageDecoder = CountedStoredDecode;
    }
    ~CountedDecoderScope() { StoredPageDecoder = DecodeHeldPicture; }
};

// Every page list of the area's item of that name, in the order the item holds them.
std::vector<std::shared_ptr<const ItemPageList>> ListsOf(CPhotoCrol& area, const QString& name)
{
    std::vector<std::shared_ptr<const ItemPageList>> lists;
    for (const auto& item : area.CaptionItems)
        if (item->ItemName == name) {
            lists.push_back(item->Pages.Get());
            lists.push_back(item->ScrollPages.Get());
        }
    for (const auto& item : area.TextItems)
        if (item->ItemName == name)
            lists.push_back(item->Pages.Get());
    for (const auto& item : area.TableItems)
        if (item->ItemName == name)
            lists.push_back(item->Pages.Get());
    return lists;
}

int PageCount(CPhotoCrol& area, const QString& name)
{
    int n = 0;
    for (const auto& list : ListsOf(area, name))
        n += int(list->size());
    return n;
}

// The item's pages as images, each drawn (an undrawn page is a null image).
std::vector<QImage> PageImages(CPhotoCrol& area, const QString& name)
{
    std::vector<QImage> images;
    for (const auto& list : ListsOf(area, name))
        for (const PINGDATA& page : *list)
            images.push_back(page.PageBitmap ? page.PageBitmap->Image() : QImage());
    return images;
}

CPhotoCrol* OnlyArea(Rig& rig)
{
    return dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
}

// Two items, the current one made again at a smaller size: an area the open left out
// comes back by that edit with no stored page of the current item drawn (only the
// other item's are), and with the pages the same edit makes of the area opened whole.
TEST(LeftOutReturn, TheItemMadeAgainDrawsNoneOfItsStoredPages)
{
    struct Case {
        const char* what;
        std::function<void(Rig&)> addOther;
        std::function<void(Rig&)> addCurrent;
        QString other;
        QString current;
        // The pane's code and the edit its working copy gets.
        int code;
        std::function<void(CPhotoCrol&)> edit;
    };
    const auto lower = [](CPhotoCrol& a) { a.Height = 64; };
    const auto narrower = [](CPhotoCrol& a) { a.Width = 128; };
    const QStringList lines = {QStringLiteral("one two three"), QStringLiteral("four five six"),
                               QStringLiteral("seven eight"), QStringLiteral("nine ten")};
    // One short line: a page at either height, so the smaller one costs less.
    const QStringList line = {QStringLiteral("one two")};
    const Case cases[] = {
        {"a text beside a caption",
         [&](Rig& r) { r.AddCaption(QStringLiteral("字幕1"), lines); },
         [&](Rig& r) { r.AddText(QStringLiteral("文本1"), line); }, QStringLiteral("字幕1"),
         QStringLiteral("文本1"), 2729, lower},
        {"a caption beside a text",
         [&](Rig& r) { r.AddText(QStringLiteral("文本1"), lines); },
         [&](Rig& r) { r.AddCaption(QStringLiteral("字幕1"), line); }, QStringLiteral("文本1"),
         QStringLiteral("字幕1"), 2729, lower},
        {"a table beside a text",
         [&](Rig& r) { r.AddText(QStringLiteral("文本1"), lines); },
         [&](Rig& r) { r.AddTable(QStringLiteral("表格1")); }, QStringLiteral("文本1"), QStringLiteral("表格1"),
         2728, narrower},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig maker(256, 128);
        c.addOther(maker);
        c.addCurrent(maker);
        ASSERT_EQ(maker.area->CurrentItemName, c.current);
        const QString path = maker.Save();
        const std::int64_t before = CostOf(ProjectModel::AreaCostOf(*maker.area));
        const int otherPages = PageCount(*maker.area, c.other);
        ASSERT_GT(otherPages, 0);
        ASSERT_GT(PageCount(*maker.area, c.current), 0);
        // The same edit on the project opened whole: what the area comes back with,
        // and its cost.
        Rig whole;
        ASSERT_TRUE(whole.view->OpenProjectFrom(path));
        whole.area = OnlyArea(whole);
        ASSERT_NE(whole.area, nullptr);
        whole.Send(c.code, c.edit);
        const std::int64_t after = CostOf(ProjectModel::AreaCostOf(*whole.area));
        ASSERT_LT(after, before);
        const std::vector<QImage> made = PageImages(*whole.area, c.current);
        const std::vector<QImage> kept = PageImages(*whole.area, c.other);

        const test::ProjectBudgetScope budget(after);
        Rig rig;
        ASSERT_TRUE(rig.view->OpenProjectFrom(path));
        rig.area = OnlyArea(rig);
        ASSERT_NE(rig.area, nullptr);
        ASSERT_TRUE(rig.area->CostLeftOut);
        {
            const CountedDecoderScope counting;
            rig.Send(c.code, c.edit);
            EXPECT_EQ(storedDecodes, otherPages);
        }
        rig.area = OnlyArea(rig);
        ASSERT_FALSE(rig.area->CostLeftOut);
        EXPECT_EQ(QSize(rig.area->Width, rig.area->Height), QSize(whole.area->Width, whole.area->Height));
        EXPECT_TRUE(PageImages(*rig.area, c.current) == made);
        EXPECT_TRUE(PageImages(*rig.area, c.other) == kept);
        // Saved whole: what the same edit on the area opened whole saves, to the same
        // path (the file names itself).
        const QString saved = QDir(rig.folder.path()).filePath(QStringLiteral("saved.ZQ"));
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        const QByteArray fromBack = ReadAll(saved);
        ASSERT_TRUE(whole.view->SaveProjectTo(saved));
        EXPECT_TRUE(fromBack == ReadAll(saved));
    }
}

// A size change is made once, on the candidate by other work: the area takes its
// pages and is not made again on the window's thread, so its pane is loaded once,
// and shows the pages the candidate drew.
TEST(LeftOutReturn, ASizeChangeIsMadeOnceOnItsCandidate)
{
    struct Case {
        const char* what;
        int code;
        std::function<void(CPhotoCrol&)> edit;
        QSize size;
    };
    const Case cases[] = {
        {"width", 2728, [](CPhotoCrol& a) { a.Width = 192; }, QSize(192, 128)},
        {"height", 2729, [](CPhotoCrol& a) { a.Height = 64; }, QSize(256, 64)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(256, 128);
        rig.AddText(QStringLiteral("文本1"), {QStringLiteral("one two three"), QStringLiteral("four five six")});
        const int reselects = rig.frame.Reselects;
        rig.Send(c.code, c.edit);
        EXPECT_EQ(rig.frame.Reselects - reselects, 1);
        EXPECT_EQ(QSize(rig.area->Width, rig.area->Height), c.size);
        const auto pages = rig.area->TextItems[0]->Pages.Get();
        ASSERT_FALSE(pages->empty());
        for (const PINGDATA& page : *pages) {
            ASSERT_NE(page.PageBitmap, nullptr);
            EXPECT_EQ(QSize(page.PageBitmap->Width(), page.PageBitmap->Height()), c.size);
        }
    }
}

// Cancel is pressed once `cancelWhen` holds.
struct CancellingProgress : OpenProgress {
    std::function<bool()> cancelWhen;
    void Begin(const QString&) override {}
    bool Report(int) override { return Going(); }
    bool Wait(int) override { return Going(); }
    void End() override {}
    bool Going() const { return !(cancelWhen && cancelWhen()); }
};

// A second area, left out, that an edit of the first lets fit again comes back though
// Cancel is pressed while it is made: the count decided so. Its pages are drawn from
// their stored images by other work all the same, none on the window's thread.
TEST(LeftOutReturn, ACancelledComingBackIsDrawnByOtherWorkAllTheSame)
{
    const QStringList lines = {QStringLiteral("one two three"), QStringLiteral("four five six"),
                               QStringLiteral("seven eight"), QStringLiteral("nine ten")};
    Rig rig(256, 128);
    CPhotoCrol* first = rig.area;
    // One short line: a page at either height, so the lower one costs less.
    rig.AddText(QStringLiteral("文本1"), {QStringLiteral("one two")});
    auto* second = dynamic_cast<CPhotoCrol*>(rig.view->AddAreaOfKind(KindPhoto));
    ASSERT_NE(second, nullptr);
    rig.area = second;
    rig.Send(2728, [](CPhotoCrol& a) { a.Width = 256; });
    rig.Send(2729, [](CPhotoCrol& a) { a.Height = 128; });
    rig.AddText(QStringLiteral("文本2"), lines);
    const int pages = PageCount(*second, QStringLiteral("文本2"));
    ASSERT_GT(pages, 0);

    // Past the budget by a byte, the second is left out by the first's next edit.
    const test::ProjectBudgetScope budget(CostOf(ProjectModel::AreaCostOf(*first)) +
                                          CostOf(ProjectModel::AreaCostOf(*second)) - 1);
    rig.area = first;
    rig.Send(2725, [](CPhotoCrol& a) { a.Name = QStringLiteral("renamed"); });
    ASSERT_FALSE(first->CostLeftOut);
    ASSERT_TRUE(second->CostLeftOut);

    CancellingProgress progress;
    const test::BusyScope busy(&progress);
    const QString comesBack = UiTexts().Format(msg::ChangingArea, {second->Name});
    test::WorkGate gate([&](const QString& what) { return what == comesBack; });
    // Cancel once the second's making is held; the work is let go by the next pass
    // of the window's events after that.
    bool letting = false;
    progress.cancelWhen = [&] {
        if (gate.Waiting() == 0)
            return false;
        if (!letting) {
            letting = true;
            QTimer::singleShot(0, [&] { gate.Let(); });
        }
        return true;
    };
    {
        const CountedDecoderScope counting;
        rig.Send(2729, [](CPhotoCrol& a) { a.Height = 64; });
        EXPECT_TRUE(letting);
        EXPECT_EQ(gate.Arrived(), 1);
        EXPECT_EQ(storedDecodesHere, 0);
        EXPECT_EQ(storedDecodes, pages);
    }
    EXPECT_EQ(first->Height, 64);
    EXPECT_FALSE(second->CostLeftOut);
    const std::vector<QImage> drawn = PageImages(*second, QStringLiteral("文本2"));
    EXPECT_EQ(int(drawn.size()), pages);
    for (const QImage& page : drawn)
        EXPECT_FALSE(page.isNull());
}

// Pages of the process's memory from `at` for `size` bytes that are in memory now.
int PagesInMemory(const char* at, qint64 size)
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uintptr_t first = std::uintptr_t(at) / std::uintptr_t(pageSize);
    const std::uintptr_t last = (std::uintptr_t(at) + std::uintptr_t(size) - 1) / std::uintptr_t(pageSize);
    const int fd = ::open("/proc/self/pagemap", O_RDONLY);
    if (fd < 0) {
        ADD_FAILURE() << "no page map";
        return -1;
    }
    int present = 0;
    for (std::uintptr_t page = first; page <= last; ++page) {
        std::uint64_t entry = 0;
        if (::pread(fd, &entry, sizeof entry, off_t(page * sizeof entry)) != off_t(sizeof entry)) {
            ADD_FAILURE() << "page map not read";
            break;
        }
        present += int(entry >> 63);
    }
    ::close(fd);
    return present;
}

// A large page image an open set aside (mapped from the item folder) is read once to
// draw its page, then goes from memory though the record it was copied from still
// holds it; read again, it is the same bytes.
TEST(LeftOutReturn, AMappedImageGoesFromMemoryOnceItsPageIsDrawn)
{
    const int w = 1024;
    const int h = 512; // a 24-bit image of 1.5 MiB: set aside at the open
    Rig maker(w, h);
    maker.view->LedParameters.LedWidth = w;
    maker.view->LedParameters.LedHeight = h;
    maker.AddText(QStringLiteral("文本1"), {QStringLiteral("one two three")});
    const QString path = maker.Save();
    const test::ProjectBudgetScope budget(CostOf(ProjectModel::AreaCostOf(*maker.area)) - 1);

    Rig rig;
    rig.view->LedParameters.LedWidth = w;
    rig.view->LedParameters.LedHeight = h;
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    CPhotoCrol* area = OnlyArea(rig);
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(area->CostLeftOut);
    ASSERT_EQ(area->TextItems.size(), 1u);
    const auto list = area->TextItems[0]->Pages.Get();
    ASSERT_FALSE(list->empty());
    const PINGDATA held = list->front();
    ASSERT_EQ(held.PageBitmap, nullptr);
    ASSERT_NE(held.StoredImage, nullptr);
    const QByteArray& image = *held.StoredImage;
    ASSERT_GE(image.size(), qsizetype(1) << 20);
    // Read whole first: every page of it in memory.
    const QByteArray copy(image.constData(), image.size());
    const int pages = PagesInMemory(image.constData(), image.size());
    ASSERT_GT(pages, 256);

    PINGDATA drawn = held;
    ASSERT_TRUE(DrawStoredPage(drawn));
    ASSERT_NE(drawn.PageBitmap, nullptr);
    EXPECT_EQ(drawn.StoredImage, nullptr);
    EXPECT_EQ(held.StoredImage.use_count(), 2); // the record's list and `held`
    // At most the last page, which the image shares with nothing but is not whole.
    EXPECT_LE(PagesInMemory(image.constData(), image.size()), 1);
    EXPECT_TRUE(image == copy);
}

} // namespace
} // namespace korva
