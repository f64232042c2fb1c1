#include "content/picture/flashcrol.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include <QFile>

#include "content/cardcontent.h"
#include "content/pacer.h"
#include "content/picture/itemhost.h"
#include "content/picture/itempages.h"
#include "content/bitplanes.h"
#include "effects/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "shell/areahost.h"
#include "shell/ledparameterset.h"
#include "platform/workthread.h"
#include "platform/loadcontext.h"
#include "platform/archive.h"
#include "platform/archivefields.h"
#include "platform/intmath.h"
#include "texts/messageslots.h"
#include "platform/costbudget.h"
#include "platform/regularfile.h"
#include "platform/seterror.h"
#include "poster/gif/gifexception.h"
#include "texts/costtexts.h"
#include "texts/readfailure.h"
#include "shell/openprogress.h"
#include "texts/uitexttable.h"

namespace korva {

CFlashCrol::CFlashCrol()
    : FileName(UiTexts().Text(FileNameSlot)), pictures_(std::make_shared<const FlashPictures>())
{
}

CFlashCrol::CFlashCrol(const CFlashCrol& other)
    : CControlWindow(other),
      FileName(other.FileName),
      FramesToUse(other.FramesToUse),
      Speed(other.Speed),
      TotalFrames(other.TotalFrames),
      CompiledData(other.CompiledData),
      CompiledLength(other.CompiledLength),
      gifBytes_(other.gifBytes_),
      pictures_(other.pictures_),
      shown_(other.TakeShown()),
      loadNote_(other.loadNote_),
      declined_(other.declined_),
      scanned_(other.scanned_)
{
}

CFlashCrol& CFlashCrol::operator=(const CFlashCrol& other)
{
    if (this == &other)
        return *this;
    CControlWindow::operator=(other);
    FileName = other.FileName;
    FramesToUse = other.FramesToUse;
    Speed = other.Speed;
    TotalFrames = other.TotalFrames;
    CompiledData = other.CompiledData;
    CompiledLength = other.CompiledLength;
    gifBytes_ = other.gifBytes_;
    pictures_ = other.pictures_;
    loadNote_ = other.loadNote_;
    declined_ = other.declined_;
    scanned_ = other.scanned_;
    Publish(other.TakeShown());
    return *this;
}

std::shared_ptr<const CFlashCrol::Shown> CFlashCrol::TakeShown() const
{
    const std::lock_guard lock(shownLock_);
    return shown_;
}

void CFlashCrol::Publish(std::shared_ptr<const Shown> shown)
{
    const std::lock_guard lock(shownLock_);
    shown_.swap(shown);
}

QSize CFlashCrol::KeptSize() const
{
    const InnerBox inner = InnerBoxOf(*this);
    return inner.Drawable() ? QSize(inner.Width, inner.Height) : QSize(0, 0);
}

QString CFlashCrol::What() const
{
    return FileName.isEmpty() ? Name : QStringLiteral("%1 (%2)").arg(Name, FileName);
}

std::int64_t CFlashCrol::FramesBudget() const
{
    if (const AreaHost* host = HostOf(*this))
        return host->CostLeftFor(*this);
    return CostBudget::ProjectBytes;
}

std::shared_ptr<const FlashScan> CFlashCrol::Scan() const
{
    if (scanned_.bytes != gifBytes_.constData() || scanned_.size != gifBytes_.size() || !scanned_.scan) {
        scanned_ = Scanned{};
        scanned_.bytes = gifBytes_.constData();
        scanned_.size = gifBytes_.size();
        scanned_.scan = std::make_shared<const FlashScan>(ScanFlash(gifBytes_));
        scanned_.key = std::uint64_t(qHashBits(gifBytes_.constData(), std::size_t(gifBytes_.size()), 0x666c7368));
    }
    return scanned_.scan;
}

void CFlashCrol::Cost(CostParts& parts) const
{
    parts.push_back({0, std::int64_t(gifBytes_.size())});
    const std::shared_ptr<const FlashScan> scan = Scan();
    const QSize box = KeptSize();
    if (scanned_.box != box) {
        scanned_.box = box;
        scanned_.keptBytes = FlashKeptBytes(*scan, box);
    }
    if (scanned_.keptBytes > 0) {
        // Areas of the same bytes at the same box hold one set between them.
        const std::uint64_t share =
            std::uint64_t(qHashMulti(std::size_t(scanned_.key), box.width(), box.height())) | 1u;
        parts.push_back({share, scanned_.keptBytes});
    }
}

FlashDecode CFlashCrol::DecodeAnswering(const QByteArray& bytes, QSize kept) const
{
    const QString what = What();
    if (!bytes.startsWith("GIF"))
        return SharedFlash(bytes, kept, what);
    if (auto held = SharedFlashHeld(bytes, kept)) {
        FlashDecode decode;
        decode.IsGif = true;
        decode.Error = held->Error;
        decode.Pictures = std::move(held);
        return decode;
    }
    // Held to what the project has left.
    const std::int64_t limit = FramesBudget();
    struct Job {
        WorkEnd end;
        FlashDecode result;
        FlashDecodeWatch watch;
    };
    auto job = std::make_shared<Job>();
    const auto decode = [job, bytes, kept, what, limit] {
        FlashDecode result;
        try {
            WorkStarts(what, job->watch.Cancel);
            result = SharedFlash(bytes, kept, what, limit, &job->watch);
        } catch (...) {
            auto failed = std::make_shared<FlashPictures>();
            failed->Source = bytes;
            failed->Kept = kept;
            failed->IsGif = true;
            failed->Error = QStringLiteral("Out of system resources");
            result.IsGif = true;
            result.Error = failed->Error;
            result.Pictures = std::move(failed);
        }
        job->result = std::move(result);
        job->end.Mark();
    };
    std::thread worker;
    try {
        worker = StartWorkThread(decode);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    if (!worker.joinable()) {
        // No thread to be had: decoded here, the window waiting for it.
        decode();
        return std::move(job->result);
    }
    BackgroundWork work;
    work.WaitFor = [job](int ms) { return job->end.WaitFor(ms); };
    work.Percent = [job] { return job->watch.Percent.load(std::memory_order_relaxed); };
    work.Cancel = [job] { job->watch.Cancel.store(true); };
    // Events handled meanwhile may draw the area: it shows what it holds until then.
    decoding_ = true;
    try {
        WaitAnswering(FileName, work);
    } catch (...) {
        decoding_ = false;
        work.Cancel();
        worker.join();
        throw;
    }
    decoding_ = false;
    worker.join();
    return std::move(job->result);
}

std::int64_t CFlashCrol::HeldBytes() const
{
    // The whole shared set: the project's count takes a set that several areas
    // show once.
    return pictures_->HeldBytes() + std::int64_t(gifBytes_.size());
}

bool CFlashCrol::FramesAreKept() const
{
    return pictures_->Kept == KeptSize() && pictures_->Source.constData() == gifBytes_.constData() &&
           !pictures_->Short;
}

void CFlashCrol::DecodeFramesNow()
{
    if (decoding_ || FramesAreKept())
        return;
    const QSize size = KeptSize();
    const FlashDecode decoded = DecodeAnswering(gifBytes_, size);
    pictures_ = decoded.Pictures;
    // Never more than the record was counted for: a frame the scan took as cut is not
    // held either.
    const int counted = Scan()->Count();
    if (pictures_->Count() > counted) {
        auto fewer = std::make_shared<FlashPictures>(*pictures_);
        fewer->Frames.resize(std::size_t(counted));
        pictures_ = std::move(fewer);
    }
    declined_ = QSize(-1, -1);
    ShareBytes();
    // The frames of the record stay as its scan found them: a decode cut short shows
    // less and changes nothing that is saved.
    if (!decoded.IsGif || !loadNote_.isEmpty())
        return;
    if (pictures_->TimedOut) {
        loadNote_ = UiTexts().Format(msg::AnimationNotShownInTime, {Name});
    } else if (pictures_->TooLarge) {
        loadNote_ = decoded.Error;
    } else if (!pictures_->Cancelled) {
        // A file that shows nothing says so; one the reader could not read whole (an
        // error that ended it, blocks it lost step with, a frame cut short) says how
        // many frames it shows.
        const QString lost = decoded.Error.isEmpty() ? pictures_->Damage : decoded.Error;
        if (pictures_->Count() == 0)
            loadNote_ = decoded.Error.isEmpty() ? UiTexts().Format(msg::GifNoFrameRead, {FileName})
                                                : QStringLiteral("%1: %2").arg(FileName, GifReaderText(decoded.Error));
        else if (!lost.isEmpty())
            loadNote_ = UiTexts().Format(msg::GifFramesLost,
                                         {FileName, GifReaderText(lost), qint64(pictures_->Count())});
    }
}

QString CFlashCrol::TakeNote()
{
    return std::exchange(loadNote_, QString());
}

void CFlashCrol::KeepFramesNow(bool againWhenCut)
{
    // The frames of a size whose decode the user cancelled are not decoded again until
    // the size, the file or the user's mind changes.
    if (decoding_ || FramesAreKept() ||
        (declined_ == KeptSize() && pictures_->Source.constData() == gifBytes_.constData()))
        return;
    // Decoding on every repaint would keep the window waiting for ever on a machine
    // too slow for the file: the cut frames stand in until an edit, a rebuild, a
    // choice or a compile asks for them again.
    if (!againWhenCut && pictures_->Short && pictures_->Kept == KeptSize() &&
        pictures_->Source.constData() == gifBytes_.constData())
        return;
    try {
        DecodeFramesNow();
    } catch (const OpenCancelled&) {
        if (OpeningProject())
            throw;
        // The frames of another size stay, drawn scaled; nothing of another file is
        // shown in its place.
        if (pictures_->Source.constData() != gifBytes_.constData()) {
            auto none = std::make_shared<FlashPictures>();
            none->Source = gifBytes_;
            none->Kept = KeptSize();
            none->IsGif = gifBytes_.startsWith("GIF");
            none->Cancelled = true;
            pictures_ = std::move(none);
        }
        declined_ = KeptSize();
    }
}

void CFlashCrol::ShareBytes()
{
    // Equal bytes from another area: hold one copy between them, and know the
    // frames for ours by the buffer from now on.
    if (pictures_->Source.constData() != gifBytes_.constData() && pictures_->Source == gifBytes_)
        gifBytes_ = pictures_->Source;
}

// Drawing -------------------------------------------------------------------------

std::int64_t CFlashCrol::Estimate(int frames, const InnerBox& inner, int colorMode)
{
    const std::int64_t n = std::max(frames, 0);
    const std::int64_t plane = EstimateRowBytes(inner.Width) * std::max(inner.Height, 0);
    if (colorMode == TwoColor)
        return (n * (plane + 8) + 8) * 2;
    return n * (plane + 16) + 16;
}

Bitmap CFlashCrol::ComposeWith(const FlashPictures& pictures, int upTo) const
{
    const InnerBox inner = InnerBoxOf(*this);
    if (!inner.Drawable())
        return {};
    Bitmap picture(inner.Width, inner.Height, 0);
    const int n = pictures.Count();
    const int step = FlashStep(n, FramesToUse);
    for (int i = 0; i < n && i <= upTo; i += step)
        FlashComposeFrame(picture, QRect(0, 0, inner.Width, inner.Height), pictures, i);
    return picture;
}

void CFlashCrol::Draw()
{
    // While a size is being dragged the frames kept stand in, scaled; the end of
    // the resize keeps them at the new size.
    if (!Resizing)
        KeepFramesNow(false);
    const InnerBox inner = InnerBoxOf(*this);
    const ScreenMode mode = ScreenModeOf(*this);
    if (HostOf(*this) && EstimatedColorMode(mode.Color)) {
        // The frames the record declares, whatever this machine had time to decode:
        // the estimate is saved with the project.
        DataSize = SaturateToInt32(Estimate(Scan()->Count(), inner, mode.Color));
        ReportSizeChange(*this);
    }
    const Bitmap first = ComposeWith(*pictures_, 0);
    if (!first.IsNull())
        ShowOnCanvas(*this, first, inner);
    auto shown = std::make_shared<Shown>();
    shown->pictures = pictures_;
    shown->box = inner;
    shown->framesToUse = FramesToUse;
    shown->speed = Speed;
    Publish(std::move(shown));
}

void CFlashCrol::PlayPreview()
{
    const PreviewPlayer* player = CurrentPreviewPlayer();
    if (!player)
        return;
    const auto shown = TakeShown();
    if (!shown || !shown->box.Drawable() || !player->IsRunning())
        return;
    const InnerBox& box = shown->box;
    const QRect inside(0, 0, box.Width, box.Height);
    const QRect where(box.X, box.Y, box.Width, box.Height);
    const int n = shown->pictures->Count();
    const int step = FlashStep(n, shown->framesToUse);

    // The pictures earlier passes drew, this area's and those of areas that show the
    // same frames alike: a picture held is shown again as it is, the next drawn from
    // the nearest.
    std::shared_ptr<FlashPreviewPictures> drawn;
    {
        const std::lock_guard lock(shown->drawnLock);
        if (!shown->drawn)
            shown->drawn = FlashPreviewPictures::Shared(shown->pictures, inside.size(), step);
        drawn = shown->drawn;
    }

    auto show = [&](int index) {
        const QImage picture = drawn->Picture(index);
        if (picture.isNull())
            return false;
        if (player->Sink)
            player->Sink->PresentShared(picture, inside, where);
        return true;
    };
    if (n == 0) {
        show(FlashPreviewPictures::Black);
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (!player->IsRunning() || (player->Clock && player->Clock->Cancelled()))
            return;
        if (i % step == 0 && !show(i))
            return;
        if (player->Clock && shown->speed > 0)
            player->Clock->Sleep(shown->speed);
    }
}

void CFlashCrol::ReleasePages()
{
    pictures_ = std::make_shared<const FlashPictures>();
    Publish(nullptr);
}

void CFlashCrol::RebuildPages()
{
    KeepFramesNow(true);
    // An open tells what it found once it has ended.
    if (!OpeningProject() && !loadNote_.isEmpty())
        TellUser(*this, TakeNote());
}

// Frames --------------------------------------------------------------------------

QString CFlashCrol::ReadGifFile(bool* read)
{
    // Names from older projects use the other separator.
    QString path = FileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile file(path);
    QByteArray bytes;
    QString message;
    // Only read: a read-only GIF is as good as any. A pipe or a device is refused at
    // once: opening a pipe without a writer held the work for good, Cancel and all.
    if (!OpenRegularFileToRead(file)) {
        message = OpenFailedText(FileName);
    } else if (file.size() > MaxFileBytes) {
        message = UiTexts().Format(msg::AnimationTooLarge, {FileName, qint64(MaxFileBytes >> 20)});
    } else {
        // What the file holds, and a byte more that tells one grown past the limit:
        // a buffer of the limit's size asked for every file refused small ones too
        // where memory was short.
        bytes = file.read(file.size() + 1);
        if (file.error() != QFileDevice::NoError) {
            bytes.clear();
            message = UiTexts().Format(msg::ReadFailed, {FileName});
        } else if (bytes.size() > MaxFileBytes) {
            bytes.clear();
            message = UiTexts().Format(msg::AnimationTooLarge, {FileName, qint64(MaxFileBytes >> 20)});
        }
    }
    if (read)
        *read = message.isEmpty();
    if (!message.isEmpty()) {
        // Refused: the area keeps the file and frames it had.
        loadNote_ = message;
        return message;
    }
    TakeGifBytes(std::move(bytes));
    if (!gifBytes_.isEmpty() && !gifBytes_.startsWith("GIF"))
        message = UiTexts().Text(NotGifSlot);
    loadNote_ = message;
    return message;
}

void CFlashCrol::TakeGifBytes(QByteArray bytes)
{
    // New bytes may lie where the old ones did: their scan is made again.
    scanned_ = Scanned{};
    gifBytes_ = std::move(bytes);
    declined_ = QSize(-1, -1);
    loadNote_.clear();
    TotalFrames = Scan()->Count();
    FramesToUse = TotalFrames;
}

// Card data -----------------------------------------------------------------------

bool CFlashCrol::Compile(Pacer* pacer, QString* error)
{
    return Compile(ScreenModeOf(*this), pacer, error);
}

bool CFlashCrol::Compile(ScreenMode screen, Pacer* pacer, QString* error)
{
    CompiledData.clear();
    CompiledLength = 0;
    const std::int64_t b = BorderOn ? BorderWidth : 0;
    InnerBox inner;
    inner.Width = SaturateToInt32(Width - 2 * b);
    inner.Height = SaturateToInt32(Height - 2 * b);
    if (inner.IsEmpty()) {
        SetError(error, UiTexts().Format(msg::NoRoomForAnimation, {Name}));
        return false;
    }
    if (!inner.Drawable()) {
        SetError(error, UiTexts().Format(msg::AnimationNotDrawable, {Name, qint64(inner.Width), qint64(inner.Height)}));
        return false;
    }
    // Lines are padded to whole words with dark pixels: the picture is made that large.
    const bool columns = screen.LedType == BarLed;
    const int w = columns ? inner.Width : int(RoundUp32(inner.Width));
    const int h = columns ? int(RoundUp32(inner.Height)) : inner.Height;
    const std::int64_t planeBytes = std::int64_t(w) * h / 8;
    try {
        DecodeFramesNow();
    } catch (const OpenCancelled&) {
        if (OpeningProject())
            throw;
        SetError(error, QStringLiteral("%1: %2").arg(Name, UiTexts().Text(628)));
        return false;
    }
    const std::shared_ptr<const FlashPictures> pictures = pictures_;
    // Fewer frames than the file holds are never sent as the whole animation.
    if (pictures->TimedOut) {
        SetError(error, UiTexts().Format(msg::AnimationNotShownInTime, {Name}));
        return false;
    }
    if (pictures->TooLarge) {
        SetError(error, pictures->Error);
        return false;
    }
    const int n = pictures->Count();
    // The card gets the frames the record declares, or nothing.
    if (pictures->Short || n != Scan()->Count()) {
        const QString why = GifReaderText(pictures->Error.isEmpty() ? QString::fromLatin1(gifmsg::InvalidData)
                                                                    : pictures->Error);
        SetError(error, QStringLiteral("%1: %2").arg(Name, why));
        return false;
    }
    const std::int64_t frames = std::max(FlashUsedCount(n, FramesToUse), 1);
    if (frames * PlaneCount(screen.Color) * planeBytes > MaxCardBytes) {
        SetError(error,
                 UiTexts().Format(msg::AnimationTooManyFrames, {Name, qint64(frames), inner.Width, inner.Height}));
        return false;
    }
    Bitmap picture(w, h, 0);
    if (picture.IsNull()) {
        SetError(error, QString::fromLatin1("Out of system resources"));
        return false;
    }
    const QRect box(0, 0, inner.Width, inner.Height);
    std::vector<std::uint8_t> data;
    data.reserve(std::size_t(frames * PlaneCount(screen.Color) * planeBytes));
    auto pack = [&] {
        const std::vector<std::uint8_t> planes = PackBitPlanes(picture, w, h, screen.Color, screen.LedType);
        data.insert(data.end(), planes.begin(), planes.end());
    };
    if (n == 0) {
        pack();
    } else {
        const int step = FlashStep(n, FramesToUse);
        const int packs = (n + step - 1) / step;
        int packed = 0;
        for (int i = 0; i < n; i += step) {
            FlashComposeFrame(picture, box, *pictures, i);
            if (pacer)
                pacer->Wait(CompileWaitMs);
            pack();
            // Hundreds of frames wait a tenth of a second each: the progress moves
            // with them, or the compile looks hung.
            if (pacer)
                pacer->Packed(++packed, packs);
        }
    }
    CompiledLength = SaturateToInt32(std::int64_t(data.size()));
    CompiledData = std::move(data);
    return true;
}

bool CFlashCrol::CompileCard(CControlWindow& area, CardContent& out, Pacer* pacer, QString* error)
{
    auto& flash = static_cast<CFlashCrol&>(area);
    out.Data.clear();
    if (!flash.Compile(pacer, error))
        return false;
    // Handed over: the area holds no packed frames between compiles.
    out.Data = std::move(flash.CompiledData);
    flash.CompiledData = {};
    out.FrameTime = flash.Speed;
    return true;
}

// Record --------------------------------------------------------------------------

void CFlashCrol::Serialize(Archive& ar)
{
    CControlWindow::Serialize(ar);
    ArchiveFields fields(ar);
    fields(FramesToUse);
    fields(Speed);
    fields(TotalFrames);
    fields(FileName);
    if (ar.IsStoring()) {
        ar << GifLength();
        ar.WriteShared(gifBytes_);
        return;
    }
    std::int32_t length = 0;
    ar >> length;
    if (length < 0)
        ar.ThrowBadFormat();
    // Checked against what is left before anything is allocated. The frames follow
    // when the open rebuilds the area, once it is known to fit.
    TakeGifBytes(ReadBytes(ar, length));
}

} // namespace korva
