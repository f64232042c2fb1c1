// Table item records on arbitrary bytes. A record that reads must write, and what it
// writes must read and write again to the same bytes; its file goes only to the item's
// own name in the private item folder; small items draw and pack.
#include <cstddef>
#include <cstdint>

#include <QBuffer>
#include <QFile>

#include "content/picture/itemfiles.h"
#include "content/table/phototablecrol.h"
#include "fuzzsupport.h"
#include "platform/archive.h"
#include "texts/uitexttable.h"

namespace {

using namespace korva;

void Read(const QByteArray& bytes, CPhototableCrol& item)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Mode::Load);
    item.Serialize(ar);
}

QByteArray Write(CPhototableCrol& item)
{
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    Archive ar(&sink, Archive::Mode::Store);
    item.Serialize(ar);
    ar.Close();
    return out;
}

// The file a loaded item may have written: its own name, nowhere else. Removed again
// so that runs do not fill the folder.
void CheckFile(const CPhototableCrol& item)
{
    if (IsNoFile(item.FilePath))
        return;
    if (item.FilePath != ItemFilePath(item.ItemName, QStringLiteral(".tbe")) || !IsItemFile(item.FilePath))
        __builtin_trap();
    QFile::remove(item.FilePath);
}

std::int64_t PagePixels(const CPhototableCrol& item)
{
    std::int64_t n = 0;
    for (const PINGDATA& p : *item.Pages.Get())
        n += std::int64_t(p.Width) * p.Height;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::StartApplication(argc, argv);
    UiTexts().SetBuiltinTexts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray record(reinterpret_cast<const char*>(data), qsizetype(size));
    CPhototableCrol item;
    try {
        Read(record, item);
    } catch (const ArchiveException&) {
        return 0;
    }
    CheckFile(item);
    if (PagePixels(item) > (std::int64_t(1) << 16))
        return 0;
    // Names that code page 936 cannot hold come back in the form it gives them, and
    // the path follows the name: stable from the second store on.
    const QByteArray once = Write(item);
    CPhototableCrol again;
    Read(once, again);
    CheckFile(again);
    const QByteArray twice = Write(again);
    CPhototableCrol third;
    Read(twice, third);
    CheckFile(third);
    if (Write(third) != twice)
        __builtin_trap();

    // Small items draw and pack, whatever their model holds.
    if (std::int64_t(item.Width) * item.Height <= 64 * 64 && item.Width >= 0 && item.Height >= 0
        && item.Table.Cells.size() <= 4096) {
        item.RebuildPages();
        item.Compile(2, 1);
        item.Compile(1, 2);
    }
    return 0;
}
