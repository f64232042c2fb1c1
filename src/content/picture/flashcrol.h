#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QString>

#include "content/picture/flashframes.h"
#include "content/picture/flashpreviewpictures.h"
#include "content/text/textareasupport.h"
#include "platform/costbudget.h"
#include "shell/controlwindow.h"

namespace korva {

class Archive;
class Pacer;
struct CardContent;

// An animation area: plays the frames of a GIF file it keeps whole, in memory and in
// the project file. The canvas shows the first frame, the preview plays the used
// frames at the area's speed, and the card gets one bit-plane picture per used frame.
// All three draw the same way: black, then each frame over the last at its place on
// the file's logical screen, scaled to the inner box.
class CFlashCrol : public CControlWindow {
public:
    // The add command's name format and file (text slots).
    static constexpr int NameSlot = 481;
    static constexpr int AddFileSlot = 482;
    static constexpr int FileNameSlot = 161;
    static constexpr int NotGifSlot = 162;
    // A GIF file larger than this is refused when chosen.
    static constexpr std::int64_t MaxFileBytes = std::int64_t(64) << 20;
    // The card data of one area at most.
    static constexpr std::int64_t MaxCardBytes = std::int64_t(64) << 20;
    // The pace of Compile after each packed frame.
    static constexpr int CompileWaitMs = 100;

    CFlashCrol();
    ~CFlashCrol() override = default;
    CFlashCrol(const CFlashCrol& other);
    CFlashCrol& operator=(const CFlashCrol& other);

    // Shows the first frame on the canvas at the inner box, refreshes the size
    // labels, and publishes what a preview plays.
    void Draw() override;
    // One pass during a preview: every frame's time on the player's clock, the used
    // ones drawn over the last and handed to the player's sink. Changes nothing of
    // the area; what it drew is kept with what it played, for the next pass.
    void PlayPreview() override;
    // Keeps the frames at the inner box's size again.
    void RebuildPages() override;
    // Lets go of the frames; the next Draw or rebuild takes them again.
    void ReleasePages() override;

    // Reads the file named by FileName into the record: its bytes, and total frames
    // and frames to use become the number of frames a decode reads whole, as a scan
    // finds them. No pixel is kept. A file that cannot be opened or read, is too large
    // or is no regular file (a pipe, a device, a folder) is refused: the record stays
    // as it was, and read is set false. The message for a refusal or a file that is
    // not a GIF is handed back.
    QString ReadGifFile(bool* read = nullptr);
    // Keeps the frames of the record at the inner box's size, decoding them when it
    // holds none such (frames a decode cut short are none such), with the windows
    // answering. Throws OpenCancelled when the user cancels the decode; the area then
    // holds what it held.
    void DecodeFramesNow();
    // What the last decode found wrong (a damaged file, the time bound), once; empty
    // when nothing waits to be told.
    QString TakeNote() override;
    bool PagesFollowDrawing() const override { return true; }

    // Packs the used frames for the screen of the area's view (one-colour
    // horizontal outside a view) into CompiledData. False with the reason when the
    // area cannot be compiled; CompiledData is then empty.
    bool Compile(Pacer* pacer = nullptr, QString* error = nullptr);
    bool Compile(ScreenMode screen, Pacer* pacer, QString* error);
    // The card data compiler's hook: Compile, then Data and FrameTime (the speed).
    static bool CompileCard(CControlWindow& area, CardContent& out, Pacer* pacer, QString* error);

    void Serialize(Archive& ar);

    // The size estimate of n frames in an inner box on a screen of a colour mode.
    static std::int64_t Estimate(int frames, const InnerBox& inner, int colorMode);

    const QByteArray& GifBytes() const { return gifBytes_; }
    std::int32_t GifLength() const { return std::int32_t(gifBytes_.size()); }
    std::shared_ptr<const FlashPictures> Pictures() const { return pictures_; }
    // The size the frames are kept at: the inner box's, or none when it cannot be drawn.
    QSize KeptSize() const;
    int FrameCount() const { return pictures_->Count(); }
    // Bytes the area holds: its frames as kept and the GIF's bytes.
    std::int64_t HeldBytes() const;
    // What the record declares: the GIF's bytes, and its frames kept at the inner box
    // as a scan of its codes finds them (one part for every area of the same bytes at
    // the same box).
    void Cost(CostParts& parts) const;
    // The scan of the record's bytes.
    std::shared_ptr<const FlashScan> Scan() const;

    QString FileName;
    std::int32_t FramesToUse = 0;
    std::int32_t Speed = 100;
    std::int32_t TotalFrames = 0;
    std::vector<std::uint8_t> CompiledData;
    std::int32_t CompiledLength = 0;

private:
    // What a preview pass reads, published by the UI thread on every Draw.
    struct Shown {
        std::shared_ptr<const FlashPictures> pictures;
        InnerBox box;
        std::int32_t framesToUse = 0;
        std::int32_t speed = 0;
        // The pictures passes draw from these, set by the first pass; they go with
        // what they were drawn from.
        mutable std::mutex drawnLock;
        mutable std::shared_ptr<FlashPreviewPictures> drawn;
    };
    std::shared_ptr<const Shown> TakeShown() const;
    void Publish(std::shared_ptr<const Shown> shown);
    // Takes new record bytes: the frame counts from their scan.
    void TakeGifBytes(QByteArray bytes);
    bool FramesAreKept() const;
    // A repaint shows frames a decode cut short as they are; a rebuild decodes again.
    void KeepFramesNow(bool againWhenCut);
    void ShareBytes();
    // Decodes on another thread while this one waits with the windows answering;
    // throws OpenCancelled when the user cancels.
    FlashDecode DecodeAnswering(const QByteArray& bytes, QSize kept) const;
    std::int64_t FramesBudget() const;
    Bitmap ComposeWith(const FlashPictures& pictures, int upTo) const;
    // Names the area and its file in a refusal.
    QString What() const;

    QByteArray gifBytes_;
    std::shared_ptr<const FlashPictures> pictures_;
    mutable std::mutex shownLock_;
    std::shared_ptr<const Shown> shown_;
    QString loadNote_;
    QSize declined_{-1, -1}; // the size whose decode the user cancelled
    mutable bool decoding_ = false; // a decode of this area is being waited for
    // The scan of gifBytes_ and what its frames take at one box, found once.
    struct Scanned {
        const char* bytes = nullptr;
        qsizetype size = -1;
        std::shared_ptr<const FlashScan> scan;
        std::uint64_t key = 0;
        QSize box{-1, -1};
        std::int64_t keptBytes = 0;
    };
    mutable Scanned scanned_;
};

} // namespace korva
