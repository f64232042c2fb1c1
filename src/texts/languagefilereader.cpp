#include "texts/languagefilereader.h"

#include <cstring>

#include <QIODevice>

#include "platform/textcodec.h"
#include "texts/textsections.h"

namespace korva {

namespace {

// Line-by-line reading in the manner of a C text stream: a line ends at LF, a CR
// right before the LF goes, and a NUL ends the text of its line as it would end a C
// string. Lines are bounded so that a file without line ends cannot eat memory.
class LineReader {
public:
    enum class Status { Line, End, Error };

    explicit LineReader(QIODevice& device) : device_(device) {}

    Status Next(QByteArray& line)
    {
        for (;;) {
            const char* begin = buffer_.constData() + pos_;
            const qsizetype available = buffer_.size() - pos_;
            if (const void* lf = std::memchr(begin, '\n', size_t(available))) {
                const qsizetype length = static_cast<const char*>(lf) - begin;
                if (length > LanguageFileReader::kMaxLineLength)
                    return Status::Error;
                qsizetype kept = length;
                if (kept > 0 && begin[kept - 1] == '\r')
                    --kept;
                line = Cut(begin, kept);
                pos_ += length + 1;
                return Status::Line;
            }
            if (available > LanguageFileReader::kMaxLineLength)
                return Status::Error;
            if (atEnd_) {
                if (available == 0)
                    return Status::End;
                line = Cut(begin, available);
                pos_ = buffer_.size();
                return Status::Line;
            }
            if (!Fill())
                return Status::Error;
        }
    }

private:
    static QByteArray Cut(const char* data, qsizetype size)
    {
        if (const void* nul = std::memchr(data, '\0', size_t(size)))
            size = static_cast<const char*>(nul) - data;
        return QByteArray(data, size);
    }

    bool Fill()
    {
        buffer_.remove(0, pos_);
        pos_ = 0;
        const qsizetype old = buffer_.size();
        buffer_.resize(old + kChunk);
        const qint64 got = device_.read(buffer_.data() + old, kChunk);
        if (got < 0) {
            buffer_.resize(old);
            return false;
        }
        buffer_.resize(old + qsizetype(got));
        if (got == 0)
            atEnd_ = true;
        return true;
    }

    static constexpr qsizetype kChunk = 64 * 1024;
    QIODevice& device_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    bool atEnd_ = false;
};

} // namespace

QString LanguageFileReader::ValueText(const QByteArray& line)
{
    static const QByteArray separator(" = ");
    const qsizetype at = GbkIndexOf(line, separator);
    if (at >= 0)
        return FromGbk(line.constData() + at + separator.size(), line.size() - at - separator.size());
    // No separator: the text starts where a separator at -1 would have put it, the
    // third character, counted in code page 936 so no character is split.
    qsizetype start = 0;
    for (int skipped = 0; skipped < 2 && start < line.size(); ++skipped)
        start += GbkCharLength(line.constData(), line.size(), start);
    return FromGbk(line.constData() + start, line.size() - start);
}

bool LanguageFileReader::KeyedSlot(const QByteArray& line, int& slot)
{
    static const QByteArray prefix("IDS_");
    static const QByteArray separator(" = ");
    if (!line.startsWith(prefix))
        return false;
    qsizetype at = prefix.size();
    int value = 0;
    int digits = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') {
        if (++digits > 9)
            return false;
        value = value * 10 + (line[at] - '0');
        ++at;
    }
    if (digits == 0 || line.mid(at, separator.size()) != separator)
        return false;
    slot = value;
    return true;
}

LanguageFileReader::Result LanguageFileReader::Read(QIODevice& device, const Sink& sink)
{
    static const QByteArray endLine("END");
    const std::vector<TextSection>& sections = TextSections();
    LineReader reader(device);
    QByteArray line;
    bool cutShort = false;
    bool pending = false; // `line` ended the keyed section and is tested as it stands
    for (;;) {
        if (!pending) {
            switch (reader.Next(line)) {
            case LineReader::Status::Error:
                return Result::ReadError;
            case LineReader::Status::End:
                return cutShort ? Result::CutShort : Result::EndOfFile;
            case LineReader::Status::Line:
                break;
            }
        }
        pending = false;
        if (line == endLine)
            return Result::End;
        // A section's lines are taken as values whatever they hold; the tests then go
        // on down the table with the last of them, so a short section's borrowed header
        // still counts when its section stands later in the table.
        for (const TextSection& section : sections) {
            if (line != section.name)
                continue;
            for (int slot : section.lineSlots) {
                switch (reader.Next(line)) {
                case LineReader::Status::Error:
                    return Result::ReadError;
                case LineReader::Status::End:
                    line.clear();
                    cutShort = true;
                    break;
                case LineReader::Status::Line:
                    break;
                }
                sink(slot, ValueText(line));
            }
        }
        if (line != kKeyedSection)
            continue;
        // Lines that name their slot, as many as follow; the first other line ends the
        // section and is tested as a header (or "END") in its own right.
        for (;;) {
            switch (reader.Next(line)) {
            case LineReader::Status::Error:
                return Result::ReadError;
            case LineReader::Status::End:
                return cutShort ? Result::CutShort : Result::EndOfFile;
            case LineReader::Status::Line:
                break;
            }
            int slot = 0;
            if (!KeyedSlot(line, slot)) {
                pending = true;
                break;
            }
            sink(slot, ValueText(line));
        }
    }
}

} // namespace korva
