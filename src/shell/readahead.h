#pragma once

#include <cstdint>
#include <memory>

#include <QString>

namespace korva {

// Reads a file ahead of its reader on a thread of its own, so that the reader's own
// reads find their bytes in the system's cache: a busy disk then holds that thread,
// not the reader's (the window's, in an open). It keeps a stretch ahead of where the
// reader says it is, and goes no further. Its thread reads through a descriptor of
// its own and is never waited for: once this is gone it ends after the read it is in.
class ReadAhead {
public:
    static constexpr qint64 Ahead = qint64(8) << 20;

    // Throws std::system_error when no descriptor or thread can be had. `name` is what
    // the work is called at its start.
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

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace korva
