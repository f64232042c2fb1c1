// The poster template reader on arbitrary bytes: a template is taken whole or
// refused, within the limits of the store, and never expands an entity.

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "poster/postertemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    const auto r = PosterTemplateReader::Read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!r.ok()) {
        if (!r.poster.frames.empty() || !r.poster.boxes.empty() || r.message.isEmpty())
            __builtin_trap(); // a refused template must leave nothing behind
        return 0;
    }
    const PosterTemplate& t = r.poster;
    if (t.width < 1 || t.width > MaxPosterSide || t.height < 1 || t.height > MaxPosterSide
        || t.boxes.size() > std::size_t(PosterTemplateReader::MaxBoxes)
        || std::int64_t(t.frames.size()) * t.width * t.height > MaxStorePixels)
        __builtin_trap();
    for (const Bitmap& f : t.frames)
        if (f.Width() != t.width || f.Height() != t.height)
            __builtin_trap();
    // What was read writes back and reads the same.
    const auto again = PosterTemplateReader::Read(PosterTemplateWriter::Write(t));
    if (!again.ok() || again.poster.boxes != t.boxes || again.poster.frames.size() != t.frames.size())
        __builtin_trap();
    return 0;
}
