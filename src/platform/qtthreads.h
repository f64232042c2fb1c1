#pragma once

#include <cstdint>

namespace korva {

// Qt fills large spans, converts and smoothly scales large images by cutting the work
// into parts that its global thread pool runs while the caller waits for every part.
// A pool thread the system will not start (address space short, a thread limit) never
// runs its part: the caller, the window's thread among them, waits for good, and the
// pool counts that thread as busy from then on. So the pool's threads are made once,
// at the program's start, and kept for its life, and the pool never needs another:
// no drawing then waits on a thread that may never start.
//
// False when not every one could be made: a thread the pool counts as busy but never
// ran would also hold the application's end, which waits for the pool, so the program
// cannot go on (EndCannotStart, startlimits.h).
bool KeepDrawingThreads();
// How many the pool keeps (0 before KeepDrawingThreads).
int DrawingThreadsKept();
// A stack of this size is enough for Qt's parts (their buffers are a few kilobytes);
// the default would take megabytes of address space a thread.
inline constexpr int DrawingThreadStackBytes = 512 * 1024;

// Qt's D-Bus connection (the screen reader's bridge uses it) starts its thread on
// first use and at once waits for it to answer, for good where the system refused
// it. Started here, with nothing waiting on it, a refusal is only counted
// (QtThreadsRefused).
void StartBusThread();

// A program's start: the threads Qt would start on first use and then wait on (the
// pool's, the D-Bus connection's) are started now. False when the system refused any
// of Qt's threads since the watch began (the X connection's reader among them): the
// program cannot go on (EndCannotStart, startlimits.h).
bool StartQtThreads();

// Qt tells of a thread of its own it could not start (the X connection's reader, the
// pool's) only by a warning, and goes on as if it ran: from this call on, such
// warnings are counted (they still go where they went). Installed once; a program's
// main calls it before its application is made.
void WatchRefusedQtThreads();
// Qt's threads refused since the watch began.
std::int64_t QtThreadsRefused();

} // namespace korva
