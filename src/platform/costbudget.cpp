#include "platform/costbudget.h"

namespace korva {

QString ProjectTooLargeMessage(const QString& what)
{
    return QStringLiteral("%1 is too large: the project would need more than %2 MB in all.")
        .arg(what)
        .arg(CostBudget::ProjectBytes >> 20);
}

QString LeftOutCompileMessage(const QString& what)
{
    return QStringLiteral("%1 was left out when the project was opened (the project would need more than %2 MB in "
                          "all): make it smaller or delete it before the card data is made.")
        .arg(what)
        .arg(CostBudget::ProjectBytes >> 20);
}

} // namespace korva
