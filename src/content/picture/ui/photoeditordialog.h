#pragma once

#include <functional>
#include <optional>

#include <QDialog>
#include <QString>

#include "platform/bitmap.h"
#include "content/picture/rtfwriter.h"
#include "platform/messages.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QMenu;
class QTextBlockFormat;
class QTextCharFormat;
class QTextEdit;

namespace korva {

class CColorSelectComboBox;
class CControlButton;
class Dialogs;

// The rich-text editor of a picture-text item, shared by the caption and the text
// editor: it keeps the item file equal to its document (written at the start for a
// new item, after every change and on closing) and tells the owner after each write,
// synchronously, so the owner can read the file at once.
class PhotoEditorDialog : public QDialog {
    Q_OBJECT
public:
    // Text slots and messages that tell the two editors apart.
    struct Texts {
        int title;
        int labels[4];        // font, size, colour, background
        int tips[4];          // font, size, colour, background
        int styleTips[3];     // bold, italic, underline
        int openTip, saveTip;
        int textColours;      // first of four: red, green, yellow, "空(黑色)"
        int backColours;      // the same four for the background
        int defaultFace;
        int menu;             // first of the seven context-menu texts
        UINT changed, init, backColour;
    };

    // Set by the opener before the editor starts.
    QString FilePath;          // the item file; "C:\" is no file
    int AreaWidth = 400;
    int AreaHeight = 200;
    MessageTarget* Owner = nullptr;
    QString Mode;              // "Modify" for an existing item
    ColorRef BackColor = 0;
    // Reads a Word document (or RTF of another program) into text; nothing when it
    // cannot. The word processor by default.
    std::function<std::optional<RtfWriter::Document>(const QString& path)> ReadWordDocument;

    // Runs the start once (also done on the first show).
    void Start();

    // The operator's commands, as the buttons, lists and menu call them.
    void ToggleBold();
    void ToggleItalic();
    void ToggleUnderline();
    void ChooseFace(int index);
    void ChooseSize(int index);
    void ChooseTextColour(int index);
    void ChooseBackColour(int index);
    void OpenFile();
    void SaveFile();
    // Shows the context menu at a point of the text control's viewport.
    void ShowContextMenu(const QPoint& viewportPos);

    QTextEdit* TextControl() const { return text_; }
    QComboBox* FontList() const { return fonts_; }
    QComboBox* SizeList() const { return sizes_; }
    CColorSelectComboBox* TextColourList() const { return textColours_; }
    CColorSelectComboBox* BackColourList() const { return backColours_; }
    QMenu* ContextMenu() const { return menu_; }
    CControlButton* Button(int id) const;

    // OK and Enter do nothing: Enter belongs to the text.
    void accept() override {}
    // Cancel, Escape and the close box: the document goes to the item file first.
    void reject() override;

protected:
    PhotoEditorDialog(const Texts& texts, Dialogs* dialogs, QWidget* parent);

    // The text editor's start steps; its own controls go into row 2 of Grid().
    virtual void StartMore() {}
    QGridLayout& Grid() const { return *grid_; }

    // Applies a character format where the operator works: the selection, or the word
    // at the caret and what is typed next.
    void ApplyCharFormat(const QTextCharFormat& format);
    // Applies a paragraph format to the paragraphs of the selection.
    void ApplyBlockFormat(const std::function<void(QTextBlockFormat&)>& change);
    CControlButton* MakeButton(int id, int hover, int normal, int pressed, int spare, int tip);
    QLabel* MakeLabel(int slot);
    void Send(UINT message, LPARAM lParam = 0);

    QTextEdit* text_ = nullptr;

private:
    void OnContentsChanged();
    // The document to the item file; false when nothing was written.
    bool WriteItemFile();
    void WriteAndReport();
    bool LoadRtf(const QString& path);
    void LoadText(const QString& path);
    void ImportWord(const QString& path);
    // The document stopped at the height the editor can lay out.
    void TellTooTall();
    // A file chosen that could not be opened (gone, no regular file: a pipe, a device).
    void TellUnopened(const QString& path);

    Texts texts_;
    Dialogs* dialogs_;
    bool started_ = false;
    bool quiet_ = false;       // while the editor itself changes the document
    bool changedQuietly_ = false;
    bool formatting_ = false;  // a format command, not typing
    QString openState_;        // "OPEN" while a file is opened
    bool bold_ = false;
    bool italic_ = false;
    bool underline_ = false;
    QComboBox* fonts_ = nullptr;
    QComboBox* sizes_ = nullptr;
    CColorSelectComboBox* textColours_ = nullptr;
    CColorSelectComboBox* backColours_ = nullptr;
    QMenu* menu_ = nullptr;
    QGridLayout* grid_ = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace korva
