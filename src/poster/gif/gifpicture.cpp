/*
 * Holds a GIF as a header (the logical screen and the global colour table) and a list of frames
 * made for this image. Load and save pass one TGIFMemoryStream through the header, the frames and
 * a trailer in that order. A load keeps a running pixel count against loadPixelLimit_ and notes
 * damage as the reader reports it. bitmap_ and globalPalette_ are caches, dropped when the frames,
 * the screen size or the tables change. Painters register in a mutex-guarded list, so the image
 * can stop them before its frames go and detach them when it is destroyed.
 */
#include "poster/gif/gifpicture.h"

#include <algorithm>
#include <atomic>

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "platform/bitmap.h"
#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "poster/gif/gifencoder.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpainter.h"
#include "poster/gif/reducebitmap.h"

namespace korva {

TGifPicture::TGifPicture() : header_(this), images_(this)
{
    Clear();
}

TGifPicture::~TGifPicture()
{
    // The image's own painter goes first. Its destructor unregisters under paintersLock_, which
    // must not be held at that point because std::mutex is not recursive.
    painter_.reset();
    StopPainters();
    {
        std::lock_guard lock(paintersLock_);
        // Painters still registered are detached, so their own destructors later leave the image
        // alone.
        for (TGIFPainter* p : painters_)
            p->Detach();
        painters_.clear();
    }
    images_.Clear();
}

void TGifPicture::Clear()
{
    StopPainters();
    DropBitmap();
    images_.Clear();
    header_.Clear();
    globalPalette_.clear();
}

int TGifPicture::Add(std::unique_ptr<TGifFrame> frame)
{
    // A frame made for another image reads that image's global table.
    if (!frame || frame->Image() != this)
        throw GIFException(gifmsg::ObjectNotSupported);
    const int index = images_.Add(std::move(frame));
    // A new first frame changes what ImageBitmap draws, so the cache is dropped.
    DropBitmap();
    Changed();
    return index;
}

int TGifPicture::Add(const QImage& picture)
{
    auto frame = std::make_unique<TGifFrame>(this);
    frame->Assign(picture);
    return Add(std::move(frame));
}

int TGifPicture::Add(const Bitmap& picture)
{
    return Add(picture.Image());
}

void TGifPicture::Assign(const TGifPicture& source)
{
    if (&source == this)
        return;
    // The settings not copied below (quantize bits, encoder kind, speed) keep this image's values.
    Clear();
    Progress(TProgressStage::Starting, 0, QStringLiteral("Copying..."));
    // On a throw, Progress reports the end at 0 percent, and the frames copied so far stay in the
    // image.
    try {
        header_.Assign(source.header_);
        painterPriority_ = source.painterPriority_;
        backdropColor_ = source.backdropColor_;
        drawFlags_ = source.drawFlags_;
        reductionMethod_ = source.reductionMethod_;
        ditherKind_ = source.ditherKind_;
        OnStartPaint = source.OnStartPaint;
        OnPaint = source.OnPaint;
        OnAfterPaint = source.OnAfterPaint;
        OnLoop = source.OnLoop;
        OnEndPaint = source.OnEndPaint;
        const int count = source.images_.Count();
        for (int i = 0; i < count; ++i) {
            auto frame = std::make_unique<TGifFrame>(this);
            frame->Assign(*source.images_[i]);
            images_.Add(std::move(frame));
            // The percent counts copied frames: 4 frames report 25, 50, 75 and 100. An empty
            // source never enters the loop, so nothing is divided by zero.
            Progress(TProgressStage::Running, (i + 1) * 100 / count, QStringLiteral("Copying..."));
        }
    } catch (...) {
        Progress(TProgressStage::Ending, 0, QStringLiteral("Copying..."));
        throw;
    }
    Progress(TProgressStage::Ending, 100, QStringLiteral("Copying..."));
    DropBitmap();
    Changed();
}

void TGifPicture::Assign(const QImage& picture)
{
    Clear();
    Add(picture);
}

void TGifPicture::Assign(const Bitmap& picture)
{
    Assign(picture.Image());
}

void TGifPicture::AssignTo(Bitmap& target)
{
    // An empty image gives a null bitmap, which leaves target as a fresh Bitmap.
    const QImage& whole = ImageBitmap();
    target = Bitmap();
    if (!whole.isNull())
        target.Image() = whole.convertToFormat(QImage::Format_RGB32);
}

void TGifPicture::SetWidth(int width)
{
    if (width > MaxDimension)
        throw GIFException(gifmsg::ImageTooLarge);
    // Every frame's right edge must fit: a frame at left 10 that is 50 wide needs a width of at
    // least 60. A negative width passes only when there are no frames, and is stored as 0.
    for (const auto& f : images_)
        if (f->Left() + f->Width() > width)
            throw GIFException(gifmsg::ImageWidthTooSmall);
    header_.SetWidth(std::max(width, 0));
    DropBitmap();
    Changed();
}

void TGifPicture::SetHeight(int height)
{
    if (height > MaxDimension)
        throw GIFException(gifmsg::ImageTooLarge);
    for (const auto& f : images_)
        if (f->Top() + f->Height() > height)
            throw GIFException(gifmsg::ImageHeightTooSmall);
    header_.SetHeight(std::max(height, 0));
    DropBitmap();
    Changed();
}

bool TGifPicture::PaletteDevice()
{
    // Without a GUI application or a screen there is no display to ask, so the answer is no. A
    // depth of 8 bits or fewer counts as a palette device.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || !QGuiApplication::primaryScreen())
        return false;
    return QGuiApplication::primaryScreen()->depth() < 9;
}

namespace {
// One setting for the whole process, atomic so that any thread may read or set it.
std::atomic<bool> renderOnLoad{false};
}

void TGifPicture::SetRenderOnLoad(bool on)
{
    renderOnLoad = on;
}

bool TGifPicture::RenderOnLoad()
{
    return renderOnLoad;
}

bool TGifPicture::DitherApplies() const
{
    return (drawFlags_ & goDither) && (!(drawFlags_ & goAutoDither) || PaletteDevice());
}

QVector<QRgb> TGifPicture::Palette()
{
    // A nested call into Palette throws instead of recursing. The Reset object clears the flag on
    // every return and on a throw.
    if (paletteQuery_)
        throw GIFException(gifmsg::NoColorTable);
    paletteQuery_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{paletteQuery_};

    // The sources are tried in order: the table of an 8-bit cached bitmap, a set or cached
    // palette, the web palette padded with black when dithering applies, the global table
    // (cached), then the first frame's palette.
    if (!bitmap_.isNull() && bitmap_.format() == QImage::Format_Indexed8)
        return bitmap_.colorTable();
    if (!globalPalette_.isEmpty())
        return globalPalette_;
    if (DitherApplies()) {
        QVector<QRgb> web = WebPalette();
        web.resize(256, qRgb(0, 0, 0));
        return web;
    }
    if (GlobalColorMap().Count() > 0) {
        globalPalette_ = GlobalColorMap().PaddedColorTable();
        return globalPalette_;
    }
    if (!images_.IsEmpty() && images_[0]->ColorMap().Count() > 0)
        return images_[0]->Palette();
    return {};
}

void TGifPicture::SetPalette(const QVector<QRgb>& palette)
{
    globalPalette_ = palette;
    // The cache is dropped only when it exists and its table differs, so setting the same palette
    // again only stores it.
    if (!bitmap_.isNull() && bitmap_.colorTable() != palette) {
        DropBitmap();
        Changed();
    }
}

// Streams ---------------------------------------------------------------------------

void TGifPicture::SaveToStream(TGIFMemoryStream& stream)
{
    Progress(TProgressStage::Starting, 0, QStringLiteral("Saving..."));
    // Nothing a save does changes a frame's table.
    header_.HoldTableBits();
    struct Release {
        TGIFHeader& header;
        // The Release object releases the header's held table bits however the save ends.
        ~Release() { header.ReleaseTableBits(); }
    } release{header_};
    try {
        header_.SaveToStream(stream);
        images_.SaveToStream(stream);
        TGIFTrailer trailer(this);
        trailer.SaveToStream(stream);
    } catch (...) {
        Progress(TProgressStage::Ending, 0, QStringLiteral("Saving..."));
        throw;
    }
    Progress(TProgressStage::Ending, 100, QStringLiteral("Saving..."));
}

void TGifPicture::LoadFromStream(TGIFMemoryStream& stream)
{
    Progress(TProgressStage::Starting, 0, QStringLiteral("Loading..."));
    Clear();
    // On failure the stream returns to where the load began and the bitmap cache is dropped; the
    // image keeps what was read before the error.
    const std::int64_t start = stream.Position();
    // The pixel count and the damage reports belong to one load and start over each time.
    loadPixels_ = 0;
    lostStep_.clear();
    damage_.clear();
    try {
        header_.LoadFromStream(stream);
        images_.LoadFromStream(stream);
        TGIFTrailer trailer(this);
        trailer.LoadFromStream(stream);
    } catch (...) {
        stream.SetPosition(start);
        Progress(TProgressStage::Ending, 0, QStringLiteral("Loading..."));
        DropBitmap();
        throw;
    }
    Progress(TProgressStage::Ending, 100, QStringLiteral("Loading..."));
    DropBitmap();
    Changed();
}

QByteArray TGifPicture::SaveToData()
{
    // One buffer of the most the file can take; what is never written is never
    // touched, and the bytes are handed over as they are. Extensions rarely need
    // more than the room left for them, and when they do the buffer grows.
    std::int64_t bound = 6 + 7 + 768 + 1;
    // Each frame adds a fixed amount plus the encoder's bound for its pixel count, reckoned in 64
    // bits.
    for (const auto& f : images_)
        bound += 1024 + 10 + 768 + TGIFEncoder::DataSizeBound(std::int64_t(f->Width()) * f->Height());
    TGIFMemoryStream stream;
    stream.Reserve(bound);
    SaveToStream(stream);
    return stream.TakeBytes();
}

void TGifPicture::LoadFromData(const QByteArray& bytes)
{
    TGIFMemoryStream stream(bytes);
    LoadFromStream(stream);
}

void TGifPicture::SaveToFile(const QString& fileName)
{
    const QByteArray bytes = SaveToData();
    QString error;
    // The save helper's error text becomes the exception's message.
    if (SaveWholeFile(fileName, {bytes}, SafeSave::Link::Follow, &error) != SaveResult::Saved)
        throw GIFException(error);
}

void TGifPicture::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    // A pipe or a device in the file's place is refused, never waited on.
    if (!OpenRegularFileToRead(file))
        throw GIFException(QStringLiteral("Cannot open file"));
    // The whole file is read into memory before any parsing.
    LoadFromData(file.readAll());
}

void TGifPicture::ReserveLoadPixels(std::int64_t pixels)
{
    // Frames add up across the load. With the limit at 2^28, two frames of 12000 by 12000
    // (144,000,000 pixels each) pass once and fail on the second.
    loadPixels_ += pixels;
    if (pixels > MaxFramePixels || loadPixels_ > loadPixelLimit_)
        throw GIFException(gifmsg::ImageTooLarge);
}

// Drawing ------------------------------------------------------------------------------

void TGifPicture::CheckRenderSize(std::int64_t width, std::int64_t height) const
{
    // The cap is the smaller of MaxRenderPixels and the load limit. A render of 10000 by 10000 is
    // 100,000,000 pixels, more than 67,108,864, and is refused.
    if (width * height > std::min(MaxRenderPixels, loadPixelLimit_))
        throw GIFException(gifmsg::ImageTooLarge);
}

void TGifPicture::DropBitmap()
{
    bitmap_ = QImage();
}

void TGifPicture::GlobalColorMapChanged()
{
    DropBitmap();
    globalPalette_.clear();
    // Only frames with no table of their own draw from the global one, so only they are marked
    // changed.
    for (const auto& f : images_)
        if (f->ColorMap().Count() == 0)
            f->Changed();
}

const QImage& TGifPicture::ImageBitmap()
{
    if (images_.IsEmpty()) {
        bitmap_ = QImage();
        return bitmap_;
    }
    if (bitmap_.isNull()) {
        TGifFrame* first = images_[0];
        // A frame that covers the screen exactly is copied, and copy() keeps the cache apart from
        // the frame's own bitmap. Otherwise the screen is filled with palette entry 0 (black when
        // there is no palette) and frame 0 is drawn onto it. A screen 0 wide or 0 high leaves the
        // cache null.
        if (first->Width() == Width() && first->Height() == Height()) {
            bitmap_ = first->FrameBitmap().copy();
        } else if (Width() > 0 && Height() > 0) {
            CheckRenderSize(Width(), Height());
            QImage whole(Width(), Height(), QImage::Format_RGB32);
            if (whole.isNull())
                throw GIFException(gifmsg::OutOfResources);
            const QVector<QRgb> pal = Palette();
            whole.fill(pal.isEmpty() ? qRgb(0, 0, 0) : pal[0]);
            first->Draw(whole, whole.rect(), false, false);
            bitmap_ = whole;
        }
    }
    return bitmap_;
}

void TGifPicture::Draw(QPainter& canvas, const QRect& rect)
{
    // drawing_ turns a re-entrant call into a no-op, and the Reset object clears it on every exit.
    if (drawing_ || images_.IsEmpty())
        return;
    drawing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{drawing_};
    const bool animated = images_.Count() > 1 && (drawFlags_ & goAnimate);
    // An animated image whose own painter has shown something draws that last picture, scaled into
    // rect, instead of frame 0.
    if (animated && painter_ && !painter_->Buffer().isNull()) {
        canvas.drawImage(rect, painter_->Buffer());
        return;
    }
    images_[0]->Draw(canvas, rect, drawFlags_ & goTile, drawFlags_ & goTransparent);
}

void TGifPicture::Draw(QImage& canvas, const QRect& rect)
{
    if (drawing_ || images_.IsEmpty())
        return;
    const bool animated = images_.Count() > 1 && (drawFlags_ & goAnimate);
    // This path hands over to the QPainter overload before drawing_ is set, because that overload
    // returns at once when the flag is up.
    if (animated && painter_ && !painter_->Buffer().isNull()) {
        QPainter p(&canvas);
        Draw(p, rect);
        return;
    }
    drawing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{drawing_};
    images_[0]->Draw(canvas, rect, drawFlags_ & goTile, drawFlags_ & goTransparent);
}

// Painters --------------------------------------------------------------------------------

void TGifPicture::SetPainter(std::unique_ptr<TGIFPainter> painter)
{
    // Replacing the painter destroys the old one, which unregisters itself.
    painter_ = std::move(painter);
}

void TGifPicture::StopPainters()
{
    std::lock_guard lock(paintersLock_);
    // Stop only sets a flag; each painter ends on its next Step.
    for (TGIFPainter* p : painters_)
        p->Stop();
}

void TGifPicture::RegisterPainter(TGIFPainter* painter)
{
    std::lock_guard lock(paintersLock_);
    painters_.push_back(painter);
}

void TGifPicture::UnregisterPainter(TGIFPainter* painter)
{
    std::lock_guard lock(paintersLock_);
    // Erase-remove takes out every entry for this painter; a pointer not in the list leaves the
    // list as it was.
    painters_.erase(std::remove(painters_.begin(), painters_.end(), painter), painters_.end());
}

// Events -------------------------------------------------------------------------------------

void TGifPicture::ReportWarning(const void* sender, TGIFSeverity severity, const QString& message)
{
    // Only a read warns so: the file ends inside a block.
    if (message == QLatin1String(gifmsg::PrematureEnd))
        NoteDamage(gifmsg::PrematureEnd);
    if (OnCodecWarning)
        OnCodecWarning(sender, severity, message);
}

void TGifPicture::NoteLostStep(const char* message)
{
    // Only the first loss of step is kept, and it also counts as damage, so Damage() is never
    // empty when LostStep() is not.
    if (lostStep_.isEmpty())
        lostStep_ = QString::fromLatin1(message);
    NoteDamage(message);
}

void TGifPicture::NoteDamage(const char* message)
{
    if (damage_.isEmpty())
        damage_ = QString::fromLatin1(message);
}

void TGifPicture::Progress(TProgressStage stage, int percent, const QString& message)
{
    // Without a handler, progress reports go nowhere.
    if (OnProgress)
        OnProgress(this, stage, percent, message);
}

void TGifPicture::Changed()
{
    if (OnChange)
        OnChange();
}

} // namespace korva
