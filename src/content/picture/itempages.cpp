#include "content/picture/itempages.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

#include <QTemporaryFile>

#include "content/bitplanes.h"
#include "content/picture/itemfiles.h"
#include "content/text/textareasupport.h"
#include "platform/archive.h"
#include "platform/bitmapfile.h"
#include "platform/costbudget.h"
#include "texts/costtexts.h"
#include "platform/loadcontext.h"
#include "platform/ownedbuffer.h"
#include "platform/painter.h"
#include "platform/workstop.h"
#include "platform/pictureloader.h"
#include "shell/controlwindow.h"
#include "shell/openprogress.h"

namespace korva {

namespace {

// The smallest page record: nine values, the length L and the 14-byte file header.
constexpr qint64 kMinPageRecordBytes = 4 * 7 + 2 + 4 + BitmapFileHeaderSize;
constexpr int kTrailingZeros = 14;

[[noreturn]] void ThrowPastEnd(const Archive& ar)
{
    throw ArchiveException(ArchiveException::Cause::BadFormat,
                           ArchiveException::MessageFor(ArchiveException::Cause::EndOfFile, ar.FileName()));
}

// Stored images an open reads from this size on go to a file of the private item
// folder, mapped: an area the open leaves out holds its record without it in memory,
// and a drawn page's image is touched once, while it is drawn.
constexpr qint64 kSpillImageBytes = qint64(1) << 20;
constexpr qint64 kSpillImageChunk = qint64(4) << 20;

// The mapped images, so a save can let each go from memory once written.
std::mutex& SpilledImagesLock()
{
    static std::mutex lock;
    return lock;
}
std::set<const char*>& SpilledImages()
{
    static std::set<const char*> spilled;
    return spilled;
}

bool IsSpilledImage(const QByteArray& bytes)
{
    const std::lock_guard lock(SpilledImagesLock());
    return SpilledImages().count(bytes.constData()) > 0;
}

// The n bytes of a file of the item folder, mapped (none when they cannot be).
std::shared_ptr<const QByteArray> MapSpilledImage(int fd, qint64 n)
{
    void* at = ::mmap(nullptr, std::size_t(n), PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED)
        return nullptr;
    const char* data = static_cast<const char*>(at);
    {
        const std::lock_guard lock(SpilledImagesLock());
        SpilledImages().insert(data);
    }
    // The file's name goes with the temporary file; the mapping keeps its pages.
    return std::shared_ptr<const QByteArray>(new QByteArray(QByteArray::fromRawData(data, qsizetype(n))),
                                             [data, n](const QByteArray* bytes) {
                                                 delete bytes;
                                                 {
                                                     const std::lock_guard lock(SpilledImagesLock());
                                                     SpilledImages().erase(data);
                                                 }
                                                 ::munmap(const_cast<char*>(data), std::size_t(n));
                                             });
}

// n bytes in a buffer of their own, written by `write`, viewed by the array given:
// the bytes go with its last holder.
template <typename Write>
std::shared_ptr<const QByteArray> OwnedImageBytes(qint64 n, Write&& write)
{
    struct PageImageHeld {
        OwnedBuffer Buffer;
        QByteArray View;
    };
    auto held = std::make_shared<PageImageHeld>();
    held->Buffer = OwnedBuffer(std::size_t(n));
    char* at = reinterpret_cast<char*>(held->Buffer.Data());
    write(at);
    held->View = QByteArray::fromRawData(at, qsizetype(n));
    return std::shared_ptr<const QByteArray>(held, &held->View);
}

bool ReadWholeAt(int fd, char* to, qint64 at, qint64 size)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, std::size_t(size), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        at += got;
        size -= got;
    }
    return true;
}

bool WriteWhole(int fd, const char* from, qint64 size)
{
    while (size > 0) {
        const ssize_t put = ::write(fd, from, std::size_t(size));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        from += put;
        size -= put;
    }
    return true;
}

// n bytes at offset of the project file an open reads, copied into a mapped file of the
// item folder; in memory where no such file can be made or written (the project file
// still holds them: nothing is lost). Runs on other work than the window's, and stops
// between chunks when asked.
std::shared_ptr<const QByteArray> SetAsideFromFile(int from, qint64 offset, qint64 n, const QString& fileName)
{
    const auto readFailed = [&] {
        return ArchiveException(ArchiveException::Cause::ReadFailed,
                                ArchiveException::MessageFor(ArchiveException::Cause::ReadFailed, fileName));
    };
    const QString folder = ItemFolder();
    if (!folder.isEmpty()) {
        QTemporaryFile file(folder + QStringLiteral("/.page-XXXXXX"));
        if (file.open()) {
            // Its own buffer: this work's thread would otherwise leave it in a pool of
            // the C library's.
            OwnedBuffer buffer(std::size_t(std::min(n, kSpillImageChunk)));
            char* chunk = reinterpret_cast<char*>(buffer.Data());
            bool written = true;
            for (qint64 done = 0; done < n && written;) {
                StopPoint();
                const qint64 size = std::min(n - done, kSpillImageChunk);
                if (!ReadWholeAt(from, chunk, offset + done, size))
                    throw readFailed();
                written = WriteWhole(file.handle(), chunk, size);
                done += size;
            }
            buffer.GiveBack();
            if (written)
                if (auto mapped = MapSpilledImage(file.handle(), n))
                    return mapped;
        }
    }
    QByteArray memory(qsizetype(n), Qt::Uninitialized);
    for (qint64 done = 0; done < n;) {
        StopPoint();
        const qint64 size = std::min(n - done, kSpillImageChunk);
        if (!ReadWholeAt(from, memory.data() + done, offset + done, size))
            throw readFailed();
        done += size;
    }
    return std::make_shared<const QByteArray>(std::move(memory));
}

// n bytes of the archive into a mapped file of the item folder; none, with nothing
// read, when no file can be made (the caller reads them into memory). The bytes are
// written straight to the file, unbuffered, so a write that fails (the folder full)
// fails at once, while its piece is still in hand: what the file holds by then is read
// back into memory with that piece and the rest, and no byte is lost.
std::shared_ptr<const QByteArray> SpillStoredImage(Archive& ar, qint64 n)
{
    const QString folder = ItemFolder();
    if (folder.isEmpty())
        return nullptr;
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.page-XXXXXX"));
    if (!file->open())
        return nullptr;
    const int fd = file->handle();
    // The first `count` bytes the file holds, into memory; a read that fails is told
    // as the read error it is.
    const auto readBack = [&](QByteArray& into, qint64 count) {
        if (!ReadWholeAt(fd, into.data(), 0, count))
            throw ArchiveException(ArchiveException::Cause::ReadFailed,
                                   ArchiveException::MessageFor(ArchiveException::Cause::ReadFailed, ar.FileName()));
    };
    OwnedBuffer buffer(std::size_t(std::min(n, kSpillImageChunk)));
    char* chunk = reinterpret_cast<char*>(buffer.Data());
    QByteArray memory;
    bool spilling = true;
    for (qint64 done = 0; done < n;) {
        const qint64 size = std::min(n - done, kSpillImageChunk);
        ar.Read(chunk, std::size_t(size));
        if (spilling && !WriteWhole(fd, chunk, size)) {
            spilling = false;
            memory.resize(qsizetype(n));
            readBack(memory, done);
        }
        if (!spilling)
            std::copy_n(chunk, size, memory.data() + done);
        done += size;
    }
    buffer.GiveBack();
    if (spilling) {
        if (auto mapped = MapSpilledImage(fd, n))
            return mapped;
        memory.resize(qsizetype(n));
        readBack(memory, n);
    }
    return std::make_shared<const QByteArray>(std::move(memory));
}

// Each page of a list rewritten with the list out of the area meanwhile, so what a
// page lets go goes at once; done or half done (a stop, no memory), the list goes
// back however this ends.
template <typename F>
void RewritePages(PublishedPages& pages, F&& rewrite)
{
    struct PutBack {
        PublishedPages& To;
        ItemPageList Work;
        ~PutBack()
        {
            try {
                To.Publish(std::move(Work));
            } catch (...) {
            }
        }
    };
    PutBack back{pages, *pages.Get()};
    pages.Publish(ItemPageList{});
    for (PINGDATA& page : back.Work)
        rewrite(page);
}

// Writes an image to the archive; a mapped one chunk by chunk, each let go from
// memory once written.
void WriteStoredImage(Archive& ar, const QByteArray& image)
{
    if (!IsSpilledImage(image)) {
        ar.Write(image.constData(), std::size_t(image.size()));
        return;
    }
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    for (qint64 done = 0; done < image.size();) {
        const qint64 size = std::min<qint64>(image.size() - done, kSpillImageChunk);
        ar.Write(image.constData() + done, std::size_t(size));
        // Whole pages of the mapping only (it starts on a page).
        const qint64 whole = pageSize > 0 ? (size / pageSize) * pageSize : 0;
        if (whole > 0)
            ::madvise(const_cast<char*>(image.constData() + done), std::size_t(whole), MADV_DONTNEED);
        done += size;
    }
}

std::uint32_t StoredImageField32(const QByteArray& image, int at)
{
    const auto* d = reinterpret_cast<const unsigned char*>(image.constData()) + at;
    return std::uint32_t(d[0]) | std::uint32_t(d[1]) << 8 | std::uint32_t(d[2]) << 16 | std::uint32_t(d[3]) << 24;
}

std::uint16_t StoredImageField16(const QByteArray& image, int at)
{
    const auto* d = reinterpret_cast<const unsigned char*>(image.constData()) + at;
    return std::uint16_t(d[0] | d[1] << 8);
}

} // namespace

bool PageImageHeaderHolds(const QByteArray& image, int width, int height)
{
    constexpr int headers = BitmapFileHeaderSize + BitmapInfoHeaderSize;
    if (image.size() < headers + kTrailingZeros || image[0] != 'B' || image[1] != 'M')
        return false;
    // The file size is the record's length L: the image less its file header.
    if (qint64(StoredImageField32(image, 2)) != image.size() - BitmapFileHeaderSize)
        return false;
    const std::uint32_t offset = StoredImageField32(image, 10);
    const auto w = std::int32_t(StoredImageField32(image, 18));
    const auto h = std::int32_t(StoredImageField32(image, 22));
    const int bits = StoredImageField16(image, 28);
    if (StoredImageField32(image, 14) != std::uint32_t(BitmapInfoHeaderSize) || w != width ||
        (h != height && h != -std::int64_t(height)) || StoredImageField16(image, 26) != 1 ||
        StoredImageField32(image, 30) != 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    const qint64 row = ((qint64(bits) * width + 31) / 32) * 4;
    return offset >= std::uint32_t(headers) && qint64(offset) + row * height <= image.size();
}

QByteArray ReadBytes(Archive& ar, qint64 n)
{
    const qint64 left = ar.BytesLeft();
    if (left >= 0) {
        if (n > left)
            ThrowPastEnd(ar);
        QByteArray bytes(qsizetype(n), Qt::Uninitialized);
        ar.Read(bytes.data(), std::size_t(n));
        return bytes;
    }
    QByteArray bytes;
    for (qint64 done = 0; done < n;) {
        const qint64 chunk = std::min<qint64>(n - done, Archive::SequentialChunk);
        bytes.resize(qsizetype(done + chunk));
        ar.Read(bytes.data() + done, std::size_t(chunk));
        done += chunk;
    }
    return bytes;
}

QSize ItemPageSize(const CControlWindow& item)
{
    const InnerBox inner = InnerBoxOf(item);
    return {inner.Width, inner.Height};
}

bool PageSizeDrawable(QSize page)
{
    return page.width() > 0 && page.height() > 0 && std::int64_t(page.width()) * page.height() <= MaxRenderPixels;
}

std::int64_t PagesWithinBudget(QSize page)
{
    if (!PageSizeDrawable(page))
        return 0;
    return std::max<std::int64_t>(1, ItemPagePixelBudget / (std::int64_t(page.width()) * page.height()));
}

PINGDATA MakePage(QSize size, std::uint8_t entryOn, std::int32_t entryEffect, std::int32_t entrySpeed,
                  std::int32_t stayTime, std::uint8_t exitOn, std::int32_t exitEffect, std::int32_t exitSpeed,
                  const CControlWindow& item, std::shared_ptr<Bitmap> bitmap)
{
    PINGDATA page;
    page.Width = size.width();
    page.Height = size.height();
    page.EntryOn = entryOn;
    page.EntryEffect = entryEffect;
    page.EntrySpeed = entrySpeed;
    page.StayTime = stayTime;
    page.ExitOn = exitOn;
    page.ExitEffect = exitEffect;
    page.ExitSpeed = exitSpeed;
    page.ViewWindow = item.ViewWindow;
    page.PageBitmap = std::move(bitmap);
    return page;
}

std::int64_t PlaneBytes(QSize page, int ledType)
{
    return PackedPlaneBytes(page.width(), page.height(), ledType);
}

bool PackPages(const ItemPageList& pages, QSize page, int colorMode, int ledType, std::vector<std::uint8_t>& data)
{
    data.clear();
    const std::int64_t plane = PlaneBytes(page, ledType);
    if (plane == 0 || pages.empty())
        return true;
    const std::int64_t planes = colorMode == 2 ? 2 : 1;
    if (std::int64_t(pages.size()) > MaxItemCardBytes / (plane * planes))
        return false;
    data.reserve(std::size_t(std::int64_t(pages.size()) * plane * planes));
    static const Bitmap none;
    for (const PINGDATA& p : pages) {
        const Bitmap& bitmap = p.PageBitmap ? *p.PageBitmap : none;
        const std::vector<std::uint8_t> packed =
            PackBitPlanes(bitmap, page.width(), page.height(), colorMode, ledType, LitThreshold);
        data.insert(data.end(), packed.begin(), packed.end());
    }
    return true;
}

QByteArray PageImage(const Bitmap& bitmap)
{
    ++PageImagesMade();
    return BitmapFileImage(bitmap, kTrailingZeros);
}

std::shared_ptr<const QByteArray> OwnedPageImage(const Bitmap& bitmap)
{
    ++PageImagesMade();
    const qint64 bytes = BitmapFileImageBytes(bitmap);
    if (bytes < 0)
        return nullptr;
    return OwnedImageBytes(bytes + kTrailingZeros, [&](char* at) { WriteBitmapFileImage(bitmap, at); });
}

std::int64_t PageImageBytes(QSize page)
{
    const std::int64_t w = std::max(page.width(), 0);
    const std::int64_t h = std::max(page.height(), 0);
    return BitmapRowBytes24(int(w)) * h + BitmapFileHeaderSize + BitmapInfoHeaderSize + kTrailingZeros;
}

bool IsEmptyPageImage(const QByteArray& image)
{
    // The information header's width and height, after the file header.
    constexpr int at = BitmapFileHeaderSize + 4;
    if (image.size() < at + 8 || !image.startsWith("BM"))
        return false;
    const auto field = [&](int offset) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | std::uint8_t(image[offset + i]);
        return v;
    };
    return field(at) == 0 || field(at + 4) == 0;
}

void StoreDrawnPages(PublishedPages& pages)
{
    {
        // Only for the look: held on, the list would keep every bitmap alive below.
        const auto list = pages.Get();
        if (std::none_of(list->begin(), list->end(), [](const PINGDATA& p) { return bool(p.PageBitmap); }))
            return;
    }
    // Page by page, each bitmap let go as its image is made.
    RewritePages(pages, [](PINGDATA& page) {
        if (!page.PageBitmap)
            return;
        auto image = OwnedPageImage(*page.PageBitmap);
        if (!image)
            return;
        page.StoredImage = std::move(image);
        page.PageBitmap.reset();
    });
}

void StorePage(Archive& ar, const PINGDATA& page)
{
    ar << page.Width << page.Height << page.EntryEffect << page.EntrySpeed << page.StayTime << page.EntryOn
       << page.ExitOn << page.ExitEffect << page.ExitSpeed;
    if (ar.SharedByIdentity()) {
        // A page's bitmap and stored image are never changed in place: a new drawing
        // is a new object.
        ar.WriteIdentity(page.PageBitmap.get(), 0);
        ar.WriteIdentity(page.StoredImage.get(), page.StoredImage ? page.StoredImage->size() : 0);
        return;
    }
    if (!page.PageBitmap && page.StoredImage && page.StoredImage->size() >= kTrailingZeros) {
        ar << std::int32_t(page.StoredImage->size() - kTrailingZeros);
        WriteStoredImage(ar, *page.StoredImage);
        return;
    }
    static const Bitmap none;
    const QByteArray image = BitmapFileImage(page.PageBitmap ? *page.PageBitmap : none);
    if (image.isEmpty())
        ar.ThrowBadFormat();
    // L counts the information header, the pixels and the 14 bytes that close the
    // record; the 14-byte file header stands between L and them.
    ar << std::int32_t(image.size());
    ar.Write(image.constData(), std::size_t(image.size()));
    static const char zeros[kTrailingZeros] = {};
    ar.Write(zeros, sizeof zeros);
}

PINGDATA LoadPage(Archive& ar, MessageTarget* window, QByteArray* image)
{
    PINGDATA page;
    ar >> page.Width >> page.Height >> page.EntryEffect >> page.EntrySpeed >> page.StayTime >> page.EntryOn >>
        page.ExitOn >> page.ExitEffect >> page.ExitSpeed;
    if (page.Width < 0 || page.Height < 0 || std::int64_t(page.Width) * page.Height > MaxRenderPixels)
        ar.ThrowBadFormat();
    const LoadContext* open = ar.Context();
    // An item whose area's border leaves no room (a size below 0) holds the empty page.
    if (open && open->PageOwner)
        if (page.Width > std::max(open->PageOwner->Width, 0) || page.Height > std::max(open->PageOwner->Height, 0))
            ar.ThrowBadFormat();
    std::int32_t length = 0;
    ar >> length;
    if (length < 0)
        ar.ThrowBadFormat();
    const qint64 n = qint64(length) + BitmapFileHeaderSize;
    // The image is the page's bitmap at the page's size, at most 24 bits a pixel (an
    // empty page's bitmap may be the platform's 1 x 1): a length past that is damage,
    // not bytes to copy and write back at every save.
    if (n > PageImageBytes(QSize(std::max(page.Width, 1), std::max(page.Height, 1))))
        ar.ThrowBadFormat();
    page.ViewWindow = window;
    // A large image an open reads waits in the item folder, not in memory; what
    // views it there (the image given) is held by the page until it is drawn. Read
    // from a file, the records' reader passes over it and other work sets it aside
    // once the records are read (ReadPassedImages): the window's thread copies none.
    if (open && n >= kSpillImageBytes) {
        const qint64 left = ar.BytesLeft();
        if (left >= 0 && n > left)
            ThrowPastEnd(ar);
        if (LoadContext* passing = ar.Context(); passing->PassLargeImages && ar.FileDescriptor() >= 0) {
            auto cell = std::make_shared<LoadContext::PassedBytes>();
            passing->PassedImages.push_back({ar.FilePosition(), n, page.Width, page.Height, cell});
            ar.Skip(n);
            page.StoredImage = std::shared_ptr<const QByteArray>(cell, &cell->Bytes);
        } else {
            page.StoredImage = SpillStoredImage(ar, n);
        }
    }
    // A large page of a file of known size is read into a buffer of its own, which
    // goes back to the system when the page is drawn. Not a picture's: its image is
    // handed on as an array of its own.
    if (!page.StoredImage && !image && n >= qint64(OwnedBuffer::MappedFromBytes) && ar.BytesLeft() >= 0) {
        if (n > ar.BytesLeft())
            ThrowPastEnd(ar);
        page.StoredImage = OwnedImageBytes(n, [&](char* at) { ar.Read(at, std::size_t(n)); });
    }
    if (!page.StoredImage)
        page.StoredImage = std::make_shared<const QByteArray>(ReadBytes(ar, n));
    if (image)
        *image = *page.StoredImage;
    // An open draws its pages once it knows the area fits; anything else now.
    if (!open)
        DrawStoredPage(page);
    return page;
}

void ReadPassedImages(Archive& ar)
{
    LoadContext* open = ar.Context();
    if (!open)
        return;
    auto passed = std::exchange(open->PassedImages, {});
    const int from = ar.FileDescriptor();
    if (!passed.empty()) {
        const QString name = ar.FileName();
        RunAnswering(name, [&passed, from, name] {
            for (LoadContext::Passed& image : passed) {
                auto bytes = SetAsideFromFile(from, image.Offset, image.Size, name);
                image.Cell->Bytes = *bytes;
                image.Cell->Owner = std::move(bytes);
            }
        });
    }
    // Read by offset, each image is the file's only while the file is the one whose
    // records were read: another project copied over it, or bytes written into it,
    // meanwhile, make a file that never was, refused as the damaged file it is.
    for (const LoadContext::Passed& image : passed)
        if (!PageImageHeaderHolds(image.Cell->Bytes, image.PageWidth, image.PageHeight))
            ar.ThrowBadFormat();
    if (open->Opened && LoadContext::StampOf(from) != open->Opened)
        ar.ThrowBadFormat();
    for (const auto& then : std::exchange(open->AfterPassedRead, {}))
        then();
}

void WhenStoredImagesRead(const Archive& ar, std::function<void()> then)
{
    LoadContext* open = ar.Context();
    if (open && !open->PassedImages.empty())
        open->AfterPassedRead.push_back(std::move(then));
    else
        then();
}

bool DrawStoredPage(PINGDATA& page)
{
    if (page.PageBitmap || !page.StoredImage)
        return true;
    const QByteArray& bytes = *page.StoredImage;
    Bitmap drawn;
    if (page.Width > 0 && page.Height > 0) {
        // Page images are uncompressed bitmaps: a header that claims more pixels
        // than its bytes can hold is not decoded.
        Bitmap picture = StoredPageDecoder(bytes, std::int64_t(bytes.size()) * 8 + 64);
        if (!picture.IsNull() && picture.Width() == page.Width && picture.Height() == page.Height) {
            // The image of the page's own size is the page (the usual case): no copy.
            drawn = std::move(picture);
        } else {
            // An image whose headers are its page's, whole in its bytes, fails to
            // decode only for want of memory: the page keeps it for a later drawing,
            // and a save writes it as it was read.
            if (picture.IsNull() && PageImageHeaderHolds(bytes, page.Width, page.Height))
                return false;
            drawn = Bitmap(page.Width, page.Height, 0);
            if (drawn.IsNull())
                return false;
            if (!picture.IsNull()) {
                Painter dc(drawn);
                dc.StretchBlt(0, 0, page.Width, page.Height, picture, 0, 0, picture.Width(), picture.Height());
            }
        }
    }
    page.PageBitmap = std::make_shared<Bitmap>(std::move(drawn));
    page.StoredImage.reset();
    return true;
}

bool HoldsStoredPages(const PublishedPages& pages)
{
    const auto list = pages.Get();
    return std::any_of(list->begin(), list->end(), [](const PINGDATA& p) { return !p.PageBitmap && p.StoredImage; });
}

int DrawStoredPages(PublishedPages& pages)
{
    int undrawn = 0;
    if (HoldsStoredPages(pages))
        RewritePages(pages, [&undrawn](PINGDATA& page) { undrawn += !DrawStoredPage(page); });
    return undrawn;
}

std::int64_t PageListBytes(const ItemPageList& pages)
{
    // A bitmap several pages share is held once; a page not drawn yet counts what
    // drawing it will hold.
    std::int64_t bytes = 0;
    std::vector<const Bitmap*> seen;
    for (const PINGDATA& page : pages) {
        if (page.PageBitmap) {
            if (std::find(seen.begin(), seen.end(), page.PageBitmap.get()) != seen.end())
                continue;
            seen.push_back(page.PageBitmap.get());
            bytes += PictureBytes(page.PageBitmap->Width(), page.PageBitmap->Height());
        } else if (page.StoredImage) {
            bytes += PictureBytes(page.Width, page.Height);
        }
    }
    return bytes;
}

StoredPageOwner::StoredPageOwner(const Archive& ar, const CControlWindow& item) : context_(ar.Context())
{
    if (context_)
        outer_ = std::exchange(context_->PageOwner, &item);
}

StoredPageOwner::~StoredPageOwner()
{
    if (context_)
        context_->PageOwner = outer_;
}

std::int32_t ReadPageCount(Archive& ar)
{
    std::int32_t count = 0;
    ar >> count;
    const qint64 left = ar.BytesLeft();
    if (count < 0 || (left >= 0 && qint64(count) * kMinPageRecordBytes > left))
        ar.ThrowBadFormat();
    return count;
}

void WritePageCount(Archive& ar, std::size_t count)
{
    if (count > std::size_t(INT32_MAX))
        ar.ThrowBadFormat();
    ar << std::int32_t(count);
}

void StorePages(Archive& ar, const ItemPageList& pages)
{
    for (const PINGDATA& page : pages)
        StorePage(ar, page);
}

ItemPageList LoadPages(Archive& ar, std::int32_t count, MessageTarget* window)
{
    const qint64 left = ar.BytesLeft();
    if (count < 0 || (left >= 0 && qint64(count) * kMinPageRecordBytes > left))
        ar.ThrowBadFormat();
    ItemPageList pages;
    std::int64_t pixels = 0;
    for (std::int32_t i = 0; i < count; ++i) {
        PINGDATA page = LoadPage(ar, window);
        pixels += std::int64_t(page.Width) * page.Height;
        if (pixels > ItemPagePixelBudget)
            ar.ThrowBadFormat();
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace korva
