#include "content/picture/flashframes.h"

#include <algorithm>
#include <new>

#include <QPainter>

#include "poster/gif/gifexception.h"
#include "poster/gif/gifframe.h"
#include "poster/gif/gifmath.h"
#include "poster/gif/gifpicture.h"

namespace korva {

namespace {

// The frame alone on a clear picture of its own size, through the codec's own
// drawing: at 1:1 it copies the colours and leaves the transparent pixels clear.
QImage FramePixels(TGifFrame& frame, QSize screen)
{
    if (frame.Width() <= 0 || frame.Height() <= 0)
        return {};
    QImage image(frame.Width(), frame.Height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw GIFException(gifmsg::OutOfResources);
    image.fill(Qt::transparent);
    frame.Draw(image, QRect(-frame.Left(), -frame.Top(), screen.width(), screen.height()), false, true);
    return image;
}

} // namespace

FlashDecode DecodeFlash(const QByteArray& bytes, std::int64_t pixelLimit)
{
    FlashDecode result;
    auto pictures = std::make_shared<FlashPictures>();
    result.IsGif = bytes.startsWith("GIF");
    if (!result.IsGif) {
        result.Pictures = std::move(pictures);
        return result;
    }
    TGifPicture gif;
    // The web palette is for palette displays; the card gets the file's own colours.
    gif.SetDrawFlags(std::uint16_t(gif.DrawFlags() & ~(goDither | goAutoDither)));
    gif.SetLoadPixelLimit(pixelLimit);
    try {
        gif.LoadFromData(bytes);
    } catch (const GIFException& e) {
        result.Error = e.Message();
    } catch (const std::bad_alloc&) {
        result.Error = QString::fromLatin1(gifmsg::OutOfResources);
    }
    // A load that stopped keeps the frames it read whole.
    QSize screen(gif.Width(), gif.Height());
    if (screen.width() <= 0 || screen.height() <= 0) {
        QRect extent;
        for (const auto& frame : gif.Images())
            extent |= QRect(0, 0, frame->Left() + frame->Width(), frame->Top() + frame->Height());
        if (screen.width() <= 0)
            screen.setWidth(extent.width());
        if (screen.height() <= 0)
            screen.setHeight(extent.height());
    }
    pictures->Screen = screen;
    try {
        for (const auto& frame : gif.Images()) {
            FlashPicture picture;
            picture.Place = frame->BoundsRect();
            picture.Image = FramePixels(*frame, screen);
            pictures->Frames.push_back(std::move(picture));
        }
    } catch (const GIFException& e) {
        if (result.Error.isEmpty())
            result.Error = e.Message();
    } catch (const std::bad_alloc&) {
        if (result.Error.isEmpty())
            result.Error = QString::fromLatin1(gifmsg::OutOfResources);
    }
    result.Pictures = std::move(pictures);
    return result;
}

int FlashStep(int frames, int framesToUse)
{
    if (frames <= 0)
        return 1;
    return frames / std::clamp(framesToUse, 1, frames);
}

int FlashUsedCount(int frames, int framesToUse)
{
    if (frames <= 0)
        return 0;
    const int step = FlashStep(frames, framesToUse);
    return (frames + step - 1) / step;
}

QRect FlashPlaceIn(const QRect& place, QSize screen, const QRect& box)
{
    const int sw = screen.width() > 0 ? screen.width() : place.left() + place.width();
    const int sh = screen.height() > 0 ? screen.height() : place.top() + place.height();
    if (sw <= 0 || sh <= 0)
        return {};
    const int l = box.left() + MulDiv(place.left(), box.width(), sw);
    const int t = box.top() + MulDiv(place.top(), box.height(), sh);
    const int r = box.left() + MulDiv(place.left() + place.width(), box.width(), sw);
    const int b = box.top() + MulDiv(place.top() + place.height(), box.height(), sh);
    return r > l && b > t ? QRect(l, t, r - l, b - t) : QRect();
}

void FlashComposeFrame(Bitmap& canvas, const QRect& box, const FlashPictures& pictures, int index)
{
    if (index < 0 || index >= pictures.Count() || canvas.IsNull() || box.isEmpty())
        return;
    const FlashPicture& frame = pictures.Frames[std::size_t(index)];
    if (frame.Image.isNull())
        return;
    const QRect target = FlashPlaceIn(frame.Place, pictures.Screen, box);
    if (target.isEmpty())
        return;
    QPainter painter(&canvas.Image());
    painter.setClipRect(box);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(target, frame.Image);
}

} // namespace korva
