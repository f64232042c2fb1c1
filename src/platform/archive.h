#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include <QByteArray>
#include <QPoint>
#include <QString>

class QIODevice;

namespace korva {

// Raised by Archive on a short, damaged or unwritable stream. The message is the
// framework's text for the cause, with %1 filled by the file name:
//   EndOfFile    "An attempt was made to access %1 past its end."
//   BadFormat    "Unexpected file format in %1."
//   WriteFailed  "An error occurred while writing to %1."
//   ReadFailed   "An error occurred while reading %1."
// A string whose length runs past the end of a file of known size is refused from its
// prefix, before anything is allocated, as BadFormat with the end-of-file text: to the
// user it is the short file it is.
class ArchiveException : public std::runtime_error {
public:
    enum class Cause {
        EndOfFile,      // read past the end of the stream
        BadFormat,      // a value that cannot be (a string length past what is left, ...)
        WriteFailed,    // the device refused bytes
        ReadFailed,     // the device reported an error on reading
    };
    ArchiveException(Cause cause, const QString& message);
    // The framework's text for a cause; %1 becomes fileName, or "an unnamed file".
    static QString MessageFor(Cause cause, const QString& fileName);
    // The same texts for callers that tell a file error themselves.
    static QString DamagedMessage(const QString& fileName) { return MessageFor(Cause::BadFormat, fileName); }
    static QString WriteFailedMessage(const QString& fileName) { return MessageFor(Cause::WriteFailed, fileName); }
    static QString OpenFailedMessage(const QString& fileName); // "Unable to open %1."
    Cause cause() const { return cause_; }
    QString message() const { return message_; }

private:
    Cause cause_;
    QString message_;
};

// The framework archive: a buffered little-endian byte stream over a device, with
// typed insert and extract operations. Strings travel in code page 936 with the
// framework's length prefix; the reader also takes the wide-character form.
struct LoadContext;

class Archive {
public:
    enum class Mode { Store, Load };
    static constexpr int BufferSize = 4096;

    // fileName is only used in error messages. A read that gives no bytes is the end
    // of the stream, so a sequential device must already hold all of its data.
    Archive(QIODevice* device, Mode mode, const QString& fileName = QString());
    ~Archive(); // flushes a storing archive; errors there are swallowed, call Close() to see them
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool IsStoring() const { return mode_ == Mode::Store; }
    bool IsLoading() const { return mode_ == Mode::Load; }
    const QString& FileName() const { return fileName_; }

    // Writes what is buffered; throws ArchiveException on a write failure.
    void Flush();
    // Storing: flushes (the device too, when it is a file). Loading: a device that can
    // seek is left just after the last byte taken. Nothing may be read or written after.
    void Close();

    Archive& operator<<(std::int32_t v);
    Archive& operator<<(bool v);
    Archive& operator<<(std::uint8_t v);
    Archive& operator<<(const QPoint& p);
    Archive& operator<<(const QString& s);   // converted to code page 936
    Archive& operator>>(std::int32_t& v);
    Archive& operator>>(bool& v);
    Archive& operator>>(std::uint8_t& v);
    Archive& operator>>(QPoint& p);
    Archive& operator>>(QString& s);

    // Raw code-page-936 strings, as stored. ReadString converts the wide form to the
    // code page ('?' for what has no form there), as the framework's ANSI reader does.
    void WriteString(const QByteArray& gbk);
    QByteArray ReadString();

    void Write(const void* data, std::size_t size);
    void Read(void* data, std::size_t size); // throws EndOfFile when fewer bytes remain

    // An archive that writes a record to compare it with another, not to keep it: the
    // large parts a record shares and never changes in place (page images, kept file
    // bytes, drawn pages) are written as what they are, not as their bytes, so two
    // records compare in the time of their small fields.
    void SetSharedByIdentity(bool on) { sharedByIdentity_ = on; }
    bool SharedByIdentity() const { return sharedByIdentity_; }
    // Writes the bytes, or only which bytes they are when the archive compares.
    void WriteShared(const QByteArray& bytes);
    // Which object a record part is (and its size), for an archive that compares.
    void WriteIdentity(const void* object, qint64 size);
    // For an archive that compares: what follows is shown but not kept in the file (a
    // change there is an edit that leaves the file as it is). Where it starts, -1 when
    // nothing such was written.
    void BeginUnkept();
    qint64 UnkeptAt() const { return unkeptAt_; }

    // Reading from a storing archive, writing to a loading one, or either after Close()
    // is a fault in the caller and throws std::logic_error.

    // For record readers that meet a value that cannot be (a negative count, ...).
    [[noreturn]] void ThrowBadFormat() const;

    // Bytes not yet read, when the device knows its size; -1 otherwise.
    qint64 BytesLeft() const;
    // Loading from a file: where the next byte stands in it, and its descriptor (-1, -1
    // for any other device), so that other work may read a part the archive passes over.
    qint64 FilePosition() const;
    int FileDescriptor() const;
    // Passes over n bytes without reading them (a file; EndOfFile past its end).
    void Skip(qint64 n);

    // Storing: told now and then as the bytes go out (every WriteTold of them), so a
    // long save keeps the windows painted; it may throw to end the save.
    void SetWriteOn(std::function<void()> on) { writeOn_ = std::move(on); }
    static constexpr qint64 WriteTold = qint64(256) << 10;

    // The open this archive reads for (null: none); see LoadContext.
    LoadContext* Context() const { return context_; }
    void SetContext(LoadContext* context) { context_ = context; }

    // How many bytes a string read from a device of unknown size asks for at a time:
    // a bogus length then ends in EndOfFile once the data runs out, not in a huge
    // allocation.
    static constexpr qint64 SequentialChunk = 64 * 1024;

private:
    void FillBuffer();
    void WriteLength(quint64 length);
    quint64 ReadLength(bool* wide);
    QByteArray ReadBytes(qint64 size);
    void RequireMode(Mode mode) const;
    [[noreturn]] void Throw(ArchiveException::Cause cause) const;
    [[noreturn]] void ThrowEndOfFile() const;

    void Wrote(qint64 n);

    QIODevice* device_;
    Mode mode_;
    QString fileName_;
    LoadContext* context_ = nullptr;
    qint64 readUntold_ = 0; // bytes read since the context was last told
    std::chrono::steady_clock::time_point toldAt_ = std::chrono::steady_clock::now();
    std::function<void()> writeOn_;
    qint64 writtenUntold_ = 0;
    QByteArray buffer_;
    int pos_ = 0;   // next byte in buffer_ (load) / bytes used (store)
    int end_ = 0;   // valid bytes in buffer_ (load)
    bool closed_ = false;
    bool sharedByIdentity_ = false;
    qint64 unkeptAt_ = -1;
    mutable qint64 deviceSize_ = -1; // loading: the device's size, once asked
};

} // namespace korva
