#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include "platform/cardstorage.h"

namespace korva {

// The controller card's command set: short ASCII frames without line end, length
// prefix or checksum; each exchange is one frame and one answer tested for a
// contained text.

constexpr std::uint16_t CardUdpPort = 1001;
constexpr int CardBlockSize = 1024;
constexpr int BlockWriteTextSize = 20;
constexpr int BlockWriteFrameSize = BlockWriteTextSize + CardBlockSize; // one datagram
// Block offsets travel as six hex digits: a file of 16 MiB or more cannot be addressed.
constexpr qint64 CardFileSizeLimit = CardStorageLimit;
// Answer buffers: one UDP datagram, one serial read of the view's check.
constexpr int UdpAnswerSize = 128;
constexpr int SerialAnswerSize = 1024;
constexpr int DialogSerialReadSize = 16;
constexpr int AddressQueryReadSize = 128;

// Frames as the bytes that go out. Frames with a value are empty when the value does
// not fit the frame (the card would get a cut or run-over command otherwise).
QByteArray ClockQueryFrame();                          // "GETTIME", 7 bytes
QByteArray StorageEraseFrame();                        // "SPIERASE 0x000000 4", 19 bytes
QByteArray BlockWriteText(qint64 offset);              // "SPIWRITE 0x%06X //", 20 bytes
QByteArray BlockWriteFrame(qint64 offset, QByteArrayView block); // text and 1024 data bytes
QByteArray RestartFrame();                             // "SYSRESET", 8 bytes
QByteArray ClockSetFrame(const QDateTime& time);       // 27 text bytes and two zero bytes
QByteArray BrightnessFrame(int level);                 // level 0..9, 11 bytes
QByteArray ScanFrequencyFrame(int frequency);          // 0..99, 10 bytes
QByteArray AddressQueryFrame();                        // "GETIP", 5 bytes
QByteArray GatewaySetFrame(const QString& address);    // 21 bytes, zero filled
QByteArray DnsSetFrame(const QString& address);        // 22 bytes, zero filled
QByteArray CardAddressSetFrame(const QString& address); // 21 bytes, zero filled

// Block plan: 1024-byte blocks from the file's start, the last one zero filled.
qint64 BlockCount(qint64 fileSize);
// Whether every block offset of a file of this size fits the six hex digits, and
// there is anything to send.
bool CardFileSizeUsable(qint64 fileSize);
// Block `index` of the file, always 1024 bytes.
QByteArray CardBlock(QByteArrayView file, qint64 index);

// What the card answered, as text: the received bytes up to the first zero byte.
QByteArray AnswerText(QByteArrayView received);

// The three serial checks, by their owner's use.
enum class SerialCheck {
    View,          // "CURRENT", "SPI erase success" or "SPI write success"
    NetworkDialog, // "CURRENT", "IP", "GW" or "DNS"
    ScreenDialog,  // "CURRENT"
};
bool PassesSerialCheck(SerialCheck check, QByteArrayView answer);

bool UdpEraseCheck(QByteArrayView answer);
bool UdpWriteCheck(QByteArrayView answer);
bool UdpCurrentCheck(QByteArrayView answer); // clock set, brightness, scan frequency

enum class AddressItem { IP, GW, DNS };
QByteArray AddressItemName(AddressItem item);
// Acknowledgement of an address set over UDP: the item's name must first stand
// after the start, not at it.
bool UdpAddressAckCheck(AddressItem item, QByteArrayView answer);

struct CardAddresses {
    QString ip;
    QString gateway;
    QString dns;
};
// The serial answer to "GETIP": three items ended by ';', each value from two
// characters after the item's first ':' to its ';'. Nothing when an item name or a
// ';' is missing, or an item's ':' lies past its ';'.
std::optional<CardAddresses> ParseSerialAddressAnswer(QByteArrayView answer);
// One UDP answer datagram of "GETIP": the rest of the datagram from two characters
// after its first ':'. Nothing when the item name or the ':' is missing.
std::optional<QString> UdpAddressItemValue(AddressItem item, QByteArrayView datagram);

} // namespace korva
