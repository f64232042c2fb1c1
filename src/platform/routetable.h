#pragma once

#include <optional>

#include <QByteArrayView>
#include <QString>

namespace korva {

// The default gateway of the machine, from the kernel's IPv4 routing table
// (/proc/net/route): the gateway of the usable default route with the lowest
// metric, the first of equal ones. Nothing when there is none or the table cannot
// be read.
std::optional<QString> DefaultGateway();

// The same from the table's text: a header line, then one route per line with the
// fields Iface, Destination, Gateway, Flags, RefCnt, Use, Metric, Mask, ... and
// addresses as eight hexadecimal digits of the address in the machine's byte order.
std::optional<QString> ParseDefaultGateway(QByteArrayView table);

} // namespace korva
