/*
 * Tests ParseDefaultGateway on text laid out like the Linux kernel's route table. The first line
 * is always skipped as the header. The result is the dotted gateway of the up, gatewayed default
 * route with the lowest metric, or nullopt.
 */
#include <gtest/gtest.h>

#include "platform/routetable.h"

using namespace korva;

namespace {

// Each case is placed after this header, because the parser skips the first line whatever it
// holds.
const char kHeader[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

// Addresses as an x86 kernel prints them: 192.168.1.1 is 0101A8C0.
TEST(RouteTable, DefaultGatewayOfTheKernelsTable)
{
    struct Case {
        const char* name;
        const char* routes;
        const char* gateway; // null: none
    };
    // Flags 0003 mean the route is up and has a gateway. 0002 is skipped because the route is not
    // up, and 0001 has no gateway. The leading space before FE01A8C0 is tolerated. A line needs at
    // least the fields through Mask, and a gateway field longer than eight hex digits makes the
    // line unreadable. For example, FE01A8C0 read as bytes from the low end gives 192.168.1.254.
    const Case cases[] = {
        {"OneDefault",
         "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "192.168.1.1"},
        {"LowestMetricWins",
         "wlan0\t00000000\t0100000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "eth0\t00000000\t FE01A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "192.168.1.254"},
        {"FirstOfEqualMetrics",
         "eth0\t00000000\t0100000A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
         "10.0.0.1"},
        {"RouteDownIsSkipped",
         "eth0\t00000000\t0100000A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
         "eth1\t00000000\t0101A8C0\t0003\t0\t0\t5\t00000000\t0\t0\t0\n",
         "192.168.1.1"},
        {"WindowsLineEnds", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\r\n", "192.0.2.1"},
        {"OnlyLocalRoutes", "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n", nullptr},
        {"DefaultWithoutGateway", "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", nullptr},
        {"Garbage", "eth0 zz yy xx\n\n\t\t\n", nullptr},
        {"ShortLine", "eth0\t00000000\t0101A8C0\t0003\n", nullptr},
        {"OverlongField", "eth0\t00000000\t1230101A8C0\t0003\t0\t0\t0\t00000000\n", nullptr},
        {"Empty", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gateway = ParseDefaultGateway(QByteArray(kHeader) + c.routes);
        if (c.gateway)
            EXPECT_EQ(gateway, QString::fromLatin1(c.gateway));
        else
            EXPECT_EQ(gateway, std::nullopt);
    }
}

TEST(RouteTable, HeaderLineIsNeverARoute)
{
    // Without a header, the one route line is taken as the header, so nothing is found.
    EXPECT_EQ(ParseDefaultGateway("eth0\t00000000\t0101A8C0\t0003\t0\t0\t0\t00000000\n"), std::nullopt);
}

} // namespace
