#pragma once

#include <cstdint>

#include <QString>

namespace korva {

// Under an address-space limit (ulimit -v) what a thread reserves counts as if it
// were used: the C library gives each thread that allocates a memory pool of its
// own, 64 MiB of the address space each, and each thread's stack takes the system's
// default (8 MiB). A dozen idle threads then took what the window needed to be drawn.
// There, the threads share the program's one pool and their stacks are 2 MiB (a
// thread's work here takes a small part of that). Called first in a program's main,
// before any thread is started; without a limit nothing changes.
void FitThreadsToAddressLimit();

// The stack a thread started now takes.
std::int64_t ThreadStackBytes();
// Whether the address-space limit leaves `bytes` beyond what the process holds (no
// limit: true). A start that would leave the window system's libraries nothing (they
// wait for good or crash where a small allocation fails) is refused by it.
bool AddressSpaceLeft(std::int64_t bytes);

// A start that cannot go on: "<program>: <word>" on the standard error.
void SayCannotStart(const QString& program, const QString& word) noexcept;
// The same, and the process ends at once with exit code 1, its application not
// destroyed: for a start whose end would wait for good (a drawing thread never run).
[[noreturn]] void EndCannotStart(const QString& program, const QString& word) noexcept;

} // namespace korva
