/*
 * Tests CardTransfer sending a card data file to SimCard, a simulated control card reached over a
 * pseudo-terminal. A recording progress window and scripted dialogs capture what the user would
 * see. OnSendDataSerial checks the link state and the file size, then finds the card port by
 * probing, then erases storage and writes 1024-byte blocks, and finally resets the card. Each end,
 * whether success or failure, must leave LinkState at "NULL" and the port closed. Fault injection
 * covers the erase and the writes. Further tests cover port probing, choosing between ports,
 * exclusive opening and the ordering of system port names.
 */
#include <algorithm>

#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "canvas/korvaview.h"
#include "link/cardtransfer.h"
#include "link/seriallink.h"
#include "linktestsupport.h"
#include "platform/serialport.h"
#include "simcard.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace korva::test;

namespace {

const QString kSuccess = QStringLiteral("数据传输成功！");
const QString kEraseFailed = QStringLiteral("擦除存储区失败！");
const QString kNoPort = QStringLiteral("没有检测到可以通信的串口,请检查通信线路！");
const QString kChoosePort = QStringLiteral("请选择通信串口！");
const QString kPortNotOpened = QStringLiteral("打开串口失败！");
const QString kFileFailed = QStringLiteral("数据文件打开失败！");

// Builds the write-failure message around the digits a fault case expects.
QString WriteFailedAt(const char* digits)
{
    return QStringLiteral("在0x%1地址，写数据出错！").arg(QLatin1String(digits));
}

class SerialTransfer : public ::testing::Test {
protected:
    // The transfer is wired to the recording window, the scripted choosers and fast timings. It
    // probes only the `candidates` list, which StartCard fills.
    void SetUp() override
    {
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        transfer.SetProgressWindow(&window);
        transfer.SetChoosers(&choosers);
        transfer.SetTimings(FastTimings());
        transfer.SetCandidatePorts([this] { return candidates; });
        cardFile = dir.filePath(QStringLiteral("KORVAD.BIN"));
    }
    void StartCard(SimCard& card)
    {
        ASSERT_TRUE(card.StartSerial());
        candidates.append(card.SerialName());
    }
    // Writes the bytes to the card file first, because OnSendDataSerial reads the data from that
    // file.
    void Send(const QByteArray& data)
    {
        ASSERT_TRUE(WriteBytes(cardFile, data));
        transfer.OnSendDataSerial(cardFile);
    }

    QTemporaryDir dir;
    QString cardFile;
    QStringList candidates;
    RecordingProgressWindow window;
    LinkDialogs dialogs{&window};
    ScriptedChoosers choosers;
    CKORVAView view{&dialogs};
    CardTransfer transfer{view};
};

TEST_F(SerialTransfer, FilesArriveByteForByteWithTheirBlocksZeroFilled)
{
    SimCard card;
    StartCard(card);
    // The same card takes both sends, so SYSRESET counts add up (1, then 2) and so do the shown
    // dialogs. Commands are compared from the index `before` onward. A 1025-byte file still takes
    // two blocks: the second block holds one data byte followed by zeros, which gives 2048 stored
    // bytes either way.
    for (const int size : {2048, 1025}) {
        SCOPED_TRACE(size);
        const QByteArray data = TestBytes(size, unsigned(size) + 1);
        const int before = int(card.Commands().size());
        Send(data);
        ASSERT_TRUE(card.WaitFor("SYSRESET", size == 2048 ? 1 : 2));
        const QByteArray stored = card.Storage();
        ASSERT_EQ(stored.size(), 2048);
        EXPECT_EQ(stored.left(size), data);
        EXPECT_EQ(stored.mid(size), QByteArray(2048 - size, '\0'));
        // GETTIME is the probe. The erase is followed by one SPIWRITE for each 1024-byte block and
        // then SYSRESET.
        EXPECT_EQ(card.Commands().mid(before),
                  (QList<QByteArray>{"GETTIME", "SPIERASE 0x000000 4", "SPIWRITE 0x000000 //",
                                     "SPIWRITE 0x000400 //", "SYSRESET"}));
        ASSERT_EQ(dialogs.shown.size(), size == 2048 ? 1u : 2u);
        EXPECT_EQ(dialogs.shown.back().text, kSuccess);
        EXPECT_EQ(dialogs.shown.back().caption, QStringLiteral("提示"));
        // The success message comes only after the progress window has closed.
        EXPECT_FALSE(dialogs.progressShownAtMessage.back());
        EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
        EXPECT_FALSE(transfer.ViewPort().IsOpen());
    }
}

TEST_F(SerialTransfer, ProgressStepsAtTheDataAndTotalIntervals)
{
    SimCard card;
    StartCard(card);
    Send(TestBytes(2048));
    // 2048 bytes: data interval 21, total interval 37.
    QList<int> dataAt, totalAt;
    int lastTotal = 0;
    // A byte-count status whose TotalPercent differs from the previous event counts as a total
    // step, and any other counts as a data step. With steps of 21 from 0 to 2037 there are 2037/21
    // + 1 = 98 data steps. With steps of 37 from 0 to 2035 there are 2035/37 + 1 = 56 total steps.
    for (const auto& e : window.events) {
        if (e.kind != RecordingProgressWindow::Event::Progress)
            continue;
        if (e.info.StatusText.contains(QStringLiteral("字节数"))) {
            const int c = e.info.StatusText.section(QLatin1Char(':'), 1).remove(QStringLiteral("bytes")).toInt();
            (e.info.TotalPercent != lastTotal ? totalAt : dataAt).append(c);
        }
        lastTotal = e.info.TotalPercent;
    }
    ASSERT_EQ(dataAt.size(), 98); // 0, 21, ... 2037
    EXPECT_EQ(dataAt[1], 21);
    EXPECT_EQ(dataAt.back(), 2037);
    ASSERT_EQ(totalAt.size(), 56); // 0, 37, ... 2035
    EXPECT_EQ(totalAt[1], 37);
    EXPECT_EQ(totalAt.back(), 2035);
}

struct FaultCase {
    const char* name;
    const char* command;
    int occurrence;
    SimFault fault;
    // Each fault hits the given occurrence of the command. The expected digits are the byte count
    // through the failing block, written with six digits.
    const char* digits; // nullptr: the erase fails
};

class SerialFaults : public SerialTransfer, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(SerialFaults, EndInTheFailureMessageWithTheLinkFree)
{
    const FaultCase& c = GetParam();
    SimCard card;
    StartCard(card);
    // Late answers arrive after every wait has ended, so they count as silence to the transfer.
    card.SetLateDelay(kLongPastEveryWait);
    card.Script(c.command, c.occurrence, c.fault);
    // 3000 bytes take three blocks. A fault on block n is reported as (n + 1) × 1024, so
    // occurrence 2 gives 003072.
    Send(TestBytes(3000));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, c.digits ? WriteFailedAt(c.digits) : kEraseFailed);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("KORVA"));
    // A failed erase or write never resets the card, and its message carries a different caption
    // from the success message.
    EXPECT_EQ(card.CountOf("SYSRESET"), 0);
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
    EXPECT_FALSE(transfer.ViewPort().IsOpen());
    EXPECT_FALSE(window.shown);
}

INSTANTIATE_TEST_SUITE_P(
    All, SerialFaults,
    ::testing::Values(FaultCase{"EraseSilent", "SPIERASE", 0, SimFault::Silence, nullptr},
                      FaultCase{"EraseWrong", "SPIERASE", 0, SimFault::WrongAnswer, nullptr},
                      FaultCase{"EraseLate", "SPIERASE", 0, SimFault::LateAnswer, nullptr},
                      FaultCase{"EraseTooLong", "SPIERASE", 0, SimFault::TooLongAnswer, nullptr},
                      FaultCase{"FirstBlockSilent", "SPIWRITE", 0, SimFault::Silence, "001024"},
                      FaultCase{"FirstBlockNotNull", "SPIWRITE", 0, SimFault::WrongAnswer, "001024"},
                      FaultCase{"SecondBlockLate", "SPIWRITE", 1, SimFault::LateAnswer, "002048"},
                      FaultCase{"LastBlockTooLong", "SPIWRITE", 2, SimFault::TooLongAnswer, "003072"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SerialTransfer, BusyLinkRefusesBeforeAnythingHappens)
{
    SimCard card;
    StartCard(card);
    ASSERT_TRUE(WriteBytes(cardFile, TestBytes(100)));
    // In the "Light" state the send is refused without any message. In "DateTime" it is refused
    // with a message and the state is kept. In both cases nothing reaches the card and no progress
    // appears.
    view.LinkState = QStringLiteral("Light");
    transfer.OnSendDataSerial(cardFile);
    EXPECT_TRUE(dialogs.shown.empty());
    view.LinkState = QStringLiteral("DateTime");
    transfer.OnSendDataSerial(cardFile);
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("当前串口正在进行时间校验！")});
    EXPECT_EQ(view.LinkState, QStringLiteral("DateTime"));
    EXPECT_TRUE(card.Commands().isEmpty());
    EXPECT_TRUE(window.events.empty());
}

TEST_F(SerialTransfer, TooLargeFileIsRefusedBeforeAnyPortIsAsked)
{
    SimCard card;
    StartCard(card);
    QFile f(cardFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 16 MiB is one byte more than the card holds. The file is refused before any probe, so the
    // card sees no command.
    ASSERT_TRUE(f.resize(16 * 1024 * 1024));
    f.close();
    transfer.OnSendDataSerial(cardFile);
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("数据文件%1太大，控制卡装不下：文件有16777216字节，控制卡最多容纳16777215字节。")
                      .arg(cardFile)});
    EXPECT_TRUE(card.Commands().isEmpty());
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
}

TEST_F(SerialTransfer, CompileCancelledFreesTheLink)
{
    // When compiling is cancelled, the send ends quietly and the link is freed.
    transfer.CompileCardData = [](const QString&) { return false; };
    Send(TestBytes(10));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
}

// The probe with zero, one and two answering pseudo-terminals.
TEST_F(SerialTransfer, ProbeWithNoAnsweringPortGivesNullAfterClosingTheProgress)
{
    SimCard silent;
    StartCard(silent);
    silent.Script("GETTIME", -1, SimFault::Silence);
    SimCard refusing;
    StartCard(refusing);
    refusing.Script("GETTIME", -1, SimFault::WrongAnswer); // "Command" to the clock query
    // A path that does not exist sits among the candidates and is skipped like a port that does
    // not answer.
    candidates.append(dir.filePath(QStringLiteral("no-such-port")));
    window.ShowWindow();
    EXPECT_EQ(transfer.FindCardPort(), QStringLiteral("NULL"));
    EXPECT_EQ(dialogs.Texts(), QStringList{kNoPort});
    EXPECT_FALSE(dialogs.progressShownAtMessage[0]);
    EXPECT_TRUE(choosers.portCalls.empty());
    // Each port is asked once, with no retry.
    EXPECT_EQ(silent.CountOf("GETTIME"), 1);
    EXPECT_EQ(refusing.CountOf("GETTIME"), 1);
}

TEST_F(SerialTransfer, ProbeWithOneAnsweringPortNamesIt)
{
    SimCard silent;
    StartCard(silent);
    silent.Script("GETTIME", -1, SimFault::Silence);
    SimCard card;
    StartCard(card);
    window.ShowWindow();
    EXPECT_EQ(transfer.FindCardPort(), card.SerialName());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(choosers.portCalls.empty());
    // Two ports: 0/5 each and one more total step on the second; then 2/50.
    ASSERT_NE(window.LastProgress(), nullptr);
    EXPECT_EQ(window.LastProgress()->info.StatusText, QStringLiteral("正在与显示屏建立通讯..."));
    EXPECT_EQ(view.ProgressInfo.TotalPercent, 1 + 2);
    EXPECT_EQ(view.ProgressInfo.DataPercent, 2 * 5 + 50);
}

TEST_F(SerialTransfer, ProbeWithTwoAnsweringPortsAsksTheChooser)
{
    SimCard first, second;
    StartCard(first);
    StartCard(second);
    // The chooser is queued with one answer. The second FindCardPort finds no answer left and
    // counts as cancelled.
    choosers.portAnswers.push_back(second.SerialName());
    window.ShowWindow();
    EXPECT_EQ(transfer.FindCardPort(), second.SerialName());
    ASSERT_EQ(choosers.portCalls.size(), 1u);
    // The chooser receives the answering ports in candidate order.
    EXPECT_EQ(choosers.portCalls[0], (QStringList{first.SerialName(), second.SerialName()}));
    EXPECT_TRUE(dialogs.shown.empty());

    // Cancel: "NULL" and its message.
    EXPECT_EQ(transfer.FindCardPort(), QStringLiteral("NULL"));
    EXPECT_EQ(dialogs.Texts(), QStringList{kChoosePort});
}

TEST_F(SerialTransfer, ChooserLeftWithoutSelectionEndsInPortNotOpened)
{
    SimCard first, second;
    StartCard(first);
    StartCard(second);
    // An empty selection is treated as a port that would not open, so neither card sees an erase.
    choosers.portAnswers.push_back(QString());
    Send(TestBytes(100));
    EXPECT_EQ(dialogs.Texts(), QStringList{kPortNotOpened});
    EXPECT_FALSE(dialogs.progressShownAtMessage[0]);
    EXPECT_EQ(view.LinkState, QStringLiteral("NULL"));
    EXPECT_EQ(first.CountOf("SPIERASE") + second.CountOf("SPIERASE"), 0);
}

TEST_F(SerialTransfer, ProbeWritesOnlyToListedPorts)
{
    SimCard listed, unlisted;
    StartCard(listed);
    // This card is started but is not a candidate, so the probe must never write to it.
    ASSERT_TRUE(unlisted.StartSerial());
    Send(TestBytes(100));
    EXPECT_EQ(dialogs.Texts(), QStringList{kSuccess});
    EXPECT_TRUE(unlisted.Commands().isEmpty());
}

TEST_F(SerialTransfer, PortHeldElsewhereIsSkipped)
{
    SimCard busy, card;
    StartCard(busy);
    StartCard(card);
    SerialPort other;
    // Serial ports open exclusively. The probe skips the held port and takes the next answering
    // one, and the port opens again once it is released.
    ASSERT_TRUE(other.Open(busy.SerialName()));
    SerialPort again;
    EXPECT_FALSE(again.Open(busy.SerialName())) << "a held port must not open twice";
    window.ShowWindow();
    EXPECT_EQ(transfer.FindCardPort(), card.SerialName());
    other.Close();
    EXPECT_TRUE(again.Open(busy.SerialName()));
}

TEST(SerialLink, DialogCheckTakesFifteenBytesOfItsSixteenByteRead)
{
    SimCard card;
    ASSERT_TRUE(card.StartSerial());
    SerialPort port;
    ASSERT_TRUE(port.Open(card.SerialName()));
    LinkTimings t = FastTimings();
    const QByteArray query = AddressQueryFrame();
    port.Write(query.constData(), int(query.size()));
    // With the NetworkDialog check, only the first 15 bytes of the answer are returned, and what
    // is left on the line is discarded.
    EXPECT_EQ(ReadSerialAnswer(port, SerialCheck::NetworkDialog, t), QByteArray("IP: 192.168.1.1"));
    // The rest was purged with the check.
    char rest[64];
    EXPECT_EQ(port.Read(rest, sizeof rest), 0);

    port.Write(query.constData(), int(query.size()));
    // A fresh query read as a full address answer parses into all the addresses, including DNS.
    const auto addresses = ParseSerialAddressAnswer(ReadAddressAnswer(port, t));
    ASSERT_TRUE(addresses);
    EXPECT_EQ(addresses->dns, QStringLiteral("202.96.134.133"));
}

} // namespace

namespace {

TEST(SystemPorts, AreDevicePathsInNaturalOrder)
{
    // Whatever the machine has, every entry is a /dev path and none repeats.
    const QStringList ports = SystemSerialPorts();
    for (const QString& p : ports)
        EXPECT_TRUE(p.startsWith(QStringLiteral("/dev/"))) << p.toStdString();
    EXPECT_EQ(ports.size(), QSet<QString>(ports.begin(), ports.end()).size());
    QStringList names{QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyS10"), QStringLiteral("/dev/ttyS2"),
                      QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyS1")};
    // The natural order sorts names by their letters and then by their numbers as values. So
    // ttyACM1 comes before ttyS1, ttyS2 before ttyS10, and every ttyS entry before ttyUSB0.
    std::sort(names.begin(), names.end(), NaturalPortOrder);
    EXPECT_EQ(names, (QStringList{QStringLiteral("/dev/ttyACM1"), QStringLiteral("/dev/ttyS1"), QStringLiteral("/dev/ttyS2"),
                                  QStringLiteral("/dev/ttyS10"), QStringLiteral("/dev/ttyUSB0")}));
}

} // namespace
