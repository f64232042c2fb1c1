#pragma once

#include <QByteArray>
#include <QString>

namespace korva {

// Code page 936 (GBK), the ANSI code page of the Chinese texts in every file and card
// command. Text lives in QString; it becomes GBK bytes only at the edges.
//
// Encoding: ASCII stays as is, U+20AC becomes 0x80, every other character with a GBK
// form becomes its two bytes; anything else (a surrogate pair counts once) becomes '?',
// as the ANSI conversion does.
// Decoding: never reads past the input; a byte or pair with no character becomes
// U+FFFD. A lead byte (0x81-0xFE) only takes the next byte when that byte can be a
// trail byte (0x40-0x7E, 0x80-0xFE), so a quote, space or line end after a broken
// lead byte survives.
//
// Bytes that stand for no character can be kept instead: FromGbkKeepingBytes turns
// each into a private-use stand-in (U+F700 plus the byte, for bytes 0x80-0xFF), which
// ToGbk writes back as that byte. Strings read from a file so come back unchanged
// when the file is written again.
QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& gbk);
QString FromGbk(const char* data, qsizetype size);
QString FromGbkKeepingBytes(const QByteArray& gbk);
// The character one character's bytes stand for (`size` is GbkCharLength of them), as
// FromGbk gives it, without building a string.
char16_t FromGbkChar(const char* data, int size);

// The stand-in of a byte kept by FromGbkKeepingBytes.
constexpr char16_t KeptByteBase = 0xF700;
inline bool IsKeptByte(char16_t c)
{
    return c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xFF;
}

// Bytes that ToGbk(text) gives, without building them.
qsizetype GbkLength(const QString& text);

// Byte searches that see the bytes as code-page-936 characters: a match starts on a
// character boundary, so the second byte of a double-byte character (often 0x5C, the
// backslash) is never taken for a character of its own. -1 when there is none.
qsizetype GbkIndexOf(const QByteArray& gbk, char c, qsizetype from = 0);
qsizetype GbkIndexOf(const QByteArray& gbk, const QByteArray& needle, qsizetype from = 0);
qsizetype GbkLastIndexOf(const QByteArray& gbk, char c);

// Length in bytes (1 or 2) of the character that starts at gbk[pos]; pos < size.
inline int GbkCharLength(const char* gbk, qsizetype size, qsizetype pos)
{
    const auto lead = static_cast<unsigned char>(gbk[pos]);
    if (lead < 0x81 || lead == 0xFF || pos + 1 >= size)
        return 1;
    const auto trail = static_cast<unsigned char>(gbk[pos + 1]);
    return (trail >= 0x40 && trail != 0x7F && trail != 0xFF) ? 2 : 1;
}

} // namespace korva
