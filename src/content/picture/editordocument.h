#pragma once

#include <QSizeF>
#include <QString>

#include "content/picture/rtfdoc.h"
#include "content/picture/rtfwriter.h"

class QTextCharFormat;
class QTextDocument;

namespace korva {

// The rich-text editors keep their text in a QTextDocument; these move it to and from
// the item file's forms. Sizes: the editors' height unit is a twentieth of a point,
// which the document holds as a point size.

// Keeps a document from being laid out while it is filled. A widget's layout lays out
// every change at once, in time that grows faster than the paragraphs; without a page
// size it lays out nothing, and when the size comes back (on leaving the scope) the
// whole document is laid out anew, in steps between events.
class LayoutPause {
public:
    explicit LayoutPause(QTextDocument& doc);
    ~LayoutPause();
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    QTextDocument& doc_;
    QSizeF page_;
};

// The document as the RTF writer takes it. Lines broken inside a paragraph become
// paragraphs of their own; text without a colour of its own is red.
RtfWriter::Document EditorDocumentToRtf(const QTextDocument& doc);
// Adds a fragment's text to the last paragraph of out in one format; each line break
// in it starts another paragraph laid out like that one.
void AddFragmentText(RtfWriter::Document& out, const QString& text, const RtfWriter::Format& format);

// Height in pixels a document loaded into an editor may reach. The widget's layout all
// but stops on documents about twice as tall (2^23 pixels: a few hundred thousand lines,
// or a few thousand of very large characters).
constexpr double EditorHeightLimit = double(1 << 22);

// Replaces the document's content with a model read by CRtfReader. Sizes come back
// as the \fs that gives the same pixel size again, the reader's tab run as a tab.
// False when the paragraphs stopped at EditorHeightLimit (those before it are loaded).
bool LoadEditorDocument(QTextDocument& doc, const CRtfDoc& model);
// Replaces the document's content with the writer's form of a text.
bool LoadEditorDocument(QTextDocument& doc, const RtfWriter::Document& text);
// How much of a plain text (lines ended by '\n') in characters of that many pixels
// stays within EditorHeightLimit when lines wrap at wrap pixels (none when 0): all of
// it, or the lines before the one that would pass it.
qsizetype TextWithinEditorHeight(const QString& text, double pixels, double wrap);
// A model read by CRtfReader in the writer's terms (the inverse of what the reader
// makes of the writer's file, up to sizes that read as the same pixels).
RtfWriter::Document RtfFromModel(const CRtfDoc& model);

// The character format of a face, a height in twentieths of a point, a colour and
// the three styles. The face's installed stand-in follows it as a second family, so
// the editor shows it crisply while the file keeps the face's own name.
QTextCharFormat EditorCharFormat(const RtfWriter::Format& format);
// What the format is, in the writer's terms.
RtfWriter::Format FormatOfChar(const QTextCharFormat& format, const QTextDocument& doc);

} // namespace korva
