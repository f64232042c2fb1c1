#pragma once

namespace korva {

// Qt's own texts (standard buttons, message boxes, file dialogs) in the program's
// language: index 0 Simplified Chinese, 1 Traditional Chinese, any other index Qt's
// English. Read from the system's Qt translations; where they are missing Qt's
// English stays. Call on the UI thread with an application object in place.
void ApplyQtTranslations(int languageIndex);

} // namespace korva
