#include "content/picture/flashframes.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include <QPainter>

#include "poster/gif/gifexception.h"
#include "poster/gif/gifframe.h"
#include "poster/gif/gifmath.h"
#include "poster/gif/gifpicture.h"
#include "platform/costbudget.h"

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

bool Opaque(const QImage& image)
{
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

// The part of a frame drawn at `target` that falls in `part`, drawn the way
// FlashComposeFrame draws a whole frame (an integer shift samples the same pixels),
// so copying it later gives what drawing the frame there would.
QImage ScaledPart(const QImage& frame, const QRect& target, const QRect& part)
{
    if (frame.isNull())
        return {};
    QImage out(part.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        throw GIFException(gifmsg::OutOfResources);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.translate(-part.topLeft());
    painter.drawImage(target, frame);
    return out;
}

// Which source pixel unsmoothed drawing takes for each pixel of `part` when `length`
// source pixels are drawn over `target` (one axis: the other scales on its own).
// Found by drawing a line of numbered pixels the very way, so the kept frames hold
// exactly what drawing the whole frame gives; -1 where nothing is drawn.
std::vector<int> Samples(int length, int targetStart, int targetLength, int partStart, int partLength, bool rows)
{
    QImage probe(rows ? 1 : length, rows ? length : 1, QImage::Format_ARGB32_Premultiplied);
    QImage out(rows ? 1 : partLength, rows ? partLength : 1, QImage::Format_ARGB32_Premultiplied);
    if (probe.isNull() || out.isNull())
        throw GIFException(gifmsg::OutOfResources);
    auto* numbers = reinterpret_cast<QRgb*>(probe.bits());
    for (int i = 0; i < length; ++i)
        numbers[i] = 0xFF000000u | QRgb(i);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.translate(rows ? QPoint(0, -partStart) : QPoint(-partStart, 0));
        painter.drawImage(rows ? QRect(0, targetStart, 1, targetLength) : QRect(targetStart, 0, targetLength, 1), probe);
    }
    std::vector<int> samples(std::size_t(partLength), -1);
    const auto* got = reinterpret_cast<const QRgb*>(out.constBits());
    for (int k = 0; k < partLength; ++k)
        if (qAlpha(got[k]) == 255)
            samples[std::size_t(k)] = int(got[k] & 0xFFFFFFu);
    return samples;
}

// The frame drawn at `target` (placed on its 1:1 logical screen), as far as it falls
// in `part`: straight from its indexes, without making it whole in 32 bits first.
QImage KeptPart(TGifFrame& frame, const QRect& target, const QRect& part)
{
    const int w = frame.Width();
    const std::vector<int> xs = Samples(w, target.left(), target.width(), part.left(), part.width(), false);
    const std::vector<int> ys = Samples(frame.Height(), target.top(), target.height(), part.top(), part.height(), true);
    QImage out(part.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        throw GIFException(gifmsg::OutOfResources);
    out.fill(Qt::transparent);
    // As the codec draws a frame at 1:1: its colours opaque, its transparent index clear.
    QRgb table[256];
    const QVector<QRgb> palette = frame.Palette();
    for (int i = 0; i < 256; ++i)
        table[i] = (i < palette.size() ? palette[i] : 0u) | 0xFF000000u;
    const std::uint8_t* data = frame.DataSize() >= std::int64_t(w) * frame.Height() ? frame.Data() : nullptr;
    const bool masked = data && frame.Transparent();
    const int clear = frame.TransparentIndex();
    for (int y = 0; y < part.height(); ++y) {
        const int sy = ys[std::size_t(y)];
        if (sy < 0)
            continue;
        const std::uint8_t* in = data ? data + std::int64_t(sy) * w : nullptr;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            const int sx = xs[std::size_t(x)];
            if (sx < 0)
                continue;
            const int index = in ? in[sx] : 0;
            if (!(masked && index == clear))
                line[x] = table[index];
        }
    }
    return out;
}

} // namespace

FlashDecode DecodeFlash(const QByteArray& bytes, std::int64_t pixelLimit)
{
    return DecodeFlash(bytes, QSize(), QString(), pixelLimit);
}

FlashDecode DecodeFlash(const QByteArray& bytes, QSize kept, const QString& what, std::int64_t pixelLimit,
                        std::int64_t keptLimit)
{
    auto pictures = std::make_shared<FlashPictures>();
    pictures->Source = bytes;
    pictures->Kept = kept;
    pictures->IsGif = bytes.startsWith("GIF");
    FlashDecode result;
    result.IsGif = pictures->IsGif;
    if (!result.IsGif) {
        result.Pictures = std::move(pictures);
        return result;
    }
    TGifPicture gif;
    // The web palette is for palette displays; the card gets the file's own colours.
    gif.SetDrawFlags(std::uint16_t(gif.DrawFlags() & ~(goDither | goAutoDither)));
    // Frames give their pixels back once scaled, so this bounds one frame at a time.
    gif.SetLoadPixelLimit(std::min(pixelLimit, FlashFramePixels));
    std::vector<std::pair<const void*, QString>> warnings;
    gif.OnCodecWarning = [&warnings](const void* sender, TGIFSeverity, const QString& message) {
        if (warnings.size() < 64)
            warnings.emplace_back(sender, message);
    };

    // What is kept counts against what the project has left (bytes, 4 a pixel).
    CostBudget alone(keptLimit);
    struct TooLarge {};
    const QRect keptBox(QPoint(0, 0), kept.isValid() ? kept : QSize());
    std::int64_t decoded = 0;
    QString cut; // the codec's word on the first frame that was not read whole

    // Keeps the frame (whole ones only) at its own size or scaled into the kept box.
    // `direct`: the screen is the file's own, so the frame sits on it at 1:1.
    auto keep = [&](TGifFrame& frame, QSize screen, bool direct) {
        if (!frame.Whole()) {
            if (cut.isEmpty()) {
                for (const auto& [sender, message] : warnings)
                    if (sender == &frame) {
                        cut = message;
                        break;
                    }
                if (cut.isEmpty())
                    cut = QString::fromLatin1(gifmsg::PrematureEnd);
            }
            return;
        }
        FlashPicture picture;
        picture.Place = frame.BoundsRect();
        if (!kept.isValid()) {
            picture.Kept = picture.Place;
            picture.Image = FramePixels(frame, screen);
        } else if (!keptBox.isEmpty() && frame.Width() > 0 && frame.Height() > 0) {
            const QRect target = FlashPlaceIn(picture.Place, screen, keptBox);
            picture.Kept = target & keptBox;
            if (!picture.Kept.isEmpty()) {
                if (!alone.Take(PictureBytes(picture.Kept.width(), picture.Kept.height())))
                    throw TooLarge{};
                picture.Image = direct ? KeptPart(frame, target, picture.Kept)
                                       : ScaledPart(FramePixels(frame, screen), target, picture.Kept);
                // A frame that fills the box opaquely is the composition itself: kept
                // in the canvas's format, the preview hands it on without a copy.
                if (picture.Kept == keptBox && Opaque(picture.Image))
                    picture.Image.reinterpretAsFormat(QImage::Format_RGB32);
            }
        }
        pictures->Frames.push_back(std::move(picture));
    };

    bool deferred = false;
    gif.OnFrameLoaded = [&](TGifFrame& frame) {
        decoded += std::int64_t(frame.Width()) * frame.Height();
        if (decoded > pixelLimit)
            throw GIFException(gifmsg::ImageTooLarge);
        // Without a logical screen the frames' extent stands in: known at the end only.
        if (gif.Width() <= 0 || gif.Height() <= 0) {
            deferred = true;
            return;
        }
        keep(frame, QSize(gif.Width(), gif.Height()), true);
        frame.DropPixels();
        warnings.clear();
    };

    try {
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
                if (frame->Whole())
                    extent |= QRect(0, 0, frame->Left() + frame->Width(), frame->Top() + frame->Height());
            if (screen.width() <= 0)
                screen.setWidth(extent.width());
            if (screen.height() <= 0)
                screen.setHeight(extent.height());
        }
        pictures->Screen = screen;
        if (deferred) {
            try {
                for (const auto& frame : gif.Images()) {
                    keep(*frame, screen, false);
                    frame->DropPixels();
                }
            } catch (const GIFException& e) {
                if (result.Error.isEmpty())
                    result.Error = e.Message();
            } catch (const std::bad_alloc&) {
                if (result.Error.isEmpty())
                    result.Error = QString::fromLatin1(gifmsg::OutOfResources);
            }
        }
    } catch (const TooLarge&) {
        pictures->Frames.clear();
        pictures->TooLarge = true;
        result.Error = ProjectTooLargeMessage(what);
    }
    if (!cut.isEmpty() && !pictures->TooLarge)
        result.Error = cut;
    pictures->Error = result.Error;
    result.Pictures = std::move(pictures);
    return result;
}

std::int64_t FlashPictures::KeptPixels() const
{
    std::int64_t n = 0;
    for (const FlashPicture& frame : Frames)
        n += std::int64_t(frame.Image.width()) * frame.Image.height();
    return n;
}

namespace {

// Decodes alive somewhere, by bytes and kept size. Never destroyed: areas may be
// freed after static destructors have run.
struct FlashCache {
    std::mutex lock;
    std::unordered_multimap<std::size_t, std::weak_ptr<const FlashPictures>> entries;
};

FlashCache& TheCache()
{
    static auto* cache = new FlashCache;
    return *cache;
}

FlashDecode DecodeOf(std::shared_ptr<const FlashPictures> pictures)
{
    FlashDecode decode;
    decode.IsGif = pictures->IsGif;
    decode.Error = pictures->Error;
    decode.Pictures = std::move(pictures);
    return decode;
}

} // namespace

FlashDecode SharedFlash(const QByteArray& bytes, QSize kept, const QString& what, std::int64_t keptLimit)
{
    FlashCache& cache = TheCache();
    const std::size_t key = qHashMulti(0, bytes, kept.width(), kept.height());
    {
        const std::lock_guard guard(cache.lock);
        auto [at, end] = cache.entries.equal_range(key);
        while (at != end) {
            std::shared_ptr<const FlashPictures> alive = at->second.lock();
            if (!alive) {
                at = cache.entries.erase(at);
                continue;
            }
            if (alive->Kept == kept && alive->Source == bytes)
                return DecodeOf(std::move(alive));
            ++at;
        }
    }
    FlashDecode decoded = DecodeFlash(bytes, kept, what, FlashPixelLimit, keptLimit);
    // A refusal depends on what else is open: asked again, it is decided again.
    if (decoded.Pictures->TooLarge)
        return decoded;
    const std::lock_guard guard(cache.lock);
    for (auto at = cache.entries.begin(); at != cache.entries.end();)
        at = at->second.expired() ? cache.entries.erase(at) : std::next(at);
    cache.entries.emplace(key, decoded.Pictures);
    return decoded;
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

const FlashPicture* FlashFillingFrame(const FlashPictures& pictures, int index, QSize box)
{
    if (index < 0 || index >= pictures.Count() || box != pictures.Kept)
        return nullptr;
    const FlashPicture& frame = pictures.Frames[std::size_t(index)];
    const bool fills = frame.Image.format() == QImage::Format_RGB32 && frame.Kept == QRect(QPoint(0, 0), box);
    return fills ? &frame : nullptr;
}

void FlashComposeFrame(Bitmap& canvas, const QRect& box, const FlashPictures& pictures, int index)
{
    if (index < 0 || index >= pictures.Count() || canvas.IsNull() || box.isEmpty())
        return;
    const FlashPicture& frame = pictures.Frames[std::size_t(index)];
    if (frame.Image.isNull())
        return;
    if (pictures.Kept.isValid()) {
        QPainter painter(&canvas.Image());
        painter.setClipRect(box);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (box.size() == pictures.Kept) {
            painter.drawImage(frame.Kept.topLeft() + box.topLeft(), frame.Image);
        } else {
            // Kept for another size: the nearest it can be.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            const QRect keptBox(QPoint(0, 0), pictures.Kept);
            const QRect to = FlashPlaceIn(frame.Kept, keptBox.size(), box);
            if (!to.isEmpty())
                painter.drawImage(to, frame.Image);
        }
        return;
    }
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
