// Reads any bytes as the record of a dial, countdown or temperature area in a project
// file: the first byte picks the kind (its value modulo 3: dial, countdown,
// temperature), the rest is the record. A record that reads is drawn on the canvas,
// compiled for both screen orientations in two colours, stored again, and what is
// stored must read to the same bytes.
#include "clockfuzzkit.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"

namespace {

using korva::clockfuzz::Fits;

// Sizes a sign could have: a dial of thousands of pixels is compiled correctly, only
// too slowly for a fuzzing run (sixty frames a hand).
bool DrawableBox(const korva::CControlWindow& area, std::int64_t most)
{
    return Fits(area.Width, most) && Fits(area.Height, most) && Fits(area.BorderWidth, 256)
           && Fits(area.ProgramPos.x(), 4096) && Fits(area.ProgramPos.y(), 4096);
}

bool Drawable(const korva::CDialCrol& d)
{
    return DrawableBox(d, 160) && d.Text.size() <= 256 && Fits(d.TextHeight, 128);
}

bool Drawable(const korva::CCipherTimeCrol& c)
{
    return DrawableBox(c, 2048) && c.Text.size() <= 256 && Fits(c.CharHeight, 128) && Fits(c.CharWidth, 128)
           && Fits(c.DigitHeight, 128);
}

bool Drawable(const korva::CZqCrol& t)
{
    return DrawableBox(t, 2048) && t.Text.size() <= 256 && Fits(t.TextHeight, 128) && Fits(t.TextWidth, 128)
           && Fits(t.DigitHeight, 128);
}

template <typename T>
void Run(const QByteArray& record)
{
    T area;
    if (korva::clockfuzz::ReadsAndStoresAgain(area, record) && Drawable(area))
        korva::clockfuzz::DrawAndCompile(area, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    korva::clockfuzz::StartView(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray record(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        Run<korva::CDialCrol>(record);
        break;
    case 1:
        Run<korva::CCipherTimeCrol>(record);
        break;
    default:
        Run<korva::CZqCrol>(record);
        break;
    }
    return 0;
}
