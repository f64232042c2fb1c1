/*
 * Serial exchanges with a card. Each read waits a timing, reads once into a stack buffer and turns
 * the bytes into answer text. ReadCardAnswer applies the check to ReadSerialAnswer's result, and
 * ProbeCardPorts builds on ReadCardAnswer. The probe writes the clock query through one port
 * holder whose write timeout is set once before the loop, and each candidate is closed before the
 * next is opened.
 */
#include "link/seriallink.h"

#include <algorithm>

#include "link/linkworker.h"
#include "platform/serialport.h"
#include "texts/uitexttable.h"

namespace korva {

QByteArray ReadSerialAnswer(SerialPort& port, SerialCheck check, const LinkTimings& timings)
{
    const bool view = check == SerialCheck::View;
    const auto wait = view ? timings.SerialViewCheckWait : timings.SerialDialogCheckWait;
    char buffer[SerialAnswerSize];
    // The view reads the whole buffer, the dialogs DialogSerialReadSize bytes. Only the first
    // DialogSerialReadSize - 1 of those reach AnswerText (138): were the read size 16 and 16 bytes
    // came, 15 would count.
    const int size = view ? SerialAnswerSize : DialogSerialReadSize;
    LinkSleep(wait);
    int n = port.Read(buffer, size);
    // Repeats only while the last read brought nothing; n <= 0 also covers a failed read. So there
    // are at most 1 + SerialCheckRepeats reads, each after its own wait.
    for (int i = 0; n <= 0 && i < timings.SerialCheckRepeats; ++i) {
        LinkSleep(wait);
        n = port.Read(buffer, size);
    }
    QByteArray answer;
    if (n > 0)
        answer = AnswerText(QByteArrayView(buffer, view ? n : std::min(n, DialogSerialReadSize - 1)));
    // Purged even when nothing came, so late bytes cannot be taken as the answer of the next
    // exchange.
    port.Purge();
    return answer;
}

bool ReadCardAnswer(SerialPort& port, SerialCheck check, const LinkTimings& timings)
{
    return PassesSerialCheck(check, ReadSerialAnswer(port, check, timings));
}

QByteArray ReadAddressAnswer(SerialPort& port, const LinkTimings& timings)
{
    char buffer[AddressQueryReadSize];
    LinkSleep(timings.SerialAddressQueryWait);
    const int n = port.Read(buffer, AddressQueryReadSize);
    return n > 0 ? AnswerText(QByteArrayView(buffer, n)) : QByteArray();
}

QStringList ProbeCardPorts(SerialPort& holder, const QStringList& candidates, SerialCheck check,
                           const LinkTimings& timings, ProgressSink* steps)
{
    QStringList found;
    const QByteArray query = ClockQueryFrame();
    holder.SetWriteTimeout(timings.SerialWriteTimeout);
    for (int i = 0; i < candidates.size(); ++i) {
        // n counts candidates from 1, so the second progress step comes on the 2nd, 4th, 6th ...
        // candidate.
        const int n = i + 1;
        if (steps) {
            steps->Step(0, 5, UiTexts().Text(505));
            if (n % 2 == 0)
                steps->Step(1, 0, UiTexts().Text(506));
        }
        // A port that will not open is skipped without a message and nothing is written to it.
        if (!holder.Open(candidates[i]))
            continue;
        // Bytes already waiting are dropped before the query, so the answer read is the query's
        // own.
        holder.Purge();
        holder.Write(query.constData(), int(query.size()));
        if (ReadCardAnswer(holder, check, timings)) {
            ReadCardAnswer(holder, check, timings); // lets the card finish; its result does not count
            found.append(candidates[i]);
        }
        holder.Close();
    }
    return found;
}

} // namespace korva
