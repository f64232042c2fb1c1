#pragma once

#include <array>
#include <atomic>
#include <exception>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "content/areakind.h"
#include "platform/costbudget.h"
#include "shell/ledparameterset.h"
#include "shell/netconfig.h"
#include "shell/progressinfo.h"
#include "shell/projectset.h"
#include "platform/messages.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"

namespace korva {

class AreaHost;
class Archive;
class Dialogs;
class OpenProgress;
class OpenProgressScope;

constexpr int MaxPrograms = 8;

// A kind's objects in creation order, with its three counters.
template <typename T>
struct KindSlot {
    std::vector<std::unique_ptr<T>> Array;
    std::int32_t HighestIndex = -1;  // last index; -1 when empty
    std::int32_t RunningNumber = -1; // number of the most recent object's key
    std::int32_t SelectedIndex = 0;

    int Size() const { return int(Array.size()); }
    T* At(int i) const { return i >= 0 && i < Size() ? Array[std::size_t(i)].get() : nullptr; }
    void Clear()
    {
        Array.clear();
        HighestIndex = -1;
        RunningNumber = -1;
        SelectedIndex = 0;
    }
};

struct RectL {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One project as a value: its programs and areas with their counters, its schedule
// and the editing state its file keeps. An open reads one apart and takes it whole,
// keeps the one it replaces whole until the new one stands, and a reset starts from
// a fresh one, so no field can be missed on one of those paths.
struct ProjectState {
    KindSlot<CLEDView> ProgramArray;
    std::array<KindSlot<CControlWindow>, KindCount - 1> AreaSlots;
    CProjectSet ProjectSchedule;
    // The file it was read from or saved to, its version text and language.
    QString ProjectPath;
    QString ProjectVersion;
    QString LanguagePath;
    // The screen; its scan texts live in the settings file only.
    CLedParameterSet LedParameters;
    // The file name the project information pane shows; not in the project file.
    QString PlayFileText;

    QString CurrentProgramKey;
    QString SelectedProgramKey;
    QString SelectedAreaKey = QStringLiteral("NULL");
    QString PreviousAreaKey;
    RectL ProgramRect;
    QString MouseMode;
    QString ResizeEdge;
    QString SpareText;
    std::int32_t CaretX = 0;
    std::int32_t CaretY = 0;
    bool Modified = true;
    bool GridOn = true;
    bool TrackLeave = true;
    std::int32_t AnswerCounter = 0;
    QString LinkState = QStringLiteral("NULL");
    std::int32_t PreviewCountdown = -1;
    std::int32_t PreviewProgram = 0;
    std::int32_t LastPreviewProgram = -1;
    std::array<bool, 3> PreviewStartFlags{true, true, true};
    std::int32_t TotalDataSize = 1280;
    std::int32_t ScrollX = 0;
    std::int32_t ScrollY = 0;
    // Not in the file: what a new program plays, and when the preview started.
    std::int32_t NewProgramPlayMode = PlaySequential;
    QDateTime PreviewStartTime = QDateTime::currentDateTime();
};

// The project (its state above), the screen parameters, network settings, the scan
// code, the version and language; with its load and store and the settings files. No
// window: what it asks of the user goes through Dialogs, what it tells the frame goes
// by message to MainFrame. The view derives from it and shows it.
class ProjectModel : public ProjectState {
public:
    explicit ProjectModel(Dialogs* dialogs = nullptr, MessageTarget* mainFrame = nullptr);
    virtual ~ProjectModel();
    ProjectModel(const ProjectModel&) = delete;
    ProjectModel& operator=(const ProjectModel&) = delete;

    // The folder the program's config/ and language/ lie in.
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
    const QString& ProgramFolder() const { return programFolder_; }
    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    void SetMainFrame(MessageTarget* frame) { MainFrame = frame; }
    // Where an open shows how far it has come (none: nowhere).
    void SetOpenProgress(OpenProgress* progress) { openProgress_ = progress; }
    Dialogs* dialogs() const { return dialogs_; }

    // Throws the project away: every object freed, every slot empty.
    virtual void ResetProject();

    // Project file.
    static const QString& CurrentVersionText();
    int GetVersionNumber() const;
    static int VersionNumber(const QString& versionText);
    // Writes the project to the device; throws ArchiveException on a write error. The
    // header names the file written (by default ProjectPath).
    void StoreProject(Archive& ar);
    void StoreProject(Archive& ar, const QString& writtenPath);
    // Reads a project; the open project is replaced only when the whole file reads.
    // Returns false (after telling the user) when the file is refused or damaged, or
    // when any step (`opened` the last, run once the project stands and its window has
    // gone) throws anything: the open project then comes back, and what failed is told
    // in its language. Should even that throw, the project is left empty, with no file
    // (OpenLostProject), never half of one.
    bool LoadProject(Archive& ar, const std::function<void()>& opened = {});
    // Whether the last open could not bring back the project open before it.
    bool OpenLostProject() const { return openLostProject_; }
    // The steps of an open, in order.
    enum class OpenStage { Version, SetAside, Records, Language, Take, Rebuild, Tree, Notes, Opened };
    // Told as an open enters each step (tests make a step fail there).
    static inline std::function<void(OpenStage)> OpenStageWatch;
    // Told once the project set aside by an open that failed is back in place, before
    // its areas are made again (tests make the restore fail there).
    static inline std::function<void()> RestoreWatch;
    // Bytes the project may hold for what its areas declare, while it is edited and
    // when it is opened alike (tests set a smaller figure).
    static inline std::int64_t ProjectBudgetBytes = CostBudget::ProjectBytes;
    // What the project's records declare, one function of the records and the screen
    // alone: the programs' borders and each area's parts (AreaCost), shared parts once.
    // Areas and program borders left out of the open are not counted, nor the area
    // `without` (the object itself, never another of its key) or the border of
    // `withoutProgram`.
    CostTally CountedCost(const CControlWindow* without = nullptr, const CLEDView* withoutProgram = nullptr) const;
    std::int64_t ProjectCost() const { return CountedCost().Total(); }
    // An area's parts, by the kind its key names (none for an unknown kind).
    static CostParts AreaCostOf(const CControlWindow& area);
    // The project as it would be saved, with one change: a candidate in place of the
    // area it was made from (`Live`; null: a new area, the last of its kind in its
    // program), or a program's border from a candidate program.
    struct CostChange {
        const CControlWindow* Live = nullptr;
        const CControlWindow* Record = nullptr;
        const AreaKind* RecordKind = nullptr;
        const CLEDView* Program = nullptr;
        const CLEDView* ProgramRecord = nullptr;
    };
    // How an open of that project counts it: every record in file order (a program's
    // border, then its areas kind by kind), an area or a program's border that does
    // not fit in what is left left out (with the border its border item). The editor
    // leaves out exactly these.
    struct OpenCount {
        std::int64_t Total = 0;
        std::vector<const CControlWindow*> LeftOut; // in file order; the candidate itself when left out
        std::vector<const CLEDView*> BordersLeftOut; // the programs whose border is left out
        bool Leaves(const CControlWindow& area) const;
        bool LeavesBorder(const CLEDView& program) const;
        // Whether it leaves out an area or a program's border the project counts now.
        bool LeavesCounted(const ProjectModel& project) const;
    };
    OpenCount CountAsOpened(const CostChange& change) const;
    OpenCount CountAsOpened() const { return CountAsOpened(CostChange()); }
    // How an edit stands with the budget, judged on the candidate before the area
    // (`live`, null for a new one) is touched, as the next open would judge the saved
    // project: taken when the open would count it and every area counted now within
    // the budget; or,
    // for an area counted now, when it does not raise the project's cost (the room it
    // frees goes to the areas left out, in file order, as at the next open). An area
    // left out of the open takes every edit and is counted again once it fits.
    struct CostVerdict {
        bool Taken = true;
        bool Counted = true;
        // The count leaves some area out (the candidate or another).
        bool LeavesOut = false;
    };
    CostVerdict JudgeArea(const CControlWindow* live, const CControlWindow& candidate, const AreaKind& kind) const;
    // The same for a program's border: taken when the count with it counts it and keeps
    // every area counted now, or when it does not raise the cost; a border left out
    // takes every edit.
    bool ProgramBorderTaken(const CLEDView& live, const CLEDView& candidate) const;
    // Whether the project holds the area as its record now stands (a size being
    // dragged); never for an area left out of the open.
    bool FitsAsItStands(const CControlWindow& area) const
    {
        return !area.CostLeftOut && CountedCost(&area).With(AreaCostOf(area)) <= ProjectBudgetBytes;
    }
    // While an open rebuilds the areas it read (some of it on other threads), the canvas
    // draws nothing of the project: a repaint asked for meanwhile waits for its end.
    bool DrawingHeld() const { return drawingHeld_; }
    // While an open replaces the project: what a pane hands over meanwhile (a typed
    // value as its field loses the focus) addressed the project being replaced.
    bool Opening() const { return opening_; }
    // Cuts an area text to MaxAreaTextBytes at a whole character; true when it did.
    static bool CapAreaText(QString& text);

    // Settings files beside the program; mode "r" or "w".
    void ReadWriteLedConfig(const char* mode);
    void ReadWriteNetConfig(const char* mode);
    // Takes a screen-parameter record as the screen of the project: a width or height
    // that cannot be drawn is not taken; a change of what the project file holds
    // marks the project modified.
    void SetLedParameters(const CLedParameterSet& record);
    // The largest screen side the canvas draws; sides of 1 up to it can be drawn.
    static constexpr int MaxScreenSide = 4096;
    static bool IsDrawableScreenSide(std::int64_t side) { return side >= 1 && side <= MaxScreenSide; }
    // The scan code from a scan-type name and the five wiring flags (unchanged when
    // the name matches none).
    void EncodeScanType(const QString& scanTypeName);

    // Lookups.
    CLEDView* FindProgram(const QString& key) const;
    CControlWindow* FindArea(const QString& key) const;
    static int KindOfKey(const QString& key); // -1 for an unknown kind word
    KindSlot<CControlWindow>& AreaSlot(int kind) { return AreaSlots[std::size_t(kind - 1)]; }
    const KindSlot<CControlWindow>& AreaSlot(int kind) const { return AreaSlots[std::size_t(kind - 1)]; }
    // Counters of slot k (0 programs, 1..12 areas) by slot number.
    std::int32_t& HighestIndex(int kind);
    std::int32_t& RunningNumber(int kind);
    std::int32_t& SelectedIndex(int kind);
    // The largest number a key takes: an open takes no counter that leaves no room for
    // one more key, so the editor gives none past it.
    static constexpr std::int32_t MaxKeyNumber = std::numeric_limits<std::int32_t>::max() - 1;
    // Whether slot k has a key left for one more object; when not, the user is told.
    bool CheckKeyLeft(int kind);
    // The same, said to no one.
    bool KeyLeft(int kind) const;
    // Counts one more object of slot k and gives its key ("Caption,3"); the slot's
    // text of the name format takes HighestIndex. Without a key left (CheckKeyLeft)
    // nothing is counted and the key is empty.
    QString NewKey(int kind);
    bool HasContent() const;
    CLEDView* CurrentProgram() const; // the program at SelectedIndex of slot 0, or null
    // Every area of a program (the content kinds in slot order), or with the border
    // items.
    std::vector<CControlWindow*> AreasOf(const QString& programKey, bool withBorderItems = false) const;
    // The border item of an owner, or null.
    CControlWindow* BorderItemOf(const QString& ownerKey) const;
    // The name a border item takes from its owner's.
    static QString BorderItemName(const QString& ownerName);
    // What names a program's border: its border item, or the name one would take.
    QString ProgramBorderName(const CLEDView& program) const;

    // The name the tree and the canvas show for an area: marked when the open left
    // it out.
    static QString TreeName(const CControlWindow& area);
    // The names of the areas the open left out that are still left out, in the
    // order of the kinds' slots: what a compile, a preview and the tree name. Without
    // `tooLargeToDraw`, not those too large to draw: their own message tells them
    // (NotDrawableMessages).
    QStringList LeftOutNames(bool tooLargeToDraw = true) const;
    // One message each for the areas left out because they are too large to draw,
    // with their size, in the same order.
    QStringList NotDrawableMessages() const;

    // Sends the project's size label to the tree; with SendSizeLabels, those of every
    // program and of every area of a kind that reports its size. The totals shown count
    // no area left out of the open, which holds nothing; the stored totals keep what
    // the file holds.
    void SendProjectSizeLabel();
    void SendProgramSizeLabel(const CLEDView& program);
    void SendSizeLabels();
    // When the areas left out are no longer those the totals shown were sent for (an
    // edit left one out or brought one back), the totals are sent again.
    void FollowLeftOutTotals();

    // "SimplifiedChinese" 0, "TraditionalChinese" 1, anything else 2; ".inf" and
    // "config\language\" are taken out first.
    static int LanguageIndexOf(QString text);
    // A stored language path as a file inside config/language; empty otherwise.
    QString LanguageFilePath(const QString& stored) const { return ResolveLanguagePath(stored); }

    MessageTarget* MainFrame = nullptr;

    PROGRESSINFO ProgressInfo;
    CNetConfig NetConfig;
    // Written on the UI thread, read by the preview players.
    std::atomic<bool> PreviewRunning = false;
    std::array<std::uint8_t, 4> ScanCode{};
    QString ScanTypeName;
    bool RowReverse = false;
    bool DataReverse = true;
    bool LatchReverse = false;
    bool BlankDouble = false;
    bool RedGreenSwap = false;
    std::int32_t ChosenLanguage = 0;

protected:
    // The view that shows the project: what its programs and areas draw on and where
    // their panes send their messages. None for a project no view shows.
    virtual AreaHost* Host() { return nullptr; }
    virtual MessageTarget* ViewTarget() { return nullptr; }

    void ShowError(const QString& text, const QString& detail = QString());
    // What an open makes again of one area it has read: its pages and its border,
    // and what its first drawing needs (PrepareDrawing, on another thread).
    virtual void RebuildArea(CControlWindow& area, const AreaKind& ops, int programIndex);
    // The open's last step before its tree is shown: what the first drawing of the
    // opened project needs beside its areas (the view: its surface at the new size),
    // made with the windows answering. Throws OpenCancelled.
    virtual void PrepareCanvas() {}
    QString ResolveLanguagePath(const QString& stored) const;
    void ApplyProjectLanguage();
    // Reads the files a change to the language at path reads, by other work.
    void ReadAheadLanguage(const QString& path) const;
    void RestoreShownLanguage(const QString& path);

    Dialogs* dialogs_ = nullptr;
    OpenProgress* openProgress_ = nullptr;
    QString programFolder_;

private:
    // The screen parameters the project file keeps, from a record: a side the canvas
    // cannot draw is not taken.
    void TakeStoredScreen(const CLedParameterSet& record);
    // The steps of an open: what the file holds read into `staged`, the project set
    // aside into `held` first; how it ended.
    enum class OpenOutcome { Opened, Failed, Cancelled };
    // `languageShown` is called just before the file's language is shown. drawnAfter:
    // the open's last step draws the opened program, which the tree's selections then
    // only choose.
    OpenOutcome OpenInto(Archive& ar, OpenProgressScope& progress, ProjectModel& held, bool& setAside,
                         const std::function<void()>& languageShown, bool drawnAfter);
    // Runs steps of an open; how the open ended when a step threw, and what it threw
    // (told once the project before is back, in its language).
    OpenOutcome GuardedOpenSteps(const std::function<OpenOutcome()>& steps, std::exception_ptr& failure);
    void TellOpenFailure(const Archive& ar, const std::exception_ptr& failure);
    // Each area's note (what it could not do as it was read or brought back), taken.
    void TellAreaNotes();
    void ReadRecords(Archive& ar, ProjectModel& staged, int fileVersion, int& textsCut);
    void TakeStaged(ProjectModel& staged, const QString& openedPath, const QString& playFile);
    static bool CountersHold(ProjectModel& staged);
    void RestoreHeld(ProjectModel& held);
    // After a restore that threw: no project rather than half of one, with no file, in
    // the language `shownLanguage` names.
    void DropHalfRestored(const QString& shownLanguage);
    // What the area's first drawing needs (PrepareDrawing), made on another thread
    // while the windows answer. Throws OpenCancelled.
    void PrepareAreaDrawing(CControlWindow& area);
    // After the file has been read: each area counted in file order, those past the
    // budget left out (named in leftOut), the others rebuilt.
    void RebuildLoadedProject(OpenProgressScope& progress, QStringList& leftOut);
    // The tree of the project; an open shows it through its window.
    void ShowProjectTree(OpenProgressScope* progress = nullptr);
    ProjectState& State() { return *this; }

    // What the areas left out hold in the totals: of one program, or of all (null).
    std::int64_t LeftOutSize(const CLEDView* program) const;
    QStringList LeftOutKeys() const;
    // The areas left out when the totals shown were last sent.
    QStringList totalsLeftOut_;

    // Where the next reset puts the project instead of freeing it (an open under way).
    ProjectModel* setAside_ = nullptr;
    bool drawingHeld_ = false;
    bool opening_ = false;
    bool openLostProject_ = false;
};

} // namespace korva
