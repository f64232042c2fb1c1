/*
 * Reads and sets a card's IP address, gateway and DNS server over UDP or a serial port. Every
 * value is checked as dotted IPv4 text: answers by NetAddress after trimming, requests by
 * CheckAddressSetRequest before any frame is sent. Setting goes gateway, DNS, card address, each
 * acknowledged before the next, with status positions 40, 60, 80 and finally 100, then a restart
 * frame whose result is not checked.
 */
#include "link/netaddress.h"

#include "link/cardprotocol.h"
#include "link/dialoglink.h"
#include "link/seriallink.h"
#include "link/udplink.h"
#include "platform/serialport.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

std::optional<QString> NetAddress(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString text = value->trimmed();
    return IsDottedIPv4(text) ? std::optional<QString>(text) : std::nullopt;
}

void Report(const StatusReport& status, int position, const QString& text)
{
    if (status)
        status(position, text);
}

bool WriteFrame(SerialPort& port, const QByteArray& frame)
{
    // An empty frame, or a write of fewer bytes than the frame holds, counts as failure.
    return !frame.isEmpty() && port.Write(frame.constData(), int(frame.size())) == frame.size();
}

} // namespace

std::optional<NETPRO> ParseAddressAnswers(QByteArrayView ipAnswer, QByteArrayView gwAnswer, QByteArrayView dnsAnswer)
{
    const auto ip = NetAddress(UdpAddressItemValue(AddressItem::IP, ipAnswer));
    const auto gw = NetAddress(UdpAddressItemValue(AddressItem::GW, gwAnswer));
    const auto dns = NetAddress(UdpAddressItemValue(AddressItem::DNS, dnsAnswer));
    // All three must be valid; one bad item drops the whole answer.
    if (!ip || !gw || !dns)
        return std::nullopt;
    return NETPRO{*ip, *gw, *dns};
}

AddressReadOutcome ParseSerialAddresses(QByteArrayView answer, NETPRO* card)
{
    // The names are tested before anything is parsed, so an answer naming IP and DNS but not GW
    // gives NoGW even when its IP value is no address.
    if (answer.isEmpty())
        return AddressReadOutcome::NothingRead;
    if (!answer.contains("IP"))
        return AddressReadOutcome::NoIP;
    if (!answer.contains("GW"))
        return AddressReadOutcome::NoGW;
    if (!answer.contains("DNS"))
        return AddressReadOutcome::NoDNS;
    const std::optional<CardAddresses> items = ParseSerialAddressAnswer(answer);
    // Items that are named but still cannot be parsed count as nothing read.
    if (!items)
        return AddressReadOutcome::NothingRead;
    const auto ip = NetAddress(items->ip);
    if (!ip)
        return AddressReadOutcome::NoIP;
    const auto gw = NetAddress(items->gateway);
    if (!gw)
        return AddressReadOutcome::NoGW;
    const auto dns = NetAddress(items->dns);
    if (!dns)
        return AddressReadOutcome::NoDNS;
    if (card)
        *card = {*ip, *gw, *dns};
    return AddressReadOutcome::Done;
}

AddressSetOutcome CheckAddressSetRequest(const AddressSetRequest& request, bool udp)
{
    // A value with surrounding blanks fails here, unlike card answers, which are trimmed; a bad
    // UDP link address is reported as GatewayFailed.
    if (!IsDottedIPv4(request.gateway) || (udp && !IsDottedIPv4(request.linkIP)))
        return AddressSetOutcome::GatewayFailed;
    if (!IsDottedIPv4(request.dns))
        return AddressSetOutcome::DnsFailed;
    if (!IsDottedIPv4(request.cardIP))
        return AddressSetOutcome::CardAddressFailed;
    return AddressSetOutcome::Done;
}

AddressSetOutcome SetAddressesUdp(UdpLink& link, const AddressSetRequest& request, std::uint16_t cardPort,
                                  const NetDialogTimings& pauses, const StatusReport& status)
{
    if (const AddressSetOutcome bad = CheckAddressSetRequest(request, true); bad != AddressSetOutcome::Done)
        return bad;
    // The three commands go to the card's current address; only the restart goes to its new one.
    link.SetCard(request.linkIP, cardPort);
    struct Step {
        int position;
        int slot;
        QByteArray frame;
        AddressItem item;
        AddressSetOutcome failure;
    };
    const Step steps[] = {
        {40, 1244, GatewaySetFrame(request.gateway), AddressItem::GW, AddressSetOutcome::GatewayFailed},
        {60, 1246, DnsSetFrame(request.dns), AddressItem::DNS, AddressSetOutcome::DnsFailed},
        {80, 1248, CardAddressSetFrame(request.cardIP), AddressItem::IP, AddressSetOutcome::CardAddressFailed},
    };
    for (const Step& step : steps) {
        Report(status, step.position, SlotText(step.slot));
        link.Send(step.frame);
        // A failed acknowledgement returns at once, so the later steps and the restart are never
        // sent.
        if (!UdpAddressAckCheck(step.item, link.Receive()))
            return step.failure;
        LinkSleep(pauses.AddressSetPause);
    }
    Report(status, 100, SlotText(1250));
    // After the card address step the card answers at cardIP, so the restart is addressed there.
    link.SetCard(request.cardIP, cardPort);
    link.Send(RestartFrame());
    return AddressSetOutcome::Done;
}

AddressSetOutcome SetAddressesSerial(SerialPort& port, const AddressSetRequest& request, const LinkTimings& timings,
                                     const StatusReport& status)
{
    if (const AddressSetOutcome bad = CheckAddressSetRequest(request, false); bad != AddressSetOutcome::Done)
        return bad;
    struct Step {
        int position;
        int slot;
        QByteArray frame;
        AddressSetOutcome failure;
    };
    const Step steps[] = {
        {40, 1254, GatewaySetFrame(request.gateway), AddressSetOutcome::GatewayFailed},
        {60, 1256, DnsSetFrame(request.dns), AddressSetOutcome::DnsFailed},
        {80, 1258, CardAddressSetFrame(request.cardIP), AddressSetOutcome::CardAddressFailed},
    };
    port.SetWriteTimeout(timings.SerialWriteTimeout);
    for (const Step& step : steps) {
        Report(status, step.position, SlotText(step.slot));
        // No pause between steps here: ReadCardAnswer's own waits stand between one frame and the
        // next.
        if (!WriteFrame(port, step.frame) || !ReadCardAnswer(port, SerialCheck::NetworkDialog, timings))
            return step.failure;
    }
    // The restart's write result is ignored; Done follows whenever all three steps were
    // acknowledged.
    WriteFrame(port, RestartFrame());
    Report(status, 100, SlotText(1260));
    return AddressSetOutcome::Done;
}

AddressReadOutcome ReadAddressesSerial(SerialPort& port, const LinkTimings& timings, NETPRO* card)
{
    port.SetWriteTimeout(timings.SerialWriteTimeout);
    // A failed query write is reported like an empty answer.
    if (!WriteFrame(port, AddressQueryFrame()))
        return AddressReadOutcome::NothingRead;
    return ParseSerialAddresses(ReadAddressAnswer(port, timings), card);
}

} // namespace korva
