// Typing into the pane of every area kind in the real window, on a private X server:
// an area is added from the menu, each edit of its pane is clicked, its text selected
// and a value typed key by key into the window, as the operator types. Each key goes
// where the focus is; at the end the area holds the typed value and the focus is
// still in the edit, whatever reload of the pane the keys caused.
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "../support/xvfbserver.h"
#include "canvas/korvaview.h"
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
#include "platform/commandids.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "support/scripteddialogs.h"
#include "uitestsupport.h"

using namespace korva;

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
        edits.push_back({1170, "12", Of<T>([](const T& a) { return Num(a.CharWidth); }), false, "6"});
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
           {1044, "15", StaySeconds<CPhotoCrol>()}}),
     &AddCaptionItem},
};

void PrintTo(const KindCase& kind, std::ostream* out)
{
    *out << kind.name;
}

// The main window, shown and active, large enough for every pane whole.
class MainWindowOnX : public ::testing::Test {
protected:
    void SetUp() override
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
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    void TearDown() override
    {
        app.reset();
        ResetTexts();
    }

    CControlWindow* Area(int slot) const { return view->AreaSlot(slot).At(0); }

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
    void Type(QWidget* edit, const QString& text, bool finish)
    {
        Click(edit);
        Keys(text);
        if (finish)
            QTest::keyClick(frame->windowHandle(), Qt::Key_Return);
        QApplication::processEvents();
    }

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<CKORVAApp> app;
    CMainFrame* frame = nullptr;
    CKORVAView* view = nullptr;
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
