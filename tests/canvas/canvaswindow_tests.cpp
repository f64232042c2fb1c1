// What the canvas and the tree show of areas the open left out and of the area a
// pane edits, and which changes mark the project modified.
#include <functional>

#include <gtest/gtest.h>

#include "canvas/canvasedit.h"
#include "canvastestkit.h"
#include "content/clock/datecrol.h"
#include "platform/costbudget.h"
#include "shell/ledview.h"
#include "support/budgetscope.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

// A pane change as the kind's pane sends it: a copy of the area's record (or, for a
// stand-in of the tests, a fresh object of the kind) with the new value set.
void WindowPaneChange(CKORVAView& view, CControlWindow& area, int code,
                      const std::function<void(CControlWindow&)>& set)
{
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area.Key));
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<CControlWindow> copy = kind->clone ? kind->clone(area) : nullptr;
    if (!copy) {
        copy = kind->create();
        copy->Key = area.Key;
        copy->ProgramPos = area.ProgramPos;
        copy->Width = area.Width;
        copy->Height = area.Height;
    }
    set(*copy);
    view.OnAreaPaneChange(kind->paneMessage, code, *copy);
}

void MoveByPane(CKORVAView& view, CControlWindow& area, QPoint to)
{
    const int code = AreaKindOf(ProjectModel::KindOfKey(area.Key))->paneNameCode;
    WindowPaneChange(view, area, code + 1, [&](CControlWindow& c) { c.ProgramPos.setX(to.x()); });
    WindowPaneChange(view, area, code + 2, [&](CControlWindow& c) { c.ProgramPos.setY(to.y()); });
}

void SelectInTree(CKORVAView& view, CControlWindow& area)
{
    TREEITEM record;
    record.Level = QStringLiteral("three");
    record.Key = area.Key;
    record.ProgramText = area.ProgramKey;
    record.Area = &area;
    view.OnSelectItem(0, record);
}

// A left-out area over a drawn one shows its outline and name; the drawn area stays
// seen under it.
TEST(CanvasWindow, ALeftOutAreaShowsWhatIsDrawnUnderIt)
{
    ViewRig rig(256, 128);
    TestArea* drawn = rig.Add();
    TestArea* left = rig.Add();
    ASSERT_TRUE(drawn && left);
    drawn->ink = 0x2468AC;
    // Away from the left-out area's name.
    drawn->ProgramPos = QPoint(64, 40);
    drawn->UpdatePosition();
    // Later in the drawing order, and over the whole of the drawn one.
    left->ProgramPos = QPoint(8, 8);
    left->Width = 128;
    left->Height = 64;
    left->UpdatePosition();
    left->CostLeftOut = true;
    left->draws = 0;
    rig.view->RepaintCanvasNow();
    const Bitmap& surface = rig.view->Surface;
    EXPECT_EQ(surface.GetPixel(drawn->ScreenPos.x() + 1, drawn->ScreenPos.y() + 1), drawn->ink);
    EXPECT_EQ(left->draws, 0);
    EXPECT_EQ(surface.GetPixel(left->ScreenPos.x() + left->Width / 2, left->ScreenPos.y()), LeftOutColour);
}

// After a pane's change the area it shows is drawn over the others, with its frame,
// as its selection showed it; so is a left-out area the change brings back.
TEST(CanvasWindow, APaneEditLeavesTheAreaFramedOnTop)
{
    ViewRig rig(256, 128);
    TestArea* edited = rig.Add();
    TestArea* over = rig.Add();
    ASSERT_TRUE(edited && over);
    edited->ink = 0x2468AC;
    over->ink = 0x13579B;
    MoveByPane(*rig.view, *edited, {16, 16});
    // Over the edited one, its own mark elsewhere.
    over->ProgramPos = QPoint(8, 8);
    over->Width = 128;
    over->Height = 64;
    over->UpdatePosition();
    SelectInTree(*rig.view, *edited);

    const auto framedOnTop = [&] {
        const Bitmap& surface = rig.view->Surface;
        const QPoint at = edited->ScreenPos;
        EXPECT_EQ(surface.GetPixel(at.x() + 1, at.y() + 1), edited->ink);
        EXPECT_EQ(surface.GetPixel(at.x() - 1, at.y() + edited->Height / 2), SelectionColour);
        EXPECT_EQ(surface.GetPixel(at.x() + edited->Width / 2, at.y() + edited->Height), SelectionColour);
    };
    {
        SCOPED_TRACE("selected");
        framedOnTop();
    }
    MoveByPane(*rig.view, *edited, {24, 16});
    {
        SCOPED_TRACE("moved by its pane");
        framedOnTop();
    }
    WindowPaneChange(*rig.view, *edited, AreaKindOf(KindStaticText)->paneNameCode,
                     [](CControlWindow& c) { c.Name = QStringLiteral("renamed"); });
    {
        SCOPED_TRACE("renamed by its pane");
        framedOnTop();
    }
}

// A left-out area the pane makes small enough is drawn at once, framed, with its
// size in the tree.
TEST(CanvasWindow, ALeftOutAreaBroughtBackByItsPaneShowsAtOnce)
{
    UiTexts().SetBuiltinTexts();
    ViewRig maker(512, 256);
    for (int i = 0; i < 2; ++i) {
        CControlWindow* area = maker.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(area, nullptr);
        area->Width = 512;
        area->Height = 256;
    }
    const QString path = maker.dir.filePath(QStringLiteral("two.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
    const test::ProjectBudgetScope budget(std::int64_t(512) * 256 * 4 * 3 / 2);
    ViewRig open(512, 256, false);
    ASSERT_TRUE(open.view->OpenProjectFrom(path));
    CControlWindow& left = *open.view->AreaSlot(KindStaticText).At(1);
    ASSERT_TRUE(left.CostLeftOut);
    SelectInTree(*open.view, left);
    const int code = AreaKindOf(KindStaticText)->paneNameCode;
    MoveByPane(*open.view, left, {64, 64});
    WindowPaneChange(*open.view, left, code + 3, [](CControlWindow& c) { c.Width = 64; });
    WindowPaneChange(*open.view, left, code + 4, [](CControlWindow& c) { c.Height = 32; });
    ASSERT_FALSE(left.CostLeftOut);
    const Bitmap& surface = open.view->Surface;
    EXPECT_EQ(surface.GetPixel(left.ScreenPos.x() - 1, left.ScreenPos.y() + 16), SelectionColour);
    EXPECT_EQ(surface.GetPixel(left.ScreenPos.x() + 32, left.ScreenPos.y() + 32), SelectionColour);
    const TreeFrame::Node* node = open.frame.NodeOf(left.Key);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text, SizeLabel(left.Name, left.DataSize));
}

// The totals of a program and of the project count no area the open left out: it
// holds nothing. One that the room an edit frees brings back counts again.
TEST(CanvasWindow, TheTotalsCountNoAreaLeftOut)
{
    UiTexts().SetBuiltinTexts();
    ViewRig maker(512, 256);
    for (int i = 0; i < 2; ++i) {
        CControlWindow* area = maker.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(area, nullptr);
        area->Width = 512;
        area->Height = 256;
    }
    // Drawn at their size: the totals hold what they declare.
    maker.view->RepaintCanvasNow();
    const QString path = maker.dir.filePath(QStringLiteral("two.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
    const test::ProjectBudgetScope budget(std::int64_t(512) * 256 * 4 * 3 / 2);
    ViewRig open(512, 256, false);
    ASSERT_TRUE(open.view->OpenProjectFrom(path));
    const CControlWindow& counted = *open.view->AreaSlot(KindStaticText).At(0);
    CControlWindow& left = *open.view->AreaSlot(KindStaticText).At(1);
    ASSERT_FALSE(counted.CostLeftOut);
    ASSERT_TRUE(left.CostLeftOut);
    ASSERT_GT(left.DataSize, 0);

    const auto expectTotals = [&](std::int64_t areas) {
        const CLEDView& program = open.Program();
        const TreeFrame::Node* node = open.frame.NodeOf(program.Key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text.toStdString(), SizeLabel(program.Name, std::int32_t(areas)).toStdString());
        QString project;
        for (const TreeFrame::Sent& sent : open.frame.Of(UM_SIZELABEL))
            if (sent.item.Level == QLatin1String("one"))
                project = sent.item.Text;
        // An empty project's 1280 bytes, and its areas.
        EXPECT_EQ(project.toStdString(), SizeLabel(UiTexts().Text(406), std::int32_t(1280 + areas)).toStdString());
    };
    {
        SCOPED_TRACE("opened");
        expectTotals(counted.DataSize);
    }
    // The room the counted one frees brings the other back, its size as it was.
    const std::int32_t leftSize = left.DataSize;
    open.view->DeleteArea(counted.Key);
    ASSERT_EQ(open.view->AreaSlot(KindStaticText).Size(), 1);
    ASSERT_FALSE(left.CostLeftOut);
    {
        SCOPED_TRACE("brought back");
        expectTotals(leftSize);
    }
}

// The tree and the canvas name a left-out area with its mark in the language shown,
// the same for every kind, without a size; a compile and a preview name every one.
TEST(CanvasWindow, EveryLeftOutAreaIsNamedAlikeEverywhere)
{
    UiTexts().SetBuiltinTexts();
    ViewRig maker(2048, 2048);
    QStringList names;
    for (int kind : {KindStaticText, KindDial, KindCaption, KindDate, KindStaticText}) {
        CControlWindow* area = maker.view->AddAreaOfKind(kind);
        ASSERT_NE(area, nullptr) << kind;
        // As an earlier build let it be made: set, not edited.
        area->Width = 1024;
        area->Height = 1024;
        names << area->Name;
    }
    const QString path = maker.dir.filePath(QStringLiteral("big.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
    const test::ProjectBudgetScope budget(1 << 20);
    ViewRig open(2048, 2048, false);
    ASSERT_TRUE(open.view->OpenProjectFrom(path));
    QStringList leftOut;
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : open.view->AreaSlot(kind->slot).Array) {
            if (!area->CostLeftOut)
                continue;
            leftOut << area->Name;
            const TreeFrame::Node* node = open.frame.NodeOf(area->Key);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->text, UiTexts().Format(msg::AreaLeftOutMark, {area->Name})) << area->Name.toStdString();
        }
    ASSERT_EQ(leftOut.size(), names.size());

    // The compile names them all, as the preview does.
    std::size_t said = open.dialogs.shown.size();
    EXPECT_FALSE(open.view->CompileCardData(open.dir.filePath(QStringLiteral("card.dat"))));
    ASSERT_EQ(open.dialogs.shown.size(), said + 1);
    const QString compiled = open.dialogs.shown.back().text;
    said = open.dialogs.shown.size();
    open.view->OnStartPreview();
    open.view->OnStopPreview();
    ASSERT_EQ(open.dialogs.shown.size(), said + 1);
    const QString previewed = open.dialogs.shown.back().text;
    for (const QString& name : names) {
        EXPECT_TRUE(compiled.contains(name)) << compiled.toStdString();
        EXPECT_TRUE(previewed.contains(name)) << previewed.toStdString();
    }
}

// Only a change of a record marks the project modified: a pane's echo of what it
// shows, or a border switch refused in a full program, changes nothing; a refused
// switch keeps what else its code carried (the date's alignment), and the pane is
// shown the area again.
TEST(CanvasWindow, ARefusedBorderSwitchKeepsTheDateAlignmentAndMarksOnlyAChange)
{
    ViewRig rig(256, 128);
    auto* date = dynamic_cast<CDateCrol*>(rig.view->AddAreaOfKind(KindDate));
    ASSERT_NE(date, nullptr);
    CLEDView& program = rig.Program();
    program.WindowCount = MaxWindowsPerProgram;
    ASSERT_TRUE(program.WindowListFull());
    const int was = date->Alignment;
    const int other = was == 1 ? 2 : 1;

    struct Case {
        const char* what;
        int alignment;
        bool modified;
    };
    const Case cases[] = {
        {"the same alignment", was, false},
        {"another alignment", other, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        date->Alignment = was;
        rig.view->Modified = false;
        rig.frame.Clear();
        WindowPaneChange(*rig.view, *date, 2458, [&](CControlWindow& copy) {
            auto& d = dynamic_cast<CDateCrol&>(copy);
            d.Alignment = c.alignment;
            d.BorderOn = true;
        });
        EXPECT_FALSE(date->BorderOn);
        EXPECT_EQ(date->Alignment, c.alignment);
        EXPECT_EQ(rig.view->Modified, c.modified);
        // The pane is given the area again, to show the border it kept.
        bool shown = false;
        for (const TreeFrame::Sent& sent : rig.frame.Of(UM_SELECTITEM))
            shown = shown || (sent.wParam == 0 && sent.lParam == toLParam(static_cast<CControlWindow*>(date)));
        EXPECT_TRUE(shown);
    }

    // The program's own switch, refused: nothing changed.
    rig.view->Modified = false;
    CLEDView copy(program);
    copy.BorderOn = true;
    rig.view->OnProgramPaneChange(3133, copy);
    EXPECT_FALSE(program.BorderOn);
    EXPECT_FALSE(rig.view->Modified);
}

// Every kind's shared codes sent with the area as it is change nothing; a change does.
TEST(CanvasWindow, EveryKindsEchoOfItsAreaChangesNothing)
{
    int kinds = 0;
    for (const AreaKind* kind : AreaKinds()) {
        if (!kind->Built() || !kind->clone || !kind->paneMessage || kind->paneNameCode == 0)
            continue;
        ViewRig rig(256, 128);
        CControlWindow* area = rig.view->AddAreaOfKind(kind->slot);
        if (!area)
            continue;
        ++kinds;
        SCOPED_TRACE(kind->word);
        rig.view->Modified = false;
        for (int code : {0, 1, 2, 3, 4})
            WindowPaneChange(*rig.view, *area, kind->paneNameCode + code, [](CControlWindow&) {});
        for (int code : {0, 1, 2, 3, 4, 5, 6})
            WindowPaneChange(*rig.view, *area, kind->paneBorderCode + code, [](CControlWindow&) {});
        EXPECT_FALSE(rig.view->Modified);
        WindowPaneChange(*rig.view, *area, kind->paneNameCode, [](CControlWindow& c) { c.Name += QLatin1Char('x'); });
        EXPECT_TRUE(rig.view->Modified);
    }
    EXPECT_GE(kinds, 9);
}

} // namespace
