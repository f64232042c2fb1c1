#include <gtest/gtest.h>

#include "content/picture/rtfdoc.h"
#include "picturetestkit.h"

using namespace korva;
using namespace korva::picturekit;

namespace {

CRtfDoc SampleDoc()
{
    CRtfText run(Bytes({0xCB, 0xCE, 0xCC, 0xE5})); // 宋体
    run.Size = 12;
    run.Bold = 1;
    run.Underline = 1;
    run.TextColor = 255;
    run.Text = Bytes({0xD6, 0xD0}); // 中
    CRtfDoc doc;
    doc.Paragraphs.push_back(Paragraph({run}, 1, "0.50"));
    return doc;
}

// The bytes of SampleDoc worked out by hand.
QByteArray SampleDocBytes()
{
    return Le32(1)                                       // paragraphs
           + Str("0.50") + Le32(1) + Le32(1)             // spacing, centred, one run
           + Str(Bytes({0xCB, 0xCE, 0xCC, 0xE5}))        // face
           + Le32(16) + Le32(0)                          // nominal height, reserved
           + Bytes({1, 0, 1})                            // bold, italic, underline
           + Le32(255)                                   // colour
           + Str(Bytes({0xD6, 0xD0}))                    // text
           + Le32(12);                                   // size
}

TEST(RtfRecords, DocumentBytes)
{
    CRtfDoc doc = SampleDoc();
    EXPECT_EQ(Store([&](Archive& ar) { doc.Serialize(ar); }), SampleDocBytes());
}

TEST(RtfRecords, LoadingAppendsAndKeepsEveryByte)
{
    // Bytes that are not what the reader writes (a flag of 7, a wide face, a long
    // text) still come back as they were.
    CRtfText odd(Bytes({'@', 0xCB, 0xCE, 'x'}));
    odd.Bold = 7;
    odd.NominalHeight = -3;
    odd.Reserved = 99;
    odd.Text = QByteArray(300, 'q');
    CRtfDoc doc = SampleDoc();
    doc.Paragraphs.push_back(Paragraph({odd}, 2, "not a number"));
    const QByteArray bytes = Store([&](Archive& ar) { doc.Serialize(ar); });

    CRtfDoc loaded;
    Load(bytes, [&](Archive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded, doc);
    EXPECT_EQ(Store([&](Archive& ar) { loaded.Serialize(ar); }), bytes);
}

TEST(RtfRecords, DamagedCountsAreRefusedBeforeAllocating)
{
    const QByteArray cases[] = {
        Le32(-1),                                  // negative paragraph count
        Le32(0x7FFFFFFF),                          // more paragraphs than bytes
        Le32(1) + Str("0.00") + Le32(0) + Le32(1000000), // more runs than bytes
        SampleDocBytes().left(SampleDocBytes().size() - 1), // cut short
    };
    for (const QByteArray& bytes : cases) {
        CRtfDoc doc;
        EXPECT_THROW(Load(bytes, [&](Archive& ar) { doc.Serialize(ar); }), ArchiveException) << bytes.toHex().constData();
    }
}

} // namespace
