#pragma once

#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/bitmap.h"

namespace korva {

// Writes rich text as the RTF that CRtfReader reads: code page 936, a font table, a
// colour table and the body words it knows (\pard \qc \qr \sl \slmult1 \cf \f \fs \b
// \i \ul \tab, \'hh pairs and the escaped \ { }), every paragraph ending in \par and
// CR LF. Other RTF readers (word processors) read it as well.
class RtfWriter {
public:
    struct Format {
        QString face;
        int height = 256;               // twentieths of a point; written as \fs height / 10
        std::int32_t colour = LedRed;   // a GDI colour value
        bool bold = false;
        bool italic = false;
        bool underline = false;

        bool operator==(const Format&) const = default;
    };
    struct Run {
        QString text; // a tab is written as \tab
        Format format;
    };
    struct Paragraph {
        int align = 0;          // 0 left, 1 centred, 2 right
        int lineSpacing = 240;  // \sl: 240 is a single line, 240 + 240 v is v lines more
        std::vector<Run> runs;
    };
    struct Document {
        QString defaultFace;    // font 0
        std::vector<Paragraph> paragraphs;
    };

    static QByteArray Write(const Document& doc);

    // The \fs of a size-list number N: N × 16 twentieths of a point in half-points.
    static int HeightOfSize(int size) { return size * 16; }
};

} // namespace korva
