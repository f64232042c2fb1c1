#pragma once

#include <cstdint>

#include <QByteArray>
#include <QString>

#include "content/picture/rtfdoc.h"
#include "platform/costbudget.h"

namespace korva {

class Dialogs;

// Reads the RTF that the rich-text editors write (code page 936, the RichEdit 2.0
// subset: font table, colour table and about twenty control words of the body) into
// a CRtfDoc. One flat pass over the bytes: no recursion, braces are text, control
// words it does not know go with the text that follows them, and nothing is read or
// allocated from a word's number (\binN, \picwN ...).
class CRtfReader {
public:
    // Largest RTF file read; a larger one is refused with a message.
    static constexpr qint64 MaxFileBytes = qint64(64) << 20;

    // Replaces Doc with the file's content. False when the file cannot be opened
    // (silently), is too large or is not RTF (after a message); true otherwise, also
    // when the parse ended early. Messages go to dialogs when given.
    bool ParseRtf(const QString& path, Dialogs* dialogs = nullptr);
    // The same over the file's bytes.
    bool ParseBytes(const QByteArray& bytes, Dialogs* dialogs = nullptr);

    CRtfDoc Doc;
    // Most runs and paragraphs together a parse takes; the parse ends there with a
    // message and keeps what it has, as it does when memory runs out.
    std::int64_t UnitLimit = CostBudget::RichTextUnits;
};

} // namespace korva
