#include "poster/gif/gifextensionlist.h"

#include "poster/gif/gifframe.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"

namespace korva {

void TGIFExtensionList::SaveToStream(TGIFMemoryStream& stream)
{
    for (const auto& ext : items_)
        ext->SaveToStream(stream);
}

void TGIFExtensionList::LoadFromStream(TGIFMemoryStream& stream)
{
    int b = stream.ReadByte();
    while (b >= 0 && b != 0x2C && b != 0x3B) {
        if (b != 0x21) {
            ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::InvalidExtensionIntroducer));
            // A zero ends the frame's extensions and is skipped as between blocks; any
            // other byte is read as an image that may not be one.
            if (b != 0 && image_)
                image_->NoteLostStep(gifmsg::InvalidExtensionIntroducer);
            break;
        }
        const TGIFExtensionClass cls = TGIFExtension::ResolveExtensionClass(stream);
        if (!cls)
            throw GIFException(gifmsg::UnknownExtensionType);
        stream.Seek(-1);
        std::unique_ptr<TGIFExtension> ext = cls(frame_);
        // Appended first, so an extension that fails half-read is still owned.
        TGIFExtension* raw = ext.get();
        Add(std::move(ext));
        raw->LoadFromStream(stream);
        b = stream.ReadByte();
    }
    if (b >= 0)
        stream.Seek(-1);
}

} // namespace korva
