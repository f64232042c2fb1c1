/*
 * Reads the card data file and streams it to a card by UDP or by serial port in the same order. An
 * erase frame goes out first, then a timed erase wait and the erase answer. The file follows in
 * blocks of CardBlockSize, each answered by the card, and a restart frame closes the transfer.
 * Progress goes through a ProgressSink, and the SendResult's failedEnd is the end offset of the
 * failed block.
 */
#include "link/datasend.h"

#include <QFile>
#include <QFileInfo>

#include "link/cardprotocol.h"
#include "link/linkworker.h"
#include "link/seriallink.h"
#include "link/udplink.h"
#include "platform/serialport.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

std::optional<QByteArray> LoadCardFile(const QString& path, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file whose size is known is refused at or over the limit before reading. A sequential
    // device has no size, so the capped read below handles it.
    if (!file.isSequential() && file.size() >= CardFileSizeLimit) {
        if (tooLarge)
            *tooLarge = true;
        return std::nullopt;
    }
    // At most CardFileSizeLimit bytes are read; a result of exactly that size means the source
    // held at least that much, which sets tooLarge for a sequential device.
    QByteArray data = file.read(CardFileSizeLimit);
    if (file.error() != QFileDevice::NoError || !CardFileSizeUsable(data.size())) {
        if (tooLarge)
            *tooLarge = data.size() >= CardFileSizeLimit;
        return std::nullopt;
    }
    return data;
}

QString CardFileTooLargeMessage(const QString& path)
{
    // The largest accepted size, one below the limit, since sizes at the limit are refused.
    const qint64 most = CardFileSizeLimit - 1;
    return UiTexts().Format(msg::CardFileTooLarge, {path, QFileInfo(path).size(), most});
}

namespace {

void EraseWait(const LinkTimings& timings, ProgressSink& steps)
{
    // One deadline per step from one start: a late wake-up on a busy machine does
    // not push the steps after it, and the whole wait stays its 12 s.
    LinkClock& clock = timings.Clock ? *timings.Clock : SteadyLinkClock();
    const QString text = UiTexts().Text(543);
    const LinkClock::TimePoint start = clock.Now();
    for (int i = 1; i <= timings.EraseSteps; ++i) {
        steps.Step(1, 1, text);
        // Step i sleeps until start + i × EraseStep, e.g. step 3 ends three steps after the start
        // however late step 2 woke.
        clock.SleepUntil(start + i * timings.EraseStep);
    }
}

} // namespace

SendResult SendDataFileUdp(UdpLink& link, const QByteArray& file, const LinkTimings& timings, ProgressSink& steps)
{
    link.Send(StorageEraseFrame());
    EraseWait(timings, steps);
    // The erase answer is read only after the whole wait.
    if (!UdpEraseCheck(link.Receive()))
        return {SendOutcome::EraseFailed, 0};

    steps.Reset();
    const qint64 n = BlockCount(file.size());
    for (qint64 k = 0; k < n; ++k) {
        const qint64 offset = k * CardBlockSize;
        // Under 100 blocks each block moves the bar by 100 / n, e.g. 40 blocks give 2 each. From
        // 100 blocks on, every (n / 100)-th block moves it by one, e.g. 250 blocks step at k = 0,
        // 2, 4.
        if (n < 100) {
            steps.Step(int(100 / n), int(100 / n), UiTexts().Format(490, {offset}));
        } else if (k % (n / 100) == 0) {
            steps.Step(1, 1, UiTexts().Format(490, {offset}));
        }
        link.Send(BlockWriteFrame(offset, CardBlock(file, k)));
        LinkSleep(timings.UdpBlockPause);
        if (!UdpWriteCheck(link.Receive()))
            return {SendOutcome::WriteFailed, offset + CardBlockSize};
    }
    // The restart frame is sent without waiting for an answer.
    link.Send(RestartFrame());
    return {SendOutcome::Success, 0};
}

SendResult SendDataFileSerial(SerialPort& port, const QByteArray& file, const LinkTimings& timings,
                              ProgressSink& steps)
{
    port.SetWriteTimeout(timings.SerialWriteTimeout);
    const QByteArray erase = StorageEraseFrame();
    port.Write(erase.constData(), int(erase.size()));
    steps.Reset();
    EraseWait(timings, steps);
    if (!ReadCardAnswer(port, SerialCheck::View, timings))
        return {SendOutcome::EraseFailed, 0};

    const qint64 size = file.size();
    const qint64 n = BlockCount(size);
    // About 97 steps of the data bar and 54 of the total bar over the whole file.
    const qint64 dataInterval = n * CardBlockSize / 97;
    const qint64 totalInterval = n * CardBlockSize / 54;
    for (qint64 k = 0; k < n; ++k) {
        const QByteArray text = BlockWriteText(k * CardBlockSize);
        port.Write(text.constData(), int(text.size()));
        for (int position = 0; position < CardBlockSize; ++position) {
            const qint64 c = k * CardBlockSize + position;
            // c runs over every byte of every block, so a step comes each time c reaches a
            // multiple of an interval.
            if (c % dataInterval == 0)
                steps.Step(0, 1, UiTexts().Format(489, {c}));
            if (c % totalInterval == 0)
                steps.Step(1, 0, UiTexts().Format(490, {c}));
            // A write per byte: the pace the card has always been fed at.
            const char byte = c < size ? file[c] : '\0';
            // Bytes past the end of the file pad the last block with zeros, so every block sent is
            // CardBlockSize long.
            port.Write(&byte, 1);
        }
        LinkSleep(timings.SerialBlockPause);
        if (!ReadCardAnswer(port, SerialCheck::View, timings))
            return {SendOutcome::WriteFailed, (k + 1) * CardBlockSize};
    }
    const QByteArray restart = RestartFrame();
    port.Write(restart.constData(), int(restart.size()));
    return {SendOutcome::Success, 0};
}

} // namespace korva
