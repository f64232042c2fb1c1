#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "platform/dialogs.h"
#include "shell/records.h"
#include "texts/uitexttable.h"

namespace korva {

void CKORVAView::OnInitialUpdate()
{
    PaintBatch batch(*this);
    sendMessage(MainFrame, UM_SETNOTIFYWND, NOTIFY_FROM_VIEW, toLParam(static_cast<MessageTarget*>(this)));
    sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROJECT, toLParam(&LedParameters));
    ReadWriteLedConfig("r");
    ReadWriteNetConfig("r");
    LoadSettingsLanguage();
    OnAddProgram();
    if (CLEDView* current = ProgramArray.At(ProgramArray.SelectedIndex)) {
        CaretX = current->Origin.x();
        CaretY = current->Origin.y();
        ShowCaret();
    }
    SendProjectSizeLabel();
}

// The language named in the settings file over the start-up language, as a start
// shows it: after New the texts of a project open before (its own language) are
// gone, and the new project, which stores the language shown, stores this one. A
// file that cannot be read leaves the start-up language, and the frame still
// follows the index its name gives.
void CKORVAView::LoadSettingsLanguage()
{
    RestoreShownLanguage(LanguagePath);
}

void CKORVAView::OnAddProgram()
{
    if (ProgramArray.HighestIndex >= MaxPrograms - 1) {
        if (dialogs_)
            dialogs_->MessageBox(UiTexts().Text(519), QStringLiteral("KORVA"), MB_OK);
        return;
    }
    if (!CheckKeyLeft(KindProgram))
        return;
    PaintBatch batch(*this);
    const QString key = NewKey(KindProgram);
    auto program = std::make_unique<CLEDView>(this);
    program->Name = UiTexts().Format(473, {ProgramArray.HighestIndex});
    program->Key = key;
    program->ViewWindow = this;
    program->ShowGrid = GridOn;
    program->PlayMode = NewProgramPlayMode;
    SelectedProgramKey = program->Key;
    CurrentProgramKey = program->Key;
    CLEDView* added = program.get();
    ProgramArray.Array.push_back(std::move(program));
    ProgramArray.SelectedIndex = ProgramArray.HighestIndex;
    Modified = true;
    // Drawn at once, with its key and grid in place.
    Draw(*added);
    CaretX = added->Origin.x();
    CaretY = added->Origin.y();
    ShowCaret();

    TREEITEM item;
    item.Image = 1;
    item.Level = QStringLiteral("two");
    item.Key = added->Key;
    item.Program = added;
    sendMessage(MainFrame, UM_TREECOMMAND, 0, toLParam(&item));
    sendMessage(MainFrame, UM_SELECTITEM, SELECT_PROGRAM, toLParam(added));
}

} // namespace korva
