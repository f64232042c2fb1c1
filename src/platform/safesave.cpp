#include "platform/safesave.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace korva {

bool SaveDevice::Open(int fd)
{
    if (isOpen())
        close();
    fd_ = fd;
    errorCode_ = 0;
    return open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 SaveDevice::readData(char*, qint64)
{
    return -1;
}

qint64 SaveDevice::writeData(const char* data, qint64 size)
{
    // After a failure nothing more goes in: the save has failed.
    if (errorCode_ != 0)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, std::size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            errorCode_ = n < 0 ? errno : EIO;
            setErrorString(QString::fromLocal8Bit(std::strerror(errorCode_)));
            return -1;
        }
        done += n;
    }
    return done;
}

SafeSave::SafeSave(const QString& path, Link link, Flush flush) : path_(path), link_(link), flush_(flush) {}

SafeSave::~SafeSave()
{
    Cancel();
}

bool SafeSave::Refuse(int err)
{
    errorCode_ = err;
    error_ = QString::fromLocal8Bit(std::strerror(err));
    return false;
}

bool SafeSave::Open()
{
    Cancel();
    failed_ = false;
    error_.clear();
    errorCode_ = 0;
    // A link that is followed: the file it names is the one replaced. One that is not
    // is itself replaced by the rename.
    QFileInfo target(path_);
    for (int depth = 0; link_ == Link::Follow && target.isSymLink() && depth < 40; ++depth)
        target.setFile(target.symLinkTarget());
    struct stat existing {};
    const QByteArray name = QFile::encodeName(target.filePath());
    const bool exists = ::lstat(name.constData(), &existing) == 0;
    // A name the folder cannot hold is told now, not after the whole file is written.
    if (!exists && errno == ENAMETOOLONG)
        return Refuse(ENAMETOOLONG);
    if (exists && S_ISDIR(existing.st_mode))
        return Refuse(EISDIR);
    // A file its owner made read-only is not replaced behind that.
    if (exists && S_ISREG(existing.st_mode) && !target.isWritable())
        return Refuse(EACCES);
    // The new file keeps the permissions of the one it replaces; a new one gets the
    // usual ones (less the umask).
    const bool keepMode = exists && S_ISREG(existing.st_mode);
    if (!replacement_.Create(target.filePath(), TempFile::Unnamed, keepMode ? 0600 : 0666, flush_)) {
        error_ = replacement_.Error();
        errorCode_ = replacement_.ErrorCode();
        return false;
    }
    if (keepMode)
        ::fchmod(replacement_.Descriptor(), existing.st_mode & 0777);
    if (!file_.Open(replacement_.Descriptor())) {
        error_ = file_.errorString();
        replacement_.Abandon();
        return false;
    }
    return true;
}

bool SafeSave::Write(QByteArrayView bytes)
{
    if (failed_ || !file_.isOpen())
        return false;
    if (file_.write(bytes.data(), bytes.size()) != bytes.size())
        failed_ = true;
    return !failed_;
}

bool SafeSave::Commit()
{
    if (!file_.isOpen())
        return false;
    // A write that failed on the way, through Write or the device, fails the save.
    if (failed_ || file_.ErrorCode() != 0) {
        if (error_.isEmpty())
            error_ = file_.errorString();
        errorCode_ = file_.ErrorCode();
        Cancel();
        return false;
    }
    file_.close();
    if (!replacement_.Commit()) {
        error_ = replacement_.Error();
        errorCode_ = replacement_.ErrorCode();
        return false;
    }
    return true;
}

void SafeSave::Cancel()
{
    if (file_.isOpen())
        file_.close();
    replacement_.Abandon();
}

SaveResult SaveWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts, SafeSave::Link link,
                         QString* error, Flush flush)
{
    SafeSave save(path, link, flush);
    if (!save.Open()) {
        if (error)
            *error = save.ErrorString();
        return SaveResult::OpenFailed;
    }
    for (QByteArrayView part : parts)
        save.Write(part);
    // Once the new file has the name, it is saved: a failed flush of its folder after
    // the rename leaves only the rename's survival of a power cut unsure, never the file.
    if (!save.Commit() && !save.InPlace()) {
        if (error)
            *error = save.ErrorString();
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

} // namespace korva
