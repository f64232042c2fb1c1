#pragma once

#include <cstdint>

#include <QString>

namespace korva {

class Archive;

enum LedTypeValue : std::int32_t { PosterLed = 1, BarLed = 2 };
enum ColorMode : std::int32_t { OneColor = 1, TwoColor = 2 };

// The screen a project is made for. The numeric part travels in the project file;
// the scan and wiring texts live only in the settings file. The dialog that edits
// it works on a copy of this record.
class CLedParameterSet {
public:
    std::int32_t LedType = PosterLed;
    std::int32_t LedHeight = 240;
    std::int32_t LedWidth = 480;
    std::int32_t Color = OneColor;
    std::int32_t Reserved1 = 0;
    std::int32_t Reserved2 = 1;
    std::int32_t ScanFrequency = 0;
    QString ScanText;
    QString WiringText;

    // Seven int32 in file order; loading takes the values as they stand.
    void Serialize(Archive& ar);

    friend bool operator==(const CLedParameterSet&, const CLedParameterSet&) = default;
};

} // namespace korva
