#pragma once

// Long work in a test shows in the given window at once, and the waits are put back
// as the program has them when the scope ends.

#include "shell/openprogress.h"

namespace korva::test {

struct BusyScope {
    explicit BusyScope(OpenProgress* progress)
    {
        SetQuietWaitMs(0);
        SetBusyProgress(progress);
    }
    ~BusyScope()
    {
        SetBusyProgress(nullptr);
        SetQuietWaitMs(kQuietWaitMs);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

} // namespace korva::test
