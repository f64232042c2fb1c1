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

void TGIFGraphicControlExtension::LoadFromStream(TGIFMemoryStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    // The block is read by its size byte. Files from other writers carry sizes
    // other than 4: fields the block lacks stay 0, bytes past them are skipped,
    // and the sub-blocks up to the terminator follow, so the next block is found.
    const int size = stream.ReadByte();
    std::uint8_t block[255] = {};
    bool complete = size >= 0 && stream.Read(block, std::max(size, 0)) == size;
    blockSize_ = std::uint8_t(std::max(size, 0));
    packed_ = block[0];
    delay_ = std::uint16_t(block[1] | (block[2] << 8));
    transparentIndex_ = block[3];
    terminator_ = 0;
    if (size == 4) {
        const int end = stream.ReadByte();
        complete = complete && end >= 0;
        terminator_ = std::uint8_t(std::max(end, 0));
    } else if (size > 0) {
        for (int n = stream.ReadByte(); complete && n != 0; n = stream.ReadByte()) {
            complete = n > 0 && stream.Left() >= n;
            stream.Seek(n);
        }
    }
    if (!complete)
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::PrematureEnd));
    if (Transparent() && Frame() && Frame()->GraphicControlExtension() == this)
        Frame()->SetTransparent(true);
}

} // namespace korva
