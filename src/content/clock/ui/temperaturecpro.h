#pragma once

#include "content/clock/ui/clockpane.h"
#include "content/clock/zqcrol.h"

class QComboBox;
class QLineEdit;

namespace korva {

class CColorSelectComboBox;

// The property pane of the temperature kind: the label with its font and colour, the
// reading's format, colour and size, and the border block. It talks to the view with
// UM_TEMPERATUREPRO (codes 2925-2946).
class CTemperaturecpro : public CClockPane {
    Q_OBJECT
public:
    explicit CTemperaturecpro(const QString& programFolder = QString(), QWidget* parent = nullptr);

    CZqCrol& WorkingCopy() { return static_cast<CZqCrol&>(Copy()); }

protected:
    void ApplyKindTexts() override;
    void LoadKind(const CControlWindow& area) override;

private:
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    CColorSelectComboBox* textColour_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* format_ = nullptr;
    CColorSelectComboBox* digitColour_ = nullptr;
    QComboBox* digitSize_ = nullptr;
};

} // namespace korva
