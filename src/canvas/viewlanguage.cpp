#include <QCoreApplication>
#include <QDir>

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "platform/commandids.h"
#include "platform/dialogs.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

using ViewCommand = void (CKORVAView::*)();

struct CommandEntry {
    int id;
    ViewCommand handler;
};

// The commands the view handles itself, by menu command id.
constexpr CommandEntry kViewCommands[] = {
    {ID_FILE_NEW, &CKORVAView::OnFileNew},
    {ID_FILE_OPEN, &CKORVAView::OnFileOpen},
    {ID_FILE_SAVE, &CKORVAView::OnFileSave},
    {ID_FILE_SAVE_AS, &CKORVAView::OnFileSaveAs},
    {ID_APP_EXIT, &CKORVAView::OnAppExit},
    {ID_ADD_PROGRAM, &CKORVAView::OnAddProgram},
    {ID_LANGUAGE, &CKORVAView::OnLanguage},
};

const CommandEntry* FindCommand(int id)
{
    for (const CommandEntry& entry : kViewCommands)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

} // namespace

int CKORVAView::OnCreate()
{
    CaretBitmap = Bitmap(2, 15, RGBColor(255, 255, 255));
    StartPreviewThreads();
    return 0;
}

void CKORVAView::OnSetFocus()
{
    CaretShown = true;
    CaretShownAt = QPoint(SaturatedSum(CaretX, -static_cast<long long>(ScrollX)),
                          SaturatedSum(CaretY, -static_cast<long long>(ScrollY)));
    if (Canvas)
        Canvas->Invalidate();
}

void CKORVAView::OnKillFocus()
{
    CaretShown = false;
    if (Canvas)
        Canvas->Invalidate();
}

bool CKORVAView::HandlesCommand(int commandId) const
{
    if (FindCommand(commandId) || HandlesEditCommand(commandId) || HandlesPreviewCommand(commandId))
        return true;
    for (const LANGUAGE& entry : UiTexts().Languages())
        if (entry.commandId == commandId)
            return true;
    return false;
}

void CKORVAView::OnLanguage()
{
    const QString folder = ProgramFolder().isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder();
    const QStringList files =
        QDir(folder + QStringLiteral("/config/language")).entryList({QStringLiteral("*.inf")}, QDir::Files, QDir::Name);

    // Each showing lists the files anew, so a pick handles exactly the item chosen in
    // the popup that was shown.
    UiTexts().ClearLanguages();
    std::vector<std::pair<int, QString>> items;
    int id = LanguageCommandBase;
    for (const QString& file : files) {
        QString text = file;
        text.remove(QStringLiteral(".inf"));
        items.emplace_back(id, text);
        UiTexts().AppendLanguage({id, QStringLiteral("config\\language\\") + file});
        ++id;
    }
    if (!Canvas)
        return;
    const int chosen = Canvas->TrackPopupMenu(items, QPoint(-20, 10));
    if (chosen != 0)
        OnCmdMsg(chosen);
}

void CKORVAView::RelabelMainMenu()
{
    if (Canvas)
        Canvas->RelabelMainMenu();
}

bool CKORVAView::OnCmdMsg(int commandId)
{
    if (commandId >= LanguageCommandBase) {
        const QString folder = ProgramFolder().isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder();
        for (const LANGUAGE& entry : UiTexts().Languages()) {
            if (entry.commandId != commandId)
                continue;
            // Only a file inside config/language is ever read.
            const QString file = ResolveLanguagePath(entry.path);
            if (file.isEmpty() || !UiTexts().LoadLanguageFile(file)) {
                if (dialogs_)
                    dialogs_->MessageBox(UiTexts().Text(579), QStringLiteral("KORVA"), MB_OK);
                return false;
            }
            // The canvas is painted again as it was, the selected area framed.
            const QString framed = FramedAreaKey;
            sendMessage(MainFrame, UM_LANGUAGE, 0, LanguageIndexOf(folder + QLatin1Char('\\') + entry.path));
            // The tree relabels the project node in the new language: its size goes
            // with it again, and every label that carries a text of the language
            // (an area's left-out mark) is made again, on the canvas too.
            SendSizeLabels();
            FramedAreaKey = framed;
            RepaintKeepingFrame();
            // The project file names its language.
            if (LanguagePath != entry.path)
                Modified = true;
            LanguagePath = entry.path;
            ReadWriteLedConfig("w");
            RelabelMainMenu();
            if (Canvas)
                Canvas->Invalidate();
        }
    }
    if (const CommandEntry* entry = FindCommand(commandId)) {
        (this->*(entry->handler))();
        return true;
    }
    if (OnPreviewCommand(commandId))
        return true;
    return OnEditCommand(commandId);
}

} // namespace korva
