#pragma once

#include "content/sensor/ui/sensorpane.h"

namespace korva {

// The humidity pane: a placeholder whose fields stay empty.
class CHumiditypro : public CSensorPane {
    Q_OBJECT
public:
    explicit CHumiditypro(QWidget* parent = nullptr);
};

} // namespace korva
