#include "poster/backgroundpicture.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "platform/bitmapfile.h"
#include "platform/painter.h"
#include "platform/regularfile.h"
#include "poster/gif/gifframe.h"
#include "poster/gif/gifpicture.h"
#include "poster/jpegdecoder.h"
#include "texts/messageslots.h"
#include "texts/readfailure.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// A refusal in the editor's texts, naming the file: the decoders' own words are
// English and name nothing.
QString NotLoaded(const QString& path, const QString& reason)
{
    return UiTexts().Format(msg::GifNotLoaded, {path, reason});
}

QString NotLoaded(const QString& path, int reasonSlot)
{
    return NotLoaded(path, UiTexts().Text(reasonSlot));
}

} // namespace

BackgroundPicture::Kind BackgroundPicture::KindOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return Kind::Bitmap;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return Kind::Jpeg;
    if (ext == QLatin1String("gif"))
        return Kind::Gif;
    return Kind::None;
}

std::optional<FrameStore> BackgroundPicture::Load(const QString& path, int posterWidth, int posterHeight,
                                                  QString* error)
{
    switch (KindOf(path)) {
    case Kind::Bitmap: return LoadBitmap(path, posterWidth, posterHeight, error);
    case Kind::Jpeg: return LoadJpeg(path, posterWidth, posterHeight, error);
    case Kind::Gif: return LoadGif(path, posterWidth, posterHeight, error);
    case Kind::None: break;
    }
    return std::nullopt;
}

Bitmap BackgroundPicture::StretchedFrame(const QImage& picture, int posterWidth, int posterHeight)
{
    Bitmap source;
    source.Image() = picture.convertToFormat(QImage::Format_RGB32);
    Bitmap frame(posterWidth, posterHeight, 0);
    Painter p(frame);
    p.StretchBlt(0, 0, posterWidth, posterHeight, source, 0, 0, source.Width(), source.Height());
    ReduceFrameColours(frame);
    return frame;
}

namespace {

// The file opened for reading when it is a regular file: a pipe, a device or a folder
// chosen in its place is refused at once, never waited on (opening a pipe without a
// writer held the window for good).
bool OpenBackgroundFile(QFile& file, const QString& path, QString* error)
{
    if (OpenRegularFileToRead(file))
        return true;
    if (error)
        *error = OpenFailedText(path);
    return false;
}

} // namespace

std::optional<FrameStore> BackgroundPicture::LoadBitmap(const QString& path, int posterWidth, int posterHeight,
                                                        QString* error)
{
    QFile file(path);
    if (!OpenBackgroundFile(file, path, error))
        return std::nullopt;
    // A bitmap cut short reads with its missing rows black, and no word: refused.
    const bool cut = BitmapCutShort(file);
    QImageReader reader(&file, "bmp");
    const QSize size = reader.size();
    if (size.isValid() && std::int64_t(size.width()) * size.height() > MaxSourcePixels) {
        if (error)
            *error = NotLoaded(path, msg::GifImageTooLarge);
        return std::nullopt;
    }
    const QImage img = cut ? QImage() : reader.read();
    if (img.isNull()) {
        if (error) {
            const bool unread = !cut && reader.error() == QImageReader::DeviceError;
            *error = unread ? NotLoaded(path, reader.errorString()) : NotLoaded(path, msg::PictureDataInvalid);
        }
        return std::nullopt;
    }
    return FrameStore{StretchedFrame(img, posterWidth, posterHeight)};
}

std::optional<FrameStore> BackgroundPicture::LoadJpeg(const QString& path, int posterWidth, int posterHeight,
                                                      QString* error)
{
    QFile file(path);
    if (!OpenBackgroundFile(file, path, error))
        return std::nullopt;
    // A JPEG compresses at best about 1:1000; anything far past that is not a picture
    // we would take.
    if (file.size() > MaxSourcePixels) {
        if (error)
            *error = NotLoaded(path, msg::GifImageTooLarge);
        return std::nullopt;
    }
    JpegFailure why = JpegFailure::None;
    QString damage;
    const QImage img = DecodeJpeg(file.readAll(), MaxSourcePixels, nullptr, &why, &damage);
    // A damaged or cut scan decodes with grey or stripes in place of the picture: the
    // file is refused as damaged, the background kept.
    if (img.isNull() || !damage.isEmpty()) {
        if (error)
            *error = NotLoaded(path, why == JpegFailure::TooLarge    ? msg::GifImageTooLarge
                                     : why == JpegFailure::NoMemory ? msg::GifOutOfResources
                                                                    : msg::PictureDataInvalid);
        return std::nullopt;
    }
    return FrameStore{StretchedFrame(img, posterWidth, posterHeight)};
}

std::optional<FrameStore> BackgroundPicture::LoadGif(const QString& path, int posterWidth, int posterHeight,
                                                     QString* error)
{
    TGifPicture gif;
    gif.SetLoadPixelLimit(MaxSourcePixels);
    // The codec's words are English: said in the editor's texts, naming the file.
    const auto refused = [&](const GIFException& e) {
        if (error)
            *error = UiTexts().Format(msg::GifNotLoaded, {path, GifReaderText(e.Message())});
        return std::nullopt;
    };
    QFile file(path);
    if (!OpenBackgroundFile(file, path, error))
        return std::nullopt;
    try {
        gif.LoadFromData(file.readAll());
    } catch (const GIFException& e) {
        return refused(e);
    }
    file.close();
    // A file that shows nothing is refused, not an empty poster.
    const auto images = std::count_if(gif.Images().begin(), gif.Images().end(),
                                      [](const auto& frame) { return !frame->ExtensionsOnly(); });
    if (images == 0) {
        if (error)
            *error = UiTexts().Format(msg::GifNoFrameRead, {path});
        return std::nullopt;
    }
    const std::int64_t framePixels = std::int64_t(posterWidth) * posterHeight;
    const std::int64_t count = gif.Images().Count();
    if (framePixels > 0 && count > MaxStorePixels / framePixels) {
        if (error)
            *error = QStringLiteral("动画的帧太多，无法载入。");
        return std::nullopt;
    }
    FrameStore frames;
    frames.reserve(std::size_t(count));
    // Each frame lies over the ones before it: parts it leaves transparent or does
    // not cover show the earlier frames, already reduced. Every frame the reader made
    // is one, extensions with no image behind them too: they draw nothing, and show
    // the frames before them once more.
    Bitmap composition(posterWidth, posterHeight, 0);
    try {
        for (const auto& frame : gif.Images()) {
            frame->Draw(composition, QRect(0, 0, posterWidth, posterHeight), true, true);
            ReduceFrameColours(composition);
            frames.push_back(composition);
            // The stored copy shares the pixels until the next frame is drawn.
        }
    } catch (const GIFException& e) {
        return refused(e);
    }
    // What the reader could not read whole (blocks it lost step with, a frame cut
    // short or damaged): the frames read are taken, and the user told how many.
    if (error && !gif.Damage().isEmpty())
        *error = UiTexts().Format(msg::GifFramesLost,
                                  {path, GifReaderText(gif.Damage()), qint64(frames.size())});
    return frames;
}

} // namespace korva
