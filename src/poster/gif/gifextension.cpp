/*
 * Maps an extension's label byte to a factory function (TGIFExtensionClass) and reads and writes
 * the two-byte head of each extension: the 0x21 introducer, then the label. Application extensions
 * (label 0xFF) map to null in the list and are resolved by their identifier in
 * TGIFApplicationExtension. The list is one process-wide object whose mutex guards each lookup and
 * registration.
 */
#include "poster/gif/gifextension.h"

#include <mutex>
#include <utility>
#include <vector>

#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifframe.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/giftextextension.h"

namespace korva {

namespace {

// Label -> class. Searched from the last entry, so a later registration wins.
class TExtensionList {
public:
    static TExtensionList& Instance()
    {
        // The function-local static is built on the first call, and C++ runs that initialisation
        // once even when first calls come from several threads at once.
        static TExtensionList list;
        return list;
    }
    void Register(std::uint8_t label, TGIFExtensionClass cls)
    {
        std::lock_guard lock(mutex_);
        entries_.emplace_back(label, cls);
    }
    TGIFExtensionClass Find(std::uint8_t label)
    {
        std::lock_guard lock(mutex_);
        // The reverse search means that registering a class for 0xF9 again overrides the built-in
        // one without removing it.
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
            if (it->first == label)
                return it->second;
        return nullptr;
    }

private:
    TExtensionList()
    {
        // The null entry for application blocks is what ResolveExtensionClass takes as the signal
        // to resolve by identifier.
        entries_ = {
            {TGIFTextExtension::Label, &TGIFTextExtension::Create},
            {TGIFGraphicControlExtension::Label, &TGIFGraphicControlExtension::Create},
            {TGIFCommentExtension::Label, &TGIFCommentExtension::Create},
            // Application blocks are resolved further by their identifier.
            {TGIFApplicationExtension::Label, nullptr},
        };
    }
    std::mutex mutex_;
    std::vector<std::pair<std::uint8_t, TGIFExtensionClass>> entries_;
};

} // namespace

// The item's image comes from the frame; without a frame it is null.
TGIFExtension::TGIFExtension(TGifFrame* frame) : TGIFItem(frame ? frame->Image() : nullptr), frame_(frame) {}

TGIFExtension::~TGIFExtension() = default;

void TGIFExtension::SaveToStream(TGIFMemoryStream& stream)
{
    const std::uint8_t head[2] = {0x21, ExtensionLabel()};
    stream.Write(head, 2);
}

void TGIFExtension::LoadFromStream(TGIFMemoryStream& stream)
{
    std::uint8_t head[2];
    // Both bytes are consumed first; the introducer is checked before the label.
    stream.ReadBuffer(head, 2);
    if (head[0] != 0x21)
        throw GIFException(gifmsg::InvalidExtensionIntroducer);
    if (head[1] != ExtensionLabel())
        throw GIFException(gifmsg::ExtensionLabelMismatch);
}

TGIFExtensionClass TGIFExtension::ResolveExtensionClass(const TGIFMemoryStream& stream)
{
    const int label = stream.PeekByte();
    // A negative peek, at the stream's end, gives no class.
    if (label < 0)
        return nullptr;
    TExtensionList& list = TExtensionList::Instance();
    const TGIFExtensionClass cls = list.Find(std::uint8_t(label));
    // Resolution goes by identifier only while the 0xFF lookup is null. A class registered for
    // 0xFF later takes every application block.
    if (label == TGIFApplicationExtension::Label && cls == nullptr)
        return TGIFApplicationExtension::ResolveExtensionClass(stream);
    return cls;
}

void TGIFExtension::RegisterExtension(std::uint8_t label, TGIFExtensionClass extensionClass)
{
    // New entries go at the end, so they win over earlier ones with the same label.
    TExtensionList::Instance().Register(label, extensionClass);
}

} // namespace korva
