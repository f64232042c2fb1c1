// The animation pane's retitle worker against a private X server: the editor's
// window of a running process gets the pane's title after one pass; other windows
// keep theirs.
#include <unistd.h>

#include <gtest/gtest.h>

#include "../support/xvfbserver.h"
#include "content/picture/ui/flashpro.h"
#include "support/waituntil.h"
#include "xclient.h"

using namespace korva;
using test::XClient;

namespace {

// Points DISPLAY at the private server for the scope, so the retitle pass talks to it, and puts
// the saved value back when the scope ends.
class DisplayScope {
public:
    explicit DisplayScope(const QByteArray& display) : old_(qgetenv("DISPLAY")) { qputenv("DISPLAY", display); }
    ~DisplayScope() { qputenv("DISPLAY", old_); }

private:
    QByteArray old_;
};

} // namespace

TEST(PaneRetitleOnX, OnePassGivesTheEditorsWindowThePaneTitle)
{
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb could not be started";
    const DisplayScope display(server.Display());
    XClient desk(server.Display());
    // Each window claims this test process's pid, so every one counts as a window of a running
    // process, and only its title decides whether it is renamed.
    const std::uint32_t self = std::uint32_t(getpid());
    // Titles that begin with the editor's caption, with or without a file part, become the pane
    // title. A title that already equals it stays. Other titles stay too, including one where the
    // caption is not at the start.
    struct Window {
        QString title;
        QString after;
        xcb_window_t id = 0;
    } windows[] = {
        {QStringLiteral("QuendelVessa电子海报编辑  - 1.gif"), QStringLiteral("电子海报编辑器")},
        {QStringLiteral("QuendelVessa电子海报编辑"), QStringLiteral("电子海报编辑器")},
        {QStringLiteral("电子海报编辑器"), QStringLiteral("电子海报编辑器")},
        {QStringLiteral("Some other window"), QStringLiteral("Some other window")},
        {QStringLiteral("x QuendelVessa电子海报编辑"), QStringLiteral("x QuendelVessa电子海报编辑")},
    };
    for (Window& w : windows) {
        w.id = desk.Create(true);
        desk.SetWords(w.id, "_NET_WM_PID", "CARDINAL", {self});
        desk.SetBytes(w.id, "_NET_WM_NAME", "UTF8_STRING", w.title.toUtf8());
    }

    // PollUntil waits for the first pass before the worker is stopped, and the ASSERT then tells a
    // finished pass apart from PollUntil running out of time.
    RetitleWorker worker(DesktopRetitlePass(), std::chrono::milliseconds(50));
    worker.Start();
    test::PollUntil([&] { return worker.Passes() >= 1; });
    worker.Stop();
    ASSERT_GE(worker.Passes(), 1);
    for (const Window& w : windows)
        EXPECT_EQ(desk.Title(w.id), w.after) << w.title.toStdString();
}
