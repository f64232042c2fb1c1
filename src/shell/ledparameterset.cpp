/*
 * Writes or reads the screen record's seven int32 fields through one archive, in one order shared
 * by both directions.
 */
#include "shell/ledparameterset.h"

#include "platform/archive.h"

namespace korva {

void CLedParameterSet::Serialize(Archive& ar)
{
    std::int32_t* fields[] = {&LedType, &LedHeight, &LedWidth, &Color, &Reserved1, &Reserved2, &ScanFrequency};
    if (ar.IsStoring()) {
        for (auto* f : fields)
            ar << *f;
    } else {
        for (auto* f : fields)
            ar >> *f;
    }
}

} // namespace korva
