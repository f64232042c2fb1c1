// The X listing against a private X server, with windows made by another client.
#include <algorithm>

#include <gtest/gtest.h>

#include "../support/xvfbserver.h"
#include "platform/xcbwindowlist.h"
#include "xclient.h"

using namespace korva;
using test::XClient;

namespace {

// Keeps only the handles, so listings compare by window and order.
std::vector<WindowHandle> Handles(const std::vector<TopLevelWindow>& list)
{
    std::vector<WindowHandle> handles;
    for (const TopLevelWindow& w : list)
        handles.push_back(w.handle);
    return handles;
}

} // namespace

TEST(XcbWindowList, ListsTheTopLevelWindowsWithOwnerAndVisibility)
{
    // A private X server per test, so no other client's windows appear in the listings.
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb could not be started";
    XClient desk(server.Display());
    const xcb_window_t shown = desk.Create(true);
    const xcb_window_t hidden = desk.Create(false);
    // Created unmapped, as a window manager leaves a minimised window.
    const xcb_window_t minimised = desk.Create(false);
    // Mapped but with no _NET_WM_PID, so its process id reads as 0.
    const xcb_window_t ownerless = desk.Create(true);
    desk.SetWords(shown, "_NET_WM_PID", "CARDINAL", {4242});
    desk.SetWords(hidden, "_NET_WM_PID", "CARDINAL", {4343});
    desk.SetWords(minimised, "_NET_WM_PID", "CARDINAL", {4444});
    // A window manager unmaps a minimised window and marks it iconic (3).
    desk.SetWords(minimised, "WM_STATE", "WM_STATE", {3, 0});
    // Withdrawn (0): hidden for good.
    desk.SetWords(hidden, "WM_STATE", "WM_STATE", {0, 0});

    XcbWindowList list(server.Display());
    ASSERT_TRUE(list.Available());
    const std::vector<TopLevelWindow> windows = list.TopLevelWindows();
    // No _NET_CLIENT_LIST is set on the root here, so the listing is every child of the root, in
    // creation order.
    ASSERT_EQ(Handles(windows), (std::vector<WindowHandle>{shown, hidden, minimised, ownerless}));
    struct Expect {
        bool visible;
        qint64 pid;
    };
    // The unmapped window marked iconic still counts as visible, while the withdrawn one does not.
    const Expect expected[] = {{true, 4242}, {false, 4343}, {true, 4444}, {true, 0}};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(windows[i].visible, expected[i].visible) << i;
        EXPECT_EQ(windows[i].pid, expected[i].pid) << i;
    }
}

TEST(XcbWindowList, FollowsTheWindowManagersClientList)
{
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb could not be started";
    XClient desk(server.Display());
    const xcb_window_t a = desk.Create(true);
    const xcb_window_t b = desk.Create(true);
    desk.Create(true); // a frame or panel the window manager keeps off its list
    XcbWindowList list(server.Display());

    // The client list's order, b before a, wins over creation order, and the third window is
    // absent.
    desk.SetWords(desk.Root(), "_NET_CLIENT_LIST", "WINDOW", {b, a});
    EXPECT_EQ(Handles(list.TopLevelWindows()), (std::vector<WindowHandle>{b, a}));
    // A window on the list that is gone by now is left out.
    desk.Destroy(b);
    EXPECT_EQ(Handles(list.TopLevelWindows()), (std::vector<WindowHandle>{a}));
    // With the list deleted the listing falls back to the root's children: a and the third window,
    // since b is destroyed.
    desk.Delete(desk.Root(), "_NET_CLIENT_LIST");
    EXPECT_EQ(list.TopLevelWindows().size(), 2u);
}

TEST(XcbWindowList, ReadsTitles)
{
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb could not be started";
    XClient desk(server.Display());
    XcbWindowList list(server.Display());
    const QString editor = QStringLiteral("QuendelVessa电子海报编辑  - 新建1");
    // 300 copies of one character, longer than the 255-character cut.
    const QString longTitle = QString(300, QChar(0x7535));
    struct Case {
        const char* name;
        QByteArray netType, net, wmType, wm;
        QString title;
    };
    // A _NET_WM_NAME typed UTF8_STRING wins; otherwise WM_NAME is read, as Latin-1 when typed
    // STRING and as UTF-8 when typed UTF8_STRING, and a _NET_WM_NAME of any other type is ignored.
    const Case cases[] = {
        {"_NET_WM_NAME", "UTF8_STRING", editor.toUtf8(), {}, {}, editor},
        {"_NET_WM_NAME first", "UTF8_STRING", "new", "STRING", "old", QStringLiteral("new")},
        {"WM_NAME in Latin-1", {}, {}, "STRING", "Caf\xe9", QStringLiteral("Café")},
        {"WM_NAME in UTF-8", {}, {}, "UTF8_STRING", editor.toUtf8(), editor},
        {"_NET_WM_NAME of a wrong type", "STRING", "odd", "STRING", "plain", QStringLiteral("plain")},
        {"cut to 255 characters", "UTF8_STRING", longTitle.toUtf8(), {}, {}, longTitle.left(255)},
        {"no title", {}, {}, {}, {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const xcb_window_t w = desk.Create(true);
        // An empty type leaves the property unset, which is how a case states a missing title.
        if (!c.netType.isEmpty())
            desk.SetBytes(w, "_NET_WM_NAME", c.netType.constData(), c.net);
        if (!c.wmType.isEmpty())
            desk.SetBytes(w, "WM_NAME", c.wmType.constData(), c.wm);
        EXPECT_EQ(list.WindowText(w), c.title);
        desk.Destroy(w);
        // The same handle once destroyed reads as an empty title, not an error.
        EXPECT_EQ(list.WindowText(w), QString()) << "gone";
    }
    // Characters beyond the 16-bit range count once.
    const QString wide = QString(10, QChar(0x20)) + QString::fromUcs4(U"\U0001F600").repeated(300);
    const xcb_window_t w = desk.Create(true);
    desk.SetBytes(w, "_NET_WM_NAME", "UTF8_STRING", wide.toUtf8());
    // The cut keeps 255 characters: 10 spaces and 245 emoji; each emoji takes two UTF-16 units, so
    // the expected string has 10 + 490 units.
    EXPECT_EQ(list.WindowText(w), wide.left(10 + 245 * 2));
}

TEST(XcbWindowList, WritesBothTitles)
{
    XvfbServer server;
    ASSERT_TRUE(server.Running()) << "Xvfb could not be started";
    XClient desk(server.Display());
    XcbWindowList list(server.Display());
    const xcb_window_t w = desk.Create(true);
    const QString title = QStringLiteral("OstralTolvik电子海报编辑器");

    // A title Latin-1 cannot hold goes into both properties as UTF-8, typed UTF8_STRING.
    EXPECT_TRUE(list.SetWindowText(w, title));
    EXPECT_EQ(desk.Get(w, "_NET_WM_NAME").type, "UTF8_STRING");
    EXPECT_EQ(desk.Get(w, "_NET_WM_NAME").bytes, title.toUtf8());
    EXPECT_EQ(desk.Get(w, "WM_NAME").type, "UTF8_STRING");
    EXPECT_EQ(desk.Get(w, "WM_NAME").bytes, title.toUtf8());
    EXPECT_EQ(list.WindowText(w), title);

    // A title Latin-1 can hold goes into WM_NAME typed STRING, one byte per character.
    EXPECT_TRUE(list.SetWindowText(w, QStringLiteral("Café")));
    EXPECT_EQ(desk.Get(w, "WM_NAME").type, "STRING");
    EXPECT_EQ(desk.Get(w, "WM_NAME").bytes, QByteArray("Caf\xe9"));

    desk.Destroy(w);
    // Writing to a destroyed window reports failure.
    EXPECT_FALSE(list.SetWindowText(w, title));
    // The failed write leaves the connection fit for more.
    EXPECT_TRUE(list.Available());
    // The only window made on this server is gone, so the listing is empty.
    EXPECT_TRUE(list.TopLevelWindows().empty());
}

TEST(XcbWindowList, NoServerListsNothing)
{
    // A display on which the test expects no server: every call comes back empty or false.
    XcbWindowList list(":59998");
    EXPECT_FALSE(list.Available());
    EXPECT_TRUE(list.TopLevelWindows().empty());
    EXPECT_EQ(list.WindowText(1), QString());
    EXPECT_FALSE(list.SetWindowText(1, QStringLiteral("x")));
}
