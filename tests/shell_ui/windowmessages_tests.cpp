// The real window's messages and marks: a message fits the screen, an open that
// tells something leaves the project as its file, the tree shows selected what the
// pane shows, and the left-out mark follows the language.
#include <cstdio>
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QAbstractFileIconProvider>
#include <QPointer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "canvas/canvasedit.h"
#include "canvas/korvaview.h"
#include "canvas/ui/canvaswidget.h"
#include "content/areakind.h"
#include "content/picture/flashcrol.h"
#include "content/sensor/sensorcrol.h"
#include "picture/flashtestkit.h"
#include "platform/commandids.h"
#include "platform/qt/qtdialogs.h"
#include "shell/controlwindow.h"
#include "shell/ledview.h"
#include "shell/ui/korvaapp.h"
#include "shell/ui/mainframe.h"
#include "shell/ui/program.h"
#include "shell/ui/programpro.h"
#include "content/clock/ui/clockpane.h"
#include "support/budgetscope.h"
#include "support/scripteddialogs.h"
#include "support/waituntil.h"
#include "texts/builtintexts.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "uitestsupport.h"

using namespace korva;

namespace {

QRect GlobalRect(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Looks at every message box the program shows, opens its detail where it has one,
// and closes it with OK as a user would.
struct BoxLook {
    struct Seen {
        QString text;
        QString detail;
        QRect screen;
        QRect box;
        QRect ok;
        QRect expanded; // with its detail shown
        QRect okExpanded;
        QRect label; // the text
    };
    QTimer timer;
    std::vector<Seen> seen;
    BoxLook()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            if (!ok)
                return;
            Seen s;
            s.text = box->text();
            s.detail = box->detailedText();
            s.screen = box->screen()->availableGeometry();
            s.box = box->frameGeometry();
            s.ok = GlobalRect(ok);
            if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                s.label = GlobalRect(label);
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                    QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            s.expanded = box->frameGeometry();
            s.okExpanded = GlobalRect(ok);
            seen.push_back(s);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        timer.start(20);
    }
};

void ExpectOnScreen(const BoxLook::Seen& s)
{
    EXPECT_TRUE(s.screen.contains(s.box)) << "box " << s.box.width() << "x" << s.box.height() << " on "
                                          << s.screen.width() << "x" << s.screen.height();
    EXPECT_TRUE(s.screen.contains(s.ok));
    EXPECT_TRUE(s.screen.contains(s.expanded)) << "with its detail " << s.expanded.width() << "x"
                                               << s.expanded.height();
    EXPECT_TRUE(s.screen.contains(s.okExpanded));
}

class WindowMessages : public ::testing::Test {
protected:
    void Start(Dialogs* dialogs)
    {
        ResetTexts();
        CKORVAApp::Options options;
        options.systemLocale = QLocale(QStringLiteral("zh_CN"));
        options.programFolder = folder.Path();
        options.dialogs = dialogs;
        ASSERT_TRUE(app.InitInstance(options));
        frame = app.Frame();
        view = app.View();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    }
    void TearDown() override
    {
        UiTexts().SetProgramFolder(QString());
        ResetTexts();
    }

    // A project of static texts too large for the budget the test sets, with long
    // names, over as many programs as they need; saved, its names kept.
    QString SaveLargeProject(int areas, int nameLength)
    {
        for (int i = 0; i < areas; ++i) {
            if (i > 0 && i % 6 == 0)
                view->OnCmdMsg(ID_ADD_PROGRAM);
            CControlWindow* area = view->AddAreaOfKind(KindStaticText);
            EXPECT_NE(area, nullptr);
            if (!area)
                break;
            // As an earlier build let it be made: set, not edited.
            area->Width = 1024;
            area->Height = 1024;
            area->Name = QStringLiteral("%1-").arg(i) + QString(nameLength, QChar(0x5B57));
            names << area->Name;
        }
        const QString path = folder.dir.filePath(QStringLiteral("large.ZQ"));
        EXPECT_TRUE(view->SaveProjectTo(path));
        return path;
    }

    void ClickNode(const QString& key)
    {
        QTreeWidget* tree = frame->ProgramTree->Tree();
        QTreeWidgetItem* node = frame->ProgramTree->NodeOfKey(key);
        ASSERT_NE(node, nullptr);
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(node).center());
    }

    // Picks a language from the canvas's language menu with the keyboard.
    void ChooseLanguage(const QString& name)
    {
        QTimer::singleShot(0, [name] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == name) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            menu->close();
        });
        view->OnLanguage();
    }

    ProgramFolder folder;
    CKORVAApp app;
    CMainFrame* frame = nullptr;
    CKORVAView* view = nullptr;
    QStringList names;
};

// The one message of an open that left out many areas with long names stays on the
// screen, its OK in reach, the names all in its detail; the open leaves the project
// unmodified, the tree shows the program the pane shows, and a click on a left-out
// area selects it without changing anything.
TEST_F(WindowMessages, TheMessageOfALargeOpenFitsTheScreenAndChangesNothing)
{
    Start(nullptr);
    BoxLook boxes;
    const QString path = SaveLargeProject(24, 60);
    boxes.seen.clear(); // the save's word
    const test::ProjectBudgetScope budget(1 << 20);
    ASSERT_TRUE(view->OpenProjectFrom(path));
    ASSERT_EQ(boxes.seen.size(), 1u);
    const BoxLook::Seen& seen = boxes.seen.front();
    ExpectOnScreen(seen);
    for (const QString& name : names)
        EXPECT_TRUE(seen.detail.contains(name)) << name.toStdString();
    EXPECT_FALSE(view->Modified);

    QTreeWidgetItem* current = frame->ProgramTree->Tree()->currentItem();
    EXPECT_EQ(current, frame->ProgramTree->NodeOfKey(view->CurrentProgramKey));
    const CControlWindow* left = nullptr;
    for (const auto& area : view->AreaSlot(KindStaticText).Array)
        if (area->ProgramKey == view->CurrentProgramKey && area->CostLeftOut)
            left = area.get();
    ASSERT_NE(left, nullptr);
    ClickNode(left->Key);
    EXPECT_EQ(view->PreviousAreaKey, left->Key);
    EXPECT_EQ(frame->ProgramTree->Tree()->currentItem(), frame->ProgramTree->NodeOfKey(left->Key));
    QApplication::processEvents();
    EXPECT_FALSE(view->Modified);
    EXPECT_TRUE(boxes.seen.size() == 1u);
}

// Any message stays on the screen: a path with no place to break, a long text.
TEST_F(WindowMessages, AnyMessageFitsTheScreen)
{
    Start(nullptr);
    QtDialogs dialogs(frame);
    const QString path = QStringLiteral("/home/user/") + QString(250, QLatin1Char('a')) + QStringLiteral(".ZQ");
    QString many;
    for (int i = 0; i < 400; ++i)
        many += QStringLiteral("line %1 of a long message\n").arg(i);
    const QString texts[] = {
        QStringLiteral("An error occurred while writing to ") + path,
        many,
    };
    for (const QString& text : texts) {
        BoxLook boxes;
        dialogs.MessageBox(text, QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        ASSERT_EQ(boxes.seen.size(), 1u);
        ExpectOnScreen(boxes.seen.front());
        // Nothing of it is lost: what the box does not show is in its detail.
        QString shown = boxes.seen.front().text;
        shown.remove(QChar(0x200B));
        EXPECT_TRUE(shown == text || boxes.seen.front().detail.contains(text));
    }
    // Text that breaks already is shown as it is.
    const QString sentences[] = {
        QStringLiteral("发生意外错误：刚才的操作未完成；程序继续运行，为稳妥起见，请将工作另存为新文件。").repeated(6),
        QStringLiteral("An unexpected error occurred; the program goes on. ").repeated(6).trimmed(),
    };
    for (const QString& text : sentences) {
        QMessageBox box(frame);
        SetUpMessageBox(box, text, QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        EXPECT_EQ(box.text(), text);
        EXPECT_TRUE(box.detailedText().isEmpty());
    }
}

// A text taller than a third of the screen shows its first lines, cut where a line or
// a word ends where it can and marked "…"; the whole text, before any detail given
// with it, is in the detail, which scrolls. The text takes no more of the screen.
TEST_F(WindowMessages, ATallTextShowsItsFirstLinesAndTheWholeInTheDetail)
{
    Start(nullptr);
    QtDialogs dialogs(frame);
    QString lines;
    for (int i = 0; i < 400; ++i)
        lines += QStringLiteral("line %1 of a long message\n").arg(i);
    QString words;
    for (int i = 0; i < 3000; ++i)
        words += QStringLiteral("word%1 ").arg(i);
    struct Case {
        const char* what;
        QString text;
        QString detail;
        bool atASpace; // the text has places to cut between words
    };
    const Case cases[] = {
        {"many lines", lines, QString(), true},
        {"one paragraph wrapped into many lines", words.trimmed(), QString(), true},
        {"Chinese without spaces", QString(20000, QChar(0x5B57)), QString(), false},
        {"many lines and a detail of their own", lines, QStringLiteral("the detail"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxLook boxes;
        dialogs.DetailedMessageBox(c.text, c.detail, QStringLiteral("KORVA"), MB_OK, MB_ICONERROR);
        ASSERT_EQ(boxes.seen.size(), 1u);
        const BoxLook::Seen& seen = boxes.seen.front();
        ExpectOnScreen(seen);
        EXPECT_LE(seen.label.height(), seen.screen.height() / 2);
        QString shown = seen.text;
        shown.remove(QChar(0x200B));
        ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.right(40).toStdString();
        shown.chop(1);
        EXPECT_GT(shown.size(), 40);
        ASSERT_LT(shown.size(), c.text.size());
        EXPECT_TRUE(c.text.startsWith(shown));
        if (c.atASpace) {
            EXPECT_TRUE(c.text.at(shown.size()).isSpace()) << shown.right(20).toStdString();
        }
        EXPECT_EQ(seen.detail, c.detail.isEmpty() ? c.text : c.text + QStringLiteral("\n\n") + c.detail);
    }
}

// Every kind of area selected in the tree after a save, each of two of a kind in
// turn: the panes show them and the project stays as saved.
TEST_F(WindowMessages, SelectingEveryKindOfAreaLeavesASavedProjectUnmodified)
{
    ScriptedDialogs dialogs;
    Start(&dialogs);
    QStringList keys;
    int inProgram = 0;
    for (const AreaKind* kind : AreaKinds()) {
        if (!kind->Built() || kind->addCommand == 0)
            continue;
        for (int twice = 0; twice < 2; ++twice) {
            if (inProgram == 6) {
                view->OnCmdMsg(ID_ADD_PROGRAM);
                inProgram = 0;
            }
            auto& slot = view->AreaSlot(kind->slot);
            const int before = slot.Size();
            frame->OnCommand(kind->addCommand);
            if (slot.Size() == before)
                continue;
            keys << slot.At(slot.Size() - 1)->Key;
            ++inProgram;
        }
    }
    EXPECT_GE(keys.size(), 18);
    const QString path = folder.dir.filePath(QStringLiteral("kinds.ZQ"));
    ASSERT_TRUE(view->SaveProjectTo(path));
    ASSERT_FALSE(view->Modified);
    for (int round = 0; round < 2; ++round) {
        for (const QString& key : keys) {
            SCOPED_TRACE(key.toStdString());
            ClickNode(key);
            QApplication::processEvents();
            EXPECT_EQ(view->PreviousAreaKey, key);
            EXPECT_FALSE(view->Modified);
        }
        // Opened again: the same.
        ASSERT_TRUE(view->OpenProjectFrom(path));
        EXPECT_FALSE(view->Modified);
    }
}

// A language switch relabels the left-out marks of the tree.
TEST_F(WindowMessages, TheLeftOutMarkFollowsTheLanguage)
{
    ScriptedDialogs dialogs;
    Start(&dialogs);
    const QString path = SaveLargeProject(3, 4);
    const test::ProjectBudgetScope budget(1 << 20);
    ASSERT_TRUE(view->OpenProjectFrom(path));
    const auto expectMarks = [&](const char* language) {
        SCOPED_TRACE(language);
        for (const auto& area : view->AreaSlot(KindStaticText).Array) {
            ASSERT_TRUE(area->CostLeftOut);
            QTreeWidgetItem* node = frame->ProgramTree->NodeOfKey(area->Key);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->text(0), UiTexts().Format(msg::AreaLeftOutMark, {area->Name}));
        }
    };
    expectMarks("opened");
    const QString chinese = UiTexts().Format(msg::AreaLeftOutMark, {names.front()});
    ChooseLanguage(QStringLiteral("English"));
    ASSERT_EQ(UiTexts().ShownLanguage(), 2);
    ASSERT_NE(UiTexts().Format(msg::AreaLeftOutMark, {names.front()}), chinese);
    expectMarks("English");
    ChooseLanguage(QStringLiteral("TraditionalChinese"));
    expectMarks("TraditionalChinese");
}

// A border switched on in the date pane and refused, by the budget or by a program
// whose window list is full: after the message the pane shows at once the border
// the area kept, before any other selection; so does the program's pane.
TEST_F(WindowMessages, ARefusedBorderShowsUntickedAtOnce)
{
    Start(nullptr);
    struct Case {
        const char* what;
        int othersInProgram;
        bool atBudget; // the project as large as the budget
        std::function<QString(const CControlWindow&)> message;
    };
    const Case cases[] = {
        {"the budget", 0, true, [](const CControlWindow& area) { return ProjectTooLargeMessage(area.Name); }},
        {"a full program", MaxWindowsPerProgram - 1, false, [](const CControlWindow&) { return UiTexts().Text(520); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->OnCmdMsg(ID_ADD_PROGRAM);
        for (int i = 0; i < c.othersInProgram; ++i)
            view->AddAreaOfKind(KindStaticText);
        BoxLook boxes;
        auto& dates = view->AreaSlot(KindDate);
        const int before = dates.Size();
        frame->OnCommand(ID_ADD_DATE);
        ASSERT_EQ(dates.Size(), before + 1);
        CControlWindow* date = dates.At(dates.Size() - 1);
        auto* pane = dynamic_cast<CClockPane*>(frame->DatePane);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->isVisible());
        auto* border = pane->ControlAs<QCheckBox>(1154);
        ASSERT_NE(border, nullptr);
        ASSERT_FALSE(border->isChecked());
        // Small enough that the border's pictures, at the width they will have, cost
        // more than the room they take from the inside.
        date->Width = 10;
        date->Height = 8;
        const test::ProjectBudgetScope budget(c.atBudget ? view->CountAsOpened().Total : ProjectModel::ProjectBudgetBytes);
        boxes.seen.clear();
        // On its box, where a user ticks it.
        QTest::mouseClick(border, Qt::LeftButton, Qt::NoModifier, QPoint(8, border->height() / 2));
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen.front().text, c.message(*date));
        EXPECT_FALSE(date->BorderOn);
        EXPECT_EQ(view->BorderItemOf(date->Key), nullptr);
        EXPECT_FALSE(border->isChecked());
        EXPECT_FALSE(pane->ControlAs<QRadioButton>(1320)->isEnabled());
        EXPECT_FALSE(pane->Copy().BorderOn);
    }

    // The program's own switch, in the full program.
    SCOPED_TRACE("a full program's own border");
    CLEDView* program = view->CurrentProgram();
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->WindowListFull());
    ClickNode(program->Key);
    QWidget* pane = frame->ProgramPane;
    ASSERT_TRUE(pane->isVisible());
    auto* border = pane->findChild<QCheckBox*>(QStringLiteral("c1154"));
    ASSERT_NE(border, nullptr);
    BoxLook boxes;
    QTest::mouseClick(border, Qt::LeftButton, Qt::NoModifier, QPoint(8, border->height() / 2));
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen.front().text, UiTexts().Text(520));
    EXPECT_FALSE(program->BorderOn);
    EXPECT_EQ(view->BorderItemOf(program->Key), nullptr);
    EXPECT_FALSE(border->isChecked());
}

// A language switch paints the canvas again with the frame of the area selected,
// whether the tree or a click on the canvas selected it, and no other frame.
TEST_F(WindowMessages, ALanguageSwitchKeepsTheSelectionFrame)
{
    ScriptedDialogs dialogs;
    Start(&dialogs);
    frame->OnCommand(ID_ADD_STATICTEXT);
    frame->OnCommand(ID_ADD_STATICTEXT);
    ASSERT_EQ(view->AreaSlot(KindStaticText).Size(), 2);
    CControlWindow* first = view->AreaSlot(KindStaticText).At(0);
    CControlWindow* second = view->AreaSlot(KindStaticText).At(1);
    ASSERT_NE(first->ScreenPos, second->ScreenPos);
    const auto framed = [&](const CControlWindow& area) {
        const Bitmap& surface = view->Surface;
        const QPoint at = area.ScreenPos;
        return surface.GetPixel(at.x() + area.Width / 2, at.y() + area.Height) == SelectionColour &&
               surface.GetPixel(at.x() + area.Width, at.y() + area.Height / 2) == SelectionColour;
    };
    QWidget* canvas = app.Canvas()->viewport();
    const auto clickOnCanvas = [&](const CControlWindow& area) {
        const QPoint at = area.ScreenPos + QPoint(area.Width / 2, area.Height / 2) - QPoint(view->ScrollX, view->ScrollY);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
    };

    struct Case {
        const char* what;
        std::function<void()> select;
        const CControlWindow* selected;
        const CControlWindow* other;
        const char* language;
    };
    const Case cases[] = {
        {"the tree", [&] { ClickNode(first->Key); }, first, second, "English"},
        {"the canvas", [&] { clickOnCanvas(*second); }, second, first, "TraditionalChinese"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.select();
        QApplication::processEvents();
        ASSERT_TRUE(framed(*c.selected));
        ChooseLanguage(QString::fromLatin1(c.language));
        QApplication::processEvents();
        EXPECT_TRUE(framed(*c.selected));
        EXPECT_FALSE(framed(*c.other));
    }
}

// A list of names cut short ends on its one "…" in every language: no full stop of
// the sentence follows it, in the open's message or in the preview's.
TEST_F(WindowMessages, ACutListOfNamesEndsOnOneEllipsis)
{
    ScriptedDialogs dialogs;
    Start(&dialogs);
    SaveLargeProject(8, 40);
    const QString ellipsis = QStringLiteral("…");
    const auto expectOneEllipsis = [&](const QString& text) {
        EXPECT_EQ(text.count(ellipsis), 1) << text.toStdString();
        EXPECT_FALSE(text.contains(ellipsis + QLatin1Char('.'))) << text.toStdString();
        EXPECT_FALSE(text.contains(ellipsis + QChar(0x3002))) << text.toStdString();
    };
    int round = 0;
    for (const char* language : {"English", "TraditionalChinese", "SimplifiedChinese"}) {
        SCOPED_TRACE(language);
        ChooseLanguage(QString::fromLatin1(language));
        const QString path = folder.dir.filePath(QStringLiteral("large%1.ZQ").arg(round++));
        ASSERT_TRUE(view->SaveProjectTo(path));
        const test::ProjectBudgetScope budget(1 << 20);
        dialogs.shown.clear();
        ASSERT_TRUE(view->OpenProjectFrom(path));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        expectOneEllipsis(dialogs.shown.front().text);

        dialogs.shown.clear();
        QTimer::singleShot(0, frame, [&] { frame->OnCommand(ID_PREVIEW_STOP); });
        frame->OnCommand(ID_PREVIEW_START);
        QApplication::processEvents();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        expectOneEllipsis(dialogs.shown.front().text);
    }
}

// An open that cannot read many animation files whole says so in one sentence that
// names the areas and what becomes of them, in the language of the project; what
// the reader found for each is in the detail, one line an area.
TEST_F(WindowMessages, TheOpenNamesTheAnimationsItCouldNotRead)
{
    Start(nullptr);
    BoxLook boxes;
    // Cut in its second frame: the reader stops early.
    const QByteArray whole = flashkit::Columns(3, 16, 8);
    const QString gif = folder.dir.filePath(QStringLiteral("cut.gif"));
    {
        QFile file(gif);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole.left(whole.size() - 60));
    }
    constexpr int kAreas = 20;
    QStringList animations;
    for (int i = 0; i < kAreas; ++i) {
        if (i > 0 && i % 6 == 0)
            view->OnCmdMsg(ID_ADD_PROGRAM);
        auto* flash = dynamic_cast<CFlashCrol*>(view->AddAreaOfKind(KindFlash));
        ASSERT_NE(flash, nullptr);
        flash->FileName = gif;
        flash->ReadGifFile();
        animations << flash->Name;
    }
    int round = 0;
    for (const char* language : {"English", "TraditionalChinese", "SimplifiedChinese"}) {
        SCOPED_TRACE(language);
        ChooseLanguage(QString::fromLatin1(language));
        const QString name = QStringLiteral("animations%1.ZQ").arg(round++);
        const QString path = folder.dir.filePath(name);
        ASSERT_TRUE(view->SaveProjectTo(path));
        boxes.seen.clear();
        ASSERT_TRUE(view->OpenProjectFrom(path));
        ASSERT_EQ(boxes.seen.size(), 1u);
        const BoxLook::Seen& seen = boxes.seen.front();
        ExpectOnScreen(seen);
        // Translated: no built-in text stands in for the language's own.
        if (QLatin1String(language) != QLatin1String("SimplifiedChinese")) {
            EXPECT_NE(UiTexts().Text(msg::AnimationsNotRead), BuiltinTextOf(msg::AnimationsNotRead));
        }
        const MessageNames names = NamesForMessage(animations);
        const QString expected =
            EndingOnNames(UiTexts().Format(msg::AnimationsNotRead, {name, qint64(kAreas), names.inText}), names);
        EXPECT_EQ(seen.text.toStdString(), expected.toStdString());
        EXPECT_FALSE(seen.text.contains(gif));
        const QStringList lines = seen.detail.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), kAreas) << seen.detail.toStdString();
        for (int i = 0; i < kAreas; ++i) {
            EXPECT_TRUE(lines[i].startsWith(animations[i])) << lines[i].toStdString();
            EXPECT_TRUE(lines[i].contains(gif)) << lines[i].toStdString();
        }
    }
}

// Every clock kind added from the menu shows its size in the tree, as every other
// kind does, and the project opened again shows the same; so does a placeholder the
// file holds.
TEST_F(WindowMessages, ClockAreasShowTheirSizeAddedAndOpenedAgain)
{
    ScriptedDialogs dialogs;
    Start(&dialogs);
    std::vector<std::pair<QString, QString>> labels; // key, label
    for (const int command : {ID_ADD_DATE, ID_ADD_DIAL, ID_ADD_CIPHERTIME, ID_ADD_TEMPERATURE}) {
        const AreaKind* kind = AreaKindOfCommand(command);
        ASSERT_NE(kind, nullptr);
        SCOPED_TRACE(kind->word);
        auto& slot = view->AreaSlot(kind->slot);
        frame->OnCommand(command);
        ASSERT_EQ(slot.Size(), 1);
        const CControlWindow& area = *slot.At(0);
        EXPECT_GT(area.DataSize, 0);
        const QTreeWidgetItem* node = frame->ProgramTree->NodeOfKey(area.Key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(0).toStdString(), SizeLabel(area.Name, area.DataSize).toStdString());
        labels.emplace_back(area.Key, node->text(0));
    }
    // A placeholder, which only a file brings.
    CLEDView& program = *view->CurrentProgram();
    auto humidity = std::make_unique<CHumidityCrol>();
    humidity->Key = QStringLiteral("Humidity,0");
    humidity->Name = QStringLiteral("湿度0");
    humidity->ProgramKey = program.Key;
    humidity->SetProgram(&program);
    program.WindowKeys.append(humidity->Key);
    program.WindowCount = std::int32_t(program.WindowKeys.size());
    auto& sensors = view->AreaSlot(KindHumidity);
    sensors.Array.push_back(std::move(humidity));
    sensors.HighestIndex = 0;
    sensors.RunningNumber = 0;
    labels.emplace_back(QStringLiteral("Humidity,0"),
                        SizeLabel(QStringLiteral("湿度0"), std::int32_t(CSensorCrol::BlockBytes)));

    const QString path = folder.dir.filePath(QStringLiteral("clocks.ZQ"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "opened" : "saved and opened again");
        ASSERT_TRUE(view->SaveProjectTo(path));
        ASSERT_TRUE(view->OpenProjectFrom(path));
        QApplication::processEvents();
        for (const auto& [key, label] : labels) {
            const QTreeWidgetItem* node = frame->ProgramTree->NodeOfKey(key);
            ASSERT_NE(node, nullptr) << key.toStdString();
            EXPECT_EQ(node->text(0).toStdString(), label.toStdString()) << key.toStdString();
        }
    }
}

} // namespace

namespace {

// The file dialog's date column as a user sees it, in a child started with a
// Traditional Chinese system locale (the system locale is read once, at start).
TEST(FileDialogDatesChild, ShowTheDateColumn)
{
    if (!qEnvironmentVariableIsSet("KORVA_FILE_DATES_CHILD"))
        GTEST_SKIP() << "started by FileDialogDates.ReadInATraditionalChineseLocale only";
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.ZQ")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 5, 6), QTime(13, 41)), QFileDevice::FileModificationTime));
    file.close();
    QString shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QAbstractItemModel* model = details ? details->model() : nullptr;
        if (!model)
            return;
        const QModelIndex root = details->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            if (model->index(row, 0, root).data().toString() == QStringLiteral("a.ZQ"))
                shown = model->index(row, 3, root).data().toString();
        if (!shown.isEmpty())
            dialog->reject();
    });
    poll.start(20);
    QtDialogs dialogs;
    FileRequest request;
    request.folder = dir.path();
    EXPECT_FALSE(dialogs.OpenFile(request).has_value());
    std::printf("shown: %s\n", qUtf8Printable(shown));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(QLatin1Char('B'))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1:41"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QLocale::system().pmText())) << shown.toStdString();
}

// Traditional Chinese writes the day period with a letter Qt does not read: the
// dialog showed "B13:41".
TEST(FileDialogDates, ReadInATraditionalChineseLocale)
{
    EXPECT_EQ(FileTimeFormat(QLocale(QStringLiteral("zh_TW"))), QStringLiteral("yyyy/M/d APh:mm"));
    for (const char* name : {"zh_CN", "en_US", "zh_HK"})
        EXPECT_EQ(FileTimeFormat(QLocale(QLatin1String(name))),
                  QLocale(QLatin1String(name)).dateTimeFormat(QLocale::ShortFormat))
            << name;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_FILE_DATES_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_TW.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("zh_TW.UTF-8"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=FileDialogDatesChild.ShowTheDateColumn")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString said = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("shown: 2024/5/6 下午1:41"))) << said.toStdString();
}

bool Watching(const QFileDialog& dialog)
{
    const auto* files = dialog.findChild<QFileSystemModel*>();
    return files && !files->testOption(QFileSystemModel::DontWatchForChanges);
}

// The file dialog is made once and kept until its dialogs go: Qt writes a file
// dialog's state to its settings file, flushed, whenever one goes. Each ask shows
// what it asks for and nothing of the ask before.
TEST(FileDialogKept, EachAskShowsItsOwnRequest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pictures")));
    QWidget window;
    QPointer<QFileDialog> kept;
    {
        QtDialogs dialogs(&window);
        struct Seen {
            QPointer<QFileDialog> dialog; // null once that dialog has gone
            QString title;
            QStringList filters;
            QString name;
            QFileDialog::AcceptMode mode;
            QString folder;
            bool watching;
        };
        std::vector<Seen> seen;
        std::size_t asks = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || seen.size() >= asks)
                return;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen.push_back({dialog, dialog->windowTitle(), dialog->nameFilters(), name ? name->text() : QStringLiteral("?"),
                            dialog->acceptMode(), QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                            Watching(*dialog)});
            dialog->reject();
        });
        poll.start(5);
        FileRequest open;
        open.title = QStringLiteral("Open a project");
        open.folder = dir.path();
        open.fileName = QStringLiteral("KORVA1.ZQ");
        open.filters = {QStringLiteral("Data Files (*.ZQ)")};
            ++asks;
        EXPECT_FALSE(dialogs.OpenFile(open).has_value());
        FileRequest save;
        save.title = QStringLiteral("Save a picture");
        save.folder = QDir(dir.path()).filePath(QStringLiteral("pictures"));
        save.filters = {QStringLiteral("Pictures (*.bmp)")};
        save.defaultSuffix = QStringLiteral("bmp");
        ++asks;
        EXPECT_FALSE(dialogs.SaveFile(save).has_value());
        ASSERT_EQ(seen.size(), 2u);
        ASSERT_FALSE(seen[0].dialog.isNull());
        EXPECT_EQ(seen[0].dialog.data(), seen[1].dialog.data());
        EXPECT_EQ(seen[0].title, open.title);
        EXPECT_EQ(seen[0].filters, open.filters);
        EXPECT_EQ(seen[0].name, open.fileName);
        EXPECT_EQ(seen[0].mode, QFileDialog::AcceptOpen);
        EXPECT_EQ(seen[0].folder, QFileInfo(open.folder).canonicalFilePath());
        EXPECT_EQ(seen[1].title, save.title);
        EXPECT_EQ(seen[1].filters, save.filters);
        EXPECT_EQ(seen[1].name, QString());
        EXPECT_EQ(seen[1].mode, QFileDialog::AcceptSave);
        EXPECT_EQ(seen[1].folder, QFileInfo(save.folder).canonicalFilePath());
        EXPECT_EQ(seen[1].dialog->defaultSuffix(), save.defaultSuffix);
        // It follows the folder's changes while shown only: hidden, a change in a large
        // folder held the window for a second.
        EXPECT_TRUE(seen[0].watching);
        EXPECT_TRUE(seen[1].watching);
        EXPECT_FALSE(Watching(*seen[1].dialog));
        // A file's kind is told by its name: a name it does not know is not read to
        // find out (on the window's thread, for every such file of a folder).
        QFile text(dir.filePath(QStringLiteral("notes.ZQ")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("plain words\n");
        text.close();
        ASSERT_NE(seen[1].dialog->iconProvider(), nullptr);
        EXPECT_EQ(seen[1].dialog->iconProvider()->type(QFileInfo(text.fileName())).toStdString(),
                  QMimeDatabase().mimeTypeForName(QStringLiteral("application/octet-stream")).comment().toStdString());
        kept = seen[0].dialog;
    }
    // Gone with its dialogs, its window still there.
    EXPECT_TRUE(kept.isNull());
}

} // namespace

namespace {

// A width typed into a dial's pane, its field still holding the focus, when a project
// with an area of the same key is opened: the field hands the value over as it loses
// the focus during the open. It was meant for the area replaced: the opened area keeps
// its width and the project stays as its file.
TEST_F(WindowMessages, AValueTypedBeforeAnOpenStaysWithTheProjectReplaced)
{
    Start(nullptr);
    BoxLook boxes;
    SaveLargeProject(3, 4);
    CControlWindow* dial = view->AddAreaOfKind(KindDial);
    ASSERT_NE(dial, nullptr);
    const int width = dial->Width;
    const QString key = dial->Key;
    const QString path = folder.dir.filePath(QStringLiteral("dial.ZQ"));
    ASSERT_TRUE(view->SaveProjectTo(path));
    boxes.seen.clear();
    auto* pane = dynamic_cast<CClockPane*>(frame->DialPane);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->isVisible());
    // The field as a user reaches it: the window active, a click into it, typing.
    auto* edit = pane->ControlAs<QLineEdit>(pane->Layout().widthId);
    ASSERT_NE(edit, nullptr);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(width * 2));

    // Opened with a word to tell (the areas left out).
    const test::ProjectBudgetScope budget(1 << 20);
    ASSERT_TRUE(view->OpenProjectFrom(path));
    EXPECT_EQ(boxes.seen.size(), 1u);
    const CControlWindow* opened = view->FindArea(key);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->Width, width);
    EXPECT_FALSE(view->Modified);
}


// A path typed into the kept dialog into a folder not read yet: Qt's completer has
// nothing to show until the folder has been read, and shows its list then, when the
// dialog may have closed (as it did after a typed path and Return, the list then
// holding the keyboard and the mouse). Nothing of the dialog is on screen or holds
// input after an ask, also once that folder is read; the next ask completes as the
// first did.
TEST(FileDialogKept, NothingOfItStaysShownAfterAnAsk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("deep/inner")));
    const QString inner = QDir(dir.filePath(QStringLiteral("deep/inner"))).absolutePath();
    QFile file(inner + QStringLiteral("/p.ZQ"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget window;
    QtDialogs dialogs(&window);
    QPointer<QFileDialog> kept;
    QPointer<QLineEdit> name;
    bool innerRead = false;
    bool listedBeforeRead = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name || !name->completer())
            return;
        if (!kept) {
            // The folder is read once asked for, its end told later on this loop.
            kept = dialog;
            QObject::connect(dialog->findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded, dialog,
                             [&](const QString& path) { innerRead = innerRead || path == inner; });
            name->setText(inner + QLatin1Char('/'));
            QTest::keyClick(name, Qt::Key_P);
            listedBeforeRead = name->completer()->popup()->isVisible();
            dialog->reject();
        } else if (name->completer()->popup()->isVisible()) {
            dialog->reject();
        } else if (name->text().isEmpty()) {
            name->setText(inner + QLatin1Char('/'));
            QTest::keyClick(name, Qt::Key_P);
        }
    });
    poll.start(5);
    FileRequest request;
    request.folder = dir.path();
    request.filters = {QStringLiteral("Data Files (*.ZQ)")};
    EXPECT_FALSE(dialogs.OpenFile(request).has_value());
    ASSERT_FALSE(kept.isNull());
    ASSERT_FALSE(name.isNull());
    EXPECT_FALSE(listedBeforeRead);
    QCompleter* completer = name->completer();
    const auto nothingShown = [&] {
        EXPECT_FALSE(completer->popup()->isVisible());
        for (auto* widget : kept->findChildren<QWidget*>())
            EXPECT_FALSE(widget->isWindow() && widget->isVisible()) << widget->metaObject()->className();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    };
    nothingShown();
    ASSERT_TRUE(test::PumpUntil([&] { return innerRead; }));
    QApplication::processEvents();
    nothingShown();

    // The next ask's typing still completes: its list shows the folder's files.
    name->clear();
    EXPECT_FALSE(dialogs.OpenFile(request).has_value());
    nothingShown();
    EXPECT_TRUE(name->text().startsWith(inner));
}

// Each ask shows its own title; one that gives none shows Qt's, in the window's
// language, not the program's name in the title bar.
TEST(FileDialogKept, EachAskHasItsOwnTitleOrQtsOwn)
{
    ResetTexts();
    ProgramFolder folder;
    UiTexts().SetProgramFolder(folder.Path());
    CMainFrame frame;
    ASSERT_EQ(frame.OnCreate(QLocale(QStringLiteral("zh_CN"))), 0);
    {
        QtDialogs dialogs(&frame);
        QStringList titles;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            titles << dialog->windowTitle();
            dialog->reject();
        });
        poll.start(5);
        FileRequest untitled;
        FileRequest titled;
        titled.title = QStringLiteral("Save a picture");
        EXPECT_FALSE(dialogs.OpenFile(untitled));
        EXPECT_FALSE(dialogs.SaveFile(untitled));
        EXPECT_FALSE(dialogs.SaveFile(titled));
        EXPECT_FALSE(dialogs.OpenFile(untitled));
        EXPECT_FALSE(dialogs.OpenFile(titled));
        EXPECT_EQ(titles, (QStringList{QStringLiteral("打开"), QStringLiteral("另存为"), titled.title,
                                       QStringLiteral("打开"), titled.title}));
    }
    ResetTexts();
}

} // namespace
