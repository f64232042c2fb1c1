// A picture-text item is a record: the source it keeps, its settings and its pages.
// It costs the same while edited and once its project is opened; an edit of it is
// judged whole before the area takes any of it, with one message when refused; a
// reopened item draws from what it keeps; an area left out saves what it read.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QBuffer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "compiler/compilecarddata.h"
#include "platform/archive.h"
#include "platform/costbudget.h"
#include "shell/projectset.h"
#include "support/budgetscope.h"
#include "texts/costtexts.h"

#include "../compiler/cardtestkit.h"
#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

CPhotoCrol* OpenedPhotoArea(const Rig& rig)
{
    return dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
}

std::int64_t PhotoAreaCost(const CPhotoCrol& area)
{
    return CostOf(ProjectModel::AreaCostOf(area));
}

QByteArray PhotoRecordBytes(CPhotoCrol& area)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    area.Serialize(ar);
    ar.Close();
    return buffer.data();
}

std::vector<std::uint8_t> PhotoCard(Rig& rig)
{
    CompileServices services;
    services.confirmSchedule = [](CProjectSet& s) {
        s.ClockDate = OleDateTime(2026, 1, 2, 0, 0, 0);
        s.ClockTime = OleDateTime(1899, 12, 30, 3, 4, 5);
        return true;
    };
    const QString path = QDir(rig.folder.path()).filePath(QStringLiteral("KORVAD.BIN"));
    EXPECT_TRUE(CompileCardData(*rig.view, path, services));
    const QByteArray bytes = ReadAll(path);
    return {bytes.begin(), bytes.end()};
}

QStringList PhotoWords(int n)
{
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << QStringLiteral("word%1 WWW").arg(i);
    return words;
}

// The editor's sequence for a new rich-text item: it starts on an empty file (the
// add), sends its change, then its close. The messages each code brought.
std::vector<int> EditorSequence(Rig& rig, bool caption, const QString& name, const QStringList& text,
                                std::vector<QByteArray>* records = nullptr)
{
    const QString path = ItemFilePath(name, QStringLiteral(".rtf"));
    WriteFile(path, Rtf({}));
    const auto named = [&](CPhotoCrol& c) {
        c.CurrentItemName = name;
        c.FilePath = path;
    };
    std::vector<int> said;
    const auto send = [&](int code) {
        if (records)
            records->push_back(PhotoRecordBytes(*rig.area));
        const std::size_t before = rig.dialogs.shown.size();
        rig.Send(code, named);
        said.push_back(int(rig.dialogs.shown.size() - before));
    };
    send(caption ? 2795 : 2735);
    WriteFile(path, Rtf(text));
    send(caption ? 2797 : 2737);
    send(caption ? 2799 : 2739);
    if (records)
        records->push_back(PhotoRecordBytes(*rig.area));
    return said;
}

// Every kind of item, as the pane adds it, costs what the opened project counts; a
// picture included, whose file the item does not keep: it keeps its page's image,
// as the project file does.
TEST(PhotoCost, EveryItemCostsTheSameEditedAndOpened)
{
    struct Case {
        const char* what;
        int width, height;
        std::function<void(Rig&)> add;
    };
    const Case cases[] = {
        {"caption", 64, 32, [](Rig& r) { r.AddCaption(QStringLiteral("字幕1"), PhotoWords(6)); }},
        {"text", 64, 32, [](Rig& r) { r.AddText(QStringLiteral("文本1"), PhotoWords(6)); }},
        {"table", 80, 48, [](Rig& r) { r.AddTable(QStringLiteral("表格1")); }},
        {"small picture, large area", 512, 256, [](Rig& r) { r.AddPicture(QStringLiteral("图像1"), LedRed); }},
        {"large picture, small area", 64, 32,
         [](Rig& r) {
             const QString path = WritePicture(QDir(r.folder.path()).filePath(QStringLiteral("big.bmp")), LedGreen,
                                               1024, 512);
             r.Send(2755, [&](CPhotoCrol& c) {
                 c.CurrentItemName = QStringLiteral("图像1");
                 c.FilePath = path;
             });
         }},
        {"picture, then the area larger", 64, 32,
         [](Rig& r) {
             r.AddPicture(QStringLiteral("图像1"), LedRed);
             r.Send(2728, [](CPhotoCrol& c) { c.Width = 200; });
             r.Send(2729, [](CPhotoCrol& c) { c.Height = 100; });
         }},
        {"every kind", 96, 48,
         [](Rig& r) {
             r.AddCaption(QStringLiteral("字幕1"), PhotoWords(3));
             r.AddText(QStringLiteral("文本1"), PhotoWords(3));
             r.AddPicture(QStringLiteral("图像1"), LedRed);
             r.AddTable(QStringLiteral("表格1"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.width, c.height);
        c.add(rig);
        ASSERT_FALSE(rig.area->PlayOrder.isEmpty());
        const std::int64_t edited = PhotoAreaCost(*rig.area);
        const QString path = rig.Save();

        // Opened where exactly that much is left: whole, at that cost.
        const test::ProjectBudgetScope budget(rig.view->ProjectCost());
        Rig other;
        ASSERT_TRUE(other.view->OpenProjectFrom(path));
        const CPhotoCrol* opened = OpenedPhotoArea(other);
        ASSERT_NE(opened, nullptr);
        EXPECT_FALSE(opened->CostLeftOut);
        EXPECT_EQ(PhotoAreaCost(*opened), edited);
        EXPECT_EQ(other.view->ProjectCost(), rig.view->ProjectCost());
    }
}

// An edit of an item is one candidate: refused at whatever step passes the budget, it
// leaves the area as it was, with one message, and the item never keeps pages without
// the bytes they were drawn from (the editor's close after a refused change brings
// nothing new).
TEST(PhotoCost, AnItemRefusedAtAnyStepLeavesTheAreaAsItWas)
{
    // What a caption of many words costs beside a short text, to set budgets by.
    std::int64_t withLong = 0;
    {
        Rig probe(64, 32);
        probe.AddText(QStringLiteral("文本1"), PhotoWords(3));
        EditorSequence(probe, true, QStringLiteral("字幕1"), PhotoWords(40));
        withLong = probe.view->ProjectCost();
    }
    struct Case {
        const char* what;
        std::int64_t slack; // budget: the cost before the step and this much (< 0: withLong + slack)
        std::function<std::vector<int>(Rig&, std::vector<QByteArray>&)> step;
        int refusedAt; // index of the record that must stay (the one before the refused code)
    };
    const Case cases[] = {
        {"the caption editor's change past the budget", PictureBytes(64, 32) * 2 + 4096,
         [](Rig& r, std::vector<QByteArray>& records) {
             return EditorSequence(r, true, QStringLiteral("字幕1"), PhotoWords(40), &records);
         },
         1},
        {"the change's pages fit, its bytes not", -1,
         [](Rig& r, std::vector<QByteArray>& records) {
             return EditorSequence(r, true, QStringLiteral("字幕1"), PhotoWords(40), &records);
         },
         1},
        {"the text editor's change past the budget", PictureBytes(64, 32) + 4096,
         [](Rig& r, std::vector<QByteArray>& records) {
             return EditorSequence(r, false, QStringLiteral("文本2"), PhotoWords(40), &records);
         },
         1},
        {"the add itself past the budget", 1,
         [](Rig& r, std::vector<QByteArray>& records) {
             return EditorSequence(r, true, QStringLiteral("字幕1"), PhotoWords(40), &records);
         },
         0},
        {"a picture whose page fits and whose image not", PictureBytes(64, 32) + 16,
         [](Rig& r, std::vector<QByteArray>& records) {
             records.push_back(PhotoRecordBytes(*r.area));
             const std::size_t before = r.dialogs.shown.size();
             r.AddPicture(QStringLiteral("图像1"), LedRed);
             records.push_back(PhotoRecordBytes(*r.area));
             return std::vector<int>{int(r.dialogs.shown.size() - before)};
         },
         0},
        {"a table", 1,
         [](Rig& r, std::vector<QByteArray>& records) {
             records.push_back(PhotoRecordBytes(*r.area));
             const std::size_t before = r.dialogs.shown.size();
             r.AddTable(QStringLiteral("表格1"));
             records.push_back(PhotoRecordBytes(*r.area));
             return std::vector<int>{int(r.dialogs.shown.size() - before)};
         },
         0},
        {"a spacing that makes more pages", 1,
         [](Rig& r, std::vector<QByteArray>& records) {
             records.push_back(PhotoRecordBytes(*r.area));
             const std::size_t before = r.dialogs.shown.size();
             r.Send(2822, [](CPhotoCrol& c) { c.CharSpacing = 20; });
             records.push_back(PhotoRecordBytes(*r.area));
             return std::vector<int>{int(r.dialogs.shown.size() - before)};
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(64, 32);
        rig.AddText(QStringLiteral("文本1"), PhotoWords(3));
        const std::int64_t budget = c.slack >= 0 ? rig.view->ProjectCost() + c.slack : withLong + c.slack;
        const test::ProjectBudgetScope scope(budget);
        std::vector<QByteArray> records;
        const std::vector<int> said = c.step(rig, records);
        int messages = 0;
        for (int n : said)
            messages += n;
        EXPECT_EQ(messages, 1);
        ASSERT_FALSE(rig.dialogs.shown.empty());
        EXPECT_EQ(rig.dialogs.shown.back().text, ProjectTooLargeMessage(rig.area->Name));
        // From the refused code on, the area is what it was before it.
        for (std::size_t k = std::size_t(c.refusedAt) + 1; k < records.size(); ++k)
            EXPECT_EQ(records[k], records[std::size_t(c.refusedAt)]) << "record " << k;
        EXPECT_LE(rig.view->ProjectCost(), budget);
        // Every rich-text item keeps the bytes its text was read from.
        for (const auto& item : rig.area->CaptionItems) {
            CRtfReader reader;
            reader.ParseBytes(item->FileBytes, nullptr);
            EXPECT_EQ(reader.Doc.RunCount(), item->Reader.Doc.RunCount());
        }
    }
}

// A reopened item draws the same card after a render setting set to its own value, or
// a re-read of its file: from the bytes it keeps, and when a project an older build
// saved holds none and the file is gone, from its own text, never from nothing.
TEST(PhotoCost, AReopenedItemDrawsTheSameCardAfterASettingSetToItsOwnValue)
{
    for (const bool caption : {true, false}) {
        for (const bool bytesKept : {true, false}) {
            for (const int code : {2743, 2744, 2822, caption ? 2797 : 2737}) {
                SCOPED_TRACE(testing::Message() << (caption ? "caption" : "text") << (bytesKept ? "" : " without bytes")
                                                << " code " << code);
                const QString name = caption ? QStringLiteral("字幕1") : QStringLiteral("文本1");
                Rig rig(96, 32);
                if (caption)
                    rig.AddCaption(name, PhotoWords(12));
                else
                    rig.AddText(name, PhotoWords(12));
                if (!bytesKept) {
                    for (auto& item : rig.area->CaptionItems)
                        item->FileBytes.clear(), item->FileSize = 0;
                    for (auto& item : rig.area->TextItems)
                        item->FileBytes.clear(), item->FileSize = 0;
                }
                const QString path = rig.Save();
                QFile::remove(ItemFilePath(name, QStringLiteral(".rtf")));

                Rig other;
                ASSERT_TRUE(other.view->OpenProjectFrom(path));
                other.area = OpenedPhotoArea(other);
                ASSERT_NE(other.area, nullptr);
                const std::vector<std::uint8_t> before = PhotoCard(other);
                ASSERT_GT(std::count_if(before.begin(), before.end(), [](std::uint8_t b) { return b != 0; }), 100);
                other.Send(code, [&](CPhotoCrol& c) { c.CurrentItemName = name; });
                EXPECT_EQ(PhotoCard(other), before);
            }
        }
    }
}

void PhotoLeftOutSavesWhatItRead(QSize size);

// Files of the item folder this process maps (the page images an open keeps there).
std::size_t PhotoMappedPages()
{
    const std::string folder = ItemFolder().toStdString() + '/';
    std::ifstream maps("/proc/self/maps");
    std::size_t n = 0;
    for (std::string line; std::getline(maps, line);)
        n += line.find(folder) != std::string::npos;
    return n;
}

// An area an open leaves out holds its record as read, and a save writes that record
// back byte for byte, a picture item's file size field included; pages of a megabyte
// and more, which wait in the item folder, too. Opened where it fits, the same file
// shows what the editor showed.
TEST(PhotoCost, AnAreaLeftOutSavesWhatItRead)
{
    for (const QSize size : {QSize(64, 32), QSize(720, 500)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        PhotoLeftOutSavesWhatItRead(size);
    }
}

void PhotoLeftOutSavesWhatItRead(QSize size)
{
    Rig rig(size.width(), size.height());
    rig.AddCaption(QStringLiteral("字幕1"), PhotoWords(4));
    rig.AddText(QStringLiteral("文本1"), PhotoWords(4));
    rig.AddPicture(QStringLiteral("图像1"), LedRed);
    rig.AddTable(QStringLiteral("表格1"));
    ASSERT_NE(rig.area->PictureItems[0]->FileSize, std::int32_t(rig.area->PictureItems[0]->FileBytes.size()));
    const QString path = rig.Save(QStringLiteral("whole.ZQ"));

    const test::ProjectBudgetScope budget(1);
    Rig other;
    ASSERT_TRUE(other.view->OpenProjectFrom(path));
    CPhotoCrol* opened = OpenedPhotoArea(other);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->CostLeftOut);
    // Pages of a megabyte and more wait in the item folder, mapped, not in memory.
    const std::size_t large = size.width() * size.height() * 3 >= (1 << 20) ? opened->CaptionItems[0]->Pages.Count() +
                                                                                 opened->CaptionItems[0]->ScrollPages.Count() +
                                                                                 opened->TextItems[0]->Pages.Count() + 1
                                                                           : 0;
    EXPECT_GE(PhotoMappedPages(), large);
    // Its pane's echo changes nothing.
    other.area = opened;
    other.Send(2814, [&](CPhotoCrol& c) { c.CurrentItemName = opened->CurrentItemName; });
    const QByteArray read = ReadAll(path);
    ASSERT_TRUE(other.view->SaveProjectTo(path));
    const QByteArray written = ReadAll(path);
    qsizetype first = 0;
    while (first < std::min(read.size(), written.size()) && read[first] == written[first])
        ++first;
    EXPECT_EQ(written.size(), read.size());
    EXPECT_EQ(first, std::min(read.size(), written.size())) << read.mid(first - 16, 48).toHex().toStdString() << "\n"
                                                            << written.mid(first - 16, 48).toHex().toStdString();

    const test::ProjectBudgetScope full(CostBudget::ProjectBytes);
    Rig whole;
    ASSERT_TRUE(whole.view->OpenProjectFrom(path));
    whole.area = OpenedPhotoArea(whole);
    ASSERT_NE(whole.area, nullptr);
    EXPECT_FALSE(whole.area->CostLeftOut);
    for (const QString& name : rig.area->PlayOrder) {
        rig.Select(name);
        whole.Select(name);
        EXPECT_TRUE(SameImage(rig.Shown(), whole.Shown())) << name.toStdString();
    }
    // The picture drawn again at another size from the image it viewed there.
    for (Rig* r : {&rig, &whole}) {
        r->Select(QStringLiteral("图像1"));
        r->Send(2728, [](CPhotoCrol& c) { c.Width = 100; });
    }
    EXPECT_TRUE(SameImage(rig.Shown(), whole.Shown()));
}

// A picture item keeps its page's image, not its file: a file far past the budget is
// taken when the page and its image fit, and costs them alone.
TEST(PhotoCost, APictureKeepsItsPageImageNotItsFile)
{
    const test::ProjectBudgetScope budget(std::int64_t(256) << 10);
    Rig rig(72, 16);
    const QString picture = WritePicture(QDir(rig.folder.path()).filePath(QStringLiteral("big.bmp")), LedRed, 512, 512);
    ASSERT_GT(QFileInfo(picture).size(), ProjectModel::ProjectBudgetBytes);
    rig.dialogs.shown.clear();
    rig.Send(2755, [&](CPhotoCrol& c) {
        c.CurrentItemName = QStringLiteral("图像1");
        c.FilePath = picture;
    });
    ASSERT_EQ(rig.area->PictureItems.size(), 1u);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    const CPhotopicCrol& item = *rig.area->PictureItems[0];
    ASSERT_TRUE(item.PageRecord().PageBitmap);
    EXPECT_EQ(item.FileBytes, PageImage(*item.PageRecord().PageBitmap));
    EXPECT_EQ(item.FileSize, QFileInfo(picture).size());
    EXPECT_EQ(PhotoAreaCost(*rig.area), PageImageBytes(QSize(72, 16)) + PictureBytes(72, 16));
}

} // namespace
} // namespace korva

namespace korva {
namespace {

// An open over an open project lets that project's pages go to their stored images
// while the file is read; a file that fails to open gives the project back drawn as
// it was, saving the same bytes.
TEST(PhotoCost, AFailedOpenGivesBackTheProjectAsItWasDrawn)
{
    Rig rig(96, 48);
    rig.AddCaption(QStringLiteral("字幕1"), PhotoWords(6));
    rig.AddText(QStringLiteral("文本1"), PhotoWords(6));
    rig.AddPicture(QStringLiteral("图像1"), LedRed);
    rig.AddTable(QStringLiteral("表格1"));
    const QString own = rig.Save(QStringLiteral("own.ZQ"));
    const QByteArray before = ReadAll(own);
    std::vector<Bitmap> shown;
    for (const QString& name : rig.area->PlayOrder) {
        rig.Select(name);
        shown.push_back(rig.Shown());
    }
    // A file whose records end early.
    const QString damaged = QDir(rig.folder.path()).filePath(QStringLiteral("damaged.ZQ"));
    WriteFile(damaged, before.left(before.size() / 2));
    EXPECT_FALSE(rig.view->OpenProjectFrom(damaged));
    rig.area = OpenedPhotoArea(rig);
    ASSERT_NE(rig.area, nullptr);
    std::size_t k = 0;
    for (const QString& name : rig.area->PlayOrder) {
        rig.Select(name);
        EXPECT_TRUE(SameImage(rig.Shown(), shown.at(k++))) << name.toStdString();
    }
    ASSERT_TRUE(rig.view->SaveProjectTo(own));
    EXPECT_EQ(ReadAll(own), before);
}

} // namespace
} // namespace korva
