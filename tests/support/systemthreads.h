#pragma once

#include <cstdint>

// The system's thread starts of the whole test program, Qt's own included, refused on
// demand as the system refuses them (an address space or a thread limit reached):
// a program that lists systemthreads.cpp has every pthread_create go through it.
namespace korva::test {

// From now on the next `count` starts are refused (`count` < 0: every one, until
// this is called again; 0: none); the counts below start again.
void RefuseSystemThreads(std::int64_t count);
// Only the `nth` start from now on (1: the next one) is refused.
void RefuseNthSystemThread(std::int64_t nth);
// Starts asked for, and refused, since the last of the two above.
std::int64_t SystemThreadsAsked();
std::int64_t SystemThreadsRefused();

// Every start refused for the scope's life.
struct NoSystemThreads {
    NoSystemThreads() { RefuseSystemThreads(-1); }
    ~NoSystemThreads() { RefuseSystemThreads(0); }
    NoSystemThreads(const NoSystemThreads&) = delete;
    NoSystemThreads& operator=(const NoSystemThreads&) = delete;
};

} // namespace korva::test
