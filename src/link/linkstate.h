#pragma once

#include <QString>

namespace korva {

class ProjectModel;

// The view's link state: which serial or wireless card command holds the view's
// serial port. It is the only guard of the card link.
namespace LinkStates {
inline const QString Idle = QStringLiteral("NULL");
inline const QString Data = QStringLiteral("Data");
inline const QString DateTime = QStringLiteral("DateTime");
inline const QString Light = QStringLiteral("Light");
} // namespace LinkStates

// The text slots of the two busy messages a command shows when it is refused.
struct BusyTextSlots {
    int dateTime;
    int data;
};
constexpr BusyTextSlots DataCommandBusySlots{526, 527};  // data and wireless transfers
constexpr BusyTextSlots ClockCommandBusySlots{537, 538}; // clock and brightness sets

// The link state rule: when idle, takes the state for `value` and answers true;
// otherwise refuses (a message for "DateTime" and "Data", none for "Light") and
// changes nothing.
bool TakeLinkState(ProjectModel& view, const QString& value, BusyTextSlots busySlots);
void ReleaseLinkState(ProjectModel& view);

} // namespace korva
