/*
 * Humidity pane: the sensor pane without an underline button.
 */
#include "content/sensor/ui/humiditypro.h"

namespace korva {

CHumiditypro::CHumiditypro(QWidget* parent) : CSensorPane(UM_HUMIDITYPRO, 689, 1067, false, parent) {}

} // namespace korva
