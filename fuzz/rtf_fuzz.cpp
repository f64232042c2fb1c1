// The RTF reader on arbitrary bytes, then the document's record: what was read
// must write, read back equal and write the same bytes again.
#include <cstddef>
#include <cstdint>

#include <QBuffer>

#include "content/picture/rtfreader.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "support/scripteddialogs.h"
#include "texts/uitexttable.h"

namespace {

QByteArray Store(korva::CRtfDoc& doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    korva::Archive ar(&buffer, korva::Archive::Mode::Store);
    doc.Serialize(ar);
    ar.Close();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    static const bool texts = [] {
        UiTexts().SetBuiltinTexts();
        return true;
    }();
    (void)texts;
    static ScriptedDialogs dialogs;
    dialogs.shown.clear();
    CRtfReader reader;
    reader.UnitLimit = 1 << 16; // the full budget is checked by the unit tests
    reader.ParseBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &dialogs);

    const QByteArray bytes = Store(reader.Doc);
    CRtfDoc loaded;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Archive ar(&buffer, Archive::Mode::Load);
    loaded.Serialize(ar);
    if (!(loaded == reader.Doc) || Store(loaded) != bytes)
        __builtin_trap();
    return 0;
}
