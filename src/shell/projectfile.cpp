// The project file (*.ZQ): the project's header, then each program with its areas
// kind by kind. Loading reads the whole file into a staging project first, so a
// refused, short or damaged file leaves the open project as it was.
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "content/areakind.h"
#include "content/picture/itempages.h"
#include "content/text/textareasupport.h"
#include "content/text/textlook.h"
#include "platform/archivefields.h"
#include "platform/atoi.h"
#include "platform/costbudget.h"
#include "platform/loadcontext.h"
#include "platform/dialogs.h"
#include "platform/heldmessages.h"
#include "platform/freedmemory.h"
#include "platform/ownedbuffer.h"
#include "platform/stallwatch.h"
#include "platform/textcodec.h"
#include "platform/regularfile.h"
#include "content/border/framemanagecrol.h"
#include "shell/openprogress.h"
#include "platform/workstop.h"
#include "shell/readahead.h"
#include "texts/qtcatalog.h"
#include "shell/projectmodel.h"
#include "shell/records.h"
#include "texts/costtexts.h"
#include "texts/readfailure.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

// Kind order A: the counters of the header (multi-line text before static text).
constexpr std::array<int, KindCount> kCounterOrder = {
    KindProgram, KindMoving, KindStaticText, KindCaption, KindPhoto, KindFlash, KindDate,
    KindDial, KindCipherTime, KindTemperature, KindHumidity, KindNoise, KindFrameManage};

// Kind order B: the kind blocks of a program (the view's slots 1 to 12).
constexpr std::array<int, KindCount - 1> kBlockOrder = {
    KindStaticText, KindMoving, KindCaption, KindPhoto, KindFlash, KindDate,
    KindDial, KindCipherTime, KindTemperature, KindHumidity, KindNoise, KindFrameManage};

constexpr int kNewestVersion = 3040;

// Header items 8 to 29, in file order, for both directions.
template <typename F>
void HeaderTail(F& f, ProjectModel& v, QString& storedPath)
{
    f(v.CurrentProgramKey);
    f(v.SelectedProgramKey);
    f(v.SelectedAreaKey);
    QPoint topLeft(v.ProgramRect.left, v.ProgramRect.top);
    QPoint bottomRight(v.ProgramRect.right, v.ProgramRect.bottom);
    f(topLeft);
    f(bottomRight);
    v.ProgramRect = {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y()};
    f(v.MouseMode);
    f(v.ResizeEdge);
    f(v.SpareText);
    QPoint caret(v.CaretX, v.CaretY);
    f(caret);
    v.CaretX = caret.x();
    v.CaretY = caret.y();
    f(storedPath);
    f(v.Modified);
    f(v.GridOn);
    f(v.PreviousAreaKey);
    f(v.TrackLeave);
    f(v.AnswerCounter);
    f(v.LinkState);
    f(v.PreviewCountdown);
    f(v.PreviewProgram);
    f(v.LastPreviewProgram);
    for (bool& flag : v.PreviewStartFlags)
        f(flag);
    f(v.TotalDataSize);
    QPoint scroll(v.ScrollX, v.ScrollY);
    f(scroll);
    v.ScrollX = scroll.x();
    v.ScrollY = scroll.y();
}

QString LanguagePathForIndex(int index)
{
    switch (index) {
    case 0: return QStringLiteral("config\\language\\SimplifiedChinese.inf");
    case 1: return QStringLiteral("config\\language\\TraditionalChinese.inf");
    default: return QStringLiteral("config\\language\\English.inf");
    }
}

// Holds the canvas's drawing of the project for the scope's life (when `hold`).
class DrawingHold {
public:
    explicit DrawingHold(bool& held, bool hold = true) : held_(held), outer_(std::exchange(held, held || hold)) {}
    ~DrawingHold() { held_ = outer_; }
    DrawingHold(const DrawingHold&) = delete;
    DrawingHold& operator=(const DrawingHold&) = delete;

private:
    bool& held_;
    bool outer_;
};

// Links a border item to what it decorates as the reader finds it: by the kind word
// of OwnerKey up to its first comma, among the programs and areas read before the
// item, the last with an equal key. Any other kind word links nothing.
void LinkBorderItem(const ProjectModel& view, CFrameManageCrol& item, int programIndex)
{
    item.OwnerProgram = nullptr;
    item.OwnerArea = nullptr;
    const qsizetype comma = item.OwnerKey.indexOf(QLatin1Char(','));
    const QString prefix = comma < 0 ? QString() : item.OwnerKey.left(comma + 1);
    const int programsRead = std::min(programIndex + 1, view.ProgramArray.Size());
    if (prefix == QLatin1String(KindWord(KindProgram))) {
        for (int i = 0; i < programsRead; ++i)
            if (view.ProgramArray.At(i)->Key == item.OwnerKey)
                item.OwnerProgram = view.ProgramArray.At(i);
        return;
    }
    auto readBefore = [&](const CLEDView* program) {
        for (int i = 0; i < programsRead; ++i)
            if (view.ProgramArray.At(i) == program)
                return true;
        return false;
    };
    for (const AreaKind* kind : AreaKinds()) {
        if ((kind->flags & AreaKind::BorderItem) || prefix != QLatin1String(kind->word))
            continue;
        for (const auto& area : view.AreaSlot(kind->slot).Array)
            if (area->Key == item.OwnerKey && readBefore(area->Program))
                item.OwnerArea = area.get();
    }
}

QString OpenedFileName(const QString& file)
{
    return file.isEmpty() ? UiTexts().Text(msg::TheProject) : file;
}

// The areas an open left out: they stay in the project as they are, drawn and sent
// to the card only once made smaller. A long list goes to the message's detail.
QString LeftOutMessage(const QString& file, const QStringList& names)
{
    const MessageNames named = NamesForMessage(names);
    return EndingOnNames(UiTexts().Format(msg::AreasLeftOut, {OpenedFileName(file), qint64(names.size()),
                                                              qint64(CostBudget::ProjectBytes >> 20), named.inText}),
                         named);
}

// The animations whose files an open could not read whole, in one sentence: what the
// reader found of each goes to the detail, a line an area.
QString UnreadAnimationsMessage(const QString& file, const QStringList& names)
{
    const MessageNames named = NamesForMessage(names);
    return EndingOnNames(
        UiTexts().Format(msg::AnimationsNotRead, {OpenedFileName(file), qint64(names.size()), named.inText}), named);
}

// Refused as a damaged or short file.
bool FailedAsDamaged(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ArchiveException& e) {
        // A read cut short is one: a file cut or copied over while its images were read.
        return e.cause() == ArchiveException::Cause::BadFormat || e.cause() == ArchiveException::Cause::EndOfFile ||
               e.cause() == ArchiveException::Cause::ReadFailed;
    } catch (...) {
    }
    return false;
}

} // namespace

const QString& ProjectModel::CurrentVersionText()
{
    static const QString text = QStringLiteral("Version:3.0.4.0");
    return text;
}

int ProjectModel::VersionNumber(const QString& versionText)
{
    QString digits = versionText;
    digits.remove(QStringLiteral("Version:"));
    digits.remove(QLatin1Char('.'));
    return AsciiToInt(digits);
}

int ProjectModel::GetVersionNumber() const
{
    return VersionNumber(ProjectVersion);
}

void ProjectModel::StoreProject(Archive& ar)
{
    StoreProject(ar, ProjectPath);
}

void ProjectModel::StoreProject(Archive& ar, const QString& writtenPath)
{
    // An area of a kind this version cannot write would leave a file that cannot be
    // read back: nothing is written.
    for (const AreaKind* kind : AreaKinds())
        if (!kind->serialize && AreaSlot(kind->slot).Size() > 0)
            throw ArchiveException(ArchiveException::Cause::WriteFailed,
                                   UiTexts().Format(msg::AreaNotSaved,
                                                    {ar.FileName().isEmpty() ? UiTexts().Text(msg::TheProject)
                                                                             : ar.FileName(),
                                                     AreaSlot(kind->slot).At(0)->Key}));
    ArchiveFields f(ar);
    ar << CurrentVersionText();
    if (LanguagePath.isEmpty())
        LanguagePath = LanguagePathForIndex(UiTexts().CurrentLanguageIndex());
    ar << LanguagePath;
    LedParameters.Serialize(ar);
    ProjectSchedule.Serialize(ar);
    for (int kind : kCounterOrder)
        ar << HighestIndex(kind);
    for (int kind : kCounterOrder)
        ar << RunningNumber(kind);
    for (int kind : kCounterOrder)
        ar << SelectedIndex(kind);
    QString path = writtenPath;
    HeaderTail(f, *this, path);

    for (int i = 0; i <= ProgramArray.HighestIndex && i < ProgramArray.Size(); ++i) {
        CLEDView& program = *ProgramArray.At(i);
        program.Serialize(ar);
        for (int kind : kBlockOrder) {
            const AreaKind* ops = AreaKindOf(kind);
            std::vector<CControlWindow*> owned;
            for (const auto& area : AreaSlot(kind).Array)
                if (area->ProgramKey == program.Key)
                    owned.push_back(area.get());
            ar << std::int32_t(owned.size()) - 1;
            for (CControlWindow* area : owned) {
                if (ops->flags & AreaKind::LeadingTextColour)
                    ar << *ops->textColour(*area);
                ops->serialize(*area, ar, kNewestVersion);
            }
        }
    }
}


namespace {

// The C library's pools go back to the system once the release has ended, on this
// thread when its loop is free, which looks now and then. With no application they
// wait for the next open, which gives them back before it reads.
void ReturnFreedPoolsOnceReleased(std::shared_ptr<std::atomic<bool>> done)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QTimer::singleShot(50, app, [done = std::move(done)]() mutable {
        if (done->load())
            ReturnFreedPools();
        else
            ReturnFreedPoolsOnceReleased(std::move(done));
    });
}

} // namespace

bool ProjectModel::LoadProject(Archive& ar, const std::function<void()>& opened)
{
    struct OpeningScope {
        bool& opening;
        bool was = std::exchange(opening, true);
        ~OpeningScope() { opening = was; }
    } opening{opening_};
    const StallLabel doing([&] { return QStringLiteral("open %1").arg(ar.FileName()); });
    HeldMessages messages(dialogs_);
    openLostProject_ = false;
    // The open project, set aside while the file is read and rebuilt, and given back
    // when the open does not end well.
    auto heldProject = std::make_unique<ProjectModel>();
    ProjectModel& held = *heldProject;
    bool setAside = false;
    // What a step threw, and how much had been told when the file's language was
    // shown: the failure is told once the project before is back, in its language.
    std::exception_ptr failure;
    std::optional<std::size_t> toldBeforeLanguage;
    LoadContext context;
    OpenOutcome outcome = GuardedOpenSteps(
        [&] {
            struct ContextScope {
                Archive& ar;
                ~ContextScope() { ar.SetContext(nullptr); }
            } contextScope{ar};
            context.Opened = LoadContext::StampOf(ar.FileDescriptor());
            // The file is read ahead of the records by another thread: on a busy disk
            // the window waits for its bytes answering, not inside a read.
            std::optional<ReadAhead> ahead;
            if (context.Opened) {
                try {
                    ahead.emplace(ar.FileDescriptor(), context.Opened->Size,
                                  QStringLiteral("read ahead %1").arg(ar.FileName()));
                } catch (const std::system_error&) {
                    // No thread to be had: the records read the disk themselves.
                }
            }
            if (ahead)
                context.AwaitBytes = [&ahead, &context](qint64 at, qint64 n) {
                    // The file's own buffer reads a little further than the archive asks.
                    constexpr qint64 kSlack = qint64(64) << 10;
                    ahead->Follow(at);
                    const qint64 end = at + std::min(n + kSlack, ReadAhead::Ahead);
                    while (!ahead->Ready(end, 10))
                        if (context.ReadOn)
                            context.ReadOn();
                };
            struct AwaitScope {
                LoadContext& context;
                ~AwaitScope() { context.AwaitBytes = nullptr; }
            } awaitScope{context};
            ar.SetContext(&context);
            OpenProgressScope progress(openProgress_, ar);
            return OpenInto(
                ar, progress, held, setAside, [&] { toldBeforeLanguage = messages.Count(); }, bool(opened));
        },
        failure);
    // A reset that threw before it moved the project left it where it was.
    if (std::exchange(setAside_, nullptr) == &held)
        setAside = false;
    // Records that read as damaged, or a read that failed, from a file whose bytes
    // changed meanwhile are the change's doing, not the file's.
    if (failure && context.Opened && FailedAsDamaged(failure) &&
        LoadContext::StampOf(ar.FileDescriptor()) != context.Opened) {
        bool still = true;
        try {
            RunToEnd(ar.FileName(), [&] { still = context.StillAsRead(ar.FileDescriptor(), {}); });
        } catch (...) {
        }
        if (!still)
            failure = std::make_exception_ptr(FileChangedWhileRead());
    }
    // Outside the open's window.
    if (outcome == OpenOutcome::Opened && opened)
        outcome = GuardedOpenSteps(
            [&] {
                if (OpenStageWatch)
                    OpenStageWatch(OpenStage::Opened);
                const StallLabel doing("opened");
                opened();
                return OpenOutcome::Opened;
            },
            failure);
    if (outcome != OpenOutcome::Opened) {
        // The old project comes back from its records; should that throw, none stays
        // rather than half of one.
        bool lost = false;
        if (setAside) {
            const QString shownLanguage = held.LanguagePath;
            try {
                RestoreHeld(held);
            } catch (...) {
                lost = true;
                DropHalfRestored(shownLanguage);
            }
        }
        // What was told in the file's language spoke of a project that did not open,
        // in words no longer shown; a cancel tells nothing of the open.
        if (outcome == OpenOutcome::Cancelled)
            messages.DropFrom(0);
        else if (toldBeforeLanguage)
            messages.DropFrom(*toldBeforeLanguage);
        if (failure)
            TellOpenFailure(ar, failure);
        // What the project brought back could not draw, where not told yet.
        if (setAside && !lost) {
            try {
                TellAreaNotes();
            } catch (...) {
            }
        }
        if (lost) {
            openLostProject_ = true;
            try {
                ShowError(UiTexts().Text(msg::HeldProjectLost));
            } catch (...) {
            }
        }
    }
    // The project let go (the old one, or the one that failed) goes by another thread:
    // a large project's records and pages take the thread that frees them a good part
    // of a second on a busy machine. The C library's pools it leaves go back to the
    // system on this thread once the window is free again: trimmed while the window's
    // next drawing runs, they would be the memory that drawing takes. The mappings
    // kept for reuse that the file's project did not take go now, for the same reason.
    {
        const StallLabel releasing("release");
        ReturnKeptMappings();
        struct LetGo {
            std::unique_ptr<ProjectModel> project;
            std::shared_ptr<std::atomic<bool>> done;
            ~LetGo()
            {
                project.reset();
                if (done)
                    done->store(true);
            }
        };
        try {
            auto letGo = std::make_shared<LetGo>();
            auto done = std::make_shared<std::atomic<bool>>(false);
            letGo->done = done;
            letGo->project = std::move(heldProject);
            ReleaseElsewhere(std::move(letGo));
            ReturnFreedPoolsOnceReleased(std::move(done));
        } catch (const std::bad_alloc&) {
            heldProject.reset();
            ReturnFreedMemory();
        }
    }
    messages.Release();
    return outcome == OpenOutcome::Opened;
}

ProjectModel::OpenOutcome ProjectModel::GuardedOpenSteps(const std::function<OpenOutcome()>& steps,
                                                         std::exception_ptr& failure)
{
    // Whatever a step throws (a damaged record, a cancel, no memory, a thread that
    // could not be made) ends the open; the open project comes back.
    try {
        return steps();
    } catch (const OpenCancelled&) {
        return OpenOutcome::Cancelled;
    } catch (...) {
        failure = std::current_exception();
    }
    return OpenOutcome::Failed;
}

void ProjectModel::TellAreaNotes()
{
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : AreaSlot(kind).Array) {
            const QString note = area->TakeNote();
            if (!note.isEmpty())
                ShowError(note);
        }
}

void ProjectModel::TellOpenFailure(const Archive& ar, const std::exception_ptr& failure)
{
    const auto escaped = [](const char* reason) {
        const QString why = reason ? QString::fromUtf8(reason).trimmed() : QString();
        return why.isEmpty() ? UiTexts().Text(msg::ErrorEscapedNoReason) : UiTexts().Format(msg::ErrorEscaped, {why});
    };
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const ArchiveException& e) {
            ShowError(ArchiveFailureText(e, ar.FileName()));
        } catch (const FileChangedWhileRead&) {
            ShowError(UiTexts().Format(msg::FileChangedWhileRead, {ar.FileName()}));
        } catch (const std::bad_alloc&) {
            // Memory the system refused, not the project's count: a project past the
            // budget opens with areas left out.
            ShowError(UiTexts().Format(msg::OpenNoMemory, {OpenedFileName(ar.FileName())}));
        } catch (const std::exception& e) {
            ShowError(escaped(e.what()));
        } catch (...) {
            ShowError(escaped(nullptr));
        }
    } catch (...) {
        // Out of memory for the words: the open still ends.
    }
}

ProjectModel::OpenOutcome ProjectModel::OpenInto(Archive& ar, OpenProgressScope& progress, ProjectModel& held,
                                                 bool& setAside, const std::function<void()>& languageShown,
                                                 bool drawnAfter)
{
    // What the stall report names: the stage the open is at.
    std::optional<StallLabel> doing;
    const auto stage = [&doing](OpenStage step) {
        static constexpr const char* kStageLabels[] = {"version", "set aside", "records", "language",
                                                       "take",    "rebuild",   "tree",    "notes"};
        doing.reset();
        const auto index = std::size_t(step);
        if (index < std::size(kStageLabels))
            doing.emplace(kStageLabels[index]);
        if (OpenStageWatch)
            OpenStageWatch(step);
    };
    stage(OpenStage::Version);
    QString version;
    ar >> version;
    if (!version.contains(QStringLiteral("Version:"))) {
        ProjectVersion = version;
        ShowError(UiTexts().Text(580));
        return OpenOutcome::Failed;
    }
    const int fileVersion = VersionNumber(version);
    if (fileVersion > kNewestVersion) {
        ProjectVersion = version;
        ShowError(UiTexts().Text(581));
        return OpenOutcome::Failed;
    }

    // The open project is set aside before the file's records are read, holding its
    // records alone (pages only it holds wait in the item folder), so an open over an
    // open project holds about one project.
    const QString openedPath = ProjectPath;
    setAside = true;
    setAside_ = &held;
    ResetProject();
    stage(OpenStage::SetAside);
    {
        // Areas set their pages aside by other work, the windows answering: a repaint
        // asked meanwhile draws nothing of the project half set aside.
        const DrawingHold hold(drawingHeld_);
        for (int kind = 1; kind < KindCount; ++kind)
            for (const auto& area : held.AreaSlot(kind).Array) {
                area->SetPagesAside();
                area->ReleaseFrameBitmaps();
            }
    }
    // What they held goes back to the system before the file's project is built, which
    // the C library's pools would otherwise leave beside it. The few mappings kept for
    // reuse stay: the file's project asks for blocks of their sizes at once (the
    // screen, an animation's frames), where fresh pages cost the open dearly; the
    // release at the open's end lets go those it did not take.
    ReturnFreedPools();
    ProjectPath = openedPath;

    // Everything else goes into a staging project; the project changes only when the
    // whole file has been read.
    ProjectModel staged;
    staged.ProjectVersion = version;
    staged.LanguagePath = LanguagePath;
    int textsCut = 0;
    stage(OpenStage::Records);
    if (LoadContext* context = ar.Context())
        context->PassLargeImages = true;
    ReadRecords(ar, staged, fileVersion, textsCut);
    {
        // The project is set aside meanwhile: a repaint the windows ask for draws nothing.
        const DrawingHold hold(drawingHeld_);
        ReadPassedImages(ar);
    }
    if (!CountersHold(staged)) {
        ShowError(UiTexts().Format(msg::ReadBadFormat, {ar.FileName()}));
        return OpenOutcome::Failed;
    }

    ProjectVersion = version;
    stage(OpenStage::Language);
    if (fileVersion >= 260) {
        if (staged.LanguagePath != LanguagePath)
            ReadAheadLanguage(staged.LanguagePath);
        languageShown();
        LanguagePath = staged.LanguagePath;
        ApplyProjectLanguage();
    }
    stage(OpenStage::Take);
    TakeStaged(staged, openedPath, held.PlayFileText);

    QStringList leftOut;
    stage(OpenStage::Rebuild);
    RebuildLoadedProject(progress, leftOut);
    stage(OpenStage::Tree);
    {
        // Each draw of a large program holds the window: it is drawn once, at the end.
        const DrawingHold hold(drawingHeld_, drawnAfter);
        ShowProjectTree(&progress);
    }

    // The open is decided: what it found is told once its window has gone.
    stage(OpenStage::Notes);
    QStringList unread;
    QStringList readerLines;
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : AreaSlot(kind).Array) {
            const QString note = area->TakeNote();
            if (note.isEmpty())
                continue;
            if (kind != KindFlash) {
                ShowError(note);
                continue;
            }
            unread << area->Name;
            // A note that names its area already stands as it is.
            readerLines << (note.contains(area->Name) ? note : NamedLine(area->Name, note));
        }
    if (!unread.isEmpty())
        ShowError(UnreadAnimationsMessage(ar.FileName(), unread), readerLines.join(QLatin1Char('\n')));
    if (textsCut > 0) {
        // The project no longer equals its file.
        Modified = true;
        ShowError(UiTexts().Format(msg::AreaTextsCut, {ar.FileName(), textsCut, MaxAreaTextBytes / 1024}));
    }
    if (!leftOut.isEmpty())
        ShowError(LeftOutMessage(ar.FileName(), leftOut), NamesForMessage(leftOut).detail);
    if (const QStringList notDrawable = NotDrawableMessages(); !notDrawable.isEmpty()) {
        const MessageNames lines = LinesForMessage(notDrawable);
        ShowError(lines.inText, lines.detail);
    }
    return OpenOutcome::Opened;
}

void ProjectModel::TakeStaged(ProjectModel& staged, const QString& openedPath, const QString& playFile)
{
    // The file's project is taken whole; beside what it holds stay where it was read
    // from, the information pane's file name and the screen, which takes only the
    // sides the canvas can draw.
    const CLedParameterSet screen = LedParameters;
    const CLedParameterSet storedScreen = staged.LedParameters;
    State() = std::move(staged.State());
    ProjectPath = openedPath;
    PlayFileText = playFile;
    LedParameters = screen;
    TakeStoredScreen(storedScreen);
    // The canvas scrolls over at most the largest screen.
    ScrollX = std::clamp(ScrollX, 0, MaxScreenSide);
    ScrollY = std::clamp(ScrollY, 0, MaxScreenSide);
}

void ProjectModel::ReadRecords(Archive& ar, ProjectModel& staged, int fileVersion, int& textsCut)
{
    ArchiveFields f(ar);
    if (fileVersion >= 260)
        ar >> staged.LanguagePath;
    staged.LedParameters.Serialize(ar);
    staged.ProjectSchedule.Serialize(ar);
    for (int kind : kCounterOrder)
        ar >> staged.HighestIndex(kind);
    for (int kind : kCounterOrder)
        ar >> staged.RunningNumber(kind);
    for (int kind : kCounterOrder)
        ar >> staged.SelectedIndex(kind);
    QString storedPath;
    HeaderTail(f, staged, storedPath);

    if (staged.ProgramArray.HighestIndex < -1 || staged.ProgramArray.HighestIndex >= MaxPrograms)
        ar.ThrowBadFormat();
    const int programs = staged.ProgramArray.HighestIndex + 1;
    for (int i = 0; i < programs; ++i) {
        auto program = std::make_unique<CLEDView>(Host());
        program->Serialize(ar, fileVersion);
        // Areas go with the program their key names: two programs of one key would
        // both take every such area on the next save.
        for (const auto& earlier : staged.ProgramArray.Array)
            if (earlier->Key == program->Key)
                ar.ThrowBadFormat();
        CLEDView* owner = program.get();
        staged.ProgramArray.Array.push_back(std::move(program));
        int windows = 0;
        for (int kind : kBlockOrder) {
            std::int32_t last = 0;
            ar >> last;
            // n - 1 objects follow: -1, or anything below it, is none.
            if (last >= MaxWindowsPerProgram - windows)
                ar.ThrowBadFormat();
            const int count = std::max(last, -1) + 1;
            windows += count;
            const AreaKind* ops = AreaKindOf(kind);
            if (count > 0 && !ops->Built())
                ar.ThrowBadFormat();
            for (int n = 0; n < count; ++n) {
                std::unique_ptr<CControlWindow> area = ops->create();
                if ((ops->flags & AreaKind::LeadingTextColour) && fileVersion >= 270)
                    ar >> *ops->textColour(*area);
                if (ops->flags & AreaKind::ReadAfterSetProgram) {
                    area->SetProgram(owner);
                    ops->serialize(*area, ar, fileVersion);
                } else {
                    ops->serialize(*area, ar, fileVersion);
                    area->SetProgram(owner);
                }
                // Areas are stored in the block of the program their key names; one
                // that names another would be left out of the next save.
                if (area->ProgramKey != owner->Key)
                    ar.ThrowBadFormat();
                // An area is found by its key (its pane's changes, a resize, a delete):
                // a second area of one key would be edited through the first. Its key
                // names its kind, so the kind's own areas are all it can meet.
                for (const auto& earlier : staged.AreaSlot(kind).Array)
                    if (earlier->Key == area->Key)
                        ar.ThrowBadFormat();
                if (auto* look = dynamic_cast<TextLook*>(area.get()))
                    textsCut += CapAreaText(look->Text);
                staged.AreaSlot(kind).Array.push_back(std::move(area));
                OpenPulse(ar);
            }
        }
    }
}

bool ProjectModel::CountersHold(ProjectModel& staged)
{
    // Counters must describe what the file holds, and leave room for the next key. A
    // selected index outside its array (deleting once left such files) selects none.
    for (int kind = 0; kind < KindCount; ++kind) {
        const int size = kind == KindProgram ? staged.ProgramArray.Size() : staged.AreaSlot(kind).Size();
        std::int32_t& running = staged.RunningNumber(kind);
        if (staged.HighestIndex(kind) != size - 1 || running < size - 1 || running > MaxKeyNumber)
            return false;
        std::int32_t& selected = staged.SelectedIndex(kind);
        if (selected < 0 || selected > std::max(size - 1, 0))
            selected = 0;
        // A new key never repeats one the file holds: the running number goes past
        // every number its keys carry. An area's key names its kind, which edits
        // and deletes find it by.
        const QLatin1String word(KindWord(kind));
        const auto passKey = [&](const QString& key) {
            if (!key.startsWith(word))
                return kind == KindProgram;
            bool number = false;
            const qlonglong n = QStringView(key).mid(word.size()).toLongLong(&number);
            if (!number || n <= running)
                return true;
            if (n > MaxKeyNumber)
                return false;
            running = std::int32_t(n);
            return true;
        };
        if (kind == KindProgram) {
            for (const auto& program : staged.ProgramArray.Array)
                if (!passKey(program->Key))
                    return false;
        } else {
            for (const auto& area : staged.AreaSlot(kind).Array)
                if (!passKey(area->Key))
                    return false;
        }
    }
    return true;
}

void ProjectModel::PrepareAreaDrawing(CControlWindow& area)
{
    // The slow part on another thread, taken here: the first drawing then only shows
    // it.
    std::function<void()> take;
    RunAnswering(area.Name, [&area, &take] { take = area.PrepareDrawing(); });
    if (take)
        take();
}

void ProjectModel::RestoreHeld(ProjectModel& held)
{
    // A damaged record, or a cancel, brings the open project back as it was, from its
    // records; an animation's frames come back as it is drawn.
    const QString newLanguage = LanguagePath;
    ResetProject();
    State() = std::move(held.State());
    for (const auto& program : ProgramArray.Array)
        program->BuildFrameBitmaps();
    if (RestoreWatch)
        RestoreWatch();
    // What the areas' drawings need comes back while the windows answer, as at an
    // open; a cancel leaves the rest to their first drawing.
    try {
        const DrawingHold hold(drawingHeld_);
        for (const AreaKind* kind : AreaKinds())
            for (const auto& area : AreaSlot(kind->slot).Array)
                if (!area->CostLeftOut && !(kind->flags & AreaKind::BorderItem))
                    PrepareAreaDrawing(*area);
    } catch (...) {
        // Cancelled, or it failed: the area's first Draw makes it, and tells what fails.
    }
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : AreaSlot(kind->slot).Array) {
            if (area->CostLeftOut || (kind->flags & AreaKind::BorderItem))
                continue;
            area->BuildFrameBitmaps();
            if (!area->PagesFollowDrawing())
                area->RebuildPages();
        }
    if (LanguagePath != newLanguage)
        RestoreShownLanguage(LanguagePath);
    ShowProjectTree();
}

void ProjectModel::DropHalfRestored(const QString& shownLanguage)
{
    try {
        ResetProject();
    } catch (...) {
        // Freed here at least: no program or area of the project stays.
        ProgramArray.Clear();
        for (auto& slot : AreaSlots)
            slot.Clear();
    }
    ProjectPath.clear();
    PlayFileText.clear();
    LanguagePath = shownLanguage;
    try {
        RestoreShownLanguage(shownLanguage);
    } catch (...) {
    }
}

ProjectModel::OpenCount ProjectModel::CountAsOpened(const CostChange& change) const
{
    // The file's order: a program's border, then its areas kind by kind, each kind's
    // in the order of its array, as a save writes them and an open reads them.
    OpenCount count;
    CostTally tally;
    bool placed = false;
    const auto take = [&](const CControlWindow& area, const AreaKind& kind) {
        const CostParts parts = AreaCost(kind, area);
        if (tally.With(parts) <= ProjectBudgetBytes)
            tally.Add(parts);
        else
            count.LeftOut.push_back(&area);
    };
    for (const auto& program : ProgramArray.Array) {
        // The border is judged as an area is: left out, its item goes with it.
        CostParts border;
        (program.get() == change.Program && change.ProgramRecord ? *change.ProgramRecord : *program).BorderCost(border);
        const bool borderOut = tally.With(border) > ProjectBudgetBytes;
        if (borderOut)
            count.BordersLeftOut.push_back(program.get());
        else
            tally.Add(border);
        for (int kind : kBlockOrder) {
            const AreaKind& ops = *AreaKindOf(kind);
            for (const auto& area : AreaSlot(kind).Array) {
                if (area->ProgramKey != program->Key)
                    continue;
                if (borderOut && (ops.flags & AreaKind::BorderItem) && area->OwnerKey == program->Key)
                    count.LeftOut.push_back(area.get());
                else if (area.get() == change.Live && change.Record)
                    take(*change.Record, *change.RecordKind);
                else
                    take(*area, ops);
            }
            if (!change.Live && change.Record && change.RecordKind->slot == kind &&
                change.Record->ProgramKey == program->Key) {
                take(*change.Record, *change.RecordKind);
                placed = true;
            }
        }
    }
    // A new area of no program is never saved; it is counted all the same, last.
    if (!change.Live && change.Record && !placed)
        take(*change.Record, *change.RecordKind);
    count.Total = tally.Total();
    return count;
}

// Counts every record in file order with the function edits are judged by, before
// anything is drawn: an area past what is left is left out (it keeps its record and
// holds nothing), so a file an earlier build saved past the budget still opens. Then
// rebuilds, program by program, what the file does not hold, before the tree hears
// of anything: its selection draws the canvas, which must find every page.
void ProjectModel::RebuildLoadedProject(OpenProgressScope& progress, QStringList& leftOut)
{
    // Workers read the areas while the windows answer: nothing draws them meanwhile.
    const DrawingHold hold(drawingHeld_);
    int areas = 0;
    for (const auto& program : ProgramArray.Array) {
        program->View = Host();
        program->ViewWindow = ViewTarget();
    }
    const OpenCount count = CountAsOpened();
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : AreaSlot(kind).Array) {
            area->ViewWindow = ViewTarget();
            area->CostLeftOut = count.Leaves(*area);
            ++areas;
        }
    // One too large to draw is told by its size (NotDrawableMessages), not the budget.
    for (const CControlWindow* out : count.LeftOut)
        if (!InnerBoxOf(*out).TooLargeToDraw())
            leftOut << out->Name;
    for (const auto& program : ProgramArray.Array) {
        program->BorderLeftOut = count.LeavesBorder(*program);
        if (program->BorderLeftOut && !BorderItemOf(program->Key))
            leftOut << ProgramBorderName(*program);
        program->BuildFrameBitmaps();
    }
    int rebuilt = 0;
    int programIndex = -1;
    for (const auto& program : ProgramArray.Array) {
        ++programIndex;
        NewProgramPlayMode = program->PlayMode;
        for (int kind : kBlockOrder) {
            const AreaKind* ops = AreaKindOf(kind);
            for (const auto& area : AreaSlot(kind).Array) {
                if (area->Program != program.get())
                    continue;
                if (!area->CostLeftOut)
                    RebuildArea(*area, *ops, programIndex);
                progress.Rebuilt(++rebuilt, areas);
            }
        }
    }
    PrepareCanvas();
}

void ProjectModel::RebuildArea(CControlWindow& area, const AreaKind& ops, int programIndex)
{
    if (!(ops.flags & AreaKind::BorderItem))
        PrepareAreaDrawing(area);
    area.DrawStoredPages();
    if (ops.flags & AreaKind::RebuildBeforeBorders)
        area.RebuildPages();
    // Border items build no border of their own: they find their owner.
    if (ops.flags & AreaKind::BorderItem)
        LinkBorderItem(*this, static_cast<CFrameManageCrol&>(area), programIndex);
    else
        area.BuildFrameBitmaps();
    if (ops.flags & AreaKind::RebuildAfterBorders)
        area.RebuildPages();
}

// The tree, program by program, and the size labels it showed before the save.
void ProjectModel::ShowProjectTree(OpenProgressScope* progress)
{
    for (const auto& program : ProgramArray.Array) {
        TREEITEM item;
        item.Image = 1;
        item.Level = QStringLiteral("two");
        item.Program = program.get();
        sendMessage(MainFrame, UM_TREECOMMAND, 0, toLParam(&item));
        for (int kind : kBlockOrder) {
            const bool borderItems = AreaKindOf(kind)->flags & AreaKind::BorderItem;
            for (const auto& area : AreaSlot(kind).Array) {
                if (area->Program != program.get())
                    continue;
                TREEITEM areaItem;
                areaItem.Image = area->Key == program->MainWindowKey && !borderItems ? 3 : 2;
                areaItem.Level = QStringLiteral("three");
                areaItem.Area = area.get();
                sendMessage(MainFrame, UM_TREECOMMAND, 0, toLParam(&areaItem));
            }
        }
        // The tree selects each program it is given: the windows answer between
        // programs.
        if (progress)
            progress->Showing();
    }
    SendSizeLabels();
    // The tree selected each area node as it was given, without a word to the view:
    // it shows selected what the pane shows, the current program, so a click on any
    // area is a new selection.
    if (!CurrentProgramKey.isEmpty()) {
        TREEITEM current;
        current.Level = QStringLiteral("two");
        current.Key = CurrentProgramKey;
        sendMessage(MainFrame, UM_SELECTTREEITEM, 0, toLParam(&current));
    }
}

// The labels the tree shows with sizes: the project, every program, every area and
// every border item.
void ProjectModel::SendSizeLabels()
{
    totalsLeftOut_ = LeftOutKeys();
    SendProjectSizeLabel();
    for (const auto& program : ProgramArray.Array)
        SendProgramSizeLabel(*program);
    for (const AreaKind* kind : AreaKinds()) {
        for (const auto& area : AreaSlot(kind->slot).Array) {
            // An area the open left out makes no card data: whatever its kind it
            // shows its name and the mark alone.
            TREEITEM item;
            item.Level = QStringLiteral("three");
            item.Text = area->CostLeftOut ? TreeName(*area) : SizeLabel(area->Name, area->DataSize);
            item.Key = area->Key;
            sendMessage(MainFrame, UM_SIZELABEL, 0, toLParam(&item));
        }
    }
}

// An area text is held to what a text file opened into a pane may hold, cut at a
// whole character; true when it was cut.
bool ProjectModel::CapAreaText(QString& text)
{
    if (GbkLength(text) <= MaxAreaTextBytes)
        return false;
    const QByteArray bytes = ToGbk(text);
    qsizetype end = 0;
    while (end < bytes.size()) {
        const int length = GbkCharLength(bytes.constData(), bytes.size(), end);
        if (end + length > MaxAreaTextBytes)
            break;
        end += length;
    }
    text = FromGbkKeepingBytes(bytes.left(end));
    return true;
}

void ProjectModel::ReadAheadLanguage(const QString& path) const
{
    // Changing the language reads its texts and Qt's catalog for them on the window's
    // thread. Other work reads them first: a busy disk then holds that work, the window
    // answering, and the window finds them in the system's cache.
    QStringList files{ResolveLanguagePath(path), QtCatalogFile(LanguageIndexOf(path))};
    files.removeAll(QString());
    try {
        RunAnswering(QStringLiteral("read ahead language"), [files] {
            for (const QString& name : files) {
                QFile file(name);
                if (!OpenRegularFileToRead(file))
                    continue;
                while (!file.read(qint64(64) << 10).isEmpty())
                    StopPoint();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the window reads them as it changes its language.
    }
}

// Loads the project's language file (only from inside the program folder) and
// tells the frame which language the interface now speaks.
void ProjectModel::ApplyProjectLanguage()
{
    const QString path = ResolveLanguagePath(LanguagePath);
    if (path.isEmpty() || !UiTexts().LoadLanguageFile(path))
        ShowError(UiTexts().Text(579));
    sendMessage(MainFrame, UM_LANGUAGE, 0, LanguageIndexOf(LanguagePath));
}

// Puts back the language shown before an open that was then refused or cancelled:
// the start-up language, with the file of the kept path over it where one was
// chosen. Nothing to tell: those texts were shown a moment ago. Where no language
// was chosen the tool bars are those of the start-up language too, not the English
// set an empty name would give.
void ProjectModel::RestoreShownLanguage(const QString& path)
{
    UiTexts().ApplyLanguage();
    const QString file = ResolveLanguagePath(path);
    if (!file.isEmpty())
        UiTexts().LoadLanguageFile(file);
    sendMessage(MainFrame, UM_LANGUAGE, 0, path.isEmpty() ? UiTexts().CurrentLanguageIndex() : LanguageIndexOf(path));
}

// A stored path is relative to the program folder with backslashes. Anything that
// would leave the program's config/language folder resolves to nothing.
QString ProjectModel::ResolveLanguagePath(const QString& stored) const
{
    QString relative = stored;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = QDir::cleanPath(QDir(programFolder_.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                       : programFolder_)
                                             .absolutePath());
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return QString();
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + relative);
    const QString allowed = base + QStringLiteral("/config/language/");
    if (!full.startsWith(allowed) || full.mid(allowed.size()).contains(QLatin1Char('/')))
        return QString();
    return full;
}

} // namespace korva
