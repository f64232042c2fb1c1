#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QSize>
#include <QString>

#include "platform/pictureloader.h"
#include "shell/records.h"

namespace korva {

class Archive;
struct LoadContext;
class CControlWindow;

using ItemPageList = std::vector<PINGDATA>;
// Page lists an edit's copy let go before its work began.
using DroppedPageLists = std::vector<std::shared_ptr<const ItemPageList>>;

// A page list that preview threads read while the UI thread rebuilds it: a rebuild
// or an edit publishes a whole new list and never changes a published one, so a
// reader holds either the old list or the new one, never half of one.
class PublishedPages {
public:
    PublishedPages() : pages_(std::make_shared<const ItemPageList>()) {}
    PublishedPages(const PublishedPages& other) : pages_(other.Get()) {}
    PublishedPages& operator=(const PublishedPages& other)
    {
        if (this != &other)
            Publish(other.Get());
        return *this;
    }

    std::shared_ptr<const ItemPageList> Get() const
    {
        std::lock_guard lock(mutex_);
        return pages_;
    }
    void Publish(ItemPageList pages) { Publish(std::make_shared<const ItemPageList>(std::move(pages))); }
    void Publish(std::shared_ptr<const ItemPageList> pages)
    {
        std::lock_guard lock(mutex_);
        pages_.swap(pages);
    }
    std::size_t Count() const { return Get()->size(); }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const ItemPageList> pages_;
};

// Pixels one page list of an item may hold. A 1 MB caption would ask for gigabytes:
// rendering stops here, keeps the pages made so far and says so; a project file
// whose pages would pass it is damaged.
constexpr std::int64_t ItemPagePixelBudget = std::int64_t(1) << 26;
// The longest image a page record may hold: the largest picture the decoder reads,
// at 32 bits a pixel, with room for the largest headers, a colour table and the bytes
// that close the record.
constexpr qint64 MaxStoredImageBytes = qint64(MaxPicturePixels) * 4 + 4096;
// Card data one item may compile to.
constexpr std::int64_t MaxItemCardBytes = std::int64_t(64) << 20;

// The page size of an item: its size less twice the border width when its own
// border is on.
QSize ItemPageSize(const CControlWindow& item);
// Whether pages of that size can be made at all.
bool PageSizeDrawable(QSize page);
// Pages of that size the pixel budget holds (at least 1 for a drawable size).
std::int64_t PagesWithinBudget(QSize page);

// A page record with the given effect settings, the view's window and a bitmap.
PINGDATA MakePage(QSize size, std::uint8_t entryOn, std::int32_t entryEffect, std::int32_t entrySpeed,
                  std::int32_t stayTime, std::uint8_t exitOn, std::int32_t exitEffect, std::int32_t exitSpeed,
                  const CControlWindow& item, std::shared_ptr<Bitmap> bitmap);

// Bytes of one page's plane as the packing makes it (PackedPlaneBytes).
std::int64_t PlaneBytes(QSize page, int ledType);

// Packs the pages into card bit planes, page by page (on two-colour screens each
// page's red plane is followed by its green plane); a page an open kept undrawn is
// drawn for it. False, with data empty, when the data would pass MaxItemCardBytes;
// std::bad_alloc when a page cannot be drawn for want of memory.
bool PackPages(const ItemPageList& pages, QSize page, int colorMode, int ledType, std::vector<std::uint8_t>& data);

// The page record in the project file: size and effect settings, then the page
// bitmap as a Windows bitmap file image (length L, 14-byte file header, L bytes). A
// page that holds a stored image (not drawn yet, or damaged) writes it as it was read.
void StorePage(Archive& ar, const PINGDATA& page);
// The image a page record stores for a bitmap: the bitmap file image and the 14 bytes
// that close the record (L + 14 bytes). Empty when the bitmap is too large to store.
QByteArray PageImage(const Bitmap& bitmap);
// How many page images the program made (PageImage, OwnedPageImage), on any thread: a
// test reads what a step made.
inline std::atomic<int>& PageImagesMade()
{
    static std::atomic<int> made{0};
    return made;
}
// The same in a buffer of its own, which goes with the last holder (none when too
// large to store). A copy of the array views the buffer: keep the pointer meanwhile.
std::shared_ptr<const QByteArray> OwnedPageImage(const Bitmap& bitmap);
// Bytes of that image for a page of that size.
std::int64_t PageImageBytes(QSize page);
// Whether an image is that of an empty page (a side of 0: no inner box when it was
// stored). It shows nothing, and that is no fault of the image.
bool IsEmptyPageImage(const QByteArray& image);
// Every drawn page of the list back to its stored image, page by page (the list is
// empty meanwhile), when one is drawn: the list then holds its record alone.
void StoreDrawnPages(PublishedPages& pages);

// Every page of the list held as its image in one file of the private item folder,
// mapped: a drawn page as the image a save stores, an image held in memory as it
// is. The list then holds next to nothing in memory, and its pages come back as an
// open's stored pages do (DrawStoredPages). False, the list as it was, for a list
// too small to be worth a file, or when no file can be made or written (or the folder
// keeps its files in memory).
bool SetPagesAsideInItemFolder(PublishedPages& pages);
// Whether an image is held in a file of the item folder.
bool ImageInItemFolder(const QByteArray& image);
// Bytes the pages hold in memory: drawn bitmaps, and stored images not in the item
// folder (each held object once).
std::int64_t PageBytesInMemory(const ItemPageList& pages);

// Reads one page record; its bitmap is the stored image stretched to the stored size,
// or a blank page when the image cannot be decoded. When image is given it receives
// the L + 14 bytes of the image. In a project being opened the page keeps its image
// undrawn (DrawStoredPage), so an area the project cannot hold holds only its record;
// an image of a memory page or more then waits in the item folder (a large one in a
// file of its own, smaller ones packed into one), and the bytes given may view it
// there: the caller keeps the page's StoredImage while it uses them.
PINGDATA LoadPage(Archive& ar, MessageTarget* window, QByteArray* image = nullptr);

// The item whose record the archive's open is reading, for the scope's life. Pages
// are made at their item's size, so a stored page larger than it is damage: a few
// bytes could otherwise ask for a page bitmap of 128 MB.
class StoredPageOwner {
public:
    StoredPageOwner(const Archive& ar, const CControlWindow& item);
    ~StoredPageOwner();
    StoredPageOwner(const StoredPageOwner&) = delete;
    StoredPageOwner& operator=(const StoredPageOwner&) = delete;

private:
    LoadContext* context_;
    const CControlWindow* outer_ = nullptr;
};

// The stored images an open's reader passed over (its context's PassLargeImages),
// set aside into the item folder by other work than the window's, which keeps
// answering with the open's progress (OpenCancelled on a cancel); then what waited for
// them (WhenStoredImagesRead) runs. A file whose bytes are no longer those the open
// took throws FileChangedWhileRead.
void ReadPassedImages(Archive& ar);
// Runs `then` once the stored images an open passed over are read: at once when none
// waits.
void WhenStoredImagesRead(const Archive& ar, std::function<void()> then);

// Pages found damaged as they were drawn: how many, and how many of them hold fewer
// bytes than their headers say.
struct DamagedPages {
    int Count = 0;
    int CutShort = 0;
    void Add(DecodeFault fault)
    {
        ++Count;
        CutShort += fault == DecodeFault::CutShort;
    }
};
// What the user is told of an area's damaged pages: the reason where every one has
// it, none where they differ or none is known.
QString DamagedPagesText(const QString& area, const DamagedPages& damaged);

// What decodes a stored page image, saying why it gave none (tests put in one that
// fails as memory running out does).
inline Bitmap (*StoredPageDecoder)(const QByteArray& bytes, std::int64_t maxPixels,
                                   DecodeFault* fault) = DecodeHeldPicture;
// A stored image decoded to draw a page of that size: the picture as it is (at its
// own size), or null with why (NoMemory: no fault of the bytes). An image of the
// page's size or less is read whatever its compression; a larger one only as far as
// its bytes could hold it uncompressed: a few bytes of a hostile file never ask for a
// picture larger than its page.
Bitmap DecodeStoredImage(const QByteArray& image, QSize page, DecodeFault* fault);

// Draws a page an open read and left undrawn (nothing for any other page); the
// stored image then goes. False when the page's bitmap cannot be had (no memory):
// the page then keeps its stored image, undrawn, for a later drawing and the next
// save, which writes it as it was read. An image that cannot be read as a picture
// is damaged: its page shows black and keeps the image as read, which a save writes
// back (added to `damaged`).
bool DrawStoredPage(PINGDATA& page, DamagedPages* damaged = nullptr);
// Whether a list holds such pages.
bool HoldsStoredPages(const PublishedPages& pages);
// The same for every such page of a list, each stored image let go as its page is
// drawn (the list is empty meanwhile: no reader may hold it elsewhere for the images
// to go); nothing for a list without one. The pages that could not be drawn; those
// shown black for a damaged image are added to `damaged`.
int DrawStoredPages(PublishedPages& pages, DamagedPages* damaged = nullptr);
// Before an edit's copy of an area lets a page list go: the large page bitmaps the
// area still shares with the copy, kept for a cancel, move out of memory into a file
// of the item folder (Bitmap::SetAside), so that the old pages and the new are not
// held at once while the new are drawn. Nothing outside an edit's work, or for a list
// the copy alone holds. The pages set aside; where some must stay in memory (the
// folder has no room, or none on disk could be had) the edit's user is told, once
// until they can leave it again.
int SetAsideKeptPages(const PublishedPages& pages);
// The same for a list an edit's copy let go before its work began, given here by
// its last holder on the copy's side.
int SetAsideDroppedPages(std::shared_ptr<const ItemPageList> list);
// The same for the pictures of a text area's pages that an edit's copy lets go while
// another (the area) still holds them.
int SetAsideKeptBitmaps(const std::vector<const Bitmap*>& bitmaps);
// Bytes the pages hold drawn, at 4 bytes a pixel: a bitmap several share once.
std::int64_t PageListBytes(const ItemPageList& pages);

// n raw bytes; a length past the end of a file of known size is refused before
// anything is allocated, one of unknown size is read in chunks.
QByteArray ReadBytes(Archive& ar, qint64 n);

// A page count in front of a list: refused when negative or when that many records
// could not fit in the bytes left.
std::int32_t ReadPageCount(Archive& ar);
void WritePageCount(Archive& ar, std::size_t count);
void StorePages(Archive& ar, const ItemPageList& pages);
// Reads count records (refused when their pixels pass the budget).
ItemPageList LoadPages(Archive& ar, std::int32_t count, MessageTarget* window);

} // namespace korva
