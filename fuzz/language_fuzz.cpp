// Reads any bytes as a language file. The read must end without a crash or an
// unbounded allocation, every slot must stay readable, and no text taken from the
// file may change the conversions of a format slot.
#include <cstdint>
#include <cstdlib>

#include <QBuffer>

#include "texts/builtintexts.h"
#include "texts/textformat.h"
#include "texts/uitexttable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korva::UiTextTable table;
    if (size > 0) {
        // The index only matters for the recovery after a read error; 1 and 2 look for
        // fixed files that a fuzzing run has not got, which is a case of its own.
        table.SetCurrentLanguageIndex(data[0] % 4);
        ++data;
        --size;
    }
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    table.LoadLanguage(buffer);

    for (int slot = korva::UiTextTable::kFirstSlot; slot <= korva::UiTextTable::kLastAddedSlot; ++slot) {
        if (!korva::UiTextTable::IsSlot(slot))
            continue;
        const QString text = table.Text(slot);
        if (!text.contains(u'%'))
            continue;
        if (!korva::SamePlaceholders(korva::BuiltinTextOf(slot), text))
            std::abort();
        // More arguments than any slot takes.
        table.FormatSlot(slot, {1, -2, 2024, 59});
    }
    return 0;
}
