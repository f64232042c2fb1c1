/*
 * Puts failure messages from the archive reader and the GIF reader into the shown language by
 * matching each message's whole text against the readers' known texts. A message that matches none
 * passes through unchanged. Archive messages are compared with the archive's own text for each
 * cause and the given file name, so a message about another file is kept as it stands.
 */
#include "texts/readfailure.h"

#include <iterator>

#include "platform/archive.h"
#include "poster/gif/gifexception.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

QString ArchiveFailureText(const ArchiveException& e, const QString& fileName)
{
    using Cause = ArchiveException::Cause;
    // A string running past the end is refused as damaged with the end-of-file text:
    // the text, not the cause, says which it is.
    const struct {
        Cause cause;
        int slot;
    } texts[] = {{Cause::EndOfFile, msg::ReadPastEnd}, {Cause::BadFormat, msg::ReadBadFormat},
                 {Cause::ReadFailed, msg::ReadFailed}};
    // The match is on the message text, not on a cause field. The first entry whose text for
    // fileName equals the message decides the slot, tried in the order EndOfFile, BadFormat,
    // ReadFailed.
    for (const auto& t : texts)
        if (e.message() == ArchiveException::MessageFor(t.cause, fileName))
            return UiTexts().Format(t.slot, {fileName});
    return e.message();
}

QString OpenFailedText(const QString& fileName)
{
    return UiTexts().Format(msg::UnableToOpen, {fileName});
}

QString GifReaderText(const QString& message)
{
    // Slot 1365 is shared with SystemResourcesShort, so an out-of-resources GIF message and a
    // missing thread read the same words.
    const struct {
        const char* said;
        int slot;
    } texts[] = {
        {gifmsg::ImageTooLarge, msg::GifImageTooLarge},
        {gifmsg::OutOfResources, msg::GifOutOfResources},
        {gifmsg::PrematureEnd, msg::GifPrematureEnd},
        {gifmsg::InvalidSignature, msg::GifInvalidSignature},
        {gifmsg::InvalidData, msg::GifInvalidData},
        {gifmsg::UnknownExtensionType, msg::GifUnknownExtensionType},
        {gifmsg::UnsupportedAppBlockSize, msg::GifUnsupportedAppBlockSize},
        {gifmsg::CircularTableEntry, msg::GifCircularTableEntry},
        {gifmsg::InvalidExtensionIntroducer, msg::GifInvalidExtensionIntroducer},
        {gifmsg::UnknownBlockType, msg::GifUnknownBlockType},
        {gifmsg::BitBufferUnderrun, msg::GifBitBufferUnderrun},
        {gifmsg::ExtensionLabelMismatch, msg::GifExtensionLabelMismatch},
        {gifmsg::ImageExceedsScreen, msg::GifImageExceedsScreen},
        {gifmsg::InvalidTrailer, msg::GifInvalidTrailer},
        {gifmsg::InvalidImageDimensions, msg::GifInvalidImageDimensions},
    };
    // Exact, case-sensitive comparison, each reader text taken as Latin-1. The first equal entry
    // gives its slot's plain text, with no arguments formatted in.
    for (const auto& t : texts)
        if (message == QLatin1String(t.said))
            return UiTexts().Text(t.slot);
    return message;
}

} // namespace korva
