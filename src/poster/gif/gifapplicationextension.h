#pragma once

#include <array>
#include <vector>

#include <QByteArray>

#include "poster/gif/gifextension.h"

namespace korva {

// One raw data sub-block (its size byte is the data's length).
class TGIFBlock {
public:
    TGIFBlock() = default;
    explicit TGIFBlock(QByteArray data) : Data(std::move(data)) {}
    int Size() const { return int(Data.size()); }
    QByteArray Data;
};

// An application extension (label 0xFF): an 8-byte identifier, a 3-byte
// authentication code and a body that the subclass reads and writes.
class TGIFApplicationExtension : public TGIFExtension {
public:
    static constexpr std::uint8_t Label = 0xFF;

    explicit TGIFApplicationExtension(TGifFrame* frame) : TGIFExtension(frame) {}

    std::uint8_t ExtensionLabel() const override { return Label; }
    void SaveToStream(TGIFMemoryStream& stream) override;
    void LoadFromStream(TGIFMemoryStream& stream) override;

    QByteArray Identifier() const;
    QByteArray Authentication() const;
    void SetIdentifier(const QByteArray& id);       // 8 bytes, cut or zero-padded
    void SetAuthentication(const QByteArray& code); // 3 bytes, cut or zero-padded

    // The class for the application block at the stream's position (the label byte):
    // a registered identifier and code with block size 11 gives its class; any other
    // block (size 10, a size above 11, an unknown identifier) is read as unknown.
    static TGIFExtensionClass ResolveExtensionClass(const TGIFMemoryStream& stream);
    static void RegisterApplicationExtension(const QByteArray& identifierAndCode, TGIFExtensionClass extensionClass);

protected:
    virtual void WriteBody(TGIFMemoryStream& stream) = 0;
    virtual void ReadBody(TGIFMemoryStream& stream) = 0;

    std::array<std::uint8_t, 8> identifier_{};
    std::array<std::uint8_t, 3> authentication_{};
};

// An application extension nobody here understands, kept as raw sub-blocks.
class TGIFUnknownAppExtension final : public TGIFApplicationExtension {
public:
    explicit TGIFUnknownAppExtension(TGifFrame* frame) : TGIFApplicationExtension(frame) {}
    static std::unique_ptr<TGIFExtension> Create(TGifFrame* frame);

    std::vector<TGIFBlock> Blocks;

protected:
    void WriteBody(TGIFMemoryStream& stream) override;
    void ReadBody(TGIFMemoryStream& stream) override;
};

// The looping extension "NETSCAPE2.0" (also read for "ANIMEXTS1.0").
class TGIFAppExtNSLoop final : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGifFrame* frame);
    static std::unique_ptr<TGIFExtension> Create(TGifFrame* frame);

    // 0 = for ever.
    int LoopCount = 0;
    // 0 = not written.
    std::uint32_t BufferSize = 0;

protected:
    void WriteBody(TGIFMemoryStream& stream) override;
    void ReadBody(TGIFMemoryStream& stream) override;
};

} // namespace korva
