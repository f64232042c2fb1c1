#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace korva {

class LinkChoosers;

// The card data file's name on a U-disk and beside the program.
inline const QString CardDataFileName = QStringLiteral("KORVAD.BIN");

// The drive choice: exactly one removable drive is taken without asking; none
// gives "NULL"; with more the chooser asks. Nothing when the chooser is cancelled
// (or there is none to ask).
std::optional<QString> ChooseUDisk(const QStringList& drives, LinkChoosers* choosers);

// Where the card data file goes on a chosen drive.
QString UDiskCardFilePath(const QString& drive);

} // namespace korva
