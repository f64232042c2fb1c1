/*
 * Dialog-side pieces of the card link: messages go to the dialogs object when there is one. A port
 * probe runs through RunResponsive over copied candidates and timings, and its result is settled
 * into one port name, the chooser's answer or "NULL". A failed open is mapped to its text slot,
 * and address text is checked exactly.
 */
#include "link/dialoglink.h"

#include "link/linkchoosers.h"
#include "link/responsivejob.h"
#include "link/seriallink.h"
#include "platform/dialogs.h"
#include "platform/serialport.h"
#include "platform/udpsocket.h"
#include "texts/uitexttable.h"

namespace korva {

void DialogLink::Message(const QString& text, const QString& caption) const
{
    if (dialogs)
        dialogs->MessageBox(text, caption.isEmpty() ? QStringLiteral("KORVA") : caption, MB_OK);
}

QStringList DialogLink::Candidates() const
{
    // A candidate function set for tests replaces the system's serial ports.
    return candidatePorts ? candidatePorts() : SystemSerialPorts();
}

QString FindDialogCardPort(SerialPort& holder, SerialCheck check, const DialogLink& link)
{
    const QStringList candidates = link.Candidates();
    const LinkTimings timings = link.timings;
    QStringList found;
    RunResponsive([&] { found = ProbeCardPorts(holder, candidates, check, timings, nullptr); });
    return ResolveDialogProbe(found, link);
}

QString ResolveDialogProbe(const QStringList& found, const DialogLink& link)
{
    if (found.size() == 1)
        return found.front();
    if (found.size() > 1) {
        if (link.choosers)
            if (const std::optional<QString> chosen = link.choosers->ChoosePort(found))
                return *chosen;
        // Cancel on the chooser, or no chooser at all, ends here with slot 168; an OK without a
        // selection has already returned "" above.
        link.Message(UiTexts().Text(168));
        return QStringLiteral("NULL");
    }
    link.Message(UiTexts().Text(169));
    return QStringLiteral("NULL");
}

int PortOpenFailureSlot(const SerialPort& port)
{
    return port.LastOpenFailure() == SerialPort::OpenFailure::LineSettings ? 166 : 165;
}

bool IsDottedIPv4(const QString& text)
{
    return text == text.trimmed() && UdpSocket::ParseAddress(text).has_value();
}

} // namespace korva
