#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// "<what> is too large: the project would need more than N MB in all."
QString ProjectTooLargeMessage(const QString& what);
// An area left out of the open cannot be sent until it is made smaller.
QString LeftOutCompileMessage(const QString& what);
// Names in a list, joined as the language shown joins them ("a、b" in Chinese).
QString JoinedNames(const QStringList& names);

} // namespace korva
