#include "platform/sharedvector.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace korva {
namespace {

using Items = SharedVector<std::string>;
const std::vector<std::string> kThree = {"one", "two", "three"};

// Copies hold one list: a record copied for an edit costs nothing until it writes.
TEST(SharedVector, CopiesShareTheirElementsWhileTheyOnlyRead)
{
    const Items a(kThree);
    Items b = a;
    Items c;
    c = b;
    EXPECT_NE(a.Identity(), nullptr);
    EXPECT_EQ(b.Identity(), a.Identity());
    EXPECT_EQ(c.Identity(), a.Identity());

    // Reading through a const copy never gives it elements of its own.
    const Items& read = b;
    std::string all;
    for (const std::string& item : read)
        all += item;
    all += read[0] + read.at(1) + read.front() + read.back();
    EXPECT_EQ(all, "onetwothreeonetwoonethree");
    EXPECT_EQ(read.size(), 3u);
    EXPECT_FALSE(read.empty());
    EXPECT_EQ(read.Items(), kThree);
    EXPECT_EQ(b.Identity(), a.Identity());
    EXPECT_TRUE(a == b);
}

// Every member that may change an element gives the copy it is called on elements
// of its own first; the other copies keep the list they had, element for element.
TEST(SharedVector, EveryWritingMemberLeavesTheOtherCopiesAsTheyWere)
{
    struct Case {
        const char* member;
        std::function<void(Items&)> write;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"operator[]", [](Items& v) { v[1] = "new"; }, {"one", "new", "three"}},
        {"at", [](Items& v) { v.at(1) = "new"; }, {"one", "new", "three"}},
        {"front", [](Items& v) { v.front() = "new"; }, {"new", "two", "three"}},
        {"back", [](Items& v) { v.back() = "new"; }, {"one", "two", "new"}},
        {"begin", [](Items& v) { *v.begin() = "new"; }, {"new", "two", "three"}},
        {"end", [](Items& v) { *(v.end() - 1) = "new"; }, {"one", "two", "new"}},
        {"push_back copy",
         [](Items& v) {
             const std::string item = "new";
             v.push_back(item);
         },
         {"one", "two", "three", "new"}},
        {"push_back move", [](Items& v) { v.push_back(std::string("new")); }, {"one", "two", "three", "new"}},
        {"emplace_back", [](Items& v) { v.emplace_back(3, 'x'); }, {"one", "two", "three", "xxx"}},
        {"resize", [](Items& v) { v.resize(1); }, {"one"}},
        {"reserve", [](Items& v) { v.reserve(64); }, kThree},
        {"clear", [](Items& v) { v.clear(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        // The original written through, and written through a copy.
        for (const bool writeOriginal : {false, true}) {
            Items original(kThree);
            Items copy = original;
            const void* shared = original.Identity();
            Items& written = writeOriginal ? original : copy;
            Items& kept = writeOriginal ? copy : original;
            c.write(written);
            EXPECT_EQ(kept.Items(), kThree);
            EXPECT_EQ(kept.Identity(), shared);
            EXPECT_EQ(written.Items(), c.after);
            EXPECT_NE(written.Identity(), shared);
            EXPECT_NE(written.Identity(), kept.Identity());
            // Once apart, the copy kept is the only holder: a write there is in place.
            kept[0] = "own";
            EXPECT_EQ(kept.Identity(), shared);
            EXPECT_EQ(written.Items(), c.after);
        }
    }
}

// A list held by one copy only is written in place: nothing is copied for it.
TEST(SharedVector, AListHeldOnceIsWrittenInPlace)
{
    Items alone(kThree);
    const void* held = alone.Identity();
    alone[0] = "new";
    alone.push_back("four");
    EXPECT_EQ(alone.Identity(), held);
    {
        const Items copy = alone;
        EXPECT_EQ(copy.Identity(), held);
    }
    // The copy is gone: its holder writes in place again.
    alone.back() = "five";
    EXPECT_EQ(alone.Identity(), held);
    EXPECT_EQ(alone.Items(), (std::vector<std::string>{"new", "two", "three", "five"}));
}

// Equal lists compare equal whether or not they share; a written copy compares as
// what it holds.
TEST(SharedVector, CopiesCompareByWhatTheyHold)
{
    Items a(kThree);
    Items b = a;
    const Items same(kThree);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == same);
    EXPECT_NE(same.Identity(), a.Identity());
    b[2] = "other";
    EXPECT_FALSE(a == b);
    b[2] = "three";
    EXPECT_TRUE(a == b);

    // An empty list and an emptied one hold the same: nothing.
    Items empty;
    Items emptied = a;
    emptied.clear();
    EXPECT_EQ(empty.Identity(), nullptr);
    EXPECT_TRUE(empty == emptied);
    EXPECT_EQ(a.Items(), kThree);
    // An empty copy written gets elements without giving any to the one it came from.
    Items fromEmpty = empty;
    fromEmpty.push_back("one");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(fromEmpty.size(), 1u);
}

} // namespace
} // namespace korva
