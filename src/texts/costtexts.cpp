#include "texts/costtexts.h"

#include "platform/costbudget.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

QString ProjectTooLargeMessage(const QString& what)
{
    return UiTexts().Format(msg::ProjectTooLarge, {what.isEmpty() ? UiTexts().Text(msg::TheProject) : what,
                                                   qint64(CostBudget::ProjectBytes >> 20)});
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
    QStringList first;
    for (const QString& name : names) {
        if (!first.isEmpty() && JoinedNames(first + QStringList{name}).size() > kMostInText)
            break;
        first << name;
    }
    return {JoinedNames(first) + QStringLiteral("…"), names.join(QLatin1Char('\n'))};
}

} // namespace korva
