#include "content/picture/ui/photoeditordialog.h"

#include <cmath>
#include <exception>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "content/picture/editordocument.h"
#include "content/picture/itemfiles.h"
#include "content/picture/rtfreader.h"
#include "content/picture/rtfwriter.h"
#include "content/picture/wordimport.h"
#include "content/text/ui/panecommon.h"
#include "platform/costbudget.h"
#include "platform/dialogs.h"
#include "platform/font.h"
#include "platform/quitsignals.h"
#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "texts/messageslots.h"
#include "texts/readfailure.h"
#include "texts/uitexttable.h"

namespace korva {

namespace {

struct EditorArt {
    int resource;
    char kind; // o open, s save, l left, c centre, r right
    int look;  // 0 normal, 1 hover, 2 pressed
};

const EditorArt* EditorArtOf(int resource)
{
    static constexpr EditorArt arts[] = {{191, 'r', 0}, {192, 's', 0}, {193, 'c', 0}, {194, 'l', 0}, {195, 'o', 0},
                                         {196, 'l', 1}, {197, 'o', 2}, {198, 'o', 1}, {199, 'r', 2}, {200, 'r', 1},
                                         {201, 's', 2}, {202, 's', 1}, {203, 'c', 2}, {204, 'c', 1}, {205, 'l', 2}};
    for (const EditorArt& a : arts)
        if (a.resource == resource)
            return &a;
    return nullptr;
}

// The word on the save picture: the File menu's "保存" in the language shown, without
// its access key and shortcut.
QString SaveCaption()
{
    QString text = UiTexts().Text(967);
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0)
        text.truncate(tab);
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text.trimmed().isEmpty() ? QStringLiteral("保存") : text.trimmed();
}

// The word on an open or save picture, in the language shown.
QString EditorCaption(int resource)
{
    const EditorArt* art = EditorArtOf(resource);
    if (!art || (art->kind != 'o' && art->kind != 's'))
        return QString();
    return art->kind == 'o' ? pane::OpenButtonCaption() : SaveCaption();
}

// Pictures of the editors' buttons by resource number: the style buttons are the
// panes' own; open, save and the three alignments are drawn here.
QPixmap EditorBitmap(int resource)
{
    if (resource >= 178 && resource <= 189)
        return pane::ButtonBitmap(resource);
    const EditorArt* art = EditorArtOf(resource);
    const bool wide = art && (art->kind == 'o' || art->kind == 's');
    QPixmap pixmap(wide ? 56 : 26, 24);
    pixmap.fill(Qt::transparent);
    if (!art)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink = art->look == 2 ? QColor(Qt::white) : QColor(20, 20, 20);
    pane::DrawButtonFace(p, pixmap, art->look);
    if (wide) {
        QFont font = p.font();
        font.setPixelSize(13);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(pixmap.rect(), Qt::AlignCenter, EditorCaption(resource));
        return pixmap;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    const int lengths[4] = {16, 10, 16, 10};
    for (int k = 0; k < 4; ++k) {
        const int w = lengths[k];
        const int x = art->kind == 'l' ? 5 : art->kind == 'r' ? 21 - w : 13 - w / 2;
        p.fillRect(x, 6 + 3 * k, w, 2, ink);
    }
    return pixmap;
}

QString DocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(folder);
    return folder;
}

QStringList Families(const QString& face, double points)
{
    QStringList families{face};
    const QString standIn = ResolveFace(face, int(std::lround(points * 4 / 3)));
    if (!standIn.isEmpty() && standIn != face)
        families << standIn;
    return families;
}

// Marks the document as being changed by the editor itself for a scope.
class Quiet {
public:
    explicit Quiet(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~Quiet() { flag_ = old_; }

private:
    bool& flag_;
    bool old_;
};

} // namespace

// FilePath starts as the no-file value, so WriteItemFile writes nothing until a path is set. Start
// fills every text when the dialog is first shown.
PhotoEditorDialog::PhotoEditorDialog(const Texts& texts, Dialogs* dialogs, QWidget* parent)
    : QDialog(parent), FilePath(NoFilePath()), texts_(texts), dialogs_(dialogs)
{
    auto* grid = new QGridLayout(this);
    grid_ = grid;
    // The pictures are given as hover, normal, pressed and a spare one; the style buttons below
    // reuse their normal picture as the spare.
    auto* open = MakeButton(1104, 198, 195, 197, 197, texts.openTip);
    auto* save = MakeButton(1105, 202, 192, 201, 201, texts.saveTip);
    connect(open, &QAbstractButton::clicked, this, &PhotoEditorDialog::OpenFile);
    connect(save, &QAbstractButton::clicked, this, &PhotoEditorDialog::SaveFile);

    fonts_ = new QComboBox(this);
    fonts_->setObjectName(QStringLiteral("1099"));
    fonts_->setMinimumWidth(150);
    sizes_ = new QComboBox(this);
    sizes_->setObjectName(QStringLiteral("1106"));
    textColours_ = new CColorSelectComboBox(this);
    textColours_->setObjectName(QStringLiteral("1107"));
    backColours_ = new CColorSelectComboBox(this);
    backColours_->setObjectName(QStringLiteral("1108"));
    // activated is emitted only for a user's choice, so filling and setting the lists in Start
    // applies no format.
    connect(fonts_, &QComboBox::activated, this, &PhotoEditorDialog::ChooseFace);
    connect(sizes_, &QComboBox::activated, this, &PhotoEditorDialog::ChooseSize);
    connect(textColours_, &QComboBox::activated, this, &PhotoEditorDialog::ChooseTextColour);
    connect(backColours_, &QComboBox::activated, this, &PhotoEditorDialog::ChooseBackColour);

    auto* bold = MakeButton(1004, 181, 179, 182, 179, texts.styleTips[0]);
    auto* italic = MakeButton(1005, 186, 178, 185, 178, texts.styleTips[1]);
    auto* underline = MakeButton(1006, 184, 180, 183, 180, texts.styleTips[2]);
    connect(bold, &QAbstractButton::clicked, this, &PhotoEditorDialog::ToggleBold);
    connect(italic, &QAbstractButton::clicked, this, &PhotoEditorDialog::ToggleItalic);
    connect(underline, &QAbstractButton::clicked, this, &PhotoEditorDialog::ToggleUnderline);

    auto* files = new QHBoxLayout;
    files->addWidget(open);
    files->addWidget(save);
    files->addStretch();
    auto* styles = new QHBoxLayout;
    styles->addWidget(bold);
    styles->addWidget(italic);
    styles->addWidget(underline);
    styles->addStretch();
    grid->addLayout(files, 0, 0, 1, 2);
    grid->addWidget(MakeLabel(texts.labels[0]), 0, 2);
    grid->addWidget(fonts_, 0, 3);
    grid->addWidget(MakeLabel(texts.labels[1]), 0, 4);
    grid->addWidget(sizes_, 0, 5);
    grid->addLayout(styles, 1, 0, 1, 2);
    grid->addWidget(MakeLabel(texts.labels[2]), 1, 2);
    grid->addWidget(textColours_, 1, 3);
    grid->addWidget(MakeLabel(texts.labels[3]), 1, 4);
    grid->addWidget(backColours_, 1, 5);
    // A character-spacing field keeps its ids but never shows: an item's spacing is
    // set in the pane's own spacing field, not in the editor.
    auto* spacingLabel = new QLabel(this);
    spacingLabel->setObjectName(QStringLiteral("1201"));
    auto* spacingEdit = new QLineEdit(this);
    spacingEdit->setObjectName(QStringLiteral("1169"));
    auto* spacingUnit = new QLabel(this);
    spacingUnit->setObjectName(QStringLiteral("1247"));
    spacingLabel->hide();
    spacingEdit->hide();
    spacingUnit->hide();

    text_ = new QTextEdit(this);
    text_->setObjectName(QStringLiteral("1098"));
    text_->setAcceptRichText(false); // pasted text takes the format at the caret
    text_->setContextMenuPolicy(Qt::CustomContextMenu);
    text_->setMinimumSize(480, 240);
    connect(text_, &QWidget::customContextMenuRequested, this, &PhotoEditorDialog::ShowContextMenu);
    connect(text_->document(), &QTextDocument::contentsChanged, this, &PhotoEditorDialog::OnContentsChanged);

    menu_ = new QMenu(this);
    // There are seven entries: undo, redo, a separator before the rest, and a last one with no
    // QTextEdit action, which clears the whole text. Start labels them from consecutive slots in
    // this order.
    const struct {
        int id;
        void (QTextEdit::*action)();
    } items[] = {{1998, &QTextEdit::undo},  {1997, &QTextEdit::redo},      {1991, &QTextEdit::cut},
                 {1992, &QTextEdit::copy},  {1993, &QTextEdit::paste},     {1994, &QTextEdit::selectAll},
                 {1995, nullptr}};
    for (int k = 0; k < 7; ++k) {
        if (k == 2)
            menu_->addSeparator();
        QAction* a = menu_->addAction(QString());
        a->setData(items[k].id);
        const auto action = items[k].action;
        // Each entry returns the focus to the text after acting.
        connect(a, &QAction::triggered, this, [this, action] {
            if (action) {
                (text_->*action)();
            } else {
                text_->selectAll();
                text_->textCursor().removeSelectedText();
            }
            text_->setFocus();
        });
    }

    grid->addWidget(text_, 10, 0, 1, 6);
    grid->setRowStretch(10, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
}

CControlButton* PhotoEditorDialog::MakeButton(int id, int hover, int normal, int pressed, int spare, int tip)
{
    auto* b = new CControlButton(this);
    b->setObjectName(QString::number(id));
    b->SetBitmaps(EditorBitmap(hover), EditorBitmap(normal), EditorBitmap(pressed), EditorBitmap(spare));
    // The caption of the normal picture, empty for pictures other than open and save.
    b->setAccessibleName(EditorCaption(normal));
    b->setProperty("tipSlot", tip);
    return b;
}

QLabel* PhotoEditorDialog::MakeLabel(int slot)
{
    auto* label = new QLabel(this);
    label->setProperty("textSlot", slot);
    return label;
}

CControlButton* PhotoEditorDialog::Button(int id) const
{
    return findChild<CControlButton*>(QString::number(id));
}

// The owner gets the message with wParam 0.
void PhotoEditorDialog::Send(UINT message, LPARAM lParam)
{
    sendMessage(Owner, message, 0, lParam);
}

void PhotoEditorDialog::showEvent(QShowEvent* event)
{
    // Start runs before the base show and does its work only once.
    Start();
    QDialog::showEvent(event);
}

// Quiet covers the whole start. started_ is still false meanwhile, so no change made here rewrites
// the file or sends the changed message.
void PhotoEditorDialog::Start()
{
    if (started_)
        return;
    const Quiet quiet(quiet_);
    const UiTextTable& t = UiTexts();

    // Texts and tips.
    setWindowTitle(t.Text(texts_.title));
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property("textSlot").isValid())
            label->setText(t.Text(label->property("textSlot").toInt()));
    for (CControlButton* b : findChildren<CControlButton*>())
        b->setToolTip(t.Text(b->property("tipSlot").toInt()));
    fonts_->setToolTip(t.Text(texts_.tips[0]));
    sizes_->setToolTip(t.Text(texts_.tips[1]));
    textColours_->setToolTip(t.Text(texts_.tips[2]));
    backColours_->setToolTip(t.Text(texts_.tips[3]));
    const QList<QAction*> actions = menu_->actions();
    int k = 0;
    // Separators are skipped, so the seven actions take slots menu to menu + 6.
    for (QAction* a : actions)
        if (!a->isSeparator())
            a->setText(t.Text(texts_.menu + k++));

    // The text control: black, and the default face at size 16 for what is empty.
    const QString face = t.Text(texts_.defaultFace);
    QFont font;
    font.setFamilies(Families(face, 12.8));
    // HeightOfSize(16) is 256, and 256 / 20 gives 12.8 points, the same size Families resolves the
    // face at.
    font.setPointSizeF(RtfWriter::HeightOfSize(16) / 20.0);
    text_->document()->setDefaultFont(font);
    QPalette palette = text_->palette();
    // The black base is replaced further down by BackColor.
    palette.setColor(QPalette::Base, Qt::black);
    text_->setPalette(palette);

    // Modify loads the existing item file, and Mode is then cleared. Later typing therefore gets
    // the list's face in OnContentsChanged.
    if (Mode == QStringLiteral("Modify")) {
        if (!IsNoFile(FilePath) && QFileInfo::exists(FilePath)) {
            CRtfReader reader;
            // A failed parse has already given its own message; a parsed document that does not
            // fit is told as too tall.
            if (reader.ParseRtf(FilePath, dialogs_) && !LoadEditorDocument(*text_->document(), reader.Doc))
                TellTooTall();
            text_->moveCursor(QTextCursor::Start);
        }
        Mode.clear();
    } else {
        // In any other mode the still-empty document is written to the item file and the init
        // message is sent.
        WriteItemFile();
        Send(texts_.init);
    }

    // Colour lists.
    FillColorComboWithBlack(*textColours_, t.Text(texts_.textColours + 3));
    // Slot + 3 is passed to the fill, and the first three items are then relabelled from slots + 0
    // to + 2.
    for (int i = 0; i < 3; ++i)
        textColours_->setItemText(i, t.Text(texts_.textColours + i));
    textColours_->setCurrentIndex(0);
    FillColorComboWithBlack(*backColours_, t.Text(texts_.backColours + 3));
    for (int i = 0; i < 3; ++i)
        backColours_->setItemText(i, t.Text(texts_.backColours + i));
    // When BackColor is not among the items, the item of colour 0 is selected. The base colour
    // below is BackColor in either case.
    if (!backColours_->SelectColour(BackColor))
        backColours_->SelectColour(0);
    palette.setColor(QPalette::Base, QColor(BackColor & 0xFF, (BackColor >> 8) & 0xFF, (BackColor >> 16) & 0xFF));
    text_->setPalette(palette);

    // Size and font lists.
    for (int size = 5; size <= 123; ++size)
        sizes_->addItem(QString::number(size));
    sizes_->setCurrentText(QStringLiteral("16"));
    QStringList families = QFontDatabase::families();
    // A default face that is not installed is put first, so the list can still show it.
    if (!families.contains(face))
        families.prepend(face);
    fonts_->addItems(families);
    fonts_->setCurrentText(face);

    // What is typed at the caret: size 16, red, the default face.
    text_->setCurrentCharFormat(EditorCharFormat({face, RtfWriter::HeightOfSize(16), LedRed, false, false, false}));

    // StartMore runs under Quiet and before started_ is set, so its changes are neither written
    // nor reported.
    StartMore();
    started_ = true;
}

// With a selection, the format merges into it. Without one, it goes to the word under the caret
// and to the caret's format for what is typed next. formatting_ keeps OnContentsChanged from
// putting the list's face over this change.
void PhotoEditorDialog::ApplyCharFormat(const QTextCharFormat& format)
{
    formatting_ = true;
    QTextCursor cursor = text_->textCursor();
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(format);
        text_->setFocus();
    } else {
        QTextCursor word = cursor;
        word.select(QTextCursor::WordUnderCursor);
        if (word.hasSelection())
            word.mergeCharFormat(format);
        text_->mergeCurrentCharFormat(format);
    }
    formatting_ = false;
}

void PhotoEditorDialog::ApplyBlockFormat(const std::function<void(QTextBlockFormat&)>& change)
{
    formatting_ = true;
    // change fills an empty block format, so only the properties it sets are merged into the
    // blocks under the caret.
    QTextBlockFormat format;
    change(format);
    text_->textCursor().mergeBlockFormat(format);
    text_->setFocus();
    formatting_ = false;
}

void PhotoEditorDialog::ToggleBold()
{
    // The toggle follows bold_, not the text at the caret, so each press flips the stored state
    // whatever the caret is on.
    bold_ = !bold_;
    QTextCharFormat f;
    f.setFontWeight(bold_ ? QFont::Bold : QFont::Normal);
    ApplyCharFormat(f);
}

void PhotoEditorDialog::ToggleItalic()
{
    italic_ = !italic_;
    QTextCharFormat f;
    f.setFontItalic(italic_);
    ApplyCharFormat(f);
}

void PhotoEditorDialog::ToggleUnderline()
{
    underline_ = !underline_;
    QTextCharFormat f;
    f.setFontUnderline(underline_);
    ApplyCharFormat(f);
}

void PhotoEditorDialog::ChooseFace(int index)
{
    if (index < 0)
        return;
    QTextCharFormat f;
    f.setFontFamilies(Families(fonts_->itemText(index), 12.8));
    ApplyCharFormat(f);
}

void PhotoEditorDialog::ChooseSize(int index)
{
    if (index < 0)
        return;
    QTextCharFormat f;
    // Size N becomes N × 16 / 20 points: size 16 gives 12.8 and size 5 gives 4.
    f.setFontPointSize(RtfWriter::HeightOfSize(sizes_->itemText(index).toInt()) / 20.0);
    ApplyCharFormat(f);
}

void PhotoEditorDialog::ChooseTextColour(int index)
{
    // No selection gives colour 0. The value's bytes are red, green and blue from low to high.
    const qint64 c = index >= 0 ? textColours_->ItemColour(index) : 0;
    QTextCharFormat f;
    f.setForeground(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    ApplyCharFormat(f);
}

void PhotoEditorDialog::ChooseBackColour(int index)
{
    const qint64 item = index >= 0 ? backColours_->ItemColour(index) : 0;
    // Only a positive item value is used, and 0 or a negative one gives 0. The owner gets the
    // value as lParam.
    const ColorRef c = item > 0 ? ColorRef(item) : 0;
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Base, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    text_->setPalette(palette);
    Send(texts_.backColour, LPARAM(c));
}

void PhotoEditorDialog::OnContentsChanged()
{
    // Changes made under Quiet are only recorded; the code that set Quiet writes them once
    // afterwards.
    if (quiet_) {
        changedQuietly_ = true;
        return;
    }
    if (!started_)
        return;
    try {
        // Typed text takes the face shown in the list.
        if (!formatting_ && Mode != QStringLiteral("Modify") && openState_ != QStringLiteral("OPEN")) {
            const QTextCursor caret = text_->textCursor();
            if (caret.position() > 0) {
                QTextCursor c(text_->document());
                c.setPosition(caret.position() - 1);
                c.setPosition(caret.position(), QTextCursor::KeepAnchor);
                const QString face = fonts_->currentText();
                const QStringList now = c.charFormat().fontFamilies().toStringList();
                if (!face.isEmpty() && (now.isEmpty() || now.first() != face)) {
                    const Quiet quiet(quiet_);
                    QTextCharFormat f;
                    f.setFontFamilies(Families(face, 12.8));
                    c.joinPreviousEditBlock();
                    c.mergeCharFormat(f);
                    c.endEditBlock();
                }
            }
        }
        // Every change rewrites the whole item file, and the changed message goes out only when
        // the save succeeded.
        WriteAndReport();
    } catch (const std::exception& e) {
        if (dialogs_)
            dialogs_->MessageBox(QString::fromLocal8Bit(e.what()), windowTitle(), MB_OK, MB_ICONERROR);
    }
}

bool PhotoEditorDialog::WriteItemFile()
{
    if (IsNoFile(FilePath))
        return false;
    const QByteArray bytes = RtfWriter::Write(EditorDocumentToRtf(*text_->document()));
    // False with no item path or when the save did not report Saved.
    return SaveDocumentFile(FilePath, {bytes}) == SaveResult::Saved;
}

void PhotoEditorDialog::WriteAndReport()
{
    if (WriteItemFile())
        Send(texts_.changed);
}

void PhotoEditorDialog::reject()
{
    // Closing by Escape or the close button writes the file once more, without the changed
    // message.
    WriteItemFile();
    QDialog::reject();
}

void PhotoEditorDialog::ShowContextMenu(const QPoint& viewportPos)
{
    // The menu opens 10 pixels above the pointer.
    menu_->popup(text_->viewport()->mapToGlobal(viewportPos) - QPoint(0, 10));
}

void PhotoEditorDialog::OpenFile()
{
    if (!dialogs_)
        return;
    FileRequest request;
    request.folder = DocumentsFolder();
    request.fileName = QStringLiteral("ZQRTF1.rtf");
    request.filters = {QStringLiteral("Data Files (*.rtf *.txt *.doc)"), QStringLiteral("All Files (*)")};
    const std::optional<QString> path = dialogs_->OpenFile(request);
    if (!path)
        return;
    // "OPEN" keeps OnContentsChanged from changing faces while the file loads. Any change made
    // during the load is written once, after the Quiet scope ends.
    openState_ = QStringLiteral("OPEN");
    changedQuietly_ = false;
    {
        const Quiet quiet(quiet_);
        const QString ext = QFileInfo(*path).suffix(); // capitals are not taken
        // The suffix is matched by containment, checked in this order: "docx" contains "doc" and
        // goes to the Word import. A suffix that matches none loads nothing.
        if (ext.contains(QStringLiteral("rtf")))
            LoadRtf(*path);
        else if (ext.contains(QStringLiteral("txt")))
            LoadText(*path);
        else if (ext.contains(QStringLiteral("doc")))
            ImportWord(*path);
    }
    openState_.clear();
    if (changedQuietly_)
        WriteAndReport();
}

void PhotoEditorDialog::SaveFile()
{
    if (!dialogs_)
        return;
    FileRequest request;
    request.folder = DocumentsFolder();
    const QDir folder(request.folder);
    int n = 1;
    // The suggested name is the first ZQRTF<n>.rtf not in the folder, with n searched up to
    // 1000000. If ZQRTF1 and ZQRTF2 exist, ZQRTF3 is offered.
    while (n < 1000000 && QFileInfo::exists(folder.filePath(QStringLiteral("ZQRTF%1.rtf").arg(n))))
        ++n;
    request.fileName = QStringLiteral("ZQRTF%1.rtf").arg(n);
    request.filters = {QStringLiteral("Data Files (*.rtf)"), QStringLiteral("All Files (*)")};
    request.defaultSuffix = QStringLiteral("rtf");
    const std::optional<QString> path = dialogs_->SaveFile(request);
    if (!path)
        return;
    // A quit signal meanwhile ends the program once the file is whole, or its failure
    // has been told.
    const QuitWaits quitWaits;
    const QByteArray bytes = RtfWriter::Write(EditorDocumentToRtf(*text_->document()));
    QString error;
    // A symbolic link chosen as the target is followed; the failure text is shown with the native
    // form of the path.
    if (SaveWholeFile(*path, {bytes}, SafeSave::Link::Follow, &error) != SaveResult::Saved)
        dialogs_->MessageBox(UiTexts().Format(msg::FileNotSaved, {QDir::toNativeSeparators(*path), error}),
                             windowTitle(), MB_OK, MB_ICONWARNING);
}

bool PhotoEditorDialog::LoadRtf(const QString& path)
{
    // The editors' own files go through the item reader; other RTF through the
    // word-processor import.
    // A pipe or a device chosen is refused at once, never waited on.
    QFile file(path);
    if (!OpenRegularFileToRead(file)) {
        TellUnopened(path);
        return false;
    }
    // The size is checked before reading, and the read stops one byte past the limit.
    if (file.size() > CRtfReader::MaxFileBytes) {
        dialogs_->MessageBox(UiTexts().Format(msg::FileTooLargeToRead, {path, CRtfReader::MaxFileBytes >> 20}), windowTitle(),
                             MB_OK, MB_ICONWARNING);
        return false;
    }
    const QByteArray bytes = file.read(CRtfReader::MaxFileBytes + 1);
    file.close();
    // Files without \viewkind4, the word the writer opens its body with, go to the Word import.
    // The result is then true, and the import tells its own failure.
    if (!bytes.contains("\\viewkind4")) {
        ImportWord(path);
        return true;
    }
    CRtfReader reader;
    // ParseBytes has already told the user why the bytes were refused.
    if (!reader.ParseBytes(bytes, dialogs_))
        return false;
    if (!LoadEditorDocument(*text_->document(), reader.Doc))
        TellTooTall();
    return true;
}

void PhotoEditorDialog::TellUnopened(const QString& path)
{
    if (dialogs_)
        dialogs_->MessageBox(OpenFailedText(path), windowTitle(), MB_OK, MB_ICONWARNING);
}

void PhotoEditorDialog::TellTooTall()
{
    if (dialogs_)
        dialogs_->MessageBox(UiTexts().Text(msg::TextTooTall),
                             windowTitle(), MB_OK, MB_ICONWARNING);
}

void PhotoEditorDialog::LoadText(const QString& path)
{
    QFile file(path);
    if (!OpenRegularFileToRead(file)) {
        TellUnopened(path);
        return;
    }
    if (file.size() > pane::MaxTextFileBytes) {
        dialogs_->MessageBox(UiTexts().Format(msg::FileTooLargeToRead, {path, pane::MaxTextFileBytes >> 20}), windowTitle(),
                             MB_OK, MB_ICONWARNING);
        return;
    }
    QString text = pane::ToEditorLineEnds(pane::DecodeTextFile(file.read(pane::MaxTextFileBytes)));
    // Lines and characters cost what paragraphs and runs of rich text cost: 1 MB of
    // line breaks would be a million paragraphs.
    CostBudget budget(CostBudget::RichTextUnits);
    // The first line costs one unit before any character. When the characters overrun, the text
    // keeps budget.Left() characters, one fewer when the cut would split a surrogate pair.
    budget.Take(1); // the first line
    if (!budget.Take(text.size())) {
        qsizetype keep = budget.Left();
        if (keep > 0 && text[keep - 1].isHighSurrogate())
            --keep;
        text.truncate(keep);
        dialogs_->MessageBox(UiTexts().Format(msg::TextFileTooLong, {path, qint64(CostBudget::RichTextUnits)}),
                             windowTitle(), MB_OK, MB_ICONWARNING);
    }
    // Pixels from the size shown: size 16 gives 256 / 15, about 17.07.
    const double pixels = RtfWriter::HeightOfSize(sizes_->currentText().toInt()) / 15.0;
    // The text is cut to what fits the editor's height when laid out at the page width.
    if (const qsizetype fits = TextWithinEditorHeight(text, pixels, text_->document()->pageSize().width());
        fits < text.size()) {
        text.truncate(fits);
        TellTooTall();
    }
    // Layout is paused while the whole document is replaced by the text.
    const LayoutPause pause(*text_->document());
    QTextCursor all(text_->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
    // The text takes the colour, size and face shown in the lists.
    const qint64 colour = textColours_->ItemColour(textColours_->currentIndex());
    RtfWriter::Format f{fonts_->currentText(), RtfWriter::HeightOfSize(sizes_->currentText().toInt()),
                        std::int32_t(colour < 0 ? 0 : colour), false, false, false};
    QTextCharFormat format = EditorCharFormat(f);
    // These properties are removed so the merge leaves them unchanged on the text.
    format.clearProperty(QTextFormat::FontWeight);
    format.clearProperty(QTextFormat::FontItalic);
    format.clearProperty(QTextFormat::FontUnderline);
    all.select(QTextCursor::Document);
    // For an empty file there is nothing to select, so the format goes to the caret instead.
    if (all.hasSelection())
        all.mergeCharFormat(format);
    else
        text_->mergeCurrentCharFormat(format);
}

void PhotoEditorDialog::ImportWord(const QString& path)
{
    // The text is cleared first, so a failed import leaves the editor empty.
    text_->clear();
    std::optional<RtfWriter::Document> imported;
    // ReadWordDocument, when set, replaces the built-in import.
    if (ReadWordDocument) {
        imported = ReadWordDocument(path);
    } else {
        // The conversion can take a while.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        imported = WordImport::Import(path, UiTexts().Text(texts_.defaultFace));
        QApplication::restoreOverrideCursor();
    }
    if (!imported) {
        dialogs_->MessageBox(QStringLiteral("CreateDispatch  failed."), windowTitle());
        return;
    }
    if (!LoadEditorDocument(*text_->document(), *imported))
        TellTooTall();
}

} // namespace korva
