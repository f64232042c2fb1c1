// The animation kind.
#include <QDir>

#include "platform/costbudget.h"
#include "content/cardcontent.h"
#include "content/areakind.h"
#include "content/picture/flashcrol.h"
#include "content/picture/flashpanechanges.h"
#include "platform/commandids.h"
#include "shell/areahost.h"
#include "shell/programdata.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// A path inside the program's folder: relative, and never climbing out of it.
bool InsideProgramFolder(const QString& relative)
{
    if (relative.isEmpty() || !QDir::isRelativePath(relative) || relative.startsWith(QLatin1Char('/')))
        return false;
    const QString clean = QDir::cleanPath(relative);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

// The add command's file: the slot's relative path (a language file may change it),
// beside the program. A path that leaves the program's folder is not taken: the
// built-in one stands instead.
QString AddFilePath(const CControlWindow& area)
{
    QString relative = UiTexts().Text(CFlashCrol::AddFileSlot);
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!InsideProgramFolder(relative)) {
        relative = UiTextTable().Text(CFlashCrol::AddFileSlot);
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    const AreaHost* host = HostOf(area);
    if (host && !host->ProgramFolder().isEmpty())
        return QDir(host->ProgramFolder()).filePath(relative);
    return ProgramDataPath(relative);
}

// The command's record comes from the shipped file; a missing or damaged one leaves
// the area without frames and says nothing (only a chosen file is reported on). Its
// frames follow once the area is taken.
void AddFlashContent(CControlWindow& area)
{
    auto& flash = static_cast<CFlashCrol&>(area);
    flash.FileName = AddFilePath(area);
    flash.ReadGifFile();
    flash.TakeNote();
}

bool CompileFlashCard(CControlWindow& area, CardContent& out, Pacer* pacer, QString* error)
{
    return CFlashCrol::CompileCard(area, out, pacer, error);
}

} // namespace

extern const AreaKind FlashKind;
const AreaKind FlashKind = {
    .slot = KindFlash,
    .word = "Flash,",
    .flags = AreaKind::AddSizeNotice | AreaKind::ResizeZones | AreaKind::RebuildAfterBorders,
    .create = &CreateArea<CFlashCrol>,
    .clone = &CloneArea<CFlashCrol>,
    .assign = &AssignArea<CFlashCrol>,
    .serialize = &SerializeArea<CFlashCrol>,
    .paneMessage = UM_FLASHPRO,
    .paneNameCode = 2525,
    .paneBorderCode = 2533,
    .paneChange = &FlashPaneChange,
    .paneSteps = &FlashPaneSteps,
    .prepare = &FlashPrepare,
    .addCommand = ID_ADD_FLASH,
    .addMenuText = 988,
    .addPrompt = 1026,
    .addNameSlot = CFlashCrol::NameSlot,
    .addWidth = 64,
    .addHeight = 32,
    .addContent = &AddFlashContent,
    .cardSection = CardSection::Paged,
    .cardOrder = 5,
    .cardPaging = CardPaging::Frames,
    .compileCard = &CompileFlashCard,
    .cost = &CostOfArea<CFlashCrol>,
};

} // namespace korva
