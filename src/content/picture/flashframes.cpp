#include "content/picture/flashframes.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include <QPainter>

#include "poster/gif/gifexception.h"
#include "poster/gif/gifframe.h"
#include "poster/gif/gifmath.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"
#include "platform/costbudget.h"
#include "texts/costtexts.h"

namespace korva {

namespace {

// Which source pixel unsmoothed drawing takes for each of `targetLength` pixels when
// `length` source pixels are drawn over them (one axis: the other scales on its own).
// Found by drawing a line of numbered pixels the very way, so what is kept and drawn
// is exactly what drawing the whole picture gives.
std::vector<int> Samples(int length, int targetLength, bool rows)
{
    std::vector<int> samples(std::size_t(std::max(targetLength, 0)), -1);
    if (length <= 0 || targetLength <= 0)
        return samples;
    if (length == targetLength) {
        for (int k = 0; k < length; ++k)
            samples[std::size_t(k)] = k;
        return samples;
    }
    QImage probe(rows ? 1 : length, rows ? length : 1, QImage::Format_ARGB32_Premultiplied);
    QImage out(rows ? 1 : targetLength, rows ? targetLength : 1, QImage::Format_ARGB32_Premultiplied);
    if (probe.isNull() || out.isNull())
        throw GIFException(gifmsg::OutOfResources);
    auto* numbers = reinterpret_cast<QRgb*>(probe.bits());
    for (int i = 0; i < length; ++i)
        numbers[i] = 0xFF000000u | QRgb(i);
    out.fill(Qt::transparent);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (!rows) {
            painter.drawImage(out.rect(), probe);
        } else {
            // A few lines at a time: a tall draw is shared out to the painter's own
            // threads, which the callers' threads cannot be seen to wait for.
            constexpr int lines = 4;
            for (int y = 0; y < targetLength; y += lines) {
                painter.setClipRect(0, y, 1, lines);
                painter.drawImage(out.rect(), probe);
            }
        }
    }
    const auto* got = reinterpret_cast<const QRgb*>(out.constBits());
    for (int k = 0; k < targetLength; ++k)
        if (qAlpha(got[k]) == 255)
            samples[std::size_t(k)] = int(got[k] & 0xFFFFFFu);
    return samples;
}

// The targets [first, end) whose samples fall in [from, from + length): the samples
// never go down, so they are one run.
std::pair<int, int> Covered(const std::vector<int>& samples, int from, int length)
{
    const auto lo = std::lower_bound(samples.begin(), samples.end(), from);
    const auto hi = std::lower_bound(lo, samples.end(), from + length);
    return {int(lo - samples.begin()), int(hi - samples.begin())};
}

// A frame of the animation is an image read whole: extensions the codec reads with no
// image behind them (after the last image, or before a stray zero) are none.
bool IsFlashImage(const TGifFrame& frame)
{
    return frame.Whole() && !frame.ExtensionsOnly();
}

// The frame's colours as drawn: opaque, its transparent index clear.
QVector<QRgb> ColoursOf(const TGifFrame& frame)
{
    QVector<QRgb> table(256);
    const QVector<QRgb> palette = frame.Palette();
    for (int i = 0; i < 256; ++i)
        table[i] = (i < palette.size() ? palette[i] : 0u) | 0xFF000000u;
    if (frame.Transparent()) {
        const int clear = frame.TransparentIndex();
        if (clear >= 0 && clear < 256)
            table[clear] = 0;
    }
    return table;
}

// The frame's indexes at the box pixels it covers, sampled through the whole
// screen's samples (`xs`, `ys`: box pixel to screen pixel).
void Sample(const TGifFrame& frame, const std::vector<int>& xs, const std::vector<int>& ys, FlashPicture& picture)
{
    const int w = frame.Width(), h = frame.Height();
    const auto [x0, x1] = Covered(xs, frame.Left(), w);
    const auto [y0, y1] = Covered(ys, frame.Top(), h);
    if (x1 <= x0 || y1 <= y0)
        return;
    picture.Kept = QRect(x0, y0, x1 - x0, y1 - y0);
    const int kw = x1 - x0;
    picture.Indexes.resize(std::size_t(kw) * std::size_t(y1 - y0));
    const std::uint8_t* data = frame.DataSize() >= std::int64_t(w) * h ? frame.Data() : nullptr;
    const bool straight = kw == w && xs[std::size_t(x0)] == frame.Left() && xs[std::size_t(x1 - 1)] == frame.Left() + w - 1;
    std::uint8_t* out = picture.Indexes.data();
    for (int y = y0; y < y1; ++y, out += kw) {
        if (!data) {
            std::memset(out, 0, std::size_t(kw));
            continue;
        }
        const std::uint8_t* in = data + std::int64_t(ys[std::size_t(y)] - frame.Top()) * w - frame.Left();
        if (straight) {
            std::memcpy(out, in + frame.Left(), std::size_t(kw));
            continue;
        }
        for (int x = x0; x < x1; ++x)
            out[x - x0] = in[xs[std::size_t(x)]];
    }
}

} // namespace

FlashDecode DecodeFlash(const QByteArray& bytes, std::int64_t pixelLimit)
{
    return DecodeFlash(bytes, QSize(), QString(), pixelLimit);
}

namespace {

// The file's logical screen, or where it is zero the extent of the frames read whole.
QSize GifScreenOf(const TGifPicture& gif)
{
    QSize full(gif.Width(), gif.Height());
    if (full.width() > 0 && full.height() > 0)
        return full;
    QRect extent;
    for (const auto& frame : gif.Images())
        if (IsFlashImage(*frame))
            extent |= QRect(0, 0, frame->Left() + frame->Width(), frame->Top() + frame->Height());
    if (full.width() <= 0)
        full.setWidth(extent.width());
    if (full.height() <= 0)
        full.setHeight(extent.height());
    return full;
}

// One decode: each frame kept as soon as it is read, against the pixel, time and
// kept-bytes limits; a stop keeps the frames read whole before it.
class FlashDecoder {
public:
    FlashDecoder(const QByteArray& bytes, QSize kept, std::int64_t pixelLimit, std::int64_t keptLimit,
                 FlashDecodeWatch* watch)
        : bytes_(bytes), kept_(kept), pixelLimit_(pixelLimit), alone_(keptLimit), watch_(watch),
          timeLimitMs_(watch ? watch->TimeLimitMs : FlashDecodeLimitMs), start_(Clock::now())
    {
    }

    FlashDecode Run(const QString& what);

private:
    using Clock = std::chrono::steady_clock;
    struct TooLarge {};
    struct Cancelled {};

    void Take(std::int64_t n)
    {
        if (!alone_.Take(n))
            throw TooLarge{};
    }
    // Asked to stop, or out of time: inside a frame as well as between frames.
    void Check()
    {
        if (watch_ && watch_->Cancel.load(std::memory_order_relaxed))
            throw Cancelled{};
        if (std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count() >= timeLimitMs_) {
            timedOut_ = true;
            throw GIFException(gifmsg::ImageTooLarge);
        }
    }
    void SetScreen(QSize s)
    {
        screen_ = s;
        if (kept_.isValid() && !kept_.isEmpty()) {
            xs_ = Samples(screen_.width(), kept_.width(), false);
            ys_ = Samples(screen_.height(), kept_.height(), true);
        }
    }
    void NoteCut(const TGifFrame& frame);
    void Keep(TGifFrame& frame);
    void OnFrame(TGifFrame& frame);
    void Load();
    QSize FullScreen() const;

    const QByteArray& bytes_;
    const QSize kept_;
    const std::int64_t pixelLimit_;
    // What is kept counts against what the project has left (bytes, 4 a pixel).
    CostBudget alone_;
    FlashDecodeWatch* watch_;
    const int timeLimitMs_;
    const Clock::time_point start_;
    TGifPicture gif_;
    std::shared_ptr<FlashPictures> pictures_ = std::make_shared<FlashPictures>();
    std::vector<std::pair<const void*, QString>> warnings_;
    std::int64_t decoded_ = 0;
    QString cut_; // the codec's word on the first frame that was not read whole
    QString error_;
    QSize screen_;
    std::vector<int> xs_, ys_; // box pixel to screen pixel
    QVector<QRgb> lastColours_;
    bool deferred_ = false;
    bool timedOut_ = false;
    bool outOfMemory_ = false;
};

void FlashDecoder::NoteCut(const TGifFrame& frame)
{
    if (!cut_.isEmpty())
        return;
    for (const auto& [sender, message] : warnings_)
        if (sender == &frame) {
            cut_ = message;
            return;
        }
    cut_ = QString::fromLatin1(gifmsg::PrematureEnd);
}

// Keeps the frame (images read whole only) at its own size or sampled for the kept box.
void FlashDecoder::Keep(TGifFrame& frame)
{
    if (frame.ExtensionsOnly())
        return;
    if (!frame.Whole()) {
        NoteCut(frame);
        return;
    }
    FlashPicture picture;
    picture.Place = frame.BoundsRect();
    const bool sized = frame.Width() > 0 && frame.Height() > 0;
    if (!kept_.isValid()) {
        if (sized) {
            std::vector<int> ownX(std::size_t(frame.Width())), ownY(std::size_t(frame.Height()));
            for (std::size_t i = 0; i < ownX.size(); ++i)
                ownX[i] = int(i) + frame.Left();
            for (std::size_t i = 0; i < ownY.size(); ++i)
                ownY[i] = int(i) + frame.Top();
            Take(std::int64_t(frame.Width()) * frame.Height());
            Sample(frame, ownX, ownY, picture);
            picture.Kept = picture.Place;
        }
    } else if (!kept_.isEmpty() && sized) {
        const auto [x0, x1] = Covered(xs_, frame.Left(), frame.Width());
        const auto [y0, y1] = Covered(ys_, frame.Top(), frame.Height());
        if (x1 > x0 && y1 > y0) {
            Take(std::int64_t(x1 - x0) * (y1 - y0));
            Sample(frame, xs_, ys_, picture);
        }
    }
    if (!picture.Indexes.empty()) {
        picture.Colours = ColoursOf(frame);
        // One table for the frames that have the same.
        if (picture.Colours == lastColours_)
            picture.Colours = lastColours_;
        else
            Take(std::int64_t(picture.Colours.size()) * std::int64_t(sizeof(QRgb)));
        lastColours_ = picture.Colours;
        const int clear = frame.Transparent() ? frame.TransparentIndex() : -1;
        picture.Opaque = clear < 0 || !std::memchr(picture.Indexes.data(), clear, picture.Indexes.size());
    }
    pictures_->Frames.push_back(std::move(picture));
}

void FlashDecoder::OnFrame(TGifFrame& frame)
{
    Check();
    decoded_ += std::int64_t(frame.Width()) * frame.Height();
    if (decoded_ > pixelLimit_)
        throw GIFException(gifmsg::ImageTooLarge);
    // Without a logical screen the frames' extent stands in: known at the end only.
    if (gif_.Width() <= 0 || gif_.Height() <= 0) {
        deferred_ = true;
        return;
    }
    if (!screen_.isValid())
        SetScreen(QSize(gif_.Width(), gif_.Height()));
    Keep(frame);
    frame.DropPixels();
    warnings_.clear();
}

QSize FlashDecoder::FullScreen() const
{
    return GifScreenOf(gif_);
}

void FlashDecoder::Load()
{
    TGIFMemoryStream stream(bytes_);
    gif_.OnLoadStep = [this] { Check(); };
    gif_.OnFrameLoaded = [this, &stream](TGifFrame& frame) {
        OnFrame(frame);
        if (watch_ && !bytes_.isEmpty())
            watch_->Percent.store(int(stream.Position() * 100 / bytes_.size()), std::memory_order_relaxed);
    };
    try {
        gif_.LoadFromStream(stream);
    } catch (const GIFException& e) {
        error_ = e.Message();
    } catch (const std::bad_alloc&) {
        error_ = QString::fromLatin1(gifmsg::OutOfResources);
        outOfMemory_ = true;
    }
    // A load that stopped keeps the frames it read whole.
    pictures_->Screen = FullScreen();
    if (!deferred_)
        return;
    try {
        SetScreen(pictures_->Screen);
        for (const auto& frame : gif_.Images()) {
            if (watch_ && watch_->Cancel.load(std::memory_order_relaxed))
                throw Cancelled{};
            Keep(*frame);
            frame->DropPixels();
        }
    } catch (const GIFException& e) {
        if (error_.isEmpty())
            error_ = e.Message();
    } catch (const std::bad_alloc&) {
        if (error_.isEmpty())
            error_ = QString::fromLatin1(gifmsg::OutOfResources);
        outOfMemory_ = true;
    }
}

FlashDecode FlashDecoder::Run(const QString& what)
{
    pictures_->Source = bytes_;
    pictures_->Kept = kept_;
    pictures_->IsGif = bytes_.startsWith("GIF");
    FlashDecode result;
    result.IsGif = pictures_->IsGif;
    if (!result.IsGif) {
        result.Pictures = std::move(pictures_);
        return result;
    }
    // The web palette is for palette displays; the card gets the file's own colours.
    gif_.SetDrawFlags(std::uint16_t(gif_.DrawFlags() & ~(goDither | goAutoDither)));
    // Frames give their pixels back once kept, so this bounds one frame at a time.
    gif_.SetLoadPixelLimit(std::min(pixelLimit_, FlashFramePixels));
    gif_.OnCodecWarning = [this](const void* sender, TGIFSeverity, const QString& message) {
        if (warnings_.size() < 64)
            warnings_.emplace_back(sender, message);
    };
    try {
        Load();
    } catch (const TooLarge&) {
        pictures_->Frames.clear();
        pictures_->TooLarge = true;
        error_ = ProjectTooLargeMessage(what);
    } catch (const Cancelled&) {
        pictures_->Frames.clear();
        pictures_->Cancelled = true;
    }
    if (!cut_.isEmpty() && !pictures_->TooLarge && !pictures_->Cancelled)
        error_ = cut_;
    pictures_->Damage = gif_.Damage();
    pictures_->TimedOut = timedOut_ && !pictures_->Cancelled;
    pictures_->Short = (timedOut_ || outOfMemory_) && !pictures_->Cancelled && !pictures_->TooLarge;
    pictures_->Error = error_;
    result.Error = error_;
    result.Pictures = std::move(pictures_);
    return result;
}

} // namespace

FlashDecode DecodeFlash(const QByteArray& bytes, QSize kept, const QString& what, std::int64_t pixelLimit,
                        std::int64_t keptLimit, FlashDecodeWatch* watch)
{
    return FlashDecoder(bytes, kept, pixelLimit, keptLimit, watch).Run(what);
}

namespace {

std::uint64_t ColoursKey(const TGifFrame& frame)
{
    const QVector<QRgb> table = ColoursOf(frame);
    return std::uint64_t(qHashBits(table.constData(), std::size_t(table.size()) * sizeof(QRgb), 0x4b6f7276)) | 1u;
}

} // namespace

FlashScan ScanFlash(const QByteArray& bytes, std::int64_t pixelLimit)
{
    // The decode's own reader and limits, its codes followed and no pixel kept: the
    // frames it finds are those the decode reads whole.
    FlashScan scan;
    scan.IsGif = bytes.startsWith("GIF");
    if (!scan.IsGif)
        return scan;
    TGifPicture gif;
    gif.SetStructureOnly(true);
    gif.SetLoadPixelLimit(std::min(pixelLimit, FlashFramePixels));
    std::int64_t decoded = 0;
    bool deferred = false;
    auto note = [&](const TGifFrame& frame) {
        if (IsFlashImage(frame))
            scan.Frames.push_back({frame.BoundsRect(), ColoursKey(frame)});
    };
    gif.OnFrameLoaded = [&](TGifFrame& frame) {
        const std::int64_t pixels = std::int64_t(frame.Width()) * frame.Height();
        decoded += pixels;
        if (decoded > pixelLimit)
            throw GIFException(gifmsg::ImageTooLarge);
        if (gif.Width() <= 0 || gif.Height() <= 0) {
            deferred = true;
            return;
        }
        if (!scan.Sampled.isValid())
            scan.Sampled = QSize(gif.Width(), gif.Height());
        note(frame);
        // The decode gives each frame's pixels back once it has kept them.
        gif.ReleaseLoadPixels(pixels);
    };
    TGIFMemoryStream stream(bytes);
    try {
        gif.LoadFromStream(stream);
    } catch (const GIFException&) {
    } catch (const std::bad_alloc&) {
    }
    const QSize full = GifScreenOf(gif);
    scan.Screen = full;
    if (deferred) {
        scan.Sampled = full;
        for (const auto& frame : gif.Images())
            note(*frame);
    }
    return scan;
}

std::int64_t FlashKeptBytes(const FlashScan& scan, QSize kept)
{
    if (!kept.isValid() || kept.isEmpty() || scan.Frames.empty())
        return 0;
    std::vector<int> xs, ys;
    try {
        xs = Samples(scan.Sampled.width(), kept.width(), false);
        ys = Samples(scan.Sampled.height(), kept.height(), true);
    } catch (...) {
        // No memory to find out: taken as more than any project may hold.
        return INT64_MAX;
    }
    std::int64_t bytes = 0;
    std::uint64_t last = 0;
    for (const FlashScan::Frame& frame : scan.Frames) {
        const QRect& place = frame.Place;
        if (place.width() <= 0 || place.height() <= 0)
            continue;
        const auto [x0, x1] = Covered(xs, place.left(), place.width());
        const auto [y0, y1] = Covered(ys, place.top(), place.height());
        if (x1 <= x0 || y1 <= y0)
            continue;
        bytes += std::int64_t(x1 - x0) * (y1 - y0);
        // One table for the frames that have the same, as the decode keeps them.
        if (frame.Colours != last)
            bytes += 256 * std::int64_t(sizeof(QRgb));
        last = frame.Colours;
    }
    return bytes;
}

std::int64_t FlashPictures::HeldBytes() const
{
    std::int64_t n = 0;
    const QRgb* last = nullptr;
    for (const FlashPicture& frame : Frames) {
        n += std::int64_t(frame.Indexes.size());
        if (!frame.Colours.isEmpty() && frame.Colours.constData() != last) {
            n += std::int64_t(frame.Colours.size()) * std::int64_t(sizeof(QRgb));
            last = frame.Colours.constData();
        }
    }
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

std::size_t KeyOf(const QByteArray& bytes, QSize kept)
{
    return qHashMulti(0, bytes, kept.width(), kept.height());
}

std::shared_ptr<const FlashPictures> Held(FlashCache& cache, std::size_t key, const QByteArray& bytes, QSize kept)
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
            return alive;
        ++at;
    }
    return nullptr;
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

std::shared_ptr<const FlashPictures> SharedFlashHeld(const QByteArray& bytes, QSize kept)
{
    return Held(TheCache(), KeyOf(bytes, kept), bytes, kept);
}

FlashDecode SharedFlash(const QByteArray& bytes, QSize kept, const QString& what, std::int64_t keptLimit,
                        FlashDecodeWatch* watch)
{
    FlashCache& cache = TheCache();
    const std::size_t key = KeyOf(bytes, kept);
    if (auto alive = Held(cache, key, bytes, kept))
        return DecodeOf(std::move(alive));
    FlashDecode decoded = DecodeFlash(bytes, kept, what, FlashPixelLimit, keptLimit, watch);
    // A refusal depends on what else is open, a cancel on the user, a decode cut
    // short on this machine's time and memory: asked again, it is decided again.
    if (decoded.Pictures->TooLarge || decoded.Pictures->Cancelled || decoded.Pictures->Short)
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

void FlashComposeFrame(Bitmap& canvas, const QRect& box, const FlashPictures& pictures, int index)
{
    if (index < 0 || index >= pictures.Count() || canvas.IsNull() || box.isEmpty())
        return;
    const FlashPicture& frame = pictures.Frames[std::size_t(index)];
    if (frame.Indexes.empty() || frame.Colours.size() < 256)
        return;
    // The grid the indexes lie on: the kept box, or the logical screen.
    const QSize grid = pictures.Kept.isValid() ? pictures.Kept : pictures.Screen;
    if (grid.isEmpty())
        return;
    QImage& image = canvas.Image();
    const QRect drawn = box & image.rect();
    if (drawn.isEmpty())
        return;
    const std::vector<int> xs = Samples(grid.width(), box.width(), false);
    const std::vector<int> ys = Samples(grid.height(), box.height(), true);
    const QRect& k = frame.Kept;
    auto [x0, x1] = Covered(xs, k.left(), k.width());
    auto [y0, y1] = Covered(ys, k.top(), k.height());
    x0 = std::max(x0, drawn.left() - box.left());
    x1 = std::min(x1, drawn.right() + 1 - box.left());
    y0 = std::max(y0, drawn.top() - box.top());
    y1 = std::min(y1, drawn.bottom() + 1 - box.top());
    if (x1 <= x0 || y1 <= y0)
        return;
    const QRgb* colours = frame.Colours.constData();
    const int kw = k.width();
    const bool straight = grid == box.size();
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = frame.Indexes.data() + std::size_t(ys[std::size_t(y)] - k.top()) * std::size_t(kw);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(box.top() + y)) + box.left();
        if (straight) {
            const std::uint8_t* in = row + (x0 - k.left());
            if (frame.Opaque) {
                for (int x = x0; x < x1; ++x)
                    line[x] = colours[*in++];
            } else {
                for (int x = x0; x < x1; ++x) {
                    const QRgb c = colours[*in++];
                    if (c)
                        line[x] = c;
                }
            }
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            const QRgb c = colours[row[xs[std::size_t(x)] - k.left()]];
            if (frame.Opaque || c)
                line[x] = c;
        }
    }
}

} // namespace korva
