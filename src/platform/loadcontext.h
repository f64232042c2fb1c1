#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

#include <QByteArray>

namespace korva {

class CControlWindow;
class OpenProgressScope;

// What an open hands down to the readers of its records, through the archive they
// read from: where the open shows its progress, and the area whose stored pages are
// being read. An archive without one (a record read alone, a copy in memory) shows
// nothing, and its pages are drawn as they are read.
struct LoadContext {
    LoadContext() = default;
    LoadContext(const LoadContext&) = delete;
    LoadContext& operator=(const LoadContext&) = delete;

    OpenProgressScope* Progress = nullptr;
    // Told now and then as the archive reads on (every ReadTold bytes, or sooner once
    // ReadToldEvery has passed), within a record too: a record that is most of a file
    // (a large table, a long text) shows the open going on, however slowly it is read.
    std::function<void()> ReadOn;
    static constexpr qint64 ReadTold = qint64(256) << 10;
    static constexpr std::chrono::milliseconds ReadToldEvery{15};
    // Asked before the archive reads the file's bytes from `at` on (n of them, or a
    // little more: the file's own buffer reads ahead of the archive): returns once they
    // can be read without waiting on the disk (none set: read at once).
    std::function<void(qint64 at, qint64 n)> AwaitBytes;
    // Stored pages may not be larger than this area (none: any size up to the limit).
    const CControlWindow* PageOwner = nullptr;

    // Stored images the records' reader passes over (all but those below a memory
    // page), read from the file once the records are read, by other work than the
    // window's: each fills its cell, then what waits for them runs.
    struct PassedBytes {
        QByteArray Bytes;
        std::shared_ptr<const void> Owner; // what keeps Bytes' memory (a mapping)
    };
    struct Passed {
        qint64 Offset = 0;
        qint64 Size = 0;
        int PageWidth = 0; // the page the image is of
        int PageHeight = 0;
        std::shared_ptr<PassedBytes> Cell;
    };
    // Only an open that reads them afterwards (ReadPassedImages) lets them be passed.
    bool PassLargeImages = false;
    std::vector<Passed> PassedImages;
    std::vector<std::function<void()>> AfterPassedRead;

    // The file the open reads, as it stood before its first byte was read (none: not
    // a file). What is read after the records comes from it only while it still
    // stands so.
    struct FileStamp {
        qint64 Size = 0;
        timespec Modified{};
        timespec Changed{};
        bool operator==(const FileStamp& o) const
        {
            return Size == o.Size && Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec &&
                   Changed.tv_sec == o.Changed.tv_sec && Changed.tv_nsec == o.Changed.tv_nsec;
        }
    };
    std::optional<FileStamp> Opened;

    static std::optional<FileStamp> StampOf(int fd)
    {
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0)
            return std::nullopt;
        return FileStamp{qint64(st.st_size), st.st_mtim, st.st_ctim};
    }

    // A digest of bytes that does not depend on how they were cut into reads.
    class Digest {
    public:
        void Add(const char* data, qint64 n);
        std::uint64_t Value() const;
        qint64 Size() const { return size_; }

    private:
        std::uint64_t state_ = 0x243F6A8885A308D3ull;
        std::uint64_t word_ = 0;
        qint64 size_ = 0;
    };
    // The stretches of the file the records' reader took, each with the digest of
    // what it took: what the file check reads again when the file's times moved.
    struct Taken {
        qint64 Offset = 0;
        Digest Bytes;
    };
    std::vector<Taken> TakenRuns;
    // Told by the archive of every block it takes from the file (only an open that
    // stamped its file keeps them).
    void Took(qint64 at, const char* data, qint64 n)
    {
        if (!Opened || n <= 0)
            return;
        if (TakenRuns.empty() || TakenRuns.back().Offset + TakenRuns.back().Bytes.Size() != at)
            TakenRuns.push_back({at, {}});
        TakenRuns.back().Bytes.Add(data, n);
    }
    // Whether the file held open by fd still holds what the open took of it: its size
    // and times unchanged, or else (a touch, a mode, a link, an attribute or a rename
    // changes them, not the bytes) the bytes read again the same. The images the
    // records passed over are compared with what was read of them. Slow only when the
    // times moved: it reads the file again. Stops at StopPoint.
    bool StillAsRead(int fd, const std::vector<Passed>& images) const;
};

// Told when the file check has read the file again, before its last look at it (a
// test changes the file then).
inline std::function<void()> FileCheckWatch;

// The file an open reads changed while it was read: what was read is not one file.
class FileChangedWhileRead : public std::runtime_error {
public:
    FileChangedWhileRead() : std::runtime_error("the file changed while it was read") {}
};

} // namespace korva
