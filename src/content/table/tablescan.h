#pragma once

#include <cstring>

#include <QByteArray>
#include <QString>

#include "platform/textcodec.h"

namespace korva {

int TableNumber(const QByteArray& value);

// A run of bytes inside a table file.
struct TableSpan {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// Searches that see the bytes as code-page-936 characters, walking forward from a
// position known to start a character, so a trail byte such as '`' or '|' is never
// taken for a character of its own. One walk per search keeps long lines linear.
class GbkText {
public:
    explicit GbkText(const QByteArray& bytes) : d_(bytes.constData()), size_(bytes.size()) {}

    // First occurrence of needle in [from, end) that starts on a character boundary.
    qsizetype Find(qsizetype from, qsizetype end, const char* needle) const
    {
        const auto n = qsizetype(std::strlen(needle));
        for (qsizetype i = from; i + n <= end; i += GbkCharLength(d_, end, i)) {
            if (d_[i] == needle[0] && std::memcmp(d_ + i, needle, std::size_t(n)) == 0)
                return i;
        }
        return -1;
    }

    // The value between the first copy of tag at or after from and the next copy;
    // from moves to that closing tag. Missing tags: an empty value, from at end.
    TableSpan Value(qsizetype& from, qsizetype end, const char* tag) const
    {
        const qsizetype open = Find(from, end, tag);
        if (open < 0) {
            from = end;
            return {end, end};
        }
        const qsizetype begin = open + qsizetype(std::strlen(tag));
        const qsizetype close = Find(begin, end, tag);
        if (close < 0) {
            from = end;
            return {end, end};
        }
        from = close;
        return {begin, close};
    }

    QByteArray Bytes(TableSpan s) const { return QByteArray(d_ + s.begin, s.end - s.begin); }
    QString Text(TableSpan s) const { return FromGbk(d_ + s.begin, s.end - s.begin); }
    int Number(TableSpan s) const { return TableNumber(Bytes(s)); }
    const char* Data() const { return d_; }
    qsizetype Size() const { return size_; }

private:
    const char* d_;
    qsizetype size_;
};

// The first line of a table file: up to its LF, without a CR before it.
inline TableSpan FirstLine(const QByteArray& file)
{
    qsizetype end = file.indexOf('\n');
    if (end < 0)
        end = file.size();
    else if (end > 0 && file[end - 1] == '\r')
        --end;
    return {0, end};
}

} // namespace korva
