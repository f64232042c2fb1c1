#pragma once

#include <array>

#include "shell/ui/panewindow.h"

class QLabel;

namespace korva {

// The pane of a sensor placeholder kind (humidity, noise): labelled fields that
// stay empty and the border block, connected to nothing. The frame's pane message
// and every edit are taken and ignored.
class CSensorPane : public PaneWindow {
    Q_OBJECT
public:
    // Label ids in the order of their text slots.
    static constexpr std::array<int, 10> LabelIds = {1182, 1183, 1184, 1204, 1186, 1187, 1188, 1205, 1191, 1232};

    // firstSlot: the slot of the first label ("属性"); the others follow it.
    // extraListId: the kind's own third list (1067 humidity, 1070 noise).
    CSensorPane(int paneMessage, int firstSlot, int extraListId, bool underlineButton, QWidget* parent = nullptr);

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QLabel* Label(int id) const;
    QWidget* Control(int id) const;

private:
    void ApplyTexts();

    int paneMessage_;
    int firstSlot_;
};

} // namespace korva
