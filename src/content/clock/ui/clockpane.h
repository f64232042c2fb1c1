#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QRect>
#include <QString>
#include <QStringList>

#include "content/text/ui/panecommon.h"
#include "shell/ui/panewindow.h"
#include "shell/ui/widgets/placecontrol.h"

class QComboBox;
class QLineEdit;

namespace korva {

class CColorSelectComboBox;
class CControlButton;
class CControlWindow;
class Dialogs;
class PaneBorderBlock;

// Where the panes of the clock kinds differ: their message, the ids of their
// property edits, their border codes and their label texts.
struct ClockPaneLayout {
    UINT message = 0;
    // Property edits: name, x, y, width, height; they send the message + 1 to + 5.
    int nameId = 1035;
    int xId = 1036;
    int yId = 1006;
    int widthId = 1037;
    int heightId = 1049;
    // The y edit reacts to every change (the dial's) instead of the loss of focus.
    bool yOnChange = false;
    // The height edit reacts to every change (the picture-text pane's).
    bool heightOnChange = false;
    // A load reports the values it put into the edits that react to every change,
    // each whose text it changed, with its code, as those edits would (the dial's and
    // the temperature's panes). The view copies the same value back.
    bool echoLoads = false;
    // Border block: on, one-colour, multi-colour, colour, speed, custom, effect.
    int borderCodes[7] = {};
    // Labels and group boxes: {control id, text slot}.
    std::vector<std::pair<int, int>> labels;
    // The default file name of the open dialog (a text slot).
    int fileNameSlot = 0;
};

// What every pane of a clock kind shares: a working copy of the kind that carries
// each edit to the view, the property column (name, position, size), the border
// block, and the font, colour, size and style controls the kinds build from.
//
// A load copies only the area's identity, its toggles and its border into the
// working copy, fills the controls and sends nothing; every edit stores its value in
// the working copy and sends the pane message with its change code. Until an area is
// loaded the copy has no view, and edits go nowhere.
class CClockPane : public PaneWindow {
    Q_OBJECT
public:
    ~CClockPane() override;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The control of a dialog id, or null.
    QWidget* Control(int id) const;
    template <typename T>
    T* ControlAs(int id) const
    {
        return qobject_cast<T*>(Control(id));
    }

    CControlWindow& Copy() { return *copy_; }
    const ClockPaneLayout& Layout() const { return layout_; }

    // What the pane asks of the user; the pane's own Qt dialogs by default.
    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // The folder the open dialog starts in (the documents folder by default).
    void SetDocumentsFolder(const QString& folder) { documentsFolder_ = folder; }
    // Finds the shown area by key for the border notice; without it the notice
    // names no object and the view finds the area by its key.
    std::function<CControlWindow*(const QString& key)> FindArea;

protected:
    CClockPane(ClockPaneLayout layout, std::unique_ptr<CControlWindow> copy, const QString& programFolder,
               QWidget* parent);

    template <typename T>
    T* Make(int id, const QRect& geometry, const QString& text = QString());

    // The property group (1182) at the pane's left with its five edits.
    void BuildPropertyColumn();
    // The border block with its frame at origin; the start state follows.
    void BuildBorderBlock(QPoint origin);

    // Labels from their slots, the kind's own lists, the border lists.
    void ApplyTexts();
    virtual void ApplyKindTexts() {}
    // The kind's part of a load: its toggles into the copy, its values into the
    // controls. Runs with sending held off.
    virtual void LoadKind(const CControlWindow& area) = 0;
    // Heights some kinds keep even; the others take what was typed.
    virtual std::int32_t HeightRule(std::int32_t typed) const { return typed; }

    void Send(int code);
    bool Loading() const { return loading_; }
    class LoadGuard {
    public:
        explicit LoadGuard(CClockPane& pane) : pane_(pane), was_(pane.loading_) { pane.loading_ = true; }
        ~LoadGuard() { pane_.loading_ = was_; }
        LoadGuard(const LoadGuard&) = delete;
        LoadGuard& operator=(const LoadGuard&) = delete;

    private:
        CClockPane& pane_;
        bool was_;
    };

    // Lists. Numbers as "%d" from `from` to `to`; the item that shows a value.
    static void FillNumbers(QComboBox& list, int from, int to, int step = 1);
    static bool SelectNumber(QComboBox& list, std::int32_t value);
    // Every face the font layer knows, the slot's face selected.
    void FillFaces(QComboBox& list, int defaultSlot);
    static bool SelectText(QComboBox& list, const QString& text);
    // Colour lists: the three LED colours, red selected; a name maps back to its
    // colour by the list's own three slots (red, green, yellow from redSlot on).
    static void FillColours(CColorSelectComboBox& list, int redSlot);
    static bool ColourFromList(const QComboBox& list, int redSlot, std::int32_t& colour);
    static void ShowColour(QComboBox& list, int redSlot, std::int32_t colour);

    // The style buttons "B", "I", "U" (1045-1047) at `at`, with their handlers.
    // toggle: the bold button's rule, ToggledWeight unless given.
    void BuildStyleButtons(QPoint at, std::int32_t& weight, std::uint8_t& italic, std::uint8_t& underline,
                           int codeBold, int codeItalic, int codeUnderline,
                           std::int32_t (*toggle)(std::int32_t) = nullptr);
    // Their pictures for a loaded look: weight above 799 on, 200 or less off.
    void ShowStyle(std::int32_t weight, bool italic, bool underline);
    // 200 or less becomes 800, 800 or more 200; weights between stay.
    static std::int32_t ToggledWeight(std::int32_t weight);
    // The open dialog with filters, starting in the documents folder with the
    // layout's file name: the chosen path, or nothing after a cancel.
    std::optional<QString> AskOpenPath(const QStringList& filters);
    // The folder open dialogs start in: the one set, else the documents folder.
    QString StartFolder() const;
    // What the pane asks of the user.
    Dialogs& PaneDialogs() const { return *dialogs_; }

    // The open button (1057) at `at`: a text file into text, sent with its code.
    CControlButton* BuildOpenButton(QRect geometry, int id = 1057);
    // An edit of the kind that reacts to every change, with its handler, for the
    // report of a load (echoLoads).
    void EchoOnLoad(QLineEdit* edit, std::function<void()> handler);
    // The open dialog, then the file's text; nothing after a cancel or a failure
    // (told to the user).
    std::optional<QString> AskTextFile();
    // A text file's text as the open button takes it; nothing after telling the user
    // why it could not be read.
    std::optional<QString> ReadTextFile(const QString& path);

    // The controls the kinds share, each wired to a field of the working copy and the
    // code it sends. Face and number lists send the chosen item, a size list also
    // setting `zeroed` (the width) to 0; a colour list its LED colour; a text edit
    // every change (and, with echo, a load that changed it).
    void ConnectFaceList(QComboBox* list, QString& field, int code);
    void ConnectNumberList(QComboBox* list, std::int32_t& field, int code, std::int32_t* zeroed = nullptr);
    void ConnectColourList(CColorSelectComboBox* list, int redSlot, std::int32_t& field, int code);
    void ConnectTextEdit(QLineEdit* edit, QString& field, int code, bool echo = false);
    // A text put into an edit as the open button does: shown, stored, sent.
    void TakeText(QLineEdit& edit, QString& field, int code, const QString& text);
    // An open button that takes a text file into a text edit (AskTextFile, TakeText),
    // and the same without the dialog: false after telling the user why the file could
    // not be read.
    void ConnectOpenButton(CControlButton* open, QLineEdit* edit, QString& field, int code);
    bool LoadTextFileInto(const QString& path, QLineEdit& edit, QString& field, int code);
    // The start state of a font size list (5 to 123) and of a digit size list (6 to
    // 122 in steps of 2): 16 selected.
    static void FillFontSizes(QComboBox& list);
    static void FillDigitSizes(QComboBox& list);

    QLineEdit* NameEdit() const { return edits_.name; }
    QLineEdit* XEdit() const { return edits_.x; }
    QLineEdit* YEdit() const { return edits_.y; }
    QLineEdit* WidthEdit() const { return edits_.width; }
    QLineEdit* HeightEdit() const { return edits_.height; }
    PaneBorderBlock& Border() { return *border_; }

    ClockPaneLayout layout_;
    std::unique_ptr<CControlWindow> copy_;
    QString programFolder_;

private:
    // `refused`: shown again after its edit was refused or cancelled.
    void Load(const CControlWindow& area, bool refused = false);
    void LoadAll(const CControlWindow& area);

    void OnName();
    void OnX();
    void OnY();
    void OnWidth();
    void OnHeight();

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_ = nullptr;
    QString documentsFolder_;
    QString loadedKey_;
    bool loading_ = false;
    std::vector<std::pair<QLineEdit*, std::function<void()>>> echoes_;

    pane::PropertyEdits edits_;
    pane::StyleButtons style_;
    CControlButton* open_ = nullptr;
    PaneBorderBlock* border_ = nullptr;
};

template <typename T>
T* CClockPane::Make(int id, const QRect& geometry, const QString& text)
{
    return PlaceControl<T>(this, id, geometry, text);
}

} // namespace korva
