// Reading the handles of one window listing.
#include <gtest/gtest.h>

#include "platform/windowlist.h"

using namespace korva;

namespace {

// Walks First and then Next until the first zero handle, the end marker of both iterators; calling
// First again starts over.
std::vector<WindowHandle> Read(CWindowIterator& it)
{
    std::vector<WindowHandle> handles;
    for (WindowHandle h = it.First(); h; h = it.Next())
        handles.push_back(h);
    return handles;
}

// Handle, visibility and process id: 12 is hidden and 15 has no process id.
const std::vector<TopLevelWindow> kListing = {
    {11, true, 100}, {12, false, 100}, {13, true, 200}, {14, true, 100}, {15, true, 0},
};

} // namespace

TEST(WindowIterator, TakesEveryWindowInListingOrder)
{
    CWindowIterator it(kListing);
    EXPECT_EQ(it.GetCount(), 5u);
    EXPECT_EQ(Read(it), (std::vector<WindowHandle>{11, 12, 13, 14, 15}));
    // Reading again starts over.
    EXPECT_EQ(Read(it), (std::vector<WindowHandle>{11, 12, 13, 14, 15}));
}

TEST(WindowIterator, MainWindowsAreTheVisibleOnesOfTheProcess)
{
    struct Case {
        qint64 pid;
        std::vector<WindowHandle> handles;
    };
    // For process 100 the hidden 12 is left out, leaving 11 and 14 in listing order; process 300
    // owns nothing.
    for (const Case& c : {Case{100, {11, 14}}, Case{200, {13}}, Case{300, {}}}) {
        CMainWindowIterator it(c.pid, kListing);
        EXPECT_EQ(it.GetCount(), c.handles.size()) << c.pid;
        EXPECT_EQ(Read(it), c.handles) << c.pid;
    }
    // An empty listing gives 0 from both First and Next.
    CMainWindowIterator none(100, {});
    EXPECT_EQ(none.First(), 0u);
    EXPECT_EQ(none.Next(), 0u);
}
