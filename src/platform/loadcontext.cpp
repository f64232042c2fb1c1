#include "platform/loadcontext.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform/workstop.h"

namespace korva {

namespace {

std::uint64_t Mix(std::uint64_t state, std::uint64_t word)
{
    state ^= word * 0x9E3779B97F4A7C15ull;
    state = (state << 31) | (state >> 33);
    return state * 0xC2B2AE3D27D4EB4Full;
}

// Reads n bytes at offset into out; false when the file ends first or fails.
bool ReadAt(int fd, qint64 offset, char* out, qint64 n)
{
    while (n > 0) {
        const ssize_t got = ::pread(fd, out, std::size_t(n), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        offset += got;
        n -= got;
    }
    return true;
}

constexpr qint64 kCheckBlock = qint64(1) << 20;

} // namespace

void LoadContext::Digest::Add(const char* data, qint64 n)
{
    // Whole words wherever the stream stands; a word cut by a read is finished by the
    // next, so the digest is the bytes', not the reads'.
    while (n > 0 && (size_ & 7) != 0) {
        word_ |= std::uint64_t(std::uint8_t(*data++)) << (8 * (size_ & 7));
        --n;
        if ((++size_ & 7) == 0) {
            state_ = Mix(state_, word_);
            word_ = 0;
        }
    }
    for (; n >= 8; n -= 8, data += 8, size_ += 8) {
        std::uint64_t w;
        std::memcpy(&w, data, 8);
        state_ = Mix(state_, w);
    }
    for (; n > 0; --n, ++size_)
        word_ |= std::uint64_t(std::uint8_t(*data++)) << (8 * (size_ & 7));
}

std::uint64_t LoadContext::Digest::Value() const
{
    return Mix(Mix(state_, word_), std::uint64_t(size_));
}

bool LoadContext::StillAsRead(int fd, const std::vector<Passed>& images) const
{
    if (!Opened)
        return true;
    const std::optional<FileStamp> now = StampOf(fd);
    if (!now || now->Size != Opened->Size)
        return false;
    if (*now == *Opened)
        return true;
    std::vector<char> block(std::size_t(std::min(kCheckBlock, std::max<qint64>(now->Size, 1))));
    for (const Taken& run : TakenRuns) {
        Digest again;
        for (qint64 at = 0; at < run.Bytes.Size(); at += kCheckBlock) {
            StopPoint();
            const qint64 n = std::min(kCheckBlock, run.Bytes.Size() - at);
            if (!ReadAt(fd, run.Offset + at, block.data(), n))
                return false;
            again.Add(block.data(), n);
        }
        if (again.Value() != run.Bytes.Value())
            return false;
    }
    for (const Passed& image : images) {
        const QByteArray& read = image.Cell->Bytes;
        if (read.size() != image.Size)
            return false;
        for (qint64 at = 0; at < image.Size; at += kCheckBlock) {
            StopPoint();
            const qint64 n = std::min(kCheckBlock, image.Size - at);
            if (!ReadAt(fd, image.Offset + at, block.data(), n) ||
                std::memcmp(block.data(), read.constData() + at, std::size_t(n)) != 0)
                return false;
        }
    }
    if (FileCheckWatch)
        FileCheckWatch();
    // Read alike, what the open took was one file. Cut short or grown meanwhile, it
    // changed during the open all the same; times moved again (a touch every few
    // milliseconds outruns any check) say nothing of its bytes.
    const std::optional<FileStamp> last = StampOf(fd);
    return last && last->Size == now->Size;
}

} // namespace korva
