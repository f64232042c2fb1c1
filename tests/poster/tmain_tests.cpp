// The form on the offscreen platform: its controls, the caption that reaches the
// window, and mouse and button input reaching the editor.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest/QTest>

#include "platform/qt/qtdialogs.h"
#include "poster/ui/imagecontrol.h"
#include "poster/ui/selectionshape.h"
#include "poster/ui/tmain.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"

namespace korva {
namespace {

// Each test gets a fresh temporary directory holding a copy of the font file named vsx.ttf. It
// also gets a ScriptedDialogs whose queued answers reply to the form's questions, and a shown
// Tmain built on both.
class Form : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The copy comes before construction, because the form receives the directory in its
        // constructor.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_VSX_FONT), dir_.filePath("vsx.ttf")));
        form_ = std::make_unique<Tmain>(dialogs_, dir_.path());
        form_->show();
        // The tests read geometry and titles from the platform window, so they wait until it is
        // exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override
    {
        // Closing asks the exit question (see QtsOwnButtonsSpeakChinese), so a Yes is queued
        // first; with No the form would stay open.
        dialogs_.answers = {IDYES};
        form_->close();
    }
    PosterEditor& E() { return form_->Editor(); }

    // Builds a mouse event at a point local to w and delivers it synchronously, past the
    // platform's queue. A press reports the button pressed and held. A release reports no button
    // held. A move reports no triggering button but the button still held, as in a drag.
    static void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }

    QTemporaryDir dir_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<Tmain> form_;
};

TEST_F(Form, ControlsAsLaidOut)
{
    Tmain& f = *form_;
    EXPECT_EQ(f.size(), QSize(710, 680));
    // The program title, two spaces, a dash and the untitled name 新建1.
    EXPECT_EQ(f.windowTitle(), QStringLiteral("QuendelVessa电子海报编辑  - 新建1"));
    EXPECT_EQ(f.Panel1->size(), QSize(100, 132));
    // The canvas sits at 2,2 in the panel, a 2-pixel border all round: 2 + 96 + 2 = 100 and 2 +
    // 128 + 2 = 132.
    EXPECT_EQ(f.backimg->geometry(), QRect(2, 2, 96, 128));
    const std::pair<QAbstractButton*, const char*> texts[] = {
        {f.openpic, "图片或动画背景"}, {f.SpeedButton3, "红背景"}, {f.SpeedButton4, "绿背景"},
        {f.SpeedButton6, "黑背景"},    {f.newwords, "新建文本框"}, {f.Button1, "删文本框"},
        {f.SpeedButton7, "红"},        {f.SpeedButton8, "绿"},     {f.SpeedButton9, "黄"},
        {f.CheckBox1, "允许字体比例变形"}, {f.Button3, "更新文本"}, {f.Button2, "字体"},
        {f.CheckBox2, "使用特殊图案"}, {f.Button4, "新建海报"}, {f.Button5, "载入海报模板"},
        {f.Button6, "存为海报模板"}, {f.Button7, "输出海报"},  {f.Button8, "退出"},
    };
    for (const auto& [button, text] : texts)
        EXPECT_EQ(button->text(), QString::fromUtf8(text));
    EXPECT_EQ(f.gb1->title(), QStringLiteral("背景"));
    EXPECT_EQ(f.gb2->title(), QStringLiteral("文本框"));
    EXPECT_EQ(f.openpic->parentWidget(), f.gb1);
    EXPECT_FALSE(f.CheckBox2->isEnabled());
    EXPECT_FALSE(f.UpDown1->isEnabled());
    EXPECT_EQ(f.UpDown1->maximum(), 3);

    // The glyph grid starts 20 px below CheckBox2; bottom() is inclusive, hence the + 1.
    const int top = f.CheckBox2->geometry().bottom() + 1 + 20;
    for (int k = 0; k < 32; ++k) {
        QToolButton* b = f.GlyphButtons[std::size_t(k)];
        EXPECT_EQ(b->parentWidget(), f.gb2);
        // Eight per row, 45 px apart, 40 x 40 each: button 9 is at x = 1*45 + 2 = 47, y = top +
        // 45.
        EXPECT_EQ(b->geometry(), QRect(k % 8 * 45 + 2, top + k / 8 * 45, 40, 40)) << k;
        EXPECT_EQ(b->text(), PosterEditor::GlyphCaption(0, k));
        EXPECT_EQ(b->font().family(), QStringLiteral("Vessa"));
        EXPECT_EQ(b->font().pixelSize(), 32);
        EXPECT_FALSE(b->isEnabled());
        // All glyph buttons start disabled, with only the first checked.
        EXPECT_EQ(b->isChecked(), k == 0);
    }
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer1->interval(), 120);
}

// Another program may retitle the window; every caption the editor sets reaches it,
// also one the widget already holds.
TEST_F(Form, CaptionReachesTheWindowEveryTime)
{
    QWindow* window = form_->windowHandle();
    ASSERT_NE(window, nullptr);
    const QString path = dir_.filePath("t.xml");
    // A save puts the saved path into the caption.
    ASSERT_TRUE(E().SaveTemplate(path));
    const QString caption = QStringLiteral("QuendelVessa电子海报编辑  - ") + path;
    EXPECT_EQ(window->title(), caption);
    // Retitling only the platform window leaves the widget's title as it was. So the second save
    // sets a caption the widget already holds, and the window must still receive it.
    window->setTitle(QStringLiteral("电子海报编辑器"));
    ASSERT_EQ(form_->windowTitle(), caption);
    ASSERT_TRUE(E().SaveTemplate(path));
    EXPECT_EQ(window->title(), caption);

    window->setTitle(QStringLiteral("OstralTolvik电子海报编辑器"));
    // Button4 asks before starting a new poster; Yes goes on, and the untitled counter moves to
    // 新建2.
    dialogs_.answers = {IDYES};
    form_->Button4->click();
    EXPECT_EQ(window->title(), QStringLiteral("QuendelVessa电子海报编辑  - 新建2"));
}

TEST_F(Form, NewBoxShowsItsImageUnderTheSelectionFrame)
{
    Tmain& f = *form_;
    f.newwords->click();
    ImageControl* box = f.BoxImage(1);
    ASSERT_NE(box, nullptr);
    // A new box is 48 x 32 at 2,2, and the selection frame covers it exactly.
    EXPECT_EQ(box->geometry(), QRect(2, 2, 48, 32));
    EXPECT_TRUE(f.s1->isVisible());
    EXPECT_EQ(f.s1->geometry(), box->geometry());
    const QObjectList order = f.Panel1->children();
    // s1 follows the box among Panel1's children, so Qt paints it above the box image.
    EXPECT_LT(order.indexOf(box), order.indexOf(f.s1));
    EXPECT_EQ(f.m1->toPlainText(), QStringLiteral("文字框\n之1"));
    EXPECT_TRUE(f.CheckBox2->isEnabled());

    // Typed text goes in with "更新文本".
    f.m1->setPlainText(QStringLiteral("欢迎"));
    f.Button3->click();
    EXPECT_EQ(E().Selected()->Lines, QStringList{QStringLiteral("欢迎")});
    // After the update the box image takes the new text's size, 32 x 16.
    EXPECT_EQ(f.BoxImage(1)->geometry(), QRect(2, 2, 32, 16));

    // A click on the form's empty part drops the selection; the canvas does not.
    Send(f.Panel1, QEvent::MouseButtonPress, QPoint(90, 120));
    Send(f.Panel1, QEvent::MouseButtonRelease, QPoint(90, 120));
    EXPECT_TRUE(f.s1->isVisible());
    Send(&f, QEvent::MouseButtonPress, QPoint(700, 670));
    Send(&f, QEvent::MouseButtonRelease, QPoint(700, 670));
    EXPECT_FALSE(f.s1->isVisible());
    EXPECT_EQ(E().SelectedBox, -1);

    // A click on the box selects it again.
    Send(f.BoxImage(1), QEvent::MouseButtonPress, QPoint(3, 3));
    Send(f.BoxImage(1), QEvent::MouseButtonRelease, QPoint(3, 3));
    EXPECT_EQ(E().SelectedBox, 1);
    EXPECT_TRUE(f.s1->isVisible());

    // Button1 deletes the selected box: its image control goes and the frame hides.
    f.Button1->click();
    EXPECT_EQ(f.BoxImage(1), nullptr);
    EXPECT_FALSE(f.s1->isVisible());
}

TEST_F(Form, DraggingTheSelectionFrameMovesTheBox)
{
    Tmain& f = *form_;
    f.newwords->click();
    // Event points are local to the frame, and the frame moves. The press at 20,15 is panel 22,17.
    // The move to 30,25 is panel 32,27, so the frame goes from 2,2 to 12,12. The move to 25,20 is
    // then panel 37,32, a travel of 15, giving 17,17.
    Send(f.s1, QEvent::MouseButtonPress, QPoint(20, 15));
    Send(f.s1, QEvent::MouseMove, QPoint(30, 25));
    EXPECT_EQ(f.s1->geometry().topLeft(), QPoint(12, 12));
    EXPECT_EQ(f.BoxImage(1)->geometry().topLeft(), QPoint(12, 12));
    EXPECT_EQ(f.s1->cursor().shape(), Qt::SizeAllCursor);
    Send(f.s1, QEvent::MouseMove, QPoint(25, 20));
    Send(f.s1, QEvent::MouseButtonRelease, QPoint(25, 20));
    // The release commits the frame's place to the box's ImageBounds.
    EXPECT_EQ(E().Selected()->ImageBounds, QRect(17, 17, 48, 32));
    EXPECT_EQ(f.BoxImage(1)->geometry(), QRect(17, 17, 48, 32));
    // Hovering the right edge shows the sizing cursor.
    Send(f.s1, QEvent::MouseMove, QPoint(46, 15));
    EXPECT_EQ(f.s1->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(Form, GlyphModeThroughTheControls)
{
    Tmain& f = *form_;
    f.newwords->click();
    // The pattern checkbox switches on CheckBox1 and locks it, disables the text update, and makes
    // the memo read-only in the Vessa family.
    f.CheckBox2->click();
    EXPECT_TRUE(f.CheckBox2->isChecked());
    EXPECT_TRUE(f.CheckBox1->isChecked());
    EXPECT_FALSE(f.CheckBox1->isEnabled());
    EXPECT_FALSE(f.Button3->isEnabled());
    EXPECT_TRUE(f.GlyphButtons[7]->isEnabled());
    EXPECT_TRUE(f.m1->isReadOnly());
    EXPECT_EQ(f.m1->font().family(), QStringLiteral("Vessa"));
    // UpDown1 picks the glyph page; the button captions follow GlyphCaption(page, k).
    f.UpDown1->setValue(1);
    EXPECT_EQ(f.GlyphButtons[7]->text(), PosterEditor::GlyphCaption(1, 7));
    // A glyph click makes the caption the box's only line; only the clicked button stays checked.
    f.GlyphButtons[7]->click();
    EXPECT_EQ(E().Selected()->Lines, QStringList{PosterEditor::GlyphCaption(1, 7)});
    EXPECT_TRUE(f.GlyphButtons[7]->isChecked());
    EXPECT_FALSE(f.GlyphButtons[0]->isChecked());
}

TEST_F(Form, OneFrameStopsTheTimerAfterOneTick)
{
    Tmain& f = *form_;
    // The red background has one frame, so the timer is expected to stop after its first tick,
    // within test::kPatience.
    f.SpeedButton3->click();
    EXPECT_TRUE(f.Timer1->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!f.Timer1->isActive(), int(std::chrono::milliseconds(test::kPatience).count()));
    EXPECT_EQ(f.backimg->Image().pixel(5, 5), qRgb(255, 0, 0));
}

TEST_F(Form, ExitAsksFirst)
{
    Tmain& f = *form_;
    // The exit question answered No keeps the form; Yes hides it.
    dialogs_.answers = {IDNO};
    f.Button8->click();
    EXPECT_TRUE(f.isVisible());
    dialogs_.answers = {IDYES};
    f.Button8->click();
    EXPECT_FALSE(f.isVisible());
}

// qorn is Chinese only: Qt's own buttons in its message boxes are Chinese too.
TEST(FormLanguage, QtsOwnButtonsSpeakChinese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_VSX_FONT), dir.filePath("vsx.ttf")));
    // Real dialogs are used here, so the exit question is a modal QMessageBox.
    QtDialogs dialogs;
    Tmain form(dialogs, dir.path());
    dialogs.SetParent(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QStringList texts;
    QTimer poll;
    // close() runs the question in its own modal loop, so the answer must come from a timer
    // started before it. Every 10 ms the timer looks for a visible message box as the active modal
    // widget. It stops itself first so it acts once, records the Yes and No captions, and clicks
    // No.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        texts << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    // The exit question, answered No: the window stays.
    EXPECT_FALSE(form.close());
    // The & in each caption marks its keyboard accelerator.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
}

} // namespace
} // namespace korva
