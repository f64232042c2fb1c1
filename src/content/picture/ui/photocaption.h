#pragma once

#include "content/picture/ui/photoeditordialog.h"

namespace korva {

// The caption editor: the rich text of one caption item.
class CPhotoCaption : public PhotoEditorDialog {
    Q_OBJECT
public:
    explicit CPhotoCaption(Dialogs* dialogs, QWidget* parent = nullptr);
};

} // namespace korva
