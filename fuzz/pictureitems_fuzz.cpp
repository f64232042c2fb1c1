// Picture-text item records on arbitrary bytes: the first byte picks the item class
// and the file version. A record that reads must write, and what it writes must read
// and write again to the same bytes; its file goes only into the private item folder;
// small items render and compile.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <QBuffer>
#include <QFile>

#include "content/picture/itemfiles.h"
#include "content/picture/photocaptioncrol.h"
#include "content/picture/photopiccrol.h"
#include "content/picture/photowordcrol.h"
#include "platform/archive.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

std::int64_t Pixels(const PublishedPages& list)
{
    std::int64_t n = 0;
    for (const PINGDATA& p : *list.Get())
        n += std::int64_t(p.Width) * p.Height;
    return n;
}
std::int64_t PagePixels(const CPhotocaptionCrol& c) { return Pixels(c.Pages) + Pixels(c.ScrollPages); }
std::int64_t PagePixels(const CPhotowordCrol& t) { return Pixels(t.Pages); }
std::int64_t PagePixels(const CPhotopicCrol& p) { return Pixels(p.Page); }

template <typename Item, typename Serialize>
void Check(const QByteArray& record, Serialize serialize)
{
    auto roundTrip = [&](const QByteArray& bytes, Item& item) {
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        Archive ar(&buffer, Archive::Mode::Load);
        serialize(item, ar);
    };
    auto store = [&](Item& item) {
        QByteArray out;
        QBuffer sink(&out);
        sink.open(QIODevice::WriteOnly);
        Archive ar(&sink, Archive::Mode::Store);
        serialize(item, ar);
        ar.Close();
        return out;
    };

    Item item;
    try {
        roundTrip(record, item);
    } catch (const ArchiveException&) {
        return;
    }
    // Large pages are checked by the unit tests; here they would only slow the runs.
    if (PagePixels(item) > (std::int64_t(1) << 16))
        return;
    // Nothing is written outside the private folder.
    if constexpr (!std::is_same_v<Item, CPhotopicCrol>) {
        if (!IsNoFile(item.FilePath) && !IsItemFile(item.FilePath))
            __builtin_trap();
        if (IsItemFile(item.FilePath))
            QFile::remove(item.FilePath);
    }
    const QByteArray once = store(item);
    Item again;
    roundTrip(once, again);
    if constexpr (!std::is_same_v<Item, CPhotopicCrol>) {
        if (IsItemFile(again.FilePath))
            QFile::remove(again.FilePath);
    }
    // Stable from the second store on: a loaded picture takes the stored image's
    // length as its FileSize, and names that code page 936 cannot hold come back in
    // the form it gives them (the file path follows the name).
    const QByteArray twice = store(again);
    Item third;
    roundTrip(twice, third);
    if constexpr (!std::is_same_v<Item, CPhotopicCrol>) {
        if (IsItemFile(third.FilePath))
            QFile::remove(third.FilePath);
    }
    if (store(third) != twice)
        __builtin_trap();

    // Small items render and compile.
    if (std::int64_t(item.Width) * item.Height <= 64 * 64 && item.Width >= 0 && item.Height >= 0) {
        item.RebuildPages();
        item.Compile(2, 1);
        item.Compile(1, 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool texts = [] {
        UiTexts().SetBuiltinTexts();
        return true;
    }();
    (void)texts;
    if (size < 1)
        return 0;
    const QByteArray record(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const int version = (data[0] & 0x80) ? 3040 : 250;
    switch (data[0] % 3) {
    case 0:
        Check<CPhotocaptionCrol>(record, [](CPhotocaptionCrol& c, Archive& ar) { c.Serialize(ar); });
        break;
    case 1:
        Check<CPhotowordCrol>(record, [version](CPhotowordCrol& t, Archive& ar) { t.Serialize(ar, version); });
        break;
    default:
        Check<CPhotopicCrol>(record, [](CPhotopicCrol& p, Archive& ar) { p.Serialize(ar); });
        break;
    }
    return 0;
}
