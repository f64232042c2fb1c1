// Reads any bytes as the record of a date and time area in a project file. A record
// that reads is drawn on the canvas, compiled for both screen orientations in two
// colours, stored again, and what is stored must read to the same bytes.
#include <cstdint>

#include "clockfuzzkit.h"
#include "content/clock/datecrol.h"

namespace {

// Sizes a sign could have: drawing a glyph of a thousand pixels a hundred times is
// correct, only too slow for a fuzzing run.
bool DrawableSizes(const korva::CDateCrol& date)
{
    using korva::clockfuzz::Fits;
    for (std::int32_t h : {date.CharHeight, date.CharWidth, date.DateHeight, date.WeekdayHeight, date.TimeHeight,
                           date.LunarHeight})
        if (!Fits(h, 128))
            return false;
    return Fits(date.Width, 2048) && Fits(date.Height, 2048) && Fits(date.BorderWidth, 256)
           && Fits(date.ProgramPos.x(), 4096) && Fits(date.ProgramPos.y(), 4096) && date.Text.size() <= 256;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::clockfuzz::StartView(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    korva::CDateCrol date;
    const QByteArray record(reinterpret_cast<const char*>(data), qsizetype(size));
    if (korva::clockfuzz::ReadsAndStoresAgain(date, record) && DrawableSizes(date))
        korva::clockfuzz::DrawAndCompile(date, true);
    return 0;
}
