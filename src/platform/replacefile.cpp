/*
 * Copies a file into a ReplacementFile that then replaces the target by rename. CopyFileReplacing
 * opens the source, has the ReplacementFile create its temporary beside the target, lets CopyAll
 * move the bytes, sets the mode and commits; each failure path maps an errno to a ReplaceResult
 * through one lambda.
 */
#include "platform/replacefile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include <QFile>

#include "platform/replacementfile.h"

namespace korva {

namespace {

enum class Copied { Done, ReadFailed, WriteFailed };

// Reads 64 KiB at a time and loops each write until the chunk is out, since write may take fewer
// bytes; EINTR retries, and a write of zero counts as EIO so the loop cannot spin.
Copied CopyAll(int in, int out, int* err)
{
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *err = errno;
            return Copied::ReadFailed;
        }
        if (n == 0)
            return Copied::Done;
        for (const char* data = buffer.data(), *end = data + n; data < end;) {
            const ssize_t written = ::write(out, data, std::size_t(end - data));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                *err = written < 0 ? errno : EIO;
                return Copied::WriteFailed;
            }
            data += written;
        }
    }
}

} // namespace

ReplaceResult CopyFileReplacing(const QString& source, const QString& target, QString* error, TempFile temp,
                                int* errorCode)
{
    auto failed = [error, errorCode](ReplaceResult result, int err) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(err));
        if (errorCode)
            *errorCode = err;
        return result;
    };
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed(ReplaceResult::SourceUnreadable, errno);
    ReplacementFile out;
    // Created with mode 0600 so the partial copy stays private; on every early return the
    // ReplacementFile's destructor abandons the temporary.
    if (!out.Create(target, temp, 0600)) {
        ::close(in);
        return failed(ReplaceResult::TargetFailed, out.ErrorCode());
    }
    int err = 0;
    const Copied copied = CopyAll(in, out.Descriptor(), &err);
    ::close(in);
    switch (copied) {
    case Copied::Done:
        break;
    case Copied::ReadFailed:
        return failed(ReplaceResult::SourceUnreadable, err);
    case Copied::WriteFailed:
        return failed(ReplaceResult::TargetFailed, err);
    }
    ::fchmod(out.Descriptor(), 0644); // not every file system keeps modes
    if (!out.Commit())
        return failed(ReplaceResult::TargetFailed, out.ErrorCode());
    return ReplaceResult::Done;
}

} // namespace korva
