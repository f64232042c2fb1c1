#include "platform/safesave.h"

#include <QFile>
#include <QFileInfo>

namespace korva {

SafeSave::SafeSave(const QString& path, Link link) : path_(path), link_(link), file_(path) {}

SafeSave::~SafeSave()
{
    if (file_.isOpen())
        file_.cancelWriting();
}

bool SafeSave::Open()
{
    // The save file would write wherever a link points: one that may not be
    // followed goes first.
    if (link_ == Link::Replace && QFileInfo(path_).isSymLink() && !QFile::remove(path_))
        return false;
    failed_ = false;
    return file_.open(QIODevice::WriteOnly);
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
    if (failed_) {
        file_.cancelWriting();
        file_.commit(); // closes without touching the target
        return false;
    }
    return file_.commit();
}

void SafeSave::Cancel()
{
    if (!file_.isOpen())
        return;
    file_.cancelWriting();
    file_.commit();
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
