/*
 * Checks, byte for byte, the text frames the card protocol functions build, the cutting of a file
 * into 1024-byte blocks, and the checking and parsing of card answers. Each frame case pairs a
 * deferred builder with the bytes expected, and an empty expected array means the builder refuses
 * its input. A second table lists, for each answer text, which of six checks accepts it. The
 * address tests cover two forms: the serial one-line answer "IP: …;GW: …;DNS: …;" and the UDP
 * answers that carry one item each.
 */
#include <functional>

#include <gtest/gtest.h>

#include "link/cardprotocol.h"

using namespace korva;

namespace {

// Builds the zero padding that address and clock frames end with; n = 0 gives an empty array.
QByteArray Zeros(int n)
{
    return QByteArray(n, '\0');
}

// make is a callable so that each frame is built inside its own test, and name becomes the test's
// suffix through the lambda that closes the instantiation.
struct FrameCase {
    const char* name;
    std::function<QByteArray()> make;
    QByteArray expected; // worked out by hand from the command table
};

class CardFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CardFrames, BytesAsTheCommandTableGivesThem)
{
    const FrameCase& c = GetParam();
    const QByteArray frame = c.make();
    // The sizes are compared apart from the bytes, so a frame that is only too long or too short
    // shows that fault directly.
    EXPECT_EQ(frame.size(), c.expected.size());
    EXPECT_EQ(frame, c.expected);
}

// A fixed moment whose month, day, hour and minute are single digits, so the expected clock frame
// shows that each field is zero-padded to two digits.
const QDateTime kMarch7{QDate(2024, 3, 7), QTime(9, 5, 3)};

INSTANTIATE_TEST_SUITE_P(
    All, CardFrames,
    ::testing::Values(
        FrameCase{"ClockQuery", [] { return ClockQueryFrame(); }, "GETTIME"},
        FrameCase{"Erase", [] { return StorageEraseFrame(); }, "SPIERASE 0x000000 4"},
        FrameCase{"FirstBlockText", [] { return BlockWriteText(0); }, "SPIWRITE 0x000000 //"},
        FrameCase{"SecondBlockText", [] { return BlockWriteText(1024); }, "SPIWRITE 0x000400 //"},
        FrameCase{"HexIsUpperCase", [] { return BlockWriteText(0xABC00); }, "SPIWRITE 0x0ABC00 //"},
        FrameCase{"LastAddressableBlock", [] { return BlockWriteText(0xFFFC00); }, "SPIWRITE 0xFFFC00 //"},
        FrameCase{"OffsetPastSixDigits", [] { return BlockWriteText(0x1000000); }, ""},
        FrameCase{"Restart", [] { return RestartFrame(); }, "SYSRESET"},
        FrameCase{"ClockSetHasTwoZeroBytes", [] { return ClockSetFrame(kMarch7); },
                  QByteArray("SETTIME 2024-03-07 09:05:03") + Zeros(2)},
        FrameCase{"Brightness", [] { return BrightnessFrame(7); }, "SETBRIGHT 7"},
        FrameCase{"BrightnessTwoDigitsRefused", [] { return BrightnessFrame(10); }, ""},
        FrameCase{"BrightnessNegativeRefused", [] { return BrightnessFrame(-1); }, ""},
        FrameCase{"ScanFrequencyTwoDigits", [] { return ScanFrequencyFrame(5); }, "SETFREQ 05"},
        FrameCase{"ScanFrequency", [] { return ScanFrequencyFrame(42); }, "SETFREQ 42"},
        FrameCase{"ScanFrequencyThreeDigitsRefused", [] { return ScanFrequencyFrame(100); }, ""},
        FrameCase{"AddressQuery", [] { return AddressQueryFrame(); }, "GETIP"},
        FrameCase{"GatewayEightCharacters", [] { return GatewaySetFrame(QStringLiteral("10.0.0.1")); },
                  QByteArray("SETGW 10.0.0.1") + Zeros(7)},
        FrameCase{"GatewayLongest", [] { return GatewaySetFrame(QStringLiteral("192.168.100.200")); },
                  "SETGW 192.168.100.200"},
        FrameCase{"DnsLongestFillsFrame", [] { return DnsSetFrame(QStringLiteral("202.106.196.115")); },
                  "SETDNS 202.106.196.115"},
        FrameCase{"DnsShort", [] { return DnsSetFrame(QStringLiteral("8.8.8.8")); },
                  QByteArray("SETDNS 8.8.8.8") + Zeros(8)},
        FrameCase{"CardAddress", [] { return CardAddressSetFrame(QStringLiteral("192.168.1.50")); },
                  QByteArray("SETIP 192.168.1.50") + Zeros(3)},
        FrameCase{"AddressTooLongRefused", [] { return CardAddressSetFrame(QStringLiteral("192.168.100.2001")); },
                  ""},
        FrameCase{"AddressNotAsciiRefused", [] { return GatewaySetFrame(QStringLiteral("１.2.3.4")); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The 20-byte header comes first, then the block padded with zeros to 1024 bytes: 20 + 1024 =
// 1044, of which 3 are data and 1021 are zeros. A block of more than 1024 bytes gives an empty
// frame.
TEST(CardFrames, BlockWriteIsTextThenTheZeroFilledBlock)
{
    const QByteArray block("\x01\x02\x03", 3);
    const QByteArray frame = BlockWriteFrame(1024, block);
    ASSERT_EQ(frame.size(), 1044);
    EXPECT_EQ(frame.left(20), QByteArray("SPIWRITE 0x000400 //"));
    EXPECT_EQ(frame.mid(20, 3), block);
    EXPECT_EQ(frame.mid(23), Zeros(1021));
    EXPECT_TRUE(BlockWriteFrame(0, QByteArray(1025, 'x')).isEmpty());
}

// BlockCount rounds up to whole 1024-byte blocks: 1025 gives 2, and 0 gives none. CardBlock(file,
// i) takes the bytes from i × 1024 and pads them with zeros to 1024, so index 2 of a 1025-byte
// file is all zeros.
TEST(CardBlocks, PlanCutsTheFileIntoZeroFilledBlocks)
{
    EXPECT_EQ(BlockCount(0), 0);
    EXPECT_EQ(BlockCount(1), 1);
    EXPECT_EQ(BlockCount(1024), 1);
    EXPECT_EQ(BlockCount(1025), 2);
    EXPECT_EQ(BlockCount(2048), 2);

    QByteArray file(1025, 'a');
    file[1024] = 'z';
    EXPECT_EQ(CardBlock(file, 0), QByteArray(1024, 'a'));
    EXPECT_EQ(CardBlock(file, 1), QByteArray("z") + Zeros(1023));
    EXPECT_EQ(CardBlock(file, 2), Zeros(1024));
}

// Sizes from 1 up to 16 × 1024 × 1024 − 1 are accepted; zero and anything from 16 MiB upward are
// refused, including a 64-bit size of 2^40.
TEST(CardBlocks, SizesTheOffsetsCannotCarryAreRefused)
{
    EXPECT_FALSE(CardFileSizeUsable(0));
    EXPECT_TRUE(CardFileSizeUsable(1));
    EXPECT_TRUE(CardFileSizeUsable(16 * 1024 * 1024 - 1));
    EXPECT_FALSE(CardFileSizeUsable(16 * 1024 * 1024));
    EXPECT_FALSE(CardFileSizeUsable(qint64(1) << 40));
}

// Holds one answer and the result expected from each of the six checks, in the column order shown
// above the table.
struct CheckCase {
    const char* answer;
    bool view, networkDialog, screenDialog, udpErase, udpWrite, udpCurrent;
};

class AnswerChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(AnswerChecks, EachCheckTakesItsOwnTexts)
{
    const CheckCase& c = GetParam();
    // The answer is built from the C string, so it ends at its first zero byte, and the case ""
    // gives an empty answer.
    const QByteArray a(c.answer);
    EXPECT_EQ(PassesSerialCheck(SerialCheck::View, a), c.view);
    EXPECT_EQ(PassesSerialCheck(SerialCheck::NetworkDialog, a), c.networkDialog);
    EXPECT_EQ(PassesSerialCheck(SerialCheck::ScreenDialog, a), c.screenDialog);
    EXPECT_EQ(UdpEraseCheck(a), c.udpErase);
    EXPECT_EQ(UdpWriteCheck(a), c.udpWrite);
    EXPECT_EQ(UdpCurrentCheck(a), c.udpCurrent);
}

// Matching is case-sensitive, so "Current" and "spi write success" pass nothing. View takes
// CURRENT and the SPI success texts but not the IP/GW/DNS answers. The network dialog takes
// CURRENT and any of IP, GW or DNS. The screen dialog takes only CURRENT. The erase and write
// checks find their text even after "xx" and before "\r\n".
INSTANTIATE_TEST_SUITE_P(
    All, AnswerChecks,
    ::testing::Values(
        //          answer                      view   net    screen erase  write  current
        CheckCase{"CURRENT",                    true,  true,  true,  false, false, true},
        CheckCase{"CURRENT TIME 2024-03-07",    true,  true,  true,  false, false, true},
        CheckCase{"Current",                    false, false, false, false, false, false},
        CheckCase{"SPI erase success",          true,  false, false, true,  false, false},
        CheckCase{"xxSPI write success\r\n",    true,  false, false, false, true,  false},
        CheckCase{"SPI not NULL",               false, false, false, false, false, false},
        CheckCase{"Command",                    false, false, false, false, false, false},
        CheckCase{"",                           false, false, false, false, false, false},
        CheckCase{"IP: 1.2.3.4",                false, true,  false, false, false, false},
        CheckCase{"SET GW OK",                  false, true,  false, false, false, false},
        CheckCase{"DNS",                        false, true,  false, false, false, false},
        CheckCase{"spi write success",          false, false, false, false, false, false}));

// The item's name must appear but not at the very start. "GW set" is refused, while "SET GW OK"
// and " DNS", with its leading space, pass. "SET DNS OK" fails for GW because GW is absent, and an
// empty answer always fails.
TEST(AnswerChecks, AddressAcknowledgementMustNotBeginWithItsName)
{
    EXPECT_FALSE(UdpAddressAckCheck(AddressItem::GW, "GW set"));
    EXPECT_TRUE(UdpAddressAckCheck(AddressItem::GW, "SET GW OK"));
    EXPECT_FALSE(UdpAddressAckCheck(AddressItem::GW, "SET DNS OK"));
    EXPECT_TRUE(UdpAddressAckCheck(AddressItem::DNS, " DNS"));
    EXPECT_FALSE(UdpAddressAckCheck(AddressItem::IP, "IP"));
    EXPECT_TRUE(UdpAddressAckCheck(AddressItem::IP, "SET IP OK"));
    EXPECT_FALSE(UdpAddressAckCheck(AddressItem::IP, ""));
}

// The explicit length 8 keeps "RENT" in the array after the zero byte, so the cut at "CUR" is
// AnswerText's doing.
TEST(AnswerChecks, AnswerTextEndsAtTheFirstZeroByte)
{
    EXPECT_EQ(AnswerText(QByteArray("SPI write success", 17)), "SPI write success");
    EXPECT_EQ(AnswerText(QByteArray("CUR\0RENT", 8)), "CUR");
    EXPECT_EQ(AnswerText(QByteArray()), "");
}

// The three items come in the order IP, GW, DNS, each ended by ';', and their values are returned
// without the "NAME: " prefix.
TEST(AddressAnswers, SerialAnswerYieldsTheThreeAddresses)
{
    const auto a = ParseSerialAddressAnswer("IP: 192.168.1.100;GW: 192.168.1.1;DNS: 202.96.134.133;");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ip, QStringLiteral("192.168.1.100"));
    EXPECT_EQ(a->gateway, QStringLiteral("192.168.1.1"));
    EXPECT_EQ(a->dns, QStringLiteral("202.96.134.133"));
}

// An item with nothing between "IP:" and ';' is accepted as an empty string. Values are not
// checked as addresses here, since "2" passes as the gateway.
TEST(AddressAnswers, DamagedSerialAnswersGiveNothing)
{
    EXPECT_FALSE(ParseSerialAddressAnswer("IP: 1.1.1.1;GW: 2.2.2.2;"));           // no DNS
    EXPECT_FALSE(ParseSerialAddressAnswer("IP: 1.1.1.1;GW: 2.2.2.2;DNS: 3.3.3.3")); // last ';' missing
    EXPECT_FALSE(ParseSerialAddressAnswer("IP 1.1.1.1;GW: 2.2.2.2;DNS: 3.3.3.3;")); // ':' of the next item
    const auto shortItem = ParseSerialAddressAnswer("IP:;GW: 2;DNS: 3;");
    ASSERT_TRUE(shortItem);
    EXPECT_EQ(shortItem->ip, QString());
    EXPECT_EQ(shortItem->gateway, QStringLiteral("2"));
}

// The value is what follows "NAME:" and an optional space. "GW:" gives an empty but present
// string, while a different name or a missing colon gives no value at all.
TEST(AddressAnswers, UdpItemIsTheRestAfterColonAndSpace)
{
    EXPECT_EQ(UdpAddressItemValue(AddressItem::IP, "IP: 192.168.1.100"), QStringLiteral("192.168.1.100"));
    EXPECT_EQ(UdpAddressItemValue(AddressItem::DNS, "DNS: 8.8.8.8"), QStringLiteral("8.8.8.8"));
    EXPECT_EQ(UdpAddressItemValue(AddressItem::GW, "GW:"), QString());
    EXPECT_FALSE(UdpAddressItemValue(AddressItem::GW, "IP: 1.2.3.4"));
    EXPECT_FALSE(UdpAddressItemValue(AddressItem::GW, "GW 1.2.3.4"));
}

} // namespace
