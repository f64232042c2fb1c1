/*
 * Saves and loads the frame list through a memory stream: each frame handles its own bytes, while
 * the list drives the loop and reports progress to the image when one is set. Loading peeks at
 * each block's first byte to decide whether to stop or to load another frame.
 */
#include "poster/gif/gifpicturelist.h"

#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"

namespace korva {

void TGifPictureList::SaveToStream(TGIFMemoryStream& stream)
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        items_[size_t(i)]->SaveToStream(stream);
        // Progress counts frames, not bytes: with 3 frames it reports 33, 66 and 100.
        if (image_)
            image_->Progress(TProgressStage::Running, (i + 1) * 100 / count, QStringLiteral("Saving..."));
    }
}

void TGifPictureList::LoadFromStream(TGIFMemoryStream& stream)
{
    auto skipZeros = [&] {
        while (stream.PeekByte() == 0)
            stream.Seek(1);
    };
    skipZeros();
    for (;;) {
        const int b = stream.PeekByte();
        // A negative peek ends the list just as the 0x3B trailer does, and the trailer itself is
        // left unread.
        if (b < 0 || b == 0x3B)
            break;
        if (b != 0x21 && b != 0x2C) {
            ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::UnknownBlockType));
            if (image_)
                image_->NoteLostStep(gifmsg::UnknownBlockType);
            break;
        }
        // Appended only when whole: a frame that fails part-way is dropped.
        auto frame = std::make_unique<TGifFrame>(image_);
        frame->LoadFromStream(stream);
        if (image_ && image_->OnFrameLoaded)
            image_->OnFrameLoaded(*frame);
        Add(std::move(frame));
        if (image_ && stream.Size() > 0)
            image_->Progress(TProgressStage::Running, int(stream.Position() * 100 / stream.Size()),
                             QStringLiteral("Loading..."));
        skipZeros();
    }
}

} // namespace korva
