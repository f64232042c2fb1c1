#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content/text/pagepictures.h"

namespace korva {
namespace {

// A page picture let go serves the next page of its size, black again, whichever
// thread let it go. (An odd size: the other suites' pages are kept too.)
TEST(PagePictures, MemoryOfAPictureLetGoServesTheNextOneBlack)
{
    auto first = PagePictures::New(61, 29);
    ASSERT_EQ(first->Width(), 61);
    ASSERT_EQ(first->Height(), 29);
    EXPECT_EQ(first->GetPixel(10, 10), 0u);
    first->Fill(LedRed);
    const uchar* memory = first->Image().constBits();
    std::thread([picture = std::move(first)]() mutable { picture.reset(); }).join();

    auto other = PagePictures::New(29, 61); // another size: not that memory
    EXPECT_NE(other->Image().constBits(), memory);
    auto second = PagePictures::New(61, 29);
    EXPECT_EQ(second->Image().constBits(), memory);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 61; ++x)
            ASSERT_EQ(second->GetPixel(x, y), 0u) << x << "," << y;
}

TEST(PagePictures, WhatIsKeptIsBounded)
{
    std::vector<std::shared_ptr<Bitmap>> pictures;
    for (int i = 0; i < 40; ++i)
        pictures.push_back(PagePictures::New(512, 256)); // 5 M pixels together
    pictures.clear();
    EXPECT_LE(PagePictures::KeptPixels(), PagePictures::MaxKeptPixels);
    EXPECT_GT(PagePictures::KeptPixels(), PagePictures::MaxKeptPixels / 2);
}

} // namespace
} // namespace korva
