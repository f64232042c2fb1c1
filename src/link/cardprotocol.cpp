/*
 * Builds the controller card's ASCII command frames and tests its answers by contained text.
 * Frames that carry a value go through FixedFrame, which pads them with zero bytes to a fixed
 * length or gives an empty frame when the text is too long. Block writes split a file into
 * 1024-byte zero-padded blocks, each behind a 20-byte SPIWRITE header. Address answers are parsed
 * by position between ':' and ';'.
 */
#include "link/cardprotocol.h"

#include <algorithm>
#include <cstdio>

namespace korva {

namespace {

// The text, then zero bytes up to the frame's fixed length; empty when it is longer.
QByteArray FixedFrame(const QByteArray& text, int length)
{
    // Too long gives an empty frame rather than a cut one.
    if (text.size() > length)
        return {};
    QByteArray frame = text;
    frame.append(length - text.size(), '\0');
    return frame;
}

bool IsAddressText(const QString& address)
{
    // At most 15 printable ASCII characters with no space, so toLatin1 loses nothing and the
    // single separator space stays unique.
    if (address.size() > 15)
        return false;
    for (QChar c : address)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    return true;
}

QByteArray AddressFrame(const char* command, const QString& address, int length)
{
    if (!IsAddressText(address))
        return {};
    // "SETGW " plus 15 characters is exactly 21 bytes, so a full-length address leaves no zero
    // byte; the same holds for SETDNS at 22 and SETIP at 21.
    return FixedFrame(QByteArray(command) + ' ' + address.toLatin1(), length);
}

} // namespace

QByteArray ClockQueryFrame()
{
    return QByteArrayLiteral("GETTIME");
}

QByteArray StorageEraseFrame()
{
    return QByteArrayLiteral("SPIERASE 0x000000 4");
}

QByteArray BlockWriteText(qint64 offset)
{
    // The offset must fit six hex digits.
    if (offset < 0 || offset > 0xFFFFFF)
        return {};
    char text[32];
    // "SPIWRITE 0x" (11) plus 6 digits plus " //" (3) makes 20 bytes; the length cut drops the
    // terminating zero. Example: offset 0x400 gives "SPIWRITE 0x000400 //".
    std::snprintf(text, sizeof text, "SPIWRITE 0x%06X //", unsigned(offset));
    return QByteArray(text, BlockWriteTextSize);
}

QByteArray BlockWriteFrame(qint64 offset, QByteArrayView block)
{
    QByteArray frame = BlockWriteText(offset);
    // A block over 1024 bytes is rejected and a shorter one is zero padded, so a frame is always
    // 1044 bytes.
    if (frame.isEmpty() || block.size() > CardBlockSize)
        return {};
    frame.append(block.data(), block.size());
    frame.append(CardBlockSize - block.size(), '\0');
    return frame;
}

QByteArray RestartFrame()
{
    return QByteArrayLiteral("SYSRESET");
}

QByteArray ClockSetFrame(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    // The year range keeps %.4d at four digits, and so the text at 27 bytes.
    if (!d.isValid() || !t.isValid() || d.year() < 0 || d.year() > 9999)
        return {};
    char text[40];
    std::snprintf(text, sizeof text, "SETTIME %.4d-%.2d-%.2d %.2d:%.2d:%.2d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second());
    return FixedFrame(QByteArray(text), 29);
}

QByteArray BrightnessFrame(int level)
{
    if (level < 0 || level > 9)
        return {};
    // "SETBRIGHT " and one digit make 11 bytes, so no padding is added.
    return FixedFrame("SETBRIGHT " + QByteArray::number(level), 11);
}

QByteArray ScanFrequencyFrame(int frequency)
{
    if (frequency < 0 || frequency > 99)
        return {};
    char text[16];
    // Example: 5 becomes "SETFREQ 05", 10 bytes.
    std::snprintf(text, sizeof text, "SETFREQ %.2d", frequency);
    return FixedFrame(QByteArray(text), 10);
}

QByteArray AddressQueryFrame()
{
    return QByteArrayLiteral("GETIP");
}

QByteArray GatewaySetFrame(const QString& address)
{
    return AddressFrame("SETGW", address, 21);
}

QByteArray DnsSetFrame(const QString& address)
{
    return AddressFrame("SETDNS", address, 22);
}

QByteArray CardAddressSetFrame(const QString& address)
{
    return AddressFrame("SETIP", address, 21);
}

qint64 BlockCount(qint64 fileSize)
{
    // Rounds up: 1024 bytes make 1 block and 1025 make 2.
    return fileSize <= 0 ? 0 : (fileSize + CardBlockSize - 1) / CardBlockSize;
}

bool CardFileSizeUsable(qint64 fileSize)
{
    // Strictly below the limit, and never empty.
    return fileSize > 0 && fileSize < CardFileSizeLimit;
}

QByteArray CardBlock(QByteArrayView file, qint64 index)
{
    QByteArray block(CardBlockSize, '\0');
    const qint64 start = index * CardBlockSize;
    // A negative or past-the-end index gives an all-zero block.
    if (index < 0 || start >= file.size())
        return block;
    // Example: for a 1500-byte file, index 1 starts at 1024 and copies 476 bytes; the rest stays
    // zero.
    const qint64 n = std::min<qint64>(CardBlockSize, file.size() - start);
    std::copy_n(file.data() + start, n, block.data());
    return block;
}

QByteArray AnswerText(QByteArrayView received)
{
    // Without a zero byte the whole buffer is the answer.
    const qsizetype zero = received.indexOf('\0');
    return (zero < 0 ? received : received.first(zero)).toByteArray();
}

bool PassesSerialCheck(SerialCheck check, QByteArrayView answer)
{
    switch (check) {
    case SerialCheck::View:
        return answer.contains("CURRENT") || answer.contains("SPI erase success")
            || answer.contains("SPI write success");
    case SerialCheck::NetworkDialog:
        return answer.contains("CURRENT") || answer.contains("IP") || answer.contains("GW")
            || answer.contains("DNS");
    case SerialCheck::ScreenDialog:
        return answer.contains("CURRENT");
    }
    // Only reached for a value outside the enum.
    return false;
}

bool UdpEraseCheck(QByteArrayView answer)
{
    return answer.contains("SPI erase success");
}

bool UdpWriteCheck(QByteArrayView answer)
{
    return answer.contains("SPI write success");
}

bool UdpCurrentCheck(QByteArrayView answer)
{
    return answer.contains("CURRENT");
}

QByteArray AddressItemName(AddressItem item)
{
    switch (item) {
    case AddressItem::IP: return QByteArrayLiteral("IP");
    case AddressItem::GW: return QByteArrayLiteral("GW");
    case AddressItem::DNS: return QByteArrayLiteral("DNS");
    }
    return {};
}

bool UdpAddressAckCheck(AddressItem item, QByteArrayView answer)
{
    // The name must be found at a position above 0, so a missing name or one at the very start
    // fails.
    return answer.indexOf(AddressItemName(item)) > 0;
}

std::optional<CardAddresses> ParseSerialAddressAnswer(QByteArrayView answer)
{
    // All three names must appear somewhere, but the values are then taken by position: first ip,
    // then gateway, then dns.
    if (!answer.contains("IP") || !answer.contains("GW") || !answer.contains("DNS"))
        return std::nullopt;
    QString values[3];
    qsizetype from = 0;
    for (QString& value : values) {
        // Each item's search starts past the previous item's ';'.
        const qsizetype end = answer.indexOf(';', from);
        const qsizetype colon = answer.indexOf(':', from);
        if (end < 0 || colon < 0 || colon > end)
            return std::nullopt;
        const qsizetype start = std::min(colon + 2, end);
        value = QString::fromLatin1(answer.sliced(start, end - start));
        from = end + 1;
    }
    return CardAddresses{values[0], values[1], values[2]};
}

std::optional<QString> UdpAddressItemValue(AddressItem item, QByteArrayView datagram)
{
    if (!datagram.contains(AddressItemName(item)))
        return std::nullopt;
    // The first ':' anywhere in the datagram, whatever the position of the name.
    const qsizetype colon = datagram.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    // A ':' at or next to the end gives an empty value.
    const qsizetype start = std::min(colon + 2, datagram.size());
    return QString::fromLatin1(datagram.sliced(start));
}

} // namespace korva
