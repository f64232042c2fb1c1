#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QList>
#include <QString>

#include "link/cardprotocol.h"
#include "link/linktimings.h"
#include "link/netaddress.h"
#include "link/uimailbox.h"

namespace korva {

// The search's progress bar over a range of hosts: hosts that make one percent each
// on long ranges, an even share of the hundred on short ones.
class SearchProgress {
public:
    SearchProgress(int first, int last);
    // The position after the step for `host`, kept within 0-100.
    int Advance(int host);
    int Position() const { return position_; }

private:
    int span_;
    int interval_ = 1;
    int position_ = 0;
};

// The card search of the network dialog: asks every host of a range of one network
// for its addresses on a worker thread. Answers are taken only from the hosts asked,
// and a card counts only when all three of its addresses are dotted IPv4 texts. Each
// host gets the card's answer time before the next is asked; an answer that comes
// later (a busy PC) is still taken up to the answer bound, and the cards are
// reported in host order all the same. The
// worker touches nothing of the caller's: it reports by calls that run on the thread
// that made the search (the UI thread). One search at a time.
class CardSearch {
public:
    struct Range {
        QString prefix; // the network part with its trailing dot, "192.168.1."
        int first = 1;  // host numbers, kept within 0-255
        int last = 255;
    };
    // NoThread: the system gave no thread for it; nothing runs, and a later Begin can.
    enum class Start { Started, StartedWithoutSocket, AlreadyRunning, NoThread };

    CardSearch();
    // Stops and joins a running search.
    ~CardSearch();
    CardSearch(const CardSearch&) = delete;
    CardSearch& operator=(const CardSearch&) = delete;

    void SetTimings(const LinkTimings& timings, const NetDialogTimings& pauses);
    void SetCardPort(std::uint16_t port) { cardPort_ = port; }

    // Reports, on the thread that made the search.
    std::function<void(int position, const QString& text)> OnStatus;
    std::function<void(const NETPRO& card)> OnFound;
    // After the last host, before the closing pause: the cards found, in order.
    std::function<void(const QList<NETPRO>& found)> OnSearched;
    // The search has ended and the next one may start.
    std::function<void()> OnEnded;

    // StartedWithoutSocket: the system gave no socket; the search runs and finds
    // nothing (the caller tells the user).
    Start Begin(const Range& range);
    // Clears the searching flag: the loop ends before the next host.
    void Stop() { searching_ = false; }
    // Stops, cuts the closing pause short and waits for the worker; reports not yet
    // delivered are dropped.
    void StopAndJoin();
    bool IsRunning() const { return running_; }

private:
    struct Job {
        std::uint64_t run;
        Range range;
        std::uint16_t cardPort;
        std::chrono::microseconds window; // the card's time to answer
        std::chrono::microseconds bound;  // how late an answer still counts
        std::chrono::microseconds endPause;
    };
    void Run(Job job, std::unique_ptr<class UdpSocket> socket);
    void Post(std::uint64_t run, std::function<void()> call);
    void Join();

    LinkTimings timings_;
    NetDialogTimings pauses_;
    std::uint16_t cardPort_ = CardUdpPort;
    UiMailbox mailbox_; // reports go to the thread that made the search

    // UI thread only.
    std::uint64_t run_ = 0;
    bool running_ = false;

    std::thread worker_;
    std::atomic<bool> searching_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool abort_ = false; // guarded by mutex_
};

} // namespace korva
