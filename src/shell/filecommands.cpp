// File menu: New, Open, Save, Save As, Exit, and the recent-file list.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include "canvas/korvaview.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "texts/builtintexts.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

const QStringList& ProjectFilters()
{
    static const QStringList filters = {QStringLiteral("Data Files (*.ZQ)"), QStringLiteral("All Files (*)")};
    return filters;
}

// Every ".ZQ" goes, then one is appended (case-sensitive, as the names are kept).
QString WithProjectExtension(QString path)
{
    path.remove(QStringLiteral(".ZQ"));
    return path + QStringLiteral(".ZQ");
}

constexpr int kRecentFiles = 4;

} // namespace

QString CKORVAView::EnsureProjectFolder()
{
    const QString folder = (documentsFolder_.isEmpty() ? QDir::homePath() : documentsFolder_) + QStringLiteral("/KORVA");
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return folder;
}

QString CKORVAView::NextFreeProjectName(const QString& folder)
{
    for (int n = 1;; ++n) {
        const QString name = folder + QStringLiteral("/KORVA%1.ZQ").arg(n);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// The save question before the project is dropped; false when the user cancels.
bool CKORVAView::AskToSaveProject()
{
    if (!dialogs_)
        return true;
    const int answer = dialogs_->MessageBox(UiTexts().Text(532), UiTexts().Text(574), MB_YESNOCANCEL, MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        OnFileSave();
    return true;
}

void CKORVAView::OnFileNew()
{
    if (!HasContent())
        return;
    if (!AskToSaveProject())
        return;
    ResetProject();
    OnInitialUpdate();
}

void CKORVAView::OnFileOpen()
{
    if (!dialogs_)
        return;
    FileRequest request;
    request.fileName = QStringLiteral("KORVA1.ZQ");
    request.folder = (documentsFolder_.isEmpty() ? QDir::homePath() : documentsFolder_) + QStringLiteral("/KORVA");
    request.filters = ProjectFilters();
    const auto chosen = dialogs_->OpenFile(request);
    if (!chosen)
        return;
    // The save question comes first; cancelling it cancels the open as well, so the
    // user's project is never dropped without an answer.
    if (HasContent() && !AskToSaveProject())
        return;
    OpenProjectFrom(*chosen);
}

bool CKORVAView::OpenProjectFrom(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(ArchiveException::OpenFailedMessage(path));
        return false;
    }
    const QString previousPath = ProjectPath;
    ProjectPath = path;
    bool loaded = false;
    {
        Archive ar(&file, Archive::Mode::Load, QFileInfo(path).fileName());
        loaded = LoadProject(ar);
    }
    if (!loaded) {
        ProjectPath = previousPath;
        return false;
    }
    PlayFileText = path;
    AddRecentFile(path);
    return true;
}

bool CKORVAView::SaveProjectTo(const QString& path)
{
    // Written beside the old file and put in its place only when whole. The file
    // stores the project as unmodified, as it then equals its file.
    QSaveFile file(path);
    const bool wasModified = Modified;
    Modified = false;
    try {
        if (!file.open(QIODevice::WriteOnly))
            throw ArchiveException(ArchiveException::Cause::WriteFailed, ArchiveException::OpenFailedMessage(path));
        Archive ar(&file, Archive::Mode::Store, QFileInfo(path).fileName());
        StoreProject(ar);
        ar.Close();
        if (!file.commit())
            throw ArchiveException(ArchiveException::Cause::WriteFailed, ArchiveException::WriteFailedMessage(path));
    } catch (const ArchiveException& e) {
        file.cancelWriting();
        Modified = wasModified;
        ShowError(e.message());
        return false;
    }
    if (dialogs_)
        dialogs_->MessageBox(UiTexts().Text(534), UiTexts().Text(576), MB_OK);
    return true;
}

void CKORVAView::OnFileSave()
{
    if (!ProjectPath.isEmpty()) {
        if (!Modified)
            return;
        const int answer = dialogs_ ? dialogs_->MessageBox(UiTexts().Text(533), UiTexts().Text(575), MB_YESNO, MB_ICONQUESTION)
                                    : IDYES;
        if (answer == IDYES) {
            EnsureProjectFolder();
            SaveProjectTo(ProjectPath);
        } else {
            OnFileSaveAs();
        }
        return;
    }
    const QString folder = EnsureProjectFolder();
    if (!dialogs_)
        return;
    FileRequest request;
    request.title = UiTexts().Text(495);
    request.folder = folder;
    request.fileName = QFileInfo(NextFreeProjectName(folder)).fileName();
    request.filters = ProjectFilters();
    const auto chosen = dialogs_->SaveFile(request);
    if (!chosen)
        return;
    const QString path = WithProjectExtension(*chosen);
    EnsureProjectFolder();
    if (SaveProjectTo(path)) {
        PlayFileText = *chosen;
        ProjectPath = path;
    }
}

void CKORVAView::OnFileSaveAs()
{
    const QString folder = EnsureProjectFolder();
    if (!dialogs_)
        return;
    FileRequest request;
    request.folder = folder;
    request.fileName = QFileInfo(NextFreeProjectName(folder)).fileName();
    request.filters = ProjectFilters();
    const auto chosen = dialogs_->SaveFile(request);
    if (!chosen)
        return;
    const QString path = WithProjectExtension(*chosen);
    if (SaveProjectTo(path))
        ProjectPath = path;
}

void CKORVAView::OnAppExit()
{
    sendMessage(this, UM_CLOSEAPP, 0, 0);
}

// The key is the built-in text of slot 5, as the application takes it before any
// language file is read, so the list stays put when the language changes.
QStringList CKORVAView::RecentFiles() const
{
    QSettings settings(QStringLiteral("KORVA"), BuiltinTextOf(5));
    QStringList files = settings.value(QStringLiteral("Recent File List")).toStringList();
    while (files.size() > kRecentFiles)
        files.removeLast();
    return files;
}

void CKORVAView::AddRecentFile(const QString& path)
{
    QSettings settings(QStringLiteral("KORVA"), BuiltinTextOf(5));
    QStringList files = settings.value(QStringLiteral("Recent File List")).toStringList();
    const QString full = QFileInfo(path).absoluteFilePath();
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kRecentFiles)
        files.removeLast();
    settings.setValue(QStringLiteral("Recent File List"), files);
}

} // namespace korva
