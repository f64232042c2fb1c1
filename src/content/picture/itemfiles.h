#pragma once

#include <functional>
#include <initializer_list>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/safesave.h"
#include "platform/stagingfolders.h"

namespace korva {

// Largest item source file (rich text or picture) read into memory.
constexpr qint64 MaxItemFileBytes = qint64(64) << 20;

// The path text that stands for no file.
QString NoFilePath();
// Empty or "C:\": nothing is written to or restored from it.
bool IsNoFile(const QString& path);

// The private folder of this run that item files are written to: made on first use
// (mode 0700, named korva-items-<pid>-<six characters>), locked by this run while it
// lives and removed when the program ends. Empty when it cannot be made. It is made in
// the temporary folder, or in the user's cache folder when the temporary folder keeps
// its files in memory (a tmpfs): pages set aside there leave memory. Where no folder
// can be made in the cache folder, it is made in the temporary folder all the same,
// keeping its files in memory.
QString ItemFolder();

// A run's item folder as it is made: in `temp`, or where ChooseItemFolderParent sends
// it (`typeOf` tells the file systems); in `temp`, told as in memory, when no folder
// can be made there. Removed when it goes.
class RunItemFolder {
public:
    RunItemFolder(const QString& temp, const QStringList& others, const FileSystemTypeOf& typeOf);
    ~RunItemFolder();
    RunItemFolder(const RunItemFolder&) = delete;
    RunItemFolder& operator=(const RunItemFolder&) = delete;

    // Empty when it could not be made.
    const QString& Path() const { return path_; }
    bool InMemory() const { return inMemory_; }

private:
    bool MakeIn(const QString& parent, qint64 pid);
    bool LockNamedIn(const QString& folder) const;
    void Drop(const QString& made);

    QString path_;
    int lockFd_ = -1;
    bool inMemory_ = false;
};
// Asked before each rename of a staging folder to the item folder's name: an errno
// other than 0 makes that rename fail so (tests).
inline std::function<int(const QString& target)> ItemFolderRenameFault;
// The folders an item folder may be made in: the temporary folder, then the user's
// cache folder.
QStringList ItemFolderParents();
// Whether this run's item folder keeps its files in memory (no folder on disk could be
// had for it).
bool ItemFolderInMemory();
// The item folder, for what is written there to leave memory: empty when it keeps its
// files in memory, so that what would be set aside stays in the program's own memory,
// where it is seen and counted.
QString SetAsideFolder();
// Removes the item folders that runs of this user left behind when they were killed:
// real directories in the folders an item folder may be made in whose lock no live run
// holds (taken before anything goes); a folder of an older build, without a lock, when
// the pid in its name is gone. Links are removed, never followed.
void RemoveStaleItemFolders();
// An item name as a file name: unchanged when it is a plain name; one with "/",
// "\", "..", a control character or no characters at all, or one too long, gets a
// name made from it.
QString SafeItemFileName(const QString& itemName);
// <ItemFolder>/<safe item name><suffix>; empty without the folder.
QString ItemFilePath(const QString& itemName, const QString& suffix);
// Whether a path names a file directly inside ItemFolder.
bool IsItemFile(const QString& path);

// The item's file into bytes, read through one handle. False, with bytes empty, when
// the path names no plain file (a pipe or device is refused at once, never read),
// cannot be opened or is larger than MaxItemFileBytes (*tooLarge then set).
bool ReadItemFile(const QString& path, QByteArray& bytes, bool* tooLarge = nullptr);
// Writes bytes to an item file, never to any path outside ItemFolder (a link there is
// replaced, not followed); nothing for no file or no bytes. False when nothing was
// written.
bool WriteItemFile(const QString& path, const QByteArray& bytes);
// Saves a file an editor keeps (rich text, table), whether an item file or one the
// user chose: a link is replaced in the item folder, followed anywhere else.
SaveResult SaveDocumentFile(const QString& path, std::initializer_list<QByteArrayView> parts,
                            QString* error = nullptr);

} // namespace korva
