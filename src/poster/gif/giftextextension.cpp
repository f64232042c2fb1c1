/*
 * Reads and writes the two text-bearing extensions. Both keep their text as data sub-blocks, one
 * line per sub-block, closed by a zero byte. The plain-text one first stores a 12-byte grid block,
 * and the base extension code handles the bytes before each body.
 */
#include "poster/gif/giftextextension.h"

#include <algorithm>

#include "poster/gif/gifblockstep.h"
#include "poster/gif/gifmemorystream.h"

namespace korva {

void WriteGifLines(TGIFMemoryStream& stream, const QByteArrayList& lines)
{
    for (const QByteArray& line : lines) {
        // A 600-byte line goes out as sub-blocks of 255, 255 and 90 bytes, and it reads back as
        // three lines; an empty line writes nothing.
        for (qsizetype at = 0; at < line.size(); at += 255) {
            const qsizetype n = std::min<qsizetype>(255, line.size() - at);
            stream.WriteByte(std::uint8_t(n));
            stream.Write(line.constData() + at, n);
        }
    }
}

QByteArrayList ReadGifLines(TGIFMemoryStream& stream, TGIFItem* reporter)
{
    QByteArrayList lines;
    for (;;) {
        const int size = stream.ReadByte();
        // Zero is the terminator and is consumed here; a negative result also ends the list.
        if (size <= 0)
            break;
        QByteArray line(size, Qt::Uninitialized);
        const std::int64_t got = stream.Read(line.data(), size);
        if (got < size) {
            // A cut sub-block keeps only the bytes that arrived and is still appended.
            line.truncate(qsizetype(got));
            if (reporter)
                reporter->ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::PrematureEnd));
        }
        lines.append(line);
    }
    return lines;
}

std::unique_ptr<TGIFExtension> TGIFTextExtension::Create(TGifFrame* frame)
{
    return std::make_unique<TGIFTextExtension>(frame);
}

void TGIFTextExtension::SaveToStream(TGIFMemoryStream& stream)
{
    TGIFExtension::SaveToStream(stream);
    // The grid block is always written as 12 bytes, whatever size was read.
    stream.WriteByte(12);
    stream.Write(grid_.data(), 12);
    WriteGifLines(stream, Lines);
    stream.WriteByte(0);
}

void TGIFTextExtension::LoadFromStream(TGIFMemoryStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    blockSize_ = stream.ReadUInt8();
    // Read by its size byte, as many of the twelve grid bytes as it holds, where the
    // usual twelve would lose step with the blocks after it: the lines follow the
    // block's bytes, not the twelfth byte.
    const std::int64_t from = stream.Position();
    const bool usual = blockSize_ == 12 ||
                       GifUsualReadingKeepsStep(stream, GifSubBlocksEnd(stream, from + 12),
                                                GifSubBlocksEnd(stream, from + blockSize_));
    grid_.fill(0);
    if (usual) {
        stream.ReadBuffer(grid_.data(), 12);
    } else {
        // With a size byte of 9, only 9 grid bytes are read, the other 3 stay zero, and reading
        // resumes at from + 9.
        stream.ReadBuffer(grid_.data(), std::min<int>(blockSize_, 12));
        stream.SetPosition(from + blockSize_);
    }
    Lines = ReadGifLines(stream, this);
}

std::unique_ptr<TGIFExtension> TGIFCommentExtension::Create(TGifFrame* frame)
{
    return std::make_unique<TGIFCommentExtension>(frame);
}

void TGIFCommentExtension::SaveToStream(TGIFMemoryStream& stream)
{
    TGIFExtension::SaveToStream(stream);
    WriteGifLines(stream, Lines);
    stream.WriteByte(0);
}

void TGIFCommentExtension::LoadFromStream(TGIFMemoryStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    Lines = ReadGifLines(stream, this);
}

} // namespace korva
