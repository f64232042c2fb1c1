#pragma once

#include <QString>

namespace korva {

// A run makes a folder of its own in the temporary folder under a staging name,
// "<prefix><pid>-<six letters or digits>", puts a lock file (".korva-lock") in it and
// locks that for as long as it lives, then renames the folder to its working name. A
// folder still under the staging name was left by a run killed before the rename.
//
// Removes this user's folders of the pattern in `parent` whose run is gone: the lock
// can be taken (or there is none) and the process the name gives has ended, as the
// run may not have taken its lock yet. What is inside goes too; a link is removed,
// never followed, and a link under such a name is left alone.
void RemoveStaleStagingFolders(const QString& parent, const QString& prefix);

// Empties the folder open at `dir` through descriptors only: a link is removed, never
// followed. False when something stayed.
bool EmptyFolderAt(int dir);

} // namespace korva
