#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "link/linktimings.h"

namespace korva {

class ProgressSink;
class SerialPort;
class UdpLink;

// How a transfer of the card data file ended.
enum class SendOutcome { Success, FileNotOpened, PortNotOpened, EraseFailed, WriteFailed };

struct SendResult {
    SendOutcome outcome = SendOutcome::Success;
    qint64 failedEnd = 0; // WriteFailed: the offset just past the failed block
};

// The whole card data file, or nothing when it cannot be read or its size cannot
// be sent: empty, or too large for the six-digit block offsets. Reads at most the
// size limit, whatever the file claims. tooLarge, when given, tells the last case.
std::optional<QByteArray> LoadCardFile(const QString& path, bool* tooLarge = nullptr);

// The message for a card data file too large to be sent (one made by an older build).
QString CardFileTooLargeMessage(const QString& path);

// The erase, the blocks and the restart over each link, with the protocol's waits
// and the progress steps. They run on a worker thread and touch nothing but their
// arguments. A failure ends the transfer at once: no restart, no retry.
SendResult SendDataFileUdp(UdpLink& link, const QByteArray& file, const LinkTimings& timings, ProgressSink& steps);
SendResult SendDataFileSerial(SerialPort& port, const QByteArray& file, const LinkTimings& timings,
                              ProgressSink& steps);

} // namespace korva
