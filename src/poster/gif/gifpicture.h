#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include "poster/gif/gifexception.h"
#include "poster/gif/gifheader.h"
#include "poster/gif/gifpicturelist.h"

class QMimeData;
class QPainter;

namespace korva {

class Bitmap;
class TGIFPainter;
class TGIFMemoryStream;

// Draw flags of a TGifPicture.
enum TGIFDrawOption : std::uint16_t {
    goAsync = 0x0001,          // draw in a painter of its own
    goTransparent = 0x0002,
    goAnimate = 0x0004,
    goLoop = 0x0008,
    goLoopContinously = 0x0010, // loop for ever, whatever the loop extension says
    goValidateCanvas = 0x0020,
    goDirectDraw = 0x0040,      // no cached whole-image bitmap
    goClearOnLoop = 0x0080,     // restore the background when the animation starts over
    goTile = 0x0100,
    goDither = 0x0200,          // dither frames to the web palette
    goAutoDither = 0x0400,      // ... only on palette devices
};

// Options of TGifPicture::Optimize.
enum TGIFOptimizeOption {
    ooCrop = 1,
    ooMerge = 2,
    ooCleanup = 4,
    ooColorMap = 8,
    ooReduceColors = 16,
};

// A GIF image: a logical screen with a global colour table, and frames. Reads and
// writes GIF87a/89a, makes frames from pictures, and draws them.
class TGifPicture {
public:
    // Sizes past these are refused before anything is allocated.
    static constexpr int MaxDimension = 16384;
    static constexpr std::int64_t MaxFramePixels = std::int64_t(MaxDimension) * MaxDimension;
    // Pixels of all frames of one file together.
    static constexpr std::int64_t MaxImagePixels = std::int64_t(1) << 28;
    // 32-bit renders (the whole-image bitmap, a stretched frame): 256 MB at most.
    static constexpr std::int64_t MaxRenderPixels = std::int64_t(1) << 26;

    static constexpr std::uint16_t DefaultDrawFlags = 0x060F;

    TGifPicture();
    ~TGifPicture();
    TGifPicture(const TGifPicture&) = delete;
    TGifPicture& operator=(const TGifPicture&) = delete;

    // Drops every frame, empties the global table, logical screen 0 by 0.
    void Clear();
    // Appends the frame (made for this image) unchanged; anything else raises
    // "Object type not supported for operation".
    int Add(std::unique_ptr<TGifFrame> frame);
    // Makes a frame from the picture (colour reduction by the settings) and appends it.
    int Add(const QImage& picture);
    int Add(const Bitmap& picture);

    // Header, frames and the drawing and reduction settings (not QuantizeBits,
    // EncoderKind and SpeedPercent).
    void Assign(const TGifPicture& source);
    // Clear and one frame made from the picture.
    void Assign(const QImage& picture);
    void Assign(const Bitmap& picture);
    // The whole-image bitmap as a GDI bitmap.
    void AssignTo(Bitmap& target);

    TGifPictureList& Images() { return images_; }
    const TGifPictureList& Images() const { return images_; }
    TGIFHeader& Header() { return header_; }
    const TGIFHeader& Header() const { return header_; }
    TGIFGlobalColorMap& GlobalColorMap() { return header_.ColorMap(); }
    const TGIFGlobalColorMap& GlobalColorMap() const { return header_.ColorMap(); }

    int Width() const { return header_.Width(); }
    int Height() const { return header_.Height(); }
    // Smaller than a frame reaches raises "Image width (height) too small for contained frames".
    void SetWidth(int width);
    void SetHeight(int height);
    bool Empty() const { return images_.IsEmpty(); }
    // The colours of the image: cached bitmap's, global, web (when dithering), first
    // frame's; empty when none. Always 256 entries when not empty.
    QVector<QRgb> Palette();
    void SetPalette(const QVector<QRgb>& palette);
    // Dithering to the web palette applies (goDither, and goAutoDither only on palette devices).
    bool DitherApplies() const;

    // Settings ------------------------------------------------------------------
    std::uint16_t DrawFlags() const { return drawFlags_; }
    void SetDrawFlags(std::uint16_t flags) { drawFlags_ = flags; }
    int ReductionMethod() const { return reductionMethod_; }
    void SetReductionMethod(int method) { reductionMethod_ = std::uint8_t(method); }
    int QuantizeBits() const { return quantizeBits_; }
    void SetQuantizeBits(int bits) { quantizeBits_ = bits; }
    int DitherKind() const { return ditherKind_; }
    void SetDitherKind(int kind) { ditherKind_ = std::uint8_t(kind); }
    int EncoderKind() const { return encoderKind_; }
    void SetEncoderKind(int kind) { encoderKind_ = std::uint8_t(kind); }
    int PainterPriority() const { return painterPriority_; }
    void SetPainterPriority(int p) { painterPriority_ = std::uint8_t(p); }
    int SpeedPercent() const { return speedPercent_; }
    void SetSpeedPercent(int percent) { speedPercent_ = percent; }
    std::uint32_t BackdropColor() const { return backdropColor_; }
    void SetBackdropColor(std::uint32_t color) { backdropColor_ = color; }
    static constexpr std::uint32_t NoColor = 0x1FFFFFFF;

    // Streams and files ---------------------------------------------------------
    void SaveToStream(TGIFMemoryStream& stream);
    void LoadFromStream(TGIFMemoryStream& stream);
    QByteArray SaveToData();
    void LoadFromData(const QByteArray& bytes);
    // Written beside the target and then moved over it, so a failed save keeps the old file.
    void SaveToFile(const QString& fileName);
    void LoadFromFile(const QString& fileName);

    // Drawing ------------------------------------------------------------------
    // The first frame on a canvas of the logical screen; cached. Null when empty.
    const QImage& ImageBitmap();
    // Frame 0 (tiled with goTile, transparent with goTransparent); an animated image
    // shows the frame its own painter is on.
    void Draw(QPainter& canvas, const QRect& rect);
    void Draw(QImage& canvas, const QRect& rect);
    void DropBitmap();

    // Clean-up of the frames: the TGIFOptimizeOption bits.
    void Optimize(int options, int reductionMethod, int bits);

    // Clipboard ------------------------------------------------------------------
    static QString ClipboardFormat() { return QStringLiteral("GIF Image"); }
    // The GIF bytes under "image/gif" and the platform name "GIF Image", and the bitmap.
    void SaveToClipboardFormat(QMimeData& data);
    // GIF bytes when present, else a picture as one frame; else "Unsupported clipboard format".
    void LoadFromClipboardFormat(const QMimeData& data);
    // Through the application's clipboard (needs a QGuiApplication).
    void SaveToClipboard();
    void LoadFromClipboard();

    // File format registration: extension "GIF", description "GIF Image".
    static QString FileExtension() { return QStringLiteral("GIF"); }
    static QString FileDescription() { return QStringLiteral("GIF Image"); }
    static QString FileFilter() { return QStringLiteral("GIF Image (*.gif)"); }
    // The display shows 256 colours or fewer (decides goAutoDither).
    static bool PaletteDevice();
    // Unit setting: frames are rendered as soon as they are read (off by default).
    static void SetRenderOnLoad(bool on);
    static bool RenderOnLoad();

    // Events ---------------------------------------------------------------------
    TGIFWarningEvent OnCodecWarning;
    TGIFProgressEvent OnProgress;
    std::function<void()> OnChange;
    // Handed to every painter of the image when it starts.
    std::function<void(TGIFPainter*)> OnStartPaint;
    std::function<void(TGIFPainter*)> OnPaint;
    std::function<void(TGIFPainter*)> OnAfterPaint;
    std::function<void(TGIFPainter*)> OnLoop;
    std::function<void(TGIFPainter*)> OnEndPaint;
    // Each frame as soon as it is read, before it joins Images(): a reader that keeps
    // only what it makes of the frames can drop their pixels as they come.
    std::function<void(TGifFrame&)> OnFrameLoaded;
    // Now and then while a frame's image data is decoded: a reader may throw from it
    // to stop a long load inside a frame.
    std::function<void()> OnLoadStep;

    void ReportWarning(const void* sender, TGIFSeverity severity, const QString& message);
    // The reader lost step with the file's blocks, saying `message` (the first is kept).
    void NoteLostStep(const char* message);
    void Progress(TProgressStage stage, int percent, const QString& message);
    void Changed();

    // Pixels a load may allocate for all frames together (at most MaxImagePixels);
    // a file past it is refused with "Image too large" before the frame is allocated.
    std::int64_t LoadPixelLimit() const { return loadPixelLimit_; }
    void SetLoadPixelLimit(std::int64_t pixels) { loadPixelLimit_ = std::clamp<std::int64_t>(pixels, 0, MaxImagePixels); }
    // Raises "Image too large" for a 32-bit render past MaxRenderPixels or the load limit.
    void CheckRenderSize(std::int64_t width, std::int64_t height) const;
    // A load that keeps no pixels: the frames come with their places, colour tables
    // and extensions, their codes followed to tell the whole ones as a decode does.
    void SetStructureOnly(bool on) { structureOnly_ = on; }
    // The warning with which the last load lost step with the file's blocks (a block
    // of no known kind, an extension without its introducer): frames after it may be
    // lost. Empty when the load kept step.
    const QString& LostStep() const { return lostStep_; }
    // What the last load could not read whole, in the reader's words: the step with
    // the file's blocks, a frame whose data is cut short or damaged, the file's end
    // inside a block. Frames may be lost or shown in part; empty when every block was
    // read whole. (An error the load raises is the caller's to tell.)
    const QString& Damage() const { return damage_; }
    // Internal: the reader could not read a block whole, saying `message` (the first
    // is kept).
    void NoteDamage(const char* message);
    bool StructureOnly() const { return structureOnly_; }
    // Internal: the reader's running pixel count, to refuse oversized files early.
    void ReserveLoadPixels(std::int64_t pixels);
    // Internal: a frame dropped its pixels during the load.
    void ReleaseLoadPixels(std::int64_t pixels) { loadPixels_ -= std::clamp<std::int64_t>(pixels, 0, loadPixels_); }
    // Internal: the global table changed, so frames using it draw anew.
    void GlobalColorMapChanged();

    // The painter that serves Draw for an animated image (none until set).
    TGIFPainter* Painter() const { return painter_.get(); }
    void SetPainter(std::unique_ptr<TGIFPainter> painter);
    // Stops every painter of the image; called before frames are cleared or freed.
    void StopPainters();
    // Internal: painters join and leave the image's list.
    void RegisterPainter(TGIFPainter* painter);
    void UnregisterPainter(TGIFPainter* painter);

private:
    void OptimizeColorMaps();
    void OptimizeCleanupFirst();
    void OptimizeMerge();
    void OptimizeCrop();
    void OptimizeCleanupSecond();

    TGIFHeader header_;
    TGifPictureList images_;
    std::uint16_t drawFlags_ = DefaultDrawFlags;
    std::uint8_t reductionMethod_ = 6;
    int quantizeBits_ = 8;
    std::uint8_t ditherKind_ = 0;
    std::uint8_t encoderKind_ = 0;
    std::uint8_t painterPriority_ = 3;
    int speedPercent_ = 100;
    std::uint32_t backdropColor_ = NoColor;

    QImage bitmap_;
    QVector<QRgb> globalPalette_;
    bool drawing_ = false;
    bool paletteQuery_ = false;
    std::int64_t loadPixels_ = 0;
    std::int64_t loadPixelLimit_ = MaxImagePixels;
    bool structureOnly_ = false;
    QString lostStep_;
    QString damage_;
    std::unique_ptr<TGIFPainter> painter_;
    std::mutex paintersLock_;
    std::vector<TGIFPainter*> painters_;
};

} // namespace korva
