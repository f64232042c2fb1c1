// One retitling pass over a desktop in memory and a folder of processes.
#include <gtest/gtest.h>

#include "launcher/retitle.h"
#include "launcher_test_util.h"
#include "platform/processlist.h"

using namespace korva;
using test::FakeWindow;

namespace {

// An editor caption: the editor's title followed by a document suffix.
const QString kEditor = QStringLiteral("QuendelVessa电子海报编辑  - 新建1");
// The title another program gives editor windows; it never counts as an editor caption.
const QString kPaneTitle = QStringLiteral("电子海报编辑器");

struct Proc {
    qint64 pid;
    // False adds the process folder with no exe link, so the pass cannot tie it to the editor.
    bool readable = true;
};

struct Case {
    const char* name;
    std::vector<Proc> processes;
    std::vector<FakeWindow> windows;
    // The value RetitlePosterEditor is expected to return for the case.
    bool found;
    // Each window's title after the pass, in the order of windows.
    std::vector<QString> titlesAfter;
    // The editor the launcher started, if any.
    qint64 ownEditor = 0;
};

} // namespace

TEST(RetitlePosterEditor, Passes)
{
    const QString other = QStringLiteral("Notes");
    // From the cases: a visible window of a listed, readable process is renamed when its title is
    // the bare editor title or that title followed by a document suffix; an exact launcher title
    // counts as found and is kept. Leading spaces, a cut title or other letter case do not match.
    // A visible window of ownEditor counts whatever its title, but only an editor caption on it is
    // renamed.
    const std::vector<Case> cases = {
        {"editor caption is retitled", {{100}}, {{1, 100, true, kEditor}}, true, {kLauncherTitle}},
        {"bare editor title is retitled", {{100}}, {{1, 100, true, kPosterEditorTitle}}, true, {kLauncherTitle}},
        {"editor caption of another document",
         {{100}},
         {{1, 100, true, kPosterEditorTitle + QStringLiteral("  - /home/a b/海报1.xml")}},
         true,
         {kLauncherTitle}},
        {"retitled window keeps the launcher", {{100}}, {{1, 100, true, kLauncherTitle}}, true, {kLauncherTitle}},
        {"launcher title with more is no editor",
         {{100}},
         {{1, 100, true, kLauncherTitle + QStringLiteral(" ")}},
         false,
         {kLauncherTitle + QStringLiteral(" ")}},
        {"other windows are left alone", {{100}}, {{1, 100, true, other}, {2, 100, true, QString()}}, false, {other, {}}},
        {"near misses are no editor",
         {{100}},
         {{1, 100, true, QStringLiteral(" ") + kEditor}, {2, 100, true, QStringLiteral("QuendelVessa电子海报")},
          {3, 100, true, QStringLiteral("quendelvessa电子海报编辑  - 新建1")}},
         false,
         {QStringLiteral(" ") + kEditor, QStringLiteral("QuendelVessa电子海报"),
          QStringLiteral("quendelvessa电子海报编辑  - 新建1")}},
        {"hidden editor window is left alone", {{100}}, {{1, 100, false, kEditor}}, false, {kEditor}},
        {"unreadable process is skipped", {{100, false}}, {{1, 100, true, kEditor}}, false, {kEditor}},
        {"window of an unlisted process", {{100}}, {{1, 999, true, kEditor}}, false, {kEditor}},
        {"no process ends it", {}, {{1, 100, true, kEditor}}, false, {kEditor}},
        {"every editor window of every process",
         {{100}, {150, false}, {200}, {300}},
         {{1, 100, true, kEditor}, {2, 150, true, kEditor}, {3, 200, true, other}, {4, 300, true, kLauncherTitle},
          {5, 300, true, kEditor}, {6, 300, false, kEditor}},
         true,
         {kLauncherTitle, kEditor, other, kLauncherTitle, kLauncherTitle, kEditor}},
        // Another program renamed the launcher's own editor first: still the editor.
        {"own editor renamed by another program",
         {{100}, {200}},
         {{1, 200, true, kPaneTitle}, {2, 100, true, other}},
         true,
         {kPaneTitle, other},
         200},
        {"own editor's caption is still retitled",
         {{200}},
         {{1, 200, true, kEditor}, {2, 200, true, other}},
         true,
         {kLauncherTitle, other},
         200},
        {"renamed window of another process", {{100}, {200}}, {{1, 100, true, kPaneTitle}}, false, {kPaneTitle}, 200},
        {"hidden window of the own editor", {{200}}, {{1, 200, false, kPaneTitle}}, false, {kPaneTitle}, 200},
        {"own editor no longer running", {{100}}, {{1, 200, true, kPaneTitle}}, false, {kPaneTitle}, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ProcFolder proc;
        // Each case gets a fresh process folder, so no process carries over between cases.
        for (const Proc& p : c.processes)
            proc.Add(p.pid, p.readable);
        test::FakeWindowList desk;
        desk.windows = c.windows;

        // A new ProcessList over the case's folder is built for each pass; ownEditor stays 0 in
        // cases that have no started editor.
        EXPECT_EQ(RetitlePosterEditor(ProcessList(proc.Root()), desk, kLauncherTitle, c.ownEditor), c.found);
        std::vector<QString> titles;
        for (const FakeWindow& w : desk.windows)
            titles.push_back(w.title);
        // Comparing every title, not only the renamed ones, shows the pass leaves other windows
        // untouched.
        EXPECT_EQ(titles, c.titlesAfter);
        // One listing serves every process of the pass.
        EXPECT_EQ(desk.listings, c.processes.empty() ? 0 : 1);
    }
}
