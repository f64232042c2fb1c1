#pragma once

#include "content/text/captioncrol.h"
#include "content/text/ui/panecommon.h"

class QLineEdit;

namespace korva {

class PaneEffectBlock;

// The property pane of the single-line caption: the common text pane with the
// effect block and the character spacing. It talks to the view with UM_CAPTIONPRO.
class CCaptionPro : public CTextPane {
    Q_OBJECT
public:
    explicit CCaptionPro(const QString& programFolder = QString(), QWidget* parent = nullptr);

    CCaptionCrol& WorkingCopy() { return static_cast<CCaptionCrol&>(Copy()); }
    PaneEffectBlock* EffectBlock() const { return effects_; }
    void ApplyLedType(int ledType) override;

protected:
    void ApplyKindTexts() override;
    void LoadKind(const CControlWindow& area) override;

private:
    void OnSpacing();

    PaneEffectBlock* effects_ = nullptr;
    QLineEdit* spacing_ = nullptr;
};

} // namespace korva
