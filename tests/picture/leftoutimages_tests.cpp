// The stored page images of an area an open leaves out wait in the private item folder,
// small ones too: the area holds its records, not its pixels. A save writes them as
// read, and the area brought back draws them.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "content/picture/itempages.h"
#include "support/budgetscope.h"

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

// The file a mapping of this process at that address is of ("" for memory of its own).
std::string MappedFileAt(const void* at)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, path;
        unsigned long inode = 0;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        const std::size_t dash = range.find('-');
        const std::uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
        const std::uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (address >= start && address < end)
            return inode != 0 ? path : std::string();
    }
    return {};
}

// Bytes of the mapping at that address now in this process's memory (-1: none there).
long ResidentKiBOfMappingAt(const void* at)
{
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        const std::size_t dash = line.find('-');
        const std::size_t space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            const std::uintptr_t start = std::stoull(line.substr(0, dash), nullptr, 16);
            const std::uintptr_t end = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
            inside = address >= start && address < end;
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}

// Whether the bytes are read from a file of the item folder.
bool InItemFolder(const QByteArray& bytes)
{
    return MappedFileAt(bytes.constData()).rfind(ItemFolder().toStdString() + '/', 0) == 0;
}

// Every stored image the area's items hold, each with what it is of.
std::vector<std::pair<std::string, std::shared_ptr<const QByteArray>>> StoredImagesOf(const CPhotoCrol& area)
{
    std::vector<std::pair<std::string, std::shared_ptr<const QByteArray>>> images;
    for (const auto& item : area.PictureItems)
        for (const PINGDATA& page : *item->Page.Get())
            images.emplace_back(item->ItemName.toStdString(), page.StoredImage);
    for (const auto& item : area.TextItems) {
        int n = 0;
        for (const PINGDATA& page : *item->Pages.Get())
            images.emplace_back(item->ItemName.toStdString() + " page " + std::to_string(++n), page.StoredImage);
    }
    return images;
}

struct PageSizeCase {
    const char* what;
    QSize page;
};

// Two areas alike, of pictures and a text of several pages; the budget holds the first
// alone.
void LeftOutAreaHoldsItsRecords(const PageSizeCase& c)
{
    Rig maker(c.page.width(), c.page.height());
    maker.view->LedParameters.LedWidth = 2 * c.page.width();
    maker.view->LedParameters.LedHeight = c.page.height();
    maker.view->WindowSize = QSize(2 * c.page.width() + 64, c.page.height() + 64);
    const auto fill = [&maker](int area) {
        maker.AddPicture(QStringLiteral("图像%1").arg(2 * area + 1), LedRed);
        maker.AddPicture(QStringLiteral("图像%1").arg(2 * area + 2), LedGreen);
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("line %1").arg(i);
        maker.AddText(QStringLiteral("文本%1").arg(area + 1), lines, 96);
    };
    fill(0);
    const std::int64_t one = maker.view->ProjectCost();
    auto* second = dynamic_cast<CPhotoCrol*>(maker.view->AddAreaOfKind(KindPhoto));
    ASSERT_NE(second, nullptr);
    second->Width = c.page.width();
    second->Height = c.page.height();
    maker.area = second;
    fill(1);
    ASSERT_GT(second->TextItems[0]->Pages.Count(), 1u);
    const std::int64_t both = maker.view->ProjectCost();
    ASSERT_GT(both - one, one / 2);
    const QString path = maker.Save(QStringLiteral("two.ZQ"));
    const QByteArray file = ReadAll(path);

    Rig rig;
    rig.view->LedParameters.LedWidth = maker.view->LedParameters.LedWidth;
    rig.view->LedParameters.LedHeight = maker.view->LedParameters.LedHeight;
    rig.view->WindowSize = maker.view->WindowSize;
    {
        const test::ProjectBudgetScope budget(one + (both - one) / 2);
        ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    }
    ASSERT_EQ(rig.view->AreaSlot(KindPhoto).Size(), 2);
    auto& kept = static_cast<CPhotoCrol&>(*rig.view->AreaSlot(KindPhoto).At(0));
    auto& out = static_cast<CPhotoCrol&>(*rig.view->AreaSlot(KindPhoto).At(1));
    ASSERT_FALSE(kept.CostLeftOut);
    ASSERT_TRUE(out.CostLeftOut);
    const auto images = StoredImagesOf(out);
    ASSERT_EQ(images.size(), 2 + second->TextItems[0]->Pages.Count());
    for (const auto& [what, image] : images) {
        SCOPED_TRACE(what);
        ASSERT_NE(image, nullptr);
        EXPECT_GE(image->size(), c.page.width() * c.page.height() * 3);
        EXPECT_TRUE(InItemFolder(*image)) << MappedFileAt(image->constData());
        // An image in a file of its own, not yet drawn, holds no memory: the open's
        // look at its header leaves none of it behind.
        if (image->size() >= (1 << 20)) {
            EXPECT_EQ(ResidentKiBOfMappingAt(image->constData()), 0);
        }
    }
    // The image a picture item draws later sizes from is the page's, where it is.
    for (const auto& item : out.PictureItems)
        EXPECT_TRUE(InItemFolder(item->FileBytes)) << item->ItemName.toStdString();

    // Saved, the file is the one read, byte for byte.
    ASSERT_TRUE(rig.view->SaveProjectTo(path));
    const QByteArray written = ReadAll(path);
    qsizetype first = 0;
    while (first < std::min(written.size(), file.size()) && written[first] == file[first])
        ++first;
    EXPECT_EQ(written.size(), file.size());
    EXPECT_EQ(first, std::min(written.size(), file.size()))
        << file.mid(first - 16, 48).toHex().toStdString() << "\n" << written.mid(first - 16, 48).toHex().toStdString();

    // Room made, the area comes back at an edit and shows what the editor showed.
    const test::ProjectBudgetScope full(CostBudget::ProjectBytes);
    rig.area = &out;
    rig.Send(2725, [](CPhotoCrol& a) { a.Name = QStringLiteral("back"); });
    ASSERT_FALSE(out.CostLeftOut);
    for (const QString& name : {QStringLiteral("图像3"), QStringLiteral("图像4"), QStringLiteral("文本2")}) {
        SCOPED_TRACE(name.toStdString());
        maker.Select(name);
        rig.Select(name);
        EXPECT_TRUE(SameImage(maker.Shown(), rig.Shown()));
        EXPECT_FALSE(AllBlack(rig.Shown()));
    }
}

// The pages of the area that fits are drawn at the open from images beside those of the
// area left out: each image goes from memory as its page is drawn, though the others
// stay where they wait.
TEST(LeftOutImages, AnImageGoesFromMemoryOnceItsPageIsDrawn)
{
    Rig maker(256, 128);
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    maker.AddText(QStringLiteral("文本1"), lines, 96);
    const std::int64_t one = maker.view->ProjectCost();
    auto* second = dynamic_cast<CPhotoCrol*>(maker.view->AddAreaOfKind(KindPhoto));
    ASSERT_NE(second, nullptr);
    second->Width = 256;
    second->Height = 128;
    maker.area = second;
    maker.AddText(QStringLiteral("文本2"), lines, 96);
    const std::size_t pages = second->TextItems[0]->Pages.Count();
    ASSERT_GE(pages, 10u);
    const std::int64_t both = maker.view->ProjectCost();
    const QString path = maker.Save(QStringLiteral("two.ZQ"));

    Rig rig;
    {
        const test::ProjectBudgetScope budget(one + (both - one) / 2);
        ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    }
    auto& kept = static_cast<CPhotoCrol&>(*rig.view->AreaSlot(KindPhoto).At(0));
    auto& out = static_cast<CPhotoCrol&>(*rig.view->AreaSlot(KindPhoto).At(1));
    ASSERT_FALSE(kept.CostLeftOut);
    ASSERT_TRUE(out.CostLeftOut);
    for (const PINGDATA& page : *kept.TextItems[0]->Pages.Get())
        ASSERT_NE(page.PageBitmap, nullptr);
    const auto waiting = out.TextItems[0]->Pages.Get();
    ASSERT_EQ(waiting->size(), pages);
    const QByteArray& image = *waiting->front().StoredImage;
    ASSERT_TRUE(InItemFolder(image));
    // The drawn pages' images, some 96 KiB each, are not held; at most a few pages of
    // memory about each are.
    const long resident = ResidentKiBOfMappingAt(image.constData());
    EXPECT_GE(resident, 0);
    EXPECT_LT(resident, long(image.size() / 1024));
}

TEST(LeftOutImages, AnAreaLeftOutHoldsItsRecordsNotItsPixels)
{
    const PageSizeCase cases[] = {
        {"small pages", QSize(256, 128)},
        {"pages just under a megabyte", QSize(590, 590)},
        {"pages of a megabyte and more", QSize(600, 600)},
    };
    for (const PageSizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        LeftOutAreaHoldsItsRecords(c);
    }
}

} // namespace
} // namespace korva
