#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QString>

namespace korva {

// Reads a file ahead of its reader on a thread of its own, so that the reader's own
// reads find their bytes in the system's cache: a busy disk then holds that thread,
// not the reader's (the window's, in an open). It keeps a stretch ahead of where the
// reader says it is, and goes no further. Its thread reads through a descriptor of
// its own. Once this is gone the thread ends after the read it is in, unwaited: the
// reader never waits on the disk for it. The program's end waits for every such
// thread still running (EndReadAheads, run at exit), so none outlives the statics.
class ReadAhead {
public:
    static constexpr qint64 Ahead = qint64(8) << 20;

    // Throws std::system_error when no descriptor or thread can be had, or once the
    // program's end has begun. `name` is what the work is called at its start.
    ReadAhead(int fd, qint64 size, const QString& name);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The reader is at `at`: the stretch from there is read next.
    void Follow(qint64 at);
    // True once everything before `end` has been read ahead (or the thread has stopped:
    // an error or the file's end, where the reader finds out for itself), waiting up to
    // ms milliseconds for it.
    bool Ready(qint64 end, int ms);

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The program's end: stops every read ahead still running and waits until each has
// ended (each after the read it is in); none starts after. Run at exit once one has
// started.
void EndReadAheads();
// Told when the end begins to wait for the threads (a test opens its gate then).
inline std::function<void()> ReadAheadsEndWatch;

} // namespace korva
