// Reads any bytes as the card's answers and as a mount table line: every check and
// parser must stay inside its input and hold its own results to the input's bytes.
#include <cstdint>
#include <cstdlib>

#include <QByteArray>

#include "link/cardprotocol.h"
#include "platform/removabledrives.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace korva;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray answer = AnswerText(input);
    if (answer.size() > input.size() || answer.contains('\0'))
        std::abort();
    for (SerialCheck check : {SerialCheck::View, SerialCheck::NetworkDialog, SerialCheck::ScreenDialog})
        (void)PassesSerialCheck(check, answer);
    (void)UdpEraseCheck(answer);
    (void)UdpWriteCheck(answer);
    (void)UdpCurrentCheck(answer);
    for (AddressItem item : {AddressItem::IP, AddressItem::GW, AddressItem::DNS}) {
        (void)UdpAddressAckCheck(item, answer);
        if (const auto value = UdpAddressItemValue(item, answer); value && value->size() > answer.size())
            std::abort();
    }
    if (const auto a = ParseSerialAddressAnswer(answer)) {
        if (a->ip.size() + a->gateway.size() + a->dns.size() > answer.size())
            std::abort();
    }
    if (UnescapeMountField(input).toUtf8().size() > input.size() * 3)
        std::abort();
    return 0;
}
