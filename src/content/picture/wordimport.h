#pragma once

#include <optional>

#include <QString>

#include "content/picture/rtfwriter.h"

namespace korva {

// Word documents, and RTF that the editors did not write, read through a word
// processor run headless as a black box: it turns the file into HTML in a private
// folder, and the HTML's text and formats become the editors' text by the rules of
// the Word import (colours, heights, faces, styles, alignment, line spacing).
class WordImport {
public:
    // Longest a conversion may take.
    static constexpr int TimeoutMs = 60000;
    // Largest HTML taken from the converter.
    static constexpr qint64 MaxHtmlBytes = qint64(16) << 20;

    // The installed converter ("soffice" on the search path, as an absolute path), or
    // empty.
    static QString FindConverter();

    // Nothing when there is no converter, it fails, takes longer than timeoutMs or
    // gives no readable HTML.
    static std::optional<RtfWriter::Document> Import(const QString& path, const QString& defaultFace,
                                                     const QString& converter = FindConverter(),
                                                     int timeoutMs = TimeoutMs);

    // The converter's HTML as the editors' text. Nothing outside the text is loaded
    // (no pictures, no style sheets).
    static RtfWriter::Document FromHtml(const QString& html, const QString& defaultFace);
};

} // namespace korva
