#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace korva {

// The card link's two choosers, run modally: the port chooser CCOM and the drive
// chooser CUSB. The UI gives the real dialogs; tests give answers.
class LinkChoosers {
public:
    virtual ~LinkChoosers() = default;
    // OK with the selected port name ("" when none was selected), nothing on Cancel.
    virtual std::optional<QString> ChoosePort(const QStringList& ports) = 0;
    // OK with the selected drive ("NULL" when none was selected), nothing on Cancel.
    // Asked only when two or more drives are there.
    virtual std::optional<QString> ChooseDrive(const QStringList& drives) = 0;
};

} // namespace korva
