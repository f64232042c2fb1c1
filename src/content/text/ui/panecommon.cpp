/*
 * Holds the helpers shared by the text kinds' panes, and the common pane CTextPane built on them.
 * The pane functions place the property column, style buttons, open button and border block. They
 * also turn typed text into numbers, decode text files, and convert line ends between the stored
 * "\r\n" form and the editor's "\n" form. CTextPane owns a working copy of its kind's area: Load
 * copies an area of exactly that type into it and shows it under a LoadGuard. Each user edit
 * writes one field of the copy and sends its code, with the copy, to the view window. A kind's
 * pane calls BuildCommon, places its own controls, then calls ApplyTexts and StartBorderBlock.
 */
#include "content/text/ui/panecommon.h"

#include <algorithm>
#include <climits>
#include <typeinfo>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardPaths>
#include <QStringDecoder>

#include "content/text/ui/paneborderblock.h"
#include "content/text/textlook.h"
#include "platform/atoi.h"
#include "platform/intmath.h"
#include "platform/qt/qtdialogs.h"
#include "platform/regularfile.h"
#include "platform/textcodec.h"
#include "shell/controlwindow.h"
#include "shell/projectmodel.h"
#include "shell/records.h"
#include "shell/ui/widgets/colorselectcombobox.h"
#include "shell/ui/widgets/controlbutton.h"
#include "shell/ui/widgets/plaintextbox.h"
#include "shell/ui/widgets/resourcetext.h"
#include "texts/messageslots.h"
#include "texts/readfailure.h"
#include "texts/uitexttable.h"

namespace korva {

namespace pane {

// Selects the first item that begins with the text, ignoring case. For example, "1" in the speed
// list 0 to 10 picks "1" at index 1, before "10". With no match the selection is left as it was
// and false comes back.
bool ShowInList(QComboBox& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            list.setCurrentIndex(i);
            return true;
        }
    return false;
}

// Every character outside 0 to 9 becomes '0' before the conversion. So "12a3" is read as "1203"
// and "-5" as "05", and a minus sign never reaches the conversion.
std::int32_t DigitRule(const QString& text)
{
    QString digits = text;
    for (QChar& c : digits)
        if (c < u'0' || c > u'9')
            c = u'0';
    return AsciiToInt(digits);
}

std::int32_t RaiseToMultipleOf8(std::int32_t value)
{
    // The value is widened to 64 bits so stepping past the last multiple cannot overflow, and the
    // remainder is folded into 0 to 7 for negative values too. For example, 13 has rest 5 and
    // becomes 16, and -5 has rest 3 and becomes 0. INT_MAX would become 2^31, so it is held at
    // 2147483640 instead.
    const std::int64_t v = value;
    const std::int64_t rest = ((v % 8) + 8) % 8;
    const std::int64_t raised = rest == 0 ? v : v + 8 - rest;
    return raised > INT_MAX ? INT_MAX - INT_MAX % 8 : std::int32_t(raised);
}

std::int32_t LowerToMultipleOf8(std::int32_t value)
{
    // Uses the same folded remainder, subtracted: 13 becomes 8, -5 becomes -8, and 16 stays 16.
    const std::int64_t v = value;
    const std::int64_t rest = ((v % 8) + 8) % 8;
    const std::int64_t lowered = v - rest;
    return lowered < INT_MIN ? INT_MIN : std::int32_t(lowered);
}

std::int32_t SecondsToMilliseconds(std::int32_t seconds)
{
    // The product is taken in 64 bits and saturated to the int32 range, so 5 becomes 5000.
    return SaturateToInt32(std::int64_t(seconds) * 1000);
}

void DrawButtonFace(QPainter& p, const QPixmap& pixmap, int look)
{
    // Look 2 draws a dark blue face, look 1 a pale blue one and look 0 a light grey one; every
    // look but 0 gets the blue edge. The half-pixel inset keeps the one-pixel outline inside the
    // pixmap.
    const QColor face = look == 2 ? QColor(70, 110, 170) : look == 1 ? QColor(232, 240, 252) : QColor(240, 240, 240);
    const QColor edge = look == 0 ? QColor(160, 160, 160) : QColor(70, 110, 170);
    p.setPen(edge);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, pixmap.width() - 1.0, pixmap.height() - 1.0), 3, 3);
}

QPixmap ButtonBitmap(int resource)
{
    // 178-186: the style buttons in three looks (normal, hover, on); 187-189: open.
    struct Art {
        int resource;
        const char* text;
        int look; // 0 normal, 1 hover, 2 on/pressed
        char style;
    };
    static constexpr Art arts[] = {{178, "I", 0, 'I'}, {179, "B", 0, 'B'}, {180, "U", 0, 'U'}, {181, "B", 1, 'B'},
                                   {182, "B", 2, 'B'}, {183, "U", 2, 'U'}, {184, "U", 1, 'U'}, {185, "I", 2, 'I'},
                                   {186, "I", 1, 'I'}, {187, nullptr, 0, 0},  {188, nullptr, 1, 0},  {189, nullptr, 2, 0}};
    // If several entries share a resource number, the last one wins. An unknown number leaves art
    // null and returns a blank, transparent 26 by 24 pixmap.
    const Art* art = nullptr;
    for (const Art& a : arts)
        if (a.resource == resource)
            art = &a;
    // Entries with style 0 belong to the open button: the pixmap is 56 pixels wide and the caption
    // is drawn at 13 pixels instead of a 15-pixel letter.
    const bool open = art && art->style == 0;
    QPixmap pixmap(open ? 56 : 26, 24);
    pixmap.fill(Qt::transparent);
    if (!art)
        return pixmap;
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    DrawButtonFace(p, pixmap, art->look);
    QFont font = p.font();
    font.setPixelSize(open ? 13 : 15);
    font.setBold(art->style == 'B');
    font.setItalic(art->style == 'I');
    font.setUnderline(art->style == 'U');
    p.setFont(font);
    // The text is white on the dark "on" face and near-black on the other two.
    p.setPen(art->look == 2 ? Qt::white : QColor(30, 30, 30));
    p.drawText(pixmap.rect(), Qt::AlignCenter, open ? OpenButtonCaption() : QString::fromUtf8(art->text));
    return pixmap;
}

QString OpenButtonCaption()
{
    // The animation pane's "打开" button has a slot of the same word.
    return ShownResourceText(QStringLiteral("打开"), 687);
}

void ApplyOpenButtonTexts(CControlButton& open)
{
    // The caption is shown only as drawn into the bitmaps, so it is also set as the tooltip and
    // the accessible name.
    open.setToolTip(OpenButtonCaption());
    open.setAccessibleName(OpenButtonCaption());
    open.SetBitmaps(ButtonBitmap(188), ButtonBitmap(187), ButtonBitmap(189), ButtonBitmap(189));
}

QString DecodeTextFile(const QByteArray& bytes)
{
    QString text;
    // Each decoded text is cut at its first NUL character, so nothing after a NUL reaches the
    // pane.
    auto decode = [&](QStringConverter::Encoding encoding, qsizetype skip) {
        QStringDecoder decoder(encoding);
        text = decoder(bytes.mid(skip));
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
    };
    // A byte order mark picks the encoding and is skipped: 3 bytes for UTF-8, 2 for either UTF-16
    // order.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        decode(QStringConverter::Utf8, 3);
    } else if (bytes.startsWith("\xFF\xFE")) {
        decode(QStringConverter::Utf16LE, 2);
    } else if (bytes.startsWith("\xFE\xFF")) {
        decode(QStringConverter::Utf16BE, 2);
    } else {
        // Without a mark the bytes are first cut at the first zero byte. Only non-ASCII bytes that
        // decode as UTF-8 without error are taken as UTF-8. Pure ASCII, and anything failing
        // strict UTF-8, goes to the GBK decoder.
        const qsizetype nul = bytes.indexOf('\0');
        const QByteArray cut = nul >= 0 ? bytes.left(nul) : bytes;
        const bool ascii = std::all_of(cut.begin(), cut.end(), [](char c) { return (unsigned char)c < 0x80; });
        bool utf8 = false;
        if (!ascii) {
            // The stateless decoder reports an error for any invalid or truncated sequence within
            // this single call.
            QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
            const QString decoded = decoder(cut);
            utf8 = !decoder.hasError();
            if (utf8)
                text = decoded;
        }
        if (!utf8)
            text = FromGbk(cut);
    }
    // Whatever the source encoding, line ends come out as "\r\n".
    return ToStoredLineEnds(text);
}

QString ToStoredLineEnds(const QString& edited)
{
    // Collapsing "\r\n" first keeps an existing pair from turning into "\r\r\n", and the paragraph
    // separator 0x2029 also counts as a line end. For example, "a\r\nb\nc" becomes "a\r\nb\r\nc".
    QString text = edited;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(0x2029), QChar(u'\n'));
    text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    return text;
}

QString ToEditorLineEnds(const QString& stored)
{
    // Only "\r\n" pairs become "\n"; a lone "\r" stays as it is.
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::optional<QString> ReadTextFile(const QString& path, Dialogs& dialogs)
{
    // A pipe or a device chosen is refused at once, never waited on.
    QFile file(path);
    if (!OpenRegularFileToRead(file)) {
        dialogs.MessageBox(OpenFailedText(path), QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        return std::nullopt;
    }
    // A pane takes a text, not a whole file of anything.
    const QByteArray bytes = file.read(MaxTextFileBytes + 1);
    // One byte more than the limit is read, so a longer file shows up even when its reported size
    // is smaller; the reported size is checked as well. The message gives the limit in KiB.
    if (bytes.size() > MaxTextFileBytes || file.size() > MaxTextFileBytes) {
        dialogs.MessageBox(UiTexts().Format(msg::TextFileTooLarge,
                                            {QDir::toNativeSeparators(path), qint64(MaxTextFileBytes / 1024)}),
                           QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        return std::nullopt;
    }
    // A read error is reported only after the size check, with its own message.
    if (file.error() != QFile::NoError) {
        dialogs.MessageBox(UiTexts().Format(msg::ReadFailed, {path}),
                           QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        return std::nullopt;
    }
    return DecodeTextFile(bytes);
}

} // namespace pane

namespace {

// The faces the font layer maps to installed fonts, offered with those installed.
const QStringList& SystemFaceNames()
{
    // These faces stay in the list even when no installed family has the name; FaceNames adds the
    // installed families after them.
    static const QStringList names = {
        QStringLiteral("宋体"),   QStringLiteral("新宋体"), QStringLiteral("黑体"),        QStringLiteral("楷体"),
        QStringLiteral("仿宋"),   QStringLiteral("隶书"),   QStringLiteral("幼圆"),        QStringLiteral("微软雅黑"),
        QStringLiteral("Arial"),  QStringLiteral("Times New Roman"), QStringLiteral("Courier New"),
        QStringLiteral("Tahoma"), QStringLiteral("Verdana")};
    return names;
}

// The index order matches the three colour slots counted from a layout's redSlot.
constexpr ColorRef kLedColours[3] = {LedRed, LedGreen, LedYellow};

} // namespace

namespace pane {

QString ProgramFolderOr(const QString& given)
{
    // An empty folder falls back to the application's folder, but only once a QCoreApplication
    // exists; otherwise the empty string is kept.
    return given.isEmpty() && QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : given;
}

// The ids are the name, x, y, width and height edits, in that order. The frame and the labels use
// fixed ids, and the column spans x 4 to 200.
PropertyEdits BuildPropertyColumn(QWidget* pane, const int (&ids)[5])
{
    PropertyEdits e;
    PlaceControl<QGroupBox>(pane, 1182, {4, 2, 196, 202});
    PlaceControl<QLabel>(pane, 1183, {12, 22, 44, 20});
    e.name = PlaceControl<QLineEdit>(pane, ids[0], {58, 20, 134, 22});
    PlaceControl<QLabel>(pane, 1184, {12, 52, 44, 20});
    e.x = PlaceControl<QLineEdit>(pane, ids[1], {58, 50, 40, 22});
    PlaceControl<QLabel>(pane, 1204, {104, 52, 44, 20});
    e.y = PlaceControl<QLineEdit>(pane, ids[2], {150, 50, 42, 22});
    PlaceControl<QLabel>(pane, 1186, {12, 80, 44, 20});
    e.width = PlaceControl<QLineEdit>(pane, ids[3], {58, 78, 40, 22});
    PlaceControl<QLabel>(pane, 1187, {104, 80, 44, 20});
    e.height = PlaceControl<QLineEdit>(pane, ids[4], {150, 78, 42, 22});
    return e;
}

void ShowPlace(const PropertyEdits& edits, const CControlWindow& area)
{
    edits.name->setText(area.Name);
    edits.x->setText(QString::number(area.ProgramPos.x()));
    edits.y->setText(QString::number(area.ProgramPos.y()));
    edits.width->setText(QString::number(area.Width));
    edits.height->setText(QString::number(area.Height));
}

// Only the identity is copied: the name, both keys, and the view window that Send addresses.
void CopyIdentity(CControlWindow& copy, const CControlWindow& area)
{
    copy.Name = area.Name;
    copy.ProgramKey = area.ProgramKey;
    copy.Key = area.Key;
    copy.ViewWindow = area.ViewWindow;
}

// The typed digits go through the rule. If the rule changes the value, the edit is rewritten with
// quiet raised, so handlers that check it ignore the rewrite, and quiet then gets its earlier
// value back. For example, x typed as 13 with RaiseToMultipleOf8 is shown and returned as 16.
std::int32_t TakeTyped(QLineEdit& edit, const std::function<std::int32_t(std::int32_t)>& rule, bool& quiet)
{
    const std::int32_t typed = DigitRule(edit.text());
    const std::int32_t value = rule(typed);
    if (value != typed) {
        const bool was = quiet;
        quiet = true;
        edit.setText(QString::number(value));
        quiet = was;
    }
    return value;
}

// An empty key means nothing is loaded, so the result is null. A given finder is asked first;
// otherwise the view window is asked, but only if it is a ProjectModel.
CControlWindow* ShownArea(const CControlWindow& copy, const QString& key,
                          const std::function<CControlWindow*(const QString&)>& find)
{
    if (key.isEmpty())
        return nullptr;
    if (find)
        return find(key);
    if (auto* view = dynamic_cast<ProjectModel*>(copy.ViewWindow))
        return view->FindArea(key);
    return nullptr;
}

// If the area the view holds has another width than the edit shows, the edit takes the held width,
// again with quiet raised. No area, or an equal width, leaves the edit alone.
void ShowHeldSize(QLineEdit& edit, const CControlWindow* area, bool& quiet)
{
    if (!area || pane::DigitRule(edit.text()) == area->Width)
        return;
    const bool was = quiet;
    quiet = true;
    edit.setText(QString::number(area->Width));
    quiet = was;
}

// The three buttons sit 30 pixels apart, starting at the given point, and all start shown off.
StyleButtons BuildStyleButtons(QWidget* pane, QPoint at)
{
    StyleButtons b;
    b.bold = PlaceControl<CControlButton>(pane, 1045, {at.x(), at.y(), 26, 24});
    b.italic = PlaceControl<CControlButton>(pane, 1046, {at.x() + 30, at.y(), 26, 24});
    b.underline = PlaceControl<CControlButton>(pane, 1047, {at.x() + 60, at.y(), 26, 24});
    for (CControlButton* button : {b.bold, b.italic, b.underline})
        ShowStyleButton(b, button, false);
    NameStyleButtons(b);
    return b;
}

void NameStyleButtons(const StyleButtons& buttons)
{
    // The caption editor's tips of the same buttons.
    buttons.bold->setAccessibleName(UiTexts().Text(228));
    buttons.italic->setAccessibleName(UiTexts().Text(229));
    buttons.underline->setAccessibleName(UiTexts().Text(230));
}

// The bold pictures are the defaults; italic and underline use their own. When on, all four
// bitmaps are the pressed picture, so the button looks pressed whatever the mouse does. The
// "styleOn" property records the shown state on the button itself.
void ShowStyleButton(const StyleButtons& buttons, CControlButton* button, bool on)
{
    // Normal, hover and on pictures of each button.
    int normal = 179, hover = 181, pressed = 182;
    if (button == buttons.italic) {
        normal = 178;
        hover = 186;
        pressed = 185;
    } else if (button == buttons.underline) {
        normal = 180;
        hover = 184;
        pressed = 183;
    }
    if (on)
        button->SetBitmaps(ButtonBitmap(pressed), ButtonBitmap(pressed), ButtonBitmap(pressed), ButtonBitmap(pressed));
    else
        button->SetBitmaps(ButtonBitmap(hover), ButtonBitmap(normal), ButtonBitmap(pressed), ButtonBitmap(normal));
    button->setProperty("styleOn", on);
}

void ShowStyle(const StyleButtons& buttons, std::int32_t weight, bool italic, bool underline)
{
    // A weight above 799 shows bold on, and a weight of 200 or below shows it off. Weights in
    // between leave the bold button as it was, while italic and underline always follow their
    // flags.
    if (weight > 799)
        ShowStyleButton(buttons, buttons.bold, true);
    else if (weight <= 200)
        ShowStyleButton(buttons, buttons.bold, false);
    ShowStyleButton(buttons, buttons.italic, italic);
    ShowStyleButton(buttons, buttons.underline, underline);
}

CControlButton* BuildOpenButton(QWidget* pane, int id, const QRect& geometry)
{
    auto* open = PlaceControl<CControlButton>(pane, id, geometry);
    ApplyOpenButtonTexts(*open);
    return open;
}

QStringList FaceNames()
{
    // The listed faces come first, then each installed family not already in the list, so no name
    // appears twice.
    QStringList faces = SystemFaceNames();
    for (const QString& family : QFontDatabase::families())
        if (!faces.contains(family))
            faces.append(family);
    return faces;
}

// The name is matched against the three texts starting at redSlot. A match stores that LED colour;
// otherwise colour stays unchanged and false comes back.
bool ColourOfName(const QString& name, int redSlot, std::int32_t& colour)
{
    for (int i = 0; i < 3; ++i)
        if (name == UiTexts().Text(redSlot + i)) {
            colour = std::int32_t(kLedColours[i]);
            return true;
        }
    return false;
}

// Only the three LED colours have a name; any other colour gives nullopt.
std::optional<QString> NameOfColour(std::int32_t colour, int redSlot)
{
    for (int i = 0; i < 3; ++i)
        if (ColorRef(colour) == kLedColours[i])
            return UiTexts().Text(redSlot + i);
    return std::nullopt;
}

void ApplyLabelTexts(QWidget& pane, const std::vector<std::pair<int, int>>& labels)
{
    for (const auto& [id, slot] : labels) {
        // Each control is found by the object name "c" plus its id, as Control does. A missing
        // control, or one that is not a label, group box or button, is skipped.
        QWidget* w = pane.findChild<QWidget*>(QStringLiteral("c%1").arg(id));
        if (auto* label = qobject_cast<QLabel*>(w))
            label->setText(UiTexts().Text(slot));
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            group->setTitle(UiTexts().Text(slot));
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            button->setText(UiTexts().Text(slot));
    }
}

QStringList TextFileFilters()
{
    return {QStringLiteral("Data Files (*.txt)"), QStringLiteral("All Files (*.*)")};
}

QString StartFolder(const QString& documentsFolder)
{
    // An empty folder falls back to the user's documents folder. A non-empty folder is created if
    // it is missing, so the dialog can start there.
    QString folder = documentsFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return folder;
}

std::optional<QString> AskOpenPath(Dialogs& dialogs, const QString& documentsFolder, int fileNameSlot,
                                   const QStringList& filters)
{
    FileRequest request;
    request.folder = StartFolder(documentsFolder);
    // Slot 0 means the layout has no file-name text. The caption layout sets 0, so its dialog
    // proposes "Text.txt".
    request.fileName = fileNameSlot ? UiTexts().Text(fileNameSlot) : QStringLiteral("Text.txt");
    request.filters = filters;
    return dialogs.OpenFile(request);
}

PaneBorderBlock* BuildBorderBlock(QWidget* pane, QPoint origin, const int (&codes)[7], CControlWindow& copy,
                                  std::function<void(int)> send, std::function<CControlWindow*()> loadedArea,
                                  const QString& programFolder)
{
    // The seven codes are taken in the order of the Codes fields: on, one colour, multi-colour,
    // colour, speed, custom, effect.
    const PaneBorderBlock::Codes blockCodes{codes[0], codes[1], codes[2], codes[3], codes[4], codes[5], codes[6]};
    PaneBorderBlock::Hooks hooks;
    hooks.send = std::move(send);
    // The notice is sent to the working copy's view window as UM_FRAMENOTICE with FRAME_CHANGE.
    // The copy is captured by reference, so each switch uses the view window current at that time.
    hooks.sendNotice = [&copy](FRAMENOTICE& notice) {
        sendMessage(copy.ViewWindow, UM_FRAMENOTICE, FRAME_CHANGE, toLParam(&notice));
    };
    hooks.loadedArea = std::move(loadedArea);
    return new PaneBorderBlock(pane, origin, blockCodes, copy, std::move(hooks), programFolder);
}

} // namespace pane

// look_ refers into the same working copy. dynamic_cast to a reference throws std::bad_cast when
// the kind's copy does not derive from TextLook. dialogs_ points at the pane's own QtDialogs.
CTextPane::CTextPane(TextPaneLayout layout, std::unique_ptr<CControlWindow> copy, const QString& programFolder,
                     QWidget* parent)
    : PaneWindow(parent),
      layout_(std::move(layout)),
      copy_(std::move(copy)),
      look_(dynamic_cast<TextLook&>(*copy_)),
      programFolder_(pane::ProgramFolderOr(programFolder))
{
    ownDialogs_ = std::make_unique<QtDialogs>(this);
    dialogs_ = ownDialogs_.get();
}

CTextPane::~CTextPane() = default;

QWidget* CTextPane::Control(int id) const
{
    // Finds the child named "c" plus the id; the result is null when there is none.
    return findChild<QWidget*>(QStringLiteral("c%1").arg(id));
}

void CTextPane::BuildCommon(const QRect& e, const QPoint& borderOrigin)
{
    const pane::PropertyEdits column = pane::BuildPropertyColumn(this, {1034, 1035, 1036, 1037, 1048});
    name_ = column.name;
    x_ = column.x;
    y_ = column.y;
    width_ = column.width;
    height_ = column.height;
    Make<QGroupBox>(1188, e);
    // With lengthLimits set, the name takes at most 50 characters and each number edit at most 10.
    if (layout_.lengthLimits) {
        name_->setMaxLength(50);
        for (QLineEdit* edit : {x_, y_, width_, height_})
            edit->setMaxLength(10);
    }

    const int ex = e.x() + 8;
    Make<QLabel>(layout_.faceLabelId, {ex, 22, 36, 20});
    face_ = Make<QComboBox>(1039, {ex + 38, 20, 150, 24});
    Make<QLabel>(1191, {ex + 196, 22, 36, 20});
    size_ = Make<QComboBox>(1040, {ex + 232, 20, 60, 24});
    Make<QLabel>(layout_.colourLabelId, {ex + 300, 22, 36, 20});
    colour_ = Make<CColorSelectComboBox>(layout_.colourListId, {ex + 336, 20, e.width() - 352, 24});
    const pane::StyleButtons style = pane::BuildStyleButtons(this, {ex, 50});
    bold_ = style.bold;
    italic_ = style.italic;
    underline_ = style.underline;
    open_ = pane::BuildOpenButton(this, 1032, {ex + 92, 50, 56, 24});
    auto* heightLabel = Make<QLabel>(1193, {ex + 160, 52, 40, 20});
    charHeight_ = Make<QLineEdit>(1028, {ex + 200, 50, 40, 22});
    auto* heightUnit = Make<QLabel>(1195, {ex + 242, 52, 18, 20});
    auto* widthLabel = Make<QLabel>(1194, {ex + 266, 52, 40, 20});
    charWidth_ = Make<QLineEdit>(1170, {ex + 306, 50, 40, 22});
    auto* widthUnit = Make<QLabel>(1196, {ex + 348, 52, 18, 20});
    // When characterEditsShown is false, the character height and width edits and their labels are
    // hidden. They still exist, and Load still writes them.
    if (!layout_.characterEditsShown)
        for (QWidget* w : std::initializer_list<QWidget*>{heightLabel, charHeight_, heightUnit, widthLabel, charWidth_,
                                                          widthUnit})
            w->hide();
    text_ = Make<PlainTextBox>(layout_.textEditId, {ex, 110, e.width() - 16, e.height() - 116});
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The size list reads 5 to 123.
    for (int s = 5; s <= 123; ++s)
        size_->addItem(QString::number(s));
    // Size 16 is shown at the start.
    pane::ShowInList(*size_, QStringLiteral("16"));

    // The border block calls this each time the border is switched, so it gets the area the view
    // holds at that moment, or null when the key finds none.
    const auto loadedArea = [this] { return pane::ShownArea(*copy_, loadedKey_, FindArea); };
    border_ = pane::BuildBorderBlock(
        this, borderOrigin, layout_.borderCodes, *copy_, [this](int code) { Send(code); }, loadedArea, programFolder_);

    // User actions only: a load writes the controls and sends nothing.
    connect(name_, &QLineEdit::textEdited, this, &CTextPane::OnName);
    // OnText is the only handler here that checks loading_, so text set under a LoadGuard sends
    // nothing.
    connect(text_, &PlainTextBox::textChanged, this, &CTextPane::OnText);
    connect(x_, &QLineEdit::editingFinished, this, &CTextPane::OnX);
    connect(y_, &QLineEdit::editingFinished, this, &CTextPane::OnY);
    connect(width_, &QLineEdit::editingFinished, this, &CTextPane::OnWidth);
    connect(height_, &QLineEdit::editingFinished, this, &CTextPane::OnHeight);
    connect(face_, &QComboBox::activated, this, &CTextPane::OnFace);
    connect(size_, &QComboBox::activated, this, &CTextPane::OnSize);
    connect(colour_, &QComboBox::activated, this, &CTextPane::OnColour);
    connect(bold_, &QAbstractButton::clicked, this, &CTextPane::OnBold);
    connect(italic_, &QAbstractButton::clicked, this, &CTextPane::OnItalic);
    connect(underline_, &QAbstractButton::clicked, this, &CTextPane::OnUnderline);
    connect(charHeight_, &QLineEdit::textEdited, this, &CTextPane::OnCharHeight);
    connect(charWidth_, &QLineEdit::textEdited, this, &CTextPane::OnCharWidth);
    connect(open_, &QAbstractButton::clicked, this, &CTextPane::OnOpen);
}

void CTextPane::StartBorderBlock()
{
    border_->Start();
}

void CTextPane::FillFontList()
{
    // The merged list is sorted, so the listed faces do not stay first. The face shown is then the
    // first one starting with the layout's face slot text.
    QStringList faces = pane::FaceNames();
    faces.sort(Qt::CaseInsensitive);
    face_->clear();
    face_->addItems(faces);
    pane::ShowInList(*face_, UiTexts().Text(layout_.faceSlot));
}

void CTextPane::ApplyTexts()
{
    // The guard spans the whole refresh, so handlers that check loading_ stay quiet while the
    // lists and labels are refilled.
    const LoadGuard guard(*this);
    pane::ApplyLabelTexts(*this, layout_.labels);
    // No label stands by the text box: a screen reader names it by the edit block it
    // is in.
    if (const auto* edit = findChild<QGroupBox*>(QStringLiteral("c1188")))
        text_->setAccessibleName(QString(edit->title()).remove(QLatin1Char('&')));
    FillColorCombo(*colour_);
    pane::ShowInList(*colour_, UiTexts().Text(layout_.redSlot));
    FillFontList();
    ApplyKindTexts();
    pane::ApplyOpenButtonTexts(*open_);
    pane::NameStyleButtons({bold_, italic_, underline_});
    border_->ApplyTexts();
    // Labels are fitted only after every text, including the kind's and the border block's, is in
    // place.
    FitLabelsToTexts();
}

LRESULT CTextPane::windowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only this kind's message loads an area: lParam carries the area, and wParam SELECT_AS_HELD
    // marks the load as refused. Every message then goes on to PaneWindow's windowProc.
    if (message == layout_.message) {
        if (const auto* area = fromLParam<CControlWindow>(lParam))
            Load(*area, wParam == SELECT_AS_HELD);
    } else if (message == UM_LANGUAGE) {
        ApplyTexts();
    }
    return PaneWindow::windowProc(message, wParam, lParam);
}

void CTextPane::SetStyleButton(CControlButton* button, bool on)
{
    pane::ShowStyleButton({bold_, italic_, underline_}, button, on);
}

void CTextPane::Load(const CControlWindow& area, bool refused)
{
    const TextLook* look = dynamic_cast<const TextLook*>(&area);
    // Only an area of the pane's own kind is shown.
    const CControlWindow& own = *copy_;
    // typeid compares the exact dynamic types, so an area of a type derived from the copy's type
    // is refused as well.
    if (!look || typeid(area) != typeid(own))
        return;
    // Loading another area first finishes the typing in progress. The typing keeper is then told
    // Dropped for another area, Refused for the same area sent as held, and Kept otherwise.
    const bool same = area.Key == loadedKey_;
    if (!same)
        FinishTyping();
    const LoadGuard guard(*this);
    const TypingKeeper typing(*this, !same ? Typed::Dropped : refused ? Typed::Refused : Typed::Kept);
    loadedKey_ = area.Key;
    pane::CopyIdentity(*copy_, area);
    // Only the identity, style and character size are copied into the working copy here. The text,
    // face, colour and place are only shown, and the border fields are copied by the border
    // block's Load.
    look_.Weight = look->Weight;
    look_.Italic = look->Italic;
    look_.Underline = look->Underline;
    look_.CharHeight = look->CharHeight;
    look_.CharWidth = look->CharWidth;

    pane::ShowStyle({bold_, italic_, underline_}, look->Weight, look->Italic != 0, look->Underline != 0);

    pane::ShowPlace({name_, x_, y_, width_, height_}, area);
    text_->setPlainText(pane::ToEditorLineEnds(look->Text));
    charHeight_->setText(QString::number(look->CharHeight));
    // The width edit shows twice the stored CharWidth, and OnCharWidth halves what is typed. A
    // stored 8 shows as 16, and a typed 15 stores 7.
    charWidth_->setText(QString::number(2 * std::int64_t(look->CharWidth)));

    pane::ShowInList(*face_, look->FaceName);
    pane::ShowInList(*size_, QString::number(look->CharHeight));
    if (const std::optional<QString> name = pane::NameOfColour(look->TextColor, layout_.redSlot))
        pane::ShowInList(*colour_, *name);
    LoadKind(area);
    border_->Load(area);
}

void CTextPane::Send(int code)
{
    // The code goes in wParam and the working copy's address in lParam, to the copy's view window.
    sendMessage(copy_->ViewWindow, layout_.message, WPARAM(code), toLParam(copy_.get()));
}

void CTextPane::OnName()
{
    copy_->Name = name_->text();
    Send(layout_.codeName);
}

void CTextPane::OnText()
{
    if (loading_)
        return;
    // The editor's "\n" line ends are stored as "\r\n".
    look_.Text = pane::ToStoredLineEnds(text_->toPlainText());
    Send(layout_.codeText);
}

void CTextPane::OnX()
{
    // X is raised to a multiple of 8 and Width is lowered to one, while Y and Height take the
    // digits as typed.
    copy_->ProgramPos.setX(pane::TakeTyped(*x_, pane::RaiseToMultipleOf8, loading_));
    Send(layout_.codeX);
}

void CTextPane::OnY()
{
    copy_->ProgramPos.setY(pane::DigitRule(y_->text()));
    Send(layout_.codeY);
}

void CTextPane::OnWidth()
{
    copy_->Width = pane::TakeTyped(*width_, pane::LowerToMultipleOf8, loading_);
    Send(layout_.codeWidth);
    // After the view has taken the width, the edit is corrected to the width that the view's area
    // actually holds.
    pane::ShowHeldSize(*width_, pane::ShownArea(*copy_, loadedKey_, FindArea), loading_);
}

void CTextPane::OnHeight()
{
    copy_->Height = pane::DigitRule(height_->text());
    Send(layout_.codeHeight);
}

void CTextPane::OnFace()
{
    look_.FaceName = face_->currentText();
    Send(layout_.codeFace);
}

void CTextPane::OnSize()
{
    // With halfWidthOnSize set, the width becomes half the height and both edits show the size: 16
    // gives CharWidth 8, shown as 16. Otherwise CharWidth 0 leaves the width to the face.
    look_.CharHeight = AsciiToInt(size_->currentText());
    if (layout_.halfWidthOnSize) {
        look_.CharWidth = look_.CharHeight / 2;
        const LoadGuard guard(*this);
        charHeight_->setText(size_->currentText());
        charWidth_->setText(size_->currentText());
    } else {
        look_.CharWidth = 0;
    }
    Send(layout_.codeSize);
}

void CTextPane::OnColour()
{
    // A name outside the three colours leaves TextColor as it was; the code is sent either way.
    pane::ColourOfName(colour_->currentText(), layout_.redSlot, look_.TextColor);
    Send(layout_.codeColour);
}

void CTextPane::OnBold()
{
    // Any weight below 800 becomes 800 and is shown on; 800 and above drop to 200. For example,
    // 600 becomes 800.
    const bool on = look_.Weight < 800;
    look_.Weight = on ? 800 : 200;
    SetStyleButton(bold_, on);
    Send(layout_.codeBold);
}

void CTextPane::OnItalic()
{
    // Italic and underline toggle between 0 and 1, so any non-zero value loaded turns off at the
    // first click.
    look_.Italic = look_.Italic ? 0 : 1;
    SetStyleButton(italic_, look_.Italic != 0);
    Send(layout_.codeItalic);
}

void CTextPane::OnUnderline()
{
    look_.Underline = look_.Underline ? 0 : 1;
    SetStyleButton(underline_, look_.Underline != 0);
    Send(layout_.codeUnderline);
}

void CTextPane::OnCharHeight()
{
    look_.CharHeight = pane::DigitRule(charHeight_->text());
    Send(layout_.codeCharHeight);
}

void CTextPane::OnCharWidth()
{
    look_.CharWidth = pane::DigitRule(charWidth_->text()) / 2;
    Send(layout_.codeCharWidth);
}

void CTextPane::OnOpen()
{
    const std::optional<QString> path =
        pane::AskOpenPath(*dialogs_, documentsFolder_, layout_.fileNameSlot, pane::TextFileFilters());
    // When no path comes back, nothing is read or sent.
    if (path)
        LoadTextFile(*path);
}

bool CTextPane::LoadTextFile(const QString& path)
{
    const std::optional<QString> read = pane::ReadTextFile(path, *dialogs_);
    if (!read)
        return false;
    const QString& text = *read;
    {
        // The guard keeps OnText from sending while the box is filled. The text is then stored as
        // read, already in "\r\n" form, and sent once.
        const LoadGuard guard(*this);
        text_->setPlainText(pane::ToEditorLineEnds(text));
    }
    look_.Text = text;
    Send(layout_.codeText);
    return true;
}

} // namespace korva
