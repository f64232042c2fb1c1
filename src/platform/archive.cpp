/*
 * Implements a buffered little-endian byte stream over a QIODevice that, depending on its mode,
 * either only stores or only loads. Storing copies small writes into a 4096-byte buffer and
 * flushes it when it fills; blocks of the buffer's size or more go straight to the device in
 * parts, with the write callback told as bytes go out. Loading refills the buffer from the device
 * and reports progress and each taken range to an optional LoadContext; large reads skip the
 * buffer. Strings carry a variable-length prefix, and ReadBytes checks each decoded length against
 * what the stream still holds before allocating. Close ends all use, and the destructor closes
 * without letting errors escape.
 */
#include "platform/archive.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <QFileDevice>
#include <QIODevice>
#include <QtEndian>

#include "platform/loadcontext.h"
#include "platform/textcodec.h"

namespace korva {

ArchiveException::ArchiveException(Cause cause, const QString& message)
    : std::runtime_error(message.toStdString()), cause_(cause), message_(message)
{
}

QString ArchiveException::MessageFor(Cause cause, const QString& fileName)
{
    const QString name = fileName.isEmpty() ? QStringLiteral("an unnamed file") : fileName;
    // ReadFailed breaks out to the shared return after the switch, so it gets the reading text
    // there.
    switch (cause) {
    case Cause::EndOfFile:
        return QStringLiteral("An attempt was made to access %1 past its end.").arg(name);
    case Cause::BadFormat:
        return QStringLiteral("Unexpected file format in %1.").arg(name);
    case Cause::WriteFailed:
        return QStringLiteral("An error occurred while writing to %1.").arg(name);
    case Cause::ReadFailed:
        break;
    }
    return QStringLiteral("An error occurred while reading %1.").arg(name);
}

QString ArchiveException::OpenFailedMessage(const QString& fileName)
{
    return QStringLiteral("Unable to open %1.")
        .arg(fileName.isEmpty() ? QStringLiteral("an unnamed file") : fileName);
}

Archive::Archive(QIODevice* device, Mode mode, const QString& fileName)
    : device_(device), mode_(mode), fileName_(fileName), buffer_(BufferSize, Qt::Uninitialized)
{
    if (!device_)
        throw std::logic_error("Archive needs a device");
}

Archive::~Archive()
{
    if (closed_)
        return;
    // Nothing is told from here: the save it would tell of has ended.
    writeOn_ = nullptr;
    // Close can throw WriteFailed, either from Flush or from flushing the file device.
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; Close() tells these to callers that ask.
    }
}

void Archive::Throw(ArchiveException::Cause cause) const
{
    throw ArchiveException(cause, ArchiveException::MessageFor(cause, fileName_));
}

void Archive::ThrowEndOfFile() const
{
    Throw(ArchiveException::Cause::EndOfFile);
}

void Archive::ThrowBadFormat() const
{
    Throw(ArchiveException::Cause::BadFormat);
}

void Archive::RequireMode(Mode mode) const
{
    // The closed check comes first, so any use after Close reports that rather than a mode
    // mismatch.
    if (closed_)
        throw std::logic_error("Archive used after Close()");
    if (mode_ != mode)
        throw std::logic_error(mode == Mode::Load ? "reading from a storing Archive"
                                                  : "writing to a loading Archive");
}

// ---- storing ------------------------------------------------------------------------

namespace {

bool WriteAll(QIODevice* device, const char* data, qint64 size)
{
    // QIODevice::write may take fewer bytes than asked, so the loop continues until all are
    // written. A return of 0 or -1 counts as failure, which keeps a stuck device from looping
    // forever.
    while (size > 0) {
        const qint64 written = device->write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

void Archive::Flush()
{
    if (mode_ != Mode::Store || pos_ == 0)
        return;
    const int used = pos_;
    // In store mode pos_ counts the buffered bytes. Resetting it before the write means a throw
    // leaves an empty buffer behind.
    pos_ = 0; // a failed block is dropped, so the destructor does not try it again
    if (!WriteAll(device_, buffer_.constData(), used))
        Throw(ArchiveException::Cause::WriteFailed);
    Wrote(used);
}

void Archive::Wrote(qint64 n)
{
    if (!writeOn_)
        return;
    // WriteTold is 256 KiB, so with full 4096-byte flushes the callback runs on every 64th flush.
    // The counter resets to 0, and bytes past the threshold are not carried over.
    writtenUntold_ += n;
    if (writtenUntold_ >= WriteTold) {
        writtenUntold_ = 0;
        writeOn_();
    }
}

void Archive::Close()
{
    if (closed_)
        return;
    // This is set before flushing, so a Flush that throws still leaves the archive closed, and a
    // later Close or the destructor returns at once.
    closed_ = true;
    if (mode_ == Mode::Store) {
        Flush();
        // This pushes the QFileDevice's own buffer to the system; a failed flush is reported as a
        // write failure.
        if (auto* file = qobject_cast<QFileDevice*>(device_); file && !file->flush())
            Throw(ArchiveException::Cause::WriteFailed);
        return;
    }
    // Give back what was read ahead, so the device is where the caller's data ended.
    if (end_ > pos_ && !device_->isSequential())
        device_->seek(device_->pos() - (end_ - pos_));
    pos_ = end_ = 0;
}

void Archive::WriteShared(const QByteArray& bytes)
{
    if (sharedByIdentity_)
        WriteIdentity(bytes.constData(), bytes.size());
    else
        Write(bytes.constData(), std::size_t(bytes.size()));
}

void Archive::BeginUnkept()
{
    // Flushing first makes device_->pos() count every byte written so far.
    Flush();
    unkeptAt_ = device_->pos();
}

void Archive::WriteIdentity(const void* object, qint64 size)
{
    // The pointer value and size are written in native byte order, so two records write the same
    // bytes here only for the same object of the same size.
    const auto address = reinterpret_cast<std::uintptr_t>(object);
    Write(&address, sizeof address);
    Write(&size, sizeof size);
}

void Archive::Write(const void* data, std::size_t size)
{
    RequireMode(Mode::Store);
    const char* in = static_cast<const char*>(data);
    // When the bytes do not fit behind what is buffered, the buffer is flushed first, so output
    // keeps its order.
    if (size > std::size_t(BufferSize - pos_))
        Flush();
    // After the flush pos_ is 0, so anything smaller than BufferSize now fits. For example, pos_
    // 4000 and size 200 gives a flush, then a copy at offset 0.
    if (size >= std::size_t(BufferSize)) {
        // A large block (a page's image) goes in parts, each told.
        const std::size_t part = writeOn_ ? std::size_t(WriteTold) * 4 : size;
        for (std::size_t done = 0; done < size;) {
            const std::size_t n = std::min(part, size - done);
            if (!WriteAll(device_, in + done, qint64(n)))
                Throw(ArchiveException::Cause::WriteFailed);
            done += n;
            Wrote(qint64(n));
        }
        return;
    }
    if (size > 0)
        std::memcpy(buffer_.data() + pos_, in, size);
    pos_ += int(size);
}

Archive& Archive::operator<<(std::int32_t v)
{
    char b[4];
    // The value is little-endian whatever the host's byte order.
    qToLittleEndian(v, b);
    Write(b, sizeof b);
    return *this;
}

Archive& Archive::operator<<(bool v)
{
    const char b = v ? 1 : 0;
    Write(&b, 1);
    return *this;
}

Archive& Archive::operator<<(std::uint8_t v)
{
    Write(&v, 1);
    return *this;
}

Archive& Archive::operator<<(const QPoint& p)
{
    char b[8];
    qToLittleEndian(std::int32_t(p.x()), b);
    qToLittleEndian(std::int32_t(p.y()), b + 4);
    Write(b, sizeof b);
    return *this;
}

Archive& Archive::operator<<(const QString& s)
{
    WriteString(ToGbk(s));
    return *this;
}

// The framework's prefix: one byte below 255, else 0xFF and a 16-bit length, else
// 0xFF 0xFFFF and a 32-bit length. 0xFFFE is never a 16-bit length, as it marks the
// wide form.
void Archive::WriteLength(quint64 length)
{
    char b[7];
    int n = 0;
    if (length < 0xFF) {
        b[n++] = char(length);
    } else if (length < 0xFFFE) {
        b[n++] = char(0xFF);
        qToLittleEndian(quint16(length), b + n);
        n += 2;
    } else if (length <= 0xFFFFFFFFu) {
        b[n++] = char(0xFF);
        b[n++] = char(0xFF);
        b[n++] = char(0xFF);
        qToLittleEndian(quint32(length), b + n);
        n += 4;
    } else {
        Throw(ArchiveException::Cause::WriteFailed); // no prefix can hold it
    }
    Write(b, std::size_t(n));
}

void Archive::WriteString(const QByteArray& gbk)
{
    WriteLength(quint64(gbk.size()));
    Write(gbk.constData(), std::size_t(gbk.size()));
}

// ---- loading ------------------------------------------------------------------------

void Archive::FillBuffer()
{
    if (context_ && context_->ReadOn) {
        // end_ is the size of the previous fill, counted when the next fill starts, so the first
        // fill adds 0.
        readUntold_ += end_;
        const auto now = std::chrono::steady_clock::now();
        // Progress is told after ReadTold bytes or after ReadToldEvery has passed, whichever comes
        // first.
        if (readUntold_ >= LoadContext::ReadTold || now - toldAt_ >= LoadContext::ReadToldEvery) {
            readUntold_ = 0;
            toldAt_ = now;
            context_->ReadOn();
        }
    }
    const qint64 at = device_->pos();
    // AwaitBytes hears where the read starts and how much it asks for, before the device is read.
    if (context_ && context_->AwaitBytes)
        context_->AwaitBytes(at, BufferSize);
    const qint64 got = device_->read(buffer_.data(), BufferSize);
    if (got < 0)
        Throw(ArchiveException::Cause::ReadFailed);
    // Per the constructor's rule, a read giving no bytes is the end of the stream.
    if (got == 0)
        ThrowEndOfFile();
    if (context_)
        context_->Took(at, buffer_.constData(), got);
    pos_ = 0;
    end_ = int(got);
}

void Archive::Read(void* data, std::size_t size)
{
    RequireMode(Mode::Load);
    char* out = static_cast<char*>(data);
    while (size > 0) {
        if (pos_ == end_) {
            // Buffered bytes are always used first; the buffer is bypassed only once it is empty.
            // Example: reading 10000 with 96 buffered copies the 96, then reads 9904 directly.
            if (size >= std::size_t(BufferSize)) {
                // Large blocks go straight to the caller's memory.
                const qint64 at = device_->pos();
                if (context_ && context_->AwaitBytes)
                    context_->AwaitBytes(at, qint64(size));
                const qint64 got = device_->read(out, qint64(size));
                if (got < 0)
                    Throw(ArchiveException::Cause::ReadFailed);
                if (got == 0)
                    ThrowEndOfFile();
                if (context_)
                    context_->Took(at, out, got);
                out += got;
                size -= std::size_t(got);
                // A short direct read loops back, and the rest is read on the next pass.
                continue;
            }
            FillBuffer();
        }
        const std::size_t n = std::min(size, std::size_t(end_ - pos_));
        std::memcpy(out, buffer_.constData() + pos_, n);
        pos_ += int(n);
        out += n;
        size -= n;
    }
}

qint64 Archive::BytesLeft() const
{
    if (mode_ != Mode::Load || device_->isSequential())
        return -1;
    // The size of a file being read does not change; asking the system each time
    // costs a call per string of a large project.
    if (deviceSize_ < 0)
        deviceSize_ = device_->size();
    // The device's position is past the read-ahead, so the end_ - pos_ bytes still buffered are
    // added back.
    return std::max<qint64>(0, deviceSize_ - device_->pos()) + (end_ - pos_);
}

int Archive::FileDescriptor() const
{
    const auto* file = qobject_cast<const QFileDevice*>(device_);
    if (mode_ != Mode::Load || !file || device_->isSequential())
        return -1;
    return file->handle();
}

qint64 Archive::FilePosition() const
{
    if (FileDescriptor() < 0)
        return -1;
    // Example: device at 8192, pos_ 100, end_ 4096 gives 4196.
    return device_->pos() - (end_ - pos_);
}

void Archive::Skip(qint64 n)
{
    RequireMode(Mode::Load);
    const qint64 at = FilePosition();
    if (at < 0 || n < 0)
        throw std::logic_error("Archive::Skip needs a file");
    if (n > BytesLeft())
        ThrowEndOfFile();
    // A skip within the buffer only moves pos_. Otherwise the buffer is dropped and the device
    // seeks from the logical position.
    if (n <= end_ - pos_) {
        pos_ += int(n);
        return;
    }
    pos_ = end_ = 0;
    if (!device_->seek(at + n))
        Throw(ArchiveException::Cause::ReadFailed);
}

Archive& Archive::operator>>(std::int32_t& v)
{
    char b[4];
    Read(b, sizeof b);
    v = qFromLittleEndian<std::int32_t>(b);
    return *this;
}

Archive& Archive::operator>>(bool& v)
{
    char b;
    Read(&b, 1);
    // Any nonzero byte reads as true.
    v = b != 0;
    return *this;
}

Archive& Archive::operator>>(std::uint8_t& v)
{
    Read(&v, 1);
    return *this;
}

Archive& Archive::operator>>(QPoint& p)
{
    char b[8];
    Read(b, sizeof b);
    p = QPoint(qFromLittleEndian<std::int32_t>(b), qFromLittleEndian<std::int32_t>(b + 4));
    return *this;
}

Archive& Archive::operator>>(QString& s)
{
    // Bytes that are no character are kept, so a file written again holds them too.
    s = FromGbkKeepingBytes(ReadString());
    return *this;
}

// Reads the prefix; *wide tells whether the length counts 16-bit units. After the wide
// marker the length follows the same rules again.
quint64 Archive::ReadLength(bool* wide)
{
    *wide = false;
    std::uint8_t byte;
    char word[2];
    *this >> byte;
    if (byte < 0xFF)
        return byte;
    Read(word, 2);
    quint16 w = qFromLittleEndian<quint16>(word);
    // Example: FF FE FF 05 is a wide string of 5 units. After the marker, FF FF FF and four bytes
    // give a 32-bit length.
    if (w == 0xFFFE) {
        *wide = true;
        *this >> byte;
        if (byte < 0xFF)
            return byte;
        Read(word, 2);
        w = qFromLittleEndian<quint16>(word);
    }
    if (w < 0xFFFF)
        return w;
    char dword[4];
    Read(dword, 4);
    return qFromLittleEndian<quint32>(dword);
}

// Reads size bytes without ever holding much more memory than the stream really has.
QByteArray Archive::ReadBytes(qint64 size)
{
    if (size <= 0)
        return QByteArray();
    // With a known size, a length past the remaining bytes is refused before anything is
    // allocated.
    const qint64 left = BytesLeft();
    if (left >= 0) {
        if (size > left)
            throw ArchiveException(ArchiveException::Cause::BadFormat,
                                   ArchiveException::MessageFor(ArchiveException::Cause::EndOfFile, fileName_));
        QByteArray bytes(size, Qt::Uninitialized);
        Read(bytes.data(), std::size_t(size));
        return bytes;
    }
    // Unknown size: take it in chunks, so the data runs out before the memory does.
    QByteArray bytes;
    qint64 done = 0;
    while (done < size) {
        const qint64 step = std::min(size - done, SequentialChunk);
        // Capacity at least doubles when it grows, so copies stay amortized. Capacity only grows
        // as chunks are read, so it stays near what the stream actually gave.
        if (bytes.capacity() < done + step)
            bytes.reserve(std::max(done + step, 2 * bytes.capacity()));
        bytes.resize(done + step);
        Read(bytes.data() + done, std::size_t(step));
        done += step;
    }
    return bytes;
}

QByteArray Archive::ReadString()
{
    bool wide = false;
    const quint64 length = ReadLength(&wide);
    if (!wide)
        return ReadBytes(qint64(length));
    // Wide lengths count 16-bit units, so the byte count doubles; even 0xFFFFFFFF * 2 fits in
    // qint64.
    const QByteArray units = ReadBytes(qint64(length) * 2);
    QString text(qsizetype(length), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < qsizetype(length); ++i)
        out[i] = char16_t(qFromLittleEndian<quint16>(units.constData() + 2 * i));
    return ToGbk(text);
}

} // namespace korva
