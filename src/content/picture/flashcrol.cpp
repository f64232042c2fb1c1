#include "content/picture/flashcrol.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <QFile>

#include "compiler/cardcontent.h"
#include "compiler/pacer.h"
#include "content/picture/itemhost.h"
#include "content/picture/itempages.h"
#include "compiler/bitplanes.h"
#include "effects/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/framesink.h"
#include "shell/areahost.h"
#include "shell/ledparameterset.h"
#include "platform/loadcontext.h"
#include "platform/archive.h"
#include "platform/archivefields.h"
#include "texts/messageslots.h"
#include "platform/costbudget.h"
#include "shell/openprogress.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

void FlashSetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

int FlashRoundUp32(int v)
{
    return int((std::int64_t(v) + 31) / 32 * 32);
}

} // namespace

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
      shown_(other.TakeShown())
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
    if (framesBudget_ >= 0)
        return framesBudget_;
    if (const AreaHost* host = HostOf(*this))
        return host->CostLeftFor(*this);
    return CostBudget::ProjectBytes;
}

FlashDecode CFlashCrol::Decode() const
{
    return DecodeAnswering(gifBytes_, KeptSize());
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
        std::mutex lock;
        std::condition_variable ended;
        bool done = false;
        FlashDecode result;
        FlashDecodeWatch watch;
    };
    auto job = std::make_shared<Job>();
    std::thread worker([job, bytes, kept, what, limit] {
        FlashDecode result;
        try {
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
        const std::lock_guard guard(job->lock);
        job->result = std::move(result);
        job->done = true;
        job->ended.notify_all();
    });
    BackgroundWork work;
    work.WaitFor = [job](int ms) {
        std::unique_lock guard(job->lock);
        if (ms < 0)
            job->ended.wait(guard, [&] { return job->done; });
        else
            job->ended.wait_for(guard, std::chrono::milliseconds(ms), [&] { return job->done; });
        return job->done;
    };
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

std::shared_ptr<const FlashPictures> CFlashCrol::FramesNow() const
{
    if (decoding_ || (pictures_->Kept == KeptSize() && pictures_->Source.constData() == gifBytes_.constData()))
        return pictures_;
    try {
        return Decode().Pictures;
    } catch (const ArchiveException& e) {
        // Past the budget of a project being opened, outside its records: refused
        // here rather than thrown through a draw.
        auto refused = std::make_shared<FlashPictures>();
        refused->Source = gifBytes_;
        refused->Kept = KeptSize();
        refused->IsGif = true;
        refused->TooLarge = true;
        refused->Error = e.message();
        return refused;
    }
}

std::int64_t CFlashCrol::HeldBytes() const
{
    // The whole shared set: the project's count takes a set that several areas
    // show once.
    return pictures_->HeldBytes() + std::int64_t(gifBytes_.size());
}

void CFlashCrol::KeepFramesNow()
{
    const QSize size = KeptSize();
    if (decoding_ || (pictures_->Kept == size && pictures_->Source.constData() == gifBytes_.constData()))
        return;
    // The frames of a size whose decode the user cancelled stay as they are (drawn
    // scaled) until the size, the file or the user's mind changes.
    if (declined_ == size && pictures_->Source.constData() == gifBytes_.constData())
        return;
    try {
        pictures_ = FramesNow();
        declined_ = QSize(-1, -1);
    } catch (const OpenCancelled&) {
        if (OpeningProject())
            throw;
        declined_ = size;
    }
    ShareBytes();
}

void CFlashCrol::ShareBytes()
{
    // Equal bytes from another area: hold one copy between them, and know the
    // frames for ours by the buffer from now on.
    if (pictures_->Source.constData() != gifBytes_.constData() && pictures_->Source == gifBytes_)
        gifBytes_ = pictures_->Source;
}

void CFlashCrol::TakeFrames(const FlashDecode& decoded)
{
    pictures_ = decoded.Pictures;
    ShareBytes();
    TotalFrames = pictures_->Count();
    FramesToUse = TotalFrames;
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

Bitmap CFlashCrol::Composition(int upTo) const
{
    return ComposeWith(*FramesNow(), upTo);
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
        KeepFramesNow();
    const InnerBox inner = InnerBoxOf(*this);
    const ScreenMode mode = ScreenModeOf(*this);
    if (HostOf(*this) && EstimatedColorMode(mode.Color)) {
        DataSize = SaturateToInt32(Estimate(pictures_->Count(), inner, mode.Color));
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
    KeepFramesNow();
    if (!loadNote_.isEmpty()) {
        const QString note = std::exchange(loadNote_, QString());
        TellUser(*this, note);
    }
}

// Frames --------------------------------------------------------------------------

bool CFlashCrol::ReloadFrames()
{
    bool cancelled = false;
    const QString message = LoadGifFile(&cancelled);
    // Frames past what the project has left: the view refuses the change and says so.
    if (!message.isEmpty() && !(HostOf(*this) && FramesRefused()))
        TellUser(*this, message);
    return !cancelled;
}

QString CFlashCrol::LoadGifFile(bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    // Names from older projects use the other separator.
    QString path = FileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile file(path);
    QByteArray bytes;
    QString message;
    // Only read: a read-only GIF is as good as any.
    if (file.open(QIODevice::ReadOnly)) {
        if (file.size() > MaxFileBytes) {
            message = UiTexts().Format(msg::AnimationTooLarge, {FileName, qint64(MaxFileBytes >> 20)});
        } else {
            bytes = file.read(MaxFileBytes + 1);
            if (file.error() != QFileDevice::NoError) {
                bytes.clear();
                message = ArchiveException::MessageFor(ArchiveException::Cause::ReadFailed, FileName);
            } else if (bytes.size() > MaxFileBytes) {
                bytes.clear();
                message = UiTexts().Format(msg::AnimationTooLarge, {FileName, qint64(MaxFileBytes >> 20)});
            }
        }
    }
    FlashDecode decoded;
    try {
        decoded = DecodeAnswering(bytes, KeptSize());
    } catch (const OpenCancelled&) {
        // The frames and bytes held stay as they were.
        if (cancelled)
            *cancelled = true;
        return {};
    }
    gifBytes_ = std::move(bytes);
    loadNote_.clear();
    declined_ = QSize(-1, -1);
    TakeFrames(decoded);
    if (!message.isEmpty())
        return message;
    if (gifBytes_.isEmpty())
        return {};
    if (!decoded.IsGif)
        return UiTexts().Text(NotGifSlot);
    if (decoded.Pictures->TooLarge)
        return decoded.Error;
    if (!decoded.Error.isEmpty())
        return QStringLiteral("%1: %2").arg(FileName, decoded.Error);
    return {};
}

void CFlashCrol::SetGifBytes(QByteArray bytes)
{
    gifBytes_ = std::move(bytes);
    declined_ = QSize(-1, -1);
    const FlashDecode decoded = Decode();
    TakeFrames(decoded);
    loadNote_.clear();
    // Bytes that are no GIF load without a word.
    if (decoded.IsGif && !decoded.Error.isEmpty())
        loadNote_ = decoded.Pictures->TooLarge ? decoded.Error : QStringLiteral("%1: %2").arg(FileName, decoded.Error);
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
        FlashSetError(error, UiTexts().Format(msg::NoRoomForAnimation, {Name}));
        return false;
    }
    if (!inner.Drawable()) {
        FlashSetError(error,
                      UiTexts().Format(msg::AnimationNotDrawable, {Name, qint64(inner.Width), qint64(inner.Height)}));
        return false;
    }
    // Lines are padded to whole words with dark pixels: the picture is made that large.
    const bool columns = screen.LedType == BarLed;
    const int w = columns ? inner.Width : FlashRoundUp32(inner.Width);
    const int h = columns ? FlashRoundUp32(inner.Height) : inner.Height;
    const std::int64_t planeBytes = std::int64_t(w) * h / 8;
    std::shared_ptr<const FlashPictures> pictures;
    try {
        pictures = FramesNow();
    } catch (const OpenCancelled&) {
        if (OpeningProject())
            throw;
        FlashSetError(error, QStringLiteral("%1: %2").arg(Name, UiTexts().Text(628)));
        return false;
    }
    if (pictures->TooLarge) {
        FlashSetError(error, pictures->Error);
        return false;
    }
    const int n = pictures->Count();
    const std::int64_t frames = std::max(FlashUsedCount(n, FramesToUse), 1);
    if (frames * PlaneCount(screen.Color) * planeBytes > MaxCardBytes) {
        FlashSetError(error,
                      UiTexts().Format(msg::AnimationTooManyFrames, {Name, qint64(frames), inner.Width, inner.Height}));
        return false;
    }
    Bitmap picture(w, h, 0);
    if (picture.IsNull()) {
        FlashSetError(error, QString::fromLatin1("Out of system resources"));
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
        for (int i = 0; i < n; i += step) {
            FlashComposeFrame(picture, box, *pictures, i);
            if (pacer)
                pacer->Wait(CompileWaitMs);
            pack();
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
        ar.Write(gifBytes_.constData(), std::size_t(gifBytes_.size()));
        return;
    }
    std::int32_t length = 0;
    ar >> length;
    if (length < 0)
        ar.ThrowBadFormat();
    // Checked against what is left before anything is allocated.
    QByteArray bytes = ReadBytes(ar, length);
    // The frames take what the project being opened has left; a set another area
    // of it holds already is counted once.
    LoadContext* open = ar.Context();
    framesBudget_ = open ? open->Budget.Left() : -1;
    SetGifBytes(std::move(bytes));
    framesBudget_ = -1;
    if (open && open->Shares.FirstOf(pictures_.get()) && !open->Budget.Take(HeldBytes())) {
        auto refused = std::make_shared<FlashPictures>();
        refused->Source = gifBytes_;
        refused->Kept = KeptSize();
        refused->IsGif = true;
        refused->TooLarge = true;
        refused->Error = ProjectTooLargeMessage(What());
        pictures_ = std::move(refused);
        loadNote_ = pictures_->Error;
    }
}

} // namespace korva
