#include "preview/previewengine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include "content/areakind.h"
#include "shell/projectmodel.h"
#include "effects/previewplayer.h"
#include "effects/effectclock.h"
#include "effects/effectrandom.h"
#include "effects/pageanimator.h"
#include "effects/previewframestore.h"
#include "platform/painter.h"
#include "content/border/framemanagecrol.h"
#include "shell/framepicture.h"

namespace korva {

namespace {

using SteadyTime = std::chrono::steady_clock;

class TimerTicker : public PreviewTicker {
public:
    void Start(int intervalMs, std::function<void()> tick) override
    {
        if (!timer_)
            timer_ = std::make_unique<QTimer>();
        timer_->disconnect();
        QObject::connect(timer_.get(), &QTimer::timeout, std::move(tick));
        timer_->start(intervalMs);
    }
    void Stop() override
    {
        if (timer_)
            timer_->stop();
    }

private:
    std::unique_ptr<QTimer> timer_;
};

// Presents reach the canvas as queued repaints. One repaint is in flight at a time
// and collects every rectangle presented until it runs, and repaints come at most
// at the display's pace: eight areas stepping every few milliseconds would
// otherwise keep the UI thread painting frames no screen shows. The store keeps
// the latest frame of every area, so a merged repaint loses no end state.
// After a repaint the request stays open for one interval and its timer paints
// what came meanwhile, so a running preview wakes the UI thread once per repaint
// rather than for a posted call and again for the timer.
struct CanvasLink {
    static constexpr std::chrono::milliseconds MinInterval{16};

    std::mutex Mutex;
    QObject* Target = nullptr;
    std::function<void(const QRect&)> Repaint;
    QRect Dirty;
    bool Whole = false;
    bool Pending = false; // presented since the last repaint
    bool Posted = false;  // a call or the timer will flush
    SteadyTime::time_point LastRepaint;

    static void Notify(const std::shared_ptr<CanvasLink>& link, const QRect& where)
    {
        std::lock_guard lock(link->Mutex);
        if (!link->Target)
            return;
        if (where.isNull())
            link->Whole = true;
        else
            link->Dirty |= where;
        link->Pending = true;
        if (link->Posted)
            return;
        link->Posted = true;
        QMetaObject::invokeMethod(link->Target, [link] { Flush(link, false); }, Qt::QueuedConnection);
    }

    static void Flush(const std::shared_ptr<CanvasLink>& link, bool timed)
    {
        std::function<void(const QRect&)> repaint;
        QRect where;
        {
            std::lock_guard lock(link->Mutex);
            if (!link->Target)
                return;
            if (!link->Pending) {
                link->Posted = false; // quiet for a whole interval: the next present posts
                return;
            }
            const SteadyTime::time_point now = SteadyTime::now();
            if (!timed && now - link->LastRepaint < MinInterval) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(MinInterval - (now - link->LastRepaint));
                QTimer::singleShot(wait, Qt::PreciseTimer, link->Target, [link] { Flush(link, true); });
                return;
            }
            link->LastRepaint = now;
            where = link->Whole ? QRect() : link->Dirty;
            link->Dirty = QRect();
            link->Whole = false;
            link->Pending = false;
            repaint = link->Repaint;
            QTimer::singleShot(MinInterval, Qt::PreciseTimer, link->Target, [link] { Flush(link, true); });
        }
        if (repaint)
            repaint(where);
    }
};

bool Mentions(const PreviewSlotItem& item, const CControlWindow* area)
{
    return std::any_of(item.begin(), item.end(), [area](const PreviewPlay& p) { return p.Area == area; });
}

int StepWait(std::int32_t borderSpeed)
{
    const std::int64_t ms = std::int64_t(borderSpeed) * 10;
    return int(std::clamp<std::int64_t>(ms, 0, std::numeric_limits<int>::max()));
}

} // namespace

std::unique_ptr<PreviewTicker> MakeTimerTicker()
{
    return std::make_unique<TimerTicker>();
}

struct PreviewEngine::Impl {
    struct Slot {
        std::condition_variable Wake;
        bool Awake = false;    // resumed: plays passes until PreviewRunning is found clear
        bool InPass = false;
        bool CutShort = false; // the clock was cancelled to end a pass early
        std::shared_ptr<const PreviewSlotItem> Published = std::make_shared<const PreviewSlotItem>();
        std::uint64_t PublishSerial = 0;
        std::shared_ptr<const PreviewSlotItem> Current; // what the running pass plays
        std::uint64_t Passes = 0;
        SteadyEffectClock Clock;
        CrtRandom Random; // the slot thread's own
        std::thread Thread;
    };

    explicit Impl(ProjectModel& v) : view(v), running(v.PreviewRunning) {}

    void Run(Slot& slot);
    void Play(const PreviewSlotItem& item, Slot& slot, const PreviewPlayer& player);
    void PlayBorder(const PreviewPlay& border, Slot& slot);
    void Publish(Slot& slot, std::shared_ptr<const PreviewSlotItem> item)
    {
        slot.Published = std::move(item);
        ++slot.PublishSerial;
        slot.Wake.notify_all();
    }

    ProjectModel& view;
    const std::atomic<bool>& running;
    PreviewFrameStore frames;
    std::unique_ptr<PreviewTicker> ticker;
    std::shared_ptr<CanvasLink> canvas;

    mutable std::mutex mutex;
    std::condition_variable idle; // a pass ended or a slot parked
    bool ending = false;
    bool started = false;
    std::array<Slot, SlotCount> players;
};

void PreviewEngine::Impl::Run(Slot& slot)
{
    PageAnimator animator(frames, slot.Clock, slot.Random, running);
    const PreviewPlayer player{&animator, &frames, &slot.Clock, &running};

    std::unique_lock lock(mutex);
    for (;;) {
        // Parked until the control wakes the slot.
        slot.Wake.wait(lock, [&] { return ending || slot.Awake; });
        if (ending)
            return;
        if (slot.CutShort) {
            slot.Clock.Reset();
            slot.CutShort = false;
        }
        // The entry is taken afresh for every pass.
        slot.Current = slot.Published;
        slot.InPass = true;
        ++slot.Passes;
        const std::shared_ptr<const PreviewSlotItem> item = slot.Current;
        lock.unlock();

        const SteadyTime::time_point begun = SteadyTime::now();
        const std::int64_t asked = slot.Clock.AskedMs();
        Play(*item, slot, player);
        // Judged by the waits the pass asked for, not by the time it took: on a busy
        // machine a pass that waited for nothing can still take long.
        const bool quick = slot.Clock.AskedMs() - asked < QuickPassMs;

        lock.lock();
        slot.Current.reset();
        slot.InPass = false;
        idle.notify_all();
        if (quick && !ending && running.load()) {
            // Nothing waited: rest until the next turn, a new entry or a stop.
            const std::uint64_t serial = slot.PublishSerial;
            slot.Wake.wait_until(lock, begun + std::chrono::milliseconds(TickMs), [&] {
                return ending || !running.load() || slot.PublishSerial != serial || slot.CutShort;
            });
        }
        if (!running.load()) {
            slot.Awake = false;
            idle.notify_all();
        }
    }
}

void PreviewEngine::Impl::Play(const PreviewSlotItem& item, Slot& slot, const PreviewPlayer& player)
{
    for (const PreviewPlay& play : item) {
        if (slot.Clock.Cancelled())
            return;
        if (play.Area) {
            const PreviewPlayerScope scope(player);
            try {
                play.Area->PlayPreview();
            } catch (...) {
                // A pass that fails plays nothing; the slot goes on with the next.
            }
        } else if (play.Steps) {
            PlayBorder(play, slot);
        }
    }
}

// One pass of a border: every step in order, each shown for the border's speed.
// The steps are drawn as the frame's four bands, so the areas inside stay visible.
void PreviewEngine::Impl::PlayBorder(const PreviewPlay& border, Slot& slot)
{
    const FrameSteps& steps = *border.Steps;
    const int w = steps.Width(), h = steps.Height(), b = steps.BorderWidth();
    if (w <= 0 || h <= 0 || b <= 0 || std::int64_t(w) * h > FrameSteps::MaxRenderPixels)
        return;
    struct Band {
        QRect Where; // inside the frame
        Bitmap Pixels;
    };
    std::vector<Band> bands;
    if (2 * b >= w || 2 * b >= h) {
        bands.push_back({QRect(0, 0, w, h), Bitmap(w, h, 0)}); // nothing inside
    } else {
        for (const QRect& part : {QRect(0, 0, w, b), QRect(0, h - b, w, b), QRect(0, b, b, h - 2 * b),
                                  QRect(w - b, b, b, h - 2 * b)})
            bands.push_back({part, Bitmap(part.width(), part.height(), 0)});
    }

    for (int i = 0; i < steps.Count(); ++i) {
        if (slot.Clock.Cancelled())
            return;
        for (Band& band : bands) {
            Painter dc(band.Pixels);
            steps.Draw(i, dc, -band.Where.x(), -band.Where.y());
            frames.Present(band.Pixels, band.Where.translated(border.Origin));
        }
        slot.Clock.Sleep(border.StepMs);
    }
}

PreviewEngine::PreviewEngine(ProjectModel& view) : impl_(std::make_unique<Impl>(view)) {}

PreviewEngine::~PreviewEngine()
{
    EndThreads();
    DisconnectCanvas();
}

void PreviewEngine::SetTicker(std::unique_ptr<PreviewTicker> ticker)
{
    if (impl_->ticker)
        impl_->ticker->Stop();
    impl_->ticker = std::move(ticker);
    turning_ = false;
}

bool PreviewEngine::StartThreads()
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->started)
        return true;
    impl_->started = true;
    bool all = true;
    for (Impl::Slot& slot : impl_->players) {
        try {
            slot.Thread = std::thread([this, &slot] { impl_->Run(slot); });
        } catch (const std::system_error&) {
            all = false; // that slot plays nothing
        }
    }
    return all;
}

bool PreviewEngine::ThreadsStarted() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->started;
}

void PreviewEngine::EndThreads()
{
    if (impl_->ticker)
        impl_->ticker->Stop();
    turning_ = false;
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->started)
            return;
        impl_->ending = true;
        for (Impl::Slot& slot : impl_->players) {
            slot.Clock.Cancel();
            slot.Wake.notify_all();
        }
    }
    for (Impl::Slot& slot : impl_->players)
        if (slot.Thread.joinable() && slot.Thread.get_id() != std::this_thread::get_id())
            slot.Thread.join();
    std::lock_guard lock(impl_->mutex);
    for (Impl::Slot& slot : impl_->players) {
        if (slot.Thread.joinable())
            slot.Thread.detach(); // only ever the calling player itself
        slot.Awake = false;
        slot.InPass = false;
        slot.CutShort = false;
        slot.Published = std::make_shared<const PreviewSlotItem>();
        ++slot.PublishSerial;
        slot.Clock.Reset();
    }
    impl_->ending = false;
    impl_->started = false;
}

void PreviewEngine::Resume()
{
    if (!impl_->ticker)
        impl_->ticker = MakeTimerTicker();
    impl_->ticker->Start(TickMs, [this] { Tick(); });
    turning_ = true;
}

void PreviewEngine::Suspend()
{
    if (impl_->ticker)
        impl_->ticker->Stop();
    turning_ = false;
    // Resting players see the cleared flag now rather than at the end of their rest.
    std::lock_guard lock(impl_->mutex);
    for (Impl::Slot& slot : impl_->players)
        slot.Wake.notify_all();
}

void PreviewEngine::Tick()
{
    ProjectModel& view = impl_->view;
    view.PreviewProgram = view.ProgramArray.SelectedIndex;
    if (!view.PreviewRunning.load())
        return;

    const int program = view.PreviewProgram;
    bool switched = false;
    if (program != view.LastPreviewProgram) {
        view.LastPreviewProgram = program;
        switched = true;
        // The last program's frames go; its areas may lie where the new one has none.
        impl_->frames.Clear();
        if (impl_->canvas)
            CanvasLink::Notify(impl_->canvas, QRect());
    }

    std::array<PreviewSlotItem, SlotCount> items;
    for (int k = 0; k < SlotCount; ++k)
        items[std::size_t(k)] = Resolve(program, k);
    int wake = 0;
    if (switched)
        if (const CLEDView* p = view.ProgramArray.At(program))
            wake = std::min<int>(int(p->WindowKeys.size()), SlotCount);

    std::lock_guard lock(impl_->mutex);
    for (int k = 0; k < SlotCount; ++k) {
        Impl::Slot& slot = impl_->players[std::size_t(k)];
        if (*slot.Published != items[std::size_t(k)])
            impl_->Publish(slot, std::make_shared<const PreviewSlotItem>(std::move(items[std::size_t(k)])));
        // Waking a slot that plays already changes nothing.
        if (k < wake && !slot.Awake) {
            slot.Awake = true;
            slot.Wake.notify_all();
        }
    }
}

void PreviewEngine::Join()
{
    std::unique_lock lock(impl_->mutex);
    for (Impl::Slot& slot : impl_->players) {
        impl_->Publish(slot, std::make_shared<const PreviewSlotItem>());
        if (slot.InPass) {
            slot.CutShort = true;
            slot.Clock.Cancel();
        }
    }
    impl_->idle.wait(lock, [&] {
        return std::none_of(impl_->players.begin(), impl_->players.end(), [](const Impl::Slot& s) { return s.InPass; });
    });
}

void PreviewEngine::ReleaseArea(const CControlWindow* area)
{
    if (!area)
        return;
    std::unique_lock lock(impl_->mutex);
    std::vector<std::pair<Impl::Slot*, std::uint64_t>> playing;
    for (Impl::Slot& slot : impl_->players) {
        if (Mentions(*slot.Published, area)) {
            PreviewSlotItem rest;
            for (const PreviewPlay& play : *slot.Published)
                if (play.Area != area)
                    rest.push_back(play);
            impl_->Publish(slot, std::make_shared<const PreviewSlotItem>(std::move(rest)));
        }
        if (slot.InPass && slot.Current && Mentions(*slot.Current, area)) {
            slot.CutShort = true;
            slot.Clock.Cancel();
            playing.emplace_back(&slot, slot.Passes);
        }
    }
    impl_->idle.wait(lock, [&] {
        return std::none_of(playing.begin(), playing.end(),
                            [](const auto& p) { return p.first->InPass && p.first->Passes == p.second; });
    });
}

PreviewFrameStore& PreviewEngine::Frames()
{
    return impl_->frames;
}

void PreviewEngine::ConnectCanvas(QObject* target, std::function<void(const QRect&)> repaint)
{
    DisconnectCanvas();
    auto link = std::make_shared<CanvasLink>();
    link->Target = target;
    link->Repaint = std::move(repaint);
    impl_->canvas = link;
    impl_->frames.SetFrameReady([link](const QRect& where) { CanvasLink::Notify(link, where); });
}

void PreviewEngine::DisconnectCanvas()
{
    impl_->frames.SetFrameReady(nullptr);
    if (!impl_->canvas)
        return;
    {
        // A player may still hold the old callback: it finds no target.
        std::lock_guard lock(impl_->canvas->Mutex);
        impl_->canvas->Target = nullptr;
        impl_->canvas->Repaint = nullptr;
    }
    impl_->canvas.reset();
}

PreviewSlotItem PreviewEngine::Resolve(int program, int slot) const
{
    const ProjectModel& view = impl_->view;
    const CLEDView* p = view.ProgramArray.At(program);
    if (!p || slot < 0 || slot >= p->WindowKeys.size())
        return {};
    const QString& name = p->WindowKeys[slot];

    PreviewSlotItem item;
    for (const AreaKind* kind : AreaKinds()) {
        if (!name.contains(QLatin1String(kind->word)))
            continue;
        for (const auto& object : view.AreaSlot(kind->slot).Array) {
            if (object->Key != name)
                continue;
            if (!(kind->flags & AreaKind::BorderItem)) {
                item.push_back({object.get(), nullptr, QPoint(), 0});
                continue;
            }
            const auto* border = dynamic_cast<const CFrameManageCrol*>(object.get());
            if (!border)
                continue;
            if (border->Level == 0) {
                const CLEDView* owner = view.FindProgram(border->OwnerKey);
                if (!owner)
                    owner = view.FindProgram(border->ProgramKey);
                if (owner)
                    item.push_back({nullptr, owner->CurrentFrameSteps(), owner->Origin, StepWait(owner->BorderSpeed)});
            } else if (border->Level == 1) {
                if (const CControlWindow* owner = view.FindArea(border->OwnerKey))
                    item.push_back(
                        {nullptr, owner->CurrentFrameSteps(), owner->ScreenPos, StepWait(owner->BorderSpeed)});
            }
        }
    }
    return item;
}

bool PreviewEngine::SlotAwake(int slot) const
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    std::lock_guard lock(impl_->mutex);
    return impl_->players[std::size_t(slot)].Awake;
}

bool PreviewEngine::SlotPlaying(int slot) const
{
    if (slot < 0 || slot >= SlotCount)
        return false;
    std::lock_guard lock(impl_->mutex);
    return impl_->players[std::size_t(slot)].InPass;
}

std::uint64_t PreviewEngine::SlotPasses(int slot) const
{
    if (slot < 0 || slot >= SlotCount)
        return 0;
    std::lock_guard lock(impl_->mutex);
    return impl_->players[std::size_t(slot)].Passes;
}

} // namespace korva
