// An open over an open project: while the file is read, the open project's pages wait
// in the private item folder, not in memory; an open that fails or is cancelled gives
// the project back whole, pages, unsaved edits and all.
#include <atomic>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <utility>

#include <sys/resource.h>

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include "content/picture/itempages.h"
#include "platform/archive.h"
#include "platform/ownedbuffer.h"
#include "shell/openprogress.h"
#include "support/workgate.h"

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;
using OpenStage = ProjectModel::OpenStage;

// Every page list of the area's items, in one order.
std::vector<const PublishedPages*> PageListsOf(const CPhotoCrol& area)
{
    std::vector<const PublishedPages*> lists;
    for (const auto& item : area.CaptionItems) {
        lists.push_back(&item->Pages);
        lists.push_back(&item->ScrollPages);
    }
    for (const auto& item : area.TextItems)
        lists.push_back(&item->Pages);
    return lists;
}

// The pages as drawn; a page not drawn gives a null image.
std::vector<QImage> DrawnPagesOf(const CPhotoCrol& area)
{
    std::vector<QImage> drawn;
    for (const PublishedPages* list : PageListsOf(area))
        for (const PINGDATA& page : *list->Get())
            drawn.push_back(page.PageBitmap ? page.PageBitmap->Image().convertToFormat(QImage::Format_RGB32)
                                            : QImage());
    return drawn;
}

std::int64_t BytesInMemory(const CPhotoCrol& area)
{
    std::int64_t bytes = 0;
    for (const PublishedPages* list : PageListsOf(area))
        bytes += PageBytesInMemory(*list->Get());
    return bytes;
}

// The project's file as a save would write it, without saving it.
QByteArray StoredBytes(CKORVAView& view)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        Archive ar(&buffer, Archive::Mode::Store);
        view.StoreProject(ar);
        ar.Close();
    }
    return buffer.data();
}

// Writes past `bytes` of a file fail for the scope's life, as in a full folder.
class ItemWritesCapped {
public:
    explicit ItemWritesCapped(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~ItemWritesCapped()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }
    ItemWritesCapped(const ItemWritesCapped&) = delete;
    ItemWritesCapped& operator=(const ItemWritesCapped&) = delete;
    bool Set() const { return set_; }

private:
    rlimit before_{};
    void (*handler_)(int) = SIG_DFL;
    bool set_ = false;
};

// A picture-text area of 1024 x 128 (a page image of 384 KiB) with a caption and a
// text item, their pages drawn, never saved; and another project's file to open over it.
struct OpenOverRig {
    Rig rig{1024, 128};
    QString other;

    OpenOverRig()
    {
        rig.view->LedParameters.LedWidth = 1024;
        rig.view->LedParameters.LedHeight = 128;
        rig.AddCaption(QStringLiteral("字幕1"), {QStringLiteral("one two three four five six seven")});
        rig.AddText(QStringLiteral("文本1"), {QStringLiteral("eight nine"), QStringLiteral("ten eleven twelve")});
        Rig maker(128, 32);
        maker.AddCaption(QStringLiteral("字幕1"), {QStringLiteral("thirteen")});
        other = maker.Save(QStringLiteral("other.ZQ"));
        // The maker's folder goes with it.
        QFile::copy(other, QDir(rig.folder.path()).filePath(QStringLiteral("other.ZQ")));
        other = QDir(rig.folder.path()).filePath(QStringLiteral("other.ZQ"));
    }
    ~OpenOverRig() { ProjectModel::OpenStageWatch = {}; }
};

TEST(OpenOver, TheOpenProjectsPagesWaitInTheItemFolderWhileTheOtherIsRead)
{
    OpenOverRig r;
    CPhotoCrol* old = r.rig.area;
    const int pages = int(DrawnPagesOf(*old).size());
    ASSERT_GT(pages, 0);
    ASSERT_GT(BytesInMemory(*old), 0);
    std::int64_t heldWhileRead = -1;
    int undrawn = 0;
    int elsewhere = 0;
    ProjectModel::OpenStageWatch = [&](OpenStage stage) {
        if (stage != OpenStage::Records)
            return;
        heldWhileRead = BytesInMemory(*old);
        for (const PublishedPages* list : PageListsOf(*old))
            for (const PINGDATA& page : *list->Get()) {
                undrawn += !page.PageBitmap;
                elsewhere += page.StoredImage && ImageInItemFolder(*page.StoredImage);
            }
    };
    // The old area goes with the open.
    ASSERT_TRUE(r.rig.view->OpenProjectFrom(r.other));
    EXPECT_EQ(heldWhileRead, 0);
    EXPECT_EQ(undrawn, pages);
    EXPECT_EQ(elsewhere, pages);
}

// The mappings kept for reuse (a screen, an animation's frames) are what the file's
// project asks for at once: they stay while it is built, not given back before it to be
// faulted in afresh, and the release at the open's end lets go those it did not take.
TEST(OpenOver, MappingsKeptForReuseServeTheFilesProjectAndGoAtTheOpensEnd)
{
    OpenOverRig r;
    constexpr std::size_t block = std::size_t(8) << 20;
    OwnedBuffer(block).Release();
    ASSERT_GE(KeptMappingBytes(), block);
    std::size_t keptWhileRead = 0;
    ProjectModel::OpenStageWatch = [&](OpenStage stage) {
        if (stage == OpenStage::Records)
            keptWhileRead = KeptMappingBytes();
    };
    ASSERT_TRUE(r.rig.view->OpenProjectFrom(r.other));
    EXPECT_GE(keptWhileRead, block);
    EXPECT_LT(KeptMappingBytes(), block);
}

TEST(OpenOver, AFailedOrCancelledOpenGivesTheOpenProjectBackWhole)
{
    struct Case {
        const char* what;
        std::optional<OpenStage> failAt; // none: the file's damage ends the open
        bool cancel;
        bool damaged;
        bool folderFull;
    };
    const Case cases[] = {
        {"a damaged file", std::nullopt, false, true, false},
        {"a cancel while the records are read", OpenStage::Records, true, false, false},
        {"a step failing after the file's project is taken", OpenStage::Rebuild, false, false, false},
        {"the item folder full, then a cancel", OpenStage::Tree, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenOverRig r;
        CKORVAView& view = *r.rig.view;
        CPhotoCrol* old = r.rig.area;
        ASSERT_TRUE(view.Modified);
        const std::vector<QImage> pages = DrawnPagesOf(*old);
        ASSERT_FALSE(pages.empty());
        const QByteArray stored = StoredBytes(view);
        const QString path = view.ProjectPath;
        if (c.damaged) {
            QFile file(r.other);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.resize(file.size() / 2));
        }
        std::int64_t heldWhileRead = -1;
        ProjectModel::OpenStageWatch = [&](OpenStage stage) {
            if (stage == OpenStage::Records)
                heldWhileRead = BytesInMemory(*old);
            if (stage != c.failAt)
                return;
            if (c.cancel)
                throw OpenCancelled{};
            throw std::runtime_error("failed");
        };
        bool opened = true;
        {
            std::optional<ItemWritesCapped> full;
            if (c.folderFull) {
                full.emplace(0);
                ASSERT_TRUE(full->Set());
            }
            opened = view.OpenProjectFrom(r.other);
        }
        ProjectModel::OpenStageWatch = {};
        EXPECT_FALSE(opened);
        // Set aside in the item folder, or, with no room there, in memory.
        if (c.folderFull)
            EXPECT_GT(heldWhileRead, 0);
        else
            EXPECT_EQ(heldWhileRead, 0);
        // The same area, its pages drawn as they were, its edits unsaved.
        ASSERT_EQ(view.AreaSlot(KindPhoto).Size(), 1);
        EXPECT_EQ(view.AreaSlot(KindPhoto).At(0), old);
        EXPECT_TRUE(DrawnPagesOf(*old) == pages);
        EXPECT_TRUE(view.Modified);
        EXPECT_EQ(view.ProjectPath, path);
        EXPECT_TRUE(StoredBytes(view) == stored);
    }
}

// Waits that answer, the test's look run at each; cancelled once `cancel` is set.
struct SetAsideProgress : OpenProgress {
    std::function<void()> look;
    bool cancel = false;
    void Begin(const QString&) override {}
    bool Report(int) override { return !cancel; }
    bool Wait(int) override
    {
        if (look)
            look();
        return !cancel;
    }
    void End() override {}
};

// The open project's pages are set aside by other work while the windows answer,
// nothing of it drawn meanwhile; a cancel there gives it back whole.
TEST(OpenOver, ThePagesAreSetAsideWhileTheWindowsAnswer)
{
    struct Case {
        const char* what;
        bool cancel;
    };
    const Case cases[] = {{"let go", false}, {"cancelled while held", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenOverRig r;
        CKORVAView& view = *r.rig.view;
        CPhotoCrol* old = r.rig.area;
        const std::vector<QImage> pages = DrawnPagesOf(*old);
        ASSERT_FALSE(pages.empty());
        const QByteArray stored = StoredBytes(view);
        const QString path = view.ProjectPath;
        const QString name = old->Name;
        SetAsideProgress progress;
        view.SetOpenProgress(&progress);
        SetQuietWaitMs(0);
        // The area's first work once its pages are set aside; the areas the file
        // brings, and the drawing of the old one brought back, bear the same name.
        std::atomic<bool> stageSetAside{false};
        std::atomic<bool> heldOnce{false};
        test::WorkGate gate(
            [&](const QString& what) { return what == name && stageSetAside.load() && !heldOnce.exchange(true); });
        ProjectModel::OpenStageWatch = [&](OpenStage stage) { stageSetAside = stage == OpenStage::SetAside; };
        int looked = 0;
        bool heldWhileWaiting = false;
        std::int64_t inMemoryWhileWaiting = -1;
        progress.look = [&] {
            if (!stageSetAside || gate.Waiting() == 0 || looked > 0)
                return;
            ++looked;
            heldWhileWaiting = view.DrawingHeld();
            inMemoryWhileWaiting = BytesInMemory(*old);
            if (c.cancel)
                progress.cancel = true;
            else
                gate.Let();
        };
        const bool opened = view.OpenProjectFrom(r.other);
        view.SetOpenProgress(nullptr);
        SetQuietWaitMs(kQuietWaitMs);
        ProjectModel::OpenStageWatch = {};
        EXPECT_EQ(looked, 1);
        EXPECT_EQ(gate.Arrived(), 1);
        // Held at the gate: nothing written yet, the canvas drawing nothing.
        EXPECT_TRUE(heldWhileWaiting);
        EXPECT_GT(inMemoryWhileWaiting, 0);
        EXPECT_FALSE(view.DrawingHeld());
        EXPECT_EQ(opened, !c.cancel);
        if (!c.cancel)
            continue;
        ASSERT_EQ(view.AreaSlot(KindPhoto).Size(), 1);
        EXPECT_EQ(view.AreaSlot(KindPhoto).At(0), old);
        EXPECT_TRUE(DrawnPagesOf(*old) == pages);
        EXPECT_TRUE(view.Modified);
        EXPECT_EQ(view.ProjectPath, path);
        EXPECT_TRUE(StoredBytes(view) == stored);
    }
}

// KiB of the mapping holding `at` that this process holds in memory (its Rss in
// /proc/self/smaps); -1 when no mapping holds it.
long MappedKiBHolding(const void* at)
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const auto address = reinterpret_cast<quintptr>(at);
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash) {
            bool a = false;
            bool b = false;
            const quintptr from = line.left(dash).toULongLong(&a, 16);
            const quintptr to = line.mid(dash + 1, space - dash - 1).toULongLong(&b, 16);
            if (a && b) {
                inside = from <= address && address < to;
                continue;
            }
        }
        if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// What each decode of a stored page found held of its image's mapping beforehand.
std::vector<long>& MappedBeforeDecodes()
{
    static std::vector<long> held;
    return held;
}

Bitmap DecodeCountingMapped(const QByteArray& bytes, std::int64_t maxPixels, DecodeFault* fault)
{
    MappedBeforeDecodes().push_back(MappedKiBHolding(bytes.constData()));
    return DecodeHeldPicture(bytes, maxPixels, fault);
}

struct CountingDecoderScope {
    explicit CountingDecoderScope(Bitmap (*decoder)(const QByteArray&, std::int64_t, DecodeFault*))
        : before(std::exchange(StoredPageDecoder, decoder))
    {
    }
    ~CountingDecoderScope() { StoredPageDecoder = before; }
    Bitmap (*before)(const QByteArray&, std::int64_t, DecodeFault*);
};

// Drawn back, page after page, from the one file its list waits in: what a page drew
// from goes as it is drawn, so the area never holds its images and its pages at once.
TEST(OpenOver, PagesDrawnBackLetTheirImagesGoOneByOne)
{
    Rig rig(1024, 128);
    rig.view->LedParameters.LedWidth = 1024;
    rig.view->LedParameters.LedHeight = 128;
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1 of the text").arg(i);
    rig.AddText(QStringLiteral("文本1"), lines);
    ASSERT_EQ(rig.area->TextItems.size(), 1u);
    const int pages = int(rig.area->TextItems[0]->Pages.Count());
    ASSERT_GE(pages, 4);
    const std::vector<QImage> drawn = DrawnPagesOf(*rig.area);
    const QByteArray stored = StoredBytes(*rig.view);
    const long imageKiB = long(PageImageBytes(QSize(1024, 128)) / 1024);

    rig.area->SetPagesAside();
    for (const PINGDATA& page : *rig.area->TextItems[0]->Pages.Get())
        ASSERT_TRUE(page.StoredImage && ImageInItemFolder(*page.StoredImage));
    // Saved while they wait there, the pages are written as they were drawn.
    EXPECT_TRUE(StoredBytes(*rig.view) == stored);
    MappedBeforeDecodes().clear();
    {
        const CountingDecoderScope counting(DecodeCountingMapped);
        rig.area->DrawStoredPages();
    }
    ASSERT_EQ(int(MappedBeforeDecodes().size()), pages);
    // Read ahead, a little of the next image may be in; never a whole one before it.
    for (std::size_t k = 0; k < MappedBeforeDecodes().size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(MappedBeforeDecodes()[k], 0);
        EXPECT_LT(MappedBeforeDecodes()[k], imageKiB / 2);
    }
    EXPECT_TRUE(DrawnPagesOf(*rig.area) == drawn);
}

} // namespace
} // namespace korva
