/*
 * Reads and writes the GIF signature, the logical screen descriptor and the global colour table,
 * and builds the descriptor's packed byte from the tables in use. Prepare derives that byte from
 * TableBits, which takes the widest of the global table and every frame's table unless
 * HoldTableBits has fixed the value. SaveToStream calls Prepare just before writing, so the size
 * field and the padded table written after it agree. LoadFromStream keeps the packed byte as read
 * and sizes the table from it.
 */
#include "poster/gif/gifheader.h"

#include <algorithm>

#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"

namespace korva {

TGIFHeader::TGIFHeader(TGifPicture* image) : TGIFItem(image), colorMap_(this) {}

void TGIFHeader::Clear()
{
    colorMap_.Clear();
    width_ = 0;
    height_ = 0;
    Prepare();
}

void TGIFHeader::Assign(const TGIFHeader& source)
{
    colorMap_.Assign(source.colorMap_);
    width_ = source.width_;
    height_ = source.height_;
    packed_ = source.packed_;
    background_ = source.background_;
    aspect_ = source.aspect_;
}

// A held value wins; otherwise, for a 4-bit global table and a frame with an 8-bit table, the
// result is 8.
int TGIFHeader::TableBits() const
{
    if (heldTableBits_ >= 0)
        return heldTableBits_;
    int bits = colorMap_.BitsPerPixel();
    if (image_)
        for (const auto& frame : image_->Images())
            bits = std::max(bits, frame->ColorMap().BitsPerPixel());
    return bits;
}

void TGIFHeader::Prepare()
{
    // The floor of 1 keeps bits - 1 from going negative; an empty table still gets size field 0,
    // which stands for two entries.
    const int bits = std::max(TableBits(), 1);
    std::uint8_t packed = 0;
    if (colorMap_.Count() > 0) {
        packed |= 0x80;
        if (colorMap_.Optimized())
            packed |= 0x08;
    }
    // Colour resolution and size field both hold bits - 1: for 8 bits and a filled table the byte
    // is 0x80 | 0x70 | 0x07 = 0xF7.
    packed |= std::uint8_t((bits - 1) << 4);
    packed |= std::uint8_t(bits - 1);
    packed_ = packed;
}

int TGIFHeader::FormatVersion() const
{
    // A sorted global table asks for version 2.
    return colorMap_.Optimized() ? 2 : 1;
}

void TGIFHeader::SaveToStream(TGIFMemoryStream& stream)
{
    // The version is the highest any frame asks for, stopping at 2; the header's own FormatVersion
    // is not part of the loop, and with no image or no frames it stays 0 and the save throws.
    int version = 0;
    if (image_)
        for (const auto& frame : image_->Images()) {
            version = std::max(version, frame->FormatVersion());
            if (version >= 2)
                break;
        }
    if (version == 0)
        throw GIFException(gifmsg::UnsupportedVersion);
    stream.Write(version == 1 ? "GIF87a" : "GIF89a", 6);
    Prepare();
    stream.WriteUInt16(width_);
    stream.WriteUInt16(height_);
    stream.WriteByte(packed_);
    stream.WriteByte(background_);
    stream.WriteByte(aspect_);
    // The size field covers the largest table in use, so the global table is
    // padded to it: a reader takes the table length from that field.
    if (packed_ & 0x80)
        colorMap_.SaveToStream(stream, (packed_ & 7) + 1);
}

void TGIFHeader::LoadFromStream(TGIFMemoryStream& stream)
{
    // Kept so the retry skips exactly 4 bytes from where the header began, not from after the
    // failed read.
    const std::int64_t start = stream.Position();
    char signature[6];
    stream.ReadBuffer(signature, 6);
    auto isGif = [&] {
        // Only the first three bytes are compared, ignoring case; the version bytes are not
        // checked.
        return QByteArray(signature, 3).toUpper() == "GIF";
    };
    if (!isGif()) {
        // Some files carry 4 bytes of other data before the signature.
        stream.SetPosition(start + 4);
        stream.ReadBuffer(signature, 6);
        if (!isGif())
            throw GIFException(gifmsg::InvalidSignature);
    }
    width_ = stream.ReadUInt16();
    height_ = stream.ReadUInt16();
    packed_ = stream.ReadUInt8();
    background_ = stream.ReadUInt8();
    aspect_ = stream.ReadUInt8();
    if (width_ > TGifPicture::MaxDimension || height_ > TGifPicture::MaxDimension)
        throw GIFException(gifmsg::ImageTooLarge);
    if (packed_ & 0x80)
        colorMap_.LoadFromStream(stream, 2 << (packed_ & 7));
    else
        colorMap_.Clear();
}

} // namespace korva
