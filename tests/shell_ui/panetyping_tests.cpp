// Typing into the pane of every area kind in the real window, on a private X server:
// an area is added from the menu, each edit of its pane is clicked, its text selected
// and a value typed key by key into the window, as the operator types. Each key goes
// where the focus is; at the end the area holds the typed value and the focus is
// still in the edit, whatever reload of the pane the keys caused. And when another
// area is shown before the typing ends, what was typed goes to its own area only; a
// command that reads or writes the project takes it first.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

#include <string_view>

#include <QAbstractButton>
#include <QCheckBox>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QFileDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QStyleHints>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "../poster/xuser.h"
#include "../support/xvfbserver.h"
#include "canvas/korvaview.h"
#include "canvas/ui/canvaswidget.h"
#include "content/areakind.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "content/picture/flashcrol.h"
#include "content/picture/photocrol.h"
#include "content/picture/ui/photoeditordialog.h"
#include "content/picture/ui/photopro.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "link/cardtransfer.h"
#include "link/linktimings.h"
#include "platform/archive.h"
#include "platform/commandids.h"
#include "platform/qt/qtdialogs.h"
#include "shell/openprogress.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/openprogresswindow.h"
#include "shell/ui/program.h"
#include "shell/ui/programpro.h"
#include "shell/ui/widgets/plaintextbox.h"
#include "platform/ownedbuffer.h"
#include "platform/ownedfaults.h"
#include "support/budgetscope.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"
#include "support/workgate.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"
#include "uitestsupport.h"

extern char** environ;

using namespace korva;

// Texts read as text in failure messages.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using Stored = std::function<QString(const CControlWindow&)>;

// What an area of kind T holds, as text.
template <typename T>
Stored Of(QString (*read)(const T&))
{
    return [read](const CControlWindow& area) {
        const T* kind = dynamic_cast<const T*>(&area);
        return kind ? read(*kind) : QStringLiteral("(another kind)");
    };
}

QString Num(std::int64_t value)
{
    return QString::number(value);
}

struct Edit {
    int id;
    const char* typed;
    Stored stored;
    // The edit acts when it is left: Enter ends the typing.
    bool onLeave = false;
    // What the area holds, when it is not what was typed.
    const char* expected = nullptr;
    // The edit shows this many times what the area holds (0: it shows something else).
    int shownTimes = 1;
};

struct KindCase {
    const char* name;
    int command;
    int slot;
    std::vector<Edit> edits;
    // Puts the area in the state its edits need (items, frames).
    std::function<void(CMainFrame&, CKORVAView&, CControlWindow&)> prepare;
};

// Name, x, y, width and height: x and width act on leaving the edit, y and height
// as the pane says.
std::vector<Edit> PlaceEdits(const int (&ids)[5], bool yOnLeave, bool heightOnLeave)
{
    return {
        {ids[0], "ab12", [](const CControlWindow& a) { return a.Name; }},
        {ids[1], "24", [](const CControlWindow& a) { return Num(a.ProgramPos.x()); }, true},
        {ids[2], "16", [](const CControlWindow& a) { return Num(a.ProgramPos.y()); }, yOnLeave},
        {ids[3], "40", [](const CControlWindow& a) { return Num(a.Width); }, true},
        {ids[4], "64", [](const CControlWindow& a) { return Num(a.Height); }, heightOnLeave},
    };
}

constexpr int kPlace[5] = {1034, 1035, 1036, 1037, 1048};

template <typename T>
std::vector<Edit> TextKindEdits(int textId, bool characterEdits)
{
    std::vector<Edit> edits = PlaceEdits(kPlace, true, true);
    edits.push_back({textId, "ab12", Of<T>([](const T& a) { return a.Text; })});
    if (characterEdits) {
        edits.push_back({1028, "12", Of<T>([](const T& a) { return Num(a.CharHeight); })});
        // Shown doubled, kept halved.
        edits.push_back({1170, "12", Of<T>([](const T& a) { return Num(a.CharWidth); }), false, "6", 2});
    }
    return edits;
}

template <typename T>
Stored StaySeconds()
{
    return Of<T>([](const T& a) { return Num(a.StayTime / 1000); });
}

std::vector<Edit> With(std::vector<Edit> edits, const std::vector<Edit>& more)
{
    edits.insert(edits.end(), more.begin(), more.end());
    return edits;
}

// A caption item, made through its editor with one letter typed.
void AddCaptionItem(CMainFrame& frame, CKORVAView&, CControlWindow&)
{
    auto* pane = dynamic_cast<CPhotopro*>(frame.PhotoPane);
    ASSERT_NE(pane, nullptr);
    pane->SetEditorRunner([](QDialog& dialog) {
        auto* editor = dynamic_cast<PhotoEditorDialog*>(&dialog);
        ASSERT_NE(editor, nullptr);
        editor->Start();
        QTest::sendKeyEvent(QTest::Click, editor->TextControl(), Qt::Key_unknown, QStringLiteral("A"),
                            Qt::NoModifier);
        editor->hide();
        editor->reject();
    });
    pane->OnAddCaption();
}

// Frames to choose from: the pane offers as many as the animation has.
void GiveFrames(CMainFrame& frame, CKORVAView&, CControlWindow& area)
{
    static_cast<CFlashCrol&>(area).TotalFrames = 20;
    sendMessage(&frame, UM_SELECTITEM, 0, toLParam(&area));
}

const KindCase kKinds[] = {
    {"StaticText", ID_ADD_STATICTEXT, KindStaticText, TextKindEdits<CStaticTextCrol>(1050, false), nullptr},
    {"Caption", ID_ADD_CAPTION, KindCaption,
     With(TextKindEdits<CCaptionCrol>(1033, true),
          {{1096, "12", Of<CCaptionCrol>([](const CCaptionCrol& a) { return Num(a.CharSpacing); })},
           {1044, "15", StaySeconds<CCaptionCrol>()}}),
     nullptr},
    {"Moving", ID_ADD_MOVING, KindMoving,
     With(TextKindEdits<CMovingCrol>(1033, true),
          {{1096, "12", Of<CMovingCrol>([](const CMovingCrol& a) { return Num(a.CharSpacing); })},
           {1085, "12", Of<CMovingCrol>([](const CMovingCrol& a) { return Num(a.LineSpacing); })},
           {1044, "15", StaySeconds<CMovingCrol>()}}),
     nullptr},
    {"Date", ID_ADD_DATE, KindDate,
     With(PlaceEdits({1035, 1036, 1006, 1037, 1049}, true, true),
          {{1051, "ab12", Of<CDateCrol>([](const CDateCrol& a) { return a.Text; })},
           {1017, "11", Of<CDateCrol>([](const CDateCrol& a) { return Num(a.TimeDiffHours); })},
           {1018, "45", Of<CDateCrol>([](const CDateCrol& a) { return Num(a.TimeDiffMinutes); })}}),
     nullptr},
    {"Dial", ID_ADD_DIAL, KindDial,
     With(PlaceEdits(kPlace, false, true),
          {{1051, "ab12", Of<CDialCrol>([](const CDialCrol& a) { return a.Text; })},
           {1029, "12", Of<CDialCrol>([](const CDialCrol& a) { return Num(a.QuarterMarkRadius); })},
           {1028, "12", Of<CDialCrol>([](const CDialCrol& a) { return Num(a.HourMarkRadius); })},
           {1030, "12", Of<CDialCrol>([](const CDialCrol& a) { return Num(a.HourHandWidth); })},
           {1031, "12", Of<CDialCrol>([](const CDialCrol& a) { return Num(a.MinuteHandWidth); })}}),
     nullptr},
    {"Temperature", ID_ADD_TEMPERATURE, KindTemperature,
     With(PlaceEdits({1034, 1035, 1006, 1037, 1048}, true, true),
          {{1051, "ab12", Of<CZqCrol>([](const CZqCrol& a) { return a.Text; })}}),
     nullptr},
    {"Countdown", ID_ADD_CIPHERTIME, KindCipherTime,
     With(PlaceEdits(kPlace, true, true),
          {{1051, "ab12", Of<CCipherTimeCrol>([](const CCipherTimeCrol& a) { return a.Text; })}}),
     nullptr},
    {"Animation", ID_ADD_FLASH, KindFlash,
     With(PlaceEdits(kPlace, true, true),
          {{1060, "12", Of<CFlashCrol>([](const CFlashCrol& a) { return Num(a.FramesToUse); })},
           {1061, "12", Of<CFlashCrol>([](const CFlashCrol& a) { return Num(a.Speed); })}}),
     &GiveFrames},
    {"PictureText", ID_ADD_PHOTO, KindPhoto,
     With(PlaceEdits(kPlace, false, false),
          {{1171, "12", Of<CPhotoCrol>([](const CPhotoCrol& a) { return Num(a.CharSpacing); })},
           // Shows the stay of the page in view.
           {1044, "15", StaySeconds<CPhotoCrol>(), false, nullptr, 0}}),
     &AddCaptionItem},
};

void PrintTo(const KindCase& kind, std::ostream* out)
{
    *out << kind.name;
}

// The main window, shown and active, large enough for every pane whole.
struct Window {
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<CKORVAApp> app;
    CMainFrame* frame = nullptr;
    CKORVAView* view = nullptr;

    void Open()
    {
        ResetTexts();
        app = std::make_unique<CKORVAApp>();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        ASSERT_TRUE(app->InitInstance(options));
        frame = app->Frame();
        view = app->View();
        view->SetDialogs(&dialogs);
        // Room for every pane whole, past the small screen of the X server.
        frame->setWindowState(Qt::WindowNoState);
        frame->setGeometry(0, 0, 1500, 900);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame, int(std::chrono::milliseconds(test::kPatience).count())));
    }
    ~Window()
    {
        app.reset();
        ResetTexts();
    }

    // Clicks the edit and selects its text.
    void Click(QWidget* edit)
    {
        QWidget* target = edit;
        if (auto* scroll = qobject_cast<QAbstractScrollArea*>(edit))
            target = scroll->viewport();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, target->height() / 2));
        QTest::keyClick(frame->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    }
    // Types key by key into the window: each key goes where the focus is.
    void Keys(const QString& text)
    {
        for (const QChar c : text)
            QTest::keyClick(frame->windowHandle(), c.toLatin1());
        QApplication::processEvents();
    }
};

// Qt's own boxes on the view while it lives, the scripted ones again after.
struct QtBoxesOnView {
    QtBoxesOnView(CMainFrame* frame, CKORVAView* view, Dialogs* scripted) : boxes(frame), view(view), scripted(scripted)
    {
        view->SetDialogs(&boxes);
    }
    ~QtBoxesOnView() { view->SetDialogs(scripted); }
    QtDialogs boxes;
    CKORVAView* view;
    Dialogs* scripted;
};

class MainWindowOnX : public ::testing::Test {
protected:
    void SetUp() override { window.Open(); }
    // Runs `step` at each turn of whatever loop runs until it says it is done.
    static void EachTurn(const std::function<bool()>& step)
    {
        QTimer::singleShot(2, [step] {
            if (!step())
                EachTurn(step);
        });
    }

    CControlWindow* Area(int slot) const { return view->AreaSlot(slot).At(0); }

    void Click(QWidget* edit) { window.Click(edit); }
    void Keys(const QString& text) { window.Keys(text); }
    void Type(QWidget* edit, const QString& text, bool finish)
    {
        Click(edit);
        Keys(text);
        if (finish)
            QTest::keyClick(frame->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
    }

    Window window;
    ScriptedDialogs& dialogs = window.dialogs;
    std::unique_ptr<CKORVAApp>& app = window.app;
    CMainFrame*& frame = window.frame;
    CKORVAView*& view = window.view;
};

class PaneTyping : public MainWindowOnX, public ::testing::WithParamInterface<KindCase> {
protected:
    CControlWindow* Area() const { return MainWindowOnX::Area(GetParam().slot); }
};

TEST_P(PaneTyping, EveryEditKeepsTheFocusAndTakesTheWholeValue)
{
    const KindCase& kind = GetParam();
    frame->OnCommand(kind.command);
    ASSERT_NE(Area(), nullptr);
    if (kind.prepare)
        kind.prepare(*frame, *view, *Area());
    PaneWindow* pane = frame->PaneOf(kind.slot);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    // Whatever reaches the canvas is refused: no area may go.
    for (int i = 0; i < 32; ++i)
        dialogs.answers.push_back(IDNO);

    for (const Edit& e : kind.edits) {
        SCOPED_TRACE(e.id);
        auto* edit = pane->findChild<QWidget*>(QStringLiteral("c%1").arg(e.id));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
        Type(edit, QString::fromLatin1(e.typed), e.onLeave);
        ASSERT_NE(Area(), nullptr);
        EXPECT_EQ(e.stored(*Area()), QString::fromLatin1(e.expected ? e.expected : e.typed));
        EXPECT_EQ(QApplication::focusWidget(), edit) << (QApplication::focusWidget()
                                                             ? qPrintable(QApplication::focusWidget()->objectName())
                                                             : "no focus");
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(AllKinds, PaneTyping, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The ways the operator has another area shown while an edit of the pane holds
// what was typed: the typing is not ended first.
enum class Switch { TreeClick, TreeKeys, CanvasClick, AddButton, DeleteButton };

constexpr Switch kSwitches[] = {Switch::TreeClick, Switch::TreeKeys, Switch::CanvasClick, Switch::AddButton,
                                Switch::DeleteButton};

const char* NameOf(Switch way)
{
    switch (way) {
    case Switch::TreeClick: return "tree click";
    case Switch::TreeKeys: return "tree keys";
    case Switch::CanvasClick: return "canvas click";
    case Switch::AddButton: return "tool bar add";
    case Switch::DeleteButton: return "tool bar delete";
    }
    return "?";
}

QString TextOf(const QWidget* edit)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(edit))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(edit))
        return plain->toPlainText();
    if (const auto* box = qobject_cast<const PlainTextBox*>(edit))
        return box->toPlainText();
    return QStringLiteral("(not an edit)");
}

// What the edit shows for the area.
QString ShownFor(const Edit& e, const CControlWindow& area)
{
    const QString held = e.stored(area);
    return e.shownTimes == 1 ? held : Num(held.toLongLong() * e.shownTimes);
}

// One window for the whole table: each kind's areas go again at its end.
class SharedWindow : public ::testing::TestWithParam<KindCase> {
protected:
    static void SetUpTestSuite()
    {
        shared_ = new Window;
        shared_->Open();
    }
    static void TearDownTestSuite()
    {
        delete shared_;
        shared_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(shared_ && shared_->frame);
        frame->ProgramTree->SetDialogs(&dialogs);
        dialogs.shown.clear();
        dialogs.answers.clear();
        // New areas from the program's corner down, as in a new project.
        const CLEDView* program = view->CurrentProgram();
        ASSERT_NE(program, nullptr);
        const QPoint corner = view->ProgramInnerCorner(*program);
        view->CaretX = corner.x();
        view->CaretY = corner.y();
    }
    // The kind's areas go, the next kind starts from an empty program.
    void TearDown() override
    {
        if (!shared_ || !shared_->frame)
            return;
        QStringList keys;
        for (const auto& area : view->AreaSlot(GetParam().slot).Array)
            keys << area->Key;
        for (const QString& key : keys)
            Remove(key);
        EXPECT_EQ(view->AreaSlot(GetParam().slot).Size(), 0);
    }

    static inline Window* shared_ = nullptr;
    ScriptedDialogs& dialogs = shared_->dialogs;
    std::unique_ptr<CKORVAApp>& app = shared_->app;
    CMainFrame*& frame = shared_->frame;
    CKORVAView*& view = shared_->view;

    // An area of the case's kind from the menu, ready for its edits and shown.
    CControlWindow* Add()
    {
        const KindCase& kind = GetParam();
        frame->OnCommand(kind.command);
        auto& slot = view->AreaSlot(kind.slot);
        if (slot.Size() == 0)
            return nullptr;
        CControlWindow* area = slot.At(slot.Size() - 1);
        if (kind.prepare)
            kind.prepare(*frame, *view, *area);
        return area;
    }
    QWidget* ToolButton(int command) const
    {
        for (QAction* action : frame->ToolBarActions(command))
            for (QToolBar* bar : {frame->FileToolBar, frame->ContentToolBar, frame->LinkToolBar, frame->PreviewToolBar})
                if (QWidget* button = bar ? bar->widgetForAction(action) : nullptr; button && button->isVisible())
                    return button;
        return nullptr;
    }
    QTreeWidget* Tree() const { return frame->ProgramTree->Tree(); }
    QTreeWidgetItem* Node(const QString& key) const { return frame->ProgramTree->NodeOfKey(key); }
    // Removes the area as the tree's delete does, its question answered yes.
    void Remove(const QString& key)
    {
        if (!view->FindArea(key))
            return;
        Tree()->setCurrentItem(Node(key));
        frame->OnCommand(ID_DELETE);
    }
    // A point of the canvas window well inside `to` (no edge to drag) and off `from`.
    std::optional<QPoint> PointOn(const CControlWindow& to, const CControlWindow& from) const
    {
        const RectL in = CKORVAView::AreaRect(to);
        const RectL off = CKORVAView::AreaRect(from);
        const QRect window = app->Canvas()->viewport()->rect();
        for (int y = in.top + 4; y < in.bottom - 4; ++y)
            for (int x = in.left + 4; x < in.right - 4; ++x) {
                const bool onFrom = x >= off.left - 3 && x <= off.right + 3 && y >= off.top - 3 && y <= off.bottom + 3;
                const QPoint p(x - view->ScrollX, y - view->ScrollY);
                if (!onFrom && window.contains(p))
                    return p;
            }
        return std::nullopt;
    }
};

// Typed into an edit of one area and not yet sent (no Enter, the edit not left), a
// value goes to that area when another one is shown, whichever way; the pane then
// shows the other area's own value, and leaving the edit changes that area in
// nothing.
TEST_P(SharedWindow, WhatIsTypedStaysWithItsArea)
{
    const KindCase& kind = GetParam();
    PaneWindow* pane = frame->PaneOf(kind.slot);
    ASSERT_NE(pane, nullptr);
    CControlWindow* other = Add();
    ASSERT_NE(other, nullptr);
    const QString otherKey = other->Key;

    for (const Edit& e : kind.edits)
        for (const Switch way : kSwitches) {
            SCOPED_TRACE(testing::Message() << "edit " << e.id << ", " << NameOf(way));
            CControlWindow* typedFor = Add();
            ASSERT_NE(typedFor, nullptr);
            const QString key = typedFor->Key;
            const QString otherHeld = e.stored(*other);
            auto* edit = pane->findChild<QWidget*>(QStringLiteral("c%1").arg(e.id));
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
            shared_->Click(edit);
            shared_->Keys(QString::fromLatin1(e.typed));
            ASSERT_EQ(QApplication::focusWidget(), edit);

            QString shownKey = otherKey;
            switch (way) {
            case Switch::TreeClick:
                QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                                  Tree()->visualItemRect(Node(otherKey)).center());
                break;
            case Switch::TreeKeys:
                // Tabbed to the tree, the operator goes up one node.
                Tree()->setFocus(Qt::TabFocusReason);
                ASSERT_EQ(Tree()->currentItem(), Node(key));
                ASSERT_EQ(Tree()->itemAbove(Node(key)), Node(otherKey));
                QTest::keyClick(frame->windowHandle(), Qt::Key_Up);
                break;
            case Switch::CanvasClick: {
                const std::optional<QPoint> at = PointOn(*other, *typedFor);
                ASSERT_TRUE(at.has_value());
                QTest::mouseClick(app->Canvas()->viewport(), Qt::LeftButton, {}, *at);
                break;
            }
            case Switch::AddButton: {
                QWidget* add = ToolButton(kind.command);
                ASSERT_NE(add, nullptr);
                QTest::mouseClick(add, Qt::LeftButton);
                auto& slot = view->AreaSlot(kind.slot);
                shownKey = slot.At(slot.Size() - 1)->Key;
                ASSERT_NE(shownKey, key);
                break;
            }
            case Switch::DeleteButton: {
                QWidget* remove = ToolButton(ID_DELETE);
                ASSERT_NE(remove, nullptr);
                QTest::mouseClick(remove, Qt::LeftButton);
                break;
            }
            }
            QApplication::processEvents();

            const CControlWindow* first = view->FindArea(key);
            if (way == Switch::DeleteButton) {
                EXPECT_EQ(first, nullptr);
            } else {
                ASSERT_NE(first, nullptr);
                EXPECT_EQ(e.stored(*first), QString::fromLatin1(e.expected ? e.expected : e.typed));
            }
            if (way != Switch::AddButton) {
                EXPECT_EQ(e.stored(*other), otherHeld);
            }
            CControlWindow* shown = view->FindArea(shownKey);
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(pane->isVisible());
            const QString held = e.stored(*shown);
            const QString showing = TextOf(edit);
            if (e.shownTimes != 0) {
                EXPECT_EQ(showing, ShownFor(e, *shown));
            }
            // Leaving the edit (where it still has the focus) sends nothing new, and
            // the area shown afresh shows the same.
            Tree()->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            EXPECT_EQ(e.stored(*shown), held);
            sendMessage(frame, UM_SELECTITEM, 0, toLParam(shown));
            EXPECT_EQ(TextOf(edit), showing);

            Remove(key);
            if (shownKey != otherKey)
                Remove(shownKey);
            ASSERT_EQ(view->AreaSlot(kind.slot).Size(), 1);
        }
    // Only the deletes asked anything.
    for (const ScriptedDialogs::Shown& asked : dialogs.shown)
        EXPECT_EQ(asked.text, UiTexts().Text(521));
}

// A width of 1 to 7 is lowered to 0, which the area cannot take: the edit shows the
// width the area keeps.
TEST_P(SharedWindow, ANarrowWidthShowsWhatTheAreaHolds)
{
    const KindCase& kind = GetParam();
    PaneWindow* pane = frame->PaneOf(kind.slot);
    ASSERT_NE(pane, nullptr);
    CControlWindow* area = Add();
    ASSERT_NE(area, nullptr);
    auto* width = pane->findChild<QLineEdit*>(QStringLiteral("c%1").arg(kind.edits[3].id));
    ASSERT_NE(width, nullptr);
    for (const char* typed : {"5", "1", "7", "0"}) {
        SCOPED_TRACE(typed);
        shared_->Click(width);
        shared_->Keys(QString::fromLatin1(typed));
        QTest::keyClick(frame->windowHandle(), Qt::Key_Return);
        EXPECT_EQ(area->Width, 1);
        EXPECT_EQ(width->text(), QStringLiteral("1"));
        EXPECT_EQ(QApplication::focusWidget(), width);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, SharedWindow, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// Another kind's area shown while an edit holds what was typed: the pane goes, and
// what it held goes to its own area.
TEST_F(MainWindowOnX, WhatIsTypedGoesToItsAreaWhenAnotherKindIsShown)
{
    frame->OnCommand(ID_ADD_CAPTION);
    CControlWindow* caption = Area(KindCaption);
    ASSERT_NE(caption, nullptr);
    auto* x = frame->PaneOf(KindCaption)->findChild<QLineEdit*>(QStringLiteral("c1035"));
    ASSERT_NE(x, nullptr);
    Click(x);
    Keys(QStringLiteral("96"));
    QWidget* add = nullptr;
    for (QAction* action : frame->ToolBarActions(ID_ADD_STATICTEXT))
        if (QWidget* button = frame->ContentToolBar->widgetForAction(action))
            add = button;
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_NE(Area(KindStaticText), nullptr);
    EXPECT_EQ(caption->ProgramPos.x(), 96);
    EXPECT_TRUE(frame->PaneOf(KindStaticText)->isVisible());
}

// Alt and a letter with the focus in an area's text box is the menu's, as in any text
// box: the File menu opens, and the text and the saved project stay as they were.
TEST_F(MainWindowOnX, AnAltLetterInTheTextBoxOpensItsMenu)
{
    QTemporaryDir temp;
    view->SetDocumentsFolder(temp.path());
    frame->OnCommand(ID_ADD_STATICTEXT);
    auto* box = frame->PaneOf(KindStaticText)->findChild<PlainTextBox*>(QStringLiteral("c1050"));
    ASSERT_NE(box, nullptr);
    Type(box, QStringLiteral("ab"), false);
    dialogs.fileAnswers = {temp.filePath(QStringLiteral("saved.ZQ"))};
    frame->OnCommand(ID_FILE_SAVE);
    ASSERT_FALSE(view->Modified);
    Click(box);
    ASSERT_EQ(QApplication::focusWidget(), box);
    const QString before = box->toPlainText();
    QMenu* file = nullptr;
    for (QAction* action : frame->menuBar()->actions())
        if (action->text().contains(QLatin1String("&F")))
            file = action->menu();
    ASSERT_NE(file, nullptr);

    QTest::keyClick(frame->windowHandle(), Qt::Key_F, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), file);
    if (QApplication::activePopupWidget())
        QApplication::activePopupWidget()->close();
    QApplication::processEvents();
    EXPECT_EQ(box->toPlainText(), before);
    EXPECT_FALSE(view->Modified);
}

// The commands that read or write the project, each as the operator gives it.
enum class Command { Save, SaveAs, New, Open, Play, Send, Close, Exit };

struct CommandCase {
    const char* name;
    Command command;
};

const CommandCase kCommands[] = {
    {"SaveKeys", Command::Save},   {"SaveAsMenu", Command::SaveAs}, {"NewKeys", Command::New},
    {"OpenKeys", Command::Open},   {"PlayButton", Command::Play},   {"SendButton", Command::Send},
    {"CloseWindow", Command::Close}, {"ExitMenu", Command::Exit},
};

void PrintTo(const CommandCase& c, std::ostream* out)
{
    *out << c.name;
}

class CommandAfterTyping : public MainWindowOnX, public ::testing::WithParamInterface<CommandCase> {
protected:
    QString InTemp(const char* name) const { return temp.filePath(QLatin1String(name)); }
    void Trigger(int command, QKeyCombination keys = {})
    {
        if (keys.key() != Qt::Key_unknown) {
            QTest::keyClick(frame->windowHandle(), keys.key(), keys.keyboardModifiers());
            return;
        }
        const QList<QAction*> items = frame->MenuActions(command);
        ASSERT_FALSE(items.isEmpty());
        items.first()->trigger();
    }
    void ClickButton(int command)
    {
        for (QAction* action : frame->ToolBarActions(command))
            for (QToolBar* bar : {frame->FileToolBar, frame->ContentToolBar, frame->LinkToolBar, frame->PreviewToolBar})
                if (QWidget* button = bar->widgetForAction(action); button && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
        FAIL() << "no button for " << command;
    }
    // The x of the first static text area in a project file, read by a model of its own.
    static std::optional<int> StoredX(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        ProjectModel model;
        Archive ar(&file, Archive::Mode::Load, QFileInfo(path).fileName());
        if (!model.LoadProject(ar) || model.AreaSlot(KindStaticText).Size() == 0)
            return std::nullopt;
        return model.AreaSlot(KindStaticText).At(0)->ProgramPos.x();
    }

    QTemporaryDir temp;
};

// 200 typed into an area's X and the edit not left: whatever the command reads or
// writes next has the typed value, and a save keeps it.
TEST_P(CommandAfterTyping, TakesWhatIsTypedFirst)
{
    view->SetDocumentsFolder(temp.path());
    view->QuitApplication = [] {};
    frame->OnCommand(ID_ADD_STATICTEXT);
    CControlWindow* area = Area(KindStaticText);
    ASSERT_NE(area, nullptr);
    const int before = area->ProgramPos.x();
    ASSERT_NE(before, 200);
    // A saved project, unchanged since.
    const QString saved = InTemp("saved.ZQ");
    dialogs.fileAnswers = {saved};
    frame->OnCommand(ID_FILE_SAVE);
    ASSERT_EQ(StoredX(saved), before);
    ASSERT_FALSE(view->Modified);
    const QString other = InTemp("other.ZQ");
    ASSERT_TRUE(QFile::copy(saved, other));
    dialogs.shown.clear();

    auto* x = frame->PaneOf(KindStaticText)->findChild<QLineEdit*>(QStringLiteral("c1035"));
    ASSERT_NE(x, nullptr);
    Click(x);
    Keys(QStringLiteral("200"));
    ASSERT_EQ(QApplication::focusWidget(), x);
    ASSERT_EQ(area->ProgramPos.x(), before);

    // Every question is answered yes: save, and replace the file.
    const QString savedAs = InTemp("as.ZQ");
    std::optional<int> seen;
    switch (GetParam().command) {
    case Command::Save: Trigger(ID_FILE_SAVE, Qt::CTRL | Qt::Key_S); break;
    case Command::SaveAs:
        dialogs.fileAnswers = {savedAs};
        Trigger(ID_FILE_SAVE_AS);
        break;
    case Command::New: Trigger(ID_FILE_NEW, Qt::CTRL | Qt::Key_N); break;
    case Command::Open:
        dialogs.fileAnswers = {other};
        Trigger(ID_FILE_OPEN, Qt::CTRL | Qt::Key_O);
        break;
    case Command::Play:
        // Looked at inside the preview's own loop, then stopped.
        QTimer::singleShot(0, frame, [&] {
            if (frame->PreviewLoopActive)
                seen = Area(KindStaticText)->ProgramPos.x();
            frame->OnCommand(ID_PREVIEW_STOP);
        });
        ClickButton(ID_PREVIEW_START);
        break;
    case Command::Send:
        // The card data file is made from the project as it stands; nothing goes out.
        app->Transfer()->CompileCardData = [&](const QString&) {
            seen = Area(KindStaticText)->ProgramPos.x();
            return false;
        };
        ClickButton(ID_SEND_SERIAL_BUTTON);
        break;
    case Command::Close: frame->close(); break;
    case Command::Exit: Trigger(ID_APP_EXIT); break;
    }
    QApplication::processEvents();

    switch (GetParam().command) {
    case Command::SaveAs: EXPECT_EQ(StoredX(savedAs), 200); break;
    case Command::Play:
    case Command::Send: EXPECT_EQ(seen, 200); break;
    default: EXPECT_EQ(StoredX(saved), 200); break;
    }
    if (GetParam().command == Command::Open) {
        ASSERT_NE(Area(KindStaticText), nullptr);
        EXPECT_EQ(Area(KindStaticText)->ProgramPos.x(), before); // the other file, as it was
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandAfterTyping, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

// Saved with the focus still in an edit, the project stays saved, whether the edit
// keeps the focus or is left: another save and New have nothing to ask.
TEST_F(MainWindowOnX, NewAfterASaveAsksNothing)
{
    QTemporaryDir temp;
    view->SetDocumentsFolder(temp.path());
    auto* x = frame->PaneOf(KindStaticText)->findChild<QLineEdit*>(QStringLiteral("c1035"));
    ASSERT_NE(x, nullptr);
    for (const bool leave : {false, true}) {
        SCOPED_TRACE(leave ? "edit left" : "focus kept");
        frame->OnCommand(ID_ADD_STATICTEXT);
        Click(x);
        Keys(QStringLiteral("200"));
        view->ProjectPath.clear();
        dialogs.fileAnswers = {temp.filePath(leave ? QStringLiteral("left.ZQ") : QStringLiteral("kept.ZQ"))};
        QTest::keyClick(frame->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(Area(KindStaticText)->ProgramPos.x(), 200);
        ASSERT_FALSE(view->Modified);
        dialogs.shown.clear();
        QTest::keyClick(frame->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        if (leave) {
            frame->ProgramTree->Tree()->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
        }
        EXPECT_FALSE(view->Modified);

        QTest::keyClick(frame->windowHandle(), Qt::Key_N, Qt::ControlModifier);
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(Area(KindStaticText), nullptr);
    }
}

// Each program and area of a saved project shown in turn from the tree (its pane
// loads it and reports what it shows): still nothing to save, and New asks nothing.
TEST_F(MainWindowOnX, ShowingASavedProjectChangesNothing)
{
    QTemporaryDir temp;
    view->SetDocumentsFolder(temp.path());
    // A program of its own for each: a program holds only so many areas.
    for (const KindCase& kind : kKinds) {
        frame->OnCommand(ID_ADD_PROGRAM);
        frame->OnCommand(kind.command);
        ASSERT_NE(Area(kind.slot), nullptr) << kind.name;
        if (kind.prepare)
            kind.prepare(*frame, *view, *Area(kind.slot));
    }
    dialogs.fileAnswers = {temp.filePath(QStringLiteral("all.ZQ"))};
    frame->OnCommand(ID_FILE_SAVE);
    ASSERT_FALSE(view->Modified);
    QStringList keys;
    for (const auto& program : view->ProgramArray.Array)
        keys << program->Key << program->WindowKeys;
    for (const QString& key : keys) {
        frame->ProgramTree->Tree()->setCurrentItem(frame->ProgramTree->NodeOfKey(key));
        QApplication::processEvents();
        EXPECT_FALSE(view->Modified) << qPrintable(key);
    }
    dialogs.shown.clear();
    frame->OnCommand(ID_FILE_NEW);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(view->HasContent());
}

// What was typed stays in the edit through the reload each key causes: text the
// digit rule reads otherwise, the cursor in the middle, and the arrows step on from
// what the edit shows.
TEST_F(MainWindowOnX, PictureTextPaneKeepsWhatIsTyped)
{
    frame->OnCommand(ID_ADD_PHOTO);
    AddCaptionItem(*frame, *view, *Area(KindPhoto));
    auto* area = dynamic_cast<CPhotoCrol*>(Area(KindPhoto));
    ASSERT_NE(area, nullptr);
    auto* pane = dynamic_cast<CPhotopro*>(frame->PhotoPane);
    ASSERT_NE(pane, nullptr);
    const auto edit = [&](int id) { return pane->ControlAs<QLineEdit>(id); };

    Click(edit(1048));
    Keys(QStringLiteral("64"));
    QTest::keyClick(frame->windowHandle(), Qt::Key_Left);
    Keys(QStringLiteral("0"));
    EXPECT_EQ(area->Height, 604);
    EXPECT_EQ(edit(1048)->text(), QStringLiteral("604"));
    EXPECT_EQ(edit(1048)->cursorPosition(), 2);
    QTest::keyClick(frame->windowHandle(), Qt::Key_Backspace);
    EXPECT_EQ(area->Height, 64);
    // A letter counts as 0 and stays shown.
    Keys(QStringLiteral("x"));
    EXPECT_EQ(area->Height, 604);
    EXPECT_EQ(edit(1048)->text(), QStringLiteral("6x4"));
    EXPECT_EQ(QApplication::focusWidget(), edit(1048));

    Click(edit(1044));
    Keys(QStringLiteral("5"));
    auto* up = pane->findChild<QAbstractButton*>(QStringLiteral("c1166up"));
    ASSERT_NE(up, nullptr);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(edit(1044)->text(), QStringLiteral("6"));
    EXPECT_EQ(area->StayTime, 6000);

    // The arrow keys step as the arrow buttons do.
    Click(edit(1044));
    Keys(QStringLiteral("5"));
    QTest::keyClick(frame->windowHandle(), Qt::Key_Up);
    EXPECT_EQ(edit(1044)->text(), QStringLiteral("6"));
    EXPECT_EQ(area->StayTime, 6000);
    QTest::keyClick(frame->windowHandle(), Qt::Key_Down);
    QTest::keyClick(frame->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(edit(1044)->text(), QStringLiteral("4"));
    EXPECT_EQ(area->StayTime, 4000);
    Click(edit(1171));
    Keys(QStringLiteral("3"));
    QTest::keyClick(frame->windowHandle(), Qt::Key_Up);
    EXPECT_EQ(edit(1171)->text(), QStringLiteral("4"));
    EXPECT_EQ(area->CharSpacing, 4);
    QTest::keyClick(frame->windowHandle(), Qt::Key_Down);
    QTest::keyClick(frame->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(edit(1171)->text(), QStringLiteral("2"));
    EXPECT_EQ(area->CharSpacing, 2);
    EXPECT_EQ(QApplication::focusWidget(), edit(1171));
}

// With no key left for a border item, a click on the border switch of each area's
// pane and of the program's pane is refused with one message, the switch shows off
// again and the owner keeps no border; the save opens so.
TEST_F(MainWindowOnX, ABorderSwitchWithNoKeyLeftForItsItemStaysOff)
{
    QTemporaryDir temp;
    view->SetDocumentsFolder(temp.path());
    const auto clickSwitch = [&](QCheckBox* box) {
        dialogs.shown.clear();
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QApplication::processEvents();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, UiTexts().Text(msg::NoKeyLeft));
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(view->AreaSlot(KindFrameManage).Size(), 0);
    };
    int tried = 0;
    for (const KindCase& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // A program of its own for each: a program holds only so many areas.
        frame->OnCommand(ID_ADD_PROGRAM);
        frame->OnCommand(kind.command);
        CControlWindow* area = Area(kind.slot);
        ASSERT_NE(area, nullptr);
        if (kind.prepare)
            kind.prepare(*frame, *view, *area);
        auto* box = frame->PaneOf(kind.slot)->findChild<QCheckBox*>(QStringLiteral("c1154"));
        if (!box || !box->isVisible())
            continue;
        ++tried;
        view->AreaSlot(KindFrameManage).RunningNumber = ProjectModel::MaxKeyNumber;
        clickSwitch(box);
        EXPECT_FALSE(area->BorderOn);
    }
    EXPECT_GE(tried, 8);
    CLEDView& program = *view->ProgramArray.At(0);
    frame->ProgramTree->Tree()->setCurrentItem(frame->ProgramTree->NodeOfKey(program.Key));
    QApplication::processEvents();
    auto* programBox = frame->ProgramPane->findChild<QCheckBox*>(QStringLiteral("c1154"));
    ASSERT_NE(programBox, nullptr);
    ASSERT_TRUE(programBox->isVisible());
    clickSwitch(programBox);
    EXPECT_FALSE(program.BorderOn);

    const QString path = temp.filePath(QStringLiteral("keys.ZQ"));
    ASSERT_TRUE(view->SaveProjectTo(path));
    ASSERT_TRUE(view->OpenProjectFrom(path));
    for (const auto& held : view->ProgramArray.Array)
        EXPECT_FALSE(held->BorderOn) << qPrintable(held->Key);
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : view->AreaSlot(kind->slot).Array)
            EXPECT_FALSE(area->BorderOn) << qPrintable(area->Key);
}

// Keys typed while an edit's work runs, its progress window up, are kept: each comes
// to the edit in the order typed once the work has ended, and the area takes them all.
TEST_F(MainWindowOnX, KeysTypedWhileAnEditWorksAreKeptInOrder)
{
    frame->OnCommand(ID_ADD_PHOTO);
    AddCaptionItem(*frame, *view, *Area(KindPhoto));
    auto* area = dynamic_cast<CPhotoCrol*>(Area(KindPhoto));
    ASSERT_NE(area, nullptr);
    auto* pane = dynamic_cast<CPhotopro*>(frame->PhotoPane);
    ASSERT_NE(pane, nullptr);
    QLineEdit* spacing = pane->ControlAs<QLineEdit>(1171);
    ASSERT_NE(spacing, nullptr);
    Click(spacing);

    // The item's drawing for the first key is held until the progress window shows;
    // the other keys are typed then, one at a time, into the window.
    test::WorkGate gate([&](const QString& what) { return what == area->Name; });
    bool typedWhileHeld = false;
    QString shownText;
    std::function<void()> look = [&] {
        QProgressDialog* shown = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(top); progress && progress->isVisible())
                shown = progress;
        if (gate.Waiting() == 0 || !shown) {
            QTimer::singleShot(5, look);
            return;
        }
        shownText = shown->labelText();
        QTest::keyClick(frame->windowHandle(), Qt::Key_2);
        QTest::keyClick(frame->windowHandle(), Qt::Key_3);
        typedWhileHeld = gate.Waiting() > 0;
        gate.Open();
    };
    QTimer::singleShot(0, look);
    Keys(QStringLiteral("1"));
    ASSERT_TRUE(test::PumpUntil([&] { return typedWhileHeld && area->CharSpacing == 123; }))
        << typedWhileHeld << " " << area->CharSpacing << " " << spacing->text().toStdString();
    // The item drawn once a key.
    EXPECT_EQ(gate.Arrived(), 3);
    EXPECT_EQ(shownText, UiTexts().Format(msg::ChangingArea, {area->Name}));
    EXPECT_EQ(spacing->text(), QStringLiteral("123"));
    EXPECT_EQ(QApplication::focusWidget(), spacing);
}

// A field of a kind's pane whose key is refused: the area cannot take the value.
struct RefusedField {
    const char* name;
    int command;
    int slot;
    int id;
    // The field acts on Return, not at each key.
    bool onReturn;
    // The edit makes the area's pages (a clock draws its own as it is shown): it can
    // be refused for memory.
    bool makesPages;
    void (*prepare)(CMainFrame&, CKORVAView&, CControlWindow&);
};

enum class Refusal { Budget, Memory };

struct RefusedCase {
    RefusedField field;
    Refusal refusal;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.field.name << (c.refusal == Refusal::Budget ? " budget" : " memory");
}

const RefusedField kRefusedFields[] = {
    {"PictureTextHeight", ID_ADD_PHOTO, KindPhoto, 1048, false, true, &AddCaptionItem},
    {"CaptionHeight", ID_ADD_CAPTION, KindCaption, 1048, true, true, nullptr},
    {"MovingHeight", ID_ADD_MOVING, KindMoving, 1048, true, true, nullptr},
    {"DateHeight", ID_ADD_DATE, KindDate, 1049, true, false, nullptr},
    {"DialHeight", ID_ADD_DIAL, KindDial, 1048, true, false, nullptr},
};

std::vector<RefusedCase> RefusedCases()
{
    std::vector<RefusedCase> cases;
    for (const RefusedField& field : kRefusedFields)
        for (const Refusal refusal : {Refusal::Budget, Refusal::Memory})
            if (refusal == Refusal::Budget || field.makesPages)
                cases.push_back({field, refusal});
    return cases;
}

class RefusedKey : public MainWindowOnX, public ::testing::WithParamInterface<RefusedCase> {};

// Height 64, "0" typed and refused, by the project's budget or for memory (every
// allocation of the edit's making failed): the field shows 64, the cursor at its end,
// and the keys typed after act on what it shows.
TEST_P(RefusedKey, TheFieldShowsWhatTheAreaHolds)
{
    const RefusedField& f = GetParam().field;
    const bool budget = GetParam().refusal == Refusal::Budget;
    frame->OnCommand(f.command);
    CControlWindow* area = Area(f.slot);
    ASSERT_NE(area, nullptr);
    if (f.prepare)
        f.prepare(*frame, *view, *area);
    auto* edit = frame->PaneOf(f.slot)->findChild<QLineEdit*>(QStringLiteral("c%1").arg(f.id));
    ASSERT_NE(edit, nullptr);
    const auto type = [&](const QString& keys) {
        Keys(keys);
        if (f.onReturn)
            QTest::keyClick(frame->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
    };
    Click(edit);
    type(QStringLiteral("64"));
    ASSERT_EQ(area->Height, 64);
    ASSERT_TRUE(dialogs.shown.empty());

    {
        std::optional<test::ProjectBudgetScope> scope;
        if (budget)
            scope.emplace(view->CountAsOpened().Total);
        else {
            // Nothing kept for reuse, and small pages (the heap's) counted, and failed,
            // too: every page the edit makes is asked for.
            ReturnKeptMappings();
            CountSmallBitmapsAsOwned(true);
            FailOwnedAllocationsAfter(0, -1);
        }
        type(QStringLiteral("0"));
        StopOwnedAllocationFaults();
        CountSmallBitmapsAsOwned(false);
    }
    ASSERT_EQ(area->Height, 64);
    const QString told = budget ? ProjectTooLargeMessage(area->Name) : EditNoMemoryMessage(area->Name);
    EXPECT_TRUE(std::any_of(dialogs.shown.begin(), dialogs.shown.end(),
                            [&](const ScriptedDialogs::Shown& shown) { return shown.text == told; }));
    EXPECT_EQ(edit->text(), QStringLiteral("64"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(QApplication::focusWidget(), edit);

    if (budget) {
        // Smaller, it is taken; so is 60 after it, still under the 64 the budget had.
        QTest::keyClick(frame->windowHandle(), Qt::Key_Backspace);
        type(QStringLiteral("0"));
        EXPECT_EQ(edit->text(), QStringLiteral("60"));
        EXPECT_EQ(area->Height, 60);
    } else {
        type(QStringLiteral("8"));
        EXPECT_EQ(edit->text(), QStringLiteral("648"));
        EXPECT_EQ(area->Height, 648);
    }
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

INSTANTIATE_TEST_SUITE_P(Fields, RefusedKey, ::testing::ValuesIn(RefusedCases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.field.name) +
                                    (info.param.refusal == Refusal::Budget ? "Budget" : "Memory");
                         });

struct TallCase {
    const char* name;
    int command;
    int slot;
};

void PrintTo(const TallCase& c, std::ostream* out)
{
    *out << c.name;
}

const TallCase kTallCases[] = {
    {"StaticText", ID_ADD_STATICTEXT, KindStaticText},
    {"Caption", ID_ADD_CAPTION, KindCaption},
    {"Moving", ID_ADD_MOVING, KindMoving},
};

class TooTallToDraw : public MainWindowOnX, public ::testing::WithParamInterface<TallCase> {};

// "320000000" typed key by key into a text area's height, then Return: its inside would
// be 64 x 320,000,000 pixels, more than an area can be drawn in. Refused with its
// size; the field shows what the area holds, the tree's label keeps the area's size,
// and a height typed after it is taken.
TEST_P(TooTallToDraw, TheHeightIsRefusedAndTheFieldAndTheTreeShowWhatTheAreaHolds)
{
    frame->OnCommand(GetParam().command);
    CControlWindow* area = Area(GetParam().slot);
    ASSERT_NE(area, nullptr);
    auto* edit = frame->PaneOf(GetParam().slot)->findChild<QLineEdit*>(QStringLiteral("c1048"));
    ASSERT_NE(edit, nullptr);
    const QString label = frame->ProgramTree->NodeOfKey(area->Key)->text(0);
    ASSERT_EQ(label, QStringLiteral("%1(%2K)").arg(area->Name).arg(area->DataSize / 1024.0, 0, 'f', 2));
    ASSERT_EQ(area->Height, 32);
    view->Modified = false;

    Click(edit);
    Keys(QStringLiteral("320000000"));
    QTest::keyClick(frame->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();

    EXPECT_EQ(area->Height, 32);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, QStringLiteral("%1：64 x 320000000像素超过一个窗口能绘制的大小。").arg(area->Name));
    EXPECT_EQ(edit->text(), QStringLiteral("32"));
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(frame->ProgramTree->NodeOfKey(area->Key)->text(0), label);
    EXPECT_FALSE(view->Modified);

    Click(edit);
    Keys(QStringLiteral("48"));
    QTest::keyClick(frame->windowHandle(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(area->Height, 48);
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(frame->ProgramTree->NodeOfKey(area->Key)->text(0),
              QStringLiteral("%1(%2K)").arg(area->Name).arg(area->DataSize / 1024.0, 0, 'f', 2));
    EXPECT_NE(frame->ProgramTree->NodeOfKey(area->Key)->text(0), label);
}

INSTANTIATE_TEST_SUITE_P(TextKinds, TooTallToDraw, ::testing::ValuesIn(kTallCases),
                         [](const ::testing::TestParamInfo<TallCase>& info) { return std::string(info.param.name); });

// A static text's border switched off in its pane, which its edit refuses (past the
// budget here; one whose inside would be too large to draw is refused the same way):
// the switch shows on and the border item stays, in the tree too; deleting the area
// from the tree takes the item along.
TEST_F(MainWindowOnX, ARefusedBorderSwitchKeepsItsItemUntilTheAreaIsDeleted)
{
    frame->ProgramTree->SetDialogs(&dialogs);
    frame->OnCommand(ID_ADD_STATICTEXT);
    CControlWindow* area = Area(KindStaticText);
    ASSERT_NE(area, nullptr);
    const QString key = area->Key;
    PaneWindow* pane = frame->PaneOf(KindStaticText);
    auto* height = pane->findChild<QLineEdit*>(QStringLiteral("c1048"));
    auto* box = pane->findChild<QCheckBox*>(QStringLiteral("c1154"));
    ASSERT_TRUE(height && box && box->isVisible());
    Type(height, QStringLiteral("256"), true);
    ASSERT_EQ(area->Height, 256);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(area->BorderOn);
    const CControlWindow* item = view->BorderItemOf(key);
    ASSERT_NE(item, nullptr);
    const QString itemKey = item->Key;
    ASSERT_NE(frame->ProgramTree->NodeOfKey(itemKey), nullptr);
    ASSERT_TRUE(dialogs.shown.empty());

    const test::ProjectBudgetScope budget(view->CountAsOpened().Total);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QApplication::processEvents();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, ProjectTooLargeMessage(area->Name));
    EXPECT_TRUE(area->BorderOn);
    EXPECT_TRUE(box->isChecked());
    item = view->BorderItemOf(key);
    EXPECT_EQ(item ? item->Key : QString(), itemKey);
    EXPECT_NE(frame->ProgramTree->NodeOfKey(itemKey), nullptr);

    frame->ProgramTree->Tree()->setCurrentItem(frame->ProgramTree->NodeOfKey(key));
    QApplication::processEvents();
    dialogs.answers.push_back(IDYES);
    frame->OnCommand(ID_DELETE);
    QApplication::processEvents();
    EXPECT_EQ(view->FindArea(key), nullptr);
    EXPECT_EQ(view->FindArea(itemKey), nullptr);
    EXPECT_EQ(frame->ProgramTree->NodeOfKey(key), nullptr);
    EXPECT_EQ(frame->ProgramTree->NodeOfKey(itemKey), nullptr);
    EXPECT_TRUE(view->ProgramArray.At(0)->WindowKeys.isEmpty());
}

// The progress window shown now, if any.
QProgressDialog* ShownProgress()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(top); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// Whether the window asked, as it was shown, not to be given the keyboard: a user time
// of 0 in the window manager's hints.
bool AsksForNoKeyboard(QWidget& window)
{
    xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    const char name[] = "_NET_WM_USER_TIME";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    bool none = false;
    if (atom && atom->atom != XCB_NONE) {
        xcb_get_property_reply_t* time = xcb_get_property_reply(
            c, xcb_get_property(c, 0, xcb_window_t(window.winId()), atom->atom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        none = time && xcb_get_property_value_length(time) == 4 &&
               *static_cast<const std::uint32_t*>(xcb_get_property_value(time)) == 0;
        std::free(time);
    }
    std::free(atom);
    xcb_disconnect(c);
    return none;
}

// Gives the window the X server's keyboard, as a window manager does that heeds no
// hint (the program itself asks Qt in vain for a window that takes no keyboard).
void GiveTheKeyboard(QWidget& window)
{
    xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, xcb_window_t(window.winId()), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
}

// Counts the key presses the program is given from now on, wherever they go.
class KeysSeen : public QObject {
public:
    KeysSeen() { qApp->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && event->spontaneous() && qobject_cast<QWindow*>(receiver))
            ++presses;
        return false;
    }
};

// What the window manager does with a window newly shown.
enum class Manager { GivesKeyboardUnlessAsked, GivesKeyboardAlways };

struct ManagerCase {
    const char* name;
    Manager manager;
};

void PrintTo(const ManagerCase& c, std::ostream* out)
{
    *out << c.name;
}

// A picture-text area whose edits wait at a gate, typed into through the X server's
// keyboard: each key goes wherever the server sends it.
class KeysWhileAnEditWorks : public MainWindowOnX {
protected:
    void SetUp() override
    {
        MainWindowOnX::SetUp();
        ASSERT_TRUE(user.Connected());
        frame->OnCommand(ID_ADD_PHOTO);
        area = dynamic_cast<CPhotoCrol*>(Area(KindPhoto));
        ASSERT_NE(area, nullptr);
        AddCaptionItem(*frame, *view, *area);
        auto* pane = dynamic_cast<CPhotopro*>(frame->PhotoPane);
        ASSERT_NE(pane, nullptr);
        height = pane->ControlAs<QLineEdit>(1048);
        ASSERT_NE(height, nullptr);
    }
    // Clicked and its text selected (the window is larger than the X server's screen),
    // the keyboard with the window.
    void Select(QLineEdit* edit)
    {
        Click(edit);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        ASSERT_EQ(edit->selectedText(), edit->text());
        ASSERT_TRUE(test::PumpUntil([&] { return QGuiApplication::focusWindow() == frame->windowHandle(); }));
    }
    test::XUser user{qgetenv("DISPLAY")};
    CPhotoCrol* area = nullptr;
    QLineEdit* height = nullptr;
};

class KeysAndTheProgressWindow : public KeysWhileAnEditWorks, public ::testing::WithParamInterface<ManagerCase> {};

// "4" starts the height's work; once its progress window is up, "8" and Return are
// typed. Whether or not the window manager gives that window the keyboard, they go to
// the height: the area takes 48, nothing is cancelled, and the keyboard stays in the
// field (a manager that took it gives it back as the window goes).
TEST_P(KeysAndTheProgressWindow, KeysGoToTheFieldTypedIn)
{
    const Manager manager = GetParam().manager;
    ASSERT_NO_FATAL_FAILURE(Select(height));
    test::WorkGate gate([&](const QString& what) { return what == area->Name; });
    std::unique_ptr<KeysSeen> seen;
    bool asked = false;
    bool typed = false;
    int stage = 0;
    EachTurn([&] {
        QProgressDialog* shown = ShownProgress();
        switch (stage) {
        case 0:
            if (gate.Waiting() == 0 || !shown)
                return false;
            asked = AsksForNoKeyboard(*shown);
            if (manager == Manager::GivesKeyboardAlways || !asked)
                GiveTheKeyboard(*shown);
            stage = 1;
            return false;
        case 1:
            if (manager == Manager::GivesKeyboardAlways && QGuiApplication::focusWindow() != shown->windowHandle())
                return false;
            seen = std::make_unique<KeysSeen>();
            user.Type(QStringLiteral("8"));
            user.Key(test::XUser::kReturn);
            stage = 2;
            return false;
        default:
            if (seen->presses < 2)
                return false;
            typed = gate.Waiting() > 0;
            gate.Open();
            return true;
        }
    });
    user.Type(QStringLiteral("4"));
    ASSERT_TRUE(test::PumpUntil([&] { return stage == 2 && !ShownProgress(); }));
    if (manager == Manager::GivesKeyboardAlways)
        frame->activateWindow();
    ASSERT_TRUE(test::PumpUntil([&] { return area->Height == 48 && height->text() == QStringLiteral("48"); }))
        << "height " << area->Height << ", shown " << height->text().toStdString();
    EXPECT_TRUE(typed);
    if (manager == Manager::GivesKeyboardUnlessAsked) {
        EXPECT_TRUE(asked) << "the progress window took the keyboard";
    }
    EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    EXPECT_EQ(QApplication::focusWidget(), height);
    EXPECT_TRUE(dialogs.shown.empty());
}

const ManagerCase kManagers[] = {
    {"ManagerHonoursTheHint", Manager::GivesKeyboardUnlessAsked},
    {"ManagerGivesEveryWindowTheKeyboard", Manager::GivesKeyboardAlways},
};

INSTANTIATE_TEST_SUITE_P(Managers, KeysAndTheProgressWindow, ::testing::ValuesIn(kManagers),
                         [](const ::testing::TestParamInfo<ManagerCase>& info) { return std::string(info.param.name); });

// A picture whose file has gone: the height's work tells so once it is drawn from its
// page. "8" typed while the work runs waits for that message, which is a box of its
// own taking its own keys, and comes to the height after it.
TEST_F(KeysWhileAnEditWorks, KeysTypedDuringAnEditThatEndsWithAMessageComeAfterIt)
{
    QTemporaryDir temp;
    const QString picture = temp.filePath(QStringLiteral("gone.bmp"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture, "BMP"));
    const AreaKind* kind = AreaKindOf(KindPhoto);
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<CControlWindow> copy = kind->clone(*area);
    auto* chosen = static_cast<CPhotoCrol*>(copy.get());
    chosen->CurrentItemName = QStringLiteral("gone");
    chosen->FilePath = picture;
    view->OnAreaPaneChange(kind->paneMessage, 2755, *copy);
    ASSERT_TRUE(dialogs.shown.empty());
    ASSERT_TRUE(QFile::remove(picture));
    const QtBoxesOnView boxes(frame, view, &dialogs);

    ASSERT_NO_FATAL_FAILURE(Select(height));
    test::WorkGate gate([&](const QString& what) { return what == area->Name; });
    std::unique_ptr<KeysSeen> seen;
    QString told;
    int stage = 0;
    EachTurn([&] {
        switch (stage) {
        case 0:
            if (gate.Waiting() == 0 || !ShownProgress())
                return false;
            seen = std::make_unique<KeysSeen>();
            user.Type(QStringLiteral("8"));
            stage = 1;
            return false;
        case 1:
            if (seen->presses < 1)
                return false;
            gate.Open();
            stage = 2;
            return false;
        default: {
            // The message, answered from the keyboard once it has it.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || QGuiApplication::focusWindow() != box->windowHandle())
                return false;
            told = box->text();
            user.Key(test::XUser::kReturn);
            return true;
        }
        }
    });
    user.Type(QStringLiteral("4"));
    ASSERT_TRUE(test::PumpUntil([&] { return !told.isEmpty() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(test::PumpUntil([&] { return area->Height == 48; })) << "height " << area->Height;
    EXPECT_EQ(told, UiTexts().Format(msg::PictureSourceLost, {QStringLiteral("gone"), picture}));
    EXPECT_EQ(height->text(), QStringLiteral("48"));
}

// "4" typed over the height starts its work; "8" is typed while it runs, then its
// Cancel is clicked. The height shows what the area holds again, and the "8" held
// meanwhile comes after it, to the end of that value: the area takes what the field
// shows.
TEST_F(KeysWhileAnEditWorks, AKeyTypedDuringACancelledEditActsOnWhatTheAreaHolds)
{
    ASSERT_NO_FATAL_FAILURE(Select(height));
    const QString before = QString::number(area->Height);
    test::WorkGate gate([&](const QString& what) { return what == area->Name; });
    std::unique_ptr<KeysSeen> seen;
    bool cancelled = false;
    int stage = 0;
    EachTurn([&] {
        QProgressDialog* shown = ShownProgress();
        switch (stage) {
        case 0:
            if (gate.Waiting() == 0 || !shown)
                return false;
            seen = std::make_unique<KeysSeen>();
            user.Type(QStringLiteral("8"));
            stage = 1;
            return false;
        default: {
            if (seen->presses < 1 || !shown)
                return false;
            auto* cancel = shown->findChild<QAbstractButton*>();
            if (!cancel)
                return false;
            QTest::mouseClick(cancel, Qt::LeftButton);
            // The work of the key that follows goes its way.
            gate.Open();
            cancelled = true;
            return true;
        }
        }
    });
    user.Type(QStringLiteral("4"));
    ASSERT_TRUE(test::PumpUntil([&] { return cancelled && !ShownProgress(); }));
    const QString expected = before + QStringLiteral("8");
    ASSERT_TRUE(test::PumpUntil([&] { return height->text() == expected; }))
        << "shown " << height->text().toStdString();
    EXPECT_EQ(QString::number(area->Height), expected);
    EXPECT_EQ(QApplication::focusWidget(), height);
}

// A box shown while an edit works (an error told from a timer's handler) takes its own
// keys and is answered; Cancel then still ends the work, the area as it was.
TEST_F(KeysWhileAnEditWorks, ABoxShownDuringTheWorkIsAnsweredAndCancelStillEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(Select(height));
    const int before = area->Height;
    test::WorkGate gate([&](const QString& what) { return what == area->Name; });
    int answer = -1;
    bool cancelled = false;
    int stage = 0;
    EachTurn([&] {
        QProgressDialog* shown = ShownProgress();
        switch (stage) {
        case 0:
            if (gate.Waiting() == 0 || !shown)
                return false;
            stage = 1;
            QTimer::singleShot(0, frame, [&] {
                QMessageBox box(QMessageBox::Warning, QStringLiteral("KORVA"), QStringLiteral("?"), QMessageBox::Ok,
                                frame);
                answer = box.exec();
            });
            return false;
        case 1: {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || QGuiApplication::focusWindow() != box->windowHandle())
                return false;
            user.Key(test::XUser::kReturn);
            stage = 2;
            return false;
        }
        default:
            if (answer < 0 || !shown)
                return false;
            auto* cancel = shown->findChild<QAbstractButton*>();
            if (!cancel)
                return false;
            QTest::mouseClick(cancel, Qt::LeftButton);
            cancelled = true;
            return true;
        }
    });
    user.Type(QStringLiteral("4"));
    ASSERT_TRUE(test::PumpUntil([&] { return cancelled && !ShownProgress(); }));
    EXPECT_EQ(answer, int(QMessageBox::Ok));
    EXPECT_EQ(area->Height, before);
    EXPECT_EQ(gate.Arrived(), 1);
}

// openbox on the tests' X server while it lives: windows are shown, given the
// keyboard and closed as on a desktop.
class Openbox {
public:
    Openbox()
    {
        // What one before it left on the root names no manager now.
        {
            xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_delete_property(c, root, Intern(c, "_NET_SUPPORTING_WM_CHECK"));
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            xcb_disconnect(c);
        }
        const char* argv[] = {"openbox", "--sm-disable", nullptr};
        if (posix_spawnp(&pid_, "openbox", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
    }
    ~Openbox()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    Openbox(const Openbox&) = delete;
    Openbox& operator=(const Openbox&) = delete;

    // Whether it manages the screen: it names its own window on the root.
    bool Managing() const { return pid_ > 0 && Atom("_NET_SUPPORTING_WM_CHECK") && RootHas("_NET_SUPPORTING_WM_CHECK"); }

    // Waits until it has handled everything asked of it before now: it answers a
    // question asked after, in order.
    bool Settled() const
    {
        xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t probe = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const xcb_atom_t request = Intern(c, "_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t extents = Intern(c, "_NET_FRAME_EXTENTS");
        xcb_client_message_event_t ask{};
        ask.response_type = XCB_CLIENT_MESSAGE;
        ask.format = 32;
        ask.window = probe;
        ask.type = request;
        const auto send = [&] {
            xcb_send_event(c, 0, screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&ask));
            xcb_flush(c);
        };
        send();
        // Asked again now and then: openbox drops what it is asked while it starts.
        QElapsedTimer asked;
        asked.start();
        const bool answered = test::PumpUntil([&] {
            if (asked.elapsed() > 100) {
                send();
                asked.restart();
            }
            xcb_get_property_reply_t* r =
                xcb_get_property_reply(c, xcb_get_property(c, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
            const bool set = r && xcb_get_property_value_length(r) == 16;
            std::free(r);
            return set;
        });
        xcb_destroy_window(c, probe);
        xcb_disconnect(c);
        return answered;
    }

    // Closes the window as the manager's Alt+F4 does: it asks the program to.
    static void Close(QWidget& window)
    {
        xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        xcb_client_message_event_t close{};
        close.response_type = XCB_CLIENT_MESSAGE;
        close.format = 32;
        close.window = xcb_window_t(window.winId());
        close.type = Intern(c, "WM_PROTOCOLS");
        close.data.data32[0] = Intern(c, "WM_DELETE_WINDOW");
        close.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, close.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
        // Taken by the server before the connection goes.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        xcb_disconnect(c);
    }

private:
    static xcb_atom_t Intern(xcb_connection_t* c, const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : XCB_NONE;
        std::free(r);
        return atom;
    }
    static bool Atom(const char* name)
    {
        xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        const bool known = Intern(c, name) != XCB_NONE;
        xcb_disconnect(c);
        return known;
    }
    static bool RootHas(const char* name)
    {
        xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, Intern(c, name), XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool has = r && xcb_get_property_value_length(r) == 4;
        std::free(r);
        xcb_disconnect(c);
        return has;
    }

    pid_t pid_ = -1;
};

// Whether a progress window was ever made the active window.
class ProgressActivations : public QObject {
public:
    ProgressActivations() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate &&
            (qobject_cast<QProgressDialog*>(receiver) || receiver->inherits("korva::CProgress")))
            ++count;
        return false;
    }
};

// Counts the closes the window system gives the program from now on.
class ClosesSeen : public QObject {
public:
    ClosesSeen() { qApp->installEventFilter(this); }
    int closes = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous())
            ++closes;
        return false;
    }
};

// The edits' work under openbox, after an open has shown its own (modal) progress
// window, as a large project's open does.
class EditsUnderOpenbox : public KeysWhileAnEditWorks {
protected:
    static void SetUpTestSuite()
    {
        manager = std::make_unique<Openbox>();
        ASSERT_TRUE(test::PumpUntil([] { return manager->Managing(); })) << "openbox did not start";
        // Done starting: a window it takes in meanwhile may have the keyboard taken
        // from it again as openbox settles.
        ASSERT_TRUE(manager->Settled());
    }
    static void TearDownTestSuite() { manager.reset(); }

    void SetUp() override
    {
        KeysWhileAnEditWorks::SetUp();
        if (HasFatalFailure())
            return;
        view->QuitApplication = [] {};
        // Saved and opened again, the open held until its window shows.
        const QString path = temp.filePath(QStringLiteral("spacing.ZQ"));
        ASSERT_TRUE(view->SaveProjectTo(path));
        test::WorkGate gate([](const QString& what) { return what == QStringLiteral("read ahead spacing.ZQ"); });
        bool opening = false;
        EachTurn([&] {
            QProgressDialog* shown = ShownProgress();
            if (gate.Waiting() == 0 || !shown || !OpeningProject())
                return false;
            opening = true;
            gate.Open();
            return true;
        });
        ASSERT_TRUE(view->OpenProjectFrom(path));
        ASSERT_TRUE(opening);
        area = dynamic_cast<CPhotoCrol*>(Area(KindPhoto));
        ASSERT_NE(area, nullptr);
        auto* pane = dynamic_cast<CPhotopro*>(frame->PhotoPane);
        ASSERT_NE(pane, nullptr);
        spacing = pane->ControlAs<QLineEdit>(1171);
        ASSERT_NE(spacing, nullptr);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        // The save's word.
        dialogs.shown.clear();
    }

    // Clicked and its text selected, the keyboard with the window: once the window
    // has settled after the open, which may still move the focus.
    void SelectSettled(QLineEdit* edit)
    {
        const auto selected = [&] {
            return QApplication::focusWidget() == edit && edit->selectedText() == edit->text() &&
                   QGuiApplication::focusWindow() == frame->windowHandle();
        };
        ASSERT_TRUE(test::PumpUntil([&] {
            if (!selected() && QApplication::focusWidget() != edit)
                Click(edit);
            return selected();
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    }

    static inline std::unique_ptr<Openbox> manager;
    QTemporaryDir temp;
    QLineEdit* spacing = nullptr;
};

// "1" starts the spacing's work; "2" and "3" are typed once the window manager has
// shown its progress window. The progress window never takes the keyboard: all three
// digits land in the field, which keeps the keyboard.
TEST_F(EditsUnderOpenbox, DigitsTypedFastIntoTheSpacingAllLand)
{
    ASSERT_NO_FATAL_FAILURE(SelectSettled(spacing));
    ProgressActivations activations;
    test::WorkGate gate([&](const QString& what) { return what == area->Name; });
    std::unique_ptr<KeysSeen> seen;
    bool typed = false;
    int stage = 0;
    EachTurn([&] {
        switch (stage) {
        case 0:
            if (gate.Waiting() == 0 || !ShownProgress() || !manager->Settled())
                return false;
            seen = std::make_unique<KeysSeen>();
            user.Type(QStringLiteral("23"));
            stage = 1;
            return false;
        default:
            if (seen->presses < 2)
                return false;
            typed = gate.Waiting() > 0;
            gate.Open();
            return true;
        }
    });
    user.Type(QStringLiteral("1"));
    ASSERT_TRUE(test::PumpUntil([&] { return stage == 1 && !ShownProgress() && area->CharSpacing == 123; }))
        << "spacing " << area->CharSpacing << ", shown " << spacing->text().toStdString();
    EXPECT_TRUE(typed);
    EXPECT_EQ(activations.count, 0) << "the progress window took the keyboard";
    EXPECT_EQ(spacing->text(), QStringLiteral("123"));
    EXPECT_EQ(QApplication::focusWidget(), spacing);
}

// Which window the window manager's close goes to.
enum class ClosedWindow { Progress, Main };

struct CloseCase {
    const char* name;
    ClosedWindow closed;
};

void PrintTo(const CloseCase& c, std::ostream* out)
{
    *out << c.name;
}

class CloseDuringAnEdit : public EditsUnderOpenbox, public ::testing::WithParamInterface<CloseCase> {};

// A close while the spacing's work is held waits for the work, which is kept, and then
// acts as a close does: it asks to save (answered Cancel, the program stays).
TEST_P(CloseDuringAnEdit, ActsAfterTheWorkAndAsksToSave)
{
    ASSERT_NO_FATAL_FAILURE(SelectSettled(spacing));
    test::WorkGate gate([&](const QString& what) { return what == area->Name; });
    dialogs.answers = {IDCANCEL};
    bool closedWhileHeld = false;
    std::size_t askedWhileHeld = 0;
    std::unique_ptr<ClosesSeen> seen;
    int stage = 0;
    EachTurn([&] {
        QProgressDialog* shown = ShownProgress();
        switch (stage) {
        case 0:
            if (gate.Waiting() == 0 || !shown || !manager->Settled())
                return false;
            seen = std::make_unique<ClosesSeen>();
            Openbox::Close(GetParam().closed == ClosedWindow::Progress ? static_cast<QWidget&>(*shown)
                                                                        : static_cast<QWidget&>(*frame));
            stage = 1;
            return false;
        default:
            // The close has come to the program, and what it does meanwhile is done.
            if (seen->closes == 0)
                return false;
            QApplication::processEvents();
            closedWhileHeld = gate.Waiting() > 0;
            askedWhileHeld = dialogs.shown.size();
            gate.Open();
            return true;
        }
    });
    user.Type(QStringLiteral("4"));
    ASSERT_TRUE(test::PumpUntil([&] { return stage == 1 && !ShownProgress() && !dialogs.shown.empty(); }))
        << "spacing " << area->CharSpacing << ", asked " << dialogs.shown.size();
    EXPECT_TRUE(closedWhileHeld);
    EXPECT_EQ(askedWhileHeld, 0u);
    EXPECT_EQ(area->CharSpacing, 4);
    EXPECT_EQ(spacing->text(), QStringLiteral("4"));
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(view->Modified);
    EXPECT_FALSE(view->QuitPosted);
}

const CloseCase kCloses[] = {
    {"ProgressWindowClosed", ClosedWindow::Progress},
    {"MainWindowClosed", ClosedWindow::Main},
};

INSTANTIATE_TEST_SUITE_P(Closes, CloseDuringAnEdit, ::testing::ValuesIn(kCloses),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });


// Another program beside the main window: a plain window on an X connection of its
// own, which counts the keys the X server gives it.
class OtherProgram {
public:
    OtherProgram() : c_(xcb_connect(qgetenv("DISPLAY").constData(), nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        root_ = screen->root;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, 0, 0, 160, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
    }
    ~OtherProgram() { xcb_disconnect(c_); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool Connected() const { return !xcb_connection_has_error(c_) && window_ != 0; }
    xcb_window_t Window() const { return window_; }
    // Shown where the window manager put it.
    bool Shown()
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }
    QPoint Middle()
    {
        xcb_translate_coordinates_reply_t* at =
            xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, window_, root_, 80, 60), nullptr);
        const QPoint middle = at ? QPoint(at->dst_x, at->dst_y) : QPoint();
        std::free(at);
        return middle;
    }
    // The key presses given to it so far: every key the server has taken by now.
    int Keys()
    {
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                ++keys_;
            std::free(event);
        }
        return keys_;
    }

private:
    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    int keys_ = 0;
};

// The window the X server gives the keyboard to now.
xcb_window_t KeyboardWindowOfX()
{
    xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = focus ? focus->focus : xcb_window_t(XCB_NONE);
    std::free(focus);
    xcb_disconnect(c);
    return window;
}

// A progress window shown now, whichever work shows it: a QProgressDialog (an open, an
// edit, a save, a wait that names a file) or the card link's.
QWidget* ShownProgressWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if ((qobject_cast<QProgressDialog*>(top) || top->inherits("korva::CProgress")) && top->isVisible())
            return top;
    return nullptr;
}

// The card link's clock: its erase wait stands until the test lets it go.
class HeldLinkClock : public LinkClock {
public:
    TimePoint Now() override { return std::chrono::steady_clock::now(); }
    void SleepUntil(TimePoint) override
    {
        std::unique_lock guard(lock_);
        ++waiting_;
        changed_.wait_for(guard, test::kPatience, [this] { return open_; });
    }
    int Waiting()
    {
        const std::lock_guard guard(lock_);
        return waiting_;
    }
    void Open()
    {
        const std::lock_guard guard(lock_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

constexpr std::uint32_t kHome = 0xff50;

// A port on this machine that takes datagrams and answers none.
class SilentCard {
public:
    SilentCard() : socket_(::socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &size) == 0)
            port_ = ntohs(at.sin_port);
    }
    ~SilentCard()
    {
        if (socket_ >= 0)
            ::close(socket_);
    }
    SilentCard(const SilentCard&) = delete;
    SilentCard& operator=(const SilentCard&) = delete;
    std::uint16_t Port() const { return port_; }

private:
    int socket_;
    std::uint16_t port_ = 0;
};

// Counts the presses of Home the main window's widgets are given: a key that changes
// nothing, so starts no work of its own.
class HomesGiven : public QObject {
public:
    explicit HomesGiven(QWidget* frame) : frame_(frame) { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(receiver);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Home && widget &&
            (widget == frame_ || frame_->isAncestorOf(widget)))
            ++count;
        return false;
    }

private:
    QWidget* frame_;
};

// Every work that shows a progress window.
enum class Work { Open, Edit, Save, NamedWait, Send };

struct WorkCase {
    const char* name;
    Work work;
    bool cancels; // its Cancel ends it
};

void PrintTo(const WorkCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProgressWindowsUnderOpenbox : public EditsUnderOpenbox, public ::testing::WithParamInterface<WorkCase> {
protected:
    // Alt held, Tab pressed `tabs` times, Alt let go, each taken in by the manager: the
    // window the keyboard is given to then.
    xcb_window_t AltTab(int tabs)
    {
        user.Hold(test::XUser::kAlt, true);
        for (int i = 0; i < tabs; ++i) {
            user.Key(test::XUser::kTab);
            EXPECT_TRUE(manager->Settled());
        }
        user.Hold(test::XUser::kAlt, false);
        // Once to give the keyboard, once more to hear where it went: the next cycle
        // starts from there.
        EXPECT_TRUE(manager->Settled());
        EXPECT_TRUE(manager->Settled());
        return KeyboardWindowOfX();
    }
};

// The user has gone on to another program as the work began. Whatever the work, its
// progress window takes the keyboard neither from that program (each key typed there
// reaches it) nor from the main window, and Alt+Tab never comes to it: from the other
// program it goes to the main window, and on to the other program again. What is
// typed into the main window meanwhile is kept for it, and the Cancel of a work that
// has one is clicked with the mouse as ever.
TEST_P(ProgressWindowsUnderOpenbox, NoneTakesTheKeyboardOrStandsInTheAltTabCycle)
{
    const WorkCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SelectSettled(spacing));
    const QString project = temp.filePath(QStringLiteral("spacing.ZQ"));
    const int spacingBefore = area->CharSpacing;
    const char* const held = c.work == Work::Open ? "read ahead spacing.ZQ" : c.work == Work::Save ? "save again.ZQ" : "";
    test::WorkGate gate([&](const QString& what) {
        return what == QLatin1String(held) || (c.work == Work::Edit && what == area->Name);
    });
    HeldLinkClock clock;
    SilentCard card;
    std::atomic<bool> waited{false};
    if (c.work == Work::Send) {
        ASSERT_NE(card.Port(), 0);
        view->NetConfig.LinkIP = QStringLiteral("127.0.0.1");
        app->Transfer()->SetCardPort(card.Port());
        LinkTimings timings = app->Transfer()->Timings();
        timings.EraseSteps = 1;
        timings.Clock = &clock;
        timings.UdpAnswerBound = std::chrono::milliseconds(1);
        app->Transfer()->SetTimings(timings);
        app->Transfer()->CompileCardData = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(QByteArray(2048, '\0')) == 2048;
        };
    }
    const auto workHeld = [&] {
        switch (c.work) {
        case Work::Send:
            return clock.Waiting() > 0;
        case Work::NamedWait:
            return true;
        default:
            return gate.Waiting() > 0;
        }
    };

    OtherProgram other;
    ASSERT_TRUE(other.Connected());
    ASSERT_TRUE(test::PumpUntil([&] { return other.Shown(); }));
    ASSERT_TRUE(manager->Settled());
    user.Click(other.Middle());
    ASSERT_TRUE(manager->Settled());
    ASSERT_TRUE(test::PumpUntil([&] { return KeyboardWindowOfX() == other.Window(); }));

    const xcb_window_t mainWindow = xcb_window_t(frame->winId());
    ProgressActivations activations;
    HomesGiven homes(frame);
    std::unique_ptr<KeysSeen> seen;
    int othersKeys = -1;
    xcb_window_t keyboardWhileShown = 0;
    xcb_window_t progress = 0;
    std::vector<xcb_window_t> cycle;
    int homesDuring = -1;
    bool clickedCancel = false;
    int stage = 0;
    // A window that never comes, or a key that never comes to the program, ends the
    // work so that the test fails rather than waits for good.
    QElapsedTimer since;
    since.start();
    EachTurn([&] {
        QWidget* shown = ShownProgressWindow();
        if (stage < 3 && since.elapsed() > std::chrono::milliseconds(test::kPatience).count()) {
            ADD_FAILURE() << "stage " << stage << " never passed";
            gate.Open();
            clock.Open();
            waited = true;
            stage = 3;
            return true;
        }
        switch (stage) {
        case 0:
            if (!workHeld() || !shown || !manager->Settled())
                return false;
            progress = xcb_window_t(shown->winId());
            // Where its Cancel can be clicked: the screen is smaller than the window.
            shown->move(40, 40);
            stage = 1;
            return false;
        case 1: {
            auto* cancel = shown ? shown->findChild<QAbstractButton*>() : nullptr;
            if (!shown || !manager->Settled() ||
                (cancel && !shown->screen()->geometry().contains(cancel->mapToGlobal(cancel->rect().center()))))
                return false;
            user.Type(QStringLiteral("abc"));
            othersKeys = other.Keys();
            keyboardWhileShown = KeyboardWindowOfX();
            for (const int tabs : {1, 2, 3, 1})
                cycle.push_back(AltTab(tabs));
            // Typed into the main window, the keyboard its own again.
            seen = std::make_unique<KeysSeen>();
            user.Key(kHome);
            stage = 2;
            return false;
        }
        case 2:
            if (seen->presses < 1)
                return false;
            homesDuring = homes.count;
            if (c.cancels) {
                auto* cancel = shown->findChild<QAbstractButton*>();
                user.Click(cancel->mapToGlobal(cancel->rect().center()));
                clickedCancel = true;
            } else {
                gate.Open();
                clock.Open();
            }
            stage = 3;
            return true;
        default:
            return true;
        }
    });
    bool cancelled = false;
    switch (c.work) {
    case Work::Open:
        cancelled = !view->OpenProjectFrom(project);
        break;
    case Work::Edit:
        QTest::keyClick(spacing, Qt::Key_1);
        cancelled = area->CharSpacing == spacingBefore;
        break;
    case Work::Save:
        cancelled = !view->SaveProjectTo(temp.filePath(QStringLiteral("again.ZQ")));
        break;
    case Work::NamedWait: {
        BackgroundWork work;
        work.WaitFor = [&waited](int) { return waited.load(); };
        work.Percent = [] { return 0; };
        work.Cancel = [&waited] { waited = true; };
        try {
            WaitAnswering(QStringLiteral("tel.gif"), work);
        } catch (const OpenCancelled&) {
            cancelled = true;
        }
        break;
    }
    case Work::Send:
        app->Transfer()->OnSendDataNet(temp.filePath(QStringLiteral("KORVAD.BIN")));
        break;
    }
    ASSERT_TRUE(test::PumpUntil([&] { return stage == 3 && !ShownProgressWindow(); })) << "stage " << stage;
    EXPECT_EQ(othersKeys, 3) << "keys the other program was given of 3";
    EXPECT_EQ(keyboardWhileShown, other.Window()) << "the progress window " << progress << ", main " << mainWindow;
    EXPECT_EQ(cycle, (std::vector<xcb_window_t>{mainWindow, mainWindow, other.Window(), mainWindow}))
        << "the progress window " << progress << ", main " << mainWindow << ", other " << other.Window();
    EXPECT_EQ(homesDuring, 0);
    EXPECT_TRUE(test::PumpUntil([&] { return homes.count > 0; })) << "the key typed into the main window was lost";
    EXPECT_EQ(activations.count, 0) << "a progress window was made the active window";
    EXPECT_EQ(cancelled, clickedCancel);
}

const WorkCase kWorks[] = {
    {"AnOpen", Work::Open, true},
    {"AnEdit", Work::Edit, true},
    {"ASave", Work::Save, false},
    {"AWaitNamingAFile", Work::NamedWait, true},
    {"ASend", Work::Send, false},
};

INSTANTIATE_TEST_SUITE_P(Works, ProgressWindowsUnderOpenbox, ::testing::ValuesIn(kWorks),
                         [](const ::testing::TestParamInfo<WorkCase>& info) { return std::string(info.param.name); });

std::string WidgetName(const QWidget* w)
{
    return w ? std::string(w->metaObject()->className()) + " " + w->objectName().toStdString() : "none";
}

// The window Qt gives the keys to, and whether it shows.
std::string KeyboardIn()
{
    const QWindow* window = QGuiApplication::focusWindow();
    return window ? window->objectName().toStdString() + (window->isVisible() ? " shown" : " hidden") : "none";
}

// Under a window manager, a dozen projects opened one after another through File ›
// Open, each by its path typed key by key into the file dialog and Return, as the
// operator does: each opens. Qt's completion list of the typed path never stays on
// screen after a dialog has closed, where it took every later key and click.
// In a slow build an open's progress window, or the completion list, shown and gone
// again before openbox had taken it in, kept the keyboard hidden: no later key reached
// the window.
TEST_F(MainWindowOnX, ADozenProjectsOpenByTheirTypedPaths)
{
    Openbox manager;
    ASSERT_TRUE(test::PumpUntil([&] { return manager.Managing(); })) << "openbox did not start";
    // The frame, shown before it came, is taken in by it: the keyboard is given back
    // only after that.
    ASSERT_TRUE(manager.Settled());
    test::XUser user(qgetenv("DISPLAY"));
    ASSERT_TRUE(user.Connected());
    QTemporaryDir temp;
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        const QString folder = temp.filePath(QStringLiteral("p%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        paths << folder + QStringLiteral("/k%1.ZQ").arg(i);
        view->Modified = true;
        ASSERT_TRUE(view->SaveProjectTo(paths.back()));
    }
    const QtBoxesOnView boxes(frame, view, &dialogs);
    frame->activateWindow();
    // Asked of the manager: taken once it has handled the ask.
    ASSERT_TRUE(manager.Settled());

    int opened = 0;
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const auto keyboardBack = [&] {
            return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() &&
                   QGuiApplication::focusWindow() == frame->windowHandle();
        };
        ASSERT_TRUE(manager.Settled());
        ASSERT_TRUE(test::PumpUntil(keyboardBack)) << "modal " << WidgetName(QApplication::activeModalWidget()) << ", popup "
            << WidgetName(QApplication::activePopupWidget()) << ", keyboard in "
            << KeyboardIn();
        int typed = 0;
        bool returned = false;
        QLineEdit* name = nullptr;
        EachTurn([&] {
            if (!name) {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible() || QGuiApplication::focusWindow() != dialog->windowHandle() ||
                    QApplication::focusWidget() != dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    return false;
                name = static_cast<QLineEdit*>(QApplication::focusWidget());
                // The name shown, selected: what is typed takes its place.
                user.Key('a', true);
                return false;
            }
            // Key by key, each once the one before has been taken.
            if (typed == 0 ? name->selectedText() != name->text() : name->text() != path.left(typed))
                return false;
            if (typed < path.size()) {
                user.Type(path.mid(typed++, 1));
                return false;
            }
            user.Key(test::XUser::kReturn);
            returned = true;
            return true;
        });
        user.Key('o', true);
        ASSERT_TRUE(test::PumpUntil([&] { return returned && view->ProjectPath == path; }))
            << "typed " << typed << " of " << path.size() << ", open " << view->ProjectPath.toStdString() << ", modal "
            << WidgetName(QApplication::activeModalWidget()) << ", focus " << WidgetName(QApplication::focusWidget())
            << ", keyboard in "
            << (QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->objectName().toStdString() : "none");
        ++opened;
    }
    EXPECT_EQ(opened, paths.size());
    ASSERT_TRUE(test::PumpUntil([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// An open's progress window shown and gone again at once, before openbox has mapped
// it, a dozen times: the keyboard is the main window's after each, and a key typed
// there (Ctrl+O) reaches it.
TEST_F(MainWindowOnX, AProgressWindowGoneAtOnceLeavesTheKeyboardWhereItWas)
{
    Openbox manager;
    ASSERT_TRUE(test::PumpUntil([&] { return manager.Managing(); })) << "openbox did not start";
    ASSERT_TRUE(manager.Settled());
    test::XUser user(qgetenv("DISPLAY"));
    ASSERT_TRUE(user.Connected());
    frame->activateWindow();
    ASSERT_TRUE(manager.Settled());
    ASSERT_TRUE(test::PumpUntil([&] { return QGuiApplication::focusWindow() == frame->windowHandle(); }));
    OpenProgressWindow progress(frame, 0);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        progress.Begin(QStringLiteral("p.ZQ"));
        ASSERT_TRUE(progress.Report(1));
        ASSERT_TRUE(progress.Window()->isVisible());
        progress.End();
        ASSERT_TRUE(manager.Settled());
        ASSERT_TRUE(test::PumpUntil([&] { return QGuiApplication::focusWindow() == frame->windowHandle(); }))
            << "keyboard in " << KeyboardIn();
    }
    const QtBoxesOnView boxes(frame, view, &dialogs);
    bool asked = false;
    EachTurn([&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return false;
        asked = true;
        dialog->reject();
        return true;
    });
    user.Key('o', true);
    EXPECT_TRUE(test::PumpUntil([&] { return asked; })) << "Ctrl+O reached nothing";
}

// A selection dragged with the mouse in the real window, in the panes' text box and in
// Qt's beside it: a word selected by a press and a move, pressed again and dragged to
// another place, Control held or not, then Control+Z. Each box ends as Qt's does.
struct DragCase {
    const char* name;
    int from, to; // the word selected
    int at;       // where it is dropped
    bool copy;    // Control held through the drag
};

std::ostream& operator<<(std::ostream& out, const DragCase& c)
{
    return out << c.name;
}

struct BoxShown {
    QString text;
    int cursor = 0;
    int anchor = 0;
    bool operator==(const BoxShown&) const = default;
};

void PrintTo(const BoxShown& shown, std::ostream* out)
{
    *out << '"' << shown.text.toStdString() << "\" cursor " << shown.cursor << " anchor " << shown.anchor;
}

// The last point of the pointer the program has seen, whether as a mouse event or,
// during a drag, as the drag over the box.
class PointerSeen : public QObject {
public:
    explicit PointerSeen(QWidget* viewport) : viewport_(viewport)
    {
        qApp->installEventFilter(this);
        viewport->installEventFilter(this);
    }
    QPoint last;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            last = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            if (watched == viewport_)
                last = viewport_->mapToGlobal(static_cast<QDropEvent*>(e)->position().toPoint());
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* viewport_;
};

class SelectionDrag : public ::testing::TestWithParam<DragCase> {
protected:
    struct Side {
        QAbstractScrollArea* box;
        std::function<BoxShown()> shown;
        std::function<QRect(int)> caretAt; // in the viewport
    };

    void SetUp() override
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        int y = 10;
        for (QAbstractScrollArea* box : {static_cast<QAbstractScrollArea*>(&ours), static_cast<QAbstractScrollArea*>(&qt)}) {
            box->setFont(font);
            box->setGeometry(10, y, 460, 120);
            box->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
            y += 200;
        }
        ours.setPlainText(kText);
        qt.setPlainText(kText);
    }

    // The gesture given to one box, each part once the program has seen the one before.
    BoxShown Drag(const Side& side, BoxShown* selected)
    {
        const DragCase& c = GetParam();
        QWidget* view = side.box->viewport();
        const auto point = [&](int position, int dx) {
            const QRect caret = side.caretAt(position);
            return view->mapToGlobal(QPoint(caret.left() + dx, caret.center().y()));
        };
        const QPoint start = point(c.from, 1);
        const QPoint end = point(c.to, -1);
        const QPoint middle = point((c.from + c.to) / 2, 1);
        const QPoint drop = point(c.at, 1);
        PointerSeen seen(view);
        std::vector<std::pair<std::function<void()>, QPoint>> parts = {
            {[&] { user.PointerTo(start); }, start},
            {[&] { user.Button(true); }, start},
            {[&] { user.PointerTo(end); }, end},
            {[&] { user.Button(false); }, end},
            {[&] { *selected = side.shown(); user.PointerTo(middle); }, middle},
            {[&] { user.Button(true); }, middle},
            {[&] { user.Control(c.copy); }, middle},
        };
        for (int i = 1; i <= 4; ++i) {
            const QPoint step = middle + (drop - middle) * i / 4 + QPoint(0, i < 4 ? 3 : 0);
            parts.push_back({[&user = user, step] { user.PointerTo(step); }, step});
        }
        parts.push_back({[&] { user.Button(false); }, drop});
        parts.push_back({[&] { user.Control(false); }, drop});
        QTimer pace;
        std::size_t next = 0;
        QObject::connect(&pace, &QTimer::timeout, [&] {
            if (next > 0 && seen.last != parts[next - 1].second)
                return;
            if (next == parts.size())
                return pace.stop();
            parts[next++].first();
        });
        pace.start(2);
        EXPECT_TRUE(test::PumpUntil([&] { return !pace.isActive() && QGuiApplication::mouseButtons() == Qt::NoButton; }))
            << "part " << next << " of " << parts.size() << " not seen";
        return side.shown();
    }

    BoxShown Undo(const Side& side)
    {
        side.box->activateWindow();
        EXPECT_TRUE(test::PumpUntil([&] { return QGuiApplication::focusWindow() == side.box->windowHandle(); }));
        const QString before = side.shown().text;
        user.Key('z', true);
        EXPECT_TRUE(test::PumpUntil([&] { return side.shown().text != before; }));
        return side.shown();
    }

    static inline const QString kText = QStringLiteral("one two three four");
    test::XUser user{qgetenv("DISPLAY")};
    PlainTextBox ours;
    QPlainTextEdit qt;
    const Side oursSide{&ours, [this] { return BoxShown{ours.toPlainText(), ours.cursorPosition(), ours.anchorPosition()}; },
                        [this](int position) { return ours.characterRect(position); }};
    const Side qtSide{&qt,
                      [this] {
                          const QTextCursor cursor = qt.textCursor();
                          return BoxShown{qt.toPlainText(), cursor.position(), cursor.anchor()};
                      },
                      [this](int position) {
                          QTextCursor cursor(qt.document());
                          cursor.setPosition(position);
                          return qt.cursorRect(cursor);
                      }};
};

INSTANTIATE_TEST_SUITE_P(Words, SelectionDrag,
                         ::testing::Values(DragCase{"MovedOn", 4, 7, 16, false}, DragCase{"MovedBack", 14, 18, 2, false},
                                           DragCase{"Copied", 8, 13, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SelectionDrag, EndsAsInQtsBoxAndOneUndoTakesItBack)
{
    ASSERT_TRUE(user.Connected());
    BoxShown qtSelected, oursSelected;
    const BoxShown qtDropped = Drag(qtSide, &qtSelected);
    const BoxShown oursDropped = Drag(oursSide, &oursSelected);
    EXPECT_EQ(oursSelected, qtSelected);
    EXPECT_EQ(qtSelected.text, kText); // the word selected, nothing changed yet
    EXPECT_NE(qtDropped.text, kText);
    ASSERT_EQ(oursDropped, qtDropped); // else nothing to undo
    const BoxShown qtUndone = Undo(qtSide);
    EXPECT_EQ(qtUndone.text, kText);
    EXPECT_EQ(Undo(oursSide), qtUndone);
}

// Keys and clicks in the real window under a window manager, on the panes' text box and
// on Qt's beside it, each as a user gives them: Up on the first line and Down on the
// last, three quick clicks, a double click held and dragged to another word. Each box
// ends as Qt's does.
struct GestureCase {
    const char* name;
    // Given by the places' screen points; `settled` waits until the keyboard is with the
    // box's window.
    std::function<void(test::XUser&, const std::function<QPoint(int)>&, const std::function<void()>& settled)> give;
    int releases; // the button releases the gesture makes
    int keys;     // the keys it presses
};

std::ostream& operator<<(std::ostream& out, const GestureCase& c)
{
    return out << c.name;
}

// The button releases and keys a widget has had from the window system.
class InputSeen : public QObject {
public:
    explicit InputSeen(QAbstractScrollArea* box) : box_(box)
    {
        box->viewport()->installEventFilter(this);
        box->installEventFilter(this);
    }
    int releases = 0;
    int keys = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == box_->viewport() && e->type() == QEvent::MouseButtonRelease)
            ++releases;
        if (watched == box_ && e->type() == QEvent::KeyRelease)
            ++keys;
        return false;
    }

private:
    QAbstractScrollArea* box_;
};

class BoxGesturesUnderOpenbox : public ::testing::TestWithParam<GestureCase> {
protected:
    static void SetUpTestSuite()
    {
        manager = std::make_unique<Openbox>();
        ASSERT_TRUE(test::PumpUntil([] { return manager->Managing(); })) << "openbox did not start";
    }
    static void TearDownTestSuite() { manager.reset(); }

    BoxShown Give(QAbstractScrollArea* box, const std::function<QRect(int)>& caretAt,
                  const std::function<BoxShown()>& shown, const std::function<void(int)>& place)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        box->setFont(font);
        box->setGeometry(40, 40, 460, 160);
        box->show();
        // The first window a freshly started manager is handed after other windows of
        // this process may never be mapped: shown once more, it is.
        if (!QTest::qWaitForWindowExposed(box)) {
            box->hide();
            box->show();
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        box->activateWindow();
        EXPECT_TRUE(test::PumpUntil([&] { return QGuiApplication::focusWindow() == box->windowHandle(); }));
        EXPECT_TRUE(manager->Settled());
        place(0);
        const auto point = [&](int position) {
            const QRect caret = caretAt(position);
            return box->viewport()->mapToGlobal(QPoint(caret.left() + 1, caret.center().y()));
        };
        const GestureCase& c = GetParam();
        InputSeen seen(box);
        // Apart from the gesture before, which a click would continue.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        const auto settled = [&] {
            EXPECT_TRUE(test::PumpUntil([&] { return XInputFocus() == xcb_window_t(box->winId()); }))
                << "the keyboard is not with the box's window";
        };
        c.give(user, point, settled);
        EXPECT_TRUE(test::PumpUntil([&] { return seen.releases >= c.releases && seen.keys >= c.keys; }))
            << seen.releases << " releases, " << seen.keys << " keys seen";
        QApplication::processEvents();
        const BoxShown result = shown();
        box->hide();
        return result;
    }

    // The window the X server gives the keyboard to.
    static xcb_window_t XInputFocus()
    {
        xcb_connection_t* c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const xcb_window_t focus = r ? r->focus : XCB_NONE;
        std::free(r);
        xcb_disconnect(c);
        return focus;
    }

    static inline const QString kText = QStringLiteral("one two three\nfour five six\nseven eight");
    static inline std::unique_ptr<Openbox> manager;
    test::XUser user{qgetenv("DISPLAY")};
};

const GestureCase kGestures[] = {
    {"UpOnTheFirstLine",
     [](test::XUser& user, const std::function<QPoint(int)>& at, const std::function<void()>& settled) {
         user.Click(at(5));
         settled();
         user.Key(test::XUser::kUp);
     },
     1, 1},
    {"DownOnTheLastLine",
     [](test::XUser& user, const std::function<QPoint(int)>& at, const std::function<void()>& settled) {
         user.Click(at(32));
         settled();
         user.Key(test::XUser::kDown);
     },
     1, 1},
    {"ThreeQuickClicks",
     [](test::XUser& user, const std::function<QPoint(int)>& at, const std::function<void()>&) {
         user.PointerTo(at(20));
         for (int i = 0; i < 3; ++i) {
             user.Button(true);
             user.Button(false);
         }
     },
     3, 0},
    {"DoubleClickDragged",
     [](test::XUser& user, const std::function<QPoint(int)>& at, const std::function<void()>&) {
         user.PointerTo(at(5));
         user.Button(true);
         user.Button(false);
         user.Button(true);
         user.PointerTo((at(5) + at(23)) / 2);
         user.PointerTo(at(23));
         user.Button(false);
     },
     2, 0},
};

INSTANTIATE_TEST_SUITE_P(Gestures, BoxGesturesUnderOpenbox, ::testing::ValuesIn(kGestures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(BoxGesturesUnderOpenbox, EndsAsInQtsBox)
{
    ASSERT_TRUE(user.Connected());
    QPlainTextEdit qt;
    qt.setPlainText(kText);
    const BoxShown qtShown = Give(
        &qt,
        [&](int position) {
            QTextCursor cursor(qt.document());
            cursor.setPosition(position);
            return qt.cursorRect(cursor);
        },
        [&] { return BoxShown{qt.toPlainText(), qt.textCursor().position(), qt.textCursor().anchor()}; },
        [&](int position) {
            QTextCursor cursor(qt.document());
            cursor.setPosition(position);
            qt.setTextCursor(cursor);
        });
    PlainTextBox ours;
    ours.setPlainText(kText);
    const BoxShown oursShown = Give(
        &ours, [&](int position) { return ours.cursorRect(position); },
        [&] { return BoxShown{ours.toPlainText(), ours.cursorPosition(), ours.anchorPosition()}; },
        [&](int position) { ours.setSelection(position, position); });
    // On a loaded machine the server can hand the two presses over further apart than
    // a double click: Qt's box then selects nothing, and the case says nothing.
    if (std::string_view(GetParam().name) == "DoubleClickDragged" && qtShown.cursor == qtShown.anchor)
        GTEST_SKIP() << "the presses did not reach Qt's box as a double click";
    EXPECT_EQ(oursShown, qtShown);
    // Each gesture moved or selected something in Qt's box: the case is not empty.
    EXPECT_NE(qtShown, (BoxShown{kText, 0, 0}));
}

} // namespace

// The window tests run on a private X server of their own.
int main(int argc, char** argv)
{
    XvfbServer server;
    if (!server.Running()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", server.Display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
