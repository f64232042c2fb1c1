/*
 * Builds the program's limit and memory messages from added slots of the UI text table. It also
 * shapes lists of names for message boxes: joined with the shown language's mark, cut to a first
 * part ending in "…" when long (the whole list kept for the detail), and with the full stop after
 * such a cut list dropped. ShownLanguage 2 is taken as the one non-Chinese language; any other
 * index joins and punctuates the Chinese way.
 */
#include "texts/costtexts.h"

#include "platform/costbudget.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

QString ProjectTooLargeMessage(const QString& what)
{
    // Shifting by 20 gives whole megabytes, rounded down. An empty what falls back to the
    // TheProject text.
    return UiTexts().Format(msg::ProjectTooLarge, {what.isEmpty() ? UiTexts().Text(msg::TheProject) : what,
                                                   qint64(CostBudget::ProjectBytes >> 20)});
}

QString EditNoMemoryMessage(const QString& what)
{
    return UiTexts().Format(msg::EditNoMemory, {what.isEmpty() ? UiTexts().Text(msg::TheProject) : what});
}

QString BringBackNoMemoryMessage(const QString& what)
{
    return UiTexts().Format(msg::BringBackNoMemory, {what});
}

QString DrawNoMemoryMessage(const QString& what)
{
    return UiTexts().Format(msg::DrawNoMemory, {what});
}

QString LeftOutCompileMessage(const QString& what)
{
    return UiTexts().Format(msg::AreaLeftOut, {what, qint64(CostBudget::ProjectBytes >> 20)});
}

QString JoinedNames(const QStringList& names)
{
    // Chinese lists take the enumeration comma.
    const bool chinese = UiTexts().ShownLanguage() != 2;
    return names.join(chinese ? QStringLiteral("、") : QStringLiteral(", "));
}

MessageNames NamesForMessage(const QStringList& names)
{
    // About three lines of a message box.
    constexpr int kMostInText = 120;
    const QString all = JoinedNames(names);
    if (all.size() <= kMostInText)
        return {all, QString()};
    // The first name is always taken, even one longer than 120, so the text never holds "…" alone.
    // With 50-character names joined by "、", two give 101 characters and a third would give 152,
    // so the text keeps two names and "…".
    QStringList first;
    for (const QString& name : names) {
        if (!first.isEmpty() && JoinedNames(first + QStringList{name}).size() > kMostInText)
            break;
        first << name;
    }
    return {JoinedNames(first) + QStringLiteral("…"), names.join(QLatin1Char('\n'))};
}

MessageNames LinesForMessage(const QStringList& lines)
{
    constexpr qsizetype kMostInText = 3;
    if (lines.size() <= kMostInText)
        return {lines.join(QLatin1Char('\n')), QString()};
    // For example, five lines give a text of the first three plus a line "…", and a detail of all
    // five.
    return {lines.first(kMostInText).join(QLatin1Char('\n')) + QStringLiteral("\n…"), lines.join(QLatin1Char('\n'))};
}

QString NamedLine(const QString& name, const QString& text)
{
    const bool chinese = UiTexts().ShownLanguage() != 2;
    return name + (chinese ? QStringLiteral("：") : QStringLiteral(": ")) + text;
}

QString EndingOnNames(const QString& text, const MessageNames& names)
{
    // Only a cut list ends on "…". The replace drops a "." or "。" right after every place the cut
    // list stands in the text.
    if (!names.inText.endsWith(QChar(0x2026)))
        return text;
    QString out = text;
    for (const QChar stop : {QChar(u'.'), QChar(0x3002)})
        out.replace(names.inText + stop, names.inText);
    return out;
}

} // namespace korva
