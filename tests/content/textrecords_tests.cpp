/*
 * Checks the byte layout of the three text-area records and that they survive a store-and-load
 * round trip. Each record begins with the plain content-window record, so OwnPart stores an area
 * twice, once whole and once as its sliced CControlWindow base, and keeps only the bytes after the
 * shared prefix. The layout tests compare those trailing bytes with hex literals, and the
 * round-trip tests load a stored area into a fresh object. The last test checks that loading
 * truncated data raises ArchiveException.
 */
#include <gtest/gtest.h>

#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "platform/archive.h"
#include "textkindtestkit.h"

namespace korva {
namespace {

using testkit::Load;
using testkit::Store;

// Removes the spaces first, so the expected bytes can be written in groups; for example, Hex("02
// 6162") gives three bytes.
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The base record comes first: the bytes of the area as a plain content window.
template <typename T>
QByteArray OwnPart(T& area)
{
    // Copying into a CControlWindow slices off the derived fields, so storing it yields only the
    // base record.
    CControlWindow base = area;
    const QByteArray whole = Store(area);
    const QByteArray head = Store(base);
    // If the whole record does not start with the base bytes, this check fails, but the tail is
    // still cut at the base length.
    EXPECT_TRUE(whole.startsWith(head));
    // The returned tail holds only the fields this area type adds after the base record.
    return whole.mid(head.size());
}

// Gives every base field a non-default value, so the base record that OwnPart strips off is not
// trivially short. Only the key differs between area types.
void FillBase(CControlWindow& area, const QString& key)
{
    area.Key = key;
    area.Name = QStringLiteral("名字");
    area.ProgramKey = QStringLiteral("LED,2");
    area.ProgramPos = QPoint(8, 16);
    area.ScreenPos = QPoint(8, 16);
    area.Width = 96;
    area.Height = 48;
    area.BorderOn = true;
    area.BorderWidth = 3;
}

TEST(StaticTextRecord, OwnFieldsInTheirOrder)
{
    UiTexts().SetBuiltinTexts();
    CStaticTextCrol text;
    FillBase(text, QStringLiteral("StaticText,3"));
    text.Text = QStringLiteral("ab");
    // Checks that the flag is stored as a flag, not as the raw value.
    text.Italic = 5; // any set flag is written as 1
    text.VertAlign.clear();
    EXPECT_EQ(OwnPart(text), Hex("02 6162"
                                 " 00000000 10000000 c8000000"
                                 " 04 cbcecce5"
                                 " 01 00"
                                 " ff000000"
                                 " 06 d7f3b6d4c6eb"
                                 " 00"));
}

TEST(CaptionRecord, OwnFieldsInTheirOrder)
{
    UiTexts().SetBuiltinTexts();
    CCaptionCrol caption;
    FillBase(caption, QStringLiteral("Caption,1"));
    caption.Text = QStringLiteral("ab");
    caption.Underline = 1;
    caption.TextColor = 65280;
    caption.CharSpacing = 2;
    EXPECT_EQ(OwnPart(caption), Hex("02 6162"
                                    " 08000000 10000000 c8000000"
                                    " 04 cbcecce5"
                                    " 00 01"
                                    " 00ff0000"
                                    " 01 11000000 00000000 00000000"
                                    " 00 12000000 00000000"
                                    " 02000000"));
}

TEST(MovingRecord, OwnFieldsInTheirOrder)
{
    UiTexts().SetBuiltinTexts();
    CMovingCrol text;
    FillBase(text, QStringLiteral("Moving,4"));
    text.Text = QStringLiteral("a\r\n");
    text.Weight = 800;
    text.FaceName = QStringLiteral("黑体");
    text.CharSpacing = 1;
    text.LineSpacing = 2;
    text.HorzAlign = 2;
    text.TextColor = 65535;
    text.VertAlign = 3; // not stored
    EXPECT_EQ(OwnPart(text), Hex("03 610d0a"
                                 " 08000000 10000000 20030000"
                                 " 04 badacce5"
                                 " 00 00"
                                 " 01000000 02000000 02000000"
                                 " ffff0000"
                                 " 01 00000000 00000000 d0070000"
                                 " 00 00000000 00000000"));
}

TEST(TextRecords, RoundTripGivesBackEveryStoredField)
{
    UiTexts().SetBuiltinTexts();
    {
        CStaticTextCrol a;
        FillBase(a, QStringLiteral("StaticText,3"));
        a.Text = QStringLiteral("静态\r\n文本");
        a.CharWidth = 6;
        a.CharHeight = 24;
        a.Weight = 800;
        a.FaceName = QStringLiteral("楷体");
        a.Italic = 1;
        a.Underline = 1;
        a.TextColor = 65535;
        a.HorzAlign = QStringLiteral("水平居中");
        a.VertAlign = QStringLiteral("底部");
        CStaticTextCrol b;
        Load(b, Store(a));
        EXPECT_EQ(b.Key, a.Key);
        EXPECT_EQ(b.Name, a.Name);
        EXPECT_EQ(b.Width, a.Width);
        EXPECT_EQ(b.BorderWidth, a.BorderWidth);
        EXPECT_EQ(b.Text, a.Text);
        EXPECT_EQ(b.CharWidth, a.CharWidth);
        EXPECT_EQ(b.CharHeight, a.CharHeight);
        EXPECT_EQ(b.Weight, a.Weight);
        EXPECT_EQ(b.FaceName, a.FaceName);
        EXPECT_EQ(b.Italic, a.Italic);
        EXPECT_EQ(b.Underline, a.Underline);
        EXPECT_EQ(b.TextColor, a.TextColor);
        EXPECT_EQ(b.HorzAlign, a.HorzAlign);
        EXPECT_EQ(b.VertAlign, a.VertAlign);
        EXPECT_EQ(Store(b), Store(a));
    }
    {
        CCaptionCrol a;
        FillBase(a, QStringLiteral("Caption,1"));
        a.Text = QStringLiteral("单行字幕");
        a.CharWidth = 12;
        a.CharHeight = 24;
        a.Weight = 800;
        a.FaceName = QStringLiteral("黑体");
        a.Italic = 1;
        a.TextColor = 65280;
        // Assigning through the EffectSettings base sets every effect field in one step, and the
        // comparison after loading checks them as one value.
        static_cast<EffectSettings&>(a) = EffectSettings{0, 5, 3, 4000, 1, 6, 2};
        // A negative spacing checks that a signed value survives the round trip.
        a.CharSpacing = -1;
        CCaptionCrol b;
        Load(b, Store(a));
        EXPECT_EQ(b.Text, a.Text);
        EXPECT_EQ(b.CharWidth, a.CharWidth);
        EXPECT_EQ(b.CharHeight, a.CharHeight);
        EXPECT_EQ(b.Weight, a.Weight);
        EXPECT_EQ(b.FaceName, a.FaceName);
        EXPECT_EQ(b.Italic, a.Italic);
        EXPECT_EQ(b.Underline, a.Underline);
        EXPECT_EQ(b.TextColor, a.TextColor);
        EXPECT_EQ(static_cast<const EffectSettings&>(b), static_cast<const EffectSettings&>(a));
        EXPECT_EQ(b.CharSpacing, a.CharSpacing);
        // Storing the loaded copy again must give the same bytes, which also covers fields not
        // compared one by one above.
        EXPECT_EQ(Store(b), Store(a));
    }
    {
        CMovingCrol a;
        FillBase(a, QStringLiteral("Moving,4"));
        a.Text = QStringLiteral("多行\r\n文本");
        a.CharWidth = 10;
        a.CharHeight = 20;
        a.Underline = 1;
        a.CharSpacing = 2;
        a.LineSpacing = 3;
        a.HorzAlign = 1;
        a.TextColor = 65280;
        static_cast<EffectSettings&>(a) = EffectSettings{1, 7, 4, 3000, 1, 8, 5};
        // VertAlign is set to a value that differs from the one expected after loading.
        a.VertAlign = 2;
        CMovingCrol b;
        Load(b, Store(a));
        EXPECT_EQ(b.Text, a.Text);
        EXPECT_EQ(b.CharWidth, a.CharWidth);
        EXPECT_EQ(b.CharHeight, a.CharHeight);
        EXPECT_EQ(b.Underline, a.Underline);
        EXPECT_EQ(b.CharSpacing, a.CharSpacing);
        EXPECT_EQ(b.LineSpacing, a.LineSpacing);
        EXPECT_EQ(b.HorzAlign, a.HorzAlign);
        EXPECT_EQ(b.TextColor, a.TextColor);
        EXPECT_EQ(static_cast<const EffectSettings&>(b), static_cast<const EffectSettings&>(a));
        // The field is not read back, so b keeps the value of a freshly constructed CMovingCrol,
        // which this test expects to be 1.
        EXPECT_EQ(b.VertAlign, 1); // not part of the record
        // The stored bytes still match because VertAlign is never written, so a's value of 2
        // cannot show up in them.
        EXPECT_EQ(Store(b), Store(a));
    }
}

TEST(TextRecords, AShortRecordRaisesTheArchiveError)
{
    CCaptionCrol a;
    const QByteArray whole = Store(a);
    // Removes 1, 10 and all but one byte from the end, so the loader runs short at different
    // points in the record.
    for (int cut : {1, 10, int(whole.size()) - 1}) {
        CCaptionCrol b;
        // Streaming cut adds the cut size to the failure message, so a failing case can be
        // identified.
        EXPECT_THROW(Load(b, whole.left(whole.size() - cut)), ArchiveException) << cut;
    }
}

} // namespace
} // namespace korva
