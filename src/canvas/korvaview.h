#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QDateTime>
#include <QString>

#include "link/ledparameterset.h"
#include "link/netconfig.h"
#include "link/progressinfo.h"
#include "link/projectset.h"
#include "platform/messages.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"

namespace korva {

class Archive;
class Dialogs;

// The thirteen kind slots, in memory order (also the canvas's drawing order).
enum Kind : int {
    KindProgram = 0,
    KindStaticText,
    KindMoving,
    KindCaption,
    KindPhoto,
    KindFlash,
    KindDate,
    KindDial,
    KindCipherTime,
    KindTemperature,
    KindHumidity,
    KindNoise,
    KindFrameManage,
    KindCount
};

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

// The owner of the whole project: every program and every area in one slot per
// kind, the screen parameters and schedule, and the editing, preview, link and
// scan state. A core object: the canvas widget forwards to it and shows its
// drawing; everything it asks of the user goes through Dialogs, everything it
// tells the frame goes by message to MainFrame.
class CKORVAView : public MessageTarget {
public:
    explicit CKORVAView(Dialogs* dialogs = nullptr, MessageTarget* mainFrame = nullptr);
    ~CKORVAView() override;
    CKORVAView(const CKORVAView&) = delete;
    CKORVAView& operator=(const CKORVAView&) = delete;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The folder the program's config/ and language/ lie in.
    void SetProgramFolder(const QString& folder) { programFolder_ = folder; }
    const QString& ProgramFolder() const { return programFolder_; }
    // The folder project files go to by default (documents folder + "/KORVA").
    void SetDocumentsFolder(const QString& folder) { documentsFolder_ = folder; }
    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    void SetMainFrame(MessageTarget* frame) { MainFrame = frame; }
    Dialogs* dialogs() const { return dialogs_; }

    // State reset shared by construction and the project reset.
    void InitDefaults();
    // Throws the project away: every object freed, every slot empty.
    void ResetProject();

    // Project file.
    static const QString& CurrentVersionText();
    int GetVersionNumber() const;
    static int VersionNumber(const QString& versionText);
    // Writes the project to the device; throws ArchiveException on a write error.
    void StoreProject(Archive& ar);
    // Reads a project; the open project is replaced only when the whole file reads.
    // Returns false (after telling the user) when the file is refused or damaged.
    bool LoadProject(Archive& ar);

    // Settings files beside the program; mode "r" or "w".
    void ReadWriteLedConfig(const char* mode);
    void ReadWriteNetConfig(const char* mode);

    // Start-up of a fresh or just reset view: settings files, language, first program.
    void OnInitialUpdate();
    void OnAddProgram();

    // File commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    void OnAppExit();
    QString EnsureProjectFolder();
    static QString NextFreeProjectName(const QString& folder);
    // Writes the project to a path safely; false (after telling the user) on failure.
    bool SaveProjectTo(const QString& path);
    bool OpenProjectFrom(const QString& path);
    bool HasContent() const;

    // Card data file (compiler/): compiles the project for the screen's orientation
    // (false at once for an orientation that is neither); the scan code from a
    // scan-type name and the five wiring flags (unchanged when the name matches none).
    bool CompileCardData(const QString& path);
    bool CompilePosterLed(const QString& path);
    bool CompileBarLed(const QString& path);
    void EncodeScanType(const QString& scanTypeName);

    // Lookups.
    CLEDView* FindProgram(const QString& key) const;
    CControlWindow* FindArea(const QString& key) const;
    static int KindOfKey(const QString& key); // -1 for an unknown kind word
    KindSlot<CControlWindow>& AreaSlot(int kind) { return areas_[std::size_t(kind - 1)]; }
    const KindSlot<CControlWindow>& AreaSlot(int kind) const { return areas_[std::size_t(kind - 1)]; }
    KindSlot<CLEDView> ProgramArray;
    // Counters of slot k (0 programs, 1..12 areas) by slot number.
    std::int32_t& HighestIndex(int kind);
    std::int32_t& RunningNumber(int kind);
    std::int32_t& SelectedIndex(int kind);

    // Recent files: at most 4, newest first.
    QStringList RecentFiles() const;
    void AddRecentFile(const QString& path);

    MessageTarget* MainFrame = nullptr;

    QString ProjectVersion = CurrentVersionText();
    bool Modified = true;
    bool GridOn = true;
    QString SelectedProgramKey;
    QString CurrentProgramKey;
    QString SelectedAreaKey = QStringLiteral("NULL");
    QString PreviousAreaKey;
    PROGRESSINFO ProgressInfo;
    RectL ProgramRect;
    QString MouseMode;
    QString ResizeEdge;
    QString SpareText;
    CLedParameterSet LedParameters;
    CNetConfig NetConfig;
    std::int32_t CaretX = 0;
    std::int32_t CaretY = 0;
    QString ProjectPath;
    CProjectSet ProjectSchedule;
    bool TrackLeave = true;
    std::int32_t AnswerCounter = 0;
    QString LinkState = QStringLiteral("NULL");
    std::int32_t PreviewCountdown = -1;
    std::int32_t PreviewProgram = 0;
    std::int32_t LastPreviewProgram = -1;
    bool PreviewRunning = false;
    std::array<bool, 3> PreviewStartFlags{true, true, true};
    QDateTime PreviewStartTime = QDateTime::currentDateTime();
    std::array<std::uint8_t, 4> ScanCode{};
    QString ScanTypeName;
    bool RowReverse = false;
    bool DataReverse = true;
    bool LatchReverse = false;
    bool BlankDouble = false;
    bool RedGreenSwap = false;
    std::int32_t NewProgramPlayMode = PlaySequential;
    std::int32_t TotalDataSize = 1280;
    std::int32_t ScrollX = 0;
    std::int32_t ScrollY = 0;
    std::int32_t ChosenLanguage = 0;
    QString LanguagePath;
    // The file name the project information pane shows; not in the project file.
    QString PlayFileText;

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
    static constexpr int LanguageCommandBase = 1991;
    bool OnCmdMsg(int commandId);
    // Whether the view has a handler for the command (menus grey the others).
    bool HandlesCommand(int commandId) const;
    // Command 32889: the popup of the language files in config/language.
    void OnLanguage();
    void RelabelMainMenu();
    // 0 when the text names "SimplifiedChinese", else 1 for "TraditionalChinese",
    // else 2; ".inf" and "config\language\" are taken out first.
    static int LanguageIndexOf(QString text);
    // A stored language path as a file inside config/language; empty otherwise.
    QString LanguageFilePath(const QString& stored) const { return ResolveLanguagePath(stored); }

private:
    void ShowError(const QString& text);
    QString ResolveLanguagePath(const QString& stored) const;
    void ApplyProjectLanguage();
    void LoadSettingsLanguage();

    std::array<KindSlot<CControlWindow>, KindCount - 1> areas_;
    Dialogs* dialogs_ = nullptr;
    QString programFolder_;
    QString documentsFolder_;
};

} // namespace korva
