#pragma once

#include <QString>

namespace korva {

class ProcessList;
class WindowList;

// The poster editor's caption starts with its title, then "  - " and the document.
inline const QString kPosterEditorTitle = QStringLiteral("QuendelVessa电子海报编辑");
// The title the launcher gives the editor's window.
inline const QString kLauncherTitle = QStringLiteral("OstralTolvik电子海报编辑器");

// A caption the editor set: its title first (whatever follows).
bool IsPosterEditorTitle(const QString& title);
// The editor's window as a pass left it.
bool IsRetitled(const QString& title, const QString& newTitle = kLauncherTitle);

// One pass over the running processes: every visible window of a process that
// counts and whose title is the editor's is given newTitle. True when a window
// carries newTitle now (given in this pass or before); false as well when no
// process could be listed. A visible window of ownEditor, the editor a launcher
// started itself, counts as found whatever its title (another program may have
// renamed it); only editor captions are retitled.
bool RetitlePosterEditor(const ProcessList& processes, WindowList& windows,
                         const QString& newTitle = kLauncherTitle, qint64 ownEditor = 0);

} // namespace korva
