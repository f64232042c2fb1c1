// The whole program driven as a user would: areas added from the menu, moved and
// resized on the canvas, deleted, and the effect list opened and left.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include "canvas/ui/canvaswidget.h"
#include "canvas/korvaview.h"
#include "compiler/compilecarddata.h"
#include "content/clock/datecrol.h"
#include "content/clock/ui/datepro.h"
#include "effects/ui/combotreectrl.h"
#include "effects/ui/treecombobox.h"
#include "shell/controlwindow.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/program.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

// Fixture that starts the whole application for each test in a fresh program folder with a Chinese
// system locale. It gives helpers that drive the application through menu commands and through
// mouse events sent to the canvas viewport.
class AppUse : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts are reset before the start and after each test, so a language loaded by one test
        // does not carry into the next.
        ResetTexts();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        // A failed start ends the setup here and the test body is skipped, so the body never uses
        // a null frame or view.
        ASSERT_TRUE(app.InitInstance(options));
        frame = app.Frame();
        view = app.View();
        // Waits until the main frame is exposed, so later mouse events and geometry refer to a
        // window that is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override { ResetTexts(); }

    // Runs the menu command, then takes the last area in the slot of that kind as the one just
    // added. Returns null when the slot is empty.
    CControlWindow* AddFromMenu(int command, int kind)
    {
        frame->OnCommand(command);
        auto& slot = view->AreaSlot(kind);
        return slot.Size() > 0 ? slot.At(slot.Size() - 1) : nullptr;
    }

    QWidget* Viewport() const { return app.Canvas()->viewport(); }
    // A canvas point as the canvas window shows it.
    QPoint OnScreen(QPoint canvas) const { return canvas - QPoint(view->ScrollX, view->ScrollY); }
    // Sends one mouse event straight to the viewport, without the window system. A move carries no
    // button of its own, while a press or release names the left button. `buttons` is the button
    // state after the event.
    void Mouse(QEvent::Type type, QPoint canvas, Qt::MouseButtons buttons)
    {
        const QPoint p = OnScreen(canvas);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, p, Viewport()->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Viewport(), &e);
    }
    // Hovers first so the canvas sees the pointer over the start point, then presses, moves in
    // eight equal steps and releases. For example, from (20,8) to (36,16) the offset (16,8) is
    // taken i/8 at a time, so the moves pass (22,9), (24,10) and so on up to (36,16).
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseMove, from, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 0; i <= 8; ++i)
            Mouse(QEvent::MouseMove, from + (to - from) * i / 8, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // Finds the line edit named "c" followed by the id. When it is absent, a text naming the id
    // comes back instead, so the comparison fails with a readable value rather than dereferencing
    // null.
    QString Edit(PaneWindow* pane, int id) const
    {
        const auto* edit = pane->findChild<QLineEdit*>(QStringLiteral("c%1").arg(id));
        return edit ? edit->text() : QStringLiteral("(no edit %1)").arg(id);
    }

    ProgramFolder folder;
    CKORVAApp app;
    CMainFrame* frame = nullptr;
    CKORVAView* view = nullptr;
};

TEST_F(AppUse, ThePaneFollowsAMoveAndAResizeWithTheMouse)
{
    CControlWindow* area = AddFromMenu(32873, KindStaticText);
    ASSERT_TRUE(area);
    PaneWindow* pane = frame->StaticTextPane;
    EXPECT_EQ(Edit(pane, 1035), QString::number(area->ProgramPos.x()));

    const QPoint start = area->ScreenPos;
    Drag(start + QPoint(20, 8), start + QPoint(36, 16));
    // The drag moves the pointer by (16,8), and the area's program position must end exactly
    // there, with the pane's two edits showing it.
    ASSERT_EQ(area->ProgramPos, QPoint(16, 8));
    EXPECT_EQ(Edit(pane, 1035), QStringLiteral("16"));
    EXPECT_EQ(Edit(pane, 1036), QStringLiteral("8"));

    // The right edge, one pointer step past it to the right.
    const QPoint edge = area->ScreenPos + QPoint(area->Width, area->Height / 2);
    const int width = area->Width;
    // A drag from the middle of the right edge, 16 pixels to the right, must widen the area by
    // exactly 16. The pane shows the new width and an unchanged height.
    Drag(edge, edge + QPoint(16, 0));
    ASSERT_EQ(area->Width, width + 16);
    EXPECT_EQ(Edit(pane, 1037), QString::number(width + 16));
    EXPECT_EQ(Edit(pane, 1048), QString::number(area->Height));
}

TEST_F(AppUse, DeleteRightAfterAddingRemovesTheNewArea)
{
    CControlWindow* first = AddFromMenu(32873, KindStaticText);
    CControlWindow* second = AddFromMenu(32873, KindStaticText);
    ASSERT_TRUE(first && second);
    const QString firstKey = first->Key;
    const QString secondKey = second->Key;
    QString asked;
    // The delete command opens a modal confirmation whose own loop keeps OnCommand from returning.
    // The zero timer fires inside that loop, keeps the question and answers Yes. If no box is up,
    // nothing is clicked and `asked` stays empty.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    frame->OnCommand(32881);
    EXPECT_FALSE(asked.isEmpty());
    // Only the newer area goes, both from the view and from the program tree; the older one stays.
    EXPECT_EQ(view->FindArea(secondKey), nullptr);
    EXPECT_NE(view->FindArea(firstKey), nullptr);
    EXPECT_EQ(frame->ProgramTree->NodeOfKey(secondKey), nullptr);
}

// Gives an empty array when the file cannot be opened.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers every message box the program shows with its first button, keeping the
// texts.
struct BoxAnswerer {
    QTimer timer;
    QStringList texts;
    BoxAnswerer()
    {
        // Polling every 20 ms rather than firing once catches a box whenever it appears. The timer
        // only fires while an event loop runs, such as a box's own loop.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->buttons().front()->click();
            }
        });
        timer.start(20);
    }
};

// A date area from the menu, changed through its pane, saved, opened again and
// compiled into a card data file; a date that cannot be compiled fails the file with
// its message and leaves the old one.
TEST_F(AppUse, ADateAreaGoesFromTheMenuToTheCardFile)
{
    BoxAnswerer boxes;
    // The compile services are process-wide, so they are kept here and put back at the end of the
    // test.
    const CompileServices saved = DefaultCompileServices();
    // Scheduling is always confirmed and no pacer is set, so compiling goes on without asking.
    DefaultCompileServices().confirmSchedule = [](CProjectSet&) { return true; };
    DefaultCompileServices().pacer = nullptr;

    auto* date = dynamic_cast<CDateCrol*>(AddFromMenu(32878, KindDate));
    ASSERT_TRUE(date);
    EXPECT_TRUE(date->Text.isEmpty());
    auto* pane = dynamic_cast<CDatepro*>(frame->DatePane);
    ASSERT_TRUE(pane);
    EXPECT_EQ(Edit(pane, 1035), date->Name);
    auto* text = pane->ControlAs<QLineEdit>(1051);
    ASSERT_TRUE(text);
    text->setText(QStringLiteral("Now"));
    // setText does not emit textEdited, so the signal is emitted by hand for the pane to react as
    // it does to typing.
    emit text->textEdited(text->text());
    pane->ControlAs<QCheckBox>(1024)->click(); // the time row on
    EXPECT_EQ(date->Text, QStringLiteral("Now"));
    EXPECT_EQ(date->TimeShown, 3);

    const QString project = folder.dir.filePath(QStringLiteral("clock.ZQ"));
    ASSERT_TRUE(view->SaveProjectTo(project));
    ASSERT_TRUE(view->OpenProjectFrom(project));
    ASSERT_EQ(view->AreaSlot(KindDate).Size(), 1);
    // The pointer is fetched again from the slot after opening, and both values must have survived
    // the trip through the file.
    date = dynamic_cast<CDateCrol*>(view->AreaSlot(KindDate).At(0));
    ASSERT_TRUE(date);
    EXPECT_EQ(date->Text, QStringLiteral("Now"));
    EXPECT_EQ(date->TimeShown, 3);

    const QString card = folder.dir.filePath(QStringLiteral("KORVAD.BIN"));
    ASSERT_TRUE(view->CompileCardData(card));
    const QByteArray compiled = FileBytes(card);
    // Only a bare check that compiling wrote content.
    EXPECT_GT(compiled.size(), 128);

    // A digit size no strip can be rendered in.
    date->DateShown = 1;
    date->DateHeight = 1;
    boxes.texts.clear();
    // The failed compile must show exactly one box with that text. The card file must still hold
    // the bytes of the earlier compile.
    EXPECT_FALSE(view->CompileCardData(card));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("获取日期字模出错！")});
    EXPECT_EQ(FileBytes(card), compiled);
    DefaultCompileServices() = saved;
}

TEST_F(AppUse, TheEffectListClosesOnAClickElsewhere)
{
    CControlWindow* area = AddFromMenu(32875, KindMoving);
    ASSERT_TRUE(area);
    const QList<CTreeComboBox*> pickers = frame->MovingPane->findChildren<CTreeComboBox*>();
    ASSERT_FALSE(pickers.isEmpty());
    CTreeComboBox* picker = pickers.front();
    QWidget* text = frame->MovingPane->findChild<QWidget*>(QStringLiteral("c1033"));
    ASSERT_TRUE(text);

    // Clicks go through the window system, as a user's do, so a pop-up open at the
    // time sees them first.
    auto clickAt = [&](QWidget* widget, QPoint at) {
        // Maps the point into frame coordinates and clicks on the frame's window, so Qt routes it
        // as a real click, through any open pop-up first.
        QWindow* window = frame->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, widget->mapTo(frame, at));
    };
    struct Place {
        const char* name;
        std::function<void()> click;
    };
    const Place places[] = {
        {"canvas", [&] { clickAt(Viewport(), OnScreen(area->ScreenPos) + QPoint(300, 100)); }},
        {"tree", [&] { clickAt(frame->ProgramTree->Tree()->viewport(), QPoint(5, 5)); }},
        {"text box", [&] { clickAt(text, QPoint(5, 5)); }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        // Each round opens the picker again and sees its tree shown before the click elsewhere.
        // The round then expects the tree hidden and DropOpen back at 0, so the next place starts
        // from a closed list. processEvents lets each show and hide take effect.
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QApplication::processEvents();
        ASSERT_TRUE(picker->DropTree->isVisible());
        place.click();
        QApplication::processEvents();
        EXPECT_FALSE(picker->DropTree->isVisible());
        EXPECT_EQ(picker->DropOpen, 0);
    }
}

} // namespace
