#pragma once

#include "poster/gif/gifframe.h"
#include "poster/gif/giflist.h"

namespace korva {

// The frames of an image, in file order.
class TGifPictureList final : public TGIFList<TGifFrame> {
public:
    explicit TGifPictureList(TGifPicture* image) : TGIFList(image) {}
    ~TGifPictureList() override { Clear(); }

    // Every frame with its extensions, reporting "Saving..." progress.
    void SaveToStream(TGIFMemoryStream& stream) override;
    // Frames up to the trailer (not read); zero bytes between blocks are skipped.
    void LoadFromStream(TGIFMemoryStream& stream) override;
};

} // namespace korva
