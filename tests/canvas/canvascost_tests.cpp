// The project's cost is one function of its records: every edit is judged on a
// candidate before it touches the area, an open counts with the same function in
// file order, and what the editor saves opens whole, at the same cost, in a process
// of its own. A cancel at any wait leaves the area as it was.
#include <cstdio>
#include <optional>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "content/clock/dialcrol.h"
#include "content/picture/flashcrol.h"
#include "content/picture/flashframes.h"
#include "content/picture/itemfiles.h"
#include "content/picture/photocrol.h"
#include "content/text/captioncrol.h"
#include "content/text/statictextcrol.h"
#include "content/text/textlook.h"
#include "picture/flashtestkit.h"
#include "picture/phototestkit.h"
#include "platform/archive.h"
#include "platform/bitmapfile.h"
#include "platform/costbudget.h"
#include "shell/openprogress.h"
#include "shell/records.h"
#include "support/budgetscope.h"
#include "support/busyscope.h"
#include "support/workgate.h"
#include "texts/costtexts.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

// A pane change as the kind's pane sends it: the copy is the area's own record with
// the new value set.
void SendPaneChange(CKORVAView& view, CControlWindow& area, int code, const std::function<void(CControlWindow&)>& set)
{
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area.Key));
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<CControlWindow> copy = kind->clone(area);
    ASSERT_NE(copy, nullptr);
    set(*copy);
    view.OnAreaPaneChange(kind->paneMessage, code, *copy);
}

void PaneSize(CKORVAView& view, CControlWindow& area, int width, int height)
{
    const int code = AreaKindOf(ProjectModel::KindOfKey(area.Key))->paneNameCode;
    SendPaneChange(view, area, code + 3, [&](CControlWindow& c) { c.Width = width; });
    SendPaneChange(view, area, code + 4, [&](CControlWindow& c) { c.Height = height; });
}

// Drags the middle of the area's bottom edge down to `rows` rows, as the mouse does.
void DragHeight(ViewRig& rig, CControlWindow& area, int rows)
{
    rig.view->SelectedAreaKey = area.Key;
    rig.view->CurrentProgramKey = area.ProgramKey;
    const QPoint edge(area.ScreenPos.x() + area.Width / 2, area.ScreenPos.y() + area.Height);
    rig.Move(edge.x(), edge.y(), 0);
    ASSERT_EQ(rig.view->ResizeEdge, QStringLiteral("BSIZENS"));
    rig.Press(edge.x(), edge.y());
    const int end = area.ScreenPos.y() + rows;
    for (int y = edge.y(); y != end; y += y < end ? std::min(32, end - y) : std::max(-32, end - y))
        rig.Move(edge.x(), y);
    rig.Move(edge.x(), end);
    rig.Release(edge.x(), end);
}

void WriteCostFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// The rich-text editor's sequence for a new item of the picture-text area: it starts
// on an empty file (add), sends each change (re-read) and its close (cache).
void RichTextEditorSequence(CKORVAView& view, CControlWindow& area, bool caption, const QString& name,
                            const QStringList& text)
{
    const QString path = ItemFilePath(name, QStringLiteral(".rtf"));
    WriteCostFile(path, phototest::Rtf({}));
    const auto named = [&](CControlWindow& c) {
        static_cast<CPhotoCrol&>(c).CurrentItemName = name;
        static_cast<CPhotoCrol&>(c).FilePath = path;
    };
    SendPaneChange(view, area, caption ? 2795 : 2735, named);
    WriteCostFile(path, phototest::Rtf(text));
    SendPaneChange(view, area, caption ? 2797 : 2737, named);
    SendPaneChange(view, area, caption ? 2799 : 2739, named);
}

QString WriteGif(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

// A progress window whose Cancel is pressed as soon as it shows; it counts its
// showings and notes when it went.
struct CancellingProgress : OpenProgress {
    int begun = 0;
    int ended = 0;
    bool cancel = true;
    // Pressed once this holds, when it is given.
    std::function<bool()> cancelWhen;
    std::function<void()> onEnd;
    void Begin(const QString&) override { ++begun; }
    bool Report(int) override { return Going(); }
    bool Wait(int) override { return Going(); }
    bool Going() const { return !cancel && !(cancelWhen && cancelWhen()); }
    void End() override
    {
        ++ended;
        if (onEnd)
            onEnd();
    }
};

// The keys of the areas left out, in key order.
QString LeftOutKeys(const CKORVAView& view)
{
    QStringList keys;
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : view.AreaSlot(kind).Array)
            if (area->CostLeftOut)
                keys << area->Key;
    keys.sort();
    return keys.join(QLatin1Char(' '));
}

} // namespace

// Opens the file named by KORVA_COST_FILE with the budget KORVA_COST_BUDGET and
// prints whether it opened, how many areas it left out and what the project costs.
// Run only by the test below.
TEST(EditCostChild, OpenAndCount)
{
    const QString path = QString::fromLocal8Bit(qgetenv("KORVA_COST_FILE"));
    if (path.isEmpty())
        GTEST_SKIP() << "started by EditCost.EveryWayOfEditingSavesWhatOpensWholeElsewhere only";
    ProjectModel::ProjectBudgetBytes = qgetenv("KORVA_COST_BUDGET").toLongLong();
    CPhotoCrol::SetLoadWait([](int) {});
    ViewRig rig(2048, 1024, false);
    // The border pictures of the folder the project was made in.
    rig.view->SetProgramFolder(QString::fromLocal8Bit(qgetenv("KORVA_COST_FOLDER")));
    const bool opened = rig.view->OpenProjectFrom(path);
    int leftOut = 0;
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : rig.view->AreaSlot(kind).Array)
            leftOut += area->CostLeftOut;
    std::printf("COST opened=%d leftout=%d cost=%lld\n", int(opened), leftOut,
                static_cast<long long>(rig.view->ProjectCost()));
    std::printf("LEFTOUT %s\n", qPrintable(LeftOutKeys(*rig.view)));
    std::fflush(stdout);
}

namespace {

// What the open prints of the file at `path` under `budget`: its COST and LEFTOUT
// lines, from a process of its own.
std::pair<std::string, std::string> OpenElsewhere(const QString& path, std::int64_t budget, const QString& folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_COST_FILE"), path);
    env.insert(QStringLiteral("KORVA_COST_BUDGET"), QString::number(budget));
    env.insert(QStringLiteral("KORVA_COST_FOLDER"), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=EditCostChild.OpenAndCount")});
    EXPECT_TRUE(child.waitForFinished(5 * 60 * 1000));
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    const auto line = [&](const char* head) {
        const qsizetype at = out.indexOf(head);
        EXPECT_GE(at, 0) << out.toStdString();
        return at < 0 ? std::string() : out.mid(at, out.indexOf('\n', at) - at).toStdString();
    };
    return {line("COST "), line("LEFTOUT ")};
}


} // namespace

// Edits of every kind, in every way the editor offers (its pane, the mouse, the add
// commands, a border, an animation's file), up to and past a budget: each refused
// edit says so and changes nothing; each save opens whole in a process of its own,
// counted as the editor counted it.
TEST(EditCost, EveryWayOfEditingSavesWhatOpensWholeElsewhere)
{
    const std::int64_t budget = std::int64_t(6) << 20;
    const test::ProjectBudgetScope scope(budget);
    ViewRig rig(2048, 1024);
    const QString framePicture = rig.dir.filePath(QStringLiteral("config/frame/custom_color/b.bmp"));
    QDir().mkpath(QFileInfo(framePicture).path());
    ASSERT_TRUE(WriteBitmapFile(framePicture, Bitmap(16, 2, 0x0000FF)));
    const QString smallGif = WriteGif(rig.dir, QStringLiteral("small.gif"), flashkit::Columns(30, 8, 8));

    struct Step {
        const char* what;
        bool refused;
        std::function<void()> run;
        // How many messages say so (any when negative).
        int messages = -1;
    };
    CControlWindow* text = nullptr;
    CControlWindow* dial = nullptr;
    CFlashCrol* flash = nullptr;
    CControlWindow* caption = nullptr;
    CControlWindow* photo = nullptr;
    const QString photoPicture = rig.dir.filePath(QStringLiteral("photo.bmp"));
    ASSERT_TRUE(WriteBitmapFile(photoPicture, Bitmap(16, 8, 0x0000FF)));
    const QString tableFile = ItemFilePath(QStringLiteral("表格1"), QStringLiteral(".tbe"));
    WriteCostFile(tableFile, phototest::TableFile());
    const auto photoSet = [&](int code, const QString& name, const QString& path) {
        SendPaneChange(*rig.view, *photo, code, [&](CControlWindow& c) {
            static_cast<CPhotoCrol&>(c).CurrentItemName = name;
            static_cast<CPhotoCrol&>(c).FilePath = path;
        });
    };
    const auto words = [](int n) {
        QStringList text;
        for (int i = 0; i < n; ++i)
            text << QStringLiteral("word%1 WWW").arg(i);
        return text;
    };
    const auto add = [&](int kind) {
        CControlWindow* area = rig.view->AddAreaOfKind(kind);
        EXPECT_NE(area, nullptr) << kind;
        return area;
    };
    const std::vector<Step> steps = {
        {"add a static text, size it in its pane", false, [&] { PaneSize(*rig.view, *(text = add(KindStaticText)), 700, 700); }},
        {"add a dial, widen it in its pane, drag its height", false, [&] {
             dial = add(KindDial);
             PaneSize(*rig.view, *dial, 640, dial->Height);
             DragHeight(rig, *dial, 400);
         }},
        {"drag the dial past the budget", true, [&] { DragHeight(rig, *dial, 1000); }},
        {"add an animation, choose its file", false, [&] {
             flash = static_cast<CFlashCrol*>(add(KindFlash));
             SendPaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = smallGif; });
         }},
        {"size the animation past the budget in its pane", true, [&] { PaneSize(*rig.view, *flash, 2048, 1024); }},
        {"widen the animation in its pane, drag its height", false, [&] {
             PaneSize(*rig.view, *flash, 256, flash->Height);
             DragHeight(rig, *flash, 100);
         }},
        {"drag the animation past the budget", true, [&] { DragHeight(rig, *flash, 1000); }},
        {"a border on the static text", false, [&] {
             FRAMENOTICE notice;
             notice.Picture = QStringLiteral("b");
             notice.OwnerKey = text->Key;
             notice.Level = 1;
             notice.OwnerName = text->Name;
             notice.ProgramKey = text->ProgramKey;
             rig.view->OnFrameNotice(notice);
             SendPaneChange(*rig.view, *text, AreaKindOf(KindStaticText)->paneBorderCode, [&](CControlWindow& c) {
                 c.BorderOn = true;
                 c.BorderPicturePath = framePicture;
                 c.BorderPictureName = QStringLiteral("b");
                 c.BorderColourClass = QStringLiteral("custom_color");
             });
         }},
        {"add a caption, a text past the budget", true, [&] {
             caption = add(KindCaption);
             PaneSize(*rig.view, *caption, 1024, 256);
             SendPaneChange(*rig.view, *caption, 2225, [](CControlWindow& c) {
                 dynamic_cast<TextLook&>(c).Text = QString(3000, QLatin1Char('W'));
             });
         }},
        {"add a multi-line text, many lines", false, [&] {
             CControlWindow* moving = add(KindMoving);
             PaneSize(*rig.view, *moving, 256, 64);
             SendPaneChange(*rig.view, *moving, 3225, [](CControlWindow& c) {
                 dynamic_cast<TextLook&>(c).Text = QStringLiteral("line\r\n").repeated(20);
             });
         }},
        {"a picture-text area; a caption through the rich-text editor", false, [&] {
             photo = add(KindPhoto);
             PaneSize(*rig.view, *photo, 128, 64);
             RichTextEditorSequence(*rig.view, *photo, true, QStringLiteral("字幕1"), words(4));
         }},
        {"a text item through its editor", false, [&] {
             RichTextEditorSequence(*rig.view, *photo, false, QStringLiteral("文本1"), words(6));
         }},
        {"a picture item", false, [&] { photoSet(2755, QStringLiteral("图像1"), photoPicture); }},
        {"a table item", false, [&] { photoSet(2775, QStringLiteral("表格1"), tableFile); }},
        {"each render setting set to its own value", false, [&] {
             const auto* area = static_cast<CPhotoCrol*>(photo);
             for (const char* name : {"字幕1", "文本1"}) {
                 SendPaneChange(*rig.view, *photo, 2814, [&](CControlWindow& c) {
                     static_cast<CPhotoCrol&>(c).CurrentItemName = QString::fromUtf8(name);
                 });
                 for (int code : {2743, 2744, 2822})
                     SendPaneChange(*rig.view, *photo, code, [&](CControlWindow& c) {
                         auto& copy = static_cast<CPhotoCrol&>(c);
                         copy.BackColor = area->BackColor;
                         copy.VAlign = area->VAlign;
                         copy.CharSpacing = area->CharSpacing;
                     });
             }
         }},
        {"a caption past the budget through the editor: one message", true, [&] {
             RichTextEditorSequence(*rig.view, *photo, true, QStringLiteral("字幕2"), words(4000));
         }, 1},
        {"the picture-text area past the budget in its pane", true, [&] { PaneSize(*rig.view, *photo, 2048, 1024); }},
        {"a picture item in the area made larger", false, [&] {
             PaneSize(*rig.view, *photo, 160, 80);
             photoSet(2755, QStringLiteral("图像2"), photoPicture);
         }},
        {"add dates until the budget refuses one", true, [&] {
             for (int i = 0; i < 8; ++i) {
                 CControlWindow* date = rig.view->AddAreaOfKind(KindDate);
                 if (!date)
                     break;
                 PaneSize(*rig.view, *date, 512, 512);
             }
         }},
        {"the static text smaller, though the project may be full", false, [&] { PaneSize(*rig.view, *text, 64, 32); }},
    };
    std::vector<std::pair<QString, std::int64_t>> saves;
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const std::size_t said = rig.dialogs.shown.size();
        step.run();
        int tooLarge = 0;
        for (std::size_t i = said; i < rig.dialogs.shown.size(); ++i)
            tooLarge += rig.dialogs.shown[i].text.contains(ProjectTooLargeMessage(QString()).section(QLatin1Char(' '), 1));
        EXPECT_EQ(tooLarge > 0, step.refused);
        if (step.messages >= 0) {
            EXPECT_EQ(tooLarge, step.messages);
        }
        const std::int64_t cost = rig.view->ProjectCost();
        EXPECT_LE(cost, budget);
        const QString path = rig.dir.filePath(QStringLiteral("step%1.ZQ").arg(n++));
        ASSERT_TRUE(rig.view->SaveProjectTo(path));
        saves.emplace_back(path, cost);
    }
    for (const auto& [path, cost] : saves) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(OpenElsewhere(path, budget, rig.dir.path()).first,
                  "COST opened=1 leftout=0 cost=" + std::to_string(cost));
    }
}

// A project past the budget, as a larger budget let it be made: every edit that does
// not raise its cost is taken without a word, an animation's frames made within what
// its record was counted for; an area the next open would leave out is left out once
// edited; an edit that raises the cost of a counted area past what is left is refused.
TEST(EditCost, AnEditThatDoesNotRaiseTheCostIsTakenPastTheBudget)
{
    ViewRig rig(2048, 1024);
    const QString gif = WriteGif(rig.dir, QStringLiteral("g.gif"), flashkit::Columns(16, 64, 32));
    CControlWindow* text = rig.view->AddAreaOfKind(KindStaticText);
    ASSERT_NE(text, nullptr);
    PaneSize(*rig.view, *text, 1024, 512);
    auto* flash = static_cast<CFlashCrol*>(rig.view->AddAreaOfKind(KindFlash));
    ASSERT_NE(flash, nullptr);
    PaneSize(*rig.view, *flash, 256, 128);
    SendPaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
    ASSERT_EQ(flash->FrameCount(), 16);
    // Less than the static text alone holds.
    const test::ProjectBudgetScope budget(rig.view->ProjectCost() / 4);
    ASSERT_GT(CostOf(ProjectModel::AreaCostOf(*text)), ProjectModel::ProjectBudgetBytes);

    struct Edit {
        const char* what;
        bool taken;
        std::function<void()> run;
        std::function<bool()> shows; // the edit is seen in the area
    };
    const auto name = [&](CControlWindow& area, const QString& to) {
        SendPaneChange(*rig.view, area, AreaKindOf(ProjectModel::KindOfKey(area.Key))->paneNameCode,
                       [&](CControlWindow& c) { c.Name = to; });
    };
    const std::vector<Edit> edits = {
        {"the static text renamed", true, [&] { name(*text, QStringLiteral("renamed")); },
         [&] { return text->Name == QStringLiteral("renamed"); }},
        {"the static text moved", true,
         [&] {
             SendPaneChange(*rig.view, *text, AreaKindOf(KindStaticText)->paneNameCode + 1,
                            [](CControlWindow& c) { c.ProgramPos.setX(8); });
         },
         [&] { return text->ProgramPos.x() == 8; }},
        {"the static text narrower, still past the budget", true, [&] { PaneSize(*rig.view, *text, 768, 512); },
         [&] { return text->Width == 768; }},
        {"the animation renamed", true, [&] { name(*flash, QStringLiteral("moving")); },
         [&] { return flash->Name == QStringLiteral("moving") && flash->FrameCount() == 16; }},
        {"the animation smaller: its frames made again", true, [&] { PaneSize(*rig.view, *flash, 128, 64); },
         [&] { return flash->Width == 128 && flash->Height == 64 && flash->FrameCount() == 16; }},
        {"the animation wider than what is left", false, [&] { PaneSize(*rig.view, *flash, 2048, 64); },
         [&] { return flash->Width == 2048; }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::size_t said = rig.dialogs.shown.size();
        const std::int64_t before = rig.view->ProjectCost();
        edit.run();
        EXPECT_EQ(edit.shows(), edit.taken);
        EXPECT_EQ(rig.dialogs.shown.size(), said + (edit.taken ? 0 : 1));
        EXPECT_LE(rig.view->ProjectCost(), before);
    }
    // The static text alone passes the budget: the next open leaves it out, and so
    // does the editor once it is edited.
    EXPECT_TRUE(text->CostLeftOut);
    EXPECT_FALSE(flash->CostLeftOut);
}

// A project past the budget, as a larger budget let it be made, whose first area in
// file order fits alone: every edit of that area that does not raise the project's
// cost is taken without a word, an animation's frames made within what its record was
// counted for; an edit that raises it past the budget is refused.
TEST(EditCost, AnEditOfTheFirstAreaThatFitsAloneIsTakenPastTheBudget)
{
    ViewRig rig(2048, 1024);
    const QString gif = WriteGif(rig.dir, QStringLiteral("g.gif"), flashkit::Columns(16, 64, 32));
    auto* flash = static_cast<CFlashCrol*>(rig.view->AddAreaOfKind(KindFlash));
    ASSERT_NE(flash, nullptr);
    PaneSize(*rig.view, *flash, 256, 128);
    SendPaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
    ASSERT_EQ(flash->FrameCount(), 16);
    // Written after the animation.
    CControlWindow* date = rig.view->AddAreaOfKind(KindDate);
    ASSERT_NE(date, nullptr);
    PaneSize(*rig.view, *date, 1024, 512);
    const std::int64_t animation = CostOf(ProjectModel::AreaCostOf(*flash));
    const std::int64_t dateCost = CostOf(ProjectModel::AreaCostOf(*date));
    // The animation fits alone, with less left beside the date than its frames take.
    ASSERT_GT(dateCost / 2, animation);
    const test::ProjectBudgetScope budget(animation + dateCost / 2);

    struct Edit {
        const char* what;
        bool taken;
        std::function<void()> run;
        std::function<bool()> shows; // the edit is seen in the area
    };
    const std::vector<Edit> edits = {
        {"narrower, its frames made again", true,
         [&] {
             SendPaneChange(*rig.view, *flash, AreaKindOf(KindFlash)->paneNameCode + 3,
                            [](CControlWindow& c) { c.Width = 128; });
         },
         [&] { return flash->Width == 128 && flash->FrameCount() == 16; }},
        {"renamed", true,
         [&] {
             SendPaneChange(*rig.view, *flash, AreaKindOf(KindFlash)->paneNameCode,
                            [](CControlWindow& c) { c.Name = QStringLiteral("renamed"); });
         },
         [&] { return flash->Name == QStringLiteral("renamed") && flash->FrameCount() == 16; }},
        {"moved", true,
         [&] {
             SendPaneChange(*rig.view, *flash, AreaKindOf(KindFlash)->paneNameCode + 1,
                            [](CControlWindow& c) { c.ProgramPos.setX(8); });
         },
         [&] { return flash->ProgramPos.x() == 8; }},
        {"wider, past the budget alone", false,
         [&] {
             SendPaneChange(*rig.view, *flash, AreaKindOf(KindFlash)->paneNameCode + 3,
                            [](CControlWindow& c) { c.Width = 2048; });
         },
         [&] { return flash->Width == 2048; }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        const std::size_t said = rig.dialogs.shown.size();
        const std::int64_t before = rig.view->ProjectCost();
        edit.run();
        EXPECT_EQ(edit.shows(), edit.taken);
        EXPECT_EQ(rig.dialogs.shown.size(), said + (edit.taken ? 0 : 1));
        EXPECT_LE(rig.view->ProjectCost(), before);
        EXPECT_FALSE(flash->CostLeftOut);
    }
}

// Two areas show one GIF at one size and hold its frames once. When the open must
// leave the first out, the second counts the frames it would hold: nothing comes
// for free because another area of the same file came first.
TEST(EditCost, FramesSharedWithAnAreaLeftOutCountForTheOneTaken)
{
    ViewRig maker(1024, 512);
    const QString gif = WriteGif(maker.dir, QStringLiteral("g.gif"), flashkit::Columns(20, 64, 32));
    for (int i = 0; i < 2; ++i) {
        auto* flash = static_cast<CFlashCrol*>(maker.view->AddAreaOfKind(KindFlash));
        ASSERT_NE(flash, nullptr);
        PaneSize(*maker.view, *flash, 512, 256);
        SendPaneChange(*maker.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
    }
    const std::int64_t both = maker.view->ProjectCost();
    CostParts one = ProjectModel::AreaCostOf(*maker.view->AreaSlot(KindFlash).At(0));
    const std::int64_t alone = CostOf(one);
    // The frames once, the file's bytes twice.
    EXPECT_EQ(both, alone + QFileInfo(gif).size());
    const QString path = maker.dir.filePath(QStringLiteral("two.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));

    // Too little for either: both are left out, and the project holds nothing.
    {
        const test::ProjectBudgetScope budget(alone - 1);
        ViewRig open(1024, 512, false);
        ASSERT_TRUE(open.view->OpenProjectFrom(path));
        for (const auto& area : open.view->AreaSlot(KindFlash).Array)
            EXPECT_TRUE(area->CostLeftOut);
        EXPECT_EQ(open.view->ProjectCost(), 0);
    }
    // Enough for one: the first is taken with its frames, the second beside it for
    // its bytes alone.
    {
        const test::ProjectBudgetScope budget(both);
        ViewRig open(1024, 512, false);
        ASSERT_TRUE(open.view->OpenProjectFrom(path));
        for (const auto& area : open.view->AreaSlot(KindFlash).Array)
            EXPECT_FALSE(area->CostLeftOut);
        EXPECT_EQ(open.view->ProjectCost(), both);
    }
}

// An area the open left out is marked in the tree, shows its outline and name, is
// selected without a word, takes every edit while it does not fit, and comes back
// once one makes it fit.
TEST(EditCost, ALeftOutAreaIsSelectedQuietlyAndMadeSmallerAsAnOperatorWould)
{
    ViewRig maker(2048, 2048);
    for (int i = 0; i < 4; ++i) {
        CControlWindow* area = maker.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(area, nullptr);
        // As an earlier build let it be made: set, not edited.
        area->Width = 1024;
        area->Height = 1024;
    }
    const QString path = maker.dir.filePath(QStringLiteral("big.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
    // Two of the four fit.
    const test::ProjectBudgetScope budget(2 * PictureBytes(1024, 1024) + PictureBytes(64, 64));
    ViewRig open(2048, 2048, false);
    ASSERT_TRUE(open.view->OpenProjectFrom(path));
    CControlWindow& left = *open.view->AreaSlot(KindStaticText).At(3);
    ASSERT_TRUE(left.CostLeftOut);
    const TreeFrame::Node* node = open.frame.NodeOf(left.Key);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->text.startsWith(UiTexts().Format(1360, {left.Name}))) << node->text.toStdString();

    // Selected in the tree, and its pane echoing what it shows: not a word, no change.
    const std::size_t said = open.dialogs.shown.size();
    open.view->Modified = false;
    TREEITEM record;
    record.Level = QStringLiteral("three");
    record.Key = left.Key;
    record.ProgramText = left.ProgramKey;
    record.Area = &left;
    open.view->OnSelectItem(0, record);
    SendPaneChange(*open.view, left, AreaKindOf(KindStaticText)->paneNameCode + 1,
                   [&](CControlWindow& c) { c.ProgramPos = left.ProgramPos; });
    EXPECT_EQ(open.dialogs.shown.size(), said);
    EXPECT_FALSE(open.view->Modified);
    EXPECT_TRUE(left.CostLeftOut);
    // The canvas shows its outline, and nothing of a drawing.
    const Bitmap& surface = open.view->CanvasSurface();
    EXPECT_EQ(surface.GetPixel(left.ScreenPos.x() + left.Width / 2, left.ScreenPos.y()), 0x808080u);

    // Narrower first: taken, still left out; then lower: it fits and is drawn.
    PaneSize(*open.view, left, 64, 1024);
    EXPECT_EQ(left.Width, 64);
    EXPECT_TRUE(left.CostLeftOut);
    PaneSize(*open.view, left, 64, 32);
    EXPECT_EQ(QSize(left.Width, left.Height), QSize(64, 32));
    EXPECT_FALSE(left.CostLeftOut);
    EXPECT_EQ(open.dialogs.shown.size(), said);
    EXPECT_FALSE(open.frame.NodeOf(left.Key)->text.contains(UiTexts().Format(1360, {left.Name})));
    EXPECT_LE(open.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
}

// The areas left out after any edit are those the next open of the saved project
// leaves out: room that a delete or a smaller area frees goes to the areas left out,
// in file order, before a later area can take it, and an edit that would take it is
// refused. Every step's save opens in a process of its own with the same areas left
// out.
TEST(EditCost, TheEditorLeavesOutWhatTheNextOpenLeavesOut)
{
    constexpr std::int64_t unit = PictureBytes(256, 256);
    struct Made {
        int program;
        int width;
        int height;
    };
    enum Action { Delete, Size, DeleteProgram, BorderOff, BorderOn };
    struct Step {
        const char* what;
        Action action;
        const char* key;
        int width = 0;
        int height = 0;
        bool refused = false;
    };
    struct Case {
        const char* what;
        bool border; // the first program's border on
        std::vector<Made> areas; // static texts, keyed in this order
        std::int64_t units;      // the budget beside the border
        std::vector<std::pair<Step, const char*>> steps; // each with what is left out after it
    };
    const std::vector<Case> cases = {
        {"a delete brings back the area left out before a later one, which then may not grow into its room",
         false,
         {{0, 512, 256}, {0, 512, 256}, {0, 768, 256}, {0, 256, 256}},
         6,
         {{{"delete the second", Delete, "StaticText,1"}, ""},
          {{"the last wider", Size, "StaticText,3", 512, 256, true}, ""},
          {{"the third narrower", Size, "StaticText,2", 256, 256}, ""},
          {{"the last wider again", Size, "StaticText,3", 512, 256}, ""}}},
        {"a smaller area brings back the area left out after it, before a later one",
         false,
         {{0, 768, 256}, {0, 1024, 256}, {0, 512, 256}},
         6,
         {{{"the first narrower", Size, "StaticText,0", 512, 256}, "StaticText,2"},
          {{"the last, left out, wider", Size, "StaticText,2", 768, 256}, "StaticText,2"},
          {{"the second narrower", Size, "StaticText,1", 256, 256}, ""}}},
        {"a program deleted gives its room to the areas of the next",
         false,
         {{0, 1024, 256}, {1, 1024, 256}, {1, 512, 256}},
         6,
         {{{"delete the first program", DeleteProgram, "LED,0"}, ""}}},
        {"a program's border switched off gives its room to the area left out, and may not take it back",
         true,
         {{0, 1024, 256}, {0, 512, 256}},
         4,
         {{{"the border off", BorderOff, "LED,0"}, ""},
          {{"the border on again", BorderOn, "LED,0", 0, 0, true}, ""},
          {{"the first narrower", Size, "StaticText,0", 256, 256}, ""},
          {{"the border on", BorderOn, "LED,0"}, ""}}},
    };
    const QString pictureFile = QStringLiteral("config/frame/custom_color/big.bmp");
    // The program's border as its pane switches it: the border, then its item.
    const auto switchBorder = [&](CKORVAView& view, const QTemporaryDir& dir, const QString& key, bool on) {
        CLEDView* program = view.FindProgram(key);
        ASSERT_NE(program, nullptr);
        CLEDView copy = *program;
        copy.BorderOn = on;
        copy.BorderPicturePath = dir.filePath(pictureFile);
        copy.BorderPictureName = QStringLiteral("big");
        copy.BorderColourClass = QStringLiteral("custom_color");
        view.OnProgramPaneChange(3133, copy);
        FRAMENOTICE notice;
        notice.Picture = on ? QStringLiteral("big") : NoBorderPicture();
        notice.OwnerKey = key;
        notice.Level = 0;
        notice.OwnerName = program->Name;
        notice.ProgramKey = key;
        view.OnFrameNotice(notice);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig maker(2048, 1024);
        ViewRig rig(2048, 1024, false);
        for (const QTemporaryDir* dir : {&maker.dir, &rig.dir}) {
            QDir().mkpath(QFileInfo(dir->filePath(pictureFile)).path());
            ASSERT_TRUE(WriteBitmapFile(dir->filePath(pictureFile), Bitmap(1024, 64, 0x0000FF)));
        }
        std::int64_t border = 0;
        if (c.border) {
            switchBorder(*maker.view, maker.dir, maker.Program(0).Key, true);
            ASSERT_TRUE(maker.Program(0).BorderOn);
            border = maker.view->ProjectCost();
            // Room enough for the areas the case gives it.
            ASSERT_GE(border, 2 * unit);
        }
        for (const Made& made : c.areas) {
            if (made.program >= maker.view->ProgramArray.Size())
                maker.view->OnAddProgram();
            CControlWindow* area = maker.view->AddAreaOfKind(KindStaticText);
            ASSERT_NE(area, nullptr);
            ASSERT_EQ(area->ProgramKey, QStringLiteral("LED,%1").arg(made.program));
            area->Width = made.width;
            area->Height = made.height;
        }
        const QString start = maker.dir.filePath(QStringLiteral("start.ZQ"));
        ASSERT_TRUE(maker.view->SaveProjectTo(start));

        const std::int64_t budget = c.units * unit + border + 1000;
        const test::ProjectBudgetScope scope(budget);
        ASSERT_TRUE(rig.view->OpenProjectFrom(start));
        ASSERT_FALSE(LeftOutKeys(*rig.view).isEmpty());
        std::vector<std::pair<QString, std::string>> saves;
        for (const auto& [step, leftOut] : c.steps) {
            SCOPED_TRACE(step.what);
            const std::size_t said = rig.dialogs.shown.size();
            const QString key = QString::fromLatin1(step.key);
            if (step.action == Size) {
                CControlWindow* area = rig.view->FindArea(key);
                ASSERT_NE(area, nullptr);
                const QSize before(area->Width, area->Height);
                PaneSize(*rig.view, *area, step.width, step.height);
                EXPECT_EQ(QSize(area->Width, area->Height), step.refused ? before : QSize(step.width, step.height));
            } else if (step.action == BorderOff || step.action == BorderOn) {
                const bool on = step.action == BorderOn;
                switchBorder(*rig.view, rig.dir, key, on);
                EXPECT_EQ(rig.view->FindProgram(key)->BorderOn, on && !step.refused);
            } else {
                rig.frame.selectedKey = key;
                rig.view->OnDelete();
                EXPECT_EQ(step.action == Delete ? rig.view->FindArea(key) != nullptr
                                                : rig.view->FindProgram(key) != nullptr,
                          false);
            }
            EXPECT_EQ(rig.dialogs.shown.size() - said, step.refused ? 1u : 0u);
            EXPECT_EQ(LeftOutKeys(*rig.view).toStdString(), leftOut);
            EXPECT_LE(rig.view->ProjectCost(), budget);
            const QString path = rig.dir.filePath(QStringLiteral("step%1.ZQ").arg(saves.size()));
            ASSERT_TRUE(rig.view->SaveProjectTo(path));
            saves.emplace_back(path, ("LEFTOUT " + LeftOutKeys(*rig.view)).trimmed().toStdString());
        }
        for (const auto& [path, leftOut] : saves) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_EQ(QString::fromStdString(OpenElsewhere(path, budget, rig.dir.path()).second).trimmed().toStdString(),
                      leftOut);
        }
    }
}

// A file whose keys run ahead of their kind's running number: the next area gets a
// key of its own and is counted as itself, never as the area whose key it would
// repeat. A key that names another kind, or leaves no number for the next, is
// damage.
TEST(EditCost, AKeyReadRaisesItsKindsRunningNumber)
{
    ViewRig maker(2048, 1024);
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(maker.view->AddAreaOfKind(KindStaticText), nullptr);
    // The first deleted: the keys 1 and 2 stay.
    maker.frame.selectedKey = QStringLiteral("StaticText,0");
    maker.view->OnDelete();
    auto& slot = maker.view->AreaSlot(KindStaticText);
    ASSERT_EQ(slot.Size(), 2);
    ASSERT_EQ(slot.At(1)->Key, QStringLiteral("StaticText,2"));
    slot.At(1)->Width = 512;
    slot.At(1)->Height = 512;
    const std::int64_t small = CostOf(ProjectModel::AreaCostOf(*slot.At(0)));
    const std::int64_t big = PictureBytes(512, 512);
    // A running number behind the keys, as a file may hold it.
    slot.RunningNumber = 1;
    const QString ahead = maker.dir.filePath(QStringLiteral("ahead.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(ahead));

    for (const bool room : {false, true}) {
        SCOPED_TRACE(room ? "room for the new area" : "no room for it");
        // The new area is the size of the first.
        const test::ProjectBudgetScope scope(big + 2 * small - (room ? 0 : 1));
        ViewRig rig(2048, 1024, false);
        ASSERT_TRUE(rig.view->OpenProjectFrom(ahead));
        ASSERT_EQ(LeftOutKeys(*rig.view), QString());
        const std::size_t said = rig.dialogs.shown.size();
        CControlWindow* added = rig.view->AddAreaOfKind(KindStaticText);
        const auto& opened = rig.view->AreaSlot(KindStaticText);
        if (!room) {
            EXPECT_EQ(added, nullptr);
            EXPECT_EQ(rig.dialogs.shown.size() - said, 1u);
            EXPECT_EQ(opened.Size(), 2);
            continue;
        }
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->Key, QStringLiteral("StaticText,3"));
        EXPECT_EQ(opened.RunningNumber, 3);
        EXPECT_EQ(rig.view->ProjectCost(), big + 2 * small);
        EXPECT_EQ(rig.view->FindArea(QStringLiteral("StaticText,2"))->Width, 512);
    }

    // Keys that break the rule are damage; one without a number keeps its place.
    struct Bad {
        const char* key;
        bool opens;
    };
    for (const Bad& bad : {Bad{"Dial,7", false}, Bad{"StaticText,2147483647", false}, Bad{"", false},
                           Bad{"StaticText,x", true}}) {
        SCOPED_TRACE(bad.key);
        slot.At(0)->Key = QString::fromLatin1(bad.key);
        const QString path = maker.dir.filePath(QStringLiteral("bad.ZQ"));
        ASSERT_TRUE(maker.view->SaveProjectTo(path));
        ViewRig rig(2048, 1024, false);
        EXPECT_EQ(rig.view->OpenProjectFrom(path), bad.opens);
    }
}

// A cancel at any wait for an animation's frames leaves the area as it was, and
// nothing leaves the event loop: choosing a file, the end of a resize, the project
// brought back after a cancelled open.
TEST(EditCost, ACancelAtEveryWaitKeepsWhatWasThere)
{
    ViewRig rig(1024, 512);
    CancellingProgress progress;
    const test::BusyScope busy(&progress);
    progress.cancel = false;
    // Each decode cancelled waits at its start until the cancel has come.
    test::WorkGate gate([](const QString& what) { return what.contains(QStringLiteral(".gif")); });
    gate.Open();
    const QString first = WriteGif(rig.dir, QStringLiteral("first.gif"), flashkit::Columns(40, 512, 256));
    const QString second = WriteGif(rig.dir, QStringLiteral("second.gif"), flashkit::Columns(41, 512, 256));
    auto* flash = static_cast<CFlashCrol*>(rig.view->AddAreaOfKind(KindFlash));
    ASSERT_NE(flash, nullptr);
    SendPaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = first; });
    ASSERT_EQ(flash->FrameCount(), 40);
    const QByteArray bytes = flash->GifBytes();
    const auto frames = flash->Pictures();

    progress.cancel = true;
    gate.Close();
    // Choosing another file.
    SendPaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = second; });
    EXPECT_EQ(flash->FileName, first);
    EXPECT_EQ(flash->GifBytes(), bytes);
    EXPECT_EQ(flash->Pictures(), frames);
    EXPECT_EQ(flash->TotalFrames, 40);
    // Sizing it, in the pane and with the mouse.
    const QSize size(flash->Width, flash->Height);
    PaneSize(*rig.view, *flash, 512, 256);
    EXPECT_EQ(QSize(flash->Width, flash->Height), size);
    DragHeight(rig, *flash, 300);
    EXPECT_EQ(QSize(flash->Width, flash->Height), size);
    EXPECT_EQ(flash->Pictures(), frames);
    EXPECT_GE(progress.begun, 3);

    // An open cancelled while it decodes brings the project back; its animation takes
    // its frames again when drawn, the cancel's wait over.
    progress.cancel = false;
    gate.Open();
    const QString kept = rig.dir.filePath(QStringLiteral("kept.ZQ"));
    ASSERT_TRUE(rig.view->SaveProjectTo(kept));
    SendPaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = second; });
    const QString other = rig.dir.filePath(QStringLiteral("other.ZQ"));
    ASSERT_TRUE(rig.view->SaveProjectTo(other));
    ASSERT_TRUE(rig.view->OpenProjectFrom(kept));
    gate.Close();
    const int decodes = gate.Arrived();
    progress.cancelWhen = [&] { return gate.Waiting() > 0; };
    rig.view->SetOpenProgress(&progress);
    EXPECT_FALSE(rig.view->OpenProjectFrom(other));
    rig.view->SetOpenProgress(nullptr);
    EXPECT_EQ(gate.Arrived(), decodes + 1);
    progress.cancelWhen = {};
    gate.Open();
    auto* back = static_cast<CFlashCrol*>(rig.view->AreaSlot(KindFlash).At(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GifBytes(), bytes);
    rig.view->RepaintCanvasNow();
    EXPECT_EQ(back->FrameCount(), 40);
}

// A decode cut by its time bound shows fewer frames and says so; the record keeps
// the file's frames, and saving writes what was read, byte for byte.
TEST(EditCost, ATimeBoundChangesNoRecord)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("a.ZQ"));
    QByteArray before;
    struct Restore {
        int before = FlashDecodeLimitMs;
        ~Restore() { FlashDecodeLimitMs = before; }
    } restore;
    {
        // No bound a slow machine reaches while the file is made.
        FlashDecodeLimitMs = 1 << 30;
        // Made and let go: nobody holds the frames the open decodes.
        ViewRig rig(1024, 512);
        const QString gif = WriteGif(rig.dir, QStringLiteral("g.gif"), flashkit::Columns(12, 64, 32));
        auto* flash = static_cast<CFlashCrol*>(rig.view->AddAreaOfKind(KindFlash));
        ASSERT_NE(flash, nullptr);
        SendPaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
        ASSERT_EQ(flash->FrameCount(), 12);
        ASSERT_TRUE(rig.view->SaveProjectTo(path));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        before = saved.readAll();
    }

    // 0 cuts every decode at its first frame.
    FlashDecodeLimitMs = 0;
    ViewRig open(1024, 512, false);
    const bool opened = open.view->OpenProjectFrom(path);
    FlashDecodeLimitMs = restore.before;
    ASSERT_TRUE(opened);
    auto* cut = static_cast<CFlashCrol*>(open.view->AreaSlot(KindFlash).At(0));
    EXPECT_LT(cut->FrameCount(), 12);
    EXPECT_EQ(cut->TotalFrames, 12);
    EXPECT_EQ(cut->FramesToUse, 12);
    bool told = false;
    for (const auto& shown : open.dialogs.shown)
        told = told || shown.text.contains(UiTexts().Format(1361, {cut->Name}));
    EXPECT_TRUE(told);
    // Saved over the file it came from: the header names the file, so every byte is
    // as read.
    ASSERT_TRUE(open.view->SaveProjectTo(path));
    QFile resaved(path);
    ASSERT_TRUE(resaved.open(QIODevice::ReadOnly));
    EXPECT_EQ(resaved.readAll(), before);

    // A key in the name or the place does not try the decode again; a new size does.
    test::WorkGate decodes([](const QString& what) { return what.contains(QStringLiteral(".gif")); });
    decodes.Open();
    const int code = AreaKindOf(KindFlash)->paneNameCode;
    SendPaneChange(*open.view, *cut, code, [](CControlWindow& c) { c.Name = QStringLiteral("renamed"); });
    SendPaneChange(*open.view, *cut, code + 1, [](CControlWindow& c) { c.ProgramPos.rx() += 8; });
    EXPECT_EQ(cut->Name, QStringLiteral("renamed"));
    EXPECT_EQ(decodes.Arrived(), 0);
    SendPaneChange(*open.view, *cut, code + 3, [](CControlWindow& c) { c.Width += 8; });
    EXPECT_EQ(decodes.Arrived(), 1);
    EXPECT_EQ(cut->FrameCount(), 12);
}

// An open says its word once its window has gone: one message for what it found,
// however many areas found something.
TEST(EditCost, AnOpenSaysItsWordOnceItsWindowHasGone)
{
    ViewRig maker(2048, 1024);
    const QString gif = WriteGif(maker.dir, QStringLiteral("g.gif"), flashkit::Columns(8, 32, 16));
    for (int i = 0; i < 8; ++i) {
        auto* flash = static_cast<CFlashCrol*>(maker.view->AddAreaOfKind(KindFlash));
        ASSERT_NE(flash, nullptr);
        // Boxes of their own: no two share their frames.
        PaneSize(*maker.view, *flash, 256 + 8 * i, 128);
        SendPaneChange(*maker.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
    }
    const QString path = maker.dir.filePath(QStringLiteral("many.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
    const std::int64_t each = CostOf(ProjectModel::AreaCostOf(*maker.view->AreaSlot(KindFlash).At(0)));

    const test::ProjectBudgetScope budget(2 * each);
    ViewRig open(2048, 1024, false);
    CancellingProgress progress;
    progress.cancel = false;
    std::size_t shownAtEnd = 999;
    progress.onEnd = [&] { shownAtEnd = open.dialogs.shown.size(); };
    open.view->SetOpenProgress(&progress);
    ASSERT_TRUE(open.view->OpenProjectFrom(path));
    open.view->SetOpenProgress(nullptr);
    EXPECT_EQ(shownAtEnd, 0u);
    ASSERT_EQ(open.dialogs.shown.size(), 1u);
    const QString said = open.dialogs.shown[0].text;
    int leftOut = 0;
    for (const auto& area : open.view->AreaSlot(KindFlash).Array) {
        leftOut += area->CostLeftOut;
        if (area->CostLeftOut) {
            EXPECT_TRUE(said.contains(area->Name)) << said.toStdString();
        }
    }
    // The first fits, beside it none of the larger boxes.
    EXPECT_EQ(leftOut, 7);
    // Chinese names are listed with the enumeration comma.
    EXPECT_TRUE(said.contains(QStringLiteral("、"))) << said.toStdString();
}

// An animation left out of the open takes a new name without a word and stays left
// out, holding nothing and counting for nothing: the other areas are edited as the
// budget allows, and once it fits its frames come back.
TEST(EditCost, ALeftOutAnimationTakesEditsAndComesBackWithItsFrames)
{
    ViewRig maker(1024, 512);
    const QString gif = WriteGif(maker.dir, QStringLiteral("g.gif"), flashkit::Columns(16, 64, 32));
    CControlWindow* text = maker.view->AddAreaOfKind(KindStaticText);
    ASSERT_NE(text, nullptr);
    PaneSize(*maker.view, *text, 512, 256);
    auto* flash = static_cast<CFlashCrol*>(maker.view->AddAreaOfKind(KindFlash));
    ASSERT_NE(flash, nullptr);
    PaneSize(*maker.view, *flash, 256, 128);
    SendPaneChange(*maker.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
    const std::int64_t animation = CostOf(ProjectModel::AreaCostOf(*flash));
    const QString path = maker.dir.filePath(QStringLiteral("a.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
    // Nobody holds the frames: what the open's area makes of them is its own decode.
    flash->ReleasePages();
    ASSERT_EQ(SharedFlashHeld(flash->GifBytes(), flash->KeptSize()), nullptr);

    // The static text fits, the animation beside it does not.
    const test::ProjectBudgetScope budget(PictureBytes(512, 256) + animation / 2);
    ViewRig open(1024, 512, false);
    ASSERT_TRUE(open.view->OpenProjectFrom(path));
    auto* left = static_cast<CFlashCrol*>(open.view->AreaSlot(KindFlash).At(0));
    CControlWindow* kept = open.view->AreaSlot(KindStaticText).At(0);
    ASSERT_TRUE(left->CostLeftOut);
    ASSERT_FALSE(kept->CostLeftOut);
    const std::size_t said = open.dialogs.shown.size();
    // Every decode of the file passes the gate, which counts it.
    test::WorkGate decodes([](const QString& what) { return what.contains(QStringLiteral("g.gif")); });
    decodes.Open();
    SendPaneChange(*open.view, *left, AreaKindOf(KindFlash)->paneNameCode,
                   [](CControlWindow& c) { c.Name = QStringLiteral("renamed"); });
    EXPECT_EQ(left->Name, QStringLiteral("renamed"));
    EXPECT_TRUE(left->CostLeftOut);
    EXPECT_EQ(left->FrameCount(), 0);
    EXPECT_EQ(open.view->ProjectCost(), PictureBytes(512, 256));
    // Still past what is left: its frames are neither held nor made to be let go.
    EXPECT_EQ(decodes.Arrived(), 0);
    // The static text made smaller: taken, and the animation comes back in the
    // room it frees, frames and all, as the next open would count it.
    PaneSize(*open.view, *kept, 64, 32);
    EXPECT_EQ(QSize(kept->Width, kept->Height), QSize(64, 32));
    EXPECT_EQ(open.dialogs.shown.size(), said);
    EXPECT_FALSE(left->CostLeftOut);
    EXPECT_EQ(left->FrameCount(), 16);
    EXPECT_GT(decodes.Arrived(), 0);
    SendPaneChange(*open.view, *left, AreaKindOf(KindFlash)->paneNameCode,
                   [](CControlWindow& c) { c.Name = QStringLiteral("back"); });
    EXPECT_FALSE(left->CostLeftOut);
    EXPECT_EQ(left->FrameCount(), 16);
    EXPECT_LE(open.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
    EXPECT_EQ(open.dialogs.shown.size(), said);
}

// An area the settle after an edit leaves out holds nothing from then on, as at the
// next open: an animation's frames and its border's pictures, a caption's pages.
TEST(EditCost, AnAreaTheSettleLeavesOutHoldsNothing)
{
    ViewRig rig(2048, 1024);
    const QString picture = rig.dir.filePath(QStringLiteral("config/frame/custom_color/small.bmp"));
    QDir().mkpath(QFileInfo(picture).path());
    ASSERT_TRUE(WriteBitmapFile(picture, Bitmap(64, 8, 0x0000FF)));
    CControlWindow* text = rig.view->AddAreaOfKind(KindStaticText);
    ASSERT_NE(text, nullptr);
    PaneSize(*rig.view, *text, 512, 256);
    auto* flash = static_cast<CFlashCrol*>(rig.view->AddAreaOfKind(KindFlash));
    ASSERT_NE(flash, nullptr);
    PaneSize(*rig.view, *flash, 256, 128);
    const QString gif = WriteGif(rig.dir, QStringLiteral("g.gif"), flashkit::Columns(16, 64, 32));
    SendPaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
    // The border as the pane switches it: its item first, then the border.
    FRAMENOTICE notice;
    notice.Picture = QStringLiteral("small");
    notice.OwnerKey = flash->Key;
    notice.Level = 1;
    notice.OwnerName = flash->Name;
    notice.ProgramKey = flash->ProgramKey;
    rig.view->OnFrameNotice(notice);
    SendPaneChange(*rig.view, *flash, AreaKindOf(KindFlash)->paneBorderCode, [&](CControlWindow& c) {
        c.BorderOn = true;
        c.BorderPicturePath = picture;
        c.BorderPictureName = QStringLiteral("small");
        c.BorderColourClass = QStringLiteral("custom_color");
    });
    auto* caption = static_cast<CCaptionCrol*>(rig.view->AddAreaOfKind(KindCaption));
    ASSERT_NE(caption, nullptr);
    PaneSize(*rig.view, *caption, 512, 128);
    const auto drawnPages = [&] {
        int n = 0;
        for (const PINGDATA& page : *caption->Pages())
            n += page.PageBitmap != nullptr;
        return n;
    };
    ASSERT_EQ(flash->FrameCount(), 16);
    ASSERT_TRUE(flash->BorderOn);
    ASSERT_NE(flash->CurrentFrameSteps(), nullptr);
    ASSERT_GT(drawnPages(), 0);

    // As a larger budget let it be made: the static text, first in file order, fits,
    // neither the caption nor the animation beside it.
    const std::int64_t first = CostOf(ProjectModel::AreaCostOf(*text));
    const std::int64_t next =
        std::min(CostOf(ProjectModel::AreaCostOf(*flash)), CostOf(ProjectModel::AreaCostOf(*caption)));
    const test::ProjectBudgetScope budget(first + next - 1);
    const std::size_t said = rig.dialogs.shown.size();
    SendPaneChange(*rig.view, *text, AreaKindOf(KindStaticText)->paneNameCode,
                   [](CControlWindow& c) { c.Name = QStringLiteral("renamed"); });
    EXPECT_EQ(text->Name, QStringLiteral("renamed"));
    EXPECT_EQ(rig.dialogs.shown.size(), said);
    EXPECT_FALSE(text->CostLeftOut);
    EXPECT_TRUE(flash->CostLeftOut);
    EXPECT_TRUE(caption->CostLeftOut);
    EXPECT_EQ(flash->FrameCount(), 0);
    EXPECT_EQ(flash->CurrentFrameSteps(), nullptr);
    EXPECT_EQ(drawnPages(), 0);
    EXPECT_LE(rig.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
}

// The rich text an editor's change brings to a picture-text area is read by other
// work, the window answering: the budget's refusal then says so once and the area
// keeps its item; a Cancel while it is read leaves the area as it was, and the same
// change sent again is read and taken.
TEST(EditCost, ARichTextChangeIsReadByOtherWork)
{
    const test::ProjectBudgetScope scope(std::int64_t(6) << 20);
    ViewRig rig(2048, 1024);
    auto* photo = static_cast<CPhotoCrol*>(rig.view->AddAreaOfKind(KindPhoto));
    ASSERT_NE(photo, nullptr);
    PaneSize(*rig.view, *photo, 128, 64);
    const auto words = [](int n) {
        QStringList text;
        for (int i = 0; i < n; ++i)
            text << QStringLiteral("word%1 WWW").arg(i);
        return text;
    };
    const QString name = QStringLiteral("字幕1");
    const QString path = ItemFilePath(name, QStringLiteral(".rtf"));
    RichTextEditorSequence(*rig.view, *photo, true, name, words(2));
    ASSERT_EQ(photo->CaptionItems.size(), 1u);
    const AreaKind& kind = *AreaKindOf(KindPhoto);
    const auto record = [&] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        Archive ar(&buffer, Archive::Mode::Store);
        kind.serialize(*photo, ar, 0x7fffffff);
        ar.Close();
        return bytes;
    };
    const auto paragraphs = [&] { return photo->CaptionItems.front()->Reader.Doc.Paragraphs.size(); };
    const auto reread = [&] {
        SendPaneChange(*rig.view, *photo, 2797, [&](CControlWindow& c) {
            static_cast<CPhotoCrol&>(c).CurrentItemName = name;
            static_cast<CPhotoCrol&>(c).FilePath = path;
        });
    };

    struct Case {
        const char* what;
        int words;
        bool cancel;
        std::size_t messages;
    };
    const Case cases[] = {
        {"a text past the budget", 4000, false, 1},
        {"a text that fits, cancelled", 40, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteCostFile(path, phototest::Rtf(words(c.words)));
        const QByteArray before = record();
        const std::size_t heldParagraphs = paragraphs();
        rig.view->Modified = false;
        const std::size_t said = rig.dialogs.shown.size();

        CancellingProgress progress;
        progress.cancel = false;
        const test::BusyScope busy(&progress);
        test::WorkGate gate;
        bool heldAsItWas = true;
        progress.cancelWhen = [&] {
            if (gate.Waiting() == 0)
                return false;
            // Held while the text is read: the area is untouched.
            heldAsItWas = heldAsItWas && record() == before;
            if (!c.cancel)
                gate.Open();
            return c.cancel;
        };
        reread();

        EXPECT_EQ(gate.Arrived(), 1);
        EXPECT_TRUE(heldAsItWas);
        EXPECT_EQ(record(), before);
        EXPECT_EQ(paragraphs(), heldParagraphs);
        EXPECT_FALSE(rig.view->Modified);
        ASSERT_EQ(rig.dialogs.shown.size(), said + c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(rig.dialogs.shown.back().text, ProjectTooLargeMessage(photo->Name));
        }
        if (c.cancel) {
            // Sent again, the same text is read and taken.
            progress.cancelWhen = {};
            gate.Open();
            reread();
            EXPECT_GE(paragraphs(), std::size_t(c.words));
            EXPECT_TRUE(rig.view->Modified);
        }
    }
}

// A size that the work's Cancel drops or the budget refuses, typed into the pane or
// dragged with the mouse, leaves the project marked as it was: a saved project has
// nothing to save.
TEST(EditCost, ASizeCancelledOrRefusedLeavesTheProjectUnmodified)
{
    struct Case {
        const char* what;
        bool drag;
        bool cancel;
    };
    const Case cases[] = {
        {"typed, cancelled", false, true},
        {"typed, refused", false, false},
        {"dragged, cancelled", true, true},
        {"dragged, refused", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig rig(1024, 512);
        CControlWindow* area = rig.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(area, nullptr);
        PaneSize(*rig.view, *area, 256, 128);
        ASSERT_TRUE(rig.view->SaveProjectTo(rig.dir.filePath(QStringLiteral("saved.ZQ"))));
        ASSERT_FALSE(rig.view->Modified);
        CancellingProgress progress;
        const test::BusyScope busy(&progress);
        // The work of the new size waits at the gate until the Cancel has come.
        test::WorkGate gate;
        std::optional<test::ProjectBudgetScope> budget;
        if (c.cancel)
            progress.cancel = true;
        else
            budget.emplace(rig.view->CountAsOpened().Total);
        if (c.drag)
            DragHeight(rig, *area, 300);
        else
            SendPaneChange(*rig.view, *area, AreaKindOf(KindStaticText)->paneNameCode + 4,
                           [](CControlWindow& copy) { copy.Height = 300; });
        EXPECT_EQ(area->Height, 128);
        EXPECT_EQ(gate.Arrived(), c.cancel ? 1 : 0);
        EXPECT_FALSE(rig.view->Modified);
    }
}
