// A picture item is drawn from its picture: every size the editor brings it to is
// drawn from the chosen file again while it is the file chosen, and from the page's
// stored image once it is gone or changed, or after a reopen. What it costs does not
// depend on where it was drawn from.
#include <functional>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "content/text/textareasupport.h"
#include "platform/costbudget.h"
#include "platform/pictureloader.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"

#include "phototestkit.h"

namespace korva {
namespace {

using namespace phototest;

const QString kPictureName = QStringLiteral("图像1");

// A picture whose detail is a pixel wide: every pixel lit or dark in red and green on
// its own, blue a ramp, so any pixel drawn from a smaller copy shows.
ColorRef FinePixel(int x, int y, int variant)
{
    const int red = (x + 2 * y + variant) % 3 == 0 ? 255 : 0;
    const int green = ((x ^ y) & 1) != 0 ? 255 : 0;
    return RGBColor(red, green, (x * 7 + y * 13 + variant * 5) & 0xFF);
}

Bitmap FinePicture(QSize size, int variant = 0)
{
    Bitmap picture(size.width(), size.height(), 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.SetPixel(x, y, FinePixel(x, y, variant));
    return picture;
}

QString WriteFinePicture(const QString& path, QSize size, int variant = 0)
{
    if (!WriteBitmapFile(path, FinePicture(size, variant)))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    return path;
}

// The source stretched over a page of that size, the whole picture over the whole
// page: each page pixel takes the source pixel under its centre.
ColorRef StretchedPixel(QSize source, QSize page, int x, int y)
{
    const auto from = [](int at, int to, int of) { return int((2 * std::int64_t(at) + 1) * of / (2 * to)); };
    return FinePixel(from(x, page.width(), source.width()), from(y, page.height(), source.height()), 0);
}

// Pixels of a drawn page that are not the source stretched to its size (all of them
// when the page has another size).
int PixelsOffTheSource(const Bitmap& page, QSize source, QSize size)
{
    if (page.Width() != size.width() || page.Height() != size.height())
        return size.width() * size.height();
    int off = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            off += (page.GetPixel(x, y) & 0xFFFFFF) != StretchedPixel(source, size, x, y);
    return off;
}

Bitmap PicturePage(const CPhotoCrol& area, std::size_t k = 0)
{
    const auto page = area.PictureItems.at(k)->PageRecord().PageBitmap;
    return page ? *page : Bitmap();
}

void AddFinePicture(Rig& rig, const QString& path, const QString& name = kPictureName)
{
    rig.Send(2755, [&](CPhotoCrol& c) {
        c.CurrentItemName = name;
        c.FilePath = path;
    });
}

void ResizeInPane(Rig& rig, QSize size)
{
    if (size.width() != rig.area->Width)
        rig.Send(2728, [&](CPhotoCrol& c) { c.Width = size.width(); });
    if (size.height() != rig.area->Height)
        rig.Send(2729, [&](CPhotoCrol& c) { c.Height = size.height(); });
}

// The area's bottom-right corner dragged with the mouse to make it that size.
void ResizeByDrag(Rig& rig, QSize size)
{
    CKORVAView& view = *rig.view;
    const QPoint corner = rig.area->ScreenPos + QPoint(rig.area->Width, rig.area->Height);
    const QPoint to = corner + QPoint(size.width() - rig.area->Width, size.height() - rig.area->Height);
    const auto at = [](QPoint p) { return CKORVAView::PointToLParam(p); };
    sendMessage(&view, CKORVAView::WM_MOUSEMOVE, 0, at(corner));
    sendMessage(&view, CKORVAView::WM_LBUTTONDOWN, CKORVAView::MK_LBUTTON, at(corner));
    for (int i = 0; i <= 4; ++i)
        sendMessage(&view, CKORVAView::WM_MOUSEMOVE, CKORVAView::MK_LBUTTON, at(corner + (to - corner) * i / 4));
    sendMessage(&view, CKORVAView::WM_LBUTTONUP, 0, at(to));
}

// Every size the editor draws a picture at is the picture stretched to that size, as
// a picture chosen at that size is drawn: on the canvas, on the sign, and in the
// project saved and opened again.
TEST(PictureSource, EverySizeIsDrawnFromThePicture)
{
    struct Case {
        const char* what;
        QSize picture;
        QSize area; // where the picture is added
        // The steps after the add; what is drawn at the end, as the canvas shows it.
        std::function<Bitmap(Rig&)> steps;
        QSize end;
    };
    const Case cases[] = {
        {"128 x 64 added at 64 x 32, then 128 x 64 in the pane", {128, 64}, {64, 32},
         [](Rig& r) {
             ResizeInPane(r, {128, 64});
             return r.Shown();
         },
         {128, 64}},
        {"128 x 64 added at 64 x 32, then 128 x 64 by a mouse drag", {128, 64}, {64, 32},
         [](Rig& r) {
             ResizeByDrag(r, {128, 64});
             EXPECT_EQ(QSize(r.area->Width, r.area->Height), QSize(128, 64));
             return r.Shown();
         },
         {128, 64}},
        {"128 x 64 added at 64 x 32, then 128 x 64, saved and opened", {128, 64}, {64, 32},
         [](Rig& r) {
             ResizeInPane(r, {128, 64});
             // The save's own notice aside.
             const std::size_t said = r.dialogs.shown.size();
             const QString path = r.Save();
             r.dialogs.shown.resize(said);
             Rig other;
             EXPECT_TRUE(other.view->OpenProjectFrom(path));
             other.area = dynamic_cast<CPhotoCrol*>(other.view->AreaSlot(KindPhoto).At(0));
             if (!other.area)
                 return Bitmap();
             other.Select(kPictureName);
             // The file's size as the item was drawn from it.
             EXPECT_EQ(other.area->PictureItems.at(0)->ReadFileSize.value_or(-1),
                       std::int32_t(QFileInfo(r.area->PictureItems.at(0)->FilePath).size()));
             return other.Shown();
         },
         {128, 64}},
        {"128 x 64 at 128 x 64, height 32 and back", {128, 64}, {128, 64},
         [](Rig& r) {
             ResizeInPane(r, {128, 32});
             ResizeInPane(r, {128, 64});
             return r.Shown();
         },
         {128, 64}},
        {"128 x 64 at 128 x 64, width 127 and back", {128, 64}, {128, 64},
         [](Rig& r) {
             ResizeInPane(r, {127, 64});
             ResizeInPane(r, {128, 64});
             return r.Shown();
         },
         {128, 64}},
        {"300 x 100 added at 64 x 32, then 256 x 96", {300, 100}, {64, 32},
         [](Rig& r) {
             ResizeInPane(r, {256, 96});
             return r.Shown();
         },
         {256, 96}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(c.area.width(), c.area.height());
        const QString path = WriteFinePicture(QDir(rig.folder.path()).filePath(QStringLiteral("fine.bmp")), c.picture);
        AddFinePicture(rig, path);
        ASSERT_EQ(rig.area->PictureItems.size(), 1u);
        EXPECT_EQ(PixelsOffTheSource(PicturePage(*rig.area), c.picture, c.area), 0) << "as added";
        const std::size_t said = rig.dialogs.shown.size();
        const Bitmap shown = c.steps(rig);
        EXPECT_EQ(PixelsOffTheSource(PicturePage(*rig.area), c.picture, c.end), 0) << "the page";
        EXPECT_EQ(PixelsOffTheSource(shown, c.picture, c.end), 0) << "the canvas";
        for (std::size_t k = said; k < rig.dialogs.shown.size(); ++k)
            ADD_FAILURE() << "said: " << rig.dialogs.shown[k].text.toStdString();
        // An item drawn from its file keeps the file's size.
        EXPECT_EQ(rig.area->PictureItems[0]->FileSize, std::int32_t(QFileInfo(path).size()));
    }
}

// The card compile packs an item a resize left at another size as it shows once
// selected: drawn from its picture too.
TEST(PictureSource, AnItemLeftAtAnotherSizeIsCompiledFromThePicture)
{
    Rig rig(64, 32);
    const QSize picture(128, 64);
    AddFinePicture(rig, WriteFinePicture(QDir(rig.folder.path()).filePath(QStringLiteral("fine.bmp")), picture));
    rig.AddPicture(QStringLiteral("图像2"), LedRed);
    ResizeInPane(rig, {128, 64});
    ASSERT_EQ(rig.area->PictureItems[0]->PageRecord().Width, 64); // not the current item: left at its size
    CardContent card;
    ASSERT_TRUE(rig.area->Compile(card));
    ASSERT_EQ(card.Items.size(), 2u);
    Bitmap expected(128, 64, 0);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            expected.SetPixel(x, y, StretchedPixel(picture, {128, 64}, x, y));
    PINGDATA page;
    page.PageBitmap = std::make_shared<Bitmap>(expected);
    std::vector<std::uint8_t> packed;
    ASSERT_TRUE(PackPages({page}, {128, 64}, OneColor, PosterLed, packed));
    EXPECT_EQ(card.Items[0].Data, packed);
}

// The card data of one picture item: the source stretched to that size.
std::vector<std::uint8_t> StretchedCardData(QSize source, QSize size)
{
    Bitmap expected(size.width(), size.height(), 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            expected.SetPixel(x, y, StretchedPixel(source, size, x, y));
    PINGDATA page;
    page.PageBitmap = std::make_shared<Bitmap>(expected);
    std::vector<std::uint8_t> packed;
    EXPECT_TRUE(PackPages({page}, size, OneColor, PosterLed, packed));
    return packed;
}

// The card items of an area that are not its pictures stretched to that size.
std::vector<std::size_t> ItemsOffTheCard(CPhotoCrol& area, QSize source, QSize size)
{
    CardContent card;
    EXPECT_TRUE(area.Compile(card));
    const std::vector<std::uint8_t> expected = StretchedCardData(source, size);
    std::vector<std::size_t> off;
    for (std::size_t k = 0; k < card.Items.size(); ++k)
        if (card.Items[k].Data != expected)
            off.push_back(k);
    return off;
}

CPhotoCrol* OpenIn(Rig& other, const QString& path)
{
    EXPECT_TRUE(other.view->OpenProjectFrom(path));
    other.area = dynamic_cast<CPhotoCrol*>(other.view->AreaSlot(KindPhoto).At(0));
    return other.area;
}

// The compile packs the pictures a resize left behind from pages drawn for the card
// alone, one copy at a time: none of them makes the stored image a save would keep
// (on a 4096 x 4096 area, 48 MiB each beside its page). The card is as before, and the
// items keep what they held.
TEST(PictureSource, ACompileDrawsPicturesLeftBehindWithoutTheirStoredImages)
{
    Rig rig(64, 32);
    const QSize picture(128, 64);
    const QString file = WriteFinePicture(QDir(rig.folder.path()).filePath(QStringLiteral("fine.bmp")), picture);
    AddFinePicture(rig, file);
    AddFinePicture(rig, file, QStringLiteral("图像2"));
    AddFinePicture(rig, file, QStringLiteral("图像3"));
    ResizeInPane(rig, {128, 64});
    ASSERT_EQ(rig.area->PictureItems[0]->PageRecord().Width, 64);
    ASSERT_EQ(rig.area->PictureItems[1]->PageRecord().Width, 64);
    const QByteArray kept = rig.area->PictureItems[0]->FileBytes;
    const int madeBefore = PageImagesMade().load();
    EXPECT_EQ(ItemsOffTheCard(*rig.area, picture, {128, 64}), std::vector<std::size_t>{});
    EXPECT_EQ(PageImagesMade() - madeBefore, 0);
    EXPECT_EQ(rig.area->PictureItems[0]->PageRecord().Width, 64);
    EXPECT_EQ(rig.area->PictureItems[0]->FileBytes, kept);
}

// What a save holds is what the card gets: a picture a resize left at its old size
// is stored drawn at the area's size from its picture, so the project opened again
// sends the same card and costs what the editor counted.
TEST(PictureSource, ASaveHoldsWhatTheCardGets)
{
    Rig rig(64, 32);
    const QSize picture(128, 64);
    const QString file = WriteFinePicture(QDir(rig.folder.path()).filePath(QStringLiteral("fine.bmp")), picture);
    AddFinePicture(rig, file);
    AddFinePicture(rig, file, QStringLiteral("图像2"));
    ResizeInPane(rig, {128, 64});
    EXPECT_EQ(ItemsOffTheCard(*rig.area, picture, {128, 64}), std::vector<std::size_t>{}) << "the editor's card";
    const std::int64_t counted = CostOf(ProjectModel::AreaCostOf(*rig.area));
    const std::size_t said = rig.dialogs.shown.size();
    const QString path = rig.Save();
    rig.dialogs.shown.resize(said);
    Rig other;
    ASSERT_NE(OpenIn(other, path), nullptr);
    ASSERT_EQ(other.area->PictureItems.size(), 2u);
    EXPECT_EQ(ItemsOffTheCard(*other.area, picture, {128, 64}), std::vector<std::size_t>{}) << "opened";
    EXPECT_EQ(CostOf(ProjectModel::AreaCostOf(*other.area)), counted);
    for (const auto& item : other.area->PictureItems)
        EXPECT_EQ(PixelsOffTheSource(*item->PageRecord().PageBitmap, picture, {128, 64}), 0);
    // The item left behind keeps its page in the editor.
    EXPECT_EQ(rig.area->PictureItems[0]->PageRecord().Width, 64);
    EXPECT_TRUE(rig.dialogs.shown.size() == said);
}

// A save stores a picture a resize left behind from the page drawn for it alone: the
// record holds the page's bitmap, so the stored image the item would keep is not made
// beside it (48 MiB at 4096 x 4096). The file opened again is as the card gets it.
TEST(PictureSource, ASaveDrawsPicturesLeftBehindWithoutTheirStoredImages)
{
    Rig rig(64, 32);
    const QSize picture(128, 64);
    const QString file = WriteFinePicture(QDir(rig.folder.path()).filePath(QStringLiteral("fine.bmp")), picture);
    AddFinePicture(rig, file);
    AddFinePicture(rig, file, QStringLiteral("图像2"));
    AddFinePicture(rig, file, QStringLiteral("图像3"));
    ResizeInPane(rig, {128, 64});
    const int madeBefore = PageImagesMade().load();
    const QString path = rig.Save();
    EXPECT_EQ(PageImagesMade() - madeBefore, 0);
    Rig other;
    ASSERT_NE(OpenIn(other, path), nullptr);
    EXPECT_EQ(ItemsOffTheCard(*other.area, picture, {128, 64}), std::vector<std::size_t>{});
}

// An opened item draws every later size from the image it was opened with: a size
// and back loses nothing, on the canvas, the card and the next save.
TEST(PictureSource, AnOpenedItemKeepsTheImageItWasOpenedWith)
{
    struct Case {
        const char* what;
        std::function<void(Rig&)> there, back;
    };
    const Case cases[] = {
        {"height 32 and back", [](Rig& r) { ResizeInPane(r, {128, 32}); }, [](Rig& r) { ResizeInPane(r, {128, 64}); }},
        {"width 127 and back", [](Rig& r) { ResizeInPane(r, {127, 64}); }, [](Rig& r) { ResizeInPane(r, {128, 64}); }},
        {"a border on and off", [](Rig& r) { r.Send(2745, [](CPhotoCrol& a) { a.BorderOn = true; }); },
         [](Rig& r) { r.Send(2745, [](CPhotoCrol& a) { a.BorderOn = false; }); }},
    };
    const QSize picture(128, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig maker(128, 64);
        AddFinePicture(maker, WriteFinePicture(QDir(maker.folder.path()).filePath(QStringLiteral("fine.bmp")), picture));
        const QString path = maker.Save();
        Rig rig;
        ASSERT_NE(OpenIn(rig, path), nullptr);
        rig.Select(kPictureName);
        const std::size_t said = rig.dialogs.shown.size();
        c.there(rig);
        ASSERT_NE(PicturePage(*rig.area).Width() * PicturePage(*rig.area).Height(), 128 * 64);
        c.back(rig);
        EXPECT_EQ(PixelsOffTheSource(PicturePage(*rig.area), picture, {128, 64}), 0) << "the page";
        EXPECT_EQ(PixelsOffTheSource(rig.Shown(), picture, {128, 64}), 0) << "the canvas";
        EXPECT_EQ(ItemsOffTheCard(*rig.area, picture, {128, 64}), std::vector<std::size_t>{}) << "the card";
        EXPECT_EQ(rig.dialogs.shown.size(), said);
        // The next save holds the detail too.
        Rig again;
        ASSERT_NE(OpenIn(again, rig.Save(QStringLiteral("again.ZQ"))), nullptr);
        again.Select(kPictureName);
        EXPECT_EQ(PixelsOffTheSource(PicturePage(*again.area), picture, {128, 64}), 0) << "the next save";
    }
}

// An opened item holds the image it was opened with, a save its page's image: the
// project saved after a size opens again within what the editor counted for it.
TEST(PictureSource, AnOpenedItemCountsWhatItsSaveHolds)
{
    for (const QSize size : {QSize(128, 64), QSize(32, 16)}) {
        SCOPED_TRACE(size.width());
        Rig maker(64, 32);
        AddFinePicture(maker,
                       WriteFinePicture(QDir(maker.folder.path()).filePath(QStringLiteral("fine.bmp")), {64, 32}));
        Rig rig;
        ASSERT_NE(OpenIn(rig, maker.Save()), nullptr);
        rig.Select(kPictureName);
        ResizeInPane(rig, size);
        const std::int64_t counted = CostOf(ProjectModel::AreaCostOf(*rig.area));
        Rig again;
        ASSERT_NE(OpenIn(again, rig.Save()), nullptr);
        EXPECT_LE(CostOf(ProjectModel::AreaCostOf(*again.area)), counted);
        // What the editor holds is counted too.
        const CPhotopicCrol& item = *rig.area->PictureItems.at(0);
        EXPECT_GE(counted, std::int64_t(item.FileBytes.size()) + PictureBytes(size.width(), size.height()));
    }
}

// An item opened without an inner box holds the empty page; given a box, it shows a
// black page, and no error: there was nothing to show. So too where the empty page's
// image is a bitmap of 1 x 1, as the platform stores it.
TEST(PictureSource, AnItemOpenedWithoutABoxIsBlackOnceItHasOne)
{
    for (const bool platform : {false, true}) {
        SCOPED_TRACE(platform ? "the platform's 1 x 1 image" : "an image of no size");
        Rig maker(64, 32);
        AddFinePicture(maker,
                       WritePicture(QDir(maker.folder.path()).filePath(QStringLiteral("g.bmp")), LedGreen, 64, 32));
        maker.Send(2729, [](CPhotoCrol& a) { a.Height = 2; });
        maker.Send(2745, [](CPhotoCrol& a) { a.BorderOn = true; });
        ASSERT_FALSE(InnerBoxOf(*maker.area).Drawable());
        if (platform) {
            PINGDATA page = maker.area->PictureItems.at(0)->PageRecord();
            ASSERT_EQ(page.Width * page.Height, 0);
            page.PageBitmap = std::make_shared<Bitmap>(1, 1, LedGreen);
            page.StoredImage.reset();
            maker.area->PictureItems[0]->SetPage(page);
        }
        const QString path = maker.Save();
        Rig rig;
        ASSERT_NE(OpenIn(rig, path), nullptr);
        const std::size_t said = rig.dialogs.shown.size();
        rig.Send(2745, [](CPhotoCrol& a) { a.BorderOn = false; });
        rig.Send(2729, [](CPhotoCrol& a) { a.Height = 32; });
        for (std::size_t k = said; k < rig.dialogs.shown.size(); ++k)
            ADD_FAILURE() << "said: " << rig.dialogs.shown[k].text.toStdString();
        const Bitmap page = PicturePage(*rig.area);
        EXPECT_EQ(QSize(page.Width(), page.Height()), QSize(64, 32));
        EXPECT_TRUE(AllBlack(page));
    }
}

// Once the file is gone, is another picture or no plain file, a later size is drawn
// from the page's stored image, as after a reopen; the user is told once, the item
// named, however often it is drawn so, and however often the file comes back and goes
// again. The file back as it was chosen, the picture is drawn from it again; chosen
// anew, its loss is told again.
TEST(PictureSource, AFileGoneOrChangedIsDrawnFromTheStoredPage)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> change;
    };
    const Case cases[] = {
        {"deleted", [](const QString& path) { QFile::remove(path); }},
        {"another picture of the same size", [](const QString& path) { WriteFinePicture(path, {128, 64}, 1); }},
        {"another picture of another size", [](const QString& path) { WriteFinePicture(path, {120, 64}, 1); }},
        {"a file of other bytes", [](const QString& path) { WriteFile(path, "not a picture"); }},
        {"a folder", [](const QString& path) {
             QFile::remove(path);
             QDir().mkpath(path);
         }},
        {"a pipe", [](const QString& path) {
             QFile::remove(path);
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(64, 32);
        const QString path = WriteFinePicture(QDir(rig.folder.path()).filePath(QStringLiteral("fine.bmp")), {128, 64});
        AddFinePicture(rig, path);
        const Bitmap small = PicturePage(*rig.area);
        ASSERT_EQ(small.Width(), 64);
        const std::size_t said = rig.dialogs.shown.size();
        c.change(path);
        for (int round = 0; round < 3; ++round) {
            ResizeInPane(rig, {128, 64});
            const Bitmap large = PicturePage(*rig.area);
            ASSERT_EQ(QSize(large.Width(), large.Height()), QSize(128, 64));
            int off = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 128; ++x)
                    off += large.GetPixel(x, y) != small.GetPixel(x / 2, y / 2);
            EXPECT_EQ(off, 0) << "round " << round;
            ResizeInPane(rig, {64, 32});
        }
        ASSERT_EQ(rig.dialogs.shown.size(), said + 1);
        EXPECT_EQ(rig.dialogs.shown.back().text, UiTexts().Format(msg::PictureSourceLost, {kPictureName, path}));
        QDir(path).removeRecursively();
        QFile::remove(path);
        WriteFinePicture(path, {128, 64});
        ResizeInPane(rig, {128, 64});
        EXPECT_EQ(PixelsOffTheSource(PicturePage(*rig.area), {128, 64}, {128, 64}), 0) << "the file back";
        // Gone and back again and again, a size each time: nothing more is said.
        for (int round = 0; round < 4; ++round) {
            QFile::remove(path);
            ResizeInPane(rig, {64, 32});
            WriteFinePicture(path, {128, 64});
            ResizeInPane(rig, {128, 64});
            EXPECT_EQ(PixelsOffTheSource(PicturePage(*rig.area), {128, 64}, {128, 64}), 0) << "back " << round;
        }
        EXPECT_EQ(rig.dialogs.shown.size(), said + 1);
        // Chosen again, then gone: said again.
        AddFinePicture(rig, path);
        ASSERT_EQ(rig.dialogs.shown.size(), said + 1);
        QFile::remove(path);
        ResizeInPane(rig, {64, 32});
        ASSERT_EQ(rig.dialogs.shown.size(), said + 2);
        EXPECT_EQ(rig.dialogs.shown.back().text, UiTexts().Format(msg::PictureSourceLost, {kPictureName, path}));
    }
}

// A file that will not open is told in the window's language: a project that is not
// there or is a folder, a picture that is a folder or a pipe.
TEST(PictureSource, AFileThatWillNotOpenIsToldInTheLanguageShown)
{
    const QString languages = QStringLiteral(KORVA_TEST_DATA "/../../config/language/");
    const char* const files[3] = {nullptr, "TraditionalChinese.inf", "English.inf"};
    const char16_t* const words[3][2] = {{u"无法打开", u"。"}, {u"無法開啟", u"。"}, {u"Unable to open ", u"."}};
    struct Case {
        const char* what;
        std::function<QString(const QString&)> make; // the path, made in the folder given
        bool picture;                                // chosen as a picture, not opened as a project
    };
    const Case cases[] = {
        {"a missing project", [](const QString& dir) { return dir + QStringLiteral("/gone.ZQ"); }, false},
        {"a folder as a project",
         [](const QString& dir) {
             QDir().mkpath(dir + QStringLiteral("/folder.ZQ"));
             return dir + QStringLiteral("/folder.ZQ");
         },
         false},
        {"a folder as a picture",
         [](const QString& dir) {
             QDir().mkpath(dir + QStringLiteral("/folder.bmp"));
             return dir + QStringLiteral("/folder.bmp");
         },
         true},
        {"a pipe as a picture",
         [](const QString& dir) {
             const QString path = dir + QStringLiteral("/pipe.bmp");
             EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
             return path;
         },
         true},
    };
    for (int language = 0; language < 3; ++language) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", " << c.what);
            Rig rig(64, 32);
            if (files[language]) {
                ASSERT_TRUE(UiTexts().LoadLanguageFile(languages + QLatin1String(files[language])));
            }
            const QString path = c.make(rig.folder.path());
            if (c.picture)
                AddFinePicture(rig, path);
            else
                EXPECT_FALSE(rig.view->OpenProjectFrom(path));
            ASSERT_EQ(rig.dialogs.shown.size(), 1u);
            EXPECT_EQ(rig.dialogs.shown[0].text,
                      QString::fromUtf16(words[language][0]) + path + QString::fromUtf16(words[language][1]));
        }
    }
}

// Pictures chosen from one folder, and the folder moved: each work that draws some of
// them from their pages says so in one message naming them all, the edit the one it
// draws, the save the others; each item is named once.
TEST(PictureSource, PicturesGoneTogetherAreToldOnceAWork)
{
    Rig rig(64, 32);
    QDir folder(rig.folder.path());
    ASSERT_TRUE(folder.mkdir(QStringLiteral("chosen")));
    const QStringList names{QStringLiteral("图像1"), QStringLiteral("图像2"), QStringLiteral("图像3")};
    QStringList paths;
    for (const QString& name : names) {
        paths << WriteFinePicture(folder.filePath(QStringLiteral("chosen/%1.bmp").arg(name)), {128, 64});
        AddFinePicture(rig, paths.back(), name);
    }
    ASSERT_TRUE(folder.rename(QStringLiteral("chosen"), QStringLiteral("moved")));
    // What each step tells, but the save's word that it has saved.
    const auto toldBy = [&](const std::function<void()>& step) {
        const std::size_t said = rig.dialogs.shown.size();
        step();
        QStringList told;
        for (std::size_t i = said; i < rig.dialogs.shown.size(); ++i)
            if (rig.dialogs.shown[i].text != UiTexts().Text(534))
                told << rig.dialogs.shown[i].text;
        return told;
    };

    const QStringList edit = toldBy([&] { ResizeInPane(rig, {128, 64}); });
    const qsizetype current = names.indexOf(rig.area->CurrentItemName);
    ASSERT_GE(current, 0);
    EXPECT_EQ(edit, QStringList{UiTexts().Format(msg::PictureSourceLost, {names[current], paths[current]})});

    QStringList others = names;
    QStringList othersPaths = paths;
    others.removeAt(current);
    othersPaths.removeAt(current);
    const QString saved = folder.filePath(QStringLiteral("p.ZQ"));
    const QStringList save = toldBy([&] { ASSERT_TRUE(rig.view->SaveProjectTo(saved)); });
    ASSERT_EQ(save.size(), 1);
    EXPECT_TRUE(save[0].startsWith(UiTexts().Format(msg::PictureSourcesLost, {JoinedNames(others)})));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(save[0].contains(othersPaths[i])) << "the detail names " << othersPaths[i].toStdString();
    EXPECT_TRUE(toldBy([&] { ASSERT_TRUE(rig.view->SaveProjectTo(saved)); }).isEmpty());
}

// A chosen file that cannot be decoded says so once, at its add: later sizes are drawn
// from the black page it left.
// Bytes that are no picture, or a bitmap cut short (drawn half black with no word
// before), leave a black page and are reported once, naming the file.
TEST(PictureSource, AnUndecodablePictureIsReportedOnce)
{
    struct Case {
        const char* what;
        const char* name;
        std::function<void(const QString&)> write;
    };
    const Case cases[] = {
        {"no picture", "bad.jpg", [](const QString& path) { WriteFile(path, "\xFF\xD8 not a picture"); }},
        {"a bitmap cut short", "cut.bmp", [](const QString& path) {
             WriteFinePicture(path, {128, 64});
             QFile file(path);
             ASSERT_TRUE(file.resize(file.size() * 46 / 100));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(64, 32);
        const QString path = QDir(rig.folder.path()).filePath(QLatin1String(c.name));
        c.write(path);
        AddFinePicture(rig, path);
        ASSERT_EQ(rig.area->PictureItems.size(), 1u);
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].text, path + QStringLiteral(": ") + UiTexts().Text(258));
        EXPECT_TRUE(AllBlack(PicturePage(*rig.area)));
        for (const QSize size : {QSize(128, 64), QSize(64, 32), QSize(100, 40)})
            ResizeInPane(rig, size);
        EXPECT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_TRUE(AllBlack(PicturePage(*rig.area)));
    }
}

// A reopened item knows no picture: a later size is drawn from its stored page, the
// file beside it or not.
TEST(PictureSource, AReopenedItemIsDrawnFromItsStoredPage)
{
    Rig rig(64, 32);
    const QString picture = WriteFinePicture(QDir(rig.folder.path()).filePath(QStringLiteral("fine.bmp")), {128, 64});
    AddFinePicture(rig, picture);
    const Bitmap small = PicturePage(*rig.area);
    const QString path = rig.Save();
    Rig other;
    ASSERT_TRUE(other.view->OpenProjectFrom(path));
    other.area = dynamic_cast<CPhotoCrol*>(other.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(other.area, nullptr);
    ResizeInPane(other, {128, 64});
    const Bitmap large = PicturePage(*other.area);
    ASSERT_EQ(QSize(large.Width(), large.Height()), QSize(128, 64));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(large.GetPixel(x, y), small.GetPixel(x / 2, y / 2)) << x << "," << y;
}

struct SourceBudgetScope {
    std::int64_t before = ProjectModel::ProjectBudgetBytes;
    explicit SourceBudgetScope(std::int64_t bytes) { ProjectModel::ProjectBudgetBytes = bytes; }
    ~SourceBudgetScope() { ProjectModel::ProjectBudgetBytes = before; }
};

// An area an open left out is saved as it was read: a picture it holds at another
// size is not drawn for the save.
TEST(PictureSource, AnAreaLeftOutIsSavedAsRead)
{
    Rig maker(64, 32);
    const QString file = WriteFinePicture(QDir(maker.folder.path()).filePath(QStringLiteral("fine.bmp")), {128, 64});
    AddFinePicture(maker, file);
    AddFinePicture(maker, file, QStringLiteral("图像2"));
    ResizeInPane(maker, {128, 64});
    // As an older build saved it: the first item at its old size.
    maker.area->CostLeftOut = true;
    const QString path = maker.Save();
    Rig other;
    {
        const SourceBudgetScope budget(1);
        other.view->OpenProjectFrom(path);
    }
    other.area = dynamic_cast<CPhotoCrol*>(other.view->AreaSlot(KindPhoto).At(0));
    ASSERT_NE(other.area, nullptr);
    ASSERT_TRUE(other.area->CostLeftOut);
    ASSERT_EQ(other.area->PictureItems.at(0)->PageRecord().Width, 64);
    Rig again;
    ASSERT_NE(OpenIn(again, other.Save(QStringLiteral("again.ZQ"))), nullptr);
    ASSERT_EQ(again.area->PictureItems.size(), 2u);
    EXPECT_EQ(again.area->PictureItems[0]->PageRecord().Width, 64);
    EXPECT_EQ(again.area->PictureItems[0]->Width, 64);
}

// A chosen picture is judged before anything of it is drawn: a refused add decodes
// nothing; a taken one decodes its file once, and so does a picture chosen again by
// the item's modify.
TEST(PictureSource, AnAddDecodesItsPictureOnceAndARefusedOneNever)
{
    Rig rig(2048, 2048);
    const QString path = QDir(rig.folder.path()).filePath(QStringLiteral("large.bmp"));
    ASSERT_TRUE(WriteBitmapFile(path, Bitmap(2048, 2048, LedGreen)));
    ASSERT_GE(QFileInfo(path).size(), qint64(12) << 20);
    {
        // The page would fit, its image not.
        const SourceBudgetScope budget(rig.view->ProjectCost() + PictureBytes(2048, 2048));
        const std::uint64_t before = PicturesDecoded();
        const std::size_t said = rig.dialogs.shown.size();
        AddFinePicture(rig, path);
        EXPECT_TRUE(rig.area->PictureItems.empty());
        EXPECT_EQ(PicturesDecoded() - before, 0u);
        ASSERT_EQ(rig.dialogs.shown.size(), said + 1);
        EXPECT_EQ(rig.dialogs.shown.back().text, ProjectTooLargeMessage(rig.area->Name));
    }
    const std::uint64_t before = PicturesDecoded();
    AddFinePicture(rig, path, QStringLiteral("图像2"));
    ASSERT_EQ(rig.area->PictureItems.size(), 1u);
    EXPECT_EQ(PicturesDecoded() - before, 1u);
    ASSERT_TRUE(rig.area->PictureItems[0]->PageRecord().PageBitmap);
    EXPECT_EQ(rig.area->PictureItems[0]->PageRecord().PageBitmap->GetPixel(2047, 2047), LedGreen);

    const QString other = QDir(rig.folder.path()).filePath(QStringLiteral("other.bmp"));
    ASSERT_TRUE(WriteBitmapFile(other, Bitmap(1024, 1024, LedRed)));
    const std::uint64_t beforeModify = PicturesDecoded();
    rig.Send(2817, [&](CPhotoCrol& c) {
        c.CurrentItemName = QStringLiteral("图像2");
        c.FilePath = other;
    });
    EXPECT_EQ(PicturesDecoded() - beforeModify, 1u);
    EXPECT_EQ(rig.area->PictureItems[0]->PageRecord().PageBitmap->GetPixel(2047, 2047), LedRed);
}

// A picture in an area whose border leaves no inner box holds its empty page alone,
// as the project opened again does.
TEST(PictureSource, NoInnerBoxCostsTheSameEditedAndOpened)
{
    struct Case {
        const char* what;
        bool boxFirst; // the box gone before the picture is added
        int height;    // of the area, its border 1 wide
    };
    for (const Case& c : {Case{"the box gone, then the picture added", true, 2},
                          Case{"the picture added, then the box gone", false, 2},
                          Case{"a border wider than the area", false, 1}}) {
        SCOPED_TRACE(c.what);
        Rig rig(64, 32);
        const QString picture = WritePicture(QDir(rig.folder.path()).filePath(QStringLiteral("big.bmp")), LedGreen,
                                             1024, 512);
        const auto noBox = [&] {
            rig.Send(2729, [&](CPhotoCrol& a) { a.Height = c.height; });
            rig.Send(2745, [](CPhotoCrol& a) { a.BorderOn = true; });
            ASSERT_FALSE(InnerBoxOf(*rig.area).Drawable());
        };
        if (c.boxFirst)
            noBox();
        AddFinePicture(rig, picture);
        if (!c.boxFirst)
            noBox();
        ASSERT_EQ(rig.area->PictureItems.size(), 1u);
        const std::int64_t edited = CostOf(ProjectModel::AreaCostOf(*rig.area));
        EXPECT_LT(edited, QFileInfo(picture).size());
        const QString path = rig.Save();
        Rig other;
        ASSERT_TRUE(other.view->OpenProjectFrom(path));
        const CControlWindow* opened = other.view->AreaSlot(KindPhoto).At(0);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(CostOf(ProjectModel::AreaCostOf(*opened)), edited);

        // The box back: drawn from the picture again.
        rig.Send(2745, [](CPhotoCrol& a) { a.BorderOn = false; });
        rig.Send(2729, [](CPhotoCrol& a) { a.Height = 32; });
        const Bitmap page = PicturePage(*rig.area);
        ASSERT_EQ(QSize(page.Width(), page.Height()), QSize(64, 32));
        EXPECT_EQ(page.GetPixel(63, 31), LedGreen);
    }
}

} // namespace
} // namespace korva
