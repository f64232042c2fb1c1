#include "content/picture/itempages.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <mutex>
#include <new>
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
#include "platform/dialogs.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"
#include "platform/loadcontext.h"
#include "platform/ownedbuffer.h"
#include "platform/painter.h"
#include "platform/workstop.h"
#include "platform/pictureloader.h"
#include "shell/areahost.h"
#include "shell/controlwindow.h"
#include "shell/openprogress.h"

namespace korva {

namespace {

// The smallest page record: nine values, the length L and the 14-byte file header.
constexpr qint64 kMinPageRecordBytes = 4 * 7 + 2 + 4 + BitmapFileHeaderSize;
constexpr int kTrailingZeros = 14;
// A drawn page's image is made and written in parts of about this size.
constexpr qint64 kStoredImagePartBytes = qint64(1) << 20;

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
// Smaller ones from a memory page on, read from a file, go one after another into one
// file of the folder, mapped once: hundreds of small pages of a left-out area would
// otherwise hold as much as a large one. Below a page an image is about the size of
// its record and stays in memory.
constexpr qint64 kPackImageBytes = 4096;

// The mapped images, so a save can let each go from memory once written. Never
// destroyed: an image may be let go on another thread as the process ends.
std::mutex& SpilledImagesLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
std::set<const char*>& SpilledImages()
{
    static auto* spilled = new std::set<const char*>;
    return *spilled;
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

// The mapping of a file of small images, unmapped with the last image viewing it.
struct PackMapping {
    char* Base = nullptr;
    std::size_t Length = 0;
    PackMapping(char* base, std::size_t length) : Base(base), Length(length) {}
    PackMapping(const PackMapping&) = delete;
    PackMapping& operator=(const PackMapping&) = delete;
    ~PackMapping() { ::munmap(Base, Length); }
};

// One image of that mapping. It starts on a page of its own and ends before the next
// image's, so once it goes the pages it was read into go from memory at once, while
// the others stay mapped.
struct PackedImage {
    std::shared_ptr<PackMapping> Mapping;
    QByteArray View;
    std::size_t Span = 0;
    PackedImage() = default;
    PackedImage(const PackedImage&) = delete;
    PackedImage& operator=(const PackedImage&) = delete;
    ~PackedImage()
    {
        if (View.isNull())
            return;
        {
            const std::lock_guard lock(SpilledImagesLock());
            SpilledImages().erase(View.constData());
        }
        ::madvise(const_cast<char*>(View.constData()), Span, MADV_DONTNEED);
    }
};

// The small stored images an open set aside: copied into one file of the item folder,
// each from a page boundary, then mapped once. Where the file cannot be made, written
// or mapped, the images are held in memory instead and none is lost.
class ImagePack {
public:
    ImagePack()
    {
        const QString folder = SetAsideFolder();
        if (folder.isEmpty())
            return;
        file_ = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.pack-XXXXXX"));
        if (!file_->open())
            file_.reset();
    }

    // n bytes (below kSpillImageBytes) at offset of the project file, added: where
    // they are in the pack, or, when they cannot be written there, the bytes in memory
    // (*at then -1).
    std::shared_ptr<const QByteArray> Add(int from, qint64 offset, qint64 n, const QString& fileName, qint64* at)
    {
        *at = -1;
        if (chunk_.Empty())
            chunk_ = OwnedBuffer(std::size_t(kSpillImageBytes), false);
        char* bytes = reinterpret_cast<char*>(chunk_.Data());
        if (!ReadWholeAt(from, bytes, offset, n))
            throw ArchiveException(ArchiveException::Cause::ReadFailed,
                                   ArchiveException::MessageFor(ArchiveException::Cause::ReadFailed, fileName));
        const qint64 page = qint64(MemoryPageBytes());
        const qint64 start = (end_ + page - 1) / page * page;
        if (file_ && !full_ && WriteWholeAt(file_->handle(), bytes, std::size_t(n), start)) {
            end_ = start + n;
            *at = start;
            return nullptr;
        }
        // The folder full: what is written stays, this and the rest are held in memory.
        full_ = true;
        return OwnedImageBytes(n, [&](char* to) { std::copy_n(bytes, n, to); });
    }
    // The copying done: the buffer it went through goes back.
    void Copied() { chunk_.GiveBack(); }

    // The image added at `at`, viewed where the pack is mapped (read back into memory
    // when it cannot be).
    std::shared_ptr<const QByteArray> Image(qint64 at, qint64 n, const QString& fileName)
    {
        if (!mapped_ && !mapFailed_)
            Map();
        if (mapped_) {
            auto image = std::make_shared<PackedImage>();
            image->Mapping = mapped_;
            char* data = mapped_->Base + at;
            const qint64 page = qint64(MemoryPageBytes());
            image->Span = std::size_t((n + page - 1) / page * page);
            {
                const std::lock_guard lock(SpilledImagesLock());
                SpilledImages().insert(data);
            }
            image->View = QByteArray::fromRawData(data, qsizetype(n));
            return std::shared_ptr<const QByteArray>(image, &image->View);
        }
        return OwnedImageBytes(n, [&](char* to) {
            if (!ReadWholeAt(file_->handle(), to, at, n))
                throw ArchiveException(ArchiveException::Cause::ReadFailed,
                                       ArchiveException::MessageFor(ArchiveException::Cause::ReadFailed, fileName));
        });
    }

private:
    void Map()
    {
        // Whole pages: the last image's page goes with it like any other's.
        const std::size_t page = MemoryPageBytes();
        const std::size_t length = (std::size_t(end_) + page - 1) / page * page;
        void* base = length > 0 ? ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file_->handle(), 0) : MAP_FAILED;
        if (base == MAP_FAILED) {
            mapFailed_ = true;
            return;
        }
        // The file's name goes with the temporary file; the mapping keeps its pages.
        mapped_ = std::make_shared<PackMapping>(static_cast<char*>(base), length);
    }

    std::unique_ptr<QTemporaryFile> file_;
    OwnedBuffer chunk_;
    qint64 end_ = 0;
    bool full_ = false;
    std::shared_ptr<PackMapping> mapped_;
    bool mapFailed_ = false;
};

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
    const QString folder = SetAsideFolder();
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
    const QString folder = SetAsideFolder();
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

// The whole pages of memory a mapped image's bytes cover (it starts on a page) let go:
// read again, they come back from the file.
void LetGoOfMappedPages(const QByteArray& bytes)
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const qint64 whole = pageSize > 0 ? (bytes.size() / pageSize) * pageSize : 0;
    if (whole > 0)
        ::madvise(const_cast<char*>(bytes.constData()), std::size_t(whole), MADV_DONTNEED);
}

// Writes an image to the archive; a mapped one chunk by chunk, each let go from
// memory once written.
void WriteStoredImage(Archive& ar, const QByteArray& image)
{
    if (!IsSpilledImage(image)) {
        ar.Write(image.constData(), std::size_t(image.size()));
        return;
    }
    for (qint64 done = 0; done < image.size();) {
        const qint64 size = std::min<qint64>(image.size() - done, kSpillImageChunk);
        ar.Write(image.constData() + done, std::size_t(size));
        LetGoOfMappedPages(QByteArray::fromRawData(image.constData() + done, qsizetype(size)));
        done += size;
    }
}

} // namespace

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
    // A page is published drawn or not at all: its bitmap's memory is had by now.
    if (!bitmap)
        throw std::bad_alloc();
    page.PageBitmap = std::move(bitmap);
    NeedPixels(*page.PageBitmap);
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
        // A page an open kept undrawn is drawn here, on a copy let go once packed: the
        // card gets the page the canvas would show, never one of no pixels (all lit).
        PINGDATA drawn;
        const PINGDATA* from = &p;
        if (!p.PageBitmap && p.StoredImage) {
            drawn = p;
            if (!DrawStoredPage(drawn))
                throw std::bad_alloc();
            from = &drawn;
        }
        const Bitmap& bitmap = from->PageBitmap ? *from->PageBitmap : none;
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
        // A page shown black for its damaged image keeps that image as read.
        if (page.StoredImage) {
            page.PageBitmap.reset();
            return;
        }
        auto image = OwnedPageImage(*page.PageBitmap);
        if (!image)
            return;
        page.StoredImage = std::move(image);
        page.PageBitmap.reset();
    });
}

// A list's pages of this many bytes or more are set aside in a file of their own;
// a smaller list stays in memory, where a file would cost more than it frees.
constexpr qint64 kSetAsideListBytes = qint64(OwnedBuffer::MappedFromBytes);

bool SetPagesAsideInItemFolder(PublishedPages& pages)
{
    const auto list = pages.Get();
    // What each page writes: its drawing as the image a save stores, or the image it
    // holds in memory. Each starts on a page of memory, so a save can let it go alone.
    struct Put {
        std::size_t Page;
        qint64 At;
        qint64 Size;
    };
    const qint64 pageSize = std::max<qint64>(::sysconf(_SC_PAGESIZE), 1);
    std::vector<Put> puts;
    qint64 end = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const PINGDATA& page = (*list)[i];
        qint64 size = 0;
        if (page.PageBitmap && !page.StoredImage) {
            const qint64 bytes = BitmapFileImageBytes(*page.PageBitmap);
            // Too large to store: it stays drawn.
            if (bytes < 0)
                continue;
            size = bytes + kTrailingZeros;
        } else if (page.StoredImage && !page.StoredImage->isEmpty() && !IsSpilledImage(*page.StoredImage)) {
            size = page.StoredImage->size();
        } else {
            continue;
        }
        puts.push_back({i, end, size});
        end = (end + size + pageSize - 1) / pageSize * pageSize;
    }
    if (puts.empty())
        return true;
    qint64 total = 0;
    for (const Put& put : puts)
        total += put.Size;
    if (total < kSetAsideListBytes)
        return false;
    const QString folder = SetAsideFolder();
    if (folder.isEmpty())
        return false;
    QTemporaryFile file(folder + QStringLiteral("/.pages-XXXXXX"));
    if (!file.open())
        return false;
    const int fd = file.handle();
    const auto writeAt = [fd](const char* from, qint64 size, qint64 at) {
        while (size > 0) {
            const ssize_t put = ::pwrite(fd, from, std::size_t(size), at);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            from += put;
            at += put;
            size -= put;
        }
        return true;
    };
    {
        // One buffer for every drawing of the list (its pages are of one size); the
        // bytes after the image stay the zeros that close the record.
        OwnedBuffer buffer;
        for (const Put& put : puts) {
            const PINGDATA& page = (*list)[put.Page];
            const char* from = nullptr;
            if (page.PageBitmap && !page.StoredImage) {
                if (buffer.Size() != std::size_t(put.Size))
                    buffer = OwnedBuffer(std::size_t(put.Size));
                WriteBitmapFileImage(*page.PageBitmap, reinterpret_cast<char*>(buffer.Data()));
                from = reinterpret_cast<const char*>(buffer.Data());
            } else {
                from = page.StoredImage->constData();
            }
            // The folder full: the list stays as it was, in memory.
            if (!writeAt(from, put.Size, put.At))
                return false;
        }
    }
    // The file's name goes with the temporary file; the mapping keeps its pages, and
    // goes with the last page that views it.
    struct SetAsideFile {
        const char* Data = nullptr;
        std::size_t Size = 0;
        std::vector<QByteArray> Views;
        ~SetAsideFile()
        {
            {
                const std::lock_guard lock(SpilledImagesLock());
                for (const QByteArray& view : Views)
                    SpilledImages().erase(view.constData());
            }
            if (Data)
                ::munmap(const_cast<char*>(Data), Size);
        }
    };
    auto held = std::make_shared<SetAsideFile>();
    const qint64 mapped = puts.back().At + puts.back().Size;
    void* at = ::mmap(nullptr, std::size_t(mapped), PROT_READ, MAP_PRIVATE, fd, 0);
    if (at == MAP_FAILED)
        return false;
    held->Data = static_cast<const char*>(at);
    held->Size = std::size_t(mapped);
    held->Views.reserve(puts.size());
    for (const Put& put : puts)
        held->Views.push_back(QByteArray::fromRawData(held->Data + put.At, qsizetype(put.Size)));
    {
        const std::lock_guard lock(SpilledImagesLock());
        for (const QByteArray& view : held->Views)
            SpilledImages().insert(view.constData());
    }
    ItemPageList aside = *list;
    for (std::size_t k = 0; k < puts.size(); ++k) {
        PINGDATA& page = aside[puts[k].Page];
        page.StoredImage = std::shared_ptr<const QByteArray>(held, &held->Views[k]);
        page.PageBitmap.reset();
    }
    pages.Publish(std::move(aside));
    return true;
}

bool ImageInItemFolder(const QByteArray& image)
{
    return IsSpilledImage(image);
}

std::int64_t PageBytesInMemory(const ItemPageList& pages)
{
    std::int64_t bytes = 0;
    std::vector<const void*> seen;
    for (const PINGDATA& page : pages) {
        const void* held = page.PageBitmap ? static_cast<const void*>(page.PageBitmap.get())
                                           : static_cast<const void*>(page.StoredImage.get());
        if (!held || std::find(seen.begin(), seen.end(), held) != seen.end())
            continue;
        seen.push_back(held);
        if (page.PageBitmap)
            bytes += PictureBytes(page.PageBitmap->Width(), page.PageBitmap->Height());
        else if (!IsSpilledImage(*page.StoredImage))
            bytes += page.StoredImage->size();
    }
    return bytes;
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
    // A page not drawn yet, or shown black for a damaged image: the image as read.
    if (page.StoredImage && page.StoredImage->size() >= kTrailingZeros) {
        ar << std::int32_t(page.StoredImage->size() - kTrailingZeros);
        WriteStoredImage(ar, *page.StoredImage);
        return;
    }
    static const Bitmap none;
    const Bitmap& drawn = page.PageBitmap ? *page.PageBitmap : none;
    const qint64 bytes = BitmapFileImageBytes(drawn);
    if (bytes < 0)
        ar.ThrowBadFormat();
    // L counts the information header, the pixels and the 14 bytes that close the
    // record; the 14-byte file header stands between L and them.
    ar << std::int32_t(bytes);
    // Made a part at a time as it is written: a large page's image whole would hold
    // the window while it is made, and as much memory again.
    PutBitmapFileImage(drawn, kStoredImagePartBytes,
                       [&](const char* part, qint64 n) { ar.Write(part, std::size_t(n)); });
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
    // The image may be of any depth and size (another program's, or a picture kept at
    // its old size), stretched to its page when drawn; one longer than any picture the
    // decoder reads is no page's image.
    if (n > MaxStoredImageBytes)
        ar.ThrowBadFormat();
    page.ViewWindow = window;
    // A large image an open reads waits in the item folder, not in memory; what
    // views it there (the image given) is held by the page until it is drawn. Read
    // from a file, the records' reader passes over it and other work sets it aside
    // once the records are read (ReadPassedImages): the window's thread copies none.
    // Smaller ones from a file are passed over too, and packed into one file there.
    if (open && n >= kPackImageBytes) {
        const qint64 left = ar.BytesLeft();
        if (left >= 0 && n > left)
            ThrowPastEnd(ar);
        if (LoadContext* passing = ar.Context(); passing->PassLargeImages && ar.FileDescriptor() >= 0) {
            auto cell = std::make_shared<LoadContext::PassedBytes>();
            passing->PassedImages.push_back({ar.FilePosition(), n, page.Width, page.Height, cell});
            ar.Skip(n);
            page.StoredImage = std::shared_ptr<const QByteArray>(cell, &cell->Bytes);
        } else if (n >= kSpillImageBytes) {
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
    const QString name = ar.FileName();
    // Read by offset, each image is the file's only while the file holds what its
    // records were read from: another project copied over it, or bytes written into
    // it, meanwhile, make a file that never was. A touch, a new mode, a link or a
    // rename over it leave what the open reads as it was.
    bool stillAsRead = true;
    if (!passed.empty()) {
        RunAnswering(name, [&passed, from, name, open, &stillAsRead] {
            ImagePack pack;
            std::vector<std::pair<LoadContext::Passed*, qint64>> packed;
            for (LoadContext::Passed& image : passed) {
                StopPoint();
                std::shared_ptr<const QByteArray> bytes;
                if (image.Size >= kSpillImageBytes) {
                    bytes = SetAsideFromFile(from, image.Offset, image.Size, name);
                } else {
                    qint64 at = -1;
                    bytes = pack.Add(from, image.Offset, image.Size, name, &at);
                    if (at >= 0) {
                        packed.emplace_back(&image, at);
                        continue;
                    }
                }
                image.Cell->Bytes = *bytes;
                image.Cell->Owner = std::move(bytes);
            }
            pack.Copied();
            for (const auto& [image, at] : packed) {
                auto bytes = pack.Image(at, image->Size, name);
                image->Cell->Bytes = *bytes;
                image->Cell->Owner = std::move(bytes);
            }
            stillAsRead = open->StillAsRead(from, passed);
        });
    } else if (open->Opened && LoadContext::StampOf(from) != open->Opened) {
        RunAnswering(name, [&passed, from, open, &stillAsRead] { stillAsRead = open->StillAsRead(from, passed); });
    }
    if (!stillAsRead)
        throw FileChangedWhileRead();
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

QString DamagedPagesText(const QString& area, const DamagedPages& damaged)
{
    return UiTexts().Format(damaged.CutShort == damaged.Count ? msg::PageImagesDamaged : msg::PageImagesDamagedNoReason,
                            {area, damaged.Count});
}

Bitmap DecodeStoredImage(const QByteArray& image, QSize page, DecodeFault* fault)
{
    const std::int64_t pagePixels = std::int64_t(std::max(page.width(), 0)) * std::max(page.height(), 0);
    return StoredPageDecoder(image, std::max(std::int64_t(image.size()) * 8 + 64, pagePixels), fault);
}

bool DrawStoredPage(PINGDATA& page, DamagedPages* damaged)
{
    if (page.PageBitmap || !page.StoredImage)
        return true;
    const QByteArray& bytes = *page.StoredImage;
    Bitmap drawn;
    if (page.Width > 0 && page.Height > 0) {
        DecodeFault fault = DecodeFault::None;
        Bitmap picture = DecodeStoredImage(bytes, {page.Width, page.Height}, &fault);
        // An image the decoder could not read for its bytes (not for memory) is
        // damaged: shown black and said, it stays as read for the save to write back.
        if (picture.IsNull() && fault != DecodeFault::NoMemory) {
            if (IsSpilledImage(bytes))
                LetGoOfMappedPages(bytes);
            Bitmap black(page.Width, page.Height, 0);
            if (black.IsNull())
                return false;
            page.PageBitmap = std::make_shared<Bitmap>(std::move(black));
            if (damaged)
                damaged->Add(fault);
            return true;
        }
        // A mapped image read once goes from memory even while another holder keeps
        // it (the area a candidate was copied from): drawn beside its page it would
        // hold three quarters as much again. A file of the item folder may hold the
        // images of the whole list: what this one brought in goes now, not with the
        // list's last image.
        if (IsSpilledImage(bytes))
            LetGoOfMappedPages(bytes);
        if (!picture.IsNull() && picture.Width() == page.Width && picture.Height() == page.Height) {
            // The image of the page's own size is the page (the usual case): no copy.
            drawn = std::move(picture);
        } else {
            // An image not decoded for want of memory: the page keeps it for a later
            // drawing, and a save writes it as it was read.
            if (picture.IsNull())
                return false;
            drawn = Bitmap(page.Width, page.Height, 0);
            if (drawn.IsNull())
                return false;
            Painter dc(drawn);
            dc.StretchBlt(0, 0, page.Width, page.Height, picture, 0, 0, picture.Width(), picture.Height());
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

int DrawStoredPages(PublishedPages& pages, DamagedPages* damaged)
{
    int undrawn = 0;
    if (HoldsStoredPages(pages))
        RewritePages(pages, [&](PINGDATA& page) { undrawn += !DrawStoredPage(page, damaged); });
    return undrawn;
}

namespace {

// Whether the user has been told that pages kept for a cancel stay in memory: once,
// until they can leave it again.
std::atomic<bool> keptInMemoryTold{false};

// The pages kept for a cancel could not leave memory (`bytes` of them stay): the
// edit's user is told, naming the folder that has no room, or that none on disk could
// be had. Once some have left it (`setAside`), the next that cannot are told again.
void TellKeptInMemory(std::int64_t bytes, bool setAside)
{
    if (bytes <= 0) {
        if (setAside)
            keptInMemoryTold = false;
        return;
    }
    AreaHost* host = WorkHostOnThisThread();
    Dialogs* dialogs = host ? host->dialogs() : nullptr;
    if (!dialogs || keptInMemoryTold.exchange(true))
        return;
    const qint64 mb = (bytes + (std::int64_t(1) << 20) - 1) >> 20;
    const QString folder = SetAsideFolder();
    const QString text = folder.isEmpty() ? UiTexts().Format(msg::KeptPagesNoDiskFolder, {mb})
                                          : UiTexts().Format(msg::KeptPagesNoRoom, {folder, mb});
    dialogs->MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONWARNING);
}

int SetAsideBitmaps(const std::vector<const Bitmap*>& kept)
{
    if (kept.empty())
        return 0;
    // What stays in memory when it cannot leave it.
    std::int64_t left = 0;
    for (const Bitmap* bitmap : kept) {
        const void* bits = bitmap->Image().constBits();
        if (bitmap->AsideBytes() >= OwnedBuffer::MappedFromBytes && IsOwnedMapping(bits) && !IsSetAside(bits))
            left += std::int64_t(bitmap->AsideBytes());
    }
    const QString folder = SetAsideFolder();
    // One file for the list; its name goes at once, its space with the last page.
    QTemporaryFile file(folder + QStringLiteral("/.kept-XXXXXX"));
    if (folder.isEmpty() || !file.open()) {
        TellKeptInMemory(left, false);
        return 0;
    }
    int aside = 0;
    std::int64_t at = 0;
    for (const Bitmap* bitmap : kept) {
        StopPoint();
        if (bitmap->AsideBytes() < OwnedBuffer::MappedFromBytes || !bitmap->SetAside(file.handle(), at))
            continue;
        at += std::int64_t(bitmap->AsideBytes());
        left -= std::int64_t(bitmap->AsideBytes());
        ++aside;
    }
    TellKeptInMemory(left, aside > 0);
    return aside;
}

int SetAsidePagesOf(const ItemPageList& list, bool listShared)
{
    std::vector<const Bitmap*> kept;
    for (const PINGDATA& page : list)
        if (page.PageBitmap && (listShared || page.PageBitmap.use_count() > 1) &&
            std::find(kept.begin(), kept.end(), page.PageBitmap.get()) == kept.end())
            kept.push_back(page.PageBitmap.get());
    return SetAsideBitmaps(kept);
}

} // namespace

int SetAsideKeptBitmaps(const std::vector<const Bitmap*>& bitmaps)
{
    return EditWorkOnThisThread() ? SetAsideBitmaps(bitmaps) : 0;
}

int SetAsideKeptPages(const PublishedPages& pages)
{
    if (!EditWorkOnThisThread())
        return 0;
    const auto list = pages.Get();
    // Held here and by the copy's own list: shared when anyone else holds it.
    return SetAsidePagesOf(*list, list.use_count() > 2);
}

int SetAsideDroppedPages(std::shared_ptr<const ItemPageList> list)
{
    if (!list || !EditWorkOnThisThread())
        return 0;
    return SetAsidePagesOf(*list, list.use_count() > 1);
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
