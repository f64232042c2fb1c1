#pragma once

#include <cstdint>

#include <QString>

#include "shell/controlwindow.h"

namespace korva {

class Archive;

// Humidity and noise exist only as placeholders: they load from a project, show in
// the tree and are saved again, but draw, play and compile nothing.
class CSensorCrol : public CControlWindow {
public:
    // Bytes the card data file keeps for one, before its number: an empty clock block.
    static constexpr std::int64_t BlockBytes = 64;

    // Draws nothing: reports the size of its block in the card data file.
    void Draw() override;
    void Serialize(Archive& ar) { CControlWindow::Serialize(ar); }

    QString Text;          // never changed, not saved
    std::int32_t Number = 0;
};

class CHumidityCrol : public CSensorCrol {};

class CNoiseCrol : public CSensorCrol {};

} // namespace korva
