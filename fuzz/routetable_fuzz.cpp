// Reads any bytes as the kernel's routing table and as the card's answers to the
// address query: a gateway or an address that comes out must be a dotted IPv4 text
// made of the input's own bytes.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "link/dialoglink.h"
#include "link/netaddress.h"
#include "platform/routetable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto gateway = ParseDefaultGateway(input); gateway && !IsDottedIPv4(*gateway))
        std::abort();

    // Split the input into three datagrams at its first two newlines.
    const qsizetype a = input.indexOf('\n');
    const qsizetype b = a < 0 ? -1 : input.indexOf('\n', a + 1);
    const QByteArray ip = a < 0 ? input : input.left(a);
    const QByteArray gw = a < 0 ? QByteArray() : (b < 0 ? input.mid(a + 1) : input.mid(a + 1, b - a - 1));
    const QByteArray dns = b < 0 ? QByteArray() : input.mid(b + 1);
    if (const auto card = ParseAddressAnswers(ip, gw, dns)) {
        if (!IsDottedIPv4(card->IP) || !IsDottedIPv4(card->GW) || !IsDottedIPv4(card->DNS))
            std::abort();
    }
    NETPRO card;
    if (ParseSerialAddresses(input, &card) == AddressReadOutcome::Done) {
        if (!IsDottedIPv4(card.IP) || !IsDottedIPv4(card.GW) || !IsDottedIPv4(card.DNS))
            std::abort();
    }
    return 0;
}
