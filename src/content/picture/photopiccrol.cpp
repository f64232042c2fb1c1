#include "content/picture/photopiccrol.h"

#include <QFile>

#include "content/picture/itemfiles.h"
#include "content/picture/itemhost.h"
#include "platform/archive.h"
#include "platform/painter.h"
#include "platform/pictureloader.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

CPhotopicCrol::CPhotopicCrol()
{
    PINGDATA page;
    page.EntryOn = 1;
    page.EntryEffect = 9;
    page.StayTime = 2000;
    page.ExitEffect = 14;
    Page.Publish(ItemPageList{page});
}

PINGDATA CPhotopicCrol::PageRecord() const
{
    const auto pages = Page.Get();
    return pages->empty() ? PINGDATA() : pages->front();
}

void CPhotopicCrol::SetPage(const PINGDATA& page)
{
    Page.Publish(ItemPageList{page});
}

bool CPhotopicCrol::LoadPictureFile()
{
    if (FilePath.isEmpty())
        return true;
    QByteArray bytes;
    bool tooLarge = false;
    if (!ReadItemFile(FilePath, bytes, &tooLarge)) {
        TellUser(*this, tooLarge ? UiTexts().Format(msg::FileTooLargeToRead, {FilePath, MaxItemFileBytes >> 20})
                                 : ArchiveException::OpenFailedMessage(FilePath));
        return false;
    }
    FileBytes = std::move(bytes);
    FileHolder.reset();
    FileSize = std::int32_t(FileBytes.size());
    FileUndrawn = true;
    ReadFileSize.reset();
    return true;
}

namespace {

// The picture's bytes stretched over a page of that size (black when they cannot be
// decoded; the caller says so).
Bitmap DrawPictureItemPage(const QByteArray& bytes, QSize size, bool* decoded)
{
    Bitmap page(size.width(), size.height(), 0);
    const Bitmap picture = DecodePicture(bytes);
    *decoded = !picture.IsNull();
    if (*decoded) {
        // The whole picture over the whole page, whatever its aspect.
        Painter dc(page);
        dc.StretchBlt(0, 0, size.width(), size.height(), picture, 0, 0, picture.Width(), picture.Height());
    }
    return page;
}

} // namespace

QByteArray CPhotopicCrol::DrawnImage() const
{
    const QSize size = ItemPageSize(*this);
    if (!PageSizeDrawable(size))
        return PageImage(Bitmap());
    bool decoded = false;
    return PageImage(DrawPictureItemPage(FileBytes, size, &decoded));
}

void CPhotopicCrol::KeepAsImage()
{
    const QSize size = ItemPageSize(*this);
    if (!FileUndrawn || !PageSizeDrawable(size))
        return;
    PINGDATA page = PageRecord();
    page.Width = size.width();
    page.Height = size.height();
    page.ViewWindow = ViewWindow;
    page.PageBitmap.reset();
    FileBytes = DrawnImage();
    FileHolder.reset();
    FileUndrawn = false;
    page.StoredImage = std::make_shared<const QByteArray>(FileBytes);
    SetPage(page);
}

void CPhotopicCrol::RebuildPages()
{
    const QSize size = ItemPageSize(*this);
    PINGDATA page = PageRecord();
    page.Width = size.width();
    page.Height = size.height();
    page.ViewWindow = ViewWindow;
    page.PageBitmap = std::make_shared<Bitmap>();
    page.StoredImage.reset();
    if (PageSizeDrawable(size)) {
        bool decoded = false;
        *page.PageBitmap = DrawPictureItemPage(FileBytes, size, &decoded);
        if (!decoded)
            TellUser(*this, UiTexts().Text(258));
        // What a save stores and an open reads back is what later sizes are drawn
        // from (a black page for bytes that could not be decoded).
        FileBytes = QByteArray();
        FileHolder.reset();
        FileBytes = PageImage(*page.PageBitmap);
        FileUndrawn = false;
    }
    SetPage(page);
}

bool CPhotopicCrol::Compile()
{
    const ItemScreen screen = ScreenOf(*this);
    return Compile(screen.Color, screen.LedType);
}

bool CPhotopicCrol::Compile(int colorMode, int ledType)
{
    const bool packed = PackPages(*Page.Get(), ItemPageSize(*this), colorMode, ledType, Data);
    DataSize = std::int32_t(Data.size());
    return packed;
}

void CPhotopicCrol::Serialize(Archive& ar)
{
    CControlWindow::Serialize(ar);
    if (ar.IsStoring()) {
        ar << FilePath << ItemName << ReadFileSize.value_or(FileSize) << PageSelection;
        PINGDATA page = PageRecord();
        if (ar.SharedByIdentity() && FileUndrawn) {
            // Compared, not kept: the chosen file stands for the image it is to give.
            ar.WriteShared(FileBytes);
            StorePage(ar, page);
            return;
        }
        if (FileUndrawn && !page.PageBitmap && !page.StoredImage) {
            // Not drawn yet: the image it is to hold.
            const QSize size = ItemPageSize(*this);
            page.Width = PageSizeDrawable(size) ? size.width() : 0;
            page.Height = PageSizeDrawable(size) ? size.height() : 0;
            page.StoredImage = std::make_shared<const QByteArray>(DrawnImage());
        }
        StorePage(ar, page);
        return;
    }
    ar >> FilePath >> ItemName >> FileSize >> PageSelection;
    ReadFileSize = FileSize;
    // The picture file's bytes are not in the record: the stored page image takes
    // their place, so later sizes render from it. A large one an open keeps in the
    // item folder is viewed there, held while the item views it.
    QByteArray image;
    PINGDATA page = LoadPage(ar, ViewWindow, &image);
    // Undrawn (an open): what holds the image; drawn, the image owns its bytes.
    FileHolder = page.StoredImage;
    FileBytes = std::move(image);
    FileSize = std::int32_t(FileBytes.size());
    FileUndrawn = false;
    SetPage(page);
    // An image the open's reader passed over is read once the records are.
    if (FileHolder)
        WhenStoredImagesRead(ar, [this] {
            FileBytes = *FileHolder;
            FileSize = std::int32_t(FileBytes.size());
        });
}

} // namespace korva
