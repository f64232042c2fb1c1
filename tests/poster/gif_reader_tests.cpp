// The reader on GIF files put together by hand.

#include <gtest/gtest.h>

#include <random>

#include <QBuffer>
#include <QImageReader>

#include "gif_test_util.h"
#include "poster/gif/gifapplicationextension.h"
#include "poster/gif/gifgraphiccontrolextension.h"
#include "poster/gif/gifpicture.h"
#include "poster/gif/giftextextension.h"

namespace korva {
namespace {

using giftest::Bytes;
using giftest::Descriptor;
using giftest::Header;
using giftest::ImageData;
using giftest::Le16;

// 2x2 frame of pixels 1, 2, 3, 1 with a 4-colour global table: min code size 2,
// clear 4, 1, 2, 3 at 3 bits; after the code 3 the next free entry reaches 8, so
// the last pixel 1 and the end code 5 go at 4 bits.
QByteArray SmallImageData()
{
    return ImageData(2, {{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {5, 4}});
}

QByteArray SmallGif(const QByteArray& beforeImage = QByteArray(), const QByteArray& afterData = Bytes({0x3B}))
{
    return Header(2, 2, 2) + beforeImage + Descriptor(0, 0, 2, 2) + SmallImageData() + afterData;
}

std::vector<int> Pixels(const TGifFrame& f)
{
    return std::vector<int>(f.Data(), f.Data() + f.DataSize());
}

QString LoadError(const QByteArray& gif)
{
    TGifPicture image;
    try {
        image.LoadFromData(gif);
    } catch (const GIFException& e) {
        return e.Message();
    }
    return QString();
}

TEST(GifReader, ReadsAHandMadeFile)
{
    TGifPicture image;
    giftest::Warnings w;
    w.Attach(image);
    image.LoadFromData(SmallGif());
    EXPECT_TRUE(w.list.isEmpty()) << w.list.join("; ").toStdString();
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.GlobalColorMap().Count(), 4);
    ASSERT_EQ(image.Images().Count(), 1);
    EXPECT_EQ(Pixels(*image.Images()[0]), (std::vector<int>{1, 2, 3, 1}));
}

TEST(GifReader, SignatureMayStartFourBytesIn)
{
    TGifPicture image;
    image.LoadFromData(QByteArray("abcd") + SmallGif());
    ASSERT_EQ(image.Images().Count(), 1);
    EXPECT_EQ(LoadError(QByteArray("abcde") + SmallGif()), "Invalid GIF signature");
    EXPECT_EQ(LoadError(QByteArray("gif89a") + SmallGif().mid(6)), QString());
    EXPECT_EQ(LoadError(QByteArray("GIF")), "Premature end of data");
}

TEST(GifReader, TruncatedDataKeepsTheFill)
{
    // The file ends after the first data byte (clear, 1 and two bits of the next
    // code); a control extension makes 3 transparent.
    const QByteArray gce = Bytes({0x21, 0xF9, 4, 1, 0, 0, 3, 0});
    const QByteArray cut = SmallImageData().left(3);
    struct Case {
        const char* name;
        QByteArray gif;
        std::vector<int> pixels;
    };
    const Case cases[] = {
        {"transparent", Header(2, 2, 2) + gce + Descriptor(0, 0, 2, 2) + cut, {1, 3, 3, 3}},
        {"opaque", Header(2, 2, 2) + Descriptor(0, 0, 2, 2) + cut, {1, 0, 0, 0}},
        {"no data at all", Header(2, 2, 2) + Descriptor(0, 0, 2, 2), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        TGifPicture image;
        giftest::Warnings w;
        w.Attach(image);
        image.LoadFromData(c.gif);
        ASSERT_EQ(image.Images().Count(), 1) << c.name;
        EXPECT_EQ(Pixels(*image.Images()[0]), c.pixels) << c.name;
        if (c.pixels != std::vector<int>{0, 0, 0, 0}) {
            EXPECT_TRUE(w.list.contains("Decoder bit buffer under-run")) << c.name;
        }
    }
}

TEST(GifReader, SubBlockLongerThanTheStreamWarns)
{
    QByteArray gif = Header(2, 2, 2) + Descriptor(0, 0, 2, 2) + Bytes({2, 40, 0x0C});
    TGifPicture image;
    giftest::Warnings w;
    w.Attach(image);
    image.LoadFromData(gif);
    EXPECT_TRUE(w.list.contains("Premature end of data"));
    EXPECT_TRUE(w.list.contains("Decoder bit buffer under-run"));
}

TEST(GifReader, Trailer)
{
    struct Case {
        const char* name;
        QByteArray after;
        bool warned;
    };
    const Case cases[] = {
        {"trailer", Bytes({0x3B}), false},
        {"none", QByteArray(), false},
        {"other byte", Bytes({0x99}), true},
    };
    for (const Case& c : cases) {
        TGifPicture image;
        giftest::Warnings w;
        w.Attach(image);
        image.LoadFromData(SmallGif(QByteArray(), c.after));
        EXPECT_EQ(image.Images().Count(), 1) << c.name;
        EXPECT_EQ(w.list.contains("Invalid Image trailer"), c.warned) << c.name;
    }
}

// A 1x10 interlaced frame whose stream sends 0, 8, 4, 2, 6, 1, 3, 5, 7, 9: min
// code size 4, 5-bit codes throughout (the next free entry stays below 32).
QByteArray InterlacedGif(int pixelsSent)
{
    const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<std::pair<int, int>> codes{{16, 5}};
    for (int i = 0; i < pixelsSent; ++i)
        codes.push_back({order[i], 5});
    if (pixelsSent == 10)
        codes.push_back({17, 5});
    return Header(1, 10, 4) + Descriptor(0, 0, 1, 10, 0x40) + ImageData(4, codes) + Bytes({0x3B});
}

TEST(GifReader, InterlacedRowsComeInPassOrder)
{
    TGifPicture image;
    image.LoadFromData(InterlacedGif(10));
    EXPECT_EQ(Pixels(*image.Images()[0]), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Cut after three pixels: rows 0, 8 and 4 are filled, the rest keep 0.
    TGifPicture cut;
    cut.LoadFromData(InterlacedGif(3));
    EXPECT_EQ(Pixels(*cut.Images()[0]), (std::vector<int>{0, 0, 0, 0, 4, 0, 0, 0, 8, 0}));
}

TEST(GifReader, ApplicationExtensions)
{
    const QByteArray loop3 = Bytes({0x21, 0xFF, 11}) + QByteArray("NETSCAPE2.0") + Bytes({3, 1, 3, 0, 0});
    const QByteArray anim = Bytes({0x21, 0xFF, 11}) + QByteArray("ANIMEXTS1.0") + Bytes({5, 2, 1, 0, 0, 0, 0});
    const QByteArray xmp = Bytes({0x21, 0xFF, 11}) + QByteArray("XMP DataXMP") + Bytes({2, 'a', 'b', 1, 'c', 0});
    // Block size 10: the identifier takes the byte after the 10 bytes, and the
    // body starts on that byte again.
    const QByteArray ten = Bytes({0x21, 0xFF, 10}) + QByteArray("ABCDEFGHIJ") + Bytes({1, 'z', 0});
    // Block size 14: longer than any reader knows; skipped to the sub-blocks.
    const QByteArray fourteen = Bytes({0x21, 0xFF, 14}) + QByteArray("NETSCAPE2.0xyz") + Bytes({1, 'q', 0});

    TGifPicture image;
    image.LoadFromData(SmallGif(loop3 + anim + xmp + ten + fourteen));
    ASSERT_EQ(image.Images().Count(), 1);
    const TGIFExtensionList& ext = image.Images()[0]->Extensions();
    ASSERT_EQ(ext.Count(), 5);
    auto* l = dynamic_cast<TGIFAppExtNSLoop*>(ext[0]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->LoopCount, 3);
    auto* a = dynamic_cast<TGIFAppExtNSLoop*>(ext[1]);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->BufferSize, 1u);
    auto* x = dynamic_cast<TGIFUnknownAppExtension*>(ext[2]);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->Identifier(), QByteArray("XMP Data"));
    ASSERT_EQ(x->Blocks.size(), 2u);
    EXPECT_EQ(x->Blocks[0].Data, QByteArray("ab"));
    EXPECT_EQ(x->Blocks[1].Data, QByteArray("c"));
    auto* t = dynamic_cast<TGIFUnknownAppExtension*>(ext[3]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Identifier() + t->Authentication(), QByteArray("ABCDEFGHIJ\x01"));
    ASSERT_EQ(t->Blocks.size(), 1u);
    EXPECT_EQ(t->Blocks[0].Data, QByteArray("z"));
    auto* f = dynamic_cast<TGIFUnknownAppExtension*>(ext[4]);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->Blocks.size(), 1u);
    EXPECT_EQ(f->Blocks[0].Data, QByteArray("q"));
    EXPECT_EQ(Pixels(*image.Images()[0]), (std::vector<int>{1, 2, 3, 1}));
}

TEST(GifReader, OtherExtensions)
{
    const QByteArray comment = Bytes({0x21, 0xFE, 3, 'a', 'b', 'c', 1, 'd', 0});
    const QByteArray text = Bytes({0x21, 0x01, 12, 1, 0, 2, 0, 3, 0, 4, 0, 5, 6, 7, 8, 2, 'h', 'i', 0});
    TGifPicture image;
    image.LoadFromData(SmallGif(comment + text));
    const TGIFExtensionList& ext = image.Images()[0]->Extensions();
    ASSERT_EQ(ext.Count(), 2);
    EXPECT_EQ(dynamic_cast<TGIFCommentExtension*>(ext[0])->Lines, (QByteArrayList{"abc", "d"}));
    auto* t = dynamic_cast<TGIFTextExtension*>(ext[1]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GridLeft(), 1);
    EXPECT_EQ(t->GridHeight(), 4);
    EXPECT_EQ(t->CellHeight(), 6);
    EXPECT_EQ(t->BackgroundColorIndex(), 8);
    EXPECT_EQ(t->Lines, QByteArrayList{"hi"});
}

// A control block is six bytes whatever its size byte says: writers that put
// another size there still write four fields and a terminator, and the frames after
// the block stay in step. Written back, the block has size 4.
TEST(GifReader, ControlBlockIsSixBytesWhateverItsSize)
{
    struct Case {
        const char* name;
        int size; // the size byte
    };
    const Case cases[] = {{"size 0", 0}, {"size 3", 3}, {"size 5", 5}, {"size 10", 10}, {"size 255", 255}};
    const QByteArray frame = Descriptor(0, 0, 2, 2) + SmallImageData();
    for (const Case& c : cases) {
        // Disposal 2, transparent, delay 7, index 3; the second frame's delay 20.
        const QByteArray first = Bytes({0x21, 0xF9, c.size, 0x09, 7, 0, 3, 0});
        const QByteArray second = Bytes({0x21, 0xF9, c.size, 0x04, 20, 0, 0, 0});
        TGifPicture image;
        giftest::Warnings w;
        w.Attach(image);
        image.LoadFromData(Header(2, 2, 2) + first + frame + second + frame + Bytes({0x3B}));
        EXPECT_TRUE(w.list.isEmpty()) << c.name << ": " << w.list.join("; ").toStdString();
        ASSERT_EQ(image.Images().Count(), 2) << c.name;
        for (int i = 0; i < 2; ++i) {
            const TGifFrame& f = *image.Images()[i];
            EXPECT_FALSE(f.ExtensionsOnly()) << c.name << " frame " << i;
            ASSERT_NE(f.GraphicControlExtension(), nullptr) << c.name << " frame " << i;
            EXPECT_EQ(f.GraphicControlExtension()->BlockSize(), c.size) << c.name << " frame " << i;
            EXPECT_EQ(Pixels(f), (std::vector<int>{1, 2, 3, 1})) << c.name << " frame " << i;
        }
        const TGIFGraphicControlExtension& gce = *image.Images()[0]->GraphicControlExtension();
        EXPECT_EQ(gce.Packed(), 0x09) << c.name;
        EXPECT_EQ(gce.Delay(), 7) << c.name;
        EXPECT_EQ(gce.TransparentColorIndex(), 3) << c.name;
        EXPECT_TRUE(image.Images()[0]->Transparent()) << c.name;
        EXPECT_EQ(image.Images()[1]->GraphicControlExtension()->Delay(), 20) << c.name;
        EXPECT_TRUE(image.SaveToData().contains(Bytes({0x21, 0xF9, 4, 0x09, 7, 0, 3, 0}))) << c.name;
    }
}

// A control block of another size than 4 is read as the format has it: its bytes, the
// fields it holds (the rest 0), then data sub-blocks to their zero byte. Six frames,
// the third's control of each size: every frame is read, in step, with no warning.
QByteArray SixFramesThirdControl(const QByteArray& control)
{
    const QByteArray frame = Descriptor(0, 0, 2, 2) + SmallImageData();
    const QByteArray usual = Bytes({0x21, 0xF9, 4, 0x04, 20, 0, 0, 0});
    QByteArray gif = Header(2, 2, 2);
    for (int i = 0; i < 6; ++i)
        gif += (i == 2 ? control : usual) + frame;
    return gif + Bytes({0x3B});
}

TEST(GifReader, ControlBlocksAreReadByTheirSize)
{
    struct Case {
        const char* name;
        QByteArray control;
        int packed, delay, index; // as read
    };
    // Disposal 2, transparent, delay 7, index 3, as far as the block holds them.
    const Case cases[] = {
        {"size 0", Bytes({0x21, 0xF9, 0, 0}), 0, 0, 0},
        {"size 1", Bytes({0x21, 0xF9, 1, 0x09, 0}), 0x09, 0, 0},
        {"size 2", Bytes({0x21, 0xF9, 2, 0x09, 7, 0}), 0x09, 7, 0},
        {"size 3", Bytes({0x21, 0xF9, 3, 0x09, 7, 0, 0}), 0x09, 7, 0},
        {"size 5", Bytes({0x21, 0xF9, 5, 0x09, 7, 0, 3, 0x55, 0}), 0x09, 7, 3},
        {"size 6", Bytes({0x21, 0xF9, 6, 0x09, 7, 0, 3, 0x55, 0x66, 0}), 0x09, 7, 3},
        {"size 10", Bytes({0x21, 0xF9, 10, 0x09, 7, 0, 3, 1, 2, 3, 4, 5, 6, 0}), 0x09, 7, 3},
        {"size 4 and a data sub-block", Bytes({0x21, 0xF9, 4, 0x09, 7, 0, 3, 2, 0x2C, 0x3B, 0}), 0x09, 7, 3},
        {"size 6 and two data sub-blocks", Bytes({0x21, 0xF9, 6, 0x09, 7, 0, 3, 1, 2, 1, 0x21, 3, 0, 0, 0, 0}), 0x09, 7,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGifPicture image;
        giftest::Warnings w;
        w.Attach(image);
        image.LoadFromData(SixFramesThirdControl(c.control));
        EXPECT_TRUE(w.list.isEmpty()) << w.list.join("; ").toStdString();
        EXPECT_TRUE(image.LostStep().isEmpty());
        ASSERT_EQ(image.Images().Count(), 6);
        for (int i = 0; i < 6; ++i) {
            const TGifFrame& f = *image.Images()[i];
            EXPECT_FALSE(f.ExtensionsOnly()) << "frame " << i;
            ASSERT_NE(f.GraphicControlExtension(), nullptr) << "frame " << i;
            EXPECT_EQ(f.GraphicControlExtension()->Delay(), i == 2 ? c.delay : 20) << "frame " << i;
            EXPECT_EQ(Pixels(f), (std::vector<int>{1, 2, 3, 1})) << "frame " << i;
        }
        const TGIFGraphicControlExtension& gce = *image.Images()[2]->GraphicControlExtension();
        EXPECT_EQ(gce.Packed(), c.packed);
        EXPECT_EQ(gce.TransparentColorIndex(), c.index);
        EXPECT_EQ(image.Images()[2]->Transparent(), (c.packed & 1) != 0);
        // Written back as the usual block.
        EXPECT_TRUE(image.SaveToData().contains(Bytes({0x21, 0xF9, 4, c.packed, c.delay, 0, c.index, 0})));
        // Qt's reader, a peer that reads by the size byte, finds the six as well.
        if (QImageReader::supportedImageFormats().contains("gif")) {
            QBuffer buffer;
            buffer.setData(SixFramesThirdControl(c.control));
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "gif");
            int theirs = 0;
            while (theirs < 10 && !reader.read().isNull())
                ++theirs;
            EXPECT_EQ(theirs, 6);
        }
    }
}

// A block whose size byte or terminator is damaged keeps step with the frames after
// it. A graphic control of the usual size 4 is its six bytes whatever its terminator
// (one read as a data sub-block here would take the next image in, or run past the
// file's end); one of size 0 with the usual fields after it likewise. A plain text is
// read by its size byte where the usual twelve bytes would lose step, and as the
// usual twelve where only its size byte is wrong.
TEST(GifReader, DamagedBlocksKeepStepWithTheFramesAfterThem)
{
    struct Case {
        const char* name;
        QByteArray block;
        int packed;     // the control's fields as read; -1: a plain text
        int background; // the text's twelfth grid byte as read (0 where it holds eleven)
    };
    const QByteArray grid11 = Bytes({1, 0, 2, 0, 3, 0, 4, 0, 5, 6, 7});
    const QByteArray line = Bytes({2, 'h', 'i', 0});
    const Case cases[] = {
        {"size 4, a terminator that would take the next image in", Bytes({0x21, 0xF9, 4, 0x09, 7, 0, 3, 0x0B}), 0x09, 0},
        {"size 4, a terminator past the file's end", Bytes({0x21, 0xF9, 4, 0x09, 7, 0, 3, 0xFF}), 0x09, 0},
        {"size 4, a terminator that loses step", Bytes({0x21, 0xF9, 4, 0x09, 7, 0, 3, 0x01}), 0x09, 0},
        {"size 0 and the usual fields", Bytes({0x21, 0xF9, 0, 0x0F, 7, 0, 3, 0}), 0x0F, 0},
        {"plain text of size 11", Bytes({0x21, 0x01, 11}) + grid11 + line, -1, 0},
        {"plain text of size 13", Bytes({0x21, 0x01, 13}) + grid11 + Bytes({8, 9}) + line, -1, 8},
        {"plain text of size 15", Bytes({0x21, 0x01, 15}) + grid11 + Bytes({8, 9, 10, 11}) + line, -1, 8},
        {"plain text of twelve bytes under a size byte of 11", Bytes({0x21, 0x01, 11}) + grid11 + Bytes({8}) + line,
         -1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGifPicture image;
        giftest::Warnings w;
        w.Attach(image);
        image.LoadFromData(SixFramesThirdControl(c.block));
        EXPECT_TRUE(w.list.isEmpty()) << w.list.join("; ").toStdString();
        EXPECT_TRUE(image.Damage().isEmpty()) << image.Damage().toStdString();
        ASSERT_EQ(image.Images().Count(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_FALSE(image.Images()[i]->ExtensionsOnly()) << "frame " << i;
            EXPECT_EQ(Pixels(*image.Images()[i]), (std::vector<int>{1, 2, 3, 1})) << "frame " << i;
        }
        const TGIFExtensionList& ext = image.Images()[2]->Extensions();
        ASSERT_EQ(ext.Count(), 1);
        if (c.packed >= 0) {
            const auto* gce = dynamic_cast<const TGIFGraphicControlExtension*>(ext[0]);
            ASSERT_NE(gce, nullptr);
            EXPECT_EQ(gce->Packed(), c.packed);
            EXPECT_EQ(gce->Delay(), 7);
            EXPECT_EQ(gce->TransparentColorIndex(), 3);
        } else {
            const auto* text = dynamic_cast<const TGIFTextExtension*>(ext[0]);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->GridLeft(), 1);
            EXPECT_EQ(text->CellHeight(), 6);
            EXPECT_EQ(text->BackgroundColorIndex(), c.background);
            EXPECT_EQ(text->Lines, QByteArrayList{"hi"});
        }
    }
}

// The usual control block with any one byte damaged (its size byte, its packed
// fields, its terminator) is read in step: every frame after it is read, and nothing
// is said lost.
TEST(GifReader, AUsualControlWithAnyByteDamagedKeepsStep)
{
    const QByteArray usual = Bytes({0x21, 0xF9, 4, 0x09, 7, 0, 3, 0});
    for (const int at : {2, 3, 7}) {
        for (int value = 0; value < 256; ++value) {
            SCOPED_TRACE(testing::Message() << "byte " << at << " = " << value);
            QByteArray control = usual;
            control[at] = char(value);
            TGifPicture image;
            image.LoadFromData(SixFramesThirdControl(control));
            ASSERT_EQ(image.Images().Count(), 6);
            for (int i = 0; i < 6; ++i)
                ASSERT_FALSE(image.Images()[i]->ExtensionsOnly()) << "frame " << i;
            EXPECT_TRUE(image.Damage().isEmpty()) << image.Damage().toStdString();
        }
    }
}

// What the reader could not read whole is said in its words, the first only: the
// frames after it may be lost, or the frame shown in part. A whole file, and one with
// no trailer, say nothing; the next load starts afresh.
TEST(GifReader, SaysWhatItCouldNotReadWhole)
{
    const QByteArray frame = Descriptor(0, 0, 2, 2) + SmallImageData();
    const QByteArray whole = Header(2, 2, 2) + frame + frame + frame + Bytes({0x3B});
    const struct {
        const char* name;
        QByteArray gif;
        const char* damage;
    } cases[] = {
        {"cut inside the last image's data", whole.left(whole.size() - 4), "Premature end of data"},
        {"whole", whole, ""},
        {"the second image's codes stopping short",
         Header(2, 2, 2) + frame + Descriptor(0, 0, 2, 2) + Bytes({2, 0}) + frame + Bytes({0x3B}),
         "Decoder bit buffer under-run"},
        {"no trailer", whole.chopped(1), ""},
        {"cut inside a comment", Header(2, 2, 2) + frame + Bytes({0x21, 0xFE, 5, 'a'}), "Premature end of data"},
        {"a stray byte, then a cut image",
         Header(2, 2, 2) + frame + Bytes({0x77}) + frame.left(12), "Unknown GIF block type"},
        {"an extension without its introducer",
         Header(2, 2, 2) + frame + Bytes({0x21, 0xFE, 1, 'a', 0, 0x55}) + frame + Bytes({0x3B}),
         "Invalid extension introducer"},
    };
    TGifPicture image;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            image.LoadFromData(c.gif);
        } catch (const GIFException&) {
        }
        EXPECT_EQ(image.Damage(), QLatin1String(c.damage));
    }
}

// Where neither the format's reading nor the six bytes keep step with the blocks after
// a control, the reader says it lost step: the frames after it may be lost.
TEST(GifReader, AReadThatLosesStepSaysSo)
{
    const QByteArray frame = Descriptor(0, 0, 2, 2) + SmallImageData();
    struct Case {
        const char* name;
        QByteArray gif;
        int images;
        QString lost;
    };
    const Case cases[] = {
        // Size 3, a sub-block of one byte and its zero, then a stray byte: no reading
        // lands on a block. What is read after it is not the file's frames.
        {"a control out of step", SixFramesThirdControl(Bytes({0x21, 0xF9, 3, 0x09, 7, 0, 1, 0xAA, 0, 0x55})), -1,
         "Invalid extension introducer"},
        {"a stray byte after the third image",
         Header(2, 2, 2) + frame + frame + frame + Bytes({0x77}) + frame + frame + frame + Bytes({0x3B}), 3,
         "Unknown GIF block type"},
        // A zero between blocks, even after an extension, is skipped.
        {"a stray zero after a control", Header(2, 2, 2) + Bytes({0x21, 0xF9, 4, 0, 7, 0, 0, 0, 0}) + frame + frame +
                                             Bytes({0x3B}),
         2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGifPicture image;
        try {
            image.LoadFromData(c.gif);
        } catch (const GIFException&) {
        }
        int images = 0;
        for (const auto& f : image.Images())
            images += f->ExtensionsOnly() ? 0 : 1;
        if (c.images >= 0) {
            EXPECT_EQ(images, c.images);
        } else {
            EXPECT_GE(images, 2);
            EXPECT_LT(images, 6);
        }
        EXPECT_EQ(image.LostStep(), c.lost);
    }
}

TEST(GifReader, ZeroBytesBetweenBlocksAreSkipped)
{
    const QByteArray frame = Descriptor(0, 0, 2, 2) + SmallImageData();
    TGifPicture image;
    image.LoadFromData(Header(2, 2, 2) + Bytes({0, 0}) + frame + Bytes({0, 0, 0}) + frame + Bytes({0, 0x3B}));
    EXPECT_EQ(image.Images().Count(), 2);
}

TEST(GifReader, ErrorsAndWarnings)
{
    const QByteArray gce = Bytes({0x21, 0xF9, 4, 0, 10, 0, 0, 0});
    struct Case {
        const char* name;
        QByteArray gif;
        QString error;
        QString warning;
        int frames;
    };
    const Case cases[] = {
        {"unknown block", Header(2, 2, 2) + Bytes({0x77}), "", "Unknown GIF block type", 0},
        {"unknown extension label", SmallGif(Bytes({0x21, 0x55, 0})), "Unknown extension type", "", 0},
        {"application size below 10", SmallGif(Bytes({0x21, 0xFF, 9}) + QByteArray(9, 'a') + Bytes({0})),
         "Unsupported Application Extension block size", "", 0},
        {"loop sub-block too short",
         SmallGif(Bytes({0x21, 0xFF, 11}) + QByteArray("NETSCAPE2.0") + Bytes({2, 1, 3, 0})), "Invalid GIF data", "",
         0},
        {"buffer sub-block too short",
         SmallGif(Bytes({0x21, 0xFF, 11}) + QByteArray("NETSCAPE2.0") + Bytes({3, 2, 1, 1, 0})), "Invalid GIF data",
         "", 0},
        {"short control extension", Header(2, 2, 2) + Bytes({0x21, 0xF9, 4, 0}), "", "Premature end of data", 1},
        {"short control block of size 5", Header(2, 2, 2) + Bytes({0x21, 0xF9, 5, 0, 1}), "", "Premature end of data",
         1},
        {"zero-size frame",
         Header(2, 2, 2) + gce + Descriptor(0, 0, 0, 0) + SmallImageData() + Bytes({0x3B}), "",
         "Image exceeds Logical Screen size", 1},
        {"extensions only before the trailer", Header(2, 2, 2) + gce + Bytes({0x3B}), "", "", 1},
        // The odd byte ends the extensions and is then read as the image separator.
        {"bad introducer in extension loop",
         Header(2, 2, 2) + gce + Bytes({0x99}) + Descriptor(0, 0, 2, 2).mid(1) + SmallImageData() + Bytes({0x3B}), "",
         "Invalid extension introducer", 1},
        {"minimum code size past 11",
         Header(2, 2, 2) + Descriptor(0, 0, 2, 2) + Bytes({12, 1, 0, 0, 0x3B}), "Invalid GIF data", "", 0},
    };
    for (const Case& c : cases) {
        TGifPicture image;
        giftest::Warnings w;
        w.Attach(image);
        QString error;
        try {
            image.LoadFromData(c.gif);
        } catch (const GIFException& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error) << c.name;
        if (!c.warning.isEmpty()) {
            EXPECT_TRUE(w.list.contains(c.warning)) << c.name << ": " << w.list.join("; ").toStdString();
        }
        EXPECT_EQ(image.Images().Count(), c.frames) << c.name;
    }
}

TEST(GifReader, ZeroSizeFrameTakesTheScreenSize)
{
    TGifPicture image;
    image.LoadFromData(Header(2, 2, 2) + Descriptor(0, 0, 0, 0) + SmallImageData() + Bytes({0x3B}));
    ASSERT_EQ(image.Images().Count(), 1);
    EXPECT_EQ(image.Images()[0]->BoundsRect(), QRect(0, 0, 2, 2));
    EXPECT_EQ(Pixels(*image.Images()[0]), (std::vector<int>{1, 2, 3, 1}));
}

TEST(GifReader, FramesReadBeforeAnErrorStay)
{
    const QByteArray frame = Descriptor(0, 0, 2, 2) + SmallImageData();
    TGifPicture image;
    EXPECT_THROW(image.LoadFromData(Header(2, 2, 2) + frame + Bytes({0x21, 0x55})), GIFException);
    EXPECT_EQ(image.Images().Count(), 1);
}

// Damaged code streams end with the decoder's error, never loop, never read or
// write outside the tables.
TEST(GifReader, CorruptCodeStreams)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> codes;
        QString error;
        std::vector<int> pixels;
    };
    const Case cases[] = {
        // Next free is 6 after the first pixel: 7 is past it.
        {"code past the next free entry", {{4, 3}, {1, 3}, {7, 3}}, "Circular decoder table entry", {}},
        // Nothing is in the table after a clear.
        {"first code is a table entry", {{4, 3}, {6, 3}, {1, 3}}, "Circular decoder table entry", {}},
        {"first code after a later clear", {{4, 3}, {1, 3}, {4, 3}, {7, 3}}, "Circular decoder table entry", {}},
        // The code being defined right now is fine (previous + its first byte).
        {"code equal to the next free entry", {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, "", {1, 1, 1, 0}},
        {"end code right after clear", {{4, 3}, {5, 3}}, "", {0, 0, 0, 0}},
        {"clears only", {{4, 3}, {4, 3}, {4, 3}, {4, 3}}, "", {0, 0, 0, 0}},
        // Colour 3 is past a 2-entry table but still a byte: kept, drawn black.
        {"stream without clear", {{3, 3}, {2, 3}, {5, 3}}, "", {3, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        const QByteArray gif =
            Header(2, 2, 1) + Descriptor(0, 0, 2, 2) + ImageData(2, c.codes) + Bytes({0x3B});
        TGifPicture image;
        QString error;
        try {
            image.LoadFromData(gif);
        } catch (const GIFException& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, c.error) << c.name;
        if (c.error.isEmpty()) {
            ASSERT_EQ(image.Images().Count(), 1) << c.name;
            EXPECT_EQ(Pixels(*image.Images()[0]), c.pixels) << c.name;
            const QImage& bmp = image.Images()[0]->FrameBitmap();
            EXPECT_EQ(bmp.colorTable().size(), 256) << c.name;
        }
    }
}

// Random code streams of every minimum code size: the reader either loads or
// raises the codec's error; nothing else happens.
TEST(GifReader, RandomCodeStreamsEndCleanly)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        const int minimum = 1 + int(rng() % 8);
        QByteArray data;
        const int n = 1 + int(rng() % 600);
        for (int i = 0; i < n; ++i)
            data.append(char(rng()));
        // Start with a clear most of the time so the decoder gets going.
        if (round % 4 != 0)
            data[0] = char((1 << minimum) & 0xFF);
        const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 40);
        const QByteArray gif = Header(w, h, std::min(minimum, 8)) + Descriptor(0, 0, w, h, round % 3 == 0 ? 0x40 : 0)
                             + QByteArray(1, char(minimum)) + giftest::SubBlocks(data) + Bytes({0x3B});
        TGifPicture image;
        try {
            image.LoadFromData(gif);
        } catch (const GIFException&) {
            continue;
        }
        ASSERT_EQ(image.Images().Count(), 1);
        image.Images()[0]->FrameBitmap();
    }
}

TEST(GifReader, SizesAreCappedBeforeAllocation)
{
    EXPECT_EQ(LoadError(QByteArray("GIF89a") + Le16(20000) + Le16(10) + Bytes({0, 0, 0, 0x3B})), "Image too large");
    EXPECT_EQ(LoadError(Header(10, 10) + Descriptor(0, 0, 20000, 1) + Bytes({2, 0, 0x3B})), "Image too large");
    EXPECT_EQ(LoadError(Header(10, 10) + Descriptor(0, 0, 1, 40000) + Bytes({2, 0, 0x3B})), "Image too large");
    // The cap is 16,384 a side, for the screen and for each frame.
    EXPECT_EQ(LoadError(QByteArray("GIF89a") + Le16(16384) + Le16(16384) + Bytes({0, 0, 0, 0x3B})), QString());
    EXPECT_EQ(LoadError(QByteArray("GIF89a") + Le16(10) + Le16(16385) + Bytes({0, 0, 0, 0x3B})), "Image too large");
    EXPECT_EQ(LoadError(Header(10, 10) + Descriptor(0, 0, 16385, 1) + Bytes({2, 0, 0x3B})), "Image too large");
    TGifPicture image;
    image.ReserveLoadPixels(TGifPicture::MaxImagePixels);
    EXPECT_THROW(image.ReserveLoadPixels(1), GIFException);
    // The budget counts every frame of a file.
    TGifPicture limited;
    limited.SetLoadPixelLimit(7);
    const QByteArray frame = Descriptor(0, 0, 2, 2) + SmallImageData();
    limited.LoadFromData(Header(2, 2, 2) + frame + Bytes({0x3B}));
    EXPECT_EQ(limited.Images().Count(), 1);
    EXPECT_THROW(limited.LoadFromData(Header(2, 2, 2) + frame + frame + Bytes({0x3B})), GIFException);
    EXPECT_EQ(limited.Images().Count(), 1);
}

} // namespace
} // namespace korva
