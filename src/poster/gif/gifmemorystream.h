#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <QByteArray>

#include "poster/gif/gifexception.h"

namespace korva {

// The byte stream the codec reads and writes: a memory buffer with a position.
// Built over outside bytes it is a read-only view; built empty it grows as it is
// written. Reads never go past the end.
class TGIFMemoryStream {
public:
    TGIFMemoryStream() = default;
    TGIFMemoryStream(const void* data, std::int64_t size)
        : view_(static_cast<const std::uint8_t*>(data)), size_(size < 0 ? 0 : size), readOnly_(true) {}
    explicit TGIFMemoryStream(const QByteArray& bytes)
        : TGIFMemoryStream(bytes.constData(), bytes.size()) {}

    std::int64_t Size() const { return size_; }
    std::int64_t Position() const { return pos_; }
    std::int64_t Left() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    // Positions are kept inside 0..Size.
    void SetPosition(std::int64_t p) { pos_ = p < 0 ? 0 : (p > size_ ? size_ : p); }
    void Seek(std::int64_t delta) { SetPosition(pos_ + delta); }

    const std::uint8_t* Data() const { return readOnly_ ? view_ : own_.data(); }
    const std::uint8_t* Current() const { return Data() + pos_; }

    // -1 at the end.
    int ReadByte() { return pos_ < size_ ? Data()[pos_++] : -1; }
    int PeekByte(std::int64_t ahead = 0) const
    {
        const std::int64_t p = pos_ + ahead;
        return p >= 0 && p < size_ ? Data()[p] : -1;
    }
    std::int64_t Read(void* to, std::int64_t n)
    {
        if (n > Left())
            n = Left();
        if (n <= 0)
            return 0;
        std::memcpy(to, Data() + pos_, size_t(n));
        pos_ += n;
        return n;
    }
    // A fixed-size read: a short one raises "Premature end of data".
    void ReadBuffer(void* to, std::int64_t n)
    {
        if (Read(to, n) != n)
            throw GIFException(gifmsg::PrematureEnd);
    }
    std::uint8_t ReadUInt8()
    {
        std::uint8_t b;
        ReadBuffer(&b, 1);
        return b;
    }
    std::uint16_t ReadUInt16()
    {
        std::uint8_t b[2];
        ReadBuffer(b, 2);
        return std::uint16_t(b[0] | (b[1] << 8));
    }

    void Write(const void* from, std::int64_t n)
    {
        if (readOnly_)
            throw GIFException(gifmsg::InvalidStreamOperation);
        if (n <= 0)
            return;
        if (pos_ + n > std::int64_t(own_.size()))
            own_.resize(size_t(pos_ + n));
        std::memcpy(own_.data() + pos_, from, size_t(n));
        pos_ += n;
        if (pos_ > size_)
            size_ = pos_;
    }
    void WriteByte(std::uint8_t b)
    {
        if (!readOnly_ && pos_ == size_ && std::int64_t(own_.size()) == size_) {
            own_.push_back(b);
            ++pos_;
            ++size_;
            return;
        }
        Write(&b, 1);
    }
    void WriteUInt16(std::uint16_t v)
    {
        const std::uint8_t b[2] = {std::uint8_t(v), std::uint8_t(v >> 8)};
        Write(b, 2);
    }
    void WriteUInt32(std::uint32_t v)
    {
        const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
        Write(b, 4);
    }
    void Reserve(std::int64_t n)
    {
        if (!readOnly_ && n > 0)
            own_.reserve(size_t(n));
    }

    QByteArray ToByteArray() const { return QByteArray(reinterpret_cast<const char*>(Data()), qsizetype(size_)); }

private:
    std::vector<std::uint8_t> own_;
    const std::uint8_t* view_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t pos_ = 0;
    bool readOnly_ = false;
};

} // namespace korva
