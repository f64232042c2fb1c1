/*
 * Noise pane: the sensor pane with an underline button.
 */
#include "content/sensor/ui/noisepro.h"

namespace korva {

CNoisepro::CNoisepro(QWidget* parent) : CSensorPane(UM_NOISEPRO, 761, 1070, true, parent) {}

} // namespace korva
