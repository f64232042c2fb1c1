#include "content/sensor/sensorcrol.h"

#include <algorithm>

#include "content/text/textareasupport.h"
#include "platform/intmath.h"

namespace korva {

void CSensorCrol::Draw()
{
    // Only an area of a view counts in totals.
    if (!HostOf(*this))
        return;
    DataSize = SaturateToInt32(BlockBytes + std::max<std::int64_t>(Number, 0));
    ReportSizeChange(*this);
}

} // namespace korva
