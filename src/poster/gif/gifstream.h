#pragma once

#include <cstdint>
#include <functional>

#include "poster/gif/gifmemorystream.h"

namespace korva {

// A wrapper over a target stream that refuses every access; subclasses open up the
// one operation they serve. Carries a progress hook for long transfers.
class TGIFStream {
public:
    explicit TGIFStream(TGIFMemoryStream& target) : target_(target) {}
    virtual ~TGIFStream() = default;
    TGIFStream(const TGIFStream&) = delete;
    TGIFStream& operator=(const TGIFStream&) = delete;

    virtual std::int64_t Read(void*, std::int64_t) { throw GIFException(gifmsg::InvalidStreamOperation); }
    virtual void Write(const void*, std::int64_t) { throw GIFException(gifmsg::InvalidStreamOperation); }
    virtual void Seek(std::int64_t) { throw GIFException(gifmsg::InvalidStreamOperation); }

    std::function<void()> OnProgress;

protected:
    TGIFMemoryStream& target_;
};

// Packs what is written into GIF data sub-blocks: a count byte and up to 255 bytes.
class TGIFWriter final : public TGIFStream {
public:
    explicit TGIFWriter(TGIFMemoryStream& target) : TGIFStream(target) {}
    ~TGIFWriter() override { Flush(); }

    void Write(const void* from, std::int64_t n) override
    {
        const auto* p = static_cast<const std::uint8_t*>(from);
        for (std::int64_t i = 0; i < n; ++i)
            Put(p[i]);
    }
    void Put(std::uint8_t b)
    {
        buffer_[++count_] = b;
        if (count_ == 255)
            Flush();
    }
    // Four bytes, lowest first.
    void Put4(std::uint32_t v)
    {
        if (count_ > 251) {
            for (int k = 0; k < 4; ++k, v >>= 8)
                Put(std::uint8_t(v));
            return;
        }
        buffer_[count_ + 1] = std::uint8_t(v);
        buffer_[count_ + 2] = std::uint8_t(v >> 8);
        buffer_[count_ + 3] = std::uint8_t(v >> 16);
        buffer_[count_ + 4] = std::uint8_t(v >> 24);
        count_ += 4;
        if (count_ == 255)
            Flush();
    }
    // Writes a partly filled block with its count.
    void Flush()
    {
        if (count_ == 0)
            return;
        buffer_[0] = std::uint8_t(count_);
        target_.Write(buffer_, count_ + 1);
        count_ = 0;
        if (OnProgress)
            OnProgress();
    }

private:
    std::uint8_t buffer_[256] = {};
    int count_ = 0;
};

} // namespace korva
