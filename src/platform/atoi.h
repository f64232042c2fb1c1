#pragma once

#include <QStringView>

namespace korva {

// The C library's text-to-integer rule: optional leading blanks and a sign, then
// the leading digits; 0 when there are none. Saturates instead of overflowing.
inline int AsciiToInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > 0x80000000LL) {
            value = 0x80000000LL;
            break;
        }
    }
    if (negative)
        return int(-value);
    return int(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
}

} // namespace korva
