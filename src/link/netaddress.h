#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QByteArrayView>
#include <QString>

#include "link/linktimings.h"

namespace korva {

class SerialPort;
class UdpLink;

// A card found by the search: its address, gateway and DNS server.
struct NETPRO {
    QString IP;
    QString GW;
    QString DNS;
    friend bool operator==(const NETPRO&, const NETPRO&) = default;
};

// The network dialog's own waits, beside the link's.
struct NetDialogTimings {
    std::chrono::microseconds AddressSetPause = LinkTimings::ms(200); // after each UDP acknowledgement
    std::chrono::microseconds SearchEndPause = LinkTimings::ms(1000); // before the search clears its status
};

// The card's three UDP answers to the address query, each value checked as a
// dotted IPv4 address (surrounding blanks dropped); nothing when an item is
// missing or its value is no address.
std::optional<NETPRO> ParseAddressAnswers(QByteArrayView ipAnswer, QByteArrayView gwAnswer, QByteArrayView dnsAnswer);

// How a serial read of the addresses ended.
enum class AddressReadOutcome { Done, NotOpened, NothingRead, NoIP, NoGW, NoDNS };
// The serial answer to the address query: the three items must be named (tested in
// the order IP, GW, DNS) and each value must be a dotted IPv4 address; an item that
// cannot be read counts as missing.
AddressReadOutcome ParseSerialAddresses(QByteArrayView answer, NETPRO* card);

// Status line of a sequence: position 0-100 and text. Called on the worker.
using StatusReport = std::function<void(int position, const QString& text)>;

struct AddressSetRequest {
    QString linkIP; // where the UDP commands go
    QString cardIP; // the card's new address
    QString gateway;
    QString dns;
};

enum class AddressSetOutcome { Done, NotOpened, GatewayFailed, DnsFailed, CardAddressFailed };

// The first of gateway, DNS server and card address (and for UDP the link
// address, counted with the gateway) that is no dotted IPv4 address, as the
// failure it leads to; Done when all are. Checked before anything is sent, so a
// card is never left half set by a typing error.
AddressSetOutcome CheckAddressSetRequest(const AddressSetRequest& request, bool udp);

// Gateway, DNS server and card address to the link address over UDP, each
// acknowledged, with a pause after each acknowledgement; then the restart to the
// new card address. The link's socket is made; its card is set here.
AddressSetOutcome SetAddressesUdp(UdpLink& link, const AddressSetRequest& request, std::uint16_t cardPort,
                                  const NetDialogTimings& pauses, const StatusReport& status);
// The same on an open serial port with the network dialog's answer check; the
// restart follows the card address acknowledgement at once.
AddressSetOutcome SetAddressesSerial(SerialPort& port, const AddressSetRequest& request, const LinkTimings& timings,
                                     const StatusReport& status);
// The address query on an open serial port.
AddressReadOutcome ReadAddressesSerial(SerialPort& port, const LinkTimings& timings, NETPRO* card);

} // namespace korva
