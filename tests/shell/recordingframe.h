#pragma once

#include <vector>

#include <QString>

#include "platform/messages.h"
#include "shell/records.h"

// Stands in for the main frame: keeps every message the view sends, with a copy of
// the tree record where there is one.
struct RecordingFrame : korva::MessageTarget {
    struct Sent {
        korva::UINT message;
        korva::WPARAM wParam;
        korva::LPARAM lParam;
        korva::TREEITEM item;
    };
    std::vector<Sent> sent;

    korva::LRESULT windowProc(korva::UINT message, korva::WPARAM wParam, korva::LPARAM lParam) override
    {
        Sent s{message, wParam, lParam, {}};
        if (message == korva::UM_TREECOMMAND || message == korva::UM_SIZELABEL)
            s.item = *korva::fromLParam<korva::TREEITEM>(lParam);
        sent.push_back(s);
        return 0;
    }
    int Count(korva::UINT message) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.message == message;
        return n;
    }
};
