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
// The editor's window as the launcher left it.
bool IsRetitled(const QString& title);

// One pass over the running processes: every visible window of a process that
// counts and whose title is the editor's is given kLauncherTitle. True when a
// window carries the launcher's title now (given in this pass or before); false
// as well when no process could be listed.
bool RetitlePosterEditor(const ProcessList& processes, WindowList& windows);

} // namespace korva
