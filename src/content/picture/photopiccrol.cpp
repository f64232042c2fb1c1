#include "content/picture/photopiccrol.h"

#include <new>
#include <utility>

#include <QCryptographicHash>

#include "content/picture/itemfiles.h"
#include "content/picture/itemhost.h"
#include "platform/archive.h"
#include "platform/freedmemory.h"
#include "platform/painter.h"
#include "platform/pictureloader.h"
#include "texts/messageslots.h"
#include "texts/readfailure.h"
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

namespace {

// Taken at each choice and each draw from the file: BLAKE2b hashes several times as
// fast as SHA-256 here.
QByteArray PictureDigest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}

} // namespace

bool CPhotopicCrol::LoadPictureFile()
{
    if (FilePath.isEmpty())
        return true;
    QByteArray bytes;
    bool tooLarge = false;
    if (!ReadItemFile(FilePath, bytes, &tooLarge)) {
        TellUser(*this, tooLarge ? UiTexts().Format(msg::FileTooLargeToRead, {FilePath, MaxItemFileBytes >> 20})
                                 : OpenFailedText(FilePath));
        return false;
    }
    Source = {FilePath, qint64(bytes.size()), PictureDigest(bytes)};
    FileBytes = std::move(bytes);
    FileHolder.reset();
    FileSize = std::int32_t(FileBytes.size());
    FileUndrawn = true;
    FromOpenedImage = false;
    SourceLossTold = false;
    DamageTold = false;
    ReadFileSize.reset();
    return true;
}

namespace {

// The chosen picture's bytes while its file holds them still, read again through one
// handle; empty when it is gone, changed or no plain file (or no picture is known).
QByteArray ChosenPictureBytes(const CPhotopicCrol::PictureSource& source)
{
    if (source.Digest.isEmpty())
        return {};
    QByteArray bytes;
    if (!ReadItemFile(source.Path, bytes) || qint64(bytes.size()) != source.Size ||
        PictureDigest(bytes) != source.Digest)
        return {};
    return bytes;
}

// The picture's bytes stretched over a page of that size (black when they cannot be
// decoded; the caller says so): a chosen file's, or a stored image's (`stored`: one
// an open read, or the image of the page last drawn), judged as an open judges it.
// The bytes go once decoded, before the page is made. A null bitmap when the memory
// for the picture or the page cannot be had.
Bitmap DrawPictureItemPage(QByteArray bytes, QSize size, bool stored, bool* decoded)
{
    DecodeFault fault = DecodeFault::None;
    Bitmap picture = stored ? DecodeStoredImage(bytes, size, &fault) : DecodePicture(bytes, MaxPicturePixels, &fault);
    bytes = QByteArray();
    if (fault == DecodeFault::NoMemory)
        return {};
    *decoded = !picture.IsNull();
    // A picture of the page's own size is the page: no copy.
    if (*decoded && picture.Width() == size.width() && picture.Height() == size.height())
        return picture;
    Bitmap page(size.width(), size.height(), 0);
    if (*decoded && !page.IsNull()) {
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
    const Bitmap page = DrawPictureItemPage(FileBytes, size, false, &decoded);
    if (page.IsNull())
        throw std::bad_alloc();
    QByteArray image = PageImage(page);
    if (image.isEmpty())
        throw std::bad_alloc();
    return image;
}

void CPhotopicCrol::KeepAsImage()
{
    const QSize size = ItemPageSize(*this);
    if (!FileUndrawn)
        return;
    QByteArray image;
    try {
        image = DrawnImage();
    } catch (const std::bad_alloc&) {
        // The chosen file stays, not drawn yet: a later drawing or the save makes its
        // image, or says why it cannot.
        return;
    }
    const bool drawable = PageSizeDrawable(size);
    PINGDATA page = PageRecord();
    page.Width = drawable ? size.width() : 0;
    page.Height = drawable ? size.height() : 0;
    page.ViewWindow = ViewWindow;
    page.PageBitmap.reset();
    FileBytes = std::move(image);
    FileHolder.reset();
    FileUndrawn = false;
    page.StoredImage = std::make_shared<const QByteArray>(FileBytes);
    SetPage(page);
}

void CPhotopicCrol::RebuildPages()
{
    const bool chosen = FileUndrawn;
    if (Redraw(true))
        return;
    // A picture chosen and never drawn holds no image to keep, show or store: the
    // choice is refused (the edit that made it is dropped, and says so).
    if (chosen)
        throw std::bad_alloc();
    // Without memory for the page the item stays as it was, its picture kept, and is
    // drawn again at its next size, save or compile.
    TellUser(*this, UiTexts().Format(msg::PictureNotDrawnMemory, {ItemName}));
}

bool CPhotopicCrol::DrawPageAlone()
{
    return Redraw(false);
}

bool CPhotopicCrol::Redraw(bool storedImage)
{
    const QSize size = ItemPageSize(*this);
    const bool drawable = PageSizeDrawable(size);
    PINGDATA page = PageRecord();
    // No page can be drawn: the empty page, as a save stores it and an open reads it.
    page.Width = drawable ? size.width() : 0;
    page.Height = drawable ? size.height() : 0;
    page.ViewWindow = ViewWindow;
    page.PageBitmap = std::make_shared<Bitmap>();
    page.StoredImage.reset();
    // What the item holds changes only once the page is drawn: a drawing without
    // memory leaves its picture and its page as they were.
    QByteArray fileBytes = FileBytes;
    bool fromOpenedImage = FromOpenedImage;
    PictureSource source = Source;
    bool sourceLossTold = SourceLossTold;
    bool damageTold = DamageTold;
    bool dropHolder = false;
    if (drawable) {
        // The picture chosen (not drawn yet, or read again while its file holds it):
        // the stored image lost detail at any smaller size, and stays the source only
        // when the file is gone or changed. An opened item draws from the image it was
        // opened with.
        QByteArray picture;
        bool fromPicture = FileUndrawn;
        bool lossNoticed = false;
        if (FileUndrawn) {
            picture = std::move(fileBytes);
        } else if (!source.Digest.isEmpty()) {
            picture = ChosenPictureBytes(source);
            fromPicture = !picture.isEmpty();
            // A file that comes back and goes again is not told again: once is
            // enough until the picture is chosen anew.
            lossNoticed = !fromPicture && !sourceLossTold;
        }
        const bool fromOpened = !fromPicture && fromOpenedImage;
        if (!fromPicture)
            picture = fromOpened ? fileBytes : std::move(fileBytes);
        if (!fromOpened)
            fileBytes = QByteArray();
        bool decoded = false;
        // A page stored without an inner box shows nothing, whatever its image (the
        // platform stores a 1 x 1 bitmap for it): black, and no fault.
        const bool emptyPage = fromOpened ? OpenedPageSize.isEmpty() : !fromPicture && IsEmptyPageImage(picture);
        // An image the item holds (not the file chosen) that cannot be read is damaged:
        // every size shows it black, said once, and it stays as read for the save to
        // write back.
        std::shared_ptr<const QByteArray> damagedImage;
        if (!fromPicture && !emptyPage)
            damagedImage = fromOpened && FileHolder ? FileHolder : std::make_shared<const QByteArray>(picture);
        if (emptyPage) {
            decoded = true;
            *page.PageBitmap = Bitmap(size.width(), size.height(), 0);
        } else {
            *page.PageBitmap = DrawPictureItemPage(std::move(picture), size, !fromPicture, &decoded);
        }
        if (page.PageBitmap->IsNull())
            return false;
        if (lossNoticed) {
            TellSourceLost(*this, ItemName, source.Path);
            sourceLossTold = true;
        }
        if (!decoded) {
            // Named by its file where it was drawn from one (damaged, cut short, no
            // picture), else by the item.
            const QString named = fromPicture ? (source.Path.isEmpty() ? FilePath : source.Path) : ItemName;
            const QString damagedText = named.isEmpty() ? UiTexts().Text(258)
                                                        : QStringLiteral("%1: %2").arg(named, UiTexts().Text(258));
            if (damagedImage) {
                page.StoredImage = std::move(damagedImage);
                if (!fromOpened)
                    fileBytes = *page.StoredImage;
                if (!damageTold)
                    TellUser(*this, damagedText);
                damageTold = true;
            } else {
                TellUser(*this, damagedText);
                // Said once: later sizes come from the black page it leaves.
                if (fromPicture)
                    source = {};
                fromOpenedImage = false;
            }
        }
        if (!fromOpenedImage && !page.StoredImage) {
            // What a save stores and an open reads back (a black page for bytes that
            // could not be decoded).
            dropHolder = true;
            fileBytes = storedImage ? PageImage(*page.PageBitmap) : QByteArray();
            if (storedImage && fileBytes.isEmpty())
                return false;
        }
    } else if (!fromOpenedImage) {
        fileBytes = storedImage ? PageImage(Bitmap()) : QByteArray();
        dropHolder = true;
    }
    FileBytes = std::move(fileBytes);
    FromOpenedImage = fromOpenedImage;
    Source = std::move(source);
    SourceLossTold = sourceLossTold;
    DamageTold = damageTold;
    if (dropHolder)
        FileHolder.reset();
    FileUndrawn = false;
    SetPage(page);
    return true;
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

bool CPhotopicCrol::StoreAsHeld(Archive& ar, int width, int height) const
{
    CPhotopicCrol held(*this);
    PINGDATA page = PageRecord();
    if (FromOpenedImage && !FileBytes.isEmpty()) {
        // The image it was opened with, as read: every size is drawn from it.
        page.PageBitmap.reset();
        page.StoredImage = FileHolder ? FileHolder : std::make_shared<const QByteArray>(FileBytes);
    } else if (!page.PageBitmap && !page.StoredImage) {
        // Left without its page by a drawing that found no memory: the image of the
        // page it was drawn at last.
        if (FileUndrawn || FileBytes.isEmpty())
            return false;
        page.StoredImage = std::make_shared<const QByteArray>(FileBytes);
    }
    // The record at the area's size, as a save that draws stores it: an open draws
    // the image held stretched to its page, as the card gets it. An empty page's image
    // stands for no page: the record keeps none, drawn black at its next size.
    held.Width = width;
    held.Height = height;
    const QSize size = ItemPageSize(held);
    const bool empty =
        page.StoredImage ? IsEmptyPageImage(*page.StoredImage) : !page.PageBitmap || page.PageBitmap->IsNull();
    const bool drawable = PageSizeDrawable(size) && !empty;
    page.Width = drawable ? size.width() : 0;
    page.Height = drawable ? size.height() : 0;
    held.SetPage(page);
    held.Serialize(ar);
    return true;
}

void CPhotopicCrol::Serialize(Archive& ar)
{
    if (ar.IsStoring()) {
        PINGDATA page = PageRecord();
        const bool compared = ar.SharedByIdentity() && FileUndrawn;
        if (!compared && FileUndrawn && !page.PageBitmap && !page.StoredImage) {
            // Not drawn yet: the image it is to hold, drawn once more after what is
            // kept for reuse has gone.
            const QSize size = ItemPageSize(*this);
            page.Width = PageSizeDrawable(size) ? size.width() : 0;
            page.Height = PageSizeDrawable(size) ? size.height() : 0;
            QByteArray image;
            try {
                image = DrawnImage();
            } catch (const std::bad_alloc&) {
                ReturnFreedMemory();
                image = DrawnImage();
            }
            page.StoredImage = std::make_shared<const QByteArray>(std::move(image));
        }
        CControlWindow::Serialize(ar);
        ar << FilePath << ItemName << ReadFileSize.value_or(FileSize) << PageSelection;
        if (compared) {
            // Compared, not kept: the chosen file stands for the image it is to give.
            ar.WriteShared(FileBytes);
        }
        StorePage(ar, page);
        return;
    }
    CControlWindow::Serialize(ar);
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
    FromOpenedImage = true;
    OpenedPageSize = QSize(page.Width, page.Height);
    SetPage(page);
    // An image the open's reader passed over is read once the records are.
    if (FileHolder)
        WhenStoredImagesRead(ar, [this] {
            FileBytes = *FileHolder;
            FileSize = std::int32_t(FileBytes.size());
        });
}

} // namespace korva
