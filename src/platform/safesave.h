#pragma once

#include <initializer_list>

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include "platform/replacementfile.h"

namespace korva {

// The new file of a save as a device. Every write goes straight to the file, unbuffered
// (its writers buffer), so a write that fails fails at once and keeps its errno.
class SaveDevice : public QIODevice {
public:
    bool Open(int fd);
    // The errno of the first write that failed; 0 when none.
    int ErrorCode() const { return errorCode_; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    int fd_ = -1;
    int errorCode_ = 0;
};

// The one way a file is saved: written to a new file beside the target (a
// ReplacementFile), which takes the target's name only once it is whole and on the
// device, so a failed or cancelled save leaves the old file as it was.
class SafeSave {
public:
    // What a link at the target's name gets: followed (the file it names is saved),
    // or replaced by the new file (private folders, where a link is never ours).
    enum class Link { Follow, Replace };

    explicit SafeSave(const QString& path, Link link = Link::Follow, Flush flush = Flush::ToDevice);
    SafeSave(const SafeSave&) = delete;
    SafeSave& operator=(const SafeSave&) = delete;
    ~SafeSave(); // an uncommitted save is dropped

    // False when the new file cannot be made.
    bool Open();
    // The new file, for writers that stream into it.
    QIODevice& Device() { return file_; }
    bool Write(QByteArrayView bytes);
    // Puts the whole new file in the target's place; false keeps the old file, or
    // (when only the flush of the folder after the rename failed) says that the new
    // file in its place may not survive a power cut.
    bool Commit();
    // The new file is in the target's place (though Commit may have said its folder's
    // flush failed).
    bool InPlace() const { return replacement_.InPlace(); }
    // Drops what was written; the target stays as it was.
    void Cancel();
    QString ErrorString() const { return error_.isEmpty() ? file_.errorString() : error_; }
    // The errno of why the save failed (the target's name too long, no room, no
    // right ...); 0 when it did not fail, or not for a reason the system gave.
    int ErrorCode() const { return errorCode_ != 0 ? errorCode_ : file_.ErrorCode(); }

private:
    bool Refuse(int err);

    QString path_;
    Link link_;
    Flush flush_;
    ReplacementFile replacement_;
    SaveDevice file_; // writes into the replacement's descriptor
    bool failed_ = false;
    QString error_;
    int errorCode_ = 0;
};

// Saves bytes given in parts as one file through SafeSave.
enum class SaveResult { Saved, OpenFailed, WriteFailed };
SaveResult SaveWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts,
                         SafeSave::Link link = SafeSave::Link::Follow, QString* error = nullptr,
                         Flush flush = Flush::ToDevice);

} // namespace korva
