/*
 * A small printf-like formatter for the UI texts that knows %d, %s and %f with an optional one- or
 * two-digit precision, and %%. FormatConversions lists a format's conversions and refuses any
 * malformed '%'. SamePlaceholders uses it to check that a replacement carries the same conversions
 * in the same order as a reference. FormatText fills a format from QVariant arguments in order.
 * Both paths share ParseConversion, so they agree on what counts as a conversion.
 */
#include "texts/textformat.h"

#include <cmath>
#include <limits>

namespace korva {

namespace {

// A length of 0 marks a '%' that starts no conversion; callers test only that.
struct Conversion {
    qsizetype length = 0; // characters from the '%' on; 0 when there is no conversion
    char16_t kind = 0;    // 'd', 's', 'f' or '%'
    int precision = -1;   // -1 when not given
};

// Reads the conversion that starts at format[pos] == '%'.
Conversion ParseConversion(QStringView format, qsizetype pos)
{
    Conversion c;
    qsizetype i = pos + 1;
    if (i < format.size() && format[i] == u'%') {
        c.kind = u'%';
        c.length = 2;
        return c;
    }
    if (i < format.size() && format[i] == u'.') {
        ++i;
        int digits = 0;
        int precision = 0;
        // At most three digits are read, so that a third one is seen and refused: "%.12d" gives
        // precision 12, while "%.123d" gives no conversion. "%." with no digits is refused as
        // well.
        while (i < format.size() && format[i] >= u'0' && format[i] <= u'9' && digits < 3) {
            precision = precision * 10 + (format[i].unicode() - u'0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 2)
            return {};
        c.precision = precision;
    }
    // A '%' at the very end, or one followed by any other character (a width such as "%5d", or
    // 'x'), is no conversion.
    if (i >= format.size())
        return {};
    const char16_t kind = format[i].unicode();
    if (kind != u'd' && kind != u's' && kind != u'f')
        return {};
    c.kind = kind;
    // For example, "%.2f" at pos 0 leaves i at 3, so the length is 4.
    c.length = i + 1 - pos;
    return c;
}

QString FormatInteger(qlonglong value, int precision)
{
    // Magnitude as unsigned so the most negative value has one too.
    const qulonglong magnitude = value < 0 ? 0ULL - static_cast<qulonglong>(value) : static_cast<qulonglong>(value);
    // Precision 0 with value 0 prints nothing; otherwise precision pads with zeros, so -7 with
    // precision 3 gives "-007".
    QString digits = (precision == 0 && magnitude == 0) ? QString() : QString::number(magnitude);
    if (precision > digits.size())
        digits.prepend(QString(precision - digits.size(), u'0'));
    return value < 0 ? u'-' + digits : digits;
}

QString FormatFixed(double value, int precision)
{
    // NaN and infinities get fixed words; with no precision given, six digits are used.
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    return QString::number(value, 'f', precision < 0 ? 6 : precision);
}

} // namespace

bool FormatConversions(QStringView format, QStringList* conversions)
{
    if (conversions)
        conversions->clear();
    for (qsizetype pos = format.indexOf(u'%'); pos >= 0; pos = format.indexOf(u'%', pos)) {
        const Conversion c = ParseConversion(format, pos);
        if (c.length == 0)
            return false;
        if (c.kind != u'%' && conversions)
            conversions->append(format.mid(pos, c.length).toString());
        pos += c.length;
    }
    return true;
}

bool SamePlaceholders(QStringView reference, QStringView replacement)
{
    QStringList want;
    QStringList got;
    // The replacement must parse in full. The reference's result is ignored, so a malformed
    // reference still compares by the conversions read before its fault.
    if (!FormatConversions(replacement, &got))
        return false;
    FormatConversions(reference, &want);
    return want == got;
}

QString FormatText(QStringView format, std::span<const QVariant> args)
{
    QString out;
    out.reserve(format.size() + 16);
    auto arg = args.begin();
    qsizetype done = 0;
    for (qsizetype pos = format.indexOf(u'%'); pos >= 0; pos = format.indexOf(u'%', pos)) {
        out.append(format.mid(done, pos - done));
        const Conversion c = ParseConversion(format, pos);
        // A '%' that starts no conversion is copied as it stands, and scanning goes on at the next
        // character, so "50%" or "%x" print literally.
        if (c.length == 0) {
            out.append(u'%');
            done = ++pos;
            continue;
        }
        // One argument is taken per conversion other than %%, in order, and extra arguments are
        // ignored. Once they run out, the empty QVariant prints 0, an empty string, or 0.000000.
        const QVariant value = (c.kind != u'%' && arg != args.end()) ? *arg++ : QVariant();
        switch (c.kind) {
        case u'%':
            out.append(u'%');
            break;
        case u'd':
            out.append(FormatInteger(value.toLongLong(), c.precision));
            break;
        case u's': {
            const QString text = value.toString();
            // The precision keeps at most that many UTF-16 units of the text.
            out.append(c.precision >= 0 ? text.left(c.precision) : text);
            break;
        }
        case u'f':
            out.append(FormatFixed(value.toDouble(), c.precision));
            break;
        }
        pos += c.length;
        done = pos;
    }
    out.append(format.mid(done));
    return out;
}

} // namespace korva
