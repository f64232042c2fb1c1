#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

class QIODevice;

namespace korva {

// Reads the sections of a language file (code page 936 text) and hands each value
// line's text to a sink with the slot it fills. Knows nothing of the table; the
// caller decides what to keep.
class LanguageFileReader {
public:
    enum class Result {
        End,        // stopped at the "END" line
        EndOfFile,  // the file ended between sections, without "END"
        CutShort,   // the file ended inside a section; its missing lines gave empty texts
        ReadError,  // the device failed or a line was longer than kMaxLineLength
    };

    // Longer lines are taken for a damaged file: the read stops with ReadError.
    static constexpr qsizetype kMaxLineLength = 64 * 1024;

    // Tested after every positional section: its lines name their slot themselves
    // ("IDS_0543 = text"), for the texts that no positional section holds. Any slot
    // number a line names reaches the sink; the caller drops those it has no use for.
    static constexpr const char* kKeyedSection = "DT_SLOTS";

    using Sink = std::function<void(int slot, const QString& text)>;

    // Reads from the device's current position until "END", the end or an error.
    static Result Read(QIODevice& device, const Sink& sink);

    // The text of one value line (bytes without line end): everything after the
    // first " = ", taken whole; a line without one gives the line from its third
    // character on.
    static QString ValueText(const QByteArray& line);

    // The slot of a keyed line: "IDS_", one to nine digits, " = ". False for any other line.
    static bool KeyedSlot(const QByteArray& line, int& slot);
};

} // namespace korva
