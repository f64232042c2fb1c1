// The picture loader on arbitrary bytes: BMP, JPEG and GIF through Qt's readers.
// A failed read is a null bitmap; nothing may end the program or pass the limit.
#include <cstddef>
#include <cstdint>

#include <QCoreApplication>

#include "platform/pictureloader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Image format plugins are found through the application.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The full limit is checked by the unit tests; a small one keeps runs fast.
    constexpr std::int64_t limit = std::int64_t(1) << 18;
    const korva::Bitmap b =
        korva::DecodePicture(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), limit);
    if (!b.IsNull() && std::int64_t(b.Width()) * b.Height() > limit)
        __builtin_trap();
    return 0;
}
