#include "platform/safesave.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <QFileInfo>

namespace korva {

SafeSave::SafeSave(const QString& path, Link link) : path_(path), link_(link) {}

SafeSave::~SafeSave()
{
    Cancel();
}

bool SafeSave::Open()
{
    Cancel();
    failed_ = false;
    error_.clear();
    auto refuse = [this](int err) {
        error_ = QString::fromLocal8Bit(std::strerror(err));
        return false;
    };
    // A link that is followed: the file it names is the one replaced. One that is not
    // is itself replaced by the rename.
    QFileInfo target(path_);
    for (int depth = 0; link_ == Link::Follow && target.isSymLink() && depth < 40; ++depth)
        target.setFile(target.symLinkTarget());
    struct stat existing {};
    const bool exists = ::lstat(QFile::encodeName(target.filePath()).constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return refuse(EISDIR);
    // A file its owner made read-only is not replaced behind that.
    if (exists && S_ISREG(existing.st_mode) && !target.isWritable())
        return refuse(EACCES);
    // The new file keeps the permissions of the one it replaces; a new one gets the
    // usual ones (less the umask).
    const bool keepMode = exists && S_ISREG(existing.st_mode);
    if (!replacement_.Create(target.filePath(), TempFile::Unnamed, keepMode ? 0600 : 0666)) {
        error_ = replacement_.Error();
        return false;
    }
    if (keepMode)
        ::fchmod(replacement_.Descriptor(), existing.st_mode & 0777);
    if (!file_.open(replacement_.Descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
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
    const bool whole = !failed_ && file_.flush() && file_.error() == QFileDevice::NoError;
    if (!whole) {
        if (error_.isEmpty())
            error_ = file_.errorString();
        Cancel();
        return false;
    }
    file_.close();
    if (!replacement_.Commit()) {
        error_ = replacement_.Error();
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
                         QString* error)
{
    SafeSave save(path, link);
    if (!save.Open()) {
        if (error)
            *error = save.ErrorString();
        return SaveResult::OpenFailed;
    }
    for (QByteArrayView part : parts)
        save.Write(part);
    if (!save.Commit()) {
        if (error)
            *error = save.ErrorString();
        return SaveResult::WriteFailed;
    }
    return SaveResult::Saved;
}

} // namespace korva
