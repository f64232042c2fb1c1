#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

#include "preview/previewengine.h"
#include "platform/commandids.h"
#include "platform/messages.h"
#include "platform/painter.h"
#include "shell/areahost.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "shell/projectmodel.h"

class QTemporaryDir;

namespace korva {

class HeldMessages;

class Archive;
class Dialogs;
struct FRAMENOTICE;
struct AreaKind;
struct TREEITEM;

// The view of the project: the project's owner (the model it derives from keeps
// the programs, areas, settings and file), its canvas, commands, mouse editing,
// pane changes and preview. A core object: the canvas widget forwards to it and
// shows its drawing; everything it asks of the user goes through Dialogs,
// everything it tells the frame goes by message to MainFrame.
class CKORVAView : public ProjectModel, public MessageTarget, public AreaHost {
public:
    explicit CKORVAView(Dialogs* dialogs = nullptr, MessageTarget* mainFrame = nullptr);
    ~CKORVAView() override;
    CKORVAView(const CKORVAView&) = delete;
    CKORVAView& operator=(const CKORVAView&) = delete;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What areas ask of the view.
    const CLedParameterSet& ScreenParameters() const override { return LedParameters; }
    const QString& ProgramFolder() const override { return ProjectModel::ProgramFolder(); }
    Dialogs* dialogs() const override { return ProjectModel::dialogs(); }
    void AreaSizeChanged(CControlWindow& area) override;
    void DrawResizeBand(CControlWindow& area) override;
    void ReselectArea(CControlWindow& area) override;
    void RepaintCanvas() override { InvalidateCanvas(); }
    std::int64_t CostLeftFor(const CControlWindow& area) const override;

    // An edit made on a candidate: a copy of the area's record that the edit changes
    // and the budget judges before the area is touched. While one is worked on, what
    // it asks of the view (its pane shown again, its size reported) waits for it to
    // be taken, and is then done for the area.
    struct CandidateEdit {
        const AreaKind* Kind = nullptr;
        std::unique_ptr<CControlWindow> Record;
        // The area the record was made from (null: a new area).
        const CControlWindow* Live = nullptr;
        bool Reselect = false;
        // What grows with the area's content (its pages drawn, its border built), made
        // on the candidate by other work once it is judged and before the area takes
        // it, the window answering; a cancel there drops the candidate. Null: nothing.
        std::function<void(CControlWindow& candidate)> Make;
        // What the progress says meanwhile.
        QString MakeText;
        // The work asked for the canvas to be painted again.
        bool Repaint = false;
        // Whether what the kind must hold (prepare) is made for it: not for a change
        // that leaves the content as it is (a name, a place).
        bool Prepares = true;
        // Whether the making goes on to its end whatever the user answers: an area
        // the count brings back comes back.
        bool MakesToEnd = false;
    };
    // Judges the candidate of `area` (null: a new area), prepares it and takes it into
    // the area. False, after telling the user, when the budget refuses it or the user
    // cancelled its preparation: the area is then as it was. `area` is found again
    // after a preparation that waited (null when it went meanwhile).
    bool TakeCandidate(CControlWindow*& area, CandidateEdit& edit);
    // After an edit that changed what the project counts: the areas left out become
    // those the next open of the project would leave out. One that comes back is made
    // whole as an edit that makes it fit makes it; one past what is left lets go of
    // what it holds.
    void SettleLeftOut();
    // The canvas after a pane's change: the area the pane shows drawn on top, framed.
    void ShowPaneArea(CControlWindow& area);
    // What an edit changed between two areas of a kind: nothing (a pane's echo), only
    // what they show and the file does not keep, or the record the file keeps.
    enum class RecordChange { None, Unkept, Kept };
    RecordChange CompareRecords(const AreaKind& kind, CControlWindow& a, CControlWindow& b) const;
    // Puts the room the records are compared in into memory, as the program starts:
    // otherwise the first edit pays for its pages (the room is kept after it).
    void MakeRecordRoom();
    // The drag's start, where a resize refused or cancelled ends, the project marked
    // as it was.
    struct ResizeStart {
        QString Key;
        QPoint ProgramPos;
        QPoint ScreenPos;
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        bool Modified = false;
    };
    ResizeStart resizeStart_;
    // The end of a mouse resize: the size judged on a candidate, then taken with its
    // pages and border, or the area back where the drag started.
    void EndAreaResize(CControlWindow& area);
    // The program whose border switch the budget refused: the program pane asks for
    // the border item after the switch, and that request makes none.
    QString borderRefusedProgram_;

    // The folder project files go to by default (documents folder + "/KORVA").
    void SetDocumentsFolder(const QString& folder) { documentsFolder_ = folder; }

    // Stops a running preview first: no player may still read what the reset frees.
    void ResetProject() override;

    // Start-up of a fresh or just reset view: settings files, language, first program.
    void OnInitialUpdate();
    void OnAddProgram();

    // File commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnAppExit();
    // The documents folder (the one set, else the user's), and the project folder in it.
    QString DocumentsFolder() const;
    QString ProjectFolder() const;
    QString EnsureProjectFolder();
    // The main window's title: the project file's name, or the program's alone.
    QString WindowTitle() const;
    void ShowWindowTitle();
    // The path a chosen name is saved under; none when the ".ZQ" rule named another
    // existing file and the user would not have it replaced.
    std::optional<QString> ProjectPathFor(const QString& chosen);
    static QString NextFreeProjectName(const QString& folder);
    // Writes the project to a path safely; false (after telling the user) on failure.
    bool SaveProjectTo(const QString& path);
    bool OpenProjectFrom(const QString& path);
    bool AskToSaveProject();

    // Card data file (compiler/): compiles the project for the screen's orientation
    // (false at once for an orientation that is neither).
    bool CompileCardData(const QString& path);
    bool CompilePosterLed(const QString& path);
    bool CompileBarLed(const QString& path);

    // Recent files: at most 4, newest first.
    QStringList RecentFiles() const;
    void AddRecentFile(const QString& path);

    // ---- The view's window: canvas widget, caret, commands and language menu ----
    // (canvas/canvaswidget.cpp drives these; canvas/viewlanguage.cpp holds the bodies.)

    // What the view asks of its window. The canvas widget provides it; without one
    // (tests) nothing is shown and popups choose nothing.
    class CanvasHost {
    public:
        virtual ~CanvasHost() = default;
        // Repaint the canvas at once.
        virtual void Invalidate() = 0;
        // A popup of {command id, text} items at the cursor moved by offset; the
        // chosen id, 0 when the popup closed without a choice.
        virtual int TrackPopupMenu(const std::vector<std::pair<int, QString>>& items, QPoint offset) = 0;
        // Rewrite the texts of the main window's menu bar.
        virtual void RelabelMainMenu() = 0;
        // The main window's title.
        virtual void SetWindowTitle(const QString&) {}
    };
    CanvasHost* Canvas = nullptr;
    // The picture the canvas widget shows, in canvas coordinates.
    Bitmap Surface;

    // Messages the canvas widget forwards to windowProc. Mouse messages carry the
    // client point in lParam (x in the low 16 bits, y in the next 16, both signed)
    // and the MK_ button flags in wParam; key messages the virtual-key code.
    static constexpr UINT WM_KEYDOWN = 0x0100;
    static constexpr UINT WM_KEYUP = 0x0101;
    static constexpr UINT WM_MOUSEMOVE = 0x0200;
    static constexpr UINT WM_LBUTTONDOWN = 0x0201;
    static constexpr UINT WM_LBUTTONUP = 0x0202;
    static constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
    static constexpr UINT WM_RBUTTONDOWN = 0x0204;
    static constexpr UINT WM_RBUTTONUP = 0x0205;
    static constexpr UINT WM_MOUSELEAVE = 0x02A3;
    static constexpr WPARAM MK_LBUTTON = 0x0001;
    static constexpr WPARAM MK_RBUTTON = 0x0002;
    static constexpr WPARAM MK_SHIFT = 0x0004;
    static constexpr WPARAM MK_CONTROL = 0x0008;
    static LPARAM PointToLParam(QPoint p)
    {
        return LPARAM((std::uint32_t(std::uint16_t(p.x())) | (std::uint32_t(std::uint16_t(p.y())) << 16)));
    }
    static QPoint PointFromLParam(LPARAM l)
    {
        return {std::int16_t(std::uint16_t(l & 0xFFFF)), std::int16_t(std::uint16_t((l >> 16) & 0xFFFF))};
    }

    // Window creation and focus: the caret is a 2 x 15 white bar that exists only
    // while the canvas has the focus, shown at the caret position less the scroll
    // position. The canvas widget draws it.
    int OnCreate();
    void OnSetFocus();
    void OnKillFocus();
    Bitmap CaretBitmap;
    bool CaretShown = false;
    QPoint CaretShownAt;

    // Command routing: language picks (ids from LanguageCommandBase up) first, then
    // the view's own commands. True when the command was handled.
    static constexpr int LanguageCommandBase = ID_LANGUAGE_FIRST;
    bool OnCmdMsg(int commandId);
    // Whether the view has a handler for the command (menus grey the others).
    bool HandlesCommand(int commandId) const;
    // Command 32889: the popup of the language files in config/language.
    void OnLanguage();
    void RelabelMainMenu();

    // ---- Canvas editing: drawing, mouse, add and delete, selection, border notices,
    // pane changes, close sequence, tools (canvas/view*.cpp, canvas/canvasedit.cpp) ----

    // Painting. The canvas is drawn into Surface (canvas coordinates); what is drawn
    // during a message is shown when the outermost message or command ends.
    void OnDraw();
    // The times OnDraw drew a program (tests count what an open draws).
    int ProgramDraws = 0;
    // The times an area's content was drawn on the canvas (tests count what a
    // selection draws).
    int AreaDraws = 0;
    // Repaint the whole canvas, the background erased: later (at the end of the
    // message), or at once with UpdateCanvas.
    void InvalidateCanvas();
    void UpdateCanvas();
    void RepaintCanvasNow() { InvalidateCanvas(); UpdateCanvas(); }
    // The same, the area framed before framed again.
    void RepaintKeepingFrame();
    // The area the canvas shows with the selection frame; empty when none. A repaint
    // of the whole canvas draws no frame.
    QString FramedAreaKey;
    // The framed area has just been drawn with its frame: nothing drawn since.
    void NoteFramedDrawn() { framedAtWrite_ = surfaceWrites_; }
    // The canvas shows the area framed as it stands: nothing was drawn over it and no
    // repaint waits, so a draw of it again would put the same on the canvas.
    bool ShowsFramed(const CControlWindow& area) const;
    // The surface for drawing, sized to the window and the programs; marks it shown.
    Bitmap& CanvasSurface() override;
    // Shows the surface in the canvas window when something was drawn.
    void PresentCanvas();
    // The size CanvasSurface gives the surface now.
    QSize SurfaceSize() const;
    // The part of the surface the canvas window shows: its scroll position and client
    // size. The whole surface without a window of its own (tests give WindowSize).
    Rect SeenPart() const;
    // Where drawing the canvas anew may write: everywhere, or, while the canvas shows a
    // pane's change, only what the window shows.
    const Rect& PaintLimit() const { return paintLimit_; }
    // The canvas window scrolled or changed its size: what a pane's change left
    // undrawn beyond the window is drawn now, before it is seen.
    void CanvasScrolled();
    // Size of the view's window (frame and scroll bars included) and of its client
    // area. WindowSize, when set, stands for both (tests); otherwise the canvas
    // window is asked.
    QSize CanvasWindowSize() const;
    QSize CanvasClientSize() const;
    QSize WindowSize;
    // Keeps the canvas from being shown until the outermost batch ends.
    class PaintBatch {
    public:
        explicit PaintBatch(CKORVAView& view);
        ~PaintBatch();
        PaintBatch(const PaintBatch&) = delete;
        PaintBatch& operator=(const PaintBatch&) = delete;

    private:
        CKORVAView& view_;
    };

    // Mouse editing. Points are canvas coordinates.
    enum class CanvasCursor { Arrow, SizeWE, SizeNS, SizeNWSE, SizeNESW, SizeAll };
    CanvasCursor Cursor = CanvasCursor::Arrow; // the pointer shape the last move asked for
    void OnLButtonDown(QPoint point);
    void OnMouseMove(WPARAM flags, QPoint point);
    void OnLButtonUp(QPoint point);
    void OnMouseLeave();
    void OnKeyDown(WPARAM key);
    RectL ProgramRectOf(const CLEDView& program) const; // hit-test rectangle
    static RectL AreaRect(const CControlWindow& area);
    static bool Inside(const RectL& rect, QPoint point);
    static bool HitsArea(const CControlWindow& area, QPoint point); // one pixel tolerance
    // The resize zone of the area under the point ("" none) and its cursor; where
    // zones overlap the later one in the zone order wins.
    static QString ResizeZoneAt(const CControlWindow& area, QPoint point, CanvasCursor* cursor = nullptr);
    // The caret at (CaretX, CaretY) less the scroll position.
    void ShowCaret();
    // The inner top-left corner of a program, where a selection puts the caret.
    QPoint ProgramInnerCorner(const CLEDView& program) const;

    // Add and delete commands.
    void OnAddStaticText();
    void OnAddCaption();
    void OnAddMoving();
    void OnAddPhoto();
    void OnAddFlash();
    void OnAddDate();
    void OnAddDial();
    void OnAddCipherTime();
    void OnAddTemperature();
    void OnDelete();
    // Adds one area of a kind with the given operations to the current program; the
    // created area, or null when refused. The commands pass the kind's table line;
    // a kind that is not built yet makes nothing.
    CControlWindow* AddArea(int kind, const AreaKind& ops);
    // The add command's record of a new area of the current program (not added yet).
    std::unique_ptr<CControlWindow> NewAreaRecord(int kind, const AreaKind& ops, CLEDView& program);
    // Places a new area at the caret and moves the caret past it.
    void PlaceNewArea(CControlWindow& area, const AreaKind& ops, const CLEDView& program);
    CControlWindow* AddAreaOfKind(int kind);
    // The available size of a program: the screen less its border.
    QSize AvailableSize(const CLEDView& program) const;
    // A delete record from the tree ("DEL" in front of the level); the record loses
    // the "DEL".
    void OnDeleteRecord(TREEITEM& record);
    // The key by value: it may be the key of the object being destroyed.
    void DeleteArea(QString key, TREEITEM* record = nullptr);
    void DeleteProgram(QString key);
    // The commands of the canvas: add, delete, tools, test patterns.
    bool OnEditCommand(int commandId);
    static bool HandlesEditCommand(int commandId);

    // Selection and main-window messages.
    void OnSelectItem(WPARAM wParam, TREEITEM& record);
    void OnMainWindow(const TREEITEM& record);
    void OnShowGrid(LPARAM on);
    // Runs the brightness command of the slider; set by the card link.
    std::function<void()> BrightnessConfirmed;

    // Border notices.
    void OnFrameNotice(const FRAMENOTICE& notice);
    // Whether the area's edit will take its border switched off.
    bool AreaBorderOffTaken(const QString& ownerKey) const;
    // The border items of an owner go, from the tree too.
    void RemoveBorderItems(const QString& ownerKey, CLEDView* program);

    // Pane changes: the program pane and the area panes.
    void OnProgramPaneChange(int code, const CLEDView& copy);
    void OnAreaPaneChange(UINT message, int code, const CControlWindow& copy);
    // Follow-up steps the pane code tables use.
    void SendTreeLabel(const CControlWindow& area);
    void SendTreeLabel(const CLEDView& program);
    // The area's pane loads it again; `refused`: after an edit of it was refused or
    // cancelled, the field typed in shows what the area holds as well.
    void RefreshPane(CControlWindow& area, bool refused = false);
    // Whether the border switch of a copy may be applied to an owner: switching off,
    // or an owner that already has its border item, always; otherwise while its
    // program has a free window place.
    bool BorderSwitchAllowed(const CLEDView* program, const QString& ownerKey, bool switchOn) const;
    // A size from a pane below 1 becomes 1; nothing else is limited.
    static void KeepDrawableSize(CControlWindow& area);

    // Close sequence (UM_CLOSEAPP): both settings files, the save question, the
    // preview stopped, the quit request.
    void OnCloseApp();
    // Ends the application's message loop; by default QCoreApplication::exit(0).
    std::function<void()> QuitApplication;
    bool QuitPosted = false;
    // Stops the preview threads; the preview engine hooks in here.
    void StopPreviewThreads();
    std::function<void()> StopPreviewHook;

    // Tools menu and test patterns.
    void OnToolPaint();
    void OnToolNotepad();
    void OnToolCalculator();
    // Starts the first program of a list found on the search path; false (after
    // telling the user) when none is found or it does not start.
    bool StartTool(const QString& settingKey, const QStringList& defaults, int menuSlot);
    // Program names of a tool: the setting "Tools/<key>" or the defaults.
    static QStringList ToolCandidates(const QString& settingKey, const QStringList& defaults);
    // Starts a program with an argument list (no shell); replaceable in tests.
    std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
    void OnTestPatterns();
    // The test command with the kind that takes the pictures (the picture-text kind's
    // table line in the program; tests may pass another).
    bool TestPatternsWith(const AreaKind& pictureKind);
    // The hatch and solid patterns of a screen: 2 for one colour, 6 for two colours.
    static std::vector<Bitmap> MakeTestPatterns(int width, int height, int colourMode);
    // Writes a 24-bit bottom-up Windows bitmap file; false when it cannot be written.
    static bool SaveBitmapFile(const QString& path, const Bitmap& bitmap);
    // The private folder of the last test patterns (empty before the first).
    QString TestPatternFolder() const;

private:
    void FlushCanvas();
    CandidateEdit* candidate_ = nullptr;
    // Runs what the candidate must hold (its kind's prepare) and its Make by other
    // work; false when the user cancelled it.
    bool MakeCandidate(CandidateEdit& edit, bool prepare, bool make);
    // The two records an edit compares are written here, the room kept from one edit
    // to the next: fresh room would fault in its pages at the first key after every
    // open, which gives the freed memory back.
    mutable QByteArray comparedRecords_[2];
    // Pane changes that come while an edit's work runs wait for it, in order.
    int paneWork_ = 0;
    struct WaitingPaneChange {
        UINT Message = 0;
        int Code = 0;
        std::unique_ptr<CControlWindow> Area;
        std::unique_ptr<CLEDView> Program;
    };
    std::vector<WaitingPaneChange> waitingPaneChanges_;
    // Those that waited, once no work runs.
    void RunWaitingPaneChanges();
    // What a pane's change tells while it is judged and made, shown once it is done.
    HeldMessages* editMessages_ = nullptr;
    // The shared codes of the area panes (name, place, size, border block) on a
    // candidate; what follows them once taken is noted in `steps`.
    struct PaneSteps {
        bool TreeLabel = false;
        bool Rebuild = false;
        bool Border = false;
        bool Repaint = false;
        bool Own = false;
    };
    bool ApplySharedPaneCode(const AreaKind& pane, CControlWindow& area, const CControlWindow& copy, int code,
                             PaneSteps& steps);
    void RunPaneSteps(const AreaKind& pane, CControlWindow& area, int code, const PaneSteps& steps);
    // The part of the steps that grows with the content, on the candidate.
    static void MakePaneSteps(const AreaKind& pane, CControlWindow& area, int code, const PaneSteps& steps);
    void AreaPaneChange(const AreaKind& pane, int code, const CControlWindow& copy);
    // The program pane's border codes and its other fields.
    static void TakeProgramBorder(CLEDView& program, const CLEDView& copy, int code);
    // The border pictures of a program's candidate, made by other work while the
    // window answers; false when the user cancelled.
    bool MakeProgramBorder(CLEDView& candidate);
    bool TakeProgramField(CLEDView& program, const CLEDView& copy, int code);
    // While a candidate is worked on, the view keeps what it asks for.
    class CandidateScope {
    public:
        CandidateScope(CandidateEdit*& slot, CandidateEdit& edit) : slot_(slot), outer_(slot) { slot = &edit; }
        ~CandidateScope() { slot_ = outer_; }
        CandidateScope(const CandidateScope&) = delete;
        CandidateScope& operator=(const CandidateScope&) = delete;

    private:
        CandidateEdit*& slot_;
        CandidateEdit* outer_;
    };
    // An area the count brings back: what it must hold made on a candidate, then its
    // pages and border. One that cannot get the memory stays left out, as it was.
    void BringBack(CControlWindow* area, const AreaKind& kind);
    // An edit of `area` (null: a new area named `name`) that could not get memory
    // anywhere in its judging or making: nothing of it is taken, what it told is
    // dropped, the user hears why, and the pane shows the area as it stands.
    void RefuseForMemory(CControlWindow* area, const QString& name);
    // The area if its kind's array still holds it (a wait may have let it go).
    CControlWindow* HeldArea(const AreaKind& kind, const CControlWindow* area) const;
    int paintDepth_ = 0;
    bool repaintPending_ = false;
    Rect paintLimit_{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    // A drawing limited to what the window shows left the rest of the surface as it was.
    bool unseenStale_ = false;
    bool CoversSurface(const Rect& r) const;
    // A white surface an open made ahead for the size the opened project draws at.
    Bitmap spareSurface_;
    bool surfaceDirty_ = false;
    // Counts the surface handed out for drawing; the count when the framed area was
    // drawn last.
    std::uint64_t surfaceWrites_ = 0;
    std::uint64_t framedAtWrite_ = ~std::uint64_t(0);
    // Left out of the repaint: a selection draws it framed right after.
    QString framedNext_;
    // Above 0 while the pane is asked to load an area (it sends back what it shows).
    int paneLoading_ = 0;
    QPoint lastPointer_;
    std::shared_ptr<QTemporaryDir> patternFolder_;
    // ---- end of canvas editing ----

protected:
    AreaHost* Host() override { return this; }
    void PrepareCanvas() override;
    MessageTarget* ViewTarget() override { return this; }

private:
    void LoadSettingsLanguage();

    QString documentsFolder_;

    // ---- Preview: start and stop commands and the players (canvas/viewpreview.cpp,
    // preview/previewengine.*) ----
public:
    // Commands 32827 and 32828. The start returns when the frame's nested loop ends.
    void OnStartPreview();
    void OnStopPreview();
    bool OnPreviewCommand(int commandId);
    static bool HandlesPreviewCommand(int commandId);
    // The player threads, parked; hooks their end into StopPreviewThreads.
    void StartPreviewThreads();
    // Before a project reset, a load or anything that frees programs or areas: stops
    // a running preview (with its notice) and waits until no player runs a pass.
    void StopPreviewAndWait();
    // Right before one area is freed while the preview may go on: no player reaches
    // it once this returns.
    void ReleaseFromPreview(const CControlWindow* area);
    PreviewEngine& Preview() { return preview_; }

private:
    void ReselectForPreview();
    // Declared last so it is destroyed first: the players end before the objects
    // they play.
    PreviewEngine preview_{*this};
    // ---- end of preview ----
};

} // namespace korva
