#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

namespace korva {

// A run makes a folder of its own in the temporary folder under a staging name,
// "<prefix><pid>-<six letters or digits>", puts a lock file (".korva-lock") in it and
// locks that for as long as it lives, then renames the folder to its working name. A
// folder still under the staging name was left by a run killed before the rename.
//
// Removes this user's folders of the pattern in `parent` whose run is gone: the lock
// can be taken, or there is none and the process the name gives has ended (a folder
// of an older build, or one a run has not locked yet): the clean-up then claims it by
// making its lock file first, so a run that links its lock in after that leaves the
// folder to the clean-up. What is inside goes too; a link is removed, never followed,
// and a link under such a name is left alone.
void RemoveStaleStagingFolders(const QString& parent, const QString& prefix);

// A run's staging folder and the lock it holds.
struct StagingFolder {
    QString path;    // empty when it could not be made
    int lockFd = -1; // -1 on a file system without locks: the folder is judged by its pid
};
// Makes "<parent>/<prefix><pid>-<six letters or digits>" (mode 0700) with its lock
// file, locked before it is linked into the folder: a clean-up that finds the folder
// before its lock claims it, and another is made. Where no unnamed file can be made
// the lock file is made in the folder and locked at once.
StagingFolder MakeStagingFolder(const QString& parent, const QString& prefix, qint64 pid);
// Told with the folder's path once it is made, before its lock is in it (tests run a
// clean-up there).
inline std::function<void(const QString&)> StagingFolderMadeWatch;
// Told with the folder's path once it is open, just before its lock is linked in.
inline std::function<void(const QString&)> StagingFolderOpenWatch;

// Empties the folder open at `dir` through descriptors only: a link is removed, never
// followed. False when something stayed.
bool EmptyFolderAt(int dir);

// A folder's file-system type as the system names it (statfs); none when it cannot be
// read.
using FileSystemTypeOf = std::function<std::optional<std::uint64_t>(const QString& folder)>;
std::optional<std::uint64_t> FileSystemTypeOfFolder(const QString& folder);
// Whether a file system of that type keeps its files in memory (tmpfs, ramfs): what
// is written there to leave memory stays in it.
bool FileSystemInMemory(std::uint64_t type);

// Where a run's private folder goes: the temporary folder, unless its files are kept
// in memory; then the first of `others` (the user's cache folder) whose files are
// not. Where none is, the temporary folder all the same, told as in memory.
struct ItemFolderParent {
    QString path;
    bool inMemory = false;
};
ItemFolderParent ChooseItemFolderParent(const QString& temp, const QStringList& others, const FileSystemTypeOf& typeOf);

} // namespace korva
