/*
 * Runs the card search across a range of hosts against simulated cards on loopback addresses, and
 * also tests the progress arithmetic, the parsing of address answers, and the sequences that set
 * or read a card's addresses over UDP and over serial. The Search fixture pumps this thread's
 * events until a search ends, and records each status, found card, final list and end through the
 * search's callbacks. SimCard records every command it receives and can be scripted to stay
 * silent, answer late, answer wrongly or answer from another host. The AddressSet tests confirm
 * what reached a card by sending a final clock query as a marker.
 */
#include <chrono>
#include <thread>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "link/cardprotocol.h"
#include "link/cardsearch.h"
#include "link/dialoglink.h"
#include "link/netaddress.h"
#include "link/udplink.h"
#include "linktestsupport.h"
#include "platform/serialport.h"
#include "platform/workthread.h"
#include "simcard.h"
#include "texts/uitexttable.h"
#include "support/scripteddialogs.h"

using namespace korva;
using namespace korva::test;

namespace {

// Appends zeros up to length, to match the fixed 21- or 22-byte address frames the card receives.
QByteArray Padded(const char* text, int length)
{
    QByteArray frame(text);
    frame.append(length - frame.size(), '\0');
    return frame;
}

// Advance returns a percentage from the count of hosts done, host − first + 1. For span 120 that
// count is divided by the interval, so host 2 is 3 / 1 = 3. For span 50 it is multiplied by 100 /
// 50 = 2, so host 102 is 3 × 2 = 6. For span 3, host 13 gives 4 × 33 = 132, which is capped at
// 100. A span of 0 gives 100 at once.
TEST(SearchProgressSteps, FollowTheRangeWithoutDividingByZero)
{
    struct Case {
        const char* name;
        int first, last;
        QList<int> hosts;
        QList<int> positions;
    };
    const Case cases[] = {
        // span 254: interval 2 + 1 (54 is above 20); one percent at each multiple of 3.
        {"Long", 1, 255, {1, 2, 3, 4, 5, 6}, {0, 0, 1, 1, 1, 2}},
        // span 120: interval 1 (20 is not above 20): one percent per host.
        {"LongEvenInterval", 0, 120, {0, 1, 2}, {1, 2, 3}},
        // span 50: 2 per host.
        {"Short", 100, 150, {100, 101, 102}, {2, 4, 6}},
        // span 3: 33 per host, never past 100.
        {"VeryShort", 10, 13, {10, 11, 12, 13}, {33, 66, 99, 100}},
        {"SingleHost", 7, 7, {7}, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchProgress progress(c.first, c.last);
        QList<int> positions;
        for (int host : c.hosts)
            positions.append(progress.Advance(host));
        EXPECT_EQ(positions, c.positions);
    }
}

TEST(AddressAnswers, UdpItemsAreCheckedAsAddresses)
{
    struct Case {
        const char* name;
        const char *ip, *gw, *dns;
        bool found;
    };
    const Case cases[] = {
        {"Card", "IP: 192.168.1.108", "GW: 192.168.1.1", "DNS: 202.96.134.133", true},
        {"TrailingLineEnd", "IP: 10.0.0.2\r\n", "GW: 10.0.0.1", "DNS: 8.8.8.8", true},
        {"NoGatewayItem", "IP: 192.168.1.108", "XX: 192.168.1.1", "DNS: 1.1.1.1", false},
        {"NoSecondAnswer", "IP: 192.168.1.108", "", "DNS: 1.1.1.1", false},
        {"PartOutOfRange", "IP: 192.168.1.256", "GW: 192.168.1.1", "DNS: 1.1.1.1", false},
        {"NotAnAddress", "IP: <script>", "GW: 192.168.1.1", "DNS: 1.1.1.1", false},
        {"ShortAddress", "IP: 192.168.1", "GW: 192.168.1.1", "DNS: 1.1.1.1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto card = ParseAddressAnswers(c.ip, c.gw, c.dns);
        EXPECT_EQ(card.has_value(), c.found);
    }
    const auto card = ParseAddressAnswers("IP: 10.0.0.2\r\n", "GW: 10.0.0.1", "DNS: 8.8.8.8");
    ASSERT_TRUE(card);
    EXPECT_EQ(*card, (NETPRO{"10.0.0.2", "10.0.0.1", "8.8.8.8"}));
}

// The outcome names the first item that is missing or has a bad value, in the order IP, GW, DNS.
// "1.2.3" as the gateway gives NoGW. An empty answer, or one without semicolons, gives
// NothingRead. The card starts as "keep" to show that a failed parse leaves the output untouched.
TEST(AddressAnswers, SerialAnswerNamesTheFirstMissingItem)
{
    struct Case {
        const char* name;
        const char* answer;
        AddressReadOutcome outcome;
    };
    const Case cases[] = {
        {"Whole", "IP: 192.168.1.100;GW: 192.168.1.1;DNS: 202.96.134.133;", AddressReadOutcome::Done},
        {"Nothing", "", AddressReadOutcome::NothingRead},
        {"NoIP", "AD: 1.2.3.4;GW: 1.2.3.1;DNS: 1.1.1.1;", AddressReadOutcome::NoIP},
        {"NoGW", "IP: 1.2.3.4;GA: 1.2.3.1;DNS: 1.1.1.1;", AddressReadOutcome::NoGW},
        {"NoDNS", "IP: 1.2.3.4;GW: 1.2.3.1;", AddressReadOutcome::NoDNS},
        {"BadGatewayValue", "IP: 1.2.3.4;GW: 1.2.3;DNS: 1.1.1.1;", AddressReadOutcome::NoGW},
        {"NoSemicolons", "IP: 1.2.3.4 GW: 1.2.3.1 DNS: 1.1.1.1", AddressReadOutcome::NothingRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NETPRO card{"keep", "keep", "keep"};
        EXPECT_EQ(ParseSerialAddresses(c.answer, &card), c.outcome);
        if (c.outcome != AddressReadOutcome::Done) {
            EXPECT_EQ(card.IP, QStringLiteral("keep"));
        }
    }
    NETPRO card;
    ASSERT_EQ(ParseSerialAddresses("IP: 192.168.1.100;GW: 192.168.1.1;DNS: 202.96.134.133;", &card),
              AddressReadOutcome::Done);
    EXPECT_EQ(card, (NETPRO{"192.168.1.100", "192.168.1.1", "202.96.134.133"}));
}

// Exactly four decimal parts from 0 to 255 are accepted, with nothing around them: no spaces, no
// trailing ';', no hex and no sign.
TEST(AddressAnswers, DottedAddressesOnly)
{
    for (const char* good : {"0.0.0.0", "192.168.1.108", "255.255.255.255", "127.0.0.1"})
        EXPECT_TRUE(IsDottedIPv4(QString::fromLatin1(good))) << good;
    for (const char* bad : {"", "192.168.1", "192.168.1.1.1", " 10.0.0.1", "10.0.0.1 ", "10.0.0.256", "a.b.c.d",
                            "10.0.0.1;", "0x7f.0.0.1", "1.2.3.-4"})
        EXPECT_FALSE(IsDottedIPv4(QString::fromLatin1(bad))) << bad;
}

// A search and its reports, run to its end on this thread's events.
class Search : public ::testing::Test {
protected:
    // A 40 ms receive time-out keeps each silent host cheap, and a 20 ms end pause keeps the close
    // short. The built-in texts let the statuses be compared with fixed strings.
    void SetUp() override
    {
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        LinkTimings t = FastTimings();
        t.UdpReceiveTimeout = LinkTimings::ms(40);
        NetDialogTimings pauses;
        pauses.SearchEndPause = LinkTimings::ms(20);
        search.SetTimings(t, pauses);
        search.OnStatus = [this](int position, const QString& text) { statuses.append({position, text}); };
        search.OnFound = [this](const NETPRO& card) { found.append(card); };
        search.OnSearched = [this](const QList<NETPRO>& all) { searched = all; ++searchedCalls; };
        search.OnEnded = [this] { ++ended; };
    }
    // Returns false if PumpUntil gives up before the search stops running.
    bool RunToEnd() { return PumpUntil([this] { return !search.IsRunning(); }); }
    // Port 0 lets the first card take a free port. Further cards pass that port so that every
    // loopback address answers on it, because the search sends to one port for all hosts.
    bool StartCard(SimCard& card, const char* address, std::uint16_t port = 0)
    {
        card.SetUdpAddress(address, port);
        if (!card.StartUdp())
            return false;
        search.SetCardPort(card.UdpPort());
        return true;
    }

    CardSearch search;
    QList<std::pair<int, QString>> statuses;
    QList<NETPRO> found;
    QList<NETPRO> searched;
    int searchedCalls = 0;
    int ended = 0;
};

// Hosts 104 to 111 are 8 hosts, so there are 8 statuses plus two closing ones: "done" at 100, then
// a blank at 0. The second Begin comes while the first search runs, is refused as AlreadyRunning,
// and does not restart the range, since the card sees GETIP only once.
TEST_F(Search, FindsTheCardInALoopbackRange)
{
    SimCard card;
    ASSERT_TRUE(StartCard(card, "127.0.0.108"));
    card.SetAddresses({"192.168.1.108", "192.168.1.1", "202.96.134.133"});
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 104, 111}), CardSearch::Start::Started);
    EXPECT_EQ(search.Begin({QStringLiteral("127.0.0."), 104, 111}), CardSearch::Start::AlreadyRunning);
    ASSERT_TRUE(RunToEnd());
    const NETPRO expected{"192.168.1.108", "192.168.1.1", "202.96.134.133"};
    EXPECT_EQ(found, QList<NETPRO>{expected});
    EXPECT_EQ(searched, QList<NETPRO>{expected});
    EXPECT_EQ(card.Commands(), QList<QByteArray>{"GETIP"});
    EXPECT_EQ(ended, 1);
    ASSERT_GE(statuses.size(), 3);
    EXPECT_EQ(statuses.front().second, QStringLiteral("正在搜索控制卡..."));
    EXPECT_EQ(statuses[statuses.size() - 2], std::make_pair(100, QStringLiteral("搜索完成...")));
    EXPECT_EQ(statuses.back(), std::make_pair(0, QStringLiteral(" ")));
    EXPECT_EQ(statuses.size(), 8 + 2) << "one status per host";
}

// b, at the lower host .120, is listed first. The second search, over .121 alone, reports a list
// holding only its own card, so nothing is carried over from the first.
TEST_F(Search, TwoCardsAreListedInHostOrderAndASecondSearchStartsAfresh)
{
    SimCard a, b;
    ASSERT_TRUE(StartCard(a, "127.0.0.121"));
    ASSERT_TRUE(StartCard(b, "127.0.0.120", a.UdpPort()));
    a.SetAddresses({"10.0.0.21", "10.0.0.1", "8.8.8.8"});
    b.SetAddresses({"10.0.0.20", "10.0.0.1", "8.8.4.4"});
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 119, 122}), CardSearch::Start::Started);
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(searched.size(), 2);
    EXPECT_EQ(searched[0].IP, QStringLiteral("10.0.0.20"));
    EXPECT_EQ(searched[1].IP, QStringLiteral("10.0.0.21"));

    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 121, 121}), CardSearch::Start::Started);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(searchedCalls, 2);
    EXPECT_EQ(searched, (QList<NETPRO>{{"10.0.0.21", "10.0.0.1", "8.8.8.8"}}));
}

// No thread to be had for a search: it does not begin and nothing is told as found or
// ended; the next search, with a thread, runs as any other.
TEST_F(Search, NoThreadForASearchLeavesTheNextOneFree)
{
    SimCard card;
    ASSERT_TRUE(StartCard(card, "127.0.0.108"));
    card.SetAddresses({"192.168.1.108", "192.168.1.1", "202.96.134.133"});
    // The refusal is cleared before the second Begin, so that search gets its thread.
    RefuseThreadStarts(1);
    EXPECT_EQ(search.Begin({QStringLiteral("127.0.0."), 108, 108}), CardSearch::Start::NoThread);
    RefuseThreadStarts(0);
    EXPECT_FALSE(search.IsRunning());
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 108, 108}), CardSearch::Start::Started);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(found.size(), 1);
    EXPECT_EQ(searchedCalls, 1);
    EXPECT_EQ(ended, 1);
}

// The card's own 2 ms window: on a busy machine the answers are read late. A card
// that answers late still comes before a quick one at a higher host.
TEST_F(Search, CardsAnsweringLateAreFoundInHostOrder)
{
    // The 20 ms delay is far longer than the card's 2 ms window, yet the late card at .108 is
    // still reported before the quick one at .110, and no host is left without its status.
    search.SetTimings(LinkTimings(), NetDialogTimings{LinkTimings::ms(0), LinkTimings::ms(10)});
    SimCard late, quick;
    late.SetLateDelay(std::chrono::milliseconds(20));
    late.Script("GETIP", -1, SimFault::LateAnswer);
    ASSERT_TRUE(StartCard(late, "127.0.0.108"));
    ASSERT_TRUE(StartCard(quick, "127.0.0.110", late.UdpPort()));
    late.SetAddresses({"192.168.1.108", "192.168.1.1", "202.96.134.133"});
    quick.SetAddresses({"192.168.1.110", "192.168.1.1", "8.8.8.8"});
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 104, 111}), CardSearch::Start::Started);
    ASSERT_TRUE(RunToEnd());
    const QList<NETPRO> expected{{"192.168.1.108", "192.168.1.1", "202.96.134.133"},
                                  {"192.168.1.110", "192.168.1.1", "8.8.8.8"}};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(searched, expected);
    EXPECT_EQ(statuses.size(), 8 + 2) << "one status per host";
}

// Past the bound an answer no longer counts: the search does not wait for it.
TEST_F(Search, AnswerPastTheBoundIsDropped)
{
    // The late card answers only after 15 s, past the 500 ms bound, so the search finishes listing
    // only the quick card. The late card is asked GETIP just once, so it is not retried.
    LinkTimings t = FastTimings();
    t.UdpReceiveTimeout = LinkTimings::ms(2);
    t.UdpAnswerBound = LinkTimings::ms(500);
    search.SetTimings(t, NetDialogTimings{LinkTimings::ms(0), LinkTimings::ms(10)});
    SimCard late, quick;
    late.SetLateDelay(std::chrono::seconds(15)); // past the bound, within the search's wait below
    late.Script("GETIP", -1, SimFault::LateAnswer);
    ASSERT_TRUE(StartCard(late, "127.0.0.108"));
    ASSERT_TRUE(StartCard(quick, "127.0.0.109", late.UdpPort()));
    quick.SetAddresses({"192.168.1.109", "192.168.1.1", "8.8.8.8"});
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 107, 110}), CardSearch::Start::Started);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(searched, (QList<NETPRO>{{"192.168.1.109", "192.168.1.1", "8.8.8.8"}}));
    EXPECT_EQ(late.CountOf("GETIP"), 1);
}

struct SkipCase {
    const char* name;
    SimFault fault;
    QList<QByteArray> answers;
};

// Reuses the Search fixture, with a SkipCase as the parameter.
class SearchSkips : public Search, public ::testing::WithParamInterface<SkipCase> {};

// The card sits at .108 inside the range 107 to 109. Whatever the fault, it is asked once, nothing
// is found or listed, and the search still ends exactly once.
TEST_P(SearchSkips, HostIsNotACard)
{
    SimCard card;
    ASSERT_TRUE(StartCard(card, "127.0.0.108"));
    card.Script("GETIP", -1, GetParam().fault);
    card.SetAddressAnswers(GetParam().answers);
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 107, 109}), CardSearch::Start::Started);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(card.CountOf("GETIP"), 1);
    EXPECT_TRUE(found.isEmpty());
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_EQ(ended, 1);
}

// The last two cases answer in full but with a bad second item: an XX name, or a five-part DNS
// value.
INSTANTIATE_TEST_SUITE_P(
    Answers, SearchSkips,
    ::testing::Values(SkipCase{"AnswerFromAnotherHost", SimFault::ForeignAnswer, {}},
                      SkipCase{"Silent", SimFault::Silence, {}},
                      SkipCase{"NoGatewayInTheSecondAnswer", SimFault::None, {"IP: 1.2.3.4", "XX: 1.2.3.1", "DNS: 1.1.1.1"}},
                      SkipCase{"AddressThatIsNone", SimFault::None, {"IP: 1.2.3.4", "GW: 1.2.3.1", "DNS: 1.1.1.1.1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With first above last no host is asked, so only the two closing statuses are reported, starting
// with "done" at 100.
TEST_F(Search, FirstAboveLastAsksNobody)
{
    SimCard card;
    ASSERT_TRUE(StartCard(card, "127.0.0.108"));
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 200, 100}), CardSearch::Start::Started);
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(card.Commands().isEmpty());
    ASSERT_EQ(statuses.size(), 2);
    EXPECT_EQ(statuses[0], std::make_pair(100, QStringLiteral("搜索完成...")));
}

TEST_F(Search, StopEndsTheLoopAtTheNextHost)
{
    LinkTimings slow = FastTimings();
    slow.UdpReceiveTimeout = LinkTimings::ms(30);
    search.SetTimings(slow, NetDialogTimings{LinkTimings::ms(0), LinkTimings::ms(10)});
    // Asking all 256 hosts at 30 ms each would take about 7.7 s, so the test relies on Stop to end
    // the search long before that.
    search.SetCardPort(9); // nothing answers: each host costs one receive time-out
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 0, 255}), CardSearch::Start::Started);
    // Stopped once it has asked a few hosts, long before the last.
    ASSERT_TRUE(PumpUntil([this] { return statuses.size() >= 3; }));
    search.Stop();
    // The hosts asked until the stop, at most one per receive time-out since the
    // start however long this thread took, then one more, then the two closing
    // statuses.
    const auto asked = (std::chrono::steady_clock::now() - begun) / std::chrono::milliseconds(30) + 1;
    ASSERT_TRUE(RunToEnd());
    EXPECT_LE(statuses.size(), asked + 3);
    EXPECT_EQ(statuses[statuses.size() - 2].second, QStringLiteral("搜索完成..."));
    EXPECT_EQ(ended, 1);
}

TEST_F(Search, StopAndJoinCutsTheClosingPauseAndDropsLateReports)
{
    // A single host on the silent port 9 reaches the 600000 ms closing pause after one receive
    // time-out.
    search.SetTimings(FastTimings(), NetDialogTimings{LinkTimings::ms(0), LinkTimings::ms(600000)});
    search.SetCardPort(9);
    ASSERT_EQ(search.Begin({QStringLiteral("127.0.0."), 5, 5}), CardSearch::Start::Started);
    // The list comes just before the closing pause.
    ASSERT_TRUE(PumpUntil([this] { return searchedCalls > 0; }));
    ASSERT_EQ(searchedCalls, 1);
    // The statuses counted at the moment the list arrives; none may be added after the join.
    const qsizetype told = statuses.size();
    const auto before = std::chrono::steady_clock::now();
    search.StopAndJoin();
    // Far below the pause: a join that waited it out fails.
    EXPECT_LT(std::chrono::steady_clock::now() - before, kPatience);
    EXPECT_FALSE(search.IsRunning());
    // Delivers any report the joined search had queued, so the checks below would catch one.
    QCoreApplication::processEvents();
    EXPECT_EQ(statuses.size(), told) << "reports of a joined search are dropped";
    EXPECT_EQ(ended, 0);
}

// Address set and read.

class AddressSet : public ::testing::Test {
protected:
    // A clock query sent after a sequence, through its socket: once the card has it,
    // it has everything the sequence sent before (one socket, in order).
    static void SendMarker(UdpLink& link, SimCard& card)
    {
        link.SetCard(QStringLiteral("127.0.0.1"), card.UdpPort());
        ASSERT_GT(link.Send(ClockQueryFrame()), 0);
        ASSERT_TRUE(card.WaitFor("GETTIME", 1));
    }
    void SetUp() override
    {
        EnsureCoreApp();
        UiTexts().SetBuiltinTexts();
        // Appends under the mutex, so a report made from any thread is recorded whole.
        status = [this](int position, const QString& text) {
            std::lock_guard lock(mutex);
            statuses.append({position, text});
        };
        // Sets the pause between address steps to zero, so the UDP sequences run without waiting.
        pauses.AddressSetPause = {};
    }
    std::mutex mutex;
    QList<std::pair<int, QString>> statuses;
    StatusReport status;
    NetDialogTimings pauses;
};

// Both cards share one port. The old card at .108 gets SETGW, SETDNS and SETIP as padded frames;
// the restart then goes to .109, the address just set. The old card's current addresses follow the
// commands it received. The four steps report 40, 60, 80 and 100.
TEST_F(AddressSet, UdpSequenceReachesTheCardAndTheRestartTheNewAddress)
{
    SimCard oldAddress, newAddress;
    oldAddress.SetUdpAddress("127.0.0.108");
    ASSERT_TRUE(oldAddress.StartUdp());
    newAddress.SetUdpAddress("127.0.0.109", oldAddress.UdpPort());
    ASSERT_TRUE(newAddress.StartUdp());

    UdpLink link;
    ASSERT_TRUE(link.Create(FastTimings().UdpReceiveTimeout));
    const AddressSetRequest request{"127.0.0.108", "127.0.0.109", "10.0.0.1", "202.96.134.133"};
    EXPECT_EQ(SetAddressesUdp(link, request, oldAddress.UdpPort(), pauses, status), AddressSetOutcome::Done);
    ASSERT_TRUE(newAddress.WaitFor("SYSRESET", 1));
    EXPECT_EQ(oldAddress.Commands(), (QList<QByteArray>{Padded("SETGW 10.0.0.1", 21), Padded("SETDNS 202.96.134.133", 22),
                                                         Padded("SETIP 127.0.0.109", 21)}));
    EXPECT_EQ(newAddress.Commands(), QList<QByteArray>{"SYSRESET"});
    EXPECT_EQ(oldAddress.CurrentAddresses().ip, QByteArray("127.0.0.109"));
    EXPECT_EQ(oldAddress.CurrentAddresses().gateway, QByteArray("10.0.0.1"));
    QList<int> positions;
    for (const auto& s : statuses)
        positions.append(s.first);
    EXPECT_EQ(positions, (QList<int>{40, 60, 80, 100}));
    EXPECT_EQ(statuses.back().second, QStringLiteral("参数设置完成！正在重启。。。"));
}

// A wrong answer ends the sequence at that step and names it. For SETDNS the card holds SETGW,
// SETDNS and the marker: 2 + 1 = 3 commands, and no restart.
TEST_F(AddressSet, UdpFailureEndsTheSequenceAtThatStep)
{
    struct Case {
        const char* command;
        AddressSetOutcome outcome;
        int sent;
    };
    for (const Case& c : {Case{"SETGW", AddressSetOutcome::GatewayFailed, 1}, Case{"SETDNS", AddressSetOutcome::DnsFailed, 2},
                          Case{"SETIP", AddressSetOutcome::CardAddressFailed, 3}}) {
        SCOPED_TRACE(c.command);
        SimCard card;
        ASSERT_TRUE(card.StartUdp());
        card.Script(c.command, -1, SimFault::WrongAnswer);
        UdpLink link;
        ASSERT_TRUE(link.Create(FastTimings().UdpReceiveTimeout));
        const AddressSetRequest request{"127.0.0.1", "127.0.0.1", "10.0.0.1", "8.8.8.8"};
        EXPECT_EQ(SetAddressesUdp(link, request, card.UdpPort(), pauses, status), c.outcome);
        ASSERT_NO_FATAL_FAILURE(SendMarker(link, card));
        EXPECT_EQ(card.Commands().size(), c.sent + 1) << "nothing after the failed step, no restart";
    }
}

// Bad values are refused before anything is sent. A malformed current card address ("127.0.0") is
// reported as GatewayFailed, the same as a malformed gateway. Only the marker's GETTIME reaches
// the card.
TEST_F(AddressSet, MalformedAddressSendsNothing)
{
    SimCard card;
    ASSERT_TRUE(card.StartUdp());
    UdpLink link;
    ASSERT_TRUE(link.Create(FastTimings().UdpReceiveTimeout));
    struct Case {
        AddressSetRequest request;
        AddressSetOutcome outcome;
    };
    const Case cases[] = {
        {{"127.0.0.1", "127.0.0.1", "10.0.0", "8.8.8.8"}, AddressSetOutcome::GatewayFailed},
        {{"127.0.0", "127.0.0.1", "10.0.0.1", "8.8.8.8"}, AddressSetOutcome::GatewayFailed},
        {{"127.0.0.1", "127.0.0.1", "10.0.0.1", ""}, AddressSetOutcome::DnsFailed},
        {{"127.0.0.1", "127.0.0.300", "10.0.0.1", "8.8.8.8"}, AddressSetOutcome::CardAddressFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetAddressesUdp(link, c.request, card.UdpPort(), pauses, status), c.outcome);
    ASSERT_NO_FATAL_FAILURE(SendMarker(link, card));
    EXPECT_EQ(card.Commands(), QList<QByteArray>{"GETTIME"});
}

// The serial request leaves the first field empty. The same three padded frames are followed by
// SYSRESET on the same line. Reading back returns what was set. Scripted answers that stop after
// GW then give NoDNS.
TEST_F(AddressSet, SerialSequenceAndReadBack)
{
    SimCard card;
    ASSERT_TRUE(card.StartSerial());
    SerialPort port;
    ASSERT_TRUE(port.Open(card.SerialName()));
    const AddressSetRequest request{"", "192.168.2.50", "192.168.2.1", "114.114.114.114"};
    EXPECT_EQ(SetAddressesSerial(port, request, FastTimings(), status), AddressSetOutcome::Done);
    ASSERT_TRUE(card.WaitFor("SYSRESET", 1));
    EXPECT_EQ(card.Commands(), (QList<QByteArray>{Padded("SETGW 192.168.2.1", 21), Padded("SETDNS 114.114.114.114", 22),
                                                   Padded("SETIP 192.168.2.50", 21), "SYSRESET"}));
    EXPECT_EQ(statuses.back(), std::make_pair(100, QStringLiteral("设置完成！正在重启。。。")));

    NETPRO read;
    EXPECT_EQ(ReadAddressesSerial(port, FastTimings(), &read), AddressReadOutcome::Done);
    EXPECT_EQ(read, (NETPRO{"192.168.2.50", "192.168.2.1", "114.114.114.114"}));

    card.SetAddressAnswers({"IP: 192.168.2.50;", "GW: 192.168.2.1;"});
    EXPECT_EQ(ReadAddressesSerial(port, FastTimings(), &read), AddressReadOutcome::NoDNS);
}

// A single port is returned without asking. An empty list gives "NULL" with a message. Two ports
// give the chooser's answer, and once the chooser has no answer left the result is "NULL" with a
// prompt, so only those two dialogs are shown.
TEST(DialogProbe, MessagesAndChooser)
{
    UiTexts().SetBuiltinTexts();
    ScriptedDialogs dialogs;
    ScriptedChoosers choosers;
    DialogLink link;
    link.dialogs = &dialogs;
    link.choosers = &choosers;
    EXPECT_EQ(ResolveDialogProbe({"/dev/ttyS3"}, link), QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(ResolveDialogProbe({}, link), QStringLiteral("NULL"));
    choosers.portAnswers = {QStringLiteral("/dev/ttyS4")};
    EXPECT_EQ(ResolveDialogProbe({"/dev/ttyS3", "/dev/ttyS4"}, link), QStringLiteral("/dev/ttyS4"));
    EXPECT_EQ(ResolveDialogProbe({"/dev/ttyS3", "/dev/ttyS4"}, link), QStringLiteral("NULL"));
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("没有检测到可以通信的串口,请检查通信线路！"));
    EXPECT_EQ(dialogs.shown[1].text, QStringLiteral("请选择通信串口！"));
}

} // namespace
