#pragma once

#include "content/clock/ciphertimecrol.h"
#include "content/clock/ui/clockpane.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;

namespace korva {

class CColorSelectComboBox;

// The property pane of the countdown: the fixed text with its font and colour, the
// target date and time, the display style, the countdown's colour and size, and the
// border block. It talks to the view with UM_CIPHERTIMEPRO (codes 2325-2347).
class CCiphertimepro : public CClockPane {
    Q_OBJECT
public:
    explicit CCiphertimepro(const QString& programFolder = QString(), QWidget* parent = nullptr);

    CCipherTimeCrol& WorkingCopy() { return static_cast<CCipherTimeCrol&>(Copy()); }

    // Loads a text file into the fixed text as the open button does, without the dialog.
    bool LoadTextFile(const QString& path);

    // The first and last moments the target control offers.
    static QDateTime EarliestTarget();
    static QDateTime LatestTarget();

protected:
    void ApplyKindTexts() override;
    void LoadKind(const CControlWindow& area) override;

private:
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    CColorSelectComboBox* fixedColour_ = nullptr;
    QLineEdit* text_ = nullptr;
    QDateTimeEdit* target_ = nullptr;
    QComboBox* style_ = nullptr;
    CColorSelectComboBox* digitColour_ = nullptr;
    QComboBox* digitSize_ = nullptr;
};

} // namespace korva
