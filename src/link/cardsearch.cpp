#include "link/cardsearch.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/udpsocket.h"
#include "platform/workthread.h"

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
    auto socket = std::make_unique<UdpSocket>();
    UdpSocket::Options options;
    options.sendTimeout = timings_.UdpSendTimeout;
    options.receiveTimeout = timings_.UdpReceiveTimeout;
    // No broadcast: a broadcast address in the range must not reach every card.
    options.broadcast = false;
    const bool created = socket->Create(options);
    Range clamped = range;
    clamped.first = ClampHost(range.first);
    clamped.last = ClampHost(range.last);
    {
        std::lock_guard lock(mutex_);
        abort_ = false;
    }
    searching_ = true;
    running_ = true;
    const Job job{++run_, clamped, cardPort_, timings_.UdpReceiveTimeout, timings_.UdpAnswerBound,
                  pauses_.SearchEndPause};
    mailbox_.Start();
    try {
        worker_ = StartWorkThread([this, job, s = std::move(socket)]() mutable { Run(job, std::move(s)); });
    } catch (const std::system_error&) {
        // No thread to be had: the search does not begin, and a later one can.
        StopAndJoin();
        return Start::NoThread;
    }
    return created ? Start::Started : Start::StartedWithoutSocket;
}

void CardSearch::Post(std::uint64_t run, std::function<void()> call)
{
    mailbox_.Post([this, run, call = std::move(call)] {
        if (run == run_)
            call();
    });
}

namespace {

using SearchClock = std::chrono::steady_clock;

// One host asked. Its answers are taken until it has given all three or its bound
// has passed, also while later hosts are asked.
struct AskedHost {
    std::uint32_t address = 0;
    SearchClock::time_point deadline;
    QList<QByteArray> answers;
    bool settled = false;
    std::optional<NETPRO> card;
};

// Longest single wait, so that a stop is noticed while late answers are awaited.
constexpr auto kStopCheck = std::chrono::milliseconds(20);

} // namespace

void CardSearch::Run(Job job, std::unique_ptr<UdpSocket> socket)
{
    const std::uint64_t run = job.run;
    const Range& range = job.range;
    static const QString searchingText = QStringLiteral("正在搜索控制卡...");
    SearchProgress progress(range.first, range.last);
    QList<NETPRO> found;
    const QByteArray query = AddressQueryFrame();

    // Cards are reported once every host before them is settled: the rows keep the
    // order of the hosts however late an answer comes.
    std::vector<AskedHost> asked;
    asked.reserve(std::size_t(std::max(0, range.last - range.first + 1)));
    std::size_t reported = 0;
    auto report = [&] {
        for (; reported < asked.size() && asked[reported].settled; ++reported) {
            if (const std::optional<NETPRO>& card = asked[reported].card) {
                found.append(*card);
                Post(run, [this, c = *card] {
                    if (OnFound)
                        OnFound(c);
                });
            }
        }
    };
    auto settleAll = [&] {
        for (AskedHost& host : asked)
            host.settled = true;
        report();
    };
    // Takes answers until `until`, or earlier once `waited` (or, without one, every
    // host) is settled, or the search is stopped. False when the socket failed.
    auto take = [&](SearchClock::time_point until, const AskedHost* waited) {
        UdpSocket::Datagram datagram;
        for (;;) {
            const auto now = SearchClock::now();
            for (AskedHost& host : asked)
                host.settled = host.settled || host.deadline <= now;
            report();
            const bool done = waited ? waited->settled : reported == asked.size();
            if (done || now >= until || !searching_)
                return true;
            const auto wait = std::min(std::chrono::duration_cast<std::chrono::microseconds>(until - now),
                                       std::chrono::duration_cast<std::chrono::microseconds>(kStopCheck));
            const UdpSocket::Received got = socket->ReceiveAny(UdpAnswerSize, wait, &datagram);
            if (got == UdpSocket::Received::Failed)
                return false;
            if (got != UdpSocket::Received::Datagram || datagram.port != job.cardPort)
                continue;
            // Only a host that is still waited for; an answer past its bound, or from
            // anyone else, is dropped.
            const auto host = std::find_if(asked.begin(), asked.end(), [&](const AskedHost& h) {
                return !h.settled && h.address == datagram.address;
            });
            if (host == asked.end())
                continue;
            const QByteArray answer = AnswerText(datagram.data);
            host->answers.append(answer);
            if (answer.isEmpty()) {
                host->settled = true; // an empty answer ends the host, as none would
            } else if (host->answers.size() == 3) {
                host->card = ParseAddressAnswers(host->answers[0], host->answers[1], host->answers[2]);
                host->settled = true;
            }
        }
    };

    socket->DropPending();
    bool socketWorks = true;
    for (int host = range.first; host <= range.last; ++host) {
        const int position = progress.Advance(host);
        Post(run, [this, position] {
            if (OnStatus)
                OnStatus(position, searchingText);
        });
        if (!searching_)
            break;
        const std::optional<std::uint32_t> address = UdpSocket::ParseAddress(range.prefix + QString::number(host));
        if (!address || !socketWorks || socket->SendTo(*address, job.cardPort, query) < 0)
            continue;
        const auto sent = SearchClock::now();
        asked.push_back({*address, sent + std::max(job.window, job.bound), {}, false, std::nullopt});
        // The card's own time to answer; later answers are still taken while the next
        // hosts are asked.
        socketWorks = take(sent + job.window, &asked.back());
    }
    // What is still awaited may come up to its bound, unless the search was stopped.
    if (socketWorks && searching_ && !asked.empty())
        take(asked.back().deadline, nullptr);
    settleAll();

    Post(run, [this] {
        if (OnStatus)
            OnStatus(100, QStringLiteral("搜索完成..."));
    });
    socket->Close();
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
