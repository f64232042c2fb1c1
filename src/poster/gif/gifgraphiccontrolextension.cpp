#include "poster/gif/gifgraphiccontrolextension.h"

#include <algorithm>

#include "poster/gif/gifblockstep.h"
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
    // The usual block is the size byte, four fields and a zero terminator, and so it
    // is read, also where the terminator is damaged. A block of another size may be
    // one the format allows (its bytes, as many of the four fields as it holds, then
    // data sub-blocks to their zero byte) or the usual one with a damaged size byte:
    // the reading that keeps step with the blocks after it is taken. So is the
    // format's for a block of size 4 the usual reading loses step after.
    const std::int64_t usualEnd = from + 5 <= stream.Size() ? from + 5 : -1;
    const std::int64_t formatEnd = GifSubBlocksEnd(stream, from + size);
    const bool usual = GifUsualReadingKeepsStep(stream, usualEnd, formatEnd);
    std::uint8_t body[4] = {};
    const std::int64_t fields = usual ? 4 : std::min(size, 4);
    bool cut = stream.Read(body, fields) < fields;
    packed_ = body[0];
    delay_ = std::uint16_t(body[1] | (body[2] << 8));
    transparentIndex_ = body[3];
    terminator_ = 0;
    if (usual) {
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
