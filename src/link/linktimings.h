#pragma once

#include <chrono>

namespace korva {

// The time the link's long waits are measured in; tests put a virtual clock here.
class LinkClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~LinkClock() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepUntil(TimePoint time) = 0;
};

// The machine's steady clock; may be used from any thread.
LinkClock& SteadyLinkClock();

// The waits of the card link. The card needs them (the erase takes its 12 s, every
// flash write its pause), so the program keeps them as they are; tests shorten them.
struct LinkTimings {
    using us = std::chrono::microseconds;
    static constexpr us ms(long long n) { return us(n * 1000); }

    int EraseSteps = 100;                 // the erase is given EraseSteps x EraseStep
    us EraseStep = ms(120);
    us UdpBlockPause = ms(10);            // after each block datagram
    us UdpDataReceiveTimeout = ms(3);     // the data transfer's socket
    us UdpReceiveTimeout = ms(2);         // every other command's socket
    us UdpSendTimeout = ms(2);
    // The receive time-outs above are how long a card takes to answer; a busy PC may
    // read the answer much later. An answer is waited for until it comes or this
    // much time has passed, never shorter than the time-out itself.
    us UdpAnswerBound = ms(1000);
    us SerialViewCheckWait = ms(100);     // the view's answer check: wait, read, repeat
    us SerialDialogCheckWait = ms(90);    // the dialogs' answer check
    int SerialCheckRepeats = 11;
    us SerialAddressQueryWait = ms(500);
    us SerialBlockPause = ms(100);        // after each block, before its check
    us SerialOpenPause = ms(1000);        // between the probe and opening the found port
    us SerialWriteTimeout = ms(50);
    us UDiskSearchStep = ms(50);          // x25 while the drive search is shown
    LinkClock* Clock = nullptr;           // the erase wait's time; the steady clock when unset

    // How long one answer is waited for on a socket with the given receive time-out.
    us UdpAnswerWait(us receiveTimeout) const
    {
        return receiveTimeout > UdpAnswerBound ? receiveTimeout : UdpAnswerBound;
    }
};

// Sleeps on the calling thread; nothing for zero or less.
void LinkSleep(std::chrono::microseconds time);

} // namespace korva
