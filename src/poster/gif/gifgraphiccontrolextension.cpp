#include "poster/gif/gifgraphiccontrolextension.h"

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
    // Always six bytes, whatever the size byte says: writers that put another size
    // there still write four fields and a terminator, and read so the frames after
    // the block stay in step.
    std::uint8_t body[6] = {};
    if (stream.Read(body, 6) < 6)
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::PrematureEnd));
    blockSize_ = body[0];
    packed_ = body[1];
    delay_ = std::uint16_t(body[2] | (body[3] << 8));
    transparentIndex_ = body[4];
    terminator_ = body[5];
    if (Transparent() && Frame() && Frame()->GraphicControlExtension() == this)
        Frame()->SetTransparent(true);
}

} // namespace korva
