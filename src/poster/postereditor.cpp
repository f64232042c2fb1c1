/*
 * Holds the state behind a poster editing form: background frames cycled by a timer, up to
 * SlotCount text boxes each with a rendered image, the text and font taken from m1, and the
 * selection bounds kept in s1.bounds. Click and mouse handlers change this state, re-render the
 * selected box through RenderBox and call Notify so the view can redraw. Templates are built from
 * the live boxes and frames and applied back to them. Export composes every frame with the live
 * boxes into a GIF and saves it.
 */
#include "poster/postereditor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/dialogs.h"
#include "platform/regularfile.h"
#include "platform/safesave.h"
#include "platform/textcodec.h"
#include "poster/backgroundpicture.h"
#include "poster/boxrender.h"
#include "poster/posterexport.h"
#include "poster/posterfonts.h"

namespace korva {

namespace {

// A template of the largest store is about this big; anything past it is not one.
constexpr qint64 MaxTemplateFileSize = qint64(512) * 1024 * 1024;

} // namespace

// Splits on \n and drops a trailing \r from each line, so both line endings give the same lines. A
// final newline's empty line is dropped: "a\r\nb\r\n" gives {"a","b"}, "\n" gives {""}, and empty
// text gives none.
QStringList MemoState::Lines() const
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

PosterEditor::PosterEditor(Dialogs& dialogs, QString programFolder)
    : dialogs_(dialogs), programFolder_(std::move(programFolder))
{
}

PosterEditor::~PosterEditor() = default;

QString PosterEditor::GlyphCaption(int page, int k)
{
    // Two GBK bytes made from page and button: row byte 0xB0 + page and cell byte 0xA0 + k, so
    // page 0, k 1 gives B0 A1.
    const char pair[2] = {char(0xB0 + page), char(0xA0 + k)};
    return FromGbk(pair, 2);
}

// Messages and dialogs ----------------------------------------------------------------

void PosterEditor::ErrorBox(const QString& text)
{
    dialogs_.MessageBox(text, ApplicationTitle, MB_OK, MB_ICONERROR);
}

void PosterEditor::InfoBox(const QString& text)
{
    dialogs_.MessageBox(text, ApplicationTitle, MB_OK, MB_ICONINFORMATION);
}

bool PosterEditor::Confirm(const QString& text)
{
    return dialogs_.MessageBox(text, ApplicationTitle, MB_YESNO, MB_ICONQUESTION) == IDYES;
}

QString PosterEditor::Folder(const QString& name) const
{
    return QDir(programFolder_).filePath(name);
}

void PosterEditor::SetCaption(const QString& caption)
{
    // Caption is stored before the optional CaptionSet callback is called.
    Caption = caption;
    if (CaptionSet)
        CaptionSet(Caption);
}

void PosterEditor::Notify()
{
    // Changed is optional; handlers call Notify after changing state.
    if (Changed)
        Changed();
}

// Start-up and the poster ------------------------------------------------------------

void PosterEditor::FormCreate()
{
    EditorTitle = QStringLiteral("QuendelVessa电子海报编辑");
    SetCaption(EditorTitle);
    // The id is kept so FormCloseQuery can remove the font again.
    glyphFontId_ = PosterFonts::InstallGlyphFont(programFolder_);
    PosterFonts::InstallExtensionFonts(programFolder_);
    UpDown1Position = 0;
    UpDown1Enabled = false;
    GlyphPage = 0;
    GlyphButtonsEnabled = false;
    GlyphButtonDown = 0;
    PosterWidth = DefaultPosterWidth;
    PosterHeight = DefaultPosterHeight;
    SelectedBox = -1;
    BoxCount = 0;
    Timer1Enabled = false;
    NewPosterCount = 0;
    drag_.Release();
    s1.visible = false;
    // ResetPoster comes last because it builds the background at the PosterWidth by PosterHeight
    // just set.
    ResetPoster();
}

void PosterEditor::ResetPoster()
{
    m1.font.color = LedRed;
    m1.text.clear();
    backimg = Bitmap(PosterWidth, PosterHeight, 0);
    for (auto& box : Boxes)
        box.reset();
    BoxCount = 0;
    SelectedBox = -1;
    s1.visible = false;
    // Each reset names the poster with the next number; the first poster after start-up is 新建1.
    ++NewPosterCount;
    DocumentName = QStringLiteral("新建") + QString::number(NewPosterCount);
    SetCaption(EditorTitle + QStringLiteral("  - ") + DocumentName);
    // The background becomes one black frame, which also restarts the timer.
    SetBackgroundColour(0);
    CheckBox2 = {false, false};
    CheckBox1 = {false, true};
    UpDown1Enabled = false;
    GlyphButtonsEnabled = false;
    m1.readOnly = false;
    Notify();
}

void PosterEditor::ReplaceFrames(FrameStore frames)
{
    // The timer is stopped before the old frames go, so a tick never reads a cleared list;
    // FrameCount is taken from the new list and the timer restarts even for one frame.
    if (FrameCount > 0) {
        StopTimer();
        CurrentFrame = 0;
        ImgLst.clear();
    }
    ImgLst = std::move(frames);
    CurrentFrame = 0;
    FrameCount = int(ImgLst.size());
    StartTimer();
}

void PosterEditor::SetBackgroundColour(ColorRef colour)
{
    ReplaceFrames(FrameStore{Bitmap(PosterWidth, PosterHeight, colour)});
    Notify();
}

void PosterEditor::openpicClick()
{
    FileRequest r;
    r.folder = Folder(QStringLiteral("背景"));
    r.defaultSuffix = QStringLiteral("bmp");
    r.filters = QStringList{QStringLiteral("All (*.gif *.jpg *.bmp *.jpeg)"), QStringLiteral("JPEG Image File (*.jpg)"),
                            QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("GIF图片或小动画(*.gif)")};
    const std::optional<QString> path = dialogs_.OpenFile(r);
    if (!path || path->isEmpty())
        return;
    LoadBackground(*path);
}

bool PosterEditor::LoadBackground(const QString& path)
{
    // An unknown file kind returns false with no message.
    if (BackgroundPicture::KindOf(path) == BackgroundPicture::Kind::None)
        return false;
    QString error;
    // error may hold a warning even when frames come back; it is shown after the frames are in
    // place.
    std::optional<FrameStore> frames = BackgroundPicture::Load(path, PosterWidth, PosterHeight, &error);
    if (!frames) {
        ErrorBox(error);
        return false;
    }
    ReplaceFrames(std::move(*frames));
    Notify();
    if (!error.isEmpty())
        ErrorBox(error);
    return true;
}

void PosterEditor::Button4Click()
{
    if (Confirm(QStringLiteral("确定放弃当前编辑，建立新海报吗?")))
        mf_newClick();
}

void PosterEditor::mf_newClick()
{
    ResetPoster();
}

void PosterEditor::Timer1Timer()
{
    // An empty list or an out-of-range index stops the timer and resets to frame 0 instead of
    // indexing.
    if (ImgLst.empty() || CurrentFrame < 0 || CurrentFrame >= int(ImgLst.size())) {
        StopTimer();
        CurrentFrame = 0;
        Notify();
        return;
    }
    backimg = ImgLst[std::size_t(CurrentFrame)];
    ++CurrentFrame;
    // A single frame is shown once and the timer stops. With more frames CurrentFrame wraps after
    // the last: 3 frames go 0,1,2,0.
    if (FrameCount == 1)
        StopTimer();
    if (CurrentFrame >= FrameCount)
        CurrentFrame = 0;
    Notify();
}

void PosterEditor::UpDown1Click(int position)
{
    // position is clamped to 0..GlyphPages-1.
    UpDown1Position = std::clamp(position, 0, GlyphPages - 1);
    GlyphPage = UpDown1Position;
    Notify();
}

void PosterEditor::FormClick()
{
    s1.visible = false;
    SelectedBox = -1;
    m1.text.clear();
    Notify();
}

bool PosterEditor::FormCloseQuery()
{
    if (!Confirm(QStringLiteral("确定现在要退出吗?")))
        return false;
    PosterFonts::RemoveGlyphFont(glyphFontId_);
    glyphFontId_ = -1;
    return true;
}

// Text boxes ---------------------------------------------------------------------------

Ttextbar* PosterEditor::LiveBox(int slot) const
{
    // Slots are 1-based. Slot 0, a slot above BoxCount or SlotCount, an empty slot and one not
    // Live all give null.
    if (slot < 1 || slot > SlotCount || slot > BoxCount)
        return nullptr;
    Ttextbar* box = Boxes[std::size_t(slot)].get();
    return box && box->Live ? box : nullptr;
}

std::vector<const Ttextbar*> PosterEditor::LiveBoxes() const
{
    std::vector<const Ttextbar*> out;
    for (int slot = 1; slot <= BoxCount; ++slot) {
        if (const Ttextbar* b = LiveBox(slot))
            out.push_back(b);
    }
    return out;
}

void PosterEditor::ReplaceImage(Ttextbar& box, const QRect& bounds)
{
    // The new image lies in front of every other; its picture comes with the rendering.
    box.ImageBounds = bounds;
    box.ImageOrder = NextOrder();
    box.HasImage = true;
}

void PosterEditor::newwordsClick()
{
    // A new box takes the next unused slot while BoxCount is under SlotCount. After that the
    // lowest slot that is empty or not Live is reused; with none free the click does nothing.
    int slot = 0;
    if (BoxCount < SlotCount) {
        slot = ++BoxCount;
    } else {
        for (int i = 1; i <= BoxCount; ++i) {
            if (!Boxes[std::size_t(i)] || !Boxes[std::size_t(i)]->Live) {
                slot = i;
                break;
            }
        }
        if (slot == 0)
            return;
    }
    SelectedBox = slot;
    m1.font.name = SongFace;
    m1.font.height = 16;
    // The default text is two lines, the second carrying the slot number.
    m1.SetLines({QStringLiteral("文字框"), QStringLiteral("之") + QString::number(slot)});

    auto box = std::make_unique<Ttextbar>();
    box->Lines = m1.Lines();
    // Starts as a 48 by 32 box at (2,2), in front of every other box.
    ReplaceImage(*box, QRect(2, 2, 48, 32));
    box->FontName = m1.font.name;
    box->LogFont.faceName = LogicalFont::FaceField(m1.font.name);
    box->TextColor = m1.font.color;
    box->LogFont.weight = m1.font.bold ? LogicalFont::Bold : LogicalFont::NotBold;
    box->LogFont.italic = m1.font.italic ? 1 : 0;
    box->LogFont.underline = m1.font.underline ? 1 : 0;
    box->LogFont.strikeOut = m1.font.strikeOut ? 1 : 0;
    box->LogFont.height = m1.font.height;
    // Width 0 means not stretched.
    box->LogFont.width = 0;
    box->LogFont.charSet = 0;
    // Ownership moves into Boxes; b refers to the stored box afterwards.
    Boxes[std::size_t(slot)] = std::move(box);
    Ttextbar& b = *Boxes[std::size_t(slot)];

    s1.bounds = b.ImageBounds;
    s1.visible = true;
    BringShapeToFront();
    CheckBox1 = {false, true};
    CheckBox2 = {false, true};
    Button2Enabled = true;
    Button3Enabled = true;
    GlyphButtonsEnabled = false;
    m1.readOnly = false;
    UpDown1Enabled = false;

    b.Live = 1;
    RenderSelectedBox();
    Notify();
}

void PosterEditor::BoxClick(int slot)
{
    Ttextbar* b = LiveBox(slot);
    // Only live boxes with an image can be selected.
    if (!b || !b->HasImage)
        return;
    SelectedBox = slot;
    s1.bounds = b->ImageBounds;
    s1.visible = true;
    // Clicking raises the box with a new NextOrder value, as ReplaceImage does for a new image.
    b->ImageOrder = NextOrder();
    BringShapeToFront();
    m1.SetLines(b->Lines);
    m1.font.name = b->FontName;
    m1.font.color = b->TextColor;
    m1.font.bold = b->LogFont.weight == LogicalFont::Bold;
    m1.font.italic = b->LogFont.italic == 1;
    m1.font.underline = b->LogFont.underline == 1;
    m1.font.strikeOut = b->LogFont.strikeOut == 1;
    // A stretched box puts 16 in the memo's height; otherwise the stored font height is shown.
    if (b->StretchMode()) {
        CheckBox1.checked = true;
        m1.font.height = 16;
    } else {
        m1.font.height = b->LogFont.height;
        CheckBox1.checked = false;
    }
    // A glyph box locks the text, disables the font buttons, enables the glyph buttons and page
    // control, and shows height 32. Any other face gets the reverse.
    if (b->FontName != GlyphFace) {
        CheckBox2 = {false, true};
        Button2Enabled = true;
        Button3Enabled = true;
        GlyphButtonsEnabled = false;
        m1.readOnly = false;
        UpDown1Enabled = false;
        CheckBox1.enabled = true;
    } else {
        CheckBox2 = {true, true};
        CheckBox1 = {true, false};
        Button2Enabled = false;
        Button3Enabled = false;
        GlyphButtonsEnabled = true;
        m1.font.height = 32;
        m1.readOnly = true;
        UpDown1Enabled = true;
    }
    Notify();
}

void PosterEditor::Button1Click()
{
    Ttextbar* b = Selected();
    if (!b)
        return;
    // Deleting only clears Live and the image. The slot stays for newwordsClick to reuse, and
    // BoxCount does not shrink.
    b->Live = 0;
    b->HasImage = false;
    b->Image = Bitmap();
    m1.text.clear();
    s1.visible = false;
    SelectedBox = -1;
    Notify();
}

void PosterEditor::Button3Click()
{
    Ttextbar* b = Selected();
    const QStringList lines = m1.Lines();
    // With no box selected or empty memo text, the box is left unchanged.
    if (!b || lines.isEmpty())
        return;
    b->Lines = lines;
    b->FontName = m1.font.name;
    b->LogFont.faceName = LogicalFont::FaceField(m1.font.name);
    // charSet is copied from the memo font here; newwordsClick sets it to 0.
    b->LogFont.charSet = std::uint8_t(m1.font.charSet);
    b->TextColor = m1.font.color;
    b->LogFont.weight = m1.font.bold ? LogicalFont::Bold : LogicalFont::NotBold;
    b->LogFont.italic = m1.font.italic ? 1 : 0;
    b->LogFont.underline = m1.font.underline ? 1 : 0;
    b->LogFont.strikeOut = m1.font.strikeOut ? 1 : 0;
    // The image is rebuilt at the selection bounds, in front of the others.
    ReplaceImage(*b, s1.bounds);
    RenderSelectedBox();
    Notify();
}

void PosterEditor::Button2Click()
{
    if (ChooseFont) {
        // A cancelled or absent font choice keeps the old font, but the box is still rebuilt.
        if (std::optional<MemoFont> chosen = ChooseFont(m1.font))
            m1.font = *chosen;
    }
    Button3Click();
}

void PosterEditor::SpeedButton7Click()
{
    m1.font.color = LedRed;
    Button3Click();
}

void PosterEditor::SpeedButton8Click()
{
    m1.font.color = LedGreen;
    Button3Click();
}

void PosterEditor::SpeedButton9Click()
{
    m1.font.color = LedYellow;
    Button3Click();
}

void PosterEditor::CheckBox1MouseUp(bool checked)
{
    CheckBox1.checked = checked;
    Ttextbar* b = Selected();
    if (!b)
        return;
    // Width -1 turns stretch mode on (any nonzero width marks it) and 0 turns it off.
    b->LogFont.width = checked ? -1 : 0;
    RenderSelectedBox();
    Notify();
}

void PosterEditor::CheckBox2MouseUp(bool checked)
{
    CheckBox2.checked = checked;
    Ttextbar* b = Selected();
    if (!b)
        return;
    // Glyph mode, on or off, forces stretch on; the stretch box stays locked while glyph mode is
    // on.
    CheckBox1 = {true, false};
    b->LogFont.width = -1;
    if (checked) {
        Button2Enabled = false;
        Button3Enabled = false;
        // Entering glyph mode from another face selects glyph 0 of the current page.
        if (m1.font.name != GlyphFace) {
            m1.font.name = GlyphFace;
            GlyphButtonDown = 0;
            GlyphButtonClick(0);
        }
        m1.font.height = 32;
        GlyphButtonsEnabled = true;
        m1.readOnly = true;
        UpDown1Enabled = true;
    } else {
        Button2Enabled = true;
        Button3Enabled = true;
        m1.font.name = SongFace;
        // Leaving glyph mode sets a plain word in the Song face and rebuilds the box.
        m1.text = QStringLiteral("文字");
        CheckBox1 = {true, true};
        GlyphButtonsEnabled = false;
        m1.readOnly = false;
        UpDown1Enabled = false;
        Button3Click();
    }
    Notify();
}

void PosterEditor::GlyphButtonClick(int k)
{
    // k outside the button range is ignored.
    if (k < 0 || k >= GlyphButtonCount)
        return;
    GlyphButtonDown = k;
    m1.text = GlyphCaption(GlyphPage, k);
    Button3Click();
    Notify();
}

SelectionDrag::Zone PosterEditor::CursorAt(int x, int y) const
{
    return SelectionDrag::ZoneAt(x, y, s1.bounds.width(), s1.bounds.height());
}

void PosterEditor::s1mousedown(int x, int y, bool leftButton)
{
    if (!leftButton || !Selected())
        return;
    cursor_ = CursorAt(x, y);
    // The drag records its start from the press point, the current bounds and the panel size.
    drag_.Press(x, y, s1.bounds, PanelSize());
}

void PosterEditor::s1mousemove(int x, int y)
{
    cursor_ = CursorAt(x, y);
    // Moves without a press only update the cursor zone.
    if (drag_.DragMode() == SelectionDrag::None)
        return;
    // While dragging, syn copies the bounds to the box without re-rendering; the image is rebuilt
    // on release.
    s1.bounds = drag_.MoveTo(x, y, s1.bounds);
    syn();
    Notify();
}

void PosterEditor::s1mouseup()
{
    drag_.Release();
    Ttextbar* b = Selected();
    if (!b)
        return;
    // On release the box is rebuilt at the final bounds and raised.
    ReplaceImage(*b, s1.bounds);
    RenderSelectedBox();
    BringShapeToFront();
    Notify();
}

void PosterEditor::syn()
{
    if (Ttextbar* b = Selected())
        b->ImageBounds = s1.bounds;
    BringShapeToFront();
}

void PosterEditor::RenderSelectedBox()
{
    Ttextbar* b = Selected();
    if (!b)
        return;
    // Renders at the box's bounds with the memo's height; the outcome says whether the bounds
    // changed.
    BoxRendering r = RenderBox(*b, b->ImageBounds, m1.font.height);
    b->Image = std::move(r.image);
    b->LogFont = r.font;
    switch (r.outcome) {
    case BoxRendering::Outcome::Blank: break;
    // Stretched copies the new bounds to the box without a new order number; Sized also gives the
    // box a new order in front.
    case BoxRendering::Outcome::Stretched:
        s1.bounds = r.bounds;
        syn();
        break;
    case BoxRendering::Outcome::Sized:
        s1.bounds = r.bounds;
        ReplaceImage(*b, r.bounds);
        BringShapeToFront();
        break;
    }
}

// Templates ------------------------------------------------------------------------------

PosterTemplate PosterEditor::Template() const
{
    PosterTemplate t;
    t.width = PosterWidth;
    t.height = PosterHeight;
    // Frames are copied into the template as they are.
    t.frames = ImgLst;
    // Only live boxes are saved, in slot order.
    for (const Ttextbar* b : LiveBoxes()) {
        TemplateBox tb;
        tb.fontName = b->FontName;
        tb.left = b->ImageBounds.left();
        tb.top = b->ImageBounds.top();
        tb.width = b->ImageBounds.width();
        tb.height = b->ImageBounds.height();
        tb.color = std::int32_t(b->TextColor);
        tb.fontW = b->LogFont.width;
        tb.fontH = b->LogFont.height;
        tb.fontBold = b->LogFont.weight;
        tb.fontItalic = b->LogFont.italic;
        tb.fontUnderline = b->LogFont.underline;
        tb.fontStrikeOut = b->LogFont.strikeOut;
        tb.lines = b->Lines;
        t.boxes.push_back(std::move(tb));
    }
    return t;
}

void PosterEditor::mf_saveClick()
{
    // The animation stops while the dialog is open and restarts afterwards, whether or not a file
    // was saved.
    StopTimer();
    FileRequest r;
    r.title = QStringLiteral("保存为模板文件");
    r.folder = Folder(QStringLiteral("模板"));
    r.fileName = DocumentName;
    r.filters = QStringList{QStringLiteral("XML Files (*.XML *.xml)")};
    r.defaultSuffix = QStringLiteral("xml");
    const std::optional<QString> path = dialogs_.SaveFile(r);
    if (path && !path->isEmpty())
        SaveTemplate(*path);
    StartTimer();
    Notify();
}

bool PosterEditor::SaveTemplate(const QString& path)
{
    const QByteArray bytes = PosterTemplateWriter::Write(Template());
    // Written beside the target and moved over it: a failed save keeps the old file.
    QString error;
    if (SaveWholeFile(path, {bytes}, SafeSave::Link::Follow, &error) != SaveResult::Saved) {
        ErrorBox(QStringLiteral("无法保存模板文件%1：%2").arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    // After a save the document is named by its path, which also sets the proposed GIF name.
    DocumentName = path;
    SetCaption(EditorTitle + QStringLiteral("  - ") + DocumentName);
    Notify();
    return true;
}

void PosterEditor::Button5Click()
{
    if (Confirm(QStringLiteral("确定放弃当前编辑，载入模板吗?")))
        mf_loadClick();
}

void PosterEditor::mf_loadClick()
{
    FileRequest r;
    r.title = QStringLiteral("打开模板文件");
    r.folder = Folder(QStringLiteral("模板"));
    r.filters = QStringList{QStringLiteral("XML Files (*.XML *.xml)")};
    r.defaultSuffix = QStringLiteral("xml");
    const std::optional<QString> path = dialogs_.OpenFile(r);
    if (!path || path->isEmpty())
        return;
    LoadTemplate(*path);
}

bool PosterEditor::LoadTemplate(const QString& path)
{
    // A pipe, a device or a folder chosen is refused at once, never waited on.
    QFile file(path);
    // A missing path and one that cannot be opened as a regular file get different reasons.
    if (!OpenRegularFileToRead(file)) {
        const QString why = QFileInfo(path).exists() ? QStringLiteral("它不是普通文件，或无权读取")
                                                     : QStringLiteral("文件不存在");
        ErrorBox(QStringLiteral("无法打开模板文件%1：%2").arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    // Files over 512 MiB are refused before readAll.
    if (file.size() > MaxTemplateFileSize) {
        ErrorBox(QStringLiteral("模板文件太大，未载入。"));
        return false;
    }
    const PosterTemplateReader::Result t = PosterTemplateReader::Read(file.readAll());
    // The NotVessa case is shown as a plain message with no icon, not as an error.
    if (t.error == PosterTemplateReader::Error::NotVessa) {
        dialogs_.MessageBox(t.message, ApplicationTitle, MB_OK, MB_ICONNONE);
        return false;
    }
    if (!t.ok()) {
        ErrorBox(t.message);
        return false;
    }
    ApplyTemplate(t, path);
    // Boxes past MaxBoxes were left out by the reader; the count is reported after the rest has
    // loaded.
    if (t.boxesLeftOut > 0)
        InfoBox(QStringLiteral("模板中的文本框多于%1个：只载入了前%1个，其余%2个未载入。")
                    .arg(PosterTemplateReader::MaxBoxes)
                    .arg(t.boxesLeftOut));
    return true;
}

void PosterEditor::ApplyTemplate(const PosterTemplateReader::Result& t, const QString& path)
{
    // Any drag in progress is dropped first, since the boxes are about to be replaced.
    drag_.Release();
    PosterWidth = t.poster.width;
    PosterHeight = t.poster.height;
    ReplaceFrames(t.poster.frames);
    // A template with no frames gets a black backimg at the new size; the timer then finds an
    // empty list and stops.
    if (ImgLst.empty())
        backimg = Bitmap(PosterWidth, PosterHeight, 0);

    for (auto& box : Boxes)
        box.reset();
    BoxCount = 0;
    for (const TemplateBox& tb : t.poster.boxes) {
        // Boxes fill slots from 1 upward; SelectedBox is set to each slot before RenderSelectedBox
        // so that slot is rendered.
        const int slot = ++BoxCount;
        SelectedBox = slot;
        auto box = std::make_unique<Ttextbar>();
        box->Live = 1;
        ReplaceImage(*box, QRect(tb.left, tb.top, tb.width, tb.height));
        s1.bounds = box->ImageBounds;
        box->FontName = tb.fontName;
        box->LogFont.faceName = LogicalFont::FaceField(tb.fontName);
        box->LogFont.height = tb.fontH;
        m1.font.height = tb.fontH;
        box->LogFont.width = tb.fontW;
        // A stretched box (nonzero fontW) renders with memo height 16, as BoxClick shows it.
        if (tb.fontW != 0)
            m1.font.height = 16;
        box->TextColor = ColorRef(tb.color);
        box->LogFont.weight = tb.fontBold;
        box->LogFont.italic = std::uint8_t(tb.fontItalic);
        box->LogFont.underline = std::uint8_t(tb.fontUnderline);
        box->LogFont.strikeOut = std::uint8_t(tb.fontStrikeOut);
        box->Lines = tb.lines;
        Boxes[std::size_t(slot)] = std::move(box);
        RenderSelectedBox();
    }
    // Once every box is rendered the selection is cleared.
    s1.visible = false;
    SelectedBox = -1;
    m1.text.clear();
    CheckBox1.checked = false;
    DocumentName = path;
    SetCaption(EditorTitle + QStringLiteral("  - ") + DocumentName);
    Notify();
}

// Export -------------------------------------------------------------------------------

QString PosterEditor::ProposedGifName() const
{
    const QString name = QFileInfo(DocumentName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Cuts at the last dot, so poster.v2.xml gives poster.v2.gif; a name with no dot just gets
    // .gif added.
    return (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".gif");
}

int PosterEditor::ComposeExport()
{
    // Compose fills ExportGif from every frame and the live boxes and returns the frame count.
    const int frames = PosterExport::Compose(ExportGif, ImgLst, LiveBoxes());
    // One copy when all frames are in: the same bytes as copying after every frame.
    tm1.Assign(ExportGif);
    return frames;
}

void PosterEditor::mf_bmpClick()
{
    StopTimer();
    // With no frames nothing is composed, and the timer is restarted before returning.
    if (ImgLst.empty()) {
        InfoBox(QStringLiteral("海报没有背景帧，没有输出。"));
        StartTimer();
        Notify();
        return;
    }
    // Busy is optional; it is switched off on both the error and the success path before any
    // dialog opens.
    if (Busy)
        Busy(true);
    try {
        ComposeExport();
    } catch (const GIFException& e) {
        if (Busy)
            Busy(false);
        ErrorBox(e.Message());
        StartTimer();
        Notify();
        return;
    }
    if (Busy)
        Busy(false);
    FileRequest r;
    r.title = QStringLiteral("保存为海报文件(.gif)");
    r.folder = Folder(QStringLiteral("海报"));
    r.fileName = ProposedGifName();
    r.filters = QStringList{TGifPicture::FileFilter()};
    r.defaultSuffix = TGifPicture::FileExtension().toLower();
    const std::optional<QString> path = dialogs_.SaveFile(r);
    if (path && !path->isEmpty()) {
        try {
            tm1.SaveToFile(*path);
        } catch (const GIFException& e) {
            // A failed save leaves the composed GIF in place; the timer still restarts below.
            ErrorBox(QStringLiteral("无法保存海报文件%1：%2").arg(QDir::toNativeSeparators(*path), e.Message()));
        }
    }
    StartTimer();
    Notify();
}

bool PosterEditor::ExportPoster(const QString& path)
{
    // Composes and saves to path with no dialog or timer handling; a failure from either step is
    // reported and gives false.
    if (ImgLst.empty()) {
        InfoBox(QStringLiteral("海报没有背景帧，没有输出。"));
        return false;
    }
    try {
        ComposeExport();
        tm1.SaveToFile(path);
    } catch (const GIFException& e) {
        ErrorBox(e.Message());
        return false;
    }
    return true;
}

} // namespace korva
