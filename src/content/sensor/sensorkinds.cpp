// Humidity and noise: placeholders that load from a project, show in the tree and
// are saved again, but draw, play and compile nothing; each keeps an empty clock
// block on the card.
#include "content/areakind.h"
#include "content/sensor/sensorcrol.h"

namespace korva {

extern const AreaKind HumidityKind;
const AreaKind HumidityKind = {
    .slot = KindHumidity,
    .word = "Humidity,",
    .create = &CreateArea<CHumidityCrol>,
    .serialize = &SerializeArea<CHumidityCrol>,
    .paneMessage = UM_HUMIDITYPRO,
    .cardSection = CardSection::Placeholder,
    .cardOrder = 7,
    .stopsSequentialPlay = true,
};

extern const AreaKind NoiseKind;
const AreaKind NoiseKind = {
    .slot = KindNoise,
    .word = "Noise,",
    .create = &CreateArea<CNoiseCrol>,
    .serialize = &SerializeArea<CNoiseCrol>,
    .paneMessage = UM_NOISEPRO,
    .cardSection = CardSection::Placeholder,
    .cardOrder = 8,
    .stopsSequentialPlay = true,
};

} // namespace korva
