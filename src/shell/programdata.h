#pragma once

#include <QString>

namespace korva {

// A data file of the program (config/images/..., config/Help.chm, gif/tel.gif): taken
// relative to the current folder, and from beside the program when the current
// folder lacks it.
QString ProgramDataPath(const QString& relative);

} // namespace korva
