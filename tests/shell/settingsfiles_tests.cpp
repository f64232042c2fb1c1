/*
 * Tests how the view reads and writes its two line-based settings files, LEDCONFIG.ini and
 * NETCONFIG.ini under config/ in the program folder. Each key sits on its own line followed by a
 * value line. The tests cover the defaults written on first start, values parsed from a file, odd
 * or out-of-range input leaving defaults in place, special files read as absent, and write-back
 * keeping values and raw bytes. A fixture points the view at a temporary folder and records the
 * messages the view sends to a RecordingFrame.
 */
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/nonregularfiles.h"

#include "canvas/korvaview.h"
#include "recordingframe.h"

using namespace korva;

namespace {

class SettingsFiles : public ::testing::Test {
protected:
    // Every settings path then resolves inside the temporary folder, which is removed with the
    // fixture.
    void SetUp() override { view.SetProgramFolder(dir.path()); }
    QString Path(const char* name) const { return dir.path() + QStringLiteral("/config/") + QLatin1String(name); }
    QByteArray Read(const char* name) const
    {
        QFile f(Path(name));
        // A missing or unreadable file gives an empty array, so a comparison fails instead of the
        // test stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Write(const char* name, const QByteArray& bytes)
    {
        // Both settings calls run with an empty mode before the file is opened; the ASSERT below
        // needs config/ to exist by then.
        view.ReadWriteLedConfig("");
        view.ReadWriteNetConfig("");
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QTemporaryDir dir;
    RecordingFrame frame;
    // Members are destroyed in reverse order, so the view goes before the frame it sends to, and
    // dir is already built when SetUp reads its path.
    CKORVAView view{nullptr, &frame};
};

TEST_F(SettingsFiles, FirstStartWritesTheDefaultLines)
{
    view.ReadWriteLedConfig("r");
    view.ReadWriteNetConfig("r");
    EXPECT_EQ(Read("LEDCONFIG.ini"),
              QByteArray("LedWidth\r\n480\r\nLedHeight\r\n240\r\nColor\r\nOneColor\r\nLedType\r\nPosterLed\r\n"
                         "ScanFrequency\r\n0\r\nLanguage\r\n\r\nScanType\r\n\r\n\r\n\r\n"
                         "no\r\nno\r\nno\r\nyes\r\nno\r\n"));
    EXPECT_EQ(Read("NETCONFIG.ini"), QByteArray("LinkIP\r\n\r\nCardIP\r\n\r\nGateway\r\n\r\nDNS\r\n\r\n"));
    EXPECT_EQ(view.LedParameters.LedWidth, 480);
    // The fourth flag line of the default file is "yes", and that line feeds DataReverse.
    EXPECT_TRUE(view.DataReverse);
    ASSERT_EQ(frame.Count(UM_LEDTYPE), 1);
    // The last message sent is taken as the UM_LEDTYPE one, whose lParam carries the parameter
    // set.
    EXPECT_EQ(fromLParam<CLedParameterSet>(frame.sent.back().lParam)->LedType, PosterLed);
}

// A pipe, a socket, a folder or a device in place of a settings file reads as no
// file, at once (a pipe held the start in its open for good): the defaults.
TEST(SettingsFilesInPlace, ASettingsFileThatIsNoRegularFileReadsAsNone)
{
    for (const char* name : {"config/LEDCONFIG.ini", "config/NETCONFIG.ini"}) {
        const test::SpecialFiles special(QString::fromLatin1(name));
        for (const auto& entry : special.Entries()) {
            SCOPED_TRACE(testing::Message() << name << ", " << entry.what);
            RecordingFrame frame;
            CKORVAView view{nullptr, &frame};
            // The entry sits at config/NAME, so its folder plus "/.." is the program folder.
            view.SetProgramFolder(QFileInfo(entry.path).absolutePath() + QStringLiteral("/.."));
            view.ReadWriteLedConfig("r");
            view.ReadWriteNetConfig("r");
            EXPECT_EQ(view.LedParameters.LedWidth, 480);
            EXPECT_TRUE(view.DataReverse);
        }
        EXPECT_EQ(special.Released(), 0);
    }
}

TEST_F(SettingsFiles, ReadsValuesAndScanSettings)
{
    // After the ScanType key come a text line, "W1", then the same text with W1 appended; the
    // first becomes ScanText and the third ScanTypeName.
    Write("LEDCONFIG.ini",
          QByteArray("LedWidth\r\n256\r\nLedHeight\r\n64\r\nColor\r\nTwoColor\r\nLedType\r\nBarLed\r\n"
                     "ScanFrequency\r\n60\r\nLanguage\r\nconfig\\language\\English.inf\r\nScanType\r\n") +
              QByteArray::fromHex("3136C9A8C3E8") + "\r\nW1\r\n" + QByteArray::fromHex("3136C9A8C3E8") +
              "W1\r\nyes\r\nno\r\nyes\r\nno\r\nyes\r\n");
    view.ReadWriteLedConfig("r");
    EXPECT_EQ(view.LedParameters.LedWidth, 256);
    EXPECT_EQ(view.LedParameters.LedHeight, 64);
    EXPECT_EQ(view.LedParameters.Color, TwoColor);
    EXPECT_EQ(view.LedParameters.LedType, BarLed);
    EXPECT_EQ(view.LedParameters.ScanFrequency, 60);
    // Backslashes in the language path are kept as they stand.
    EXPECT_EQ(view.LanguagePath, QStringLiteral("config\\language\\English.inf"));
    EXPECT_EQ(view.LedParameters.ScanText, QStringLiteral("16扫描"));
    EXPECT_EQ(view.ScanTypeName, QStringLiteral("16扫描W1"));
    // The five flag lines yes, no, yes, no, yes map in order to RowReverse, RedGreenSwap,
    // LatchReverse, DataReverse and BlankDouble.
    EXPECT_TRUE(view.RowReverse);
    EXPECT_FALSE(view.RedGreenSwap);
    EXPECT_TRUE(view.LatchReverse);
    EXPECT_FALSE(view.DataReverse);
    EXPECT_TRUE(view.BlankDouble);
}

TEST_F(SettingsFiles, OddInputs)
{
    // The expected values per case; a fresh view starts at 480, 240, 0 and DataReverse true, so
    // any value left unread shows as that default.
    struct Case {
        const char* name;
        QByteArray file;
        int width, height, frequency;
        bool dataReverse;
    } cases[] = {
        // Flags are exactly "yes".
        {"CapitalYes", "LedWidth\n480\nLedHeight\n240\nColor\nOneColor\nLedType\nPosterLed\nScanFrequency\n0\n"
                       "Language\n\nScanType\n\n\n\nYes\nYES\nYes\nYes\nYes\n", 480, 240, 0, false},
        // A width that is no number reads as 0, which cannot be drawn: the value stays.
        {"NotANumber", "LedWidth\nabc\nLedHeight\n240\n", 480, 240, 0, true},
        // So do sizes below 1 or past what the canvas renders.
        {"Huge", "LedWidth\n9999999999\nLedHeight\n2147483647\nColor\nOneColor\nLedType\nPosterLed\n"
                 "ScanFrequency\n60\n", 480, 240, 60, true},
        {"Negative", "LedWidth\n-128\nLedHeight\n0\n", 480, 240, 0, true},
        {"JustPast", "LedWidth\n4097\nLedHeight\n4096\n", 480, 4096, 0, true},
        {"Smallest", "LedWidth\n1\nLedHeight\n1\n", 1, 1, 0, true},
        // Keys out of order keep their values.
        {"OutOfOrder", "LedHeight\n100\nLedWidth\n200\nScanFrequency\n75\n", 480, 240, 75, true},
        // A missing colour value line: the LedType test fails on "LedType", the value stays.
        {"MissingColourLine", "LedWidth\n10\nLedHeight\n20\nColor\nLedType\nBarLed\nScanFrequency\n33\n", 10, 20, 33, true},
        // A file cut short: the rest keeps its values.
        {"CutShort", "LedWidth\n640", 640, 240, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view per case keeps values from a previous case out of the checks; the shared
        // frame just collects its messages.
        CKORVAView fresh(nullptr, &frame);
        fresh.SetProgramFolder(dir.path());
        Write("LEDCONFIG.ini", c.file);
        fresh.ReadWriteLedConfig("r");
        // JustPast shows the bound: a height of 4096 is kept, a width of 4097 falls back to 480,
        // while Smallest keeps 1.
        EXPECT_EQ(fresh.LedParameters.LedWidth, c.width);
        EXPECT_EQ(fresh.LedParameters.LedHeight, c.height);
        EXPECT_EQ(fresh.LedParameters.ScanFrequency, c.frequency);
        EXPECT_EQ(fresh.LedParameters.LedType, PosterLed);
        EXPECT_EQ(fresh.DataReverse, c.dataReverse);
    }
}

TEST_F(SettingsFiles, WriteThenReadKeepsEverything)
{
    view.LedParameters.LedWidth = 1024;
    view.LedParameters.Color = TwoColor;
    view.NetConfig.LinkIP = QStringLiteral("192.168.1.100");
    view.NetConfig.DNS = QStringLiteral("8.8.8.8");
    view.ReadWriteLedConfig("w");
    view.ReadWriteNetConfig("w");
    // A second view on the same folder reads only what the first one wrote.
    CKORVAView other(nullptr, &frame);
    other.SetProgramFolder(dir.path());
    other.ReadWriteLedConfig("r");
    other.ReadWriteNetConfig("r");
    EXPECT_EQ(other.LedParameters.LedWidth, 1024);
    EXPECT_EQ(other.LedParameters.Color, TwoColor);
    EXPECT_EQ(other.NetConfig.LinkIP, QStringLiteral("192.168.1.100"));
    EXPECT_EQ(other.NetConfig.DNS, QStringLiteral("8.8.8.8"));
    // CardIP was never set, so its value line was written empty and reads back empty.
    EXPECT_TRUE(other.NetConfig.CardIP.isEmpty());
}

// A size that cannot be drawn never reaches the file again: what is written back is
// the value kept in memory.
TEST_F(SettingsFiles, AnUndrawableSizeIsNotWrittenBack)
{
    // 9999999999 does not fit in an int and is rejected on reading, so 480 stays in memory.
    Write("LEDCONFIG.ini", "LedWidth\r\n9999999999\r\nLedHeight\r\n64\r\n");
    view.ReadWriteLedConfig("r");
    view.ReadWriteLedConfig("w");
    // Only the start is checked; the writer fills the remaining lines from the values in memory.
    EXPECT_TRUE(Read("LEDCONFIG.ini").startsWith("LedWidth\r\n480\r\nLedHeight\r\n64\r\n"));
}

// Text lines are written back byte for byte, also bytes of no character.
TEST_F(SettingsFiles, TextLinesKeepTheirBytes)
{
    const QByteArray file = QByteArray("LedWidth\r\n480\r\nLedHeight\r\n240\r\nColor\r\nOneColor\r\nLedType\r\n"
                                       "PosterLed\r\nScanFrequency\r\n0\r\nLanguage\r\nconfig\\language\\") +
                            QByteArray::fromHex("FFA2AB") + ".inf\r\nScanType\r\n" + QByteArray::fromHex("CB") +
                            "\r\nW1\r\n" + QByteArray::fromHex("80CB22") + "\r\nno\r\nno\r\nno\r\nyes\r\nno\r\n";
    Write("LEDCONFIG.ini", file);
    view.ReadWriteLedConfig("r");
    view.ReadWriteLedConfig("w");
    // Comparing as spaced hex makes a failing byte readable in the test output.
    EXPECT_EQ(Read("LEDCONFIG.ini").toHex(' '), file.toHex(' '));
}

} // namespace
