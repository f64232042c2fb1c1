// File menu: New, Open, Save, Save As, Exit, and the recent-file list.
#include <algorithm>
#include <new>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "canvas/korvaview.h"
#include "content/picture/photocrol.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "platform/quitsignals.h"
#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "platform/settingsstore.h"
#include "platform/stallwatch.h"
#include "shell/openprogress.h"
#include "texts/messageslots.h"
#include "texts/readfailure.h"
#include "texts/uitexttable.h"
#include "texts/writefailure.h"

namespace korva {

namespace {

const QStringList& ProjectFilters()
{
    static const QStringList filters = {QStringLiteral("Data Files (*.ZQ)"), QStringLiteral("All Files (*.*)")};
    return filters;
}

// What the save window starts from: the project folder, a name not yet taken there.
FileRequest ProjectSaveRequest(const QString& folder)
{
    FileRequest request;
    request.folder = folder;
    request.fileName = QFileInfo(CKORVAView::NextFreeProjectName(folder)).fileName();
    request.filters = ProjectFilters();
    return request;
}

// Every ".ZQ" of the file name goes, then one is appended (case-sensitive, as the
// names are kept). The folders of the path are the user's and stay as chosen.
QString WithProjectExtension(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString name = path.mid(slash + 1);
    name.remove(QStringLiteral(".ZQ"));
    return path.left(slash + 1) + name + QStringLiteral(".ZQ");
}

constexpr int kRecentFiles = 4;

} // namespace

QString CKORVAView::DocumentsFolder() const
{
    if (!documentsFolder_.isEmpty())
        return documentsFolder_;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QString CKORVAView::ProjectFolder() const
{
    return DocumentsFolder() + QStringLiteral("/KORVA");
}

QString CKORVAView::EnsureProjectFolder()
{
    const QString folder = ProjectFolder();
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
    return folder;
}

QString CKORVAView::WindowTitle() const
{
    if (ProjectPath.isEmpty())
        return QStringLiteral("KORVA");
    return QFileInfo(ProjectPath).fileName() + QStringLiteral(" - KORVA");
}

void CKORVAView::ShowWindowTitle()
{
    if (Canvas)
        Canvas->SetWindowTitle(WindowTitle());
}

// The ".ZQ" rule may have turned the chosen name into that of another file, which the
// file dialog never asked about: that file is replaced only when the user says so.
std::optional<QString> CKORVAView::ProjectPathFor(const QString& chosen)
{
    const QString path = WithProjectExtension(chosen);
    if (path == chosen || !QFileInfo::exists(path) || !dialogs_)
        return path;
    const int answer = dialogs_->MessageBox(UiTexts().Text(533), UiTexts().Text(575), MB_YESNO, MB_ICONQUESTION);
    if (answer != IDYES)
        return std::nullopt;
    return path;
}

QString CKORVAView::NextFreeProjectName(const QString& folder)
{
    for (int n = 1;; ++n) {
        const QString name = folder + QStringLiteral("/KORVA%1.ZQ").arg(n);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// The save question before the project is dropped, asked only while it holds what
// its file does not; false when the user cancels, or chose to save and the save did
// not happen.
bool CKORVAView::AskToSaveProject()
{
    if (!dialogs_ || !Modified)
        return true;
    const int answer = dialogs_->MessageBox(UiTexts().Text(532), UiTexts().Text(574), MB_YESNOCANCEL, MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES) {
        OnFileSave();
        return !Modified;
    }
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
    ShowWindowTitle();
}

void CKORVAView::OnFileOpen()
{
    if (!dialogs_)
        return;
    // From the key that ends the dialog to the open's first stage too.
    const StallLabel doing("file open");
    FileRequest request;
    request.fileName = QStringLiteral("KORVA1.ZQ");
    request.folder = ProjectFolder();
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
    // A pipe without a writer held the window for good in its open: refused at once.
    QFile file(path);
    if (!OpenRegularFileToRead(file)) {
        ShowError(OpenFailedText(path));
        return false;
    }
    const QString previousPath = ProjectPath;
    const QString previousPlayFile = PlayFileText;
    const auto putBack = [&] {
        ProjectPath = previousPath;
        PlayFileText = previousPlayFile;
        ShowWindowTitle();
    };
    ProjectPath = path;
    bool loaded = false;
    try {
        Archive ar(&file, Archive::Mode::Load, QFileInfo(path).fileName());
        // The last steps of the open: what fails here brings the old project back too.
        loaded = LoadProject(ar, [&] {
            PlayFileText = path;
            ShowWindowTitle();
            // The opened project is drawn whole, every page in place.
            RepaintCanvasNow();
            AddRecentFile(path);
        });
    } catch (...) {
        putBack();
        throw;
    }
    if (!loaded) {
        // A project the open could not bring back is gone with its file: none is
        // named, so no save writes the empty one over that file.
        if (OpenLostProject()) {
            ProjectPath.clear();
            PlayFileText.clear();
            ShowWindowTitle();
        } else {
            putBack();
        }
        return false;
    }
    return true;
}

bool CKORVAView::SaveProjectTo(const QString& path)
{
    const StallLabel doing([&] { return QStringLiteral("save %1").arg(QFileInfo(path).fileName()); });
    // A quit signal (log-out, shutdown) that comes meanwhile ends the program once the
    // file is whole, or once its failure has been told: the edits are never dropped
    // with a save the user asked for.
    std::optional<QuitWaits> quitWaits(std::in_place);
    // Written beside the old file and put in its place only when whole. The file
    // stores the project as unmodified, as it then equals its file.
    SafeSave file(path);
    const bool wasModified = Modified;
    Modified = false;
    // The file's old size, when there is one, is what the progress counts to.
    const qint64 expected = QFileInfo(path).size();
    bool committed = false;
    // Pictures stored as their areas hold them are told once the file is in place.
    const CPhotoCrol::PicturesSavedAsHeld savedAsHeld;
    try {
        if (!file.Open())
            throw ArchiveException(ArchiveException::Cause::WriteFailed, OpenFailedText(path));
        {
            // A large project takes a while to write: the window shows the save going
            // on, keeps painting, and can cancel it.
            BusyWork busy(UiTexts().Text(CPhotoCrol::SavingTextSlot));
            Archive ar(&file.Device(), Archive::Mode::Store, QFileInfo(path).fileName());
            ar.SetWriteOn([&] {
                const qint64 at = file.Device().pos();
                busy.Pulse(expected > 0 ? int(std::min<qint64>(99, at * 100 / expected)) : 0);
            });
            StoreProject(ar, path);
            ar.Close();
            // The new file is flushed to the disk before it takes the old one's place:
            // for a large file a wait on the disk, the window answering meanwhile.
            try {
                RunToEnd(QStringLiteral("save %1").arg(QFileInfo(path).fileName()), [&] { committed = file.Commit(); },
                         UiTexts().Text(CPhotoCrol::SavingTextSlot));
            } catch (const std::system_error&) {
                // No thread to be had: the flush is waited for here.
                committed = file.Commit();
            }
        }
        // Once the new file has the project's name, the project is saved: a failed
        // flush of its folder afterwards leaves only the rename's survival of a power
        // cut unsure, never the file (it was said "not saved" with the new file there).
        if (!committed && !file.InPlace())
            throw ArchiveException(ArchiveException::Cause::WriteFailed, ArchiveException::WriteFailedMessage(path));
    } catch (const OpenCancelled&) {
        // Cancelled while the save drew: the file stays as it was, and nothing is said.
        file.Cancel();
        Modified = wasModified;
        return false;
    } catch (const ArchiveException& e) {
        const int err = file.ErrorCode();
        file.Cancel();
        Modified = wasModified;
        // Where the system said why (no room, a name too long ...), the reason is told
        // in the language shown.
        ShowError(err != 0 ? UiTexts().Format(msg::FileNotSaved, {QDir::toNativeSeparators(path), WriteFailureReason(err)})
                           : e.message());
        return false;
    } catch (const std::bad_alloc&) {
        // Nothing half written goes in place of the file.
        file.Cancel();
        Modified = wasModified;
        ShowError(UiTexts().Format(msg::SaveNoMemory, {QDir::toNativeSeparators(path)}));
        return false;
    }
    // Saved: a quit that waited ends the program now, with no box to answer.
    quitWaits.reset();
    if (dialogs_ && !QuitAsked()) {
        const QString held = savedAsHeld.Message(QFileInfo(path).fileName());
        if (held.isEmpty())
            dialogs_->MessageBox(UiTexts().Text(534), UiTexts().Text(576), MB_OK);
        else
            dialogs_->MessageBox(held, UiTexts().Text(576), MB_OK, MB_ICONWARNING);
    }
    return true;
}

void CKORVAView::OnFileSave()
{
    const StallLabel doing("file save");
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
    FileRequest request = ProjectSaveRequest(folder);
    request.title = UiTexts().Text(495);
    const auto chosen = dialogs_->SaveFile(request);
    if (!chosen)
        return;
    const std::optional<QString> path = ProjectPathFor(*chosen);
    if (!path)
        return;
    EnsureProjectFolder();
    if (SaveProjectTo(*path)) {
        PlayFileText = *chosen;
        ProjectPath = *path;
        ShowWindowTitle();
    }
}

void CKORVAView::OnFileSaveAs()
{
    const StallLabel doing("file save as");
    const QString folder = EnsureProjectFolder();
    if (!dialogs_)
        return;
    const auto chosen = dialogs_->SaveFile(ProjectSaveRequest(folder));
    if (!chosen)
        return;
    const std::optional<QString> path = ProjectPathFor(*chosen);
    if (!path)
        return;
    if (SaveProjectTo(*path)) {
        ProjectPath = *path;
        ShowWindowTitle();
    }
}

void CKORVAView::OnAppExit()
{
    sendMessage(this, UM_CLOSEAPP, 0, 0);
}

// In the one settings store, so the list stays put when the language changes.
QStringList CKORVAView::RecentFiles() const
{
    const SettingsStore settings;
    QStringList files = settings.value(QStringLiteral("Recent File List")).toStringList();
    while (files.size() > kRecentFiles)
        files.removeLast();
    return files;
}

void CKORVAView::AddRecentFile(const QString& path)
{
    const QString full = QFileInfo(path).absoluteFilePath();
    // Set on the work's thread, read once the work has ended.
    bool written = false;
    const auto add = [&full, &written] {
        SettingsStore settings;
        // The list as the file holds it under the lock: another run's open that ended
        // meanwhile keeps its file in it.
        settings.update(QStringLiteral("Recent File List"), [&full](const QVariant& value) {
            QStringList files = value.toStringList();
            files.removeAll(full);
            files.prepend(full);
            while (files.size() > kRecentFiles)
                files.removeLast();
            return QVariant(files);
        });
        written = settings.sync();
    };
    // The store is written under a lock file and flushed, each a wait on the disk that
    // a busy disk (or another run writing the store) makes long: waited for with the
    // window answering, told past a moment as the open it ends, whose Cancel (or a quit)
    // ends the wait for the lock and so the open. A save's flush by name, which a
    // test's gate lets through.
    try {
        RunAnswering(QStringLiteral("save KORVA.conf"), add,
                     UiTexts().Format(msg::OpeningFile, {QFileInfo(path).fileName()}));
    } catch (const OpenCancelled&) {
        // Written all the same, the cancel too late: the open stands.
        if (!written)
            throw;
    } catch (const std::system_error&) {
        // No thread to be had: written here.
        add();
    }
}

} // namespace korva
