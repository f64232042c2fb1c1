#pragma once

#include "poster/gif/gifextension.h"
#include "poster/gif/giflist.h"

namespace korva {

class TGifFrame;

// A frame's extensions, in file order.
class TGIFExtensionList final : public TGIFList<TGIFExtension> {
public:
    TGIFExtensionList(TGifPicture* image, TGifFrame* frame) : TGIFList(image), frame_(frame) {}
    ~TGIFExtensionList() override { Clear(); }

    void SaveToStream(TGIFMemoryStream& stream) override;
    // Reads extension blocks while the next byte is 0x21. A byte that is neither
    // 0x21, 0x2C nor 0x3B warns "Invalid extension introducer" and ends the list;
    // the stream is left on the byte after the last extension.
    void LoadFromStream(TGIFMemoryStream& stream) override;

private:
    TGifFrame* frame_;
};

} // namespace korva
