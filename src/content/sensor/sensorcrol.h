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
    void Serialize(Archive& ar) { CControlWindow::Serialize(ar); }

    QString Text;          // never changed, not saved
    std::int32_t Number = 0;
};

class CHumidityCrol : public CSensorCrol {};

class CNoiseCrol : public CSensorCrol {};

} // namespace korva
