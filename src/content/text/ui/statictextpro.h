#pragma once

#include "content/text/ui/panecommon.h"
#include "content/text/statictextcrol.h"

class QComboBox;

namespace korva {

// The property pane of static text: the common text pane with the two alignment
// lists (stored as their display texts) and no effect block; the character edits are
// hidden and a size choice sets the character width to 0. It talks to the view with
// UM_STATICTEXTPRO.
class CStaticTextpro : public CTextPane {
    Q_OBJECT
public:
    explicit CStaticTextpro(const QString& programFolder = QString(), QWidget* parent = nullptr);

    CStaticTextCrol& WorkingCopy() { return static_cast<CStaticTextCrol&>(Copy()); }

protected:
    void ApplyKindTexts() override;
    void LoadKind(const CControlWindow& area) override;

private:
    void OnHorizontal();
    void OnVertical();

    QComboBox* horizontal_ = nullptr;
    QComboBox* vertical_ = nullptr;
};

} // namespace korva
