/*
 * Reads and writes GIF application extensions. ResolveExtensionClass peeks at the block after the
 * label and picks a class from a registry keyed by the 11-byte identifier and code, falling back
 * to the unknown extension. LoadFromStream reads the 8-byte identifier and 3-byte code, then hands
 * the rest to the class's ReadBody; SaveToStream writes that header and calls WriteBody. The
 * unknown extension keeps its sub-blocks raw, and the loop extension decodes sub-block 1 as a loop
 * count and sub-block 2 as a buffer size.
 */
#include "poster/gif/gifapplicationextension.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "poster/gif/gifmemorystream.h"

namespace korva {

namespace {

// Identifier and code (11 bytes) -> class, searched from the last entry.
class TAppExtensionList {
public:
    static TAppExtensionList& Instance()
    {
        // A function-local static, built on first use; the mutex guards registrations against
        // concurrent lookups.
        static TAppExtensionList list;
        return list;
    }
    void Register(const QByteArray& id, TGIFExtensionClass cls)
    {
        std::lock_guard lock(mutex_);
        // The key is kept to 11 bytes so it matches the key ResolveExtensionClass builds. Find
        // searches newest first, so a registration overrides a built-in entry with the same key.
        entries_.emplace_back(id.left(11), cls);
    }
    TGIFExtensionClass Find(const QByteArray& id)
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->first == id)
                return it->second;
        return nullptr;
    }

private:
    TAppExtensionList()
    {
        // Both identifiers decode as the loop extension.
        entries_ = {
            {QByteArrayLiteral("NETSCAPE2.0"), &TGIFAppExtNSLoop::Create},
            {QByteArrayLiteral("ANIMEXTS1.0"), &TGIFAppExtNSLoop::Create},
        };
    }
    std::mutex mutex_;
    std::vector<std::pair<QByteArray, TGIFExtensionClass>> entries_;
};

template <size_t N>
void CopyPadded(std::array<std::uint8_t, N>& to, const QByteArray& from)
{
    // The array is zero-filled first, so a shorter value is padded with zeros and a longer one is
    // cut to N bytes.
    to.fill(0);
    std::memcpy(to.data(), from.constData(), std::min<size_t>(N, size_t(from.size())));
}

// Reads one sub-block; false at a zero size byte or the end of the stream.
// A sub-block longer than the stream warns and keeps what is there.
bool ReadSubBlock(TGIFMemoryStream& stream, QByteArray& block, TGIFItem* reporter)
{
    const int size = stream.ReadByte();
    if (size <= 0)
        return false;
    block.resize(size);
    const std::int64_t got = stream.Read(block.data(), size);
    if (got < size) {
        block.truncate(qsizetype(got));
        reporter->ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::PrematureEnd));
    }
    return true;
}

} // namespace

QByteArray TGIFApplicationExtension::Identifier() const
{
    return QByteArray(reinterpret_cast<const char*>(identifier_.data()), 8);
}

QByteArray TGIFApplicationExtension::Authentication() const
{
    return QByteArray(reinterpret_cast<const char*>(authentication_.data()), 3);
}

void TGIFApplicationExtension::SetIdentifier(const QByteArray& id)
{
    CopyPadded(identifier_, id);
}

void TGIFApplicationExtension::SetAuthentication(const QByteArray& code)
{
    CopyPadded(authentication_, code);
}

void TGIFApplicationExtension::SaveToStream(TGIFMemoryStream& stream)
{
    TGIFExtension::SaveToStream(stream);
    // The block size written is always 11, whatever size the block was read with.
    stream.WriteByte(11);
    stream.Write(identifier_.data(), 8);
    stream.Write(authentication_.data(), 3);
    WriteBody(stream);
}

void TGIFApplicationExtension::LoadFromStream(TGIFMemoryStream& stream)
{
    TGIFExtension::LoadFromStream(stream);
    const int blockSize = stream.ReadUInt8();
    if (blockSize < 10)
        throw GIFException(gifmsg::UnsupportedAppBlockSize);
    stream.ReadBuffer(identifier_.data(), 8);
    stream.ReadBuffer(authentication_.data(), 3);
    // A 10-byte block steps back onto its last byte; a longer one skips the rest.
    stream.Seek(blockSize - 11);
    ReadBody(stream);
}

TGIFExtensionClass TGIFApplicationExtension::ResolveExtensionClass(const TGIFMemoryStream& stream)
{
    // stream is on the label; the block size and the identifier follow.
    const int blockSize = stream.PeekByte(1);
    // 13 bytes covers the label, the size byte and the 11-byte key, which starts two bytes past
    // the label.
    if (blockSize == 11 && stream.Left() >= 13) {
        const QByteArray id(reinterpret_cast<const char*>(stream.Current() + 2), 11);
        if (const TGIFExtensionClass cls = TAppExtensionList::Instance().Find(id))
            return cls;
    }
    // Size 10, sizes above 11 (no body reader of their own) and unknown
    // identifiers keep their sub-blocks raw; sizes below 10 are refused on reading.
    return &TGIFUnknownAppExtension::Create;
}

void TGIFApplicationExtension::RegisterApplicationExtension(const QByteArray& identifierAndCode,
                                                            TGIFExtensionClass extensionClass)
{
    TAppExtensionList::Instance().Register(identifierAndCode, extensionClass);
}

// Unknown ---------------------------------------------------------------------

std::unique_ptr<TGIFExtension> TGIFUnknownAppExtension::Create(TGifFrame* frame)
{
    return std::make_unique<TGIFUnknownAppExtension>(frame);
}

void TGIFUnknownAppExtension::WriteBody(TGIFMemoryStream& stream)
{
    for (const TGIFBlock& block : Blocks) {
        // A sub-block size is one byte, so each block is written at most 255 bytes long, and a
        // zero ends the list.
        const int n = std::min(block.Size(), 255);
        stream.WriteByte(std::uint8_t(n));
        stream.Write(block.Data.constData(), n);
    }
    stream.WriteByte(0);
}

void TGIFUnknownAppExtension::ReadBody(TGIFMemoryStream& stream)
{
    // Cleared so that reloading does not append to the blocks already held.
    Blocks.clear();
    QByteArray block;
    while (ReadSubBlock(stream, block, this))
        Blocks.emplace_back(block);
}

// Netscape loop -----------------------------------------------------------------

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGifFrame* frame) : TGIFApplicationExtension(frame)
{
    // Defaults for a new extension; LoadFromStream overwrites them with the bytes it reads.
    SetIdentifier("NETSCAPE");
    SetAuthentication("2.0");
}

std::unique_ptr<TGIFExtension> TGIFAppExtNSLoop::Create(TGifFrame* frame)
{
    return std::make_unique<TGIFAppExtNSLoop>(frame);
}

void TGIFAppExtNSLoop::WriteBody(TGIFMemoryStream& stream)
{
    // A 3-byte sub-block: id 1, then the loop count low byte first, so 1000 (0x03E8) writes E8 03.
    const std::uint8_t loop[4] = {3, 1, std::uint8_t(LoopCount), std::uint8_t(LoopCount >> 8)};
    stream.Write(loop, 4);
    // The buffer-size sub-block is written only when a size is set.
    if (BufferSize != 0) {
        stream.WriteByte(5);
        stream.WriteByte(2);
        stream.WriteUInt32(BufferSize);
    }
    stream.WriteByte(0);
}

void TGIFAppExtNSLoop::ReadBody(TGIFMemoryStream& stream)
{
    QByteArray block;
    while (ReadSubBlock(stream, block, this)) {
        // A sub-block cut short by the end of the stream can be empty.
        if (block.isEmpty())
            continue;
        const auto* p = reinterpret_cast<const std::uint8_t*>(block.constData());
        // The low three bits pick the sub-block kind; kinds other than 1 and 2 are skipped.
        switch (p[0] & 7) {
        case 1:
            if (block.size() < 3)
                throw GIFException(gifmsg::InvalidData);
            // Little-endian: bytes E8 03 give 1000.
            LoopCount = p[1] | (p[2] << 8);
            break;
        case 2:
            if (block.size() < 5)
                throw GIFException(gifmsg::InvalidData);
            BufferSize = std::uint32_t(p[1]) | (std::uint32_t(p[2]) << 8) | (std::uint32_t(p[3]) << 16)
                       | (std::uint32_t(p[4]) << 24);
            break;
        default:
            break;
        }
    }
}

} // namespace korva
