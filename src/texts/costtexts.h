#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// "<what> is too large: the project would need more than N MB in all."
QString ProjectTooLargeMessage(const QString& what);
// An edit of <what> that could not get memory, and an area left out that could not
// come back for it: each leaves the area as it was.
QString EditNoMemoryMessage(const QString& what);
QString BringBackNoMemoryMessage(const QString& what);
// A drawing of <what> that could not get memory.
QString DrawNoMemoryMessage(const QString& what);
// An area left out of the open cannot be sent until it is made smaller.
QString LeftOutCompileMessage(const QString& what);
// Names in a list, joined as the language shown joins them ("a、b" in Chinese).
QString JoinedNames(const QStringList& names);

// Names a message gives: all of them in its text when they are few; else the first
// ones and "…" in its text and all of them in its detail, one a line, so the
// message stays as short as the screen.
struct MessageNames {
    QString inText;
    QString detail;
};
MessageNames NamesForMessage(const QStringList& names);
// Whole sentences, one a line: all of them in the text when they are few; else the
// first ones and "…" in the text and all of them in the detail.
MessageNames LinesForMessage(const QStringList& lines);
// A message's text with its names: where the names end on "…", the sentence's full
// stop right after them goes, so the list ends on its one mark.
QString EndingOnNames(const QString& text, const MessageNames& names);
// A line of a message's detail that says what was found of one named thing
// ("name: text", with the colon of the language shown).
QString NamedLine(const QString& name, const QString& text);

} // namespace korva
