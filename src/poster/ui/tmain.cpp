/*
 * The poster editor's main window. It builds every widget at fixed positions, routes each user
 * action to the PosterEditor member, and copies the editor's state back into the widgets whenever
 * the editor reports a change through its Changed hook. Sync runs with syncing_ set, so widget
 * signals fired by its own setters do not write values back into the editor. Box images are kept
 * per slot, created and deleted to match the live boxes, and stacked by the order numbers the
 * editor gives.
 */
#include "poster/ui/tmain.h"

#include <algorithm>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "platform/font.h"
#include "poster/ui/fontchooser.h"
#include "poster/ui/imagecontrol.h"
#include "poster/ui/selectionshape.h"
#include "shell/ui/qttranslations.h"

namespace korva {

namespace {

QIcon ColourIcon(ColorRef c)
{
    QPixmap pm(16, 16);
    pm.fill(QColor(RedOf(c), GreenOf(c), BlueOf(c)));
    return QIcon(pm);
}

// A checkable flat button; each one is later put into an exclusive QButtonGroup, so only one per
// group stays down.
QToolButton* SpeedButton(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setAutoRaise(true);
    b->setCheckable(true);
    b->setGeometry(geometry);
    return b;
}

QPushButton* Button(QWidget* parent, const QString& text, const QRect& geometry)
{
    auto* b = new QPushButton(text, parent);
    b->setGeometry(geometry);
    return b;
}

} // namespace

Tmain::Tmain(Dialogs& dialogs, const QString& programFolder, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), editor_(dialogs, programFolder)
{
    // The editor speaks Simplified Chinese only; Qt's own buttons and dialogs follow.
    ApplyQtTranslations(0);
    // The widgets must exist before Connect wires them, and the hooks must be set before
    // FormCreate runs. The Sync that follows shows the editor's starting state.
    BuildControls();
    Connect();
    editor_.FormCreate();
    Sync();
}

Tmain::~Tmain()
{
    // The editor outlives none of the controls its hooks reach.
    Timer1->stop();
    // The hooks capture this, so clearing them keeps the editor from calling back into a window
    // that is being destroyed.
    editor_.Changed = nullptr;
    editor_.CaptionSet = nullptr;
    editor_.ChooseFont = nullptr;
    editor_.Busy = nullptr;
}

void Tmain::BuildControls()
{
    setFixedSize(FormWidth, FormHeight);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The form font is a fixed 13-pixel face resolved from the editor's Song face name.
    QFont formFont(ResolveFace(PosterEditor::SongFace, 13));
    formFont.setPixelSize(13);
    setFont(formFont);

    // The canvas scrolls when a template brings a poster larger than the window.
    canvasArea = new QScrollArea(this);
    canvasArea->setGeometry(8, 8, 312, FormHeight - 16);
    canvasArea->setFrameShape(QFrame::NoFrame);
    canvasArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The panel keeps the fixed size Sync gives it, and scroll bars appear when it is larger than
    // the area.
    canvasArea->setWidgetResizable(false);

    // Made without a parent; setWidget below puts it inside the scroll area. The 2-pixel sunken
    // frame is why Sync places the poster at (2,2).
    Panel1 = new QFrame;
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setAutoFillBackground(true);
    QPalette green = Panel1->palette();
    green.setColor(QPalette::Window, QColor(0, 128, 0));
    Panel1->setPalette(green);
    // Presses on the canvas stop here instead of reaching the form's mouseReleaseEvent and
    // FormClick.
    Panel1->setAttribute(Qt::WA_NoMousePropagation);
    canvasArea->setWidget(Panel1);

    backimg = new ImageControl(Panel1);
    backimg->SetStretch(true);
    s1 = new SelectionShape(Panel1);
    s1->hide();

    // The right-hand column starts past the canvas area, which ends at 8 + 312 = 320.
    const int right = 328;
    const int columnWidth = FormWidth - right - 8;
    gb1 = new QGroupBox(QStringLiteral("背景"), this);
    gb1->setGeometry(right, 4, columnWidth, 62);
    SpeedButton3 = SpeedButton(gb1, QStringLiteral("红背景"), QRect(8, 22, 70, 30));
    SpeedButton4 = SpeedButton(gb1, QStringLiteral("绿背景"), QRect(80, 22, 70, 30));
    SpeedButton6 = SpeedButton(gb1, QStringLiteral("黑背景"), QRect(152, 22, 70, 30));
    const std::pair<QToolButton*, ColorRef> backgrounds[] = {{SpeedButton3, LedRed}, {SpeedButton4, LedGreen},
                                                             {SpeedButton6, 0}};
    auto* backgroundGroup = new QButtonGroup(this);
    for (const auto& [button, colour] : backgrounds) {
        button->setIcon(ColourIcon(colour));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        backgroundGroup->addButton(button);
    }
    // The width fills the group box from x 228 to 8 pixels short of its right edge.
    openpic = Button(gb1, QStringLiteral("图片或动画背景"), QRect(228, 22, columnWidth - 236, 30));
    openpic->raise();

    gb1->setAttribute(Qt::WA_NoMousePropagation);

    gb2 = new QGroupBox(QStringLiteral("文本框"), this);
    gb2->setAttribute(Qt::WA_NoMousePropagation);
    gb2->setGeometry(right, 70, columnWidth, 404);
    m1 = new QPlainTextEdit(gb2);
    m1->setGeometry(8, 20, columnWidth - 16, 64);
    m1->setLineWrapMode(QPlainTextEdit::NoWrap);
    newwords = Button(gb2, QStringLiteral("新建文本框"), QRect(8, 90, 86, 26));
    Button1 = Button(gb2, QStringLiteral("删文本框"), QRect(98, 90, 80, 26));
    Button3 = Button(gb2, QStringLiteral("更新文本"), QRect(182, 90, 84, 26));
    Button2 = Button(gb2, QStringLiteral("字体"), QRect(270, 90, columnWidth - 278, 26));
    SpeedButton7 = SpeedButton(gb2, QStringLiteral("红"), QRect(8, 122, 30, 24));
    SpeedButton8 = SpeedButton(gb2, QStringLiteral("绿"), QRect(40, 122, 30, 24));
    SpeedButton9 = SpeedButton(gb2, QStringLiteral("黄"), QRect(72, 122, 30, 24));
    // The text colour buttons show their colour as text on a black face.
    const std::pair<QToolButton*, QColor> colours[] = {{SpeedButton7, Qt::red}, {SpeedButton8, QColor(0, 255, 0)},
                                                       {SpeedButton9, Qt::yellow}};
    auto* colourGroup = new QButtonGroup(this);
    for (const auto& [button, colour] : colours) {
        QPalette p = button->palette();
        p.setColor(QPalette::ButtonText, colour);
        p.setColor(QPalette::Button, Qt::black);
        button->setPalette(p);
        button->setAutoFillBackground(true);
        colourGroup->addButton(button);
    }
    CheckBox1 = new QCheckBox(QStringLiteral("允许字体比例变形"), gb2);
    CheckBox1->setGeometry(112, 122, 170, 24);
    CheckBox2 = new QCheckBox(QStringLiteral("使用特殊图案"), gb2);
    CheckBox2->setGeometry(8, 150, 130, 24);
    UpDown1 = new QSpinBox(gb2);
    UpDown1->setGeometry(150, 150, 52, 24);
    UpDown1->setRange(0, PosterEditor::GlyphPages - 1);

    // 4 rows of 8 below "使用特殊图案", in the glyph font.
    QFont glyphFont(PosterEditor::GlyphFace);
    glyphFont.setPixelSize(32);
    glyphFont.setStyleStrategy(QFont::NoAntialias);
    auto* glyphGroup = new QButtonGroup(this);
    // CheckBox2 spans y 150 to 173 inclusive, so the first glyph row starts at 173 + 1 + 20 = 194.
    const int glyphTop = CheckBox2->geometry().bottom() + 1 + 20;
    for (int k = 0; k < PosterEditor::GlyphButtonCount; ++k) {
        const int row = k / 8;
        const int column = k % 8;
        // Buttons are 40 pixels wide on a 45-pixel pitch: k = 10 is row 1, column 2, at x 92 and y
        // glyphTop + 45.
        auto* b = SpeedButton(gb2, QString(), QRect(column * 45 + 2, glyphTop + row * 45, 40, 40));
        b->setFont(glyphFont);
        glyphGroup->addButton(b, k);
        GlyphButtons[std::size_t(k)] = b;
        connect(b, &QToolButton::clicked, this, [this, k] { editor_.GlyphButtonClick(k); });
    }

    const int buttonsTop = 482;
    Button4 = Button(this, QStringLiteral("新建海报"), QRect(right, buttonsTop, 118, 30));
    Button5 = Button(this, QStringLiteral("载入海报模板"), QRect(right + 124, buttonsTop, 118, 30));
    Button6 = Button(this, QStringLiteral("存为海报模板"), QRect(right + 248, buttonsTop, columnWidth - 248, 30));
    Button7 = Button(this, QStringLiteral("输出海报"), QRect(right, buttonsTop + 36, 118, 30));
    Button8 = Button(this, QStringLiteral("退出"), QRect(right + 124, buttonsTop + 36, 118, 30));

    // The timer is started and stopped only by Sync, following the editor's Timer1Enabled.
    Timer1 = new QTimer(this);
    Timer1->setInterval(PosterEditor::TimerInterval);
}

void Tmain::Connect()
{
    editor_.Changed = [this] { Sync(); };
    editor_.CaptionSet = [this](const QString& caption) { SetNativeCaption(caption); };
    editor_.ChooseFont = [this](const MemoFont& start) { return FontChooser::Choose(this, start); };
    // The override cursor is a stack, so each Busy(true) must be followed by a Busy(false) or the
    // wait cursor stays.
    editor_.Busy = [](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    };

    connect(SpeedButton3, &QToolButton::clicked, this, [this] { editor_.SetBackgroundColour(LedRed); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { editor_.SetBackgroundColour(LedGreen); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { editor_.SetBackgroundColour(0); });
    connect(openpic, &QPushButton::clicked, this, [this] { editor_.openpicClick(); });
    connect(newwords, &QPushButton::clicked, this, [this] { editor_.newwordsClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { editor_.Button1Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { editor_.Button3Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { editor_.Button2Click(); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { editor_.SpeedButton7Click(); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { editor_.SpeedButton8Click(); });
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { editor_.SpeedButton9Click(); });
    // clicked fires only on user action, not on Sync's setChecked, so no syncing_ guard is needed
    // here.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { editor_.CheckBox1MouseUp(on); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { editor_.CheckBox2MouseUp(on); });
    // valueChanged also fires on Sync's setValue; the guard keeps that from counting as a user
    // click.
    connect(UpDown1, &QSpinBox::valueChanged, this, [this](int v) {
        if (!syncing_)
            editor_.UpDown1Click(v);
    });
    // setPlainText in SyncMemo fires this too, so the same guard applies; every user edit copies
    // the whole text into the editor.
    connect(m1, &QPlainTextEdit::textChanged, this, [this] {
        if (!syncing_)
            editor_.m1.text = m1->toPlainText();
    });
    connect(Button4, &QPushButton::clicked, this, [this] { editor_.Button4Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { editor_.Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { editor_.Button6Click(); });
    connect(Button7, &QPushButton::clicked, this, [this] { editor_.Button7Click(); });
    // close() goes through closeEvent, where the editor may refuse.
    connect(Button8, &QPushButton::clicked, this, [this] { close(); });
    connect(Timer1, &QTimer::timeout, this, [this] { editor_.Timer1Timer(); });

    connect(s1, &SelectionShape::pressed, this, [this](int x, int y, bool left) { editor_.s1mousedown(x, y, left); });
    connect(s1, &SelectionShape::moved, this, [this](int x, int y) {
        editor_.s1mousemove(x, y);
        // The cursor is updated after each move, with or without a button held, from the zone the
        // editor reports.
        s1->setCursor(SelectionShape::CursorFor(editor_.CursorZone()));
    });
    connect(s1, &SelectionShape::released, this, [this] { editor_.s1mouseup(); });
}

void Tmain::SetNativeCaption(const QString& caption)
{
    setWindowTitle(caption);
    // The widget skips a title it already holds, but another program may have
    // retitled the window since: the window always takes it.
    if (QWindow* w = windowHandle())
        w->setTitle(caption);
}

ImageControl* Tmain::BoxImage(int slot) const
{
    auto it = boxImages_.find(slot);
    return it == boxImages_.end() ? nullptr : it->second;
}

void Tmain::Sync()
{
    syncing_ = true;
    // The panel is sized first. The background image then covers exactly the poster's pixels
    // inside the 2-pixel frame.
    const QSize panel = editor_.PanelSize();
    Panel1->setFixedSize(panel);
    backimg->setGeometry(2, 2, editor_.PosterWidth, editor_.PosterHeight);
    backimg->SetImage(editor_.backimg.Image());
    SyncBoxes();
    SyncMemo();

    CheckBox1->setChecked(editor_.CheckBox1.checked);
    CheckBox1->setEnabled(editor_.CheckBox1.enabled);
    CheckBox2->setChecked(editor_.CheckBox2.checked);
    CheckBox2->setEnabled(editor_.CheckBox2.enabled);
    Button2->setEnabled(editor_.Button2Enabled);
    Button3->setEnabled(editor_.Button3Enabled);
    UpDown1->setEnabled(editor_.UpDown1Enabled);
    UpDown1->setValue(editor_.UpDown1Position);
    for (int k = 0; k < PosterEditor::GlyphButtonCount; ++k) {
        QToolButton* b = GlyphButtons[std::size_t(k)];
        b->setText(PosterEditor::GlyphCaption(editor_.GlyphPage, k));
        b->setEnabled(editor_.GlyphButtonsEnabled);
        b->setChecked(k == editor_.GlyphButtonDown);
    }

    // The timer is started or stopped only on a change of state, since start() on a running timer
    // would restart its interval.
    if (editor_.Timer1Enabled && !Timer1->isActive())
        Timer1->start();
    else if (!editor_.Timer1Enabled && Timer1->isActive())
        Timer1->stop();
    syncing_ = false;
}

// Makes the box image controls match the editor's slots, then restacks them with the selection
// frame above or below them by order number.
void Tmain::SyncBoxes()
{
    // Image controls for the boxes that have one; freed with the box.
    for (auto it = boxImages_.begin(); it != boxImages_.end();) {
        const Ttextbar* b = editor_.LiveBox(it->first);
        // A slot that is no longer live, or whose box lost its image, gets its control deleted
        // before new ones are made.
        if (!b || !b->HasImage) {
            delete it->second;
            it = boxImages_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::pair<std::uint64_t, QWidget*>> stack;
    for (int slot = 1; slot <= editor_.BoxCount; ++slot) {
        const Ttextbar* b = editor_.LiveBox(slot);
        if (!b || !b->HasImage)
            continue;
        // operator[] inserts a null entry for a new slot, which is filled just below.
        ImageControl*& control = boxImages_[slot];
        if (!control) {
            control = new ImageControl(Panel1);
            control->SetTransparent(true);
            // The slot is captured by value, so each control reports its own box.
            connect(control, &ImageControl::clicked, this, [this, slot] { editor_.BoxClick(slot); });
        }
        control->setGeometry(b->ImageBounds);
        control->SetImage(b->Image.Image());
        control->show();
        stack.emplace_back(b->ImageOrder, control);
    }
    s1->setGeometry(editor_.s1.bounds);
    s1->setVisible(editor_.s1.visible);
    if (editor_.s1.visible)
        stack.emplace_back(editor_.s1.order, s1);
    // Raising in ascending order leaves the highest order in front. std::sort is not stable, so
    // equal orders may stack either way.
    std::sort(stack.begin(), stack.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The background goes to the bottom first, so every box and the frame end up above it.
    backimg->lower();
    for (const auto& entry : stack)
        entry.second->raise();
    // The XOR frame is repainted because what lies under it may have changed.
    s1->update();
}

// Copies the memo's font, colour, text and read-only state to the edit box, touching each setting
// only when it differs, so Sync does not needlessly reset the edit box.
void Tmain::SyncMemo()
{
    const MemoFont& f = editor_.m1.font;
    // Height 0 shows at 16 pixels. Otherwise the sign is dropped and the size kept within 1..400,
    // so -24 and 24 both give 24 pixels.
    const int px = f.height == 0 ? 16 : std::clamp(std::abs(f.height), 1, 400);
    QFont font(ResolveFace(f.name, px));
    font.setPixelSize(px);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    if (m1->font() != font)
        m1->setFont(font);
    QPalette p = m1->palette();
    const QColor text(RedOf(f.color), GreenOf(f.color), BlueOf(f.color));
    if (p.color(QPalette::Text) != text) {
        p.setColor(QPalette::Text, text);
        m1->setPalette(p);
    }
    // setPlainText resets the cursor and undo history, so it runs only when the text really
    // differs.
    if (m1->toPlainText() != editor_.m1.text)
        m1->setPlainText(editor_.m1.text);
    m1->setReadOnly(editor_.m1.readOnly);
}

void Tmain::mouseReleaseEvent(QMouseEvent* event)
{
    // Only left releases on the form itself arrive here; the canvas, group boxes and controls stop
    // their own.
    if (event->button() == Qt::LeftButton)
        editor_.FormClick();
    QWidget::mouseReleaseEvent(event);
}

void Tmain::closeEvent(QCloseEvent* event)
{
    // The editor decides whether the window may close; a refusal ignores the event and the window
    // stays open.
    if (editor_.FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

} // namespace korva
