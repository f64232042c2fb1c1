// The JPEG loader of poster backgrounds on arbitrary bytes: a damaged file comes back
// as an error, never as the end of the process, and no picture past the limit is made.

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QImage>

#include "poster/jpegdecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    constexpr std::int64_t limit = std::int64_t(1) << 20;
    QString error;
    const QImage img = DecodeJpeg(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), limit, &error);
    if (img.isNull()) {
        if (error.isEmpty())
            __builtin_trap();
        return 0;
    }
    if (std::int64_t(img.width()) * img.height() > limit)
        __builtin_trap();
    return 0;
}
