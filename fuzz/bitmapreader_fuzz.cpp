// The bitmap reader that draws a project's stored page images, on arbitrary bytes: a
// picture or a reason, nothing read outside the bytes, nothing past the limit.
#include <cstddef>
#include <cstdint>

#include "platform/bitmapreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A small limit keeps runs fast; the reader's checks are the same at any.
    constexpr std::int64_t limit = std::int64_t(1) << 18;
    korva::BitmapFault fault = korva::BitmapFault::None;
    const korva::Bitmap b =
        korva::ReadBitmapFile(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), limit, &fault);
    if (b.IsNull() != (fault != korva::BitmapFault::None))
        __builtin_trap();
    if (!b.IsNull() && std::int64_t(b.Width()) * b.Height() > limit)
        __builtin_trap();
    return 0;
}
