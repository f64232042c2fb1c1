/*
 * Checks CLedParameterSet's defaults and its Serialize through an Archive on a QBuffer. Serialize
 * stores seven 4-byte little-endian ints in the order type, height, width, colour, the two
 * reserved fields and scan frequency, and loads them back in the same order.
 */
#include <QBuffer>

#include <gtest/gtest.h>

#include "shell/ledparameterset.h"
#include "platform/archive.h"

using namespace korva;

TEST(CLedParameterSet, NewRecordDescribesA480x240OneColourHorizontalScreen)
{
    CLedParameterSet p;
    EXPECT_EQ(p.LedType, PosterLed);
    EXPECT_EQ(p.LedWidth, 480);
    EXPECT_EQ(p.LedHeight, 240);
    EXPECT_EQ(p.Color, OneColor);
    EXPECT_EQ(p.ScanFrequency, 0);
    EXPECT_TRUE(p.ScanText.isEmpty());
    EXPECT_TRUE(p.WiringText.isEmpty());
}

TEST(CLedParameterSet, StoresSevenIntsInFileOrder)
{
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        Archive ar(&buf, Archive::Mode::Store);
        CLedParameterSet p;
        p.Serialize(ar);
        ar.Close();
    }
    // Defaults as stored: type 1, height 240, width 480 (0x1E0), colour 1, then 0, 1 and scan 0;
    // height comes before width.
    const QByteArray expected = QByteArray::fromHex(
        "01000000" "F0000000" "E0010000" "01000000" "00000000" "01000000" "00000000");
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
}

TEST(CLedParameterSet, LoadsStoredValuesUnchecked)
{
    QByteArray bytes = QByteArray::fromHex(
        "02000000" "40000000" "00010000" "02000000" "05000000" "FFFFFFFF" "3C000000");
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    Archive ar(&buf, Archive::Mode::Load);
    CLedParameterSet p;
    // Set before loading to show that Serialize leaves the text fields untouched.
    p.ScanText = QStringLiteral("16扫描");
    p.Serialize(ar);
    EXPECT_EQ(p.LedType, BarLed);
    EXPECT_EQ(p.LedHeight, 64);
    EXPECT_EQ(p.LedWidth, 256);
    EXPECT_EQ(p.Color, TwoColor);
    EXPECT_EQ(p.Reserved1, 5);
    // FFFFFFFF comes back as -1, since loaded values get no range check.
    EXPECT_EQ(p.Reserved2, -1);
    EXPECT_EQ(p.ScanFrequency, 60);
    EXPECT_EQ(p.ScanText, QStringLiteral("16扫描")); // not in the file
}
