/*
 * Moves a TGifPicture to and from the system clipboard through Qt's QMimeData. Saving stores the
 * encoded GIF bytes under two format names and, when there is a bitmap, an RGB32 image. Loading
 * takes the first present of GIF bytes, the platform's format, or a plain image, in that order.
 * Both clipboard entry points need a QGuiApplication and raise GIFException without one, or when
 * nothing readable is on the clipboard.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "poster/gif/gifpicture.h"

namespace korva {

namespace {

const QString GifMime = QStringLiteral("image/gif");
// How the platform's registered format "GIF Image" shows up as a MIME type.
const QString PlatformMime = QStringLiteral("application/x-qt-windows-mime;value=\"GIF Image\"");

} // namespace

void TGifPicture::SaveToClipboardFormat(QMimeData& data)
{
    // The same encoded bytes go under both names, so a reader of either format gets identical
    // data.
    const QByteArray bytes = SaveToData();
    data.setData(GifMime, bytes);
    data.setData(PlatformMime, bytes);
    const QImage& whole = ImageBitmap();
    // The bitmap copy is converted to RGB32, so it carries no alpha.
    if (!whole.isNull())
        data.setImageData(whole.convertToFormat(QImage::Format_RGB32));
}

void TGifPicture::LoadFromClipboardFormat(const QMimeData& data)
{
    if (data.hasFormat(GifMime)) {
        LoadFromData(data.data(GifMime));
        return;
    }
    if (data.hasFormat(PlatformMime)) {
        LoadFromData(data.data(PlatformMime));
        return;
    }
    // A plain image does not go through the decoder; Assign builds the picture from the QImage.
    if (data.hasImage()) {
        Assign(qvariant_cast<QImage>(data.imageData()));
        return;
    }
    throw GIFException(gifmsg::UnsupportedClipboardFormat);
}

void TGifPicture::SaveToClipboard()
{
    // The qobject_cast fails in a core-only application, which has no clipboard; the method then
    // raises ClipboardStoreFailed instead of calling QGuiApplication::clipboard().
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard)
        throw GIFException(gifmsg::ClipboardStoreFailed);
    // This method owns the QMimeData until setMimeData passes it to the clipboard; if encoding
    // throws, it is deleted and the error rethrown.
    auto* data = new QMimeData;
    try {
        SaveToClipboardFormat(*data);
    } catch (...) {
        delete data;
        throw;
    }
    clipboard->setMimeData(data);
}

void TGifPicture::LoadFromClipboard()
{
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    // The clipboard keeps ownership of the returned data; it is only read here.
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        throw GIFException(gifmsg::UnsupportedClipboardFormat);
    LoadFromClipboardFormat(*data);
}

} // namespace korva
