// The writer against bytes worked out by hand from the GIF layout and the LZW rules.

#include <gtest/gtest.h>

#include <random>

#include "gif_test_util.h"
#include "platform/bitmap.h"
#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifmemorystream.h"
#include "poster/gif/gifpicture.h"
#include "poster/gif/gifstream.h"
#include "poster/gif/giftextextension.h"

namespace korva {
namespace {

using giftest::Bytes;
using giftest::Le16;

// The web palette as written in a 256-entry local table.
QByteArray WebTableBytes()
{
    // Builds a 6 by 6 by 6 cube in 216 entries, each channel stepping by 51 from 0 to 255, with
    // red changing slowest. Index 180 is (255, 0, 0), 30 is (0, 255, 0) and 210 is (255, 255, 0).
    // The last 40 entries are zero padding.
    QByteArray t;
    for (int i = 0; i < 256; ++i) {
        if (i < 216)
            t += Bytes({i / 36 * 51, (i / 6 % 6) * 51, (i % 6) * 51});
        else
            t += Bytes({0, 0, 0});
    }
    return t;
}

QByteArray LoopExtension(int count)
{
    // A NETSCAPE2.0 application extension: one 3-byte sub-block holding 1 and the loop count,
    // little-endian, then the terminator. count must fit in 16 bits.
    return Bytes({0x21, 0xFF, 0x0B}) + QByteArray("NETSCAPE2.0") + Bytes({3, 1, count & 0xFF, count >> 8, 0});
}

// The export road: clear, add the composed bitmap, loop extension on frame 0,
// control extension with delay 15, copy, save.
QByteArray ExportPoster(const std::vector<Bitmap>& frames)
{
    TGifPicture exportGif;
    exportGif.Clear();
    TGifPicture copy;
    for (const Bitmap& b : frames) {
        // Add returns the index of the new frame. The loop extension goes only on frame 0, ahead
        // of its control extension.
        const int f = exportGif.Add(b);
        TGifFrame* frame = exportGif.Images()[f];
        if (f == 0) {
            auto loop = std::make_unique<TGIFAppExtNSLoop>(frame);
            loop->LoopCount = 0;
            frame->Extensions().Add(std::move(loop));
        }
        auto gce = std::make_unique<TGIFGraphicControlExtension>(frame);
        gce->SetDelay(15);
        gce->SetTransparent(false);
        frame->Extensions().Add(std::move(gce));
        // copy takes the whole picture after each frame, so only the copy made after the last
        // frame is saved.
        copy.Assign(exportGif);
    }
    return copy.SaveToData();
}

TEST(GifWriter, PosterExportOfTwoByTwoFrameIsByteExact)
{
    Bitmap b(2, 2);
    b.SetPixel(0, 0, 0);
    b.SetPixel(1, 0, LedRed);
    b.SetPixel(0, 1, LedGreen);
    b.SetPixel(1, 1, LedYellow);

    // Pixels 0, 180, 30, 210; codes (9 bits) clear 256, 0, 180, 30, 210, end 257.
    const QByteArray expected = QByteArray("GIF89a") + Le16(2) + Le16(2) + Bytes({0x77, 0, 0})
                              + LoopExtension(0)
                              + Bytes({0x21, 0xF9, 4, 0, 15, 0, 0, 0})
                              + Bytes({0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x87}) + WebTableBytes()
                              + Bytes({8, 7, 0x00, 0x01, 0xD0, 0xF2, 0x20, 0x2D, 0x20, 0})
                              + Bytes({0x3B});
    // The six 9-bit codes fill 54 bits, packed least significant bit first into 7 bytes. 256 gives
    // 0x00; its top bit and the code 0 give 0x01; 180, starting at bit 18, gives 0xD0. The local
    // packed byte 0x87 sets the table flag with 256 entries. Comparing hex strings makes a
    // mismatch readable.
    EXPECT_EQ(ExportPoster({b}).toHex(' '), expected.toHex(' '));
}

TEST(GifWriter, DefaultPosterIsOneBlackFrameWithLoopAndDelay)
{
    // A 96 by 128 bitmap with no colour set must come back as one frame whose pixels are all index
    // 0.
    const QByteArray gif = ExportPoster({Bitmap(96, 128)});
    EXPECT_EQ(gif.left(13), QByteArray("GIF89a") + Le16(96) + Le16(128) + Bytes({0x77, 0, 0}));
    TGifPicture back;
    back.LoadFromData(gif);
    ASSERT_EQ(back.Images().Count(), 1);
    TGifFrame* f = back.Images()[0];
    EXPECT_EQ(f->BoundsRect(), QRect(0, 0, 96, 128));
    EXPECT_TRUE(std::all_of(f->Data(), f->Data() + f->DataSize(), [](std::uint8_t p) { return p == 0; }));
    // Both extensions survive the round trip, the loop one first. Delay reads the 15 from the
    // control extension.
    ASSERT_EQ(f->Extensions().Count(), 2);
    EXPECT_NE(dynamic_cast<TGIFAppExtNSLoop*>(f->Extensions()[0]), nullptr);
    EXPECT_EQ(f->Delay(), 15);
}

TEST(GifWriter, ThreeFrameExportLoopsOnlyOnFirstFrame)
{
    const QByteArray gif = ExportPoster({Bitmap(8, 8, LedRed), Bitmap(8, 8, LedGreen), Bitmap(8, 8, LedYellow)});
    TGifPicture back;
    back.LoadFromData(gif);
    ASSERT_EQ(back.Images().Count(), 3);
    const int expectedIndex[3] = {180, 30, 210};
    for (int i = 0; i < 3; ++i) {
        TGifFrame* f = back.Images()[i];
        // Only frame 0 carries the loop extension, so frames 1 and 2 hold just their control
        // extension.
        EXPECT_EQ(f->Extensions().Count(), i == 0 ? 2 : 1) << i;
        EXPECT_EQ(dynamic_cast<TGIFAppExtNSLoop*>(f->Extensions()[0]) != nullptr, i == 0) << i;
        EXPECT_EQ(f->Delay(), 15) << i;
        EXPECT_EQ(f->Pixel(3, 3), expectedIndex[i]);
    }
}

// A frame with a local table of the given colours and the given pixels.
std::unique_ptr<TGifFrame> MakeFrame(TGifPicture& image, int width, int height, int colors,
                                     const std::vector<int>& pixels)
{
    // The frame is made for image but not added; callers pass it to image.Add. Colour i is (i*40,
    // i*20, i*10) cut to 8 bits, so index 1 is (40, 20, 10). With colors 0 the frame gets no table
    // of its own.
    auto f = std::make_unique<TGifFrame>(&image);
    f->PlaceFrame(0, 0, width, height);
    for (int i = 0; i < colors; ++i)
        f->ColorMap().Add(TGIFColor{std::uint8_t(i * 40), std::uint8_t(i * 20), std::uint8_t(i * 10)});
    // Pixels fill Data in row-major order.
    for (size_t i = 0; i < pixels.size(); ++i)
        f->Data()[i] = std::uint8_t(pixels[i]);
    return f;
}

TEST(GifWriter, TwoColourFrameUsesMinimumCodeSizeTwo)
{
    TGifPicture image;
    image.Add(MakeFrame(image, 2, 2, 2, {0, 1, 0, 1}));
    // clear 4, 0, 1, 6 at 3 bits; after 6 the next free entry (8) passes 7, so
    // the end code 5 goes at 4 bits: 4 | 0<<3 | 1<<6 | 6<<9 | 5<<12 = 0x5C44.
    const QByteArray expected = QByteArray("GIF87a") + Le16(2) + Le16(2) + Bytes({0x00, 0, 0})
                              + Bytes({0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x80}) + Bytes({0, 0, 0, 40, 20, 10})
                              + Bytes({2, 2, 0x44, 0x5C, 0}) + Bytes({0x3B});
    // No extension is present, so the header says 87a. The descriptor's packed 0x80 announces a
    // 2-entry local table, (0, 0, 0) and (40, 20, 10).
    EXPECT_EQ(image.SaveToData().toHex(' '), expected.toHex(' '));
}

// The file's buffer is sized from the frames; a comment far past that size
// still comes out whole, here as 392 sub-blocks of 255 bytes and one of 40.
TEST(GifWriter, CommentLargerThanTheRoomForExtensions)
{
    TGifPicture image;
    image.Add(MakeFrame(image, 2, 2, 2, {0, 1, 0, 1}));
    auto comment = std::make_unique<TGIFCommentExtension>(image.Images()[0]);
    // 100000 bytes is 392 times 255, which is 99960, plus 40.
    comment->Lines = {QByteArray(100000, 'q')};
    image.Images()[0]->Extensions().Add(std::move(comment));
    QByteArray blocks;
    for (int i = 0; i < 392; ++i)
        blocks += Bytes({255}) + QByteArray(255, 'q');
    blocks += Bytes({40}) + QByteArray(40, 'q') + Bytes({0});
    // The comment extension is written before the image descriptor of the frame that holds it.
    const QByteArray expected = QByteArray("GIF89a") + Le16(2) + Le16(2) + Bytes({0x00, 0, 0})
                              + Bytes({0x21, 0xFE}) + blocks
                              + Bytes({0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0x80}) + Bytes({0, 0, 0, 40, 20, 10})
                              + Bytes({2, 2, 0x44, 0x5C, 0}) + Bytes({0x3B});
    EXPECT_TRUE(image.SaveToData() == expected);
}

TEST(GifWriter, ColourTablesArePaddedToAPowerOfTwo)
{
    struct Case {
        int colors;
        int packed;
        int written;
    };
    // Each count is padded to the next power of two, at least 2. The packed byte holds the local
    // table flag and log2 of the written size minus one, so 5 colours give 8 entries and 0x82. The
    // minimum code size is that bit count, never below 2.
    const Case cases[] = {{1, 0x80, 2}, {2, 0x80, 2}, {3, 0x81, 4}, {5, 0x82, 8}, {9, 0x83, 16}, {200, 0x87, 256}};
    for (const Case& c : cases) {
        TGifPicture image;
        image.Add(MakeFrame(image, 1, 1, c.colors, {0}));
        const QByteArray gif = image.SaveToData();
        // Header and screen descriptor take 13 bytes and no global table follows, so the image
        // descriptor starts there. Its packed byte is at offset 9 and the table at 10.
        const qsizetype desc = 13;
        EXPECT_EQ(std::uint8_t(gif[desc + 9]), c.packed) << c.colors;
        const QByteArray table = gif.mid(desc + 10, c.written * 3);
        for (int i = c.colors; i < c.written; ++i)
            EXPECT_EQ(table.mid(i * 3, 3), Bytes({0, 0, 0})) << c.colors << " entry " << i;
        // The minimum code size byte follows the table.
        EXPECT_EQ(std::uint8_t(gif[desc + 10 + c.written * 3]), std::max(2, std::uint8_t(c.packed & 7) + 1));
    }
}

TEST(GifWriter, GlobalTableIsPaddedToTheSizeFieldThatCoversLocalTables)
{
    // The global table holds 4 colours. Frame 0 has no table of its own and uses global index 3;
    // frame 1 has 20 local colours and uses index 19.
    TGifPicture image;
    for (int i = 0; i < 4; ++i)
        image.GlobalColorMap().Add(TGIFColor{std::uint8_t(i), 0, 0});
    image.Add(MakeFrame(image, 1, 1, 0, {3}));
    image.Add(MakeFrame(image, 1, 1, 20, {19}));
    const QByteArray gif = image.SaveToData();
    // Size field 4 (32 entries): a reader takes the global table as 32 entries.
    EXPECT_EQ(std::uint8_t(gif[10]), 0x80 | 0x40 | 0x04);
    // The 4 real entries are followed by 28 zero entries, and the first image descriptor begins
    // right after the 32 entries.
    EXPECT_EQ(gif.mid(13 + 4 * 3, 28 * 3), QByteArray(28 * 3, '\0'));
    EXPECT_EQ(gif[13 + 32 * 3], ',');
    TGifPicture back;
    // Reading back must find both frames with their indices unchanged, each read against its own
    // table.
    back.LoadFromData(gif);
    ASSERT_EQ(back.Images().Count(), 2);
    EXPECT_EQ(back.Images()[0]->Pixel(0, 0), 3);
    EXPECT_EQ(back.Images()[1]->Pixel(0, 0), 19);
}

// 263 pixels whose neighbouring pairs never repeat (0,0,1,0,2,0,3,...) send one
// code each: clear and 255 codes at 9 bits, then 8 codes and the end code at 10
// bits, 2394 bits = 300 bytes.
TEST(GifWriter, ThreeHundredDataBytesMakeSubBlocksOf255And45)
{
    // Even positions 2k get k for k from 1 to 131; odd positions and position 0 stay 0.
    std::vector<int> pixels(263);
    for (int k = 1; 2 * k < 263; ++k)
        pixels[size_t(2 * k)] = k;
    TGifPicture image;
    image.Add(MakeFrame(image, 263, 1, 256, pixels));
    const QByteArray gif = image.SaveToData();
    // The image data starts after the header and screen (13), the descriptor (10) and the
    // 256-entry local table (768). The minimum code size 8 comes first, then the sub-block
    // lengths.
    const qsizetype data = 13 + 10 + 768;
    EXPECT_EQ(std::uint8_t(gif[data]), 8);
    EXPECT_EQ(std::uint8_t(gif[data + 1]), 255);
    EXPECT_EQ(std::uint8_t(gif[data + 2 + 255]), 45);
    EXPECT_EQ(std::uint8_t(gif[data + 2 + 255 + 1 + 45]), 0);
    // The total is the minimum code size byte, two length bytes with 255 and 45 data bytes, the
    // zero block and the 0x3B trailer.
    EXPECT_EQ(gif.size(), data + 2 + 255 + 1 + 45 + 1 + 1);
}

TEST(GifWriter, BlockWriterCutsSubBlocks)
{
    TGIFMemoryStream out;
    {
        // The writer sits in its own block, so it is gone before the stream's bytes are read.
        TGIFWriter writer(out);
        const QByteArray data(300, 'x');
        writer.Write(data.constData(), data.size());
    }
    const QByteArray bytes = out.ToByteArray();
    // 300 bytes come out as length 255 and 255 bytes, then length 45 and 45 bytes; the writer adds
    // no zero block of its own.
    ASSERT_EQ(bytes.size(), 302);
    EXPECT_EQ(std::uint8_t(bytes[0]), 255);
    EXPECT_EQ(std::uint8_t(bytes[256]), 45);
    // A writer on the same stream refuses to read or seek, throwing GIFException.
    TGIFWriter writer(out);
    char c;
    EXPECT_THROW(writer.Read(&c, 1), GIFException);
    EXPECT_THROW(writer.Seek(0), GIFException);
}

TEST(GifWriter, VersionIs87aUntilAFrameNeedsExtensions)
{
    TGifPicture image;
    image.Add(MakeFrame(image, 1, 1, 2, {1}));
    EXPECT_EQ(image.SaveToData().left(6), QByteArray("GIF87a"));
    TGifFrame* f = image.Images()[0];
    // A control extension on one frame is enough to raise the header to 89a.
    f->Extensions().Add(std::make_unique<TGIFGraphicControlExtension>(f));
    EXPECT_EQ(image.SaveToData().left(6), QByteArray("GIF89a"));
}

TEST(GifWriter, ExtensionBodies)
{
    TGifPicture image;
    image.Add(MakeFrame(image, 1, 1, 2, {0}));
    TGifFrame* f = image.Images()[0];

    struct Case {
        const char* name;
        std::function<std::unique_ptr<TGIFExtension>()> make;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"loop for ever", [&] { return std::make_unique<TGIFAppExtNSLoop>(f); }, LoopExtension(0)},
        {"loop 3 with buffer",
         [&] {
             auto e = std::make_unique<TGIFAppExtNSLoop>(f);
             e->LoopCount = 3;
             // The buffer size goes out as a second sub-block: length 5, id 2, then 0x01020304
             // little-endian as 4, 3, 2, 1.
             e->BufferSize = 0x01020304;
             return e;
         },
         Bytes({0x21, 0xFF, 0x0B}) + QByteArray("NETSCAPE2.0") + Bytes({3, 1, 3, 0, 5, 2, 4, 3, 2, 1, 0})},
        {"control",
         [&] {
             auto e = std::make_unique<TGIFGraphicControlExtension>(f);
             // In the packed byte, disposal 2 shifted left by 2 gives 8, user input adds 2 and
             // transparency adds 1, giving 0x0B. The delay 0x0102 goes out as 0x02, 0x01.
             e->SetDisposal(2);
             e->SetUserInput(true);
             e->SetDelay(0x0102);
             e->SetTransparent(true);
             e->SetTransparentColorIndex(1);
             return e;
         },
         Bytes({0x21, 0xF9, 4, 0x0B, 0x02, 0x01, 1, 0})},
        {"comment",
         [&] {
             auto e = std::make_unique<TGIFCommentExtension>(f);
             // Each line becomes one sub-block. The empty line writes nothing, since a zero length
             // would end the extension.
             e->Lines = {"ab", "", "c"};
             return e;
         },
         Bytes({0x21, 0xFE, 2, 'a', 'b', 1, 'c', 0})},
        {"plain text",
         [&] {
             auto e = std::make_unique<TGIFTextExtension>(f);
             // The 12 grid bytes are written as one sub-block of length 12, before the text lines.
             e->Grid() = {1, 0, 2, 0, 3, 0, 4, 0, 5, 6, 7, 8};
             e->Lines = {"hi"};
             return e;
         },
         Bytes({0x21, 0x01, 12, 1, 0, 2, 0, 3, 0, 4, 0, 5, 6, 7, 8, 2, 'h', 'i', 0})},
        {"unknown application",
         [&] {
             auto e = std::make_unique<TGIFUnknownAppExtension>(f);
             // The 8-byte identifier and the 3-byte authentication code together fill the 11-byte
             // application block.
             e->SetIdentifier("XMP Data");
             e->SetAuthentication("XMP");
             e->Blocks = {TGIFBlock("abc"), TGIFBlock("d")};
             return e;
         },
         Bytes({0x21, 0xFF, 11}) + QByteArray("XMP DataXMP") + Bytes({3, 'a', 'b', 'c', 1, 'd', 0})},
    };
    for (const Case& c : cases) {
        auto ext = c.make();
        TGIFMemoryStream out;
        // Each extension writes its whole block, from introducer and label through terminator,
        // into a fresh stream.
        ext->SaveToStream(out);
        EXPECT_EQ(out.ToByteArray().toHex(' '), c.bytes.toHex(' ')) << c.name;
    }
}

TEST(GifWriter, LongCommentLineIsCutInto255And45)
{
    TGifPicture image;
    image.Add(MakeFrame(image, 1, 1, 2, {0}));
    TGIFCommentExtension comment(image.Images()[0]);
    // A single 300-byte line is longer than one sub-block and is split at 255.
    comment.Lines = {QByteArray(300, 'q')};
    TGIFMemoryStream out;
    comment.SaveToStream(out);
    const QByteArray expected = Bytes({0x21, 0xFE, 255}) + QByteArray(255, 'q') + Bytes({45}) + QByteArray(45, 'q')
                              + Bytes({0});
    EXPECT_EQ(out.ToByteArray(), expected);
}

// One colour: the strings grow by one pixel a code, 0, 258, 259, ... ; 361 codes
// cover 65341 pixels, the last 195 pixels are the string of code 258 + 193.
TEST(GifWriter, OneColourFrameSendsGrowingRuns)
{
    TGifPicture image;
    image.Add(MakeFrame(image, 256, 256, 256, std::vector<int>(65536, 7)));
    const QByteArray gif = image.SaveToData();
    const QByteArray data = giftest::JoinSubBlocks(gif, 13 + 10 + 768);
    const auto codes = giftest::ReadCodes(data, 8);
    // One clear, 362 data codes and the end code; the assert guards the indexing below.
    ASSERT_EQ(codes.size(), 1u + 362 + 1);
    EXPECT_EQ(codes[0].code, 256);
    EXPECT_EQ(codes[1].code, 7);
    // Codes 7, 258, 259 and so on each cover one pixel more than the code before, so code 258 + k
    // - 2 covers k pixels.
    for (int k = 2; k <= 361; ++k)
        EXPECT_EQ(codes[size_t(k)].code, 258 + k - 2) << k;
    EXPECT_EQ(codes[362].code, 258 + 193);
    EXPECT_EQ(codes[363].code, 257);
    // By then the next free entry is past 511, so the end code goes out at 10 bits.
    EXPECT_EQ(codes[363].width, 10);
}

// Noise fills the table: the width reaches 12 and never passes it, and every
// clear after the first comes when the next free entry is 4095.
TEST(GifWriter, NoiseFrameClearsWhenTheTableIsFull)
{
    // A fixed seed makes the pixels, and so the code stream, the same on each run.
    std::mt19937 rng(7);
    std::vector<int> pixels(256 * 256);
    for (int& p : pixels)
        p = int(rng() % 256);
    TGifPicture image;
    image.Add(MakeFrame(image, 256, 256, 256, pixels));
    const QByteArray gif = image.SaveToData();
    const auto codes = giftest::ReadCodes(giftest::JoinSubBlocks(gif, 13 + 10 + 768), 8);
    int maxWidth = 0;
    int clears = 0;
    for (size_t i = 0; i < codes.size(); ++i) {
        maxWidth = std::max(maxWidth, codes[i].width);
        // i > 0 skips the clear that opens the stream, so each counted clear came from a full
        // table.
        if (codes[i].code == 256 && i > 0) {
            ++clears;
            EXPECT_EQ(codes[i].nextFree, 4095) << i;
        }
    }
    EXPECT_EQ(maxWidth, 12);
    EXPECT_GT(clears, 0);
    TGifPicture back;
    back.LoadFromData(gif);
    ASSERT_EQ(back.Images().Count(), 1);
    // The noise must also decode back pixel for pixel.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), back.Images()[0]->Data()));
}

TEST(GifWriter, RunLengthEncoderStaysInItsLimitsAndRoundTrips)
{
    struct Case {
        const char* name;
        int colors;
        int width;
        int height;
        std::function<int(int, int)> pixel;
    };
    const Case cases[] = {
        {"solid", 256, 96, 128, [](int, int) { return 5; }},
        {"stripes", 256, 97, 31, [](int x, int) { return (x / 7) % 3; }},
        {"two colours", 2, 50, 40, [](int x, int y) { return (x * y / 5) & 1; }},
        {"noise", 16, 64, 64, [](int x, int y) { return (x * 7919 + y * 104729) % 13; }},
        {"one pixel", 4, 1, 1, [](int, int) { return 3; }},
    };
    for (const Case& c : cases) {
        TGifPicture image;
        // Encoder kind 1 is the one the test name calls run-length. The checks below bound how
        // many codes it sends between clears.
        image.SetEncoderKind(1);
        std::vector<int> pixels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                pixels.push_back(c.pixel(x, y));
        image.Add(MakeFrame(image, c.width, c.height, c.colors, pixels));
        const QByteArray gif = image.SaveToData();
        TGifPicture back;
        back.LoadFromData(gif);
        ASSERT_EQ(back.Images().Count(), 1) << c.name;
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), back.Images()[0]->Data())) << c.name;

        // The table's bit count gives the written table size and, raised to at least 2, the
        // minimum code size. For example, 16 colours give 4 bits, a 48-byte table and a limit of
        // 14 codes.
        const int bits = image.Images()[0]->ColorMap().BitsPerPixel();
        const int minimum = std::max(bits, 2);
        // Tables of 8 colours or fewer allow 9 codes between clears; larger ones allow (1 <<
        // minimum) - 2, which is 254 for 256 colours.
        const int limit = bits <= 3 ? 9 : (1 << minimum) - 2;
        const qsizetype at = 13 + 10 + 3 * (1 << bits);
        int sinceClear = 0;
        for (const auto& code : giftest::ReadCodes(giftest::JoinSubBlocks(gif, at), minimum)) {
            if (code.code == (1 << minimum)) {
                sinceClear = 0;
                continue;
            }
            if (code.code == (1 << minimum) + 1)
                break;
            // Each code after a clear counts against the limit until the next clear, and the end
            // code stops the count.
            EXPECT_LT(sinceClear++, limit) << c.name;
        }
    }
}

TEST(GifWriter, RefusesWhatCannotBeWritten)
{
    TGifPicture empty;
    try {
        // An empty picture has no version to write and is refused.
        empty.SaveToData();
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Unsupported GIF version");
    }
    TGifPicture image;
    // Pixel value 7 lies outside the 4-entry table and is refused.
    image.Add(MakeFrame(image, 2, 1, 4, {1, 7}));
    try {
        image.SaveToData();
        FAIL();
    } catch (const GIFException& e) {
        EXPECT_STREQ(e.what(), "Color not in color table");
    }
}

TEST(GifWriter, InterlacedGlobalTableFrameIsWrittenInPassOrder)
{
    // 16 global colours, entry i with red channel i. The frame has no local table, and row y holds
    // the value y.
    TGifPicture image;
    for (int i = 0; i < 16; ++i)
        image.GlobalColorMap().Add(TGIFColor{std::uint8_t(i), 0, 0});
    std::vector<int> rows(10);
    for (int y = 0; y < 10; ++y)
        rows[size_t(y)] = y;
    auto f = MakeFrame(image, 1, 10, 0, rows);
    f->SetInterlaced(true);
    image.Add(std::move(f));
    const QByteArray gif = image.SaveToData();
    // The descriptor follows the header, the screen and the 48-byte global table. Packed 0x40 sets
    // only the interlace flag, so no local table follows.
    const qsizetype desc = 13 + 48;
    EXPECT_EQ(std::uint8_t(gif[desc + 9]), 0x40);
    const auto codes = giftest::ReadCodes(giftest::JoinSubBlocks(gif, desc + 10), 4);
    std::vector<int> order;
    // With minimum code size 4, codes below 16 are literal pixels. Every row value differs, so
    // each row is sent as one code and the codes show the row order.
    for (const auto& c : codes)
        if (c.code < 16)
            order.push_back(c.code);
    // The passes write rows 0 and 8 (every 8th from 0), then 4 (every 8th from 4), then 2 and 6
    // (every 4th from 2), then the odd rows.
    EXPECT_EQ(order, (std::vector<int>{0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));
}

} // namespace
} // namespace korva
