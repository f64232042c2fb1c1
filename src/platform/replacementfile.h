#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>

namespace korva {

// How the new file is held until it takes the target's name.
enum class TempFile {
    Unnamed, // a file without a name where the file system has them; else Named
    Named,   // beside the target as "<target name>.korva-save-<six letters or digits>"; a
             // name too long for that gives its first bytes, "~" and 8 hex digits of a digest
};

// Whether a committed file must survive a power cut, or is scratch only this run
// reads (the program's private folders, gone at the next start): there the rename
// alone serves, and nothing waits on a busy disk for it.
enum class Flush { ToDevice, Skip };

// The new file of a save, beside its target, that takes the target's name only once it
// is whole and on the device. Where it has a name, it is locked while it is written:
// one that no save holds was left by a save that was killed, and the next save of the
// same target removes it. Nothing else is ever removed: not another target's file, not
// a name of another pattern, not a folder or a link.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile(); // an uncommitted file is dropped

    // Makes the new file in the target's folder, with `mode` (less the umask) as its
    // permissions. False, with Error(), when it cannot be made.
    bool Create(const QString& target, TempFile form, mode_t mode, Flush flush = Flush::ToDevice);
    // The new file, open for reading and writing; -1 before Create.
    int Descriptor() const { return fd_; }
    // Flushes the new file to the device, gives it the target's name, then flushes the
    // folder, so that a save reported done survives a power cut (with Flush::Skip only
    // the name is given). A failed flush is a failed save (a file system that cannot
    // flush at all is not). False, with Error(): before the rename the target is as it
    // was; when only the folder's flush failed, the target is already the new file.
    bool Commit();
    // The new file has the target's name (the rename done), whatever Commit said.
    bool InPlace() const { return inPlace_; }
    // Drops the new file; the target stays as it was.
    void Abandon();
    QString Error() const { return error_; }
    // The errno of the failure Error() tells; 0 when none.
    int ErrorCode() const { return errorCode_; }

private:
    bool Fail(int err);

    int dir_ = -1;
    int fd_ = -1;
    Flush flush_ = Flush::ToDevice;
    QByteArray targetName_;
    QByteArray prefix_;
    QByteArray name_; // empty while the file has no name
    QString error_;
    int errorCode_ = 0;
    bool inPlace_ = false;
};

} // namespace korva
