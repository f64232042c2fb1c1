#pragma once

class QAbstractButton;
class QWidget;

namespace korva {

// A numeric edit with arrow buttons beside it: the Up and Down keys in the edit
// press its up and down buttons, so the keys step the value exactly as the buttons
// do. The keys reach the edit's own handling no more.
void StepWithArrowKeys(QWidget& edit, QAbstractButton& up, QAbstractButton& down);

} // namespace korva
