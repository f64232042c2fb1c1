/*
 * One retitling pass: every process is checked against a single window listing, every editor
 * caption is replaced with the new title, and the pass reports whether a window now carries that
 * title.
 */
#include "launcher/retitle.h"

#include "platform/processlist.h"
#include "platform/windowlist.h"

namespace korva {

bool IsPosterEditorTitle(const QString& title)
{
    return title.startsWith(kPosterEditorTitle);
}

bool IsRetitled(const QString& title, const QString& newTitle)
{
    return title == newTitle;
}

bool RetitlePosterEditor(const ProcessList& processes, WindowList& windows, const QString& newTitle, qint64 ownEditor)
{
    // With no process listed, the pass fails and nothing is retitled.
    const std::vector<qint64> ids = processes.Ids();
    if (ids.empty())
        return false;
    // One listing serves every process of the pass.
    const std::vector<TopLevelWindow> listing = windows.TopLevelWindows();
    bool found = false;
    for (const qint64 pid : ids) {
        CMainWindowIterator it(pid, listing);
        // Most processes own no window: their executable link is left unread.
        if (it.GetCount() == 0 || !processes.Running(pid))
            continue;
        for (WindowHandle window = it.First(); window; window = it.Next()) {
            const QString title = windows.WindowText(window);
            if (IsPosterEditorTitle(title)) {
                windows.SetWindowText(window, newTitle);
                found = true;
            } else if (IsRetitled(title, newTitle) || (ownEditor != 0 && pid == ownEditor)) {
                // An already retitled window keeps the pass alive without being written again.
                found = true;
            }
        }
    }
    return found;
}

} // namespace korva
