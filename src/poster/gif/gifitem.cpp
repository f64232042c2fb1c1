/*
 * Gives codec items their shared behaviour: warnings go to the owning picture, and whole-file save
 * and load wrap SaveToStream and LoadFromStream around an in-memory stream. The trailer writes and
 * checks the single 0x3B byte.
 */
#include "poster/gif/gifitem.h"

#include <QFile>

#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"

namespace korva {

void ReportImageWarning(TGifPicture* image, const void* sender, TGIFSeverity severity, const QString& message)
{
    // With no image the warning is dropped.
    if (image)
        image->ReportWarning(sender, severity, message);
}

void TGIFItem::ReportWarning(TGIFSeverity severity, const QString& message)
{
    ReportImageWarning(image_, this, severity, message);
}

void TGIFItem::SaveToFile(const QString& fileName)
{
    TGIFMemoryStream stream;
    SaveToStream(stream);
    // The item is serialised in full before the file is touched, so a throw from SaveToStream
    // leaves the file unwritten.
    const QByteArray bytes = stream.TakeBytes();
    QString error;
    // Any result other than Saved raises with the error text SaveWholeFile filled in.
    if (SaveWholeFile(fileName, {bytes}, SafeSave::Link::Follow, &error) != SaveResult::Saved)
        throw GIFException(error);
}

void TGIFItem::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // A pipe or a device in the file's place is refused, never waited on.
    if (!OpenRegularFileToRead(file))
        throw GIFException(QStringLiteral("Cannot open file"));
    const QByteArray bytes = file.readAll();
    // The stream only views bytes, which stays alive for the whole LoadFromStream call.
    TGIFMemoryStream stream(bytes);
    LoadFromStream(stream);
}

void TGIFTrailer::SaveToStream(TGIFMemoryStream& stream)
{
    stream.WriteByte(0x3B);
}

void TGIFTrailer::LoadFromStream(TGIFMemoryStream& stream)
{
    const int b = stream.ReadByte();
    // A negative result means the stream ended, which is accepted without a warning.
    if (b >= 0 && b != 0x3B)
        ReportWarning(TGIFSeverity::Warning, QString::fromLatin1(gifmsg::InvalidTrailer));
}

} // namespace korva
