#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include <QByteArray>

#include "poster/gif/gifexception.h"

namespace korva {

// The byte stream the codec reads and writes: a memory buffer with a position.
// Built over outside bytes it is a read-only view; built empty it grows as it is
// written and hands its bytes over without a copy. Reads never go past the end.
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

    const std::uint8_t* Data() const
    {
        return readOnly_ ? view_ : reinterpret_cast<const std::uint8_t*>(own_.constData());
    }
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
        if (n > 0)
            std::memcpy(Room(n), from, size_t(n));
    }
    void WriteByte(std::uint8_t b) { *Room(1) = b; }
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
    // Sizes the buffer for n bytes in all, so writing up to there never moves it.
    // Room that is never written is never touched.
    void Reserve(std::int64_t n)
    {
        if (!readOnly_ && n > own_.capacity())
            own_.reserve(qsizetype(n));
    }

    QByteArray ToByteArray() const { return QByteArray(reinterpret_cast<const char*>(Data()), qsizetype(size_)); }
    // The bytes written, handed over without a copy; the stream is left empty.
    QByteArray TakeBytes()
    {
        if (readOnly_)
            return ToByteArray();
        own_.resize(qsizetype(size_));
        if (own_.capacity() > own_.size())
            own_.squeeze();
        size_ = pos_ = 0;
        return std::move(own_);
    }

private:
    // n bytes of room at the position, which moves past them. The buffer grows by
    // doubling; bytes beyond what was written are not initialised.
    std::uint8_t* Room(std::int64_t n)
    {
        if (readOnly_)
            throw GIFException(gifmsg::InvalidStreamOperation);
        const std::int64_t end = pos_ + n;
        if (end > size_) {
            if (end > own_.capacity())
                own_.reserve(qsizetype(std::max<std::int64_t>(end, 2 * std::int64_t(own_.capacity()))));
            own_.resize(qsizetype(end));
            size_ = end;
        }
        std::uint8_t* at = reinterpret_cast<std::uint8_t*>(own_.data()) + pos_;
        pos_ = end;
        return at;
    }

    QByteArray own_;
    const std::uint8_t* view_ = nullptr;
    std::int64_t size_ = 0;
    std::int64_t pos_ = 0;
    bool readOnly_ = false;
};

} // namespace korva
