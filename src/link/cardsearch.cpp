#include "link/cardsearch.h"

#include <algorithm>

#include "link/udplink.h"

namespace korva {

namespace {

int ClampHost(int host)
{
    return std::clamp(host, 0, 255);
}

} // namespace

SearchProgress::SearchProgress(int first, int last) : span_(last - first)
{
    if (span_ > 0)
        interval_ = span_ / 100 + (span_ % 100 > 20 ? 1 : 0);
}

int SearchProgress::Advance(int host)
{
    if (span_ > 100)
        position_ += host % interval_ == 0 ? 1 : 0;
    else if (span_ > 0)
        position_ += 100 / span_;
    else
        position_ = 100; // a single host is the whole range
    position_ = std::min(position_, 100);
    return position_;
}

CardSearch::CardSearch() = default;

CardSearch::~CardSearch()
{
    StopAndJoin();
}

void CardSearch::SetTimings(const LinkTimings& timings, const NetDialogTimings& pauses)
{
    timings_ = timings;
    pauses_ = pauses;
}

CardSearch::Start CardSearch::Begin(const Range& range)
{
    if (running_)
        return Start::AlreadyRunning;
    Join();
    auto link = std::make_unique<UdpLink>();
    // No broadcast: a broadcast address in the range must not reach every card.
    const bool socket = link->Create(timings_.UdpReceiveTimeout, timings_.UdpSendTimeout, false);
    Range clamped = range;
    clamped.first = ClampHost(range.first);
    clamped.last = ClampHost(range.last);
    {
        std::lock_guard lock(mutex_);
        abort_ = false;
    }
    searching_ = true;
    running_ = true;
    const Job job{++run_, clamped, cardPort_, pauses_.SearchEndPause};
    mailbox_.Start();
    worker_ = std::thread([this, job, l = std::move(link)]() mutable { Run(job, std::move(l)); });
    return socket ? Start::Started : Start::StartedWithoutSocket;
}

void CardSearch::Post(std::uint64_t run, std::function<void()> call)
{
    mailbox_.Post([this, run, call = std::move(call)] {
        if (run == run_)
            call();
    });
}

void CardSearch::Run(Job job, std::unique_ptr<UdpLink> link)
{
    const std::uint64_t run = job.run;
    const Range& range = job.range;
    static const QString searchingText = QStringLiteral("正在搜索控制卡...");
    SearchProgress progress(range.first, range.last);
    QList<_NETPRO> found;
    const QByteArray query = AddressQueryFrame();
    for (int host = range.first; host <= range.last; ++host) {
        const int position = progress.Advance(host);
        Post(run, [this, position] {
            if (OnStatus)
                OnStatus(position, searchingText);
        });
        if (!searching_)
            break;
        link->SetCard(range.prefix + QString::number(host), job.cardPort);
        if (link->Send(query) < 0)
            continue;
        const QByteArray ip = link->Receive();
        if (ip.isEmpty())
            continue;
        const QByteArray gw = link->Receive();
        const QByteArray dns = link->Receive();
        if (const std::optional<_NETPRO> card = ParseAddressAnswers(ip, gw, dns)) {
            found.append(*card);
            Post(run, [this, c = *card] {
                if (OnFound)
                    OnFound(c);
            });
        }
    }
    Post(run, [this] {
        if (OnStatus)
            OnStatus(100, QStringLiteral("搜索完成..."));
    });
    link->Close();
    Post(run, [this, found] {
        if (OnSearched)
            OnSearched(found);
    });
    {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, job.endPause, [this] { return abort_; });
    }
    searching_ = false;
    Post(run, [this] {
        running_ = false;
        mailbox_.Stop();
        if (OnStatus)
            OnStatus(0, QStringLiteral(" "));
        if (OnEnded)
            OnEnded();
    });
}

void CardSearch::Join()
{
    if (worker_.joinable())
        worker_.join();
}

void CardSearch::StopAndJoin()
{
    searching_ = false;
    {
        std::lock_guard lock(mutex_);
        abort_ = true;
    }
    wake_.notify_all();
    Join();
    // Whatever the worker posted belongs to a search that is over.
    mailbox_.Stop();
    mailbox_.Clear();
    ++run_;
    running_ = false;
}

} // namespace korva
