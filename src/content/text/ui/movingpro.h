#pragma once

#include "content/text/movingcrol.h"
#include "content/text/ui/panecommon.h"

class QComboBox;
class QLineEdit;

namespace korva {

class PaneEffectBlock;

// The property pane of multi-line text: the common text pane with the effect block,
// character and line spacing and the two alignments. It talks to the view with
// UM_MOVINGPRO; its stay time goes with the one-colour border picture's code.
class CMovingPro : public CTextPane {
    Q_OBJECT
public:
    explicit CMovingPro(const QString& programFolder = QString(), QWidget* parent = nullptr);

    CMovingCrol& WorkingCopy() { return static_cast<CMovingCrol&>(Copy()); }
    PaneEffectBlock* EffectBlock() const { return effects_; }
    void ApplyLedType(int ledType) override;

protected:
    void ApplyKindTexts() override;
    void LoadKind(const CControlWindow& area) override;

private:
    void OnSpacing();
    void OnLineSpacing();
    void OnHorizontal();
    void OnVertical();

    PaneEffectBlock* effects_ = nullptr;
    QLineEdit* spacing_ = nullptr;
    QLineEdit* lineSpacing_ = nullptr;
    QComboBox* horizontal_ = nullptr;
    QComboBox* vertical_ = nullptr;
};

} // namespace korva
