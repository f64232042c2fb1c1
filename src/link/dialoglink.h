#pragma once

#include <cstdint>
#include <functional>

#include <QString>
#include <QStringList>

#include "link/cardprotocol.h"
#include "link/linktimings.h"

namespace korva {

class Dialogs;
class LinkChoosers;
class SerialPort;

// What the network-address and screen-parameter dialogs need of the card link:
// where their messages and the port chooser go, which serial ports a probe may ask,
// the waits, and the card's UDP port (1001 but for tests).
struct DialogLink {
    Dialogs* dialogs = nullptr;
    LinkChoosers* choosers = nullptr;
    std::function<QStringList()> candidatePorts;
    LinkTimings timings;
    std::uint16_t cardPort = CardUdpPort;

    // Message box with the application's title unless a caption is given.
    void Message(const QString& text, const QString& caption = QString()) const;
    QStringList Candidates() const;
};

// A dialog's port probe on its own holder: the answering port, "" when the chooser
// was left without a selection, or "NULL" when no port is to be used (the user has
// been told why). The probe itself runs off the UI thread.
QString FindDialogCardPort(SerialPort& holder, SerialCheck check, const DialogLink& link);

// The resolution of a probe's result: one port is taken, several go to the chooser,
// none (or Cancel) is told with the dialogs' messages.
QString ResolveDialogProbe(const QStringList& found, const DialogLink& link);

// The dialogs' text slot for a port that would not open: 166 when it opened but
// took no line settings, else 165.
int PortOpenFailureSlot(const SerialPort& port);

// A dotted-quad IPv4 address text, exactly: four decimal parts 0-255 without
// leading zeros or blanks.
bool IsDottedIPv4(const QString& text);

} // namespace korva
