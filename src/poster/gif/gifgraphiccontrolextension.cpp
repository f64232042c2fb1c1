#include "poster/gif/gifgraphiccontrolextension.h"

#include <algorithm>

#include "poster/gif/gifframe.h"
#include "poster/gif/gifmemorystream.h"

namespace korva {

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGifFrame* frame) : TGIFExtension(frame)
{
    if (frame && !frame->GraphicControlExtension())
        frame->SetGraphicControlExtension(this);
}

TGIFGraphicControlExtension::~TGIFGraphicControlExtension()
{
    TGifFrame* frame = Frame();
    if (frame && frame->GraphicControlExtension() == this) {
        if (Transparent())
            frame->SetTransparent(false);
        frame->SetGraphicControlExtension(nullptr);
    }
}

std::unique_ptr<TGIFExtension> TGIFGraphicControlExtension::Create(TGifFrame* frame)
{
    return std::make_unique<TGIFGraphicControlExtension>(frame);
}

void TGIFGraphicControlExtension::SetTransparent(bool on)
{
    packed_ = std::uint8_t(on ? packed_ | 0x01 : packed_ & ~0x01);
    if (Frame() && Frame()->GraphicControlExtension() == this)
        Frame()->SetTransparent(on);
}

void TGIFGraphicControlExtension::SetTransparentColorIndex(int index)
{
    int count = 0;
    if (Frame())
        count = Frame()->ActiveColorMap().Count();
    if (index < 0 || (count > 0 && index >= count)) {
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::InvalidColorIndex));
        index = 0;
    }
    transparentIndex_ = std::uint8_t(index);
    if (Frame() && Frame()->GraphicControlExtension() == this)
        Frame()->Changed();
}

void TGIFGraphicControlExtension::SaveToStream(TGIFMemoryStream& stream)
{
    TGIFExtension::SaveToStream(stream);
    const std::uint8_t body[6] = {4, packed_, std::uint8_t(delay_), std::uint8_t(delay_ >> 8), transparentIndex_, 0};
    stream.Write(body, 6);
}

namespace {

// Whether the next block (an extension, an image or the trailer) or the file's end
// comes at `end`.
bool GraphicControlLandsInStep(const TGIFMemoryStream& stream, std::int64_t end)
{
    if (end == stream.Size())
        return true;
    const int next = stream.PeekByte(end - stream.Position());
    return next == 0x21 || next == 0x2C || next == 0x3B;
}

// The end of a block of `size` bytes at `from` and the data sub-blocks after it, up to
// their zero byte; -1 when they run past the file's end.
std::int64_t GraphicControlFormatEnd(const TGIFMemoryStream& stream, std::int64_t from, int size)
{
    std::int64_t at = from + size;
    for (;;) {
        const int length = stream.PeekByte(at - stream.Position());
        if (length < 0)
            return -1;
        ++at;
        if (length == 0)
            return at;
        at += length;
    }
}

} // namespace

void TGIFGraphicControlExtension::LoadFromStream(TGIFMemoryStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    const int size = stream.ReadByte();
    if (size < 0) {
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::PrematureEnd));
        return;
    }
    const std::int64_t from = stream.Position();
    blockSize_ = std::uint8_t(size);
    // A block of another size than 4 is read as the format has it: its bytes, as many
    // of the four fields as it holds, then data sub-blocks to their zero byte. Some
    // writers put another size before the usual four fields and terminator: read so
    // where the format's reading would lose step with the blocks after it, or run
    // past the file's end, and theirs does not.
    const std::int64_t formatEnd = GraphicControlFormatEnd(stream, from, size);
    const bool formatInStep = formatEnd >= 0 && GraphicControlLandsInStep(stream, formatEnd);
    const bool fixedInStep = from + 5 <= stream.Size() && GraphicControlLandsInStep(stream, from + 5);
    const bool fixed = formatEnd < 0 || (!formatInStep && fixedInStep);
    std::uint8_t body[4] = {};
    const std::int64_t fields = fixed ? 4 : std::min(size, 4);
    bool cut = stream.Read(body, fields) < fields;
    packed_ = body[0];
    delay_ = std::uint16_t(body[1] | (body[2] << 8));
    transparentIndex_ = body[3];
    terminator_ = 0;
    if (fixed) {
        const int terminator = stream.ReadByte();
        cut = cut || terminator < 0;
        terminator_ = std::uint8_t(std::max(terminator, 0));
    } else {
        stream.SetPosition(formatEnd);
    }
    if (cut)
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::PrematureEnd));
    if (Transparent() && Frame() && Frame()->GraphicControlExtension() == this)
        Frame()->SetTransparent(true);
}

} // namespace korva
