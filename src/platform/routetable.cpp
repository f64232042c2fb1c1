/*
 * DefaultGateway reads at most kTableLimit bytes of the kernel's table and hands them to
 * ParseDefaultGateway. That function skips the first line, splits each later line into fields with
 * Fields, and reads those fields with Hex and Decimal. A line that is too short, or has any field
 * that cannot be read, is skipped rather than failing the whole table. DottedAddress turns the
 * chosen word into text only at the end.
 */
#include "platform/routetable.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include <QFile>
#include <QList>

namespace korva {

namespace {

constexpr unsigned kRouteUp = 0x1;      // RTF_UP
constexpr unsigned kRouteGateway = 0x2; // RTF_GATEWAY
// The table of a machine with many interfaces stays far below this.
constexpr qint64 kTableLimit = 1 << 20;

// Empty input, more than maxDigits digits, or any non-hex character gives nothing. With maxDigits
// 8 the value fits in 32 bits and cannot wrap, so "1A" gives 26.
std::optional<std::uint32_t> Hex(QByteArrayView field, int maxDigits)
{
    if (field.isEmpty() || field.size() > maxDigits)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : field) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return std::nullopt;
        value = value << 4 | std::uint32_t(digit);
    }
    return value;
}

// At most 9 digits, so 999999999 stays below 2^32 and cannot wrap. A sign or a tenth digit gives
// nothing.
std::optional<std::uint32_t> Decimal(QByteArrayView field)
{
    if (field.isEmpty() || field.size() > 9)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : field) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + std::uint32_t(c - '0');
    }
    return value;
}

// The kernel prints the address word as it lies in memory, so its bytes in memory
// order are the address in network order on any machine.
QString DottedAddress(std::uint32_t word)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &word, sizeof bytes);
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Runs of blanks collapse, so leading, trailing or doubled blanks give no empty fields.
QList<QByteArrayView> Fields(QByteArrayView line)
{
    QList<QByteArrayView> fields;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start)
            fields.append(line.sliced(start, i - start));
    }
    return fields;
}

} // namespace

std::optional<QString> ParseDefaultGateway(QByteArrayView table)
{
    std::optional<std::uint32_t> best;
    std::uint32_t bestMetric = std::numeric_limits<std::uint32_t>::max();
    qsizetype from = 0;
    bool header = true;
    while (from < table.size()) {
        // A last line without a newline is still read; from then lands past the end and the loop
        // stops.
        qsizetype end = table.indexOf('\n', from);
        if (end < 0)
            end = table.size();
        const QByteArrayView line = table.sliced(from, end - from);
        from = end + 1;
        if (header) {
            header = false;
            continue;
        }
        const QList<QByteArrayView> f = Fields(line);
        // Fewer than 8 fields means there is no Mask field at f[7].
        if (f.size() < 8)
            continue;
        const auto destination = Hex(f[1], 8);
        const auto gateway = Hex(f[2], 8);
        const auto flags = Hex(f[3], 8);
        const auto metric = Decimal(f[6]);
        const auto mask = Hex(f[7], 8);
        if (!destination || !gateway || !flags || !metric || !mask)
            continue;
        // A default route has a zero destination and a zero mask; a zero gateway would be an
        // on-link route with nothing to report.
        if (*destination != 0 || *mask != 0 || *gateway == 0)
            continue;
        if ((*flags & (kRouteUp | kRouteGateway)) != (kRouteUp | kRouteGateway))
            continue;
        // The strict "less than" keeps the first of equal metrics. The !best test takes the first
        // usable route even when its metric is the largest value.
        if (!best || *metric < bestMetric) {
            best = *gateway;
            bestMetric = *metric;
        }
    }
    if (!best)
        return std::nullopt;
    return DottedAddress(*best);
}

std::optional<QString> DefaultGateway()
{
    QFile file(QStringLiteral("/proc/net/route"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A file that opens but cannot be read yields empty bytes, and so nothing.
    return ParseDefaultGateway(file.read(kTableLimit));
}

} // namespace korva
