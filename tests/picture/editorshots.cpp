// Not a test: the caption and text editors with some text, as PNG files for looking
// at. Usage: xvfb-run -a picture_editor_shots <output folder>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>

#include "content/picture/ui/photocaption.h"
#include "content/picture/ui/phototext.h"
#include "platform/dialogs.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "texts/uitexttable.h"
#include "support/scripteddialogs.h"

using namespace korva;

namespace {

// Five passes of the event loop let events queued by earlier passes run as well, so the grab shows
// finished layout and painting.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Text goes in one character at a time through the control's cursor, and a newline starts a new
// block rather than inserting the character itself.
void Type(PhotoEditorDialog& editor, const QString& text)
{
    QTextEdit* edit = editor.TextControl();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            edit->textCursor().insertBlock();
        else
            edit->textCursor().insertText(QString(c));
    }
}

// Every entry of that colour is selected and activated as a user's pick would be; with no match,
// nothing changes.
void PickColour(CColorSelectComboBox* list, qint64 colour)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->ItemColour(i) == colour) {
            list->setCurrentIndex(i);
            list->activated(i);
        }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UiTexts().SetBuiltinTexts();
    // The pictures go to the first argument's folder, or to the current directory when none is
    // given.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    // The editors' RTF files live here and are removed when it goes.
    QTemporaryDir dir;
    ScriptedDialogs dialogs;

    CPhotoCaption caption(&dialogs);
    caption.FilePath = dir.filePath(QStringLiteral("caption.rtf"));
    caption.resize(720, 360);
    caption.show();
    Type(caption, QStringLiteral("欢迎光临 "));
    caption.SizeList()->setCurrentText(QStringLiteral("24"));
    // Setting the text emits no activation, so it is emitted here to apply the size.
    caption.SizeList()->activated(caption.SizeList()->currentIndex());
    PickColour(caption.TextColourList(), 65280);
    caption.ToggleBold();
    Type(caption, QStringLiteral("Welcome"));
    // Formats go to the word at the caret: a space first, then the next look.
    Type(caption, QStringLiteral(" "));
    caption.ToggleBold();
    PickColour(caption.TextColourList(), 65535);
    Type(caption, QStringLiteral("新品上市"));
    Settle();
    caption.grab().save(QDir(out).filePath(QStringLiteral("caption-editor.png")));

    CPhotoText text(&dialogs);
    text.FilePath = dir.filePath(QStringLiteral("text.rtf"));
    text.AreaWidth = 192;
    text.resize(720, 420);
    text.show();
    Type(text, QStringLiteral("营业时间\n每天 9:00 - 21:00，节假日照常营业。欢迎新老顾客光临选购。"));
    // A cursor at the document's start puts the caret in the first paragraph, so the alignment and
    // spacing below act on it.
    QTextCursor first(text.TextControl()->document());
    text.TextControl()->setTextCursor(first);
    text.Align(3);
    text.LineSpacingList()->setCurrentIndex(2);
    text.ChooseLineSpacing(2);
    PickColour(text.BackColourList(), 255);
    PickColour(text.BackColourList(), 0);
    Settle();
    text.grab().save(QDir(out).filePath(QStringLiteral("text-editor.png")));
    return 0;
}
