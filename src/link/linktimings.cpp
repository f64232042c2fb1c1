#include "link/linktimings.h"

#include <thread>

namespace korva {

void LinkSleep(std::chrono::microseconds time)
{
    if (time.count() > 0)
        std::this_thread::sleep_for(time);
}

} // namespace korva
