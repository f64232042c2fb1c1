#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>

#include "platform/bitmap.h"
#include "platform/sharedvector.h"

namespace korva {

class Archive;

// One character of rich text (or one of the reader's fixed texts) with its look.
// Face and Text hold code-page-936 bytes as the file had them, so a record read from
// a project writes back byte for byte.
class CRtfText {
public:
    CRtfText();
    // With a face of its own, without reading the default.
    explicit CRtfText(QByteArray face) : Face(std::move(face)) {}

    void Serialize(Archive& ar);
    void Store(Archive& ar) const;
    friend bool operator==(const CRtfText&, const CRtfText&) = default;

    QByteArray Face;                   // default: text slot 427
    std::int32_t Size = 0;             // font height in pixels
    std::int32_t NominalHeight = 16;   // kept in the file, never changed
    std::int32_t Reserved = 0;         // kept in the file
    std::uint8_t Bold = 0;
    std::uint8_t Italic = 0;
    std::uint8_t Underline = 0;
    std::int32_t TextColor = LedRed;   // a GDI colour value
    QByteArray Text;
};

// A paragraph: its runs, the extra line spacing as a fraction of a line ("%0.2f")
// and its alignment (0 left, 1 centred, 2 right).
class CRtfParagraph {
public:
    void Serialize(Archive& ar);
    void Store(Archive& ar) const;
    friend bool operator==(const CRtfParagraph&, const CRtfParagraph&) = default;

    std::vector<CRtfText> Runs;
    QByteArray LineSpacing = QByteArrayLiteral("0.00");
    std::int32_t Align = 0;
};

// The rich text of a caption or text item: paragraphs of runs. Copies of an item share
// its paragraphs (a text of 100,000 characters is as many runs) until one is changed.
class CRtfDoc {
public:
    void Serialize(Archive& ar);
    friend bool operator==(const CRtfDoc&, const CRtfDoc&) = default;

    // Runs of every paragraph, in order.
    std::size_t RunCount() const;

    SharedVector<CRtfParagraph> Paragraphs;
};

} // namespace korva
