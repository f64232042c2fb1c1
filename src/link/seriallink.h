#pragma once

#include <QByteArray>
#include <QStringList>

#include "link/cardprotocol.h"
#include "link/linktimings.h"

namespace korva {

class ProgressSink;
class SerialPort;

// The answer of one serial check, read by the owner's rule: wait, read (up to 1024
// bytes for the view, 16 for the dialogs, of which the first 15 count), and while
// nothing has come wait and read again up to the repeat count; then both port
// buffers are purged. Empty when nothing came.
QByteArray ReadSerialAnswer(SerialPort& port, SerialCheck check, const LinkTimings& timings);
// The owner's answer check on the answer read so.
bool ReadCardAnswer(SerialPort& port, SerialCheck check, const LinkTimings& timings);
// The address query's answer: one read of up to 128 bytes after the longer wait.
QByteArray ReadAddressAnswer(SerialPort& port, const LinkTimings& timings);

// The port probe's asking part: each candidate in order is opened, asked the clock
// query and closed; the ports on which the check passed come back in order. Only
// the candidates are ever written to. With steps (the main view) the progress moves
// for each candidate.
QStringList ProbeCardPorts(SerialPort& holder, const QStringList& candidates, SerialCheck check,
                           const LinkTimings& timings, ProgressSink* steps);

} // namespace korva
