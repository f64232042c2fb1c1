#pragma once

#include <cstdint>
#include <memory>

#include "poster/gif/gifitem.h"

namespace korva {

class TGifFrame;
class TGIFExtension;

// How the reader makes an extension object for a frame.
using TGIFExtensionClass = std::unique_ptr<TGIFExtension> (*)(TGifFrame* frame);

// A GIF89a extension block (0x21, label, body) owned by a frame.
class TGIFExtension : public TGIFItem {
public:
    explicit TGIFExtension(TGifFrame* frame);
    ~TGIFExtension() override;

    TGifFrame* Frame() const { return frame_; }
    int FormatVersion() const override { return 2; }
    virtual std::uint8_t ExtensionLabel() const = 0;

    // Writes 0x21 and the label; subclasses add the body.
    void SaveToStream(TGIFMemoryStream& stream) override;
    // Reads and checks 0x21 and the label; subclasses read the body.
    void LoadFromStream(TGIFMemoryStream& stream) override;

    // The class registered for the label at the stream's position (the byte after
    // 0x21), searched from the last registration; nullptr when none. The stream
    // position is left as it was.
    static TGIFExtensionClass ResolveExtensionClass(const TGIFMemoryStream& stream);
    static void RegisterExtension(std::uint8_t label, TGIFExtensionClass extensionClass);

private:
    TGifFrame* frame_;
};

} // namespace korva
