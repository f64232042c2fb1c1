#pragma once

#include "content/sensor/ui/sensorpane.h"

namespace korva {

// The noise pane: a placeholder whose fields stay empty.
class CNoisepro : public CSensorPane {
    Q_OBJECT
public:
    explicit CNoisepro(QWidget* parent = nullptr);
};

} // namespace korva
