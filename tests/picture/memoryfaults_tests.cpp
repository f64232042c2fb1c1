// Memory that cannot be had loses nothing: each allocation of a save, of a resize of
// an opened picture and of a compile is made to fail in turn (once, and from there on),
// and what is left is looked at. A save draws a picture once more and writes the
// whole project, or stores what it cannot draw as the area holds it and says so; a
// picture keeps the image it was opened with and is never called damaged; a compile either sends every page as drawn or
// refuses, naming the area and the item. A page image stored top-down, at another
// depth or size opens drawn, and a damaged one opens black, said, and is saved back as
// it was read, black at every size.
#include <functional>
#include <optional>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "content/cardcontent.h"
#include "platform/ownedfaults.h"
#include "support/budgetscope.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

// Pages of 512 x 160: large enough that each is memory of the owned rule.
constexpr int kWidth = 512;
constexpr int kHeight = 160;

const QString kGreen = QStringLiteral("图像1");
const QString kRed = QStringLiteral("图像2");

struct FaultMode {
    const char* what;
    std::int64_t fail; // allocations failed once `succeed` have been made (-1: all)
};
constexpr FaultMode kModes[] = {{"one allocation fails", 1}, {"every allocation from there fails", -1}};

// Runs `step` with the allocations after the first `succeed` failing as the mode says;
// whether any was failed.
bool WithFaults(std::int64_t succeed, const FaultMode& mode, const std::function<void()>& step)
{
    struct Stop {
        ~Stop() { StopOwnedAllocationFaults(); }
    } stop;
    FailOwnedAllocationsAfter(succeed, mode.fail);
    step();
    return OwnedAllocationsFailed() > 0;
}

// A project of one picture-text area of 512 x 160 holding a green and a red picture
// (the red one current), saved to `path`.
void MakeProject(const QString& path)
{
    Rig maker(kWidth, kHeight);
    maker.view->LedParameters.LedWidth = kWidth;
    maker.view->LedParameters.LedHeight = kHeight;
    maker.AddPicture(kGreen, LedGreen);
    maker.AddPicture(kRed, LedRed);
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
}

struct Opened {
    // The project at `path` opened; with no path, the same project made in this run.
    explicit Opened(const QString& path) : rig(kWidth, kHeight)
    {
        rig.view->LedParameters.LedWidth = kWidth;
        rig.view->LedParameters.LedHeight = kHeight;
        if (path.isEmpty()) {
            rig.AddPicture(kGreen, LedGreen);
            rig.AddPicture(kRed, LedRed);
        } else {
            EXPECT_TRUE(rig.view->OpenProjectFrom(path));
        }
        area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
        if (!area)
            ADD_FAILURE() << "no picture-text area";
        rig.dialogs.shown.clear();
    }
    CPhotopicCrol& Item(const QString& name) const
    {
        for (const auto& item : area->PictureItems)
            if (item->ItemName == name)
                return *item;
        ADD_FAILURE() << "no item " << name.toStdString();
        return *area->PictureItems.front();
    }
    // The area made narrower: the current picture drawn at once, the other left at its
    // old size for the save and the compile to draw.
    void Narrow()
    {
        area->Width = kWidth - 32;
        area->RebuildPages();
    }
    Rig rig;
    CPhotoCrol* area = nullptr;
};

// What the card gets of the area, or the compile's error.
struct Card {
    bool ok = false;
    QString error;
    std::vector<std::uint8_t> bytes;
};
Card CompileArea(CPhotoCrol& area)
{
    Card card;
    CardContent out;
    card.ok = area.Compile(out, &card.error);
    for (const CardItemPages& item : out.Items)
        card.bytes.insert(card.bytes.end(), item.Data.begin(), item.Data.end());
    return card;
}

// Whether every page of a picture item is drawn at `size` in one colour.
bool DrawnIn(const CPhotopicCrol& item, QSize size, ColorRef colour)
{
    const auto page = item.PageRecord().PageBitmap;
    if (!page || page->Width() != size.width() || page->Height() != size.height())
        return false;
    for (int y = 0; y < page->Height(); y += 7)
        for (int x = 0; x < page->Width(); x += 7)
            if ((page->GetPixel(x, y) & 0xFFFFFF) != colour)
                return false;
    return true;
}

// A save of a picture a resize left at its old size, each allocation failing in turn,
// in an opened project and in one made in this run, the current picture drawn at the
// new size or left without its page by a resize that found no memory. One failure is
// drawn again: the file is whole. Failures from there on: the file is whole, or what
// could not be drawn is stored at the area's size as the area holds it, the user told
// naming the items, and the file opens to the same pictures at the area's size. The
// work is always saved, and the project keeps what it held, so the next save is whole.
TEST(MemoryFaults, ASaveDrawsAgainOrStoresThePicturesAsHeld)
{
    QTemporaryDir files;
    const QString made = files.filePath(QStringLiteral("a.ZQ"));
    MakeProject(made);
    const QString target = files.filePath(QStringLiteral("b.ZQ"));
    const QByteArray old = ReadAll(made);
    const QSize narrow(kWidth - 32, kHeight);
    const FaultMode& allFail = kModes[1];

    struct Case {
        QString from; // empty: made in this run
        bool resizeFound; // the resize found memory for the current picture
        FaultMode mode;
    };
    std::vector<Case> cases;
    for (const QString& from : {made, QString()})
        for (const bool resizeFound : {true, false})
            for (const FaultMode& mode : kModes)
                cases.push_back({from, resizeFound, mode});
    for (const auto& [from, resizeFound, mode] : cases) {
        SCOPED_TRACE(from.isEmpty() ? "made in this run" : "opened");
        SCOPED_TRACE(resizeFound ? "the current picture drawn" : "the current picture left without its page");
        Opened opened(from);
        if (resizeFound)
            opened.Narrow();
        else
            WithFaults(0, allFail, [&] { opened.Narrow(); });
        CPhotopicCrol& green = opened.Item(kGreen);
        CPhotopicCrol& red = opened.Item(kRed);
        ASSERT_TRUE(DrawnIn(green, {kWidth, kHeight}, LedGreen)); // left at its old size
        ASSERT_EQ(DrawnIn(red, narrow, LedRed), resizeFound);
        ASSERT_EQ(bool(red.PageRecord().PageBitmap), resizeFound);
        // The images the two hold: what the file holds of each stored as held.
        const QByteArray greenHeld = green.FileBytes;
        const QByteArray redHeld = red.FileBytes;
        ASSERT_FALSE(greenHeld.isEmpty());
        ASSERT_FALSE(redHeld.isEmpty());
        opened.rig.dialogs.shown.clear();
        // The whole save, made without faults.
        ASSERT_TRUE(opened.rig.view->SaveProjectTo(target));
        const QByteArray whole = ReadAll(target);
        {
            Opened back(target);
            EXPECT_TRUE(DrawnIn(back.Item(kGreen), narrow, LedGreen));
            EXPECT_TRUE(DrawnIn(back.Item(kRed), narrow, LedRed));
        }
        const QString saved = UiTexts().Text(534);
        ASSERT_EQ(Said(opened.rig), QStringList{saved});
        const auto heldText = [&](const QStringList& names) {
            return UiTexts().Format(msg::SavedPicturesAsHeld, {QStringLiteral("b.ZQ"), opened.area->Name,
                                                              JoinedNames(names)});
        };
        int asHeld = 0;
        for (std::int64_t succeed = 0;; ++succeed) {
            SCOPED_TRACE(testing::Message() << mode.what << " after " << succeed);
            WriteFile(target, old);
            opened.rig.view->Modified = true;
            opened.rig.dialogs.shown.clear();
            bool done = false;
            const bool failed = WithFaults(succeed, mode, [&] { done = opened.rig.view->SaveProjectTo(target); });
            ASSERT_TRUE(done) << Said(opened.rig).join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(opened.rig.view->Modified);
            const QByteArray file = ReadAll(target);
            const QStringList said = Said(opened.rig);
            if (file == whole) {
                EXPECT_EQ(said, QStringList{saved});
            } else {
                // Only failures from there on leave a picture undrawn: one is drawn again.
                ++asHeld;
                EXPECT_TRUE(failed);
                EXPECT_LT(mode.fail, 0);
                const QStringList named = {heldText({kGreen}), heldText({kRed}), heldText({kGreen, kRed})};
                ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(named.contains(said[0])) << said[0].toStdString();
                // Each picture named is in the file as the area holds it, and opens
                // from it at the area's size.
                Opened back(target);
                if (said[0] != heldText({kRed})) {
                    EXPECT_TRUE(file.contains(greenHeld));
                    EXPECT_TRUE(DrawnIn(back.Item(kGreen), narrow, LedGreen));
                    EXPECT_EQ(back.Item(kGreen).FileBytes, greenHeld);
                } else {
                    EXPECT_TRUE(DrawnIn(back.Item(kGreen), narrow, LedGreen));
                }
                if (said[0] != heldText({kGreen})) {
                    EXPECT_TRUE(file.contains(redHeld));
                    EXPECT_TRUE(DrawnIn(back.Item(kRed), narrow, LedRed));
                    EXPECT_EQ(back.Item(kRed).FileBytes, redHeld);
                } else {
                    EXPECT_TRUE(DrawnIn(back.Item(kRed), narrow, LedRed));
                }
            }
            if (!failed)
                break;
            ASSERT_LT(succeed, 200) << "the save never ends without a failed allocation";
        }
        if (mode.fail < 0)
            EXPECT_GT(asHeld, 0);
        // Nothing of the project was lost on the way.
        WriteFile(target, old);
        ASSERT_TRUE(opened.rig.view->SaveProjectTo(target));
        EXPECT_EQ(ReadAll(target), whole);
    }
}

// A resize of an opened picture, each allocation failing in turn: the picture is drawn
// at the new size, or keeps the image it was opened with and the user hears that
// memory was short, never that the picture is damaged. The card and the next save
// then get the picture whole.
TEST(MemoryFaults, AResizeOfAnOpenedPictureKeepsItsImage)
{
    QTemporaryDir files;
    const QString made = files.filePath(QStringLiteral("a.ZQ"));
    MakeProject(made);
    const QString target = files.filePath(QStringLiteral("b.ZQ"));
    const QSize narrow(kWidth - 32, kHeight);

    Card card;
    QByteArray whole;
    {
        Opened opened(made);
        opened.Narrow();
        // Saved before the compile: a compile of an item's own pages leaves their card
        // size in its record.
        ASSERT_TRUE(opened.rig.view->SaveProjectTo(target));
        whole = ReadAll(target);
        card = CompileArea(*opened.area);
        ASSERT_TRUE(card.ok) << card.error.toStdString();
    }
    for (const FaultMode& mode : kModes) {
        int kept = 0;
        for (std::int64_t succeed = 0;; ++succeed) {
            SCOPED_TRACE(testing::Message() << mode.what << " after " << succeed);
            Opened opened(made);
            CPhotopicCrol& red = opened.Item(kRed);
            ASSERT_TRUE(red.FromOpenedImage);
            const QByteArray image = red.FileBytes;
            const bool failed = WithFaults(succeed, mode, [&] { opened.Narrow(); });
            const QStringList said = Said(opened.rig);
            EXPECT_FALSE(said.contains(UiTexts().Text(258))) << said.join(QLatin1Char('\n')).toStdString();
            if (!DrawnIn(red, narrow, LedRed)) {
                ++kept;
                EXPECT_TRUE(failed);
                EXPECT_TRUE(red.FromOpenedImage);
                EXPECT_EQ(red.FileBytes, image);
                EXPECT_EQ(said, QStringList{UiTexts().Format(msg::PictureNotDrawnMemory, {kRed})});
            }
            opened.rig.dialogs.shown.clear();
            ASSERT_TRUE(opened.rig.view->SaveProjectTo(target));
            EXPECT_EQ(ReadAll(target), whole);
            const Card after = CompileArea(*opened.area);
            EXPECT_TRUE(after.ok) << after.error.toStdString();
            EXPECT_TRUE(after.bytes == card.bytes);
            if (!failed)
                break;
            ASSERT_LT(succeed, 200) << "the resize never ends without a failed allocation";
        }
        EXPECT_GT(kept, 0);
    }
}

// A decoder that fails as one without memory does.
Bitmap DecodeWithoutMemory(const QByteArray&, std::int64_t, DecodeFault* fault)
{
    if (fault)
        *fault = DecodeFault::NoMemory;
    return {};
}

struct DecoderScope {
    explicit DecoderScope(Bitmap (*decoder)(const QByteArray&, std::int64_t, DecodeFault*)) { StoredPageDecoder = decoder; }
    ~DecoderScope() { StoredPageDecoder = DecodeHeldPicture; }
};

int UndrawnPages(const CPhotoCrol& area)
{
    int undrawn = 0;
    for (const auto& item : area.PictureItems)
        for (const PINGDATA& page : *item->Page.Get())
            undrawn += !page.PageBitmap && page.StoredImage;
    return undrawn;
}

// Pages an open kept undrawn for want of memory go to the card as the picture, drawn
// at the compile in the area itself: the canvas then shows the picture, with nothing
// more said. When the compile cannot draw them either it refuses, naming the area and
// the item, and nothing is lost: the next compile with memory sends the same card.
TEST(MemoryFaults, ACompileDrawsThePagesAnOpenKeptUndrawnOrRefuses)
{
    QTemporaryDir files;
    const QString made = files.filePath(QStringLiteral("a.ZQ"));
    MakeProject(made);

    Card card;
    {
        Opened opened(made);
        card = CompileArea(*opened.area);
        ASSERT_TRUE(card.ok) << card.error.toStdString();
        ASSERT_FALSE(card.bytes.empty());
    }
    for (const FaultMode& mode : kModes) {
        int refused = 0;
        for (std::int64_t succeed = 0;; ++succeed) {
            SCOPED_TRACE(testing::Message() << mode.what << " after " << succeed);
            std::unique_ptr<Opened> opened;
            {
                const DecoderScope failing(DecodeWithoutMemory);
                opened = std::make_unique<Opened>(made);
            }
            ASSERT_EQ(UndrawnPages(*opened->area), 2);
            Card compiled;
            const bool failed = WithFaults(succeed, mode, [&] { compiled = CompileArea(*opened->area); });
            EXPECT_EQ(Said(opened->rig), QStringList());
            if (compiled.ok) {
                EXPECT_TRUE(compiled.bytes == card.bytes);
                EXPECT_EQ(UndrawnPages(*opened->area), 0);
                opened->rig.view->OnDraw();
                EXPECT_EQ(Said(opened->rig), QStringList());
                const QImage canvas = opened->rig.view->CanvasSurface().Image();
                const QPoint at = opened->area->ScreenPos + QPoint(kWidth / 2, kHeight / 2);
                EXPECT_EQ(Bitmap::FromQRgb(canvas.pixel(at)), LedRed);
            } else {
                ++refused;
                EXPECT_TRUE(failed);
                EXPECT_TRUE(compiled.bytes.empty());
                const QStringList named = {
                    UiTexts().Format(msg::CompileItemNoMemory, {opened->area->Name, kGreen}),
                    UiTexts().Format(msg::CompileItemNoMemory, {opened->area->Name, kRed})};
                EXPECT_TRUE(named.contains(compiled.error)) << compiled.error.toStdString();
                const Card again = CompileArea(*opened->area);
                EXPECT_TRUE(again.ok) << again.error.toStdString();
                EXPECT_TRUE(again.bytes == card.bytes);
                EXPECT_EQ(UndrawnPages(*opened->area), 0);
            }
            if (!failed)
                break;
            ASSERT_LT(succeed, 200) << "the compile never ends without a failed allocation";
        }
        EXPECT_GT(refused, 0);
    }
}

// An open, each allocation failing in turn, that keeps pages undrawn for want of
// memory: the next drawing of the area, with memory, draws them, and the canvas shows
// the picture, not black, with nothing more said.
TEST(MemoryFaults, APageAnOpenKeptUndrawnIsDrawnOnceThereIsMemory)
{
    QTemporaryDir files;
    const QString made = files.filePath(QStringLiteral("a.ZQ"));
    MakeProject(made);
    int kept = 0;
    for (std::int64_t succeed = 0;; ++succeed) {
        SCOPED_TRACE(testing::Message() << "every allocation fails after " << succeed);
        Rig rig(kWidth, kHeight);
        rig.view->LedParameters.LedWidth = kWidth;
        rig.view->LedParameters.LedHeight = kHeight;
        bool opened = false;
        // Failing to its end: what draws the canvas after the open finds no memory either.
        const bool failed = WithFaults(succeed, kModes[1], [&] { opened = rig.view->OpenProjectFrom(made); });
        if (!failed)
            break;
        ASSERT_LT(succeed, 400) << "the open never ends without a failed allocation";
        auto* area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
        if (!opened || !area || UndrawnPages(*area) == 0)
            continue;
        ++kept;
        rig.dialogs.shown.clear();
        rig.view->OnDraw();
        EXPECT_EQ(UndrawnPages(*area), 0);
        EXPECT_EQ(Said(rig), QStringList());
        const QImage canvas = rig.view->CanvasSurface().Image();
        const QPoint at = area->ScreenPos + QPoint(kWidth / 2, kHeight / 2);
        EXPECT_EQ(Bitmap::FromQRgb(canvas.pixel(at)), LedRed);
    }
    EXPECT_GT(kept, 0);
}

// An open, each allocation failing in turn: it opens (pages it could not draw kept
// undrawn, and said), or it says that memory could not be had, never that the project
// is too large, and the project open before stays. A save of what opened writes the
// file whole.
TEST(MemoryFaults, AnOpenWithoutMemorySaysSo)
{
    QTemporaryDir files;
    const QString made = files.filePath(QStringLiteral("a.ZQ"));
    MakeProject(made);
    const QString target = files.filePath(QStringLiteral("b.ZQ"));
    QByteArray whole;
    {
        Opened opened(made);
        ASSERT_TRUE(opened.rig.view->SaveProjectTo(target));
        whole = ReadAll(target);
    }
    const QString tooLarge = ProjectTooLargeMessage(QString()).section(QLatin1Char(' '), 1);
    for (const FaultMode& mode : kModes) {
        int refused = 0;
        for (std::int64_t succeed = 0;; ++succeed) {
            SCOPED_TRACE(testing::Message() << mode.what << " after " << succeed);
            Rig rig(kWidth, kHeight);
            rig.AddText(QStringLiteral("文本1"), {QStringLiteral("own")});
            const QString own = rig.Save(QStringLiteral("own.ZQ"));
            rig.view->ProjectPath = own;
            rig.view->Modified = false;
            rig.dialogs.shown.clear();
            bool opened = false;
            const bool failed = WithFaults(succeed, mode, [&] { opened = rig.view->OpenProjectFrom(made); });
            const QStringList said = Said(rig);
            for (const QString& text : said)
                EXPECT_FALSE(text.contains(tooLarge)) << text.toStdString();
            auto* area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
            ASSERT_NE(area, nullptr);
            // Beside why an open failed, only pages that could not be drawn are told
            // (the file's, or those of the project brought back).
            const QString noMemory = UiTexts().Format(msg::OpenNoMemory, {QStringLiteral("a.ZQ")});
            const QStringList notDrawn = {UiTexts().Format(msg::PagesNotDrawn, {area->Name, 1}),
                                          UiTexts().Format(msg::PagesNotDrawn, {area->Name, 2})};
            for (const QString& text : said)
                EXPECT_TRUE(text == noMemory || notDrawn.contains(text)) << text.toStdString();
            if (!opened) {
                ++refused;
                EXPECT_TRUE(failed);
                EXPECT_TRUE(said.contains(noMemory)) << said.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(rig.view->ProjectPath, own);
                EXPECT_EQ(area->TextItems.size(), 1u);
                continue;
            }
            EXPECT_FALSE(said.contains(noMemory));
            EXPECT_EQ(area->PictureItems.size(), 2u);
            ASSERT_TRUE(rig.view->SaveProjectTo(target));
            EXPECT_EQ(ReadAll(target), whole);
            if (!failed)
                break;
            ASSERT_LT(succeed, 400) << "the open never ends without a failed allocation";
        }
        EXPECT_GT(refused, 0);
    }
}

QByteArray Field32(std::int32_t v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
    return out;
}

// Where the image of the page of that size starts ("BM") in a project's bytes.
qsizetype ImageAt(const QByteArray& file, int w, int h)
{
    const QByteArray header = Field32(40) + Field32(w) + Field32(h);
    const qsizetype info = file.indexOf(header);
    EXPECT_GE(info, 14);
    return info - 14;
}

// Stored images as another program may write them: top-down (a negative height, rows
// in the other order), 8-bit, 32-bit and larger ones open drawn as the same picture,
// stretched to the page; one whose header claims more rows than its bytes hold, that
// no decoder reads for another field of its header, or whose compressed pixels run
// past the picture (dark plain rows said to be RLE8: the same black card at every
// open, never a scatter of what memory held), opens black, is said once (as damaged,
// with the reason only where it is the reason, never as memory), compiles as the
// black page and is saved back as it was read. Left undrawn by an open without
// memory, it is said by the compile that draws it.
TEST(MemoryFaults, StoredImagesTopDownAndDamaged)
{
    QTemporaryDir files;
    const QString made = files.filePath(QStringLiteral("a.ZQ"));
    {
        // A picture of two halves, red above and green below, at 64 x 32: a stored
        // image of 6 KiB.
        Rig maker(64, 32);
        maker.view->LedParameters.LedWidth = 64;
        maker.view->LedParameters.LedHeight = 32;
        Bitmap halves(64, 32, LedGreen);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 64; ++x)
                halves.SetPixel(x, y, LedRed);
        const QString picture = files.filePath(QStringLiteral("halves.bmp"));
        ASSERT_TRUE(WriteBitmapFile(picture, halves));
        maker.Send(2755, [&](CPhotoCrol& c) {
            c.CurrentItemName = kRed;
            c.FilePath = picture;
        });
        ASSERT_TRUE(maker.view->SaveProjectTo(made));
    }
    const QByteArray original = ReadAll(made);
    const qsizetype bm = ImageAt(original, 64, 32);
    const int row = 64 * 3;

    QByteArray topDown = original;
    topDown.replace(bm + 22, 4, Field32(-32));
    for (int y = 0; y < 32; ++y)
        topDown.replace(bm + 54 + y * row, row, original.mid(bm + 54 + (31 - y) * row, row));
    QByteArray damaged = original;
    damaged.replace(bm + 22, 4, Field32(64)); // 64 rows claimed, 32 held
    // Other header fields no decoder gets past.
    QByteArray notBm = original;
    notBm.replace(bm, 2, "XX");
    QByteArray depthZero = original;
    depthZero.replace(bm + 28, 2, QByteArray(2, '\0'));
    QByteArray rle8 = original;
    rle8.replace(bm + 30, 4, Field32(1)); // the plain rows said to be RLE8
    // An image written by hand put in place of the stored one with its length.
    const auto withImage = [&](const QByteArray& info, const QByteArray& table, const QByteArray& pixels) {
        const QByteArray body = info + table + pixels;
        const QByteArray image = QByteArray("BM") + Field32(14 + int(body.size())) + Field32(0)
                                 + Field32(14 + int(info.size() + table.size())) + body + QByteArray(14, '\0');
        // The stored length L before the image: its bytes less the file header.
        const auto* l = reinterpret_cast<const unsigned char*>(original.constData() + bm - 4);
        const qsizetype oldLength = qsizetype(l[0] | l[1] << 8 | l[2] << 16 | std::uint32_t(l[3]) << 24);
        return original.left(bm - 4) + Field32(std::int32_t(image.size() - 14)) + image
               + original.mid(bm + oldLength + 14);
    };
    const auto infoHeader = [](int w, int h, int bits, int compression, std::uint32_t colours) {
        return Field32(40) + Field32(w) + Field32(h) + QByteArray("\x01\x00", 2) + QByteArray(1, char(bits))
               + QByteArray(1, '\0') + Field32(compression) + Field32(0) + Field32(0) + Field32(0)
               + Field32(std::int32_t(colours)) + Field32(0);
    };
    // The page as an 8-bit image: a palette of `colours` entries said (256 held: black,
    // red, green), red rows above green ones.
    const auto eightBit = [&](std::uint32_t colours) {
        QByteArray palette(256 * 4, '\0');
        palette[1 * 4 + 2] = char(0xFF); // entry 1: blue, green, red, 0
        palette[2 * 4 + 1] = char(0xFF);
        QByteArray pixels;
        for (int y = 0; y < 32; ++y) // bottom-up: the green half first
            pixels += QByteArray(64, char(y < 16 ? 2 : 1));
        return withImage(infoHeader(64, 32, 8, 0, colours), palette, pixels);
    };
    // A dark page of 8 bits, its plain rows said to be RLE8: read so, they are ends
    // of rows past the last row.
    const QByteArray darkRle8 = withImage(infoHeader(64, 32, 8, 1, 2), QByteArray(8, '\0'), QByteArray(64 * 32, '\0'));
    // The picture at 32 bits a pixel (blue, green, red, 0), and at 24 bits twice its
    // page's size each way (each pixel four times), both bottom-up.
    QByteArray pixels32, pixels24x2;
    for (int y = 31; y >= 0; --y) {
        const QByteArray red32("\x00\x00\xFF\x00", 4), green32("\x00\xFF\x00\x00", 4);
        QByteArray row;
        for (int x = 0; x < 64; ++x)
            row += (y < 16 ? red32 : green32);
        pixels32 += row;
        QByteArray row24;
        for (int x = 0; x < 128; ++x)
            row24 += (y < 16 ? QByteArray("\x00\x00\xFF", 3) : QByteArray("\x00\xFF\x00", 3));
        pixels24x2 += row24 + row24;
    }
    const QByteArray thirtyTwo = withImage(infoHeader(64, 32, 32, 0, 0), {}, pixels32);
    const QByteArray twiceTheSize = withImage(infoHeader(128, 64, 24, 0, 0), {}, pixels24x2);
    // A width and height whose rows, multiplied out, pass what 64 bits hold.
    QByteArray huge = original;
    huge.replace(bm + 18, 8, Field32(0x7fffffff) + Field32(0x7fffffff));

    const QString path = files.filePath(QStringLiteral("b.ZQ"));
    struct Case {
        const char* what;
        QByteArray file;
        bool drawn; // as the picture, else black
        QSize claimed; // the size the stored header gives
        bool cutShort = false; // told as holding fewer bytes than its header says
    };
    const Case cases[] = {
        {"top-down", topDown, true, {64, -32}},
        {"8 bits, 256 colours", eightBit(256), true, {64, 32}},
        {"32 bits", thirtyTwo, true, {64, 32}},
        {"24 bits at twice the page's size", twiceTheSize, true, {128, 64}},
        {"more rows claimed than held", damaged, false, {64, 64}, true},
        {"a size past 64 bits claimed", huge, false, {0x7fffffff, 0x7fffffff}},
        {"not \"BM\"", notBm, false, {64, 32}},
        {"a depth of 0", depthZero, false, {64, 32}},
        {"plain rows said to be RLE8", rle8, false, {64, 32}},
        {"dark 8-bit rows of the page's size said to be RLE8", darkRle8, false, {64, 32}},
        {"8 bits, 257 colours said", eightBit(257), false, {64, 32}},
        {"8 bits, 2^32 - 1 colours said", eightBit(0xFFFFFFFFu), false, {64, 32}},
    };
    int undrawnAtOpen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.file);
        Rig rig(64, 32);
        rig.view->LedParameters.LedWidth = 64;
        rig.view->LedParameters.LedHeight = 32;
        ASSERT_TRUE(rig.view->OpenProjectFrom(path));
        auto* area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
        ASSERT_NE(area, nullptr);
        const auto page = area->PictureItems.at(0)->PageRecord().PageBitmap;
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(QSize(page->Width(), page->Height()), QSize(64, 32));
        const QStringList said = Said(rig);
        if (c.drawn) {
            EXPECT_EQ(said, QStringList());
            EXPECT_EQ(page->GetPixel(10, 3), LedRed);
            EXPECT_EQ(page->GetPixel(10, 28), LedGreen);
            continue;
        }
        EXPECT_EQ(said, QStringList{UiTexts().Format(c.cutShort ? msg::PageImagesDamaged : msg::PageImagesDamagedNoReason,
                                                      {area->Name, 1})});
        EXPECT_TRUE(AllBlack(*page));
        // The card gets what the canvas shows: a black page.
        const Card card = CompileArea(*area);
        ASSERT_TRUE(card.ok);
        PINGDATA black;
        black.Width = 64;
        black.Height = 32;
        black.PageBitmap = std::make_shared<Bitmap>(64, 32, 0);
        std::vector<std::uint8_t> blackCard;
        ASSERT_TRUE(PackPages({black}, {64, 32}, OneColor, PosterLed, blackCard));
        EXPECT_TRUE(card.bytes == blackCard);
        {
            // Opened without memory to decode it, the page waits undrawn (or shows
            // black at once where its header gives the damage away): the compile
            // that draws it sends it black and says it is damaged, once.
            Rig lean(64, 32);
            lean.view->LedParameters.LedWidth = 64;
            lean.view->LedParameters.LedHeight = 32;
            {
                const DecoderScope failing(DecodeWithoutMemory);
                ASSERT_TRUE(lean.view->OpenProjectFrom(path));
            }
            auto* kept = dynamic_cast<CPhotoCrol*>(lean.view->AreaSlot(KindPhoto).At(0));
            ASSERT_NE(kept, nullptr);
            const bool undrawn = UndrawnPages(*kept) > 0;
            undrawnAtOpen += undrawn;
            lean.dialogs.shown.clear();
            const Card compiled = CompileArea(*kept);
            ASSERT_TRUE(compiled.ok);
            EXPECT_TRUE(compiled.bytes == blackCard);
            EXPECT_EQ(Said(lean), undrawn ? said : QStringList());
            const auto drawn = kept->PictureItems.at(0)->PageRecord().PageBitmap;
            ASSERT_NE(drawn, nullptr);
            EXPECT_TRUE(AllBlack(*drawn));
        }
        // Saved, the image is written back as it was read.
        rig.view->Modified = true;
        rig.dialogs.answers = {IDYES};
        rig.view->OnFileSave();
        const QByteArray saved = ReadAll(path);
        const qsizetype at = ImageAt(c.file, c.claimed.width(), c.claimed.height());
        const auto* l = reinterpret_cast<const unsigned char*>(c.file.constData() + at - 4);
        const qsizetype image = qsizetype(l[0] | l[1] << 8 | l[2] << 16 | std::uint32_t(l[3]) << 24) + 14;
        EXPECT_EQ(saved.mid(ImageAt(saved, c.claimed.width(), c.claimed.height()), image), c.file.mid(at, image));
    }
    EXPECT_GT(undrawnAtOpen, 0);
}

// A picture whose image is damaged (more rows claimed than held) shows black at every
// size: made smaller or larger in the pane while it is the current item, and left at
// its old size behind another picture, which the save and the compile draw on a copy.
// Nothing more is said than at the open; the card gets the black page, and every save
// writes the image as it was read, so the project opens to the same.
TEST(MemoryFaults, ADamagedPictureIsBlackAtEverySizeAndSavedAsRead)
{
    QTemporaryDir files;
    const QString made = files.filePath(QStringLiteral("a.ZQ"));
    {
        Rig maker(64, 32);
        maker.AddPicture(kGreen, LedGreen);
        maker.AddPicture(kRed, LedRed);
        ASSERT_TRUE(maker.view->SaveProjectTo(made));
    }
    QByteArray file = ReadAll(made);
    // The first image is the green picture's.
    const qsizetype bm = ImageAt(file, 64, 32);
    file.replace(bm + 22, 4, Field32(64));
    const QByteArray image = file.mid(bm, 64 * 3 * 32 + 54 + 14);
    const QString path = WriteFile(files.filePath(QStringLiteral("damaged.ZQ")), file);

    Rig rig(64, 32);
    ASSERT_TRUE(rig.view->OpenProjectFrom(path));
    rig.area = dynamic_cast<CPhotoCrol*>(rig.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(rig.area, nullptr);
    const QString damagedText = UiTexts().Format(msg::PageImagesDamaged, {rig.area->Name, 1});
    EXPECT_EQ(Said(rig), QStringList{damagedText});
    const auto item = [&](const QString& name) -> CPhotopicCrol& {
        for (const auto& picture : rig.area->PictureItems)
            if (picture->ItemName == name)
                return *picture;
        return *rig.area->PictureItems.front();
    };
    const QString saved = files.filePath(QStringLiteral("saved.ZQ"));
    // Saved, then opened again: the image as read, black and said once.
    const auto savedAsRead = [&] {
        rig.dialogs.shown.clear();
        ASSERT_TRUE(rig.view->SaveProjectTo(saved));
        EXPECT_TRUE(ReadAll(saved).contains(image));
        Rig back(rig.area->Width, rig.area->Height);
        ASSERT_TRUE(back.view->OpenProjectFrom(saved));
        auto* area = dynamic_cast<CPhotoCrol*>(back.view->AreaSlot(KindPhoto).At(0));
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(Said(back), QStringList{UiTexts().Format(msg::PageImagesDamaged, {area->Name, 1})});
        back.area = area;
        back.Select(kGreen);
        const auto page = area->PictureItems.at(0)->PageRecord().PageBitmap;
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(AllBlack(*page));
    };
    const auto card = [&](QSize size) {
        PINGDATA black;
        black.Width = size.width();
        black.Height = size.height();
        black.PageBitmap = std::make_shared<Bitmap>(size.width(), size.height(), 0);
        std::vector<std::uint8_t> bytes;
        EXPECT_TRUE(PackPages({black}, size, OneColor, PosterLed, bytes));
        return bytes;
    };

    // The damaged picture current, made smaller and larger.
    rig.Select(kGreen);
    for (const QSize size : {QSize(40, 40), QSize(512, 512)}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        rig.dialogs.shown.clear();
        rig.Send(2728, [&](CPhotoCrol& c) { c.Width = size.width(); });
        rig.Send(2729, [&](CPhotoCrol& c) { c.Height = size.height(); });
        ASSERT_EQ(QSize(rig.area->Width, rig.area->Height), size);
        const PINGDATA page = item(kGreen).PageRecord();
        ASSERT_NE(page.PageBitmap, nullptr);
        EXPECT_EQ(QSize(page.PageBitmap->Width(), page.PageBitmap->Height()), size);
        EXPECT_TRUE(AllBlack(*page.PageBitmap));
        EXPECT_EQ(Said(rig), QStringList());
        const Card compiled = CompileArea(*rig.area);
        ASSERT_TRUE(compiled.ok) << compiled.error.toStdString();
        const std::vector<std::uint8_t> green(compiled.bytes.begin(),
                                              compiled.bytes.begin() + qsizetype(card(size).size()));
        EXPECT_TRUE(green == card(size));
        savedAsRead();
    }
    // Left at its old size behind the red picture: the save and the compile draw it
    // on a copy, black.
    rig.Select(kRed);
    rig.Send(2728, [&](CPhotoCrol& c) { c.Width = 96; });
    ASSERT_EQ(item(kGreen).PageRecord().Width, 512);
    rig.dialogs.shown.clear();
    const Card compiled = CompileArea(*rig.area);
    ASSERT_TRUE(compiled.ok) << compiled.error.toStdString();
    const QSize now(96, 512);
    EXPECT_TRUE(std::vector<std::uint8_t>(compiled.bytes.begin(), compiled.bytes.begin() + qsizetype(card(now).size())) ==
                card(now));
    EXPECT_EQ(Said(rig), QStringList());
    savedAsRead();
}

// A save that cannot draw a picture at its area's new size stores the picture the
// area holds at that size: opened again with memory, the old page is stretched over
// the whole area, as the card gets it, not shown at its old size cut by the area.
TEST(MemoryFaults, APictureStoredAsHeldOpensStretchedOverItsArea)
{
    QTemporaryDir files;
    const QString made = files.filePath(QStringLiteral("a.ZQ"));
    {
        // Red on the left half, green on the right.
        Rig maker(kWidth, kHeight);
        maker.view->LedParameters.LedWidth = kWidth;
        maker.view->LedParameters.LedHeight = kHeight;
        Bitmap halves(kWidth, kHeight, LedGreen);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth / 2; ++x)
                halves.SetPixel(x, y, LedRed);
        const QString picture = files.filePath(QStringLiteral("halves.bmp"));
        ASSERT_TRUE(WriteBitmapFile(picture, halves));
        maker.Send(2755, [&](CPhotoCrol& c) {
            c.CurrentItemName = kRed;
            c.FilePath = picture;
        });
        ASSERT_TRUE(maker.view->SaveProjectTo(made));
    }
    const QString target = files.filePath(QStringLiteral("b.ZQ"));
    const int narrow = kWidth / 2;
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "an opened picture" : "a picture left without its page");
        Opened from(made);
        if (!opened) {
            // The same picture as the area holds it after a drawing at the open's
            // size: its page's image, not the one it was opened with.
            from.area->PictureItems.at(0)->FromOpenedImage = false;
        }
        // Neither the resize nor the save finds memory for the new size.
        WithFaults(0, kModes[1], [&] {
            from.area->Width = narrow;
            from.area->RebuildPages();
            ASSERT_TRUE(from.rig.view->SaveProjectTo(target));
        });
        EXPECT_TRUE(Said(from.rig).contains(UiTexts().Format(
            msg::SavedPicturesAsHeld, {QStringLiteral("b.ZQ"), from.area->Name, JoinedNames({kRed})})))
            << Said(from.rig).join(QLatin1Char('\n')).toStdString();

        Rig back(narrow, kHeight);
        back.view->LedParameters.LedWidth = kWidth;
        back.view->LedParameters.LedHeight = kHeight;
        ASSERT_TRUE(back.view->OpenProjectFrom(target));
        EXPECT_EQ(Said(back), QStringList());
        auto* area = dynamic_cast<CPhotoCrol*>(back.view->AreaSlot(KindPhoto).At(0));
        ASSERT_NE(area, nullptr);
        const CPhotopicCrol& item = *area->PictureItems.at(0);
        EXPECT_EQ(item.Width, narrow);
        const auto page = item.PageRecord().PageBitmap;
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(QSize(page->Width(), page->Height()), QSize(narrow, kHeight));
        back.view->OnDraw();
        const QImage canvas = back.view->CanvasSurface().Image();
        for (const auto& [x, colour] : {std::pair{5, LedRed}, std::pair{narrow / 2 - 8, LedRed},
                                        std::pair{narrow / 2 + 8, LedGreen}, std::pair{narrow - 5, LedGreen}}) {
            EXPECT_EQ(page->GetPixel(x, kHeight / 2), colour) << x;
            EXPECT_EQ(Bitmap::FromQRgb(canvas.pixel(area->ScreenPos + QPoint(x, kHeight / 2))), colour) << x;
        }
    }
}

// A picture last drawn with no inner box (a border as wide as its area) holds the
// empty page: stored as the area holds it at a drawable size, it keeps no page, and
// the project opens with nothing called damaged.
TEST(MemoryFaults, APictureDrawnWithoutABoxIsStoredAsHeldWithNoPage)
{
    QTemporaryDir files;
    const QString target = files.filePath(QStringLiteral("b.ZQ"));
    Rig rig(64, 32);
    rig.AddPicture(kGreen, LedGreen);
    rig.AddPicture(kRed, LedRed);
    rig.area->BorderOn = true;
    rig.area->BorderWidth = 20;
    rig.area->RebuildPages();
    // Both drawn without a box; the green one then left behind the red one.
    rig.Select(kGreen);
    rig.Select(kRed);
    for (const auto& item : rig.area->PictureItems) {
        const PINGDATA page = item->PageRecord();
        ASSERT_EQ(page.Width, 0);
        ASSERT_NE(page.PageBitmap, nullptr);
    }
    rig.area->BorderOn = false;
    rig.dialogs.shown.clear();
    WithFaults(0, kModes[1], [&] {
        rig.area->Width = 512;
        rig.area->Height = 160;
        rig.area->RebuildPages();
        ASSERT_TRUE(rig.view->SaveProjectTo(target));
    });
    EXPECT_TRUE(Said(rig).contains(UiTexts().Format(
        msg::SavedPicturesAsHeld, {QStringLiteral("b.ZQ"), rig.area->Name, JoinedNames({kGreen, kRed})})))
        << Said(rig).join(QLatin1Char('\n')).toStdString();
    Rig back(512, 160);
    ASSERT_TRUE(back.view->OpenProjectFrom(target));
    EXPECT_EQ(Said(back), QStringList());
}

// A picture chosen (added, or chosen anew for an item) that cannot be drawn for want
// of memory is not taken: the edit is dropped and says so, naming the area, and the area
// keeps what it held; taken, it is drawn. In an area left out, which draws nothing,
// it is drawn into its image at once. Either way no picture is left undrawn, so every
// save after it is whole and opens.
TEST(MemoryFaults, AChosenPictureThatCannotBeDrawnIsNotTaken)
{
    QTemporaryDir files;
    const QString chosen = WritePicture(files.filePath(QStringLiteral("blue.bmp")), RGBColor(0, 0, 255), 64, 32);
    const QString target = files.filePath(QStringLiteral("b.ZQ"));
    // Two areas, the second left out by the budget at the open.
    const QString two = files.filePath(QStringLiteral("two.ZQ"));
    std::int64_t budget = 0;
    {
        Opened maker(QString{});
        const std::int64_t one = maker.rig.view->ProjectCost();
        auto* second = dynamic_cast<CPhotoCrol*>(maker.rig.view->AddAreaOfKind(KindPhoto));
        ASSERT_NE(second, nullptr);
        second->Width = kWidth;
        second->Height = kHeight;
        maker.rig.area = second;
        maker.rig.AddPicture(kGreen, LedGreen);
        budget = one + (maker.rig.view->ProjectCost() - one) / 2;
        ASSERT_TRUE(maker.rig.view->SaveProjectTo(two));
    }
    enum class Way { Add, ChooseAnew, AddLeftOut };
    for (const Way way : {Way::Add, Way::ChooseAnew, Way::AddLeftOut}) {
        SCOPED_TRACE(way == Way::Add ? "added" : way == Way::ChooseAnew ? "chosen anew" : "added to an area left out");
        int refused = 0;
        for (std::int64_t succeed = 0;; ++succeed) {
            SCOPED_TRACE(testing::Message() << "every allocation fails after " << succeed);
            std::optional<test::ProjectBudgetScope> small;
            if (way == Way::AddLeftOut)
                small.emplace(budget);
            Opened opened(way == Way::AddLeftOut ? two : QString{});
            CPhotoCrol* area = opened.area;
            if (way == Way::AddLeftOut) {
                area = dynamic_cast<CPhotoCrol*>(opened.rig.view->AreaSlot(KindPhoto).At(1));
                ASSERT_NE(area, nullptr);
                ASSERT_TRUE(area->CostLeftOut);
                opened.rig.area = area;
            }
            const std::size_t before = area->PictureItems.size();
            const QStringList order = area->PlayOrder;
            const QByteArray redBytes = way == Way::ChooseAnew ? opened.Item(kRed).FileBytes : QByteArray();
            const QString name = way == Way::ChooseAnew ? kRed : QStringLiteral("图像9");
            const bool failed = WithFaults(succeed, kModes[1], [&] {
                if (way == Way::ChooseAnew) {
                    opened.rig.Send(2816, [&](CPhotoCrol& c) { c.CurrentItemName = kRed; });
                    opened.rig.Send(2817, [&](CPhotoCrol& c) {
                        c.CurrentItemName = kRed;
                        c.FilePath = chosen;
                    });
                } else {
                    opened.rig.Send(2755, [&](CPhotoCrol& c) {
                        c.CurrentItemName = name;
                        c.FilePath = chosen;
                    });
                }
            });
            const QStringList said = Said(opened.rig);
            CPhotopicCrol* item = nullptr;
            for (const auto& picture : area->PictureItems)
                if (picture->ItemName == name)
                    item = picture.get();
            const bool taken = way == Way::ChooseAnew ? item && item->FileBytes != redBytes
                                                      : area->PictureItems.size() != before;
            if (!taken) {
                ++refused;
                EXPECT_TRUE(failed);
                EXPECT_TRUE(said.contains(EditNoMemoryMessage(area->Name))) << said.join(QLatin1Char('\n')).toStdString();
                EXPECT_EQ(area->PictureItems.size(), before);
                EXPECT_EQ(area->PlayOrder, order);
            } else {
                ASSERT_NE(item, nullptr);
                EXPECT_FALSE(said.contains(EditNoMemoryMessage(area->Name)));
                EXPECT_FALSE(item->FileUndrawn);
                const PINGDATA page = item->PageRecord();
                EXPECT_TRUE(page.PageBitmap || page.StoredImage);
            }
            // Nothing is left for the save to draw: it is whole and opens.
            opened.rig.dialogs.shown.clear();
            ASSERT_TRUE(opened.rig.view->SaveProjectTo(target));
            EXPECT_EQ(Said(opened.rig), QStringList{UiTexts().Text(534)});
            Rig back(kWidth, kHeight);
            EXPECT_TRUE(back.view->OpenProjectFrom(target));
            if (!failed)
                break;
            ASSERT_LT(succeed, 200) << "the edit never ends without a failed allocation";
        }
        EXPECT_GT(refused, 0);
    }
}

// A picture chosen and not drawn yet (the record an add makes, before its drawing, in
// an area left out, whose save stores each item as it stands), each allocation of the
// save failing in turn: the drawing that fails is made once more, and the file is
// whole every time.
TEST(MemoryFaults, ASaveDrawsAChosenPictureOnceMore)
{
    QTemporaryDir files;
    const QString chosen = WritePicture(files.filePath(QStringLiteral("blue.bmp")), RGBColor(0, 0, 255), 64, 32);
    const QString target = files.filePath(QStringLiteral("b.ZQ"));
    Opened opened(QString{});
    opened.area->FilePath = chosen;
    opened.area->CurrentItemName = QStringLiteral("图像9");
    opened.area->AddPictureRecord();
    opened.area->CostLeftOut = true;
    const CPhotopicCrol& item = *opened.area->PictureItems.back();
    ASSERT_TRUE(item.FileUndrawn);
    ASSERT_TRUE(opened.rig.view->SaveProjectTo(target));
    const QByteArray whole = ReadAll(target);
    for (std::int64_t succeed = 0;; ++succeed) {
        SCOPED_TRACE(testing::Message() << "one allocation fails after " << succeed);
        opened.rig.dialogs.shown.clear();
        bool saved = false;
        const bool failed = WithFaults(succeed, kModes[0], [&] { saved = opened.rig.view->SaveProjectTo(target); });
        ASSERT_TRUE(saved) << Said(opened.rig).join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(ReadAll(target) == whole);
        EXPECT_TRUE(item.FileUndrawn);
        if (!failed)
            break;
        ASSERT_LT(succeed, 200) << "the save never ends without a failed allocation";
    }
}

} // namespace
} // namespace korva
