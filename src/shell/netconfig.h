#pragma once

#include <QString>

namespace korva {

// The four network addresses of NETCONFIG.ini: where UDP transfers go (LinkIP) and
// what to give the card. The network dialog edits a copy.
class CNetConfig {
public:
    QString LinkIP;
    QString CardIP;
    QString Gateway;
    QString DNS;
};

} // namespace korva
