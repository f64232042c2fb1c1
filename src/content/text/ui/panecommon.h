#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "content/text/textlook.h"
#include "shell/ui/panewindow.h"
#include "shell/ui/widgets/placecontrol.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QWidget;

namespace korva {

class CColorSelectComboBox;
class CControlButton;
class CControlWindow;
class Dialogs;
class PaneBorderBlock;
class PlainTextBox;
struct TextLook;

// Helpers every property pane of a text kind shares.
namespace pane {

// Selects the first item whose text begins with the text, letters compared without
// regard to case; with none the list keeps its selection. False when none matched.
bool ShowInList(QComboBox& list, const QString& text);

// The number a numeric edit stands for: every character that is not a decimal digit
// counts as 0; an empty text is 0; too many digits saturate at the largest value.
std::int32_t DigitRule(const QString& text);
// X positions are raised and widths lowered to multiples of 8 (within 32 bits).
std::int32_t RaiseToMultipleOf8(std::int32_t value);
std::int32_t LowerToMultipleOf8(std::int32_t value);
// Seconds typed into a stay edit as milliseconds, saturated.
std::int32_t SecondsToMilliseconds(std::int32_t seconds);

// The pictures of the panes' picture buttons, by resource number (178-189).
QPixmap ButtonBitmap(int resource);
// The rounded face under a picture button's symbol, in one of its looks (0 normal,
// 1 hover, 2 on/pressed), over the whole pixmap the painter draws on.
void DrawButtonFace(QPainter& p, const QPixmap& pixmap, int look);

// Text files for a text area. A file with a UTF-8 (or UTF-16) byte-order mark, or one
// that is valid UTF-8 with characters beyond ASCII, is read as such; anything else as
// code page 936. The text ends at the first NUL; lone line feeds become CR LF, the
// line end the text kinds break lines at.
QString DecodeTextFile(const QByteArray& bytes);
// The largest text file a pane loads: as much as an area takes.
constexpr qint64 MaxTextFileBytes = MaxAreaTextBytes;
// Reads a text file for a pane (DecodeTextFile); nothing, after telling the user why,
// when it cannot be opened or read or is larger than MaxTextFileBytes.
std::optional<QString> ReadTextFile(const QString& path, Dialogs& dialogs);

// Line ends between the kinds ("\r\n") and the text edit ("\n").
QString ToStoredLineEnds(const QString& edited);
QString ToEditorLineEnds(const QString& stored);

// The conventions every area pane follows, whatever its kind.

// The program folder a pane was given, or the application's folder when none was.
QString ProgramFolderOr(const QString& given);

// The property column at a pane's left: the group (1182), the labels and the name,
// x, y, width and height edits, made with the edit ids in that order.
struct PropertyEdits {
    QLineEdit* name = nullptr;
    QLineEdit* x = nullptr;
    QLineEdit* y = nullptr;
    QLineEdit* width = nullptr;
    QLineEdit* height = nullptr;
};
PropertyEdits BuildPropertyColumn(QWidget* pane, const int (&ids)[5]);
// A load: the area's name, position and size into the column.
void ShowPlace(const PropertyEdits& edits, const CControlWindow& area);
// A load: the area's identity (name, keys, view) into the pane's working copy.
void CopyIdentity(CControlWindow& copy, const CControlWindow& area);
// The number a position or size edit holds after its rule (a multiple of 8, or a
// kind's own) has been applied to what was typed; a number the rule changed is
// shown in the edit with `quiet` held, so no handler takes it for typing.
std::int32_t TakeTyped(QLineEdit& edit, const std::function<std::int32_t(std::int32_t)>& rule, bool& quiet);
// The area a pane shows, found again by key (through `find`, else the view the
// copy names); null when it is gone.
CControlWindow* ShownArea(const CControlWindow& copy, const QString& key,
                          const std::function<CControlWindow*(const QString&)>& find);
// After a sent size: the edit shows the size the area holds, where the view kept
// another one (a width of 1 to 7 is lowered to 0, and the area keeps 1).
void ShowHeldSize(QLineEdit& edit, const CControlWindow* area, bool& quiet);

// The style buttons "B", "I", "U" (1045-1047), left to right from `at`, all off.
struct StyleButtons {
    CControlButton* bold = nullptr;
    CControlButton* italic = nullptr;
    CControlButton* underline = nullptr;
};
StyleButtons BuildStyleButtons(QWidget* pane, QPoint at);
// Names the picture buttons for a screen reader in the language shown.
void NameStyleButtons(const StyleButtons& buttons);
// One of the buttons on or off: its pictures and its "styleOn" property.
void ShowStyleButton(const StyleButtons& buttons, CControlButton* button, bool on);
// A loaded look: bold on above 799, off at 200 or less; a weight between the two
// looks leaves the bold button as it is.
void ShowStyle(const StyleButtons& buttons, std::int32_t weight, bool italic, bool underline);
// The open button (pictures 187-189) at its place.
CControlButton* BuildOpenButton(QWidget* pane, int id, const QRect& geometry);
// The word the open button's pictures and tip show, in the language shown.
QString OpenButtonCaption();
// The open button's tip, name and pictures in the language shown.
void ApplyOpenButtonTexts(CControlButton& open);

// Every face a pane offers: those the font layer maps to installed fonts, then the
// installed families not among them.
QStringList FaceNames();

// The LED colour a colour list's name stands for: the list names red, green and
// yellow by three slots from redSlot on. False, and colour untouched, for any other.
bool ColourOfName(const QString& name, int redSlot, std::int32_t& colour);
// The list's name of an LED colour; nothing for any other colour.
std::optional<QString> NameOfColour(std::int32_t colour, int redSlot);

// Label, group-box and button texts from their slots: {control id, text slot}.
void ApplyLabelTexts(QWidget& pane, const std::vector<std::pair<int, int>>& labels);

// The filters of the open dialog for a text file.
QStringList TextFileFilters();
// Where open dialogs start: the documents folder, made when missing; the user's
// documents when none is given.
QString StartFolder(const QString& documentsFolder);
// The open dialog, starting in the documents folder (made when missing; the user's
// documents when none is given) with the file name of a text slot ("Text.txt" for
// 0): the chosen path, or nothing after a cancel.
std::optional<QString> AskOpenPath(Dialogs& dialogs, const QString& documentsFolder, int fileNameSlot,
                                   const QStringList& filters);

// The border block at origin with its seven codes (on, one-colour, multi-colour,
// colour, speed, custom, effect): its edits go out through send, the border notice
// to the working copy's view; loadedArea finds the area last loaded, or null.
PaneBorderBlock* BuildBorderBlock(QWidget* pane, QPoint origin, const int (&codes)[7], CControlWindow& copy,
                                  std::function<void(int)> send, std::function<CControlWindow*()> loadedArea,
                                  const QString& programFolder);

} // namespace pane

// The control ids, change codes and texts in which the three text panes differ.
struct TextPaneLayout {
    UINT message = 0;
    int codeText = 0;
    int codeName = 0;
    int codeX = 0;
    int codeY = 0;
    int codeWidth = 0;
    int codeHeight = 0;
    int codeFace = 0;
    int codeSize = 0;
    int codeColour = 0;
    int codeBold = 0;
    int codeItalic = 0;
    int codeUnderline = 0;
    int codeCharWidth = 0;
    int codeCharHeight = 0;
    // Border block: on, one-colour, multi-colour, colour, speed, custom, effect.
    int borderCodes[7] = {};
    int textEditId = 1033;
    int colourListId = 1041;
    int faceLabelId = 1205;
    int colourLabelId = 1190;
    int redSlot = 28;     // the pane's colour names: red, then green and yellow
    int faceSlot = 31;    // the default face
    int fileNameSlot = 0; // the open dialog's file name; 0 for "Text.txt"
    // Label and group-box texts: {control id, text slot}.
    std::vector<std::pair<int, int>> labels;
    bool lengthLimits = true;    // name 50 characters, position and size 10
    bool halfWidthOnSize = true; // a size sets the width to half of it and shows both
    bool characterEditsShown = true;
};

// The common behaviour of the three text panes: a working copy of the kind, the
// property column (name, position, size), the edit area (face, size, colour, style
// buttons, text, text file) and the border block. A load copies an area into the
// controls and the working copy and sends nothing; every edit writes its value into
// the working copy and sends the pane message with its change code and the copy.
class CTextPane : public PaneWindow {
    Q_OBJECT
public:
    ~CTextPane() override;

    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The control of a dialog id, or null.
    QWidget* Control(int id) const;
    template <typename T>
    T* ControlAs(int id) const
    {
        return qobject_cast<T*>(Control(id));
    }

    CControlWindow& Copy() { return *copy_; }
    const TextPaneLayout& Layout() const { return layout_; }

    // What the pane asks of the user; the pane's own Qt dialogs by default.
    void SetDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    // The folder the open dialog starts in (the documents folder by default).
    void SetDocumentsFolder(const QString& folder) { documentsFolder_ = folder; }
    // Finds the area the pane shows by key, for the border notice. Without it the
    // pane asks the view in the working copy.
    std::function<CControlWindow*(const QString& key)> FindArea;

    // Loads a text file into the text as the open button does, without the dialog.
    bool LoadTextFile(const QString& path);

protected:
    // The copy is a content object of the pane's kind (a TextLook too).
    CTextPane(TextPaneLayout layout, std::unique_ptr<CControlWindow> copy, const QString& programFolder, QWidget* parent);

    template <typename T>
    T* Make(int id, const QRect& geometry, const QString& text = QString());

    // Builds the property column and the edit area's common controls, and the border
    // block at its place; the panes add their own controls after.
    void BuildCommon(const QRect& editArea, const QPoint& borderOrigin);
    // ApplyTexts: the common part, then the kind's own lists, then the border lists.
    void ApplyTexts();
    virtual void ApplyKindTexts() {}
    // The kind's own part of a load (further fields, effect block).
    virtual void LoadKind(const CControlWindow& area) { (void)area; }
    // Start state of the border block; the panes call it from their start-up.
    void StartBorderBlock();

    void Send(int code);
    bool Loading() const { return loading_; }
    class LoadGuard {
    public:
        explicit LoadGuard(CTextPane& pane) : pane_(pane), was_(pane.loading_) { pane.loading_ = true; }
        ~LoadGuard() { pane_.loading_ = was_; }

    private:
        CTextPane& pane_;
        bool was_;
    };

    TextPaneLayout layout_;
    std::unique_ptr<CControlWindow> copy_;
    TextLook& look_;
    PaneBorderBlock* border_ = nullptr;
    QString programFolder_;

private:
    // `refused`: shown again after its edit was refused or cancelled.
    void Load(const CControlWindow& area, bool refused = false);
    void SetStyleButton(CControlButton* button, bool on);
    void FillFontList();

    void OnName();
    void OnText();
    void OnX();
    void OnY();
    void OnWidth();
    void OnHeight();
    void OnFace();
    void OnSize();
    void OnColour();
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnCharHeight();
    void OnCharWidth();
    void OnOpen();

    std::unique_ptr<Dialogs> ownDialogs_;
    Dialogs* dialogs_ = nullptr;
    QString documentsFolder_;
    QString loadedKey_;
    bool loading_ = false;

    QLineEdit* name_ = nullptr;
    QLineEdit* x_ = nullptr;
    QLineEdit* y_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    CColorSelectComboBox* colour_ = nullptr;
    CControlButton* bold_ = nullptr;
    CControlButton* italic_ = nullptr;
    CControlButton* underline_ = nullptr;
    CControlButton* open_ = nullptr;
    PlainTextBox* text_ = nullptr;
    QLineEdit* charHeight_ = nullptr;
    QLineEdit* charWidth_ = nullptr;
};

template <typename T>
T* CTextPane::Make(int id, const QRect& geometry, const QString& text)
{
    return PlaceControl<T>(this, id, geometry, text);
}

} // namespace korva
