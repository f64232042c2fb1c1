#pragma once

#include <cstdint>
#include <initializer_list>

#include <QByteArray>
#include <QString>

// Builds expected file bytes by hand: little-endian ints, one-byte bools, and
// strings with the one-, three- or seven-byte length prefix.
class Bytes {
public:
    Bytes& i32(std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            data_.append(char((std::uint32_t(v) >> (8 * k)) & 0xFF));
        return *this;
    }
    Bytes& ints(std::initializer_list<std::int32_t> vs)
    {
        for (auto v : vs)
            i32(v);
        return *this;
    }
    Bytes& repeat(std::int32_t v, int n)
    {
        for (int k = 0; k < n; ++k)
            i32(v);
        return *this;
    }
    Bytes& b(bool v)
    {
        data_.append(char(v ? 1 : 0));
        return *this;
    }
    Bytes& pt(std::int32_t x, std::int32_t y) { return i32(x).i32(y); }
    // raw: the string's bytes as stored (ASCII, or GBK written out as hex by hand)
    Bytes& str(const QByteArray& raw)
    {
        const auto n = raw.size();
        if (n < 255) {
            data_.append(char(n));
        } else if (n < 0xFFFE) {
            data_.append(char(0xFF));
            data_.append(char(n & 0xFF));
            data_.append(char(n >> 8));
        } else {
            data_.append(char(0xFF)).append(char(0xFF)).append(char(0xFF));
            i32(std::int32_t(n));
        }
        data_.append(raw);
        return *this;
    }
    Bytes& raw(const QByteArray& bytes)
    {
        data_.append(bytes);
        return *this;
    }
    const QByteArray& data() const { return data_; }

private:
    QByteArray data_;
};
