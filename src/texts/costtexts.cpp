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

} // namespace korva
