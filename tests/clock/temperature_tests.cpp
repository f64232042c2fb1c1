/*
 * Tests the temperature area CZqCrol: its defaults, the sample text and digit windows each format
 * gives, how Compile lays out the background and digit pieces, how drawing centres the two texts,
 * and its stored record byte by byte. The compile tests build areas through TemperaturePlain and
 * read the result back from Pieces. Humidity and noise areas are checked to store only the base
 * record.
 */
#include <climits>

#include <gtest/gtest.h>

#include "clocktestkit.h"
#include "content/sensor/sensorcrol.h"
#include "content/clock/zqcrol.h"

namespace korva {
namespace {

using clocktest::Hex;
using Z = CZqCrol;

class Temperature : public ::testing::Test {
protected:
    void SetUp() override { UiTexts().SetBuiltinTexts(); }
};

// Piece codes in order, so a whole layout is compared as one vector.
std::vector<int> TemperatureCodes(const ClockPieceList& pieces)
{
    std::vector<int> codes;
    for (const TextWndPro& p : pieces)
        codes.push_back(p.Code);
    return codes;
}

// An area at (8, 4) of its program without a label.
CZqCrol TemperaturePlain(int format, int digitHeight, int width = 64, int height = 16)
{
    CZqCrol t;
    t.Key = QStringLiteral("Temperature,1");
    t.ProgramPos = QPoint(8, 4);
    t.Width = width;
    t.Height = height;
    // With no label TextExtent stays 0, so the first digit window starts at the area's inner left
    // edge.
    t.Text.clear();
    t.Format = format;
    t.DigitHeight = digitHeight;
    t.TextHeight = digitHeight;
    return t;
}

TEST_F(Temperature, ConstructorDefaultsAndTheAddCommandsEmptyText)
{
    CZqCrol t;
    EXPECT_EQ(t.TextFace, QStringLiteral("宋体"));
    EXPECT_EQ(t.Text, QStringLiteral("文本"));
    EXPECT_EQ(t.TextHeight, 16);
    EXPECT_EQ(t.TextWidth, 0);
    EXPECT_EQ(t.Format, 3);
    EXPECT_EQ(t.DigitHeight, 16);
    EXPECT_EQ(t.TextWeight, 200);
    // The constructor's label 文本 is emptied; NameSlot, AddWidth and AddHeight are class constants
    // checked beside it.
    t.SetAddDefaults();
    EXPECT_TRUE(t.Text.isEmpty());
    EXPECT_EQ(Z::NameSlot, 486);
    EXPECT_EQ(Z::AddWidth, 64);
    EXPECT_EQ(Z::AddHeight, 16);
}

TEST_F(Temperature, SamplesAndDigitWindowsOfTheFormats)
{
    struct Case {
        int format;
        const char* sample;
        std::vector<int> codes;
        std::vector<int> cells;
    };
    // Cells count half-width positions, a full-width character taking two: in format 0, 温度 fills
    // cells 0 to 3, so + is cell 4 and the last digit is cell 8, skipping the point at 7. Formats
    // 0 and 2 carry a decimal digit and so have a fourth window; any format outside 0 to 3 gives
    // no sample and no windows.
    const Case cases[] = {
        {0, "温度+23.4℃", {64, 65, 66, 67}, {4, 5, 6, 8}},
        {1, "温度+23℃", {64, 65, 66}, {4, 5, 6}},
        {2, "+23.4℃", {64, 65, 66, 67}, {0, 1, 2, 4}},
        {3, "+23℃", {64, 65, 66}, {0, 1, 2}},
        {4, "", {}, {}},
        {-1, "", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Z::SampleOf(c.format), QString::fromUtf8(c.sample)) << c.format;
        std::vector<int> codes, cells;
        for (const Z::DigitWindow& w : Z::DigitWindows(c.format)) {
            codes.push_back(w.code);
            cells.push_back(w.cell);
        }
        EXPECT_EQ(codes, c.codes) << c.format;
        EXPECT_EQ(cells, c.cells) << c.format;
    }
}

TEST_F(Temperature, DigitWindowsFollowTheLabel)
{
    struct Case {
        const char* what;
        int format, digitHeight;
        bool label, border;
        std::vector<int> codes;
        int cell;
    };
    // The cell width is half the digit height rounded down: 16 gives 8, 15 gives 7. Code 1 is the
    // background piece, always first; codes from 64 are the digit windows.
    const Case cases[] = {
        {"no label", 3, 16, false, false, {1, 64, 65, 66}, 8},
        {"a label 32 wide", 3, 16, true, false, {1, 64, 65, 66}, 8},
        {"an odd height", 2, 15, false, false, {1, 64, 65, 66, 67}, 7},
        {"inside the border", 0, 16, false, true, {1, 64, 65, 66, 67}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZqCrol t = TemperaturePlain(c.format, c.digitHeight, 128, 24);
        if (c.label)
            t.Text = QStringLiteral("温度"); // two full-width characters of 16
        // A border of width 2 moves every piece 2 right and down and takes 4 off the background's
        // width.
        const int b = c.border ? 2 : 0;
        t.BorderOn = c.border;
        t.BorderWidth = 2;
        ASSERT_TRUE(t.Compile({1, 1}));
        EXPECT_EQ(TemperatureCodes(t.Pieces), c.codes);
        EXPECT_EQ(t.TextExtent, c.label ? 32 : 0);
        EXPECT_EQ(t.Pieces[0].X, 8 + b);
        EXPECT_EQ(t.Pieces[0].Y, 4 + b);
        EXPECT_EQ(t.Pieces[0].Width, 128 - 2 * b);
        const auto windows = Z::DigitWindows(c.format);
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const TextWndPro& p = t.Pieces[1 + i];
            // Each digit starts after the label at cell × cell width; in the "a label 32 wide"
            // case the sign's window is at 8 + 32 + 0 × 8 = 40.
            EXPECT_EQ(p.X, 8 + b + t.TextExtent + windows[i].cell * c.cell);
            EXPECT_EQ(p.Width, c.cell);
            EXPECT_EQ(p.Height, c.digitHeight);
            // Every digit piece points at the same buffer as the first one.
            EXPECT_EQ(p.Buffer, t.Pieces[1].Buffer);
        }
    }
}

TEST_F(Temperature, BackgroundRowsAndColumnsArePaddedTo32)
{
    struct Case {
        int width, height, ledType, color;
        int bytesPerRow, length;
    };
    // Rows are padded to a multiple of 32 pixels, so 65 pixels take 96 bits, 12 bytes. With LED
    // type 2 the height of 40 is padded to 64, and a second colour adds a second plane of the same
    // length.
    const Case cases[] = {
        {64, 16, 1, 1, 8, 8 * 16},         // 64 pixels: 8 bytes a row
        {65, 16, 1, 1, 12, 12 * 16},       // 65: 12
        {64, 40, 2, 1, 8, 8 * 64},         // a column of 40 packs 64 pixels
        {64, 16, 1, 2, 8, 2 * 8 * 16},     // two colours: a second plane
    };
    for (const Case& c : cases) {
        CZqCrol t = TemperaturePlain(3, 16, c.width, c.height);
        ASSERT_TRUE(t.Compile({c.color, c.ledType}));
        EXPECT_EQ(t.Pieces[0].BytesPerRow, c.bytesPerRow) << c.width << "x" << c.height;
        EXPECT_EQ(t.Pieces[0].Length, c.length) << c.width << "x" << c.height;
    }
    // The padding below a column of 40 stays unlit, however lit the column is.
    CZqCrol t = TemperaturePlain(3, 16, 64, 40);
    t.Text = QStringLiteral("■■■■");
    t.TextHeight = 40;
    ASSERT_TRUE(t.Compile({1, 2}));
    const auto& buffer = *t.Pieces[0].Buffer;
    for (int column = 0; column < 64; ++column)
        for (int i = 40; i < 64; ++i)
            ASSERT_FALSE(clocktest::PackedBit(buffer.data() + column * 8, i)) << column << "," << i;
}

TEST_F(Temperature, AFormatThatDoesNotExistGivesTheBackgroundOnly)
{
    // Format 9 has no sample, so even with a label only the background piece is made.
    CZqCrol t = TemperaturePlain(9, 16);
    t.Text = QStringLiteral("温度");
    ASSERT_TRUE(t.Compile({1, 1}));
    EXPECT_EQ(TemperatureCodes(t.Pieces), (std::vector<int>{1}));
    EXPECT_EQ(t.SampleExtent, 0);
}

TEST_F(Temperature, NothingInsideGivesNoPiecesAndAHugeBoxFails)
{
    // A border of 8 on a 16-high area leaves no inner rows: Compile still succeeds but makes no
    // pieces. An INT_MAX box fails, leaves Pieces empty and fills the error text.
    CZqCrol t = TemperaturePlain(3, 16);
    t.BorderOn = true;
    t.BorderWidth = 8;
    QString error;
    EXPECT_TRUE(t.Compile({1, 1}, &error));
    EXPECT_TRUE(t.Pieces.Empty());
    t.BorderOn = false;
    t.Width = INT_MAX;
    t.Height = INT_MAX;
    EXPECT_FALSE(t.Compile({1, 1}, &error));
    EXPECT_TRUE(t.Pieces.Empty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(Temperature, ATallerLabelCentresBothTexts)
{
    clocktest::ClockView v;
    CZqCrol t;
    // Attached at (0, 0) in a 128 × 32 area, so canvas coordinates equal area coordinates.
    v.Attach(t, QStringLiteral("Temperature,1"), 0, 0, 128, 32);
    t.UpdatePosition();
    t.Text = QStringLiteral("温度");
    t.TextHeight = 32;
    t.DigitHeight = 16;
    t.Draw();
    EXPECT_EQ(t.MeasuredHeight, 32);
    EXPECT_GT(t.TextExtent, 0);
    EXPECT_GT(t.SampleExtent, 0);
    // Its size, reported as drawn: its block in the card data file (ClockCompile).
    EXPECT_GT(t.DataSize, 0);
    EXPECT_EQ(t.ReportedSize, t.DataSize);
    // The reading sits in the middle rows: nothing of it in the top four.
    const Bitmap& canvas = v.view.CanvasSurface();
    // With a 32-high label, the measured height is 32 and the 16-high digits sit at rows (32 − 16)
    // / 2 = 8 to 23; only the sample's columns, right of the label, are scanned.
    int top = 0, middle = 0;
    for (int x = t.TextExtent; x < t.TextExtent + t.SampleExtent; ++x) {
        for (int y = 0; y < 4; ++y)
            top += canvas.GetPixel(x, y) != 0;
        for (int y = 8; y < 24; ++y)
            middle += canvas.GetPixel(x, y) != 0;
    }
    EXPECT_EQ(top, 0);
    EXPECT_GT(middle, 0);
}

TEST_F(Temperature, RecordByHand)
{
    CZqCrol t;
    t.Key = QStringLiteral("Temperature,4");
    t.TextFace = QStringLiteral("宋体");
    t.TextHeight = 16;
    t.TextWidth = 0;
    t.Text = QStringLiteral("温度");
    t.TextColor = 65535;
    t.Format = 2;
    t.DigitColor = 65280;
    t.DigitHeight = 14;
    t.TextWeight = 800;
    t.TextItalic = 0;
    // 9 is stored as the single byte 01 and loads back as 1.
    t.TextUnderline = 9;
    t.MeasuredHeight = 16;
    t.TextExtent = 32;
    t.SampleExtent = 42;

    // The base-class copy gives the base record, which must be a prefix of the whole; only the
    // bytes after it are compared.
    CControlWindow base = t;
    const QByteArray whole = clocktest::Store(t);
    const QByteArray head = clocktest::Store(base);
    ASSERT_TRUE(whole.startsWith(head));
    // Each string is a one-byte length followed by its bytes; each integer is 4 bytes
    // little-endian, so weight 800, 0x320, is 20030000.
    EXPECT_EQ(whole.mid(head.size()),
              Hex("04 cbcecce5 10000000 00000000" // face, height, width
                  " 04 cec2b6c8 ffff0000"          // label, its colour
                  " 02000000 00ff0000 0e000000"    // format, digit colour and height
                  " 20030000 00 01"                // weight, italic, underline
                  " 10000000 20000000 2a000000")); // measured height, label and sample widths

    CZqCrol back;
    clocktest::Load(back, whole);
    EXPECT_EQ(clocktest::Store(back), whole);
    EXPECT_EQ(back.Text, t.Text);
    EXPECT_EQ(back.TextUnderline, 1);
    EXPECT_EQ(back.Key, t.Key);
    // A record one byte short makes Load throw ArchiveException.
    EXPECT_THROW(clocktest::Load(back, whole.left(whole.size() - 1)), ArchiveException);
}

// Humidity and noise keep the base record only: their text and number are not saved.
template <typename Sensor>
void CheckSensorRecord(const char* key)
{
    Sensor s;
    s.Key = QString::fromLatin1(key);
    s.Name = QStringLiteral("传感器");
    s.ProgramPos = QPoint(8, 16);
    s.Width = 64;
    s.Height = 32;
    s.Text = QStringLiteral("x");
    s.Number = 7;
    // The base-class copy's record must equal the sensor's record exactly, so Text and Number add
    // no bytes.
    CControlWindow base = s;
    const QByteArray record = clocktest::Store(s);
    EXPECT_EQ(record, clocktest::Store(base));
    Sensor back;
    clocktest::Load(back, record);
    EXPECT_EQ(clocktest::Store(back), record);
    EXPECT_EQ(back.Key, s.Key);
    // The area loaded back keeps an empty Text and a zero Number, since the record holds neither.
    EXPECT_TRUE(back.Text.isEmpty());
    EXPECT_EQ(back.Number, 0);
}

TEST_F(Temperature, HumidityAndNoiseRecordsAreTheBaseRecord)
{
    CheckSensorRecord<CHumidityCrol>("Humidity,1");
    CheckSensorRecord<CNoiseCrol>("Noise,1");
}

} // namespace
} // namespace korva
