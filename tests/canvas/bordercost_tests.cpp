// Borders inside the project's budget: a program's border is judged as an area's
// edit is, an area's border is judged at the width its steps will give it, and the
// room a border frees goes to the areas left out as the next open gives it. A border
// switched on without a key left for its item stays off.
#include <cstdio>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "platform/archive.h"
#include "platform/bitmapfile.h"
#include "platform/costbudget.h"
#include "shell/records.h"
#include "support/budgetscope.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

// A border picture of the custom class in the rig's program folder; its stored path.
QString PutBorderPicture(const QTemporaryDir& dir, const QString& name, int width, int height)
{
    const QString path = dir.filePath(QStringLiteral("config/frame/custom_color/%1.bmp").arg(name));
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(WriteBitmapFile(path, Bitmap(width, height, 0x0000FF)));
    return path;
}

// The three pictures every rig of these tests holds.
struct BorderPictures {
    QString big;   // 1024 x 64: 1 MB at its full thickness
    QString thick; // 16 x 64
    QString thin;  // 16 x 2
    QString line;  // 1024 x 2
    explicit BorderPictures(const QTemporaryDir& dir)
        : big(PutBorderPicture(dir, QStringLiteral("big"), 1024, 64)),
          thick(PutBorderPicture(dir, QStringLiteral("thick"), 16, 64)),
          thin(PutBorderPicture(dir, QStringLiteral("thin"), 16, 2)),
          line(PutBorderPicture(dir, QStringLiteral("line"), 1024, 2))
    {
    }
};

void SetBorderPicture(CControlWindow& c, const QString& path)
{
    c.BorderPicturePath = path;
    c.BorderPictureName = QFileInfo(path).baseName();
    c.BorderColourClass = QStringLiteral("custom_color");
}

void SetBorderPicture(CLEDView& c, const QString& path)
{
    c.BorderPicturePath = path;
    c.BorderPictureName = QFileInfo(path).baseName();
    c.BorderColourClass = QStringLiteral("custom_color");
}

// A pane change as the kind's pane sends it: the area's own record with the change.
void SendBorderPaneChange(CKORVAView& view, CControlWindow& area, int code,
                          const std::function<void(CControlWindow&)>& set)
{
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area.Key));
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<CControlWindow> copy = kind->clone(area);
    ASSERT_NE(copy, nullptr);
    set(*copy);
    view.OnAreaPaneChange(kind->paneMessage, code, *copy);
}

int AreaBorderCode(const CControlWindow& area)
{
    return AreaKindOf(ProjectModel::KindOfKey(area.Key))->paneBorderCode;
}

// The width and height fields of the area's pane.
void SizeBorderedArea(CKORVAView& view, CControlWindow& area, int width, int height)
{
    const int code = AreaKindOf(ProjectModel::KindOfKey(area.Key))->paneNameCode;
    SendBorderPaneChange(view, area, code + 3, [&](CControlWindow& c) { c.Width = width; });
    SendBorderPaneChange(view, area, code + 4, [&](CControlWindow& c) { c.Height = height; });
}

// As an area's pane switches its border: the notice first, then the code.
void SwitchAreaBorder(CKORVAView& view, CControlWindow& area, const QString& picture)
{
    const bool on = !picture.isEmpty();
    FRAMENOTICE notice;
    notice.Picture = on ? QFileInfo(picture).baseName() : NoBorderPicture();
    notice.OwnerKey = area.Key;
    notice.Level = 1;
    notice.OwnerName = area.Name;
    notice.ProgramKey = area.ProgramKey;
    view.OnFrameNotice(notice);
    SendBorderPaneChange(view, area, AreaBorderCode(area), [&](CControlWindow& c) {
        c.BorderOn = on;
        if (on)
            SetBorderPicture(c, picture);
    });
}

// A picture of the custom class chosen in the area's pane, the copy giving `width`.
void ChooseAreaBorderPicture(CKORVAView& view, CControlWindow& area, const QString& picture, int width)
{
    SendBorderPaneChange(view, area, AreaBorderCode(area) + 5, [&](CControlWindow& c) {
        SetBorderPicture(c, picture);
        c.BorderWidth = width;
    });
}

// A program pane's border code; a switch then sends its notice, as the pane does.
void SendProgramBorder(CKORVAView& view, CLEDView& program, int code, const std::function<void(CLEDView&)>& set)
{
    CLEDView copy = program;
    set(copy);
    view.OnProgramPaneChange(code, copy);
    if (code != 3133)
        return;
    FRAMENOTICE notice;
    notice.Picture = copy.BorderOn ? copy.BorderPictureName : NoBorderPicture();
    notice.OwnerKey = program.Key;
    notice.Level = 0;
    notice.OwnerName = program.Name;
    notice.ProgramKey = program.Key;
    view.OnFrameNotice(notice);
}

void SwitchProgramBorder(CKORVAView& view, CLEDView& program, const QString& picture)
{
    SendProgramBorder(view, program, 3133, [&](CLEDView& c) {
        c.BorderOn = !picture.isEmpty();
        if (c.BorderOn)
            SetBorderPicture(c, picture);
    });
}

// The project file's bytes, always written under one name.
QByteArray StoredProjectBytes(CKORVAView& view)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    view.StoreProject(ar, QStringLiteral("borders.ZQ"));
    ar.Close();
    return bytes;
}

int TooLargeMessages(const ScriptedDialogs& dialogs, std::size_t from)
{
    int n = 0;
    const QString words = ProjectTooLargeMessage(QString()).section(QLatin1Char(' '), 1);
    for (std::size_t i = from; i < dialogs.shown.size(); ++i)
        n += dialogs.shown[i].text.contains(words);
    return n;
}

QString LeftOutKeysOf(const CKORVAView& view)
{
    QStringList keys;
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : view.AreaSlot(kind->slot).Array)
            if (area->CostLeftOut)
                keys << area->Key;
    return keys.join(QLatin1Char(';'));
}

// What an open left out and counts, as the child prints it.
QString BorderChildLine(const CKORVAView& view)
{
    return QStringLiteral("BORDERS opened=1 leftout=[%1] names=[%2] cost=%3")
        .arg(LeftOutKeysOf(view), view.LeftOutNames().join(QLatin1Char(';')))
        .arg(view.ProjectCost());
}

// What an open of `path` in a process of its own leaves out, and what it counts.
QString OpenInOwnProcess(const QString& path, const QString& folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_BORDER_FILE"), path);
    env.insert(QStringLiteral("KORVA_BORDER_BUDGET"), QString::number(ProjectModel::ProjectBudgetBytes));
    env.insert(QStringLiteral("KORVA_BORDER_FOLDER"), folder);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=BorderCostChild.OpenAndCount")});
    if (!child.waitForFinished(5 * 60 * 1000))
        return QStringLiteral("the child did not end");
    const QByteArray out = child.readAllStandardOutput();
    const qsizetype at = out.indexOf("BORDERS ");
    if (child.exitCode() != 0 || at < 0)
        return QString::fromLocal8Bit(out);
    return QString::fromLocal8Bit(out.mid(at, out.indexOf('\n', at) - at));
}

} // namespace

// Opens KORVA_BORDER_FILE with the budget KORVA_BORDER_BUDGET and the border pictures
// of KORVA_BORDER_FOLDER; prints the keys it left out and what it counts. Run only by
// the test below.
TEST(BorderCostChild, OpenAndCount)
{
    const QString path = QString::fromLocal8Bit(qgetenv("KORVA_BORDER_FILE"));
    if (path.isEmpty())
        GTEST_SKIP() << "started by BorderCost.FreedRoomGoesToTheAreasLeftOutAsTheNextOpenGivesIt only";
    ProjectModel::ProjectBudgetBytes = qgetenv("KORVA_BORDER_BUDGET").toLongLong();
    ViewRig rig(1024, 512, false);
    rig.view->SetProgramFolder(QString::fromLocal8Bit(qgetenv("KORVA_BORDER_FOLDER")));
    if (!rig.view->OpenProjectFrom(path))
        std::printf("BORDERS opened=0\n");
    else
        std::printf("%s\n", qPrintable(BorderChildLine(*rig.view)));
    std::fflush(stdout);
}

// A 1 MB static text in the first program, an empty second one, the budget 1,000
// bytes above the cost: a border of 1 MB on the second program, or on the first
// past what the text leaves, is refused with one message, the project as it was.
TEST(BorderCost, AProgramBorderPastTheBudgetIsRefusedWithOneMessage)
{
    struct Case {
        const char* what;
        int code;
        bool second;     // the border is the empty second program's
        bool smallFirst; // the program holds a thin border before
    };
    const Case cases[] = {
        {"switched on, on the second program", 3133, true, false},
        {"a one-colour picture", 3134, true, true},
        {"a multi-colour picture", 3135, true, true},
        {"a custom picture", 3138, true, true},
        {"switched on, on the program of the text", 3133, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig rig(1024, 512);
        const BorderPictures pictures(rig.dir);
        CControlWindow* text = rig.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(text, nullptr);
        SizeBorderedArea(*rig.view, *text, 512, 512);
        ASSERT_EQ(rig.view->ProjectCost(), 1 << 20);
        CLEDView* program = &rig.Program(0);
        if (c.second) {
            rig.view->OnAddProgram();
            ASSERT_EQ(rig.view->ProgramArray.Size(), 2);
            program = &rig.Program(1);
        }
        if (c.smallFirst) {
            SwitchProgramBorder(*rig.view, *program, pictures.thin);
            ASSERT_TRUE(program->BorderOn);
        }
        const test::ProjectBudgetScope budget(rig.view->ProjectCost() + 1000);
        rig.view->Modified = false;
        const QByteArray before = StoredProjectBytes(*rig.view);
        const std::size_t said = rig.dialogs.shown.size();
        const auto steps = program->CurrentFrameSteps();
        rig.frame.Clear();

        if (c.code == 3133)
            SwitchProgramBorder(*rig.view, *program, pictures.big);
        else
            SendProgramBorder(*rig.view, *program, c.code, [&](CLEDView& p) {
                SetBorderPicture(p, pictures.big);
                p.BorderWidth = 64;
            });

        EXPECT_EQ(rig.dialogs.shown.size(), said + 1);
        EXPECT_EQ(TooLargeMessages(rig.dialogs, said), 1);
        EXPECT_TRUE(StoredProjectBytes(*rig.view) == before) << "the project changed";
        EXPECT_FALSE(rig.view->Modified);
        EXPECT_EQ(program->CurrentFrameSteps(), steps);
        EXPECT_LE(rig.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
        EXPECT_EQ(rig.view->BorderItemOf(program->Key) != nullptr, c.smallFirst);
        EXPECT_FALSE(text->CostLeftOut);
        // The pane is shown the program as it stayed.
        const auto selected = rig.frame.Of(UM_SELECTITEM);
        ASSERT_FALSE(selected.empty());
        EXPECT_EQ(selected.back().wParam, SELECT_PROGRAM);
        EXPECT_EQ(selected.back().lParam, toLParam(program));
    }
}

// The same project with the 1 MB border on the second program and the budget below
// what it counts (as a larger budget let it be made): what does not raise the cost
// is taken without a word; with the budget above it, a text that grows before that
// border is refused.
TEST(BorderCost, ABorderEditThatDoesNotRaiseTheCostIsTakenPastTheBudget)
{
    struct Case {
        const char* what;
        bool taken;
        std::function<void(CKORVAView&, CLEDView&, CControlWindow&, const BorderPictures&)> run;
        std::function<bool(const CLEDView&, const CControlWindow&)> shows;
    };
    const std::vector<Case> cases = {
        {"a colour", true,
         [](CKORVAView& v, CLEDView& p, CControlWindow&, const BorderPictures&) {
             SendProgramBorder(v, p, 3136, [](CLEDView& c) { c.BorderColour = 0x00FF00; });
         },
         [](const CLEDView& p, const CControlWindow&) { return p.BorderColour == 0x00FF00; }},
        {"an effect", true,
         [](CKORVAView& v, CLEDView& p, CControlWindow&, const BorderPictures&) {
             SendProgramBorder(v, p, 3139, [](CLEDView& c) { c.BorderEffect = 3; });
         },
         [](const CLEDView& p, const CControlWindow&) { return p.BorderEffect == 3; }},
        {"a thinner picture", true,
         [](CKORVAView& v, CLEDView& p, CControlWindow&, const BorderPictures& pictures) {
             SendProgramBorder(v, p, 3138, [&](CLEDView& c) {
                 SetBorderPicture(c, pictures.thin);
                 c.BorderWidth = 2;
             });
         },
         [](const CLEDView& p, const CControlWindow&) { return p.BorderWidth == 2; }},
        {"switched off", true,
         [](CKORVAView& v, CLEDView& p, CControlWindow&, const BorderPictures&) { SwitchProgramBorder(v, p, {}); },
         [](const CLEDView& p, const CControlWindow&) { return !p.BorderOn; }},
        {"the text before it grown", false,
         [](CKORVAView& v, CLEDView&, CControlWindow& text, const BorderPictures&) {
             SizeBorderedArea(v, text, text.Width, 520);
         },
         [](const CLEDView&, const CControlWindow& text) { return text.Height == 520; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig rig(1024, 512);
        const BorderPictures pictures(rig.dir);
        CControlWindow* text = rig.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(text, nullptr);
        SizeBorderedArea(*rig.view, *text, 512, 500);
        rig.view->OnAddProgram();
        CLEDView& program = rig.Program(1);
        // As a file may hold it, without its border item: no area follows the border.
        program.BorderOn = true;
        SetBorderPicture(program, pictures.big);
        program.BuildFrameBitmaps();
        const std::int64_t cost = rig.view->ProjectCost();
        const test::ProjectBudgetScope budget(c.taken ? cost - 1 : cost + 1000);
        rig.view->Modified = false;
        const std::size_t said = rig.dialogs.shown.size();

        c.run(*rig.view, program, *text, pictures);

        EXPECT_EQ(c.shows(program, *text), c.taken);
        EXPECT_EQ(rig.dialogs.shown.size(), said + (c.taken ? 0 : 1));
        EXPECT_EQ(rig.view->Modified, c.taken);
        EXPECT_LE(rig.view->ProjectCost(), c.taken ? cost : ProjectModel::ProjectBudgetBytes);
        EXPECT_FALSE(text->CostLeftOut);
    }
}

// An area whose border was thicker before is judged at the width its new border
// gives it, whatever the pane's copy says: with the budget one byte below what it
// will then count, the border is refused with one message and the area keeps its
// record and border. (A switch's border item, asked for first, comes and goes.)
TEST(BorderCost, AnAreaBorderIsJudgedAtTheWidthItWillHave)
{
    struct Case {
        const char* what;
        bool offBefore;
        std::function<void(CKORVAView&, CControlWindow&, const BorderPictures&)> run;
    };
    const std::vector<Case> cases = {
        {"switched on again after a thicker border", true,
         [](CKORVAView& v, CControlWindow& area, const BorderPictures& pictures) {
             SwitchAreaBorder(v, area, pictures.line);
         }},
        {"a thinner picture, the pane's copy giving the old width", false,
         [](CKORVAView& v, CControlWindow& area, const BorderPictures& pictures) {
             ChooseAreaBorderPicture(v, area, pictures.line, 64);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig rig(1024, 512);
        const BorderPictures pictures(rig.dir);
        CControlWindow* area = rig.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(area, nullptr);
        SizeBorderedArea(*rig.view, *area, 512, 512);
        SwitchAreaBorder(*rig.view, *area, pictures.thick);
        ASSERT_EQ(area->BorderWidth, 64);
        if (c.offBefore) {
            SwitchAreaBorder(*rig.view, *area, {});
            ASSERT_FALSE(area->BorderOn);
        }
        // What the area counts with the thin border: its page within 2 rows a side,
        // and a border that costs more than the 16 KB those rows give back.
        const std::int64_t thin = PictureBytes(508, 508) + 4 * PictureBytes(1024, 2);
        const test::ProjectBudgetScope budget(thin - 1);
        ASSERT_LE(rig.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
        const AreaKind& kind = *AreaKindOf(KindStaticText);
        const std::unique_ptr<CControlWindow> before = kind.clone(*area);
        const auto steps = area->CurrentFrameSteps();
        const std::size_t said = rig.dialogs.shown.size();

        c.run(*rig.view, *area, pictures);

        EXPECT_EQ(rig.dialogs.shown.size(), said + 1);
        EXPECT_EQ(TooLargeMessages(rig.dialogs, said), 1);
        EXPECT_LE(rig.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
        EXPECT_EQ(rig.view->CompareRecords(kind, *area, *before), CKORVAView::RecordChange::None)
            << "the area's record changed";
        EXPECT_EQ(area->CurrentFrameSteps(), steps);
        EXPECT_EQ(rig.view->BorderItemOf(area->Key) != nullptr, !c.offBefore);
    }
}

// Two static texts in file order, the second left out by the open; a border edit
// that frees room brings it back, as the next open of the saved project does.
TEST(BorderCost, FreedRoomGoesToTheAreasLeftOutAsTheNextOpenGivesIt)
{
    struct Case {
        const char* what;
        // The first text's size and what the project holds before the edit.
        QSize first;
        std::function<void(CKORVAView&, CControlWindow&, const BorderPictures&)> before;
        std::function<void(CKORVAView&, CControlWindow&, const BorderPictures&)> edit;
    };
    const auto programOf = [](CKORVAView& v) -> CLEDView& { return *v.ProgramArray.At(0); };
    const std::vector<Case> cases = {
        {"the area's border switched off", QSize(160, 160),
         [](CKORVAView& v, CControlWindow& a, const BorderPictures& p) { SwitchAreaBorder(v, a, p.big); },
         [](CKORVAView& v, CControlWindow& a, const BorderPictures&) { SwitchAreaBorder(v, a, {}); }},
        {"the area's border thinner", QSize(160, 160),
         [](CKORVAView& v, CControlWindow& a, const BorderPictures& p) { SwitchAreaBorder(v, a, p.big); },
         [](CKORVAView& v, CControlWindow& a, const BorderPictures& p) { ChooseAreaBorderPicture(v, a, p.thin, 2); }},
        {"the area's border switched on again, thicker than it was", QSize(512, 512),
         [](CKORVAView& v, CControlWindow& a, const BorderPictures& p) {
             SwitchAreaBorder(v, a, p.thin);
             SwitchAreaBorder(v, a, {});
         },
         [](CKORVAView& v, CControlWindow& a, const BorderPictures& p) { SwitchAreaBorder(v, a, p.thick); }},
        {"the program's border switched off", QSize(256, 256),
         [&](CKORVAView& v, CControlWindow&, const BorderPictures& p) { SwitchProgramBorder(v, programOf(v), p.big); },
         [&](CKORVAView& v, CControlWindow&, const BorderPictures&) { SwitchProgramBorder(v, programOf(v), {}); }},
        {"the program's border thinner", QSize(256, 256),
         [&](CKORVAView& v, CControlWindow&, const BorderPictures& p) { SwitchProgramBorder(v, programOf(v), p.big); },
         [&](CKORVAView& v, CControlWindow&, const BorderPictures& p) {
             SendProgramBorder(v, programOf(v), 3138, [&](CLEDView& c) {
                 SetBorderPicture(c, p.thin);
                 c.BorderWidth = 2;
             });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewRig maker(1024, 512);
        const BorderPictures made(maker.dir);
        CControlWindow* first = maker.view->AddAreaOfKind(KindStaticText);
        CControlWindow* second = maker.view->AddAreaOfKind(KindStaticText);
        ASSERT_TRUE(first && second);
        SizeBorderedArea(*maker.view, *first, c.first.width(), c.first.height());
        SizeBorderedArea(*maker.view, *second, 256, 256);
        c.before(*maker.view, *first, made);
        const QString path = maker.dir.filePath(QStringLiteral("before.ZQ"));
        ASSERT_TRUE(maker.view->SaveProjectTo(path));
        // The second text does not fit beside what comes before it; after the edit it does.
        const test::ProjectBudgetScope budget(maker.view->ProjectCost() - 1);
        const QString firstKey = first->Key;
        const QString secondKey = second->Key;

        ViewRig open(1024, 512, false);
        const BorderPictures pictures(open.dir);
        ASSERT_TRUE(open.view->OpenProjectFrom(path));
        CControlWindow* edited = open.view->FindArea(firstKey);
        CControlWindow* leftOut = open.view->FindArea(secondKey);
        ASSERT_TRUE(edited && leftOut);
        ASSERT_FALSE(edited->CostLeftOut);
        ASSERT_TRUE(leftOut->CostLeftOut);
        const std::size_t said = open.dialogs.shown.size();

        c.edit(*open.view, *edited, pictures);

        EXPECT_EQ(open.dialogs.shown.size(), said);
        EXPECT_FALSE(leftOut->CostLeftOut);
        EXPECT_LE(open.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
        const QString saved = open.dir.filePath(QStringLiteral("after.ZQ"));
        ASSERT_TRUE(open.view->SaveProjectTo(saved));
        EXPECT_EQ(OpenInOwnProcess(saved, open.dir.path()), BorderChildLine(*open.view));
    }
}

// Two programs with a thick border each: the first holds a 1 MB text, the second
// (as the case says) a small text after its border and its border's item. Saved,
// then opened with a budget that holds everything but the second border: the open
// leaves that border out and counts what follows it.
struct TwoBorderedPrograms {
    ViewRig maker{1024, 512};
    BorderPictures made{maker.dir};
    QString path = maker.dir.filePath(QStringLiteral("programs.ZQ"));
    QString firstText, secondText;
    QString firstBorderName, secondBorderName;
    std::int64_t withoutSecondBorder = 0; // the cost of all the rest
    std::int64_t secondBorder = 0;        // what the second border adds

    TwoBorderedPrograms(bool textAfterBorder, bool borderItem)
    {
        CControlWindow* first = maker.view->AddAreaOfKind(KindStaticText);
        EXPECT_NE(first, nullptr);
        SizeBorderedArea(*maker.view, *first, 512, 512);
        firstText = first->Name;
        SwitchProgramBorder(*maker.view, maker.Program(0), made.big);
        maker.view->OnAddProgram();
        CLEDView& second = maker.Program(1);
        maker.view->CurrentProgramKey = second.Key;
        if (textAfterBorder) {
            CControlWindow* text = maker.view->AddAreaOfKind(KindStaticText);
            EXPECT_NE(text, nullptr);
            EXPECT_EQ(text->ProgramKey, second.Key);
            SizeBorderedArea(*maker.view, *text, 64, 64);
            secondText = text->Name;
        }
        withoutSecondBorder = maker.view->ProjectCost();
        if (borderItem) {
            SwitchProgramBorder(*maker.view, second, made.big);
        } else {
            // As a file may hold it, without its border item.
            second.BorderOn = true;
            SetBorderPicture(second, made.big);
            second.BuildFrameBitmaps();
        }
        EXPECT_TRUE(second.BorderOn);
        secondBorder = maker.view->ProjectCost() - withoutSecondBorder;
        EXPECT_GT(secondBorder, 2 * PictureBytes(64, 64));
        firstBorderName = maker.Program(0).Name + QStringLiteral("边框");
        secondBorderName = second.Name + QStringLiteral("边框");
        EXPECT_TRUE(maker.view->SaveProjectTo(path));
    }
    // Holds all but the second border.
    std::int64_t Budget() const { return withoutSecondBorder + secondBorder / 2; }
};

// The open keeps within the budget through a program's border as through an area:
// the border past what is left is left out (holding nothing, its item marked), what
// follows it counted where it fits, and the message names the border alone; the
// save opens so in a process of its own.
TEST(BorderCost, AnOpenLeavesOutAProgramBorderPastTheBudgetAndNamesOnlyIt)
{
    struct Case {
        const char* what;
        bool textAfterBorder;
        bool borderItem;
    };
    const Case cases[] = {
        {"the border alone", false, true},
        {"a text after the border", true, true},
        {"a border without its item, a text after it", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TwoBorderedPrograms project(c.textAfterBorder, c.borderItem);
        const test::ProjectBudgetScope budget(project.Budget());

        ViewRig open(1024, 512, false);
        const BorderPictures pictures(open.dir);
        ASSERT_TRUE(open.view->OpenProjectFrom(project.path));
        ASSERT_EQ(open.view->ProgramArray.Size(), 2);

        EXPECT_EQ(open.view->ProjectCost(), project.withoutSecondBorder);
        EXPECT_LE(open.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
        EXPECT_EQ(open.view->LeftOutNames(), QStringList{project.secondBorderName});
        ASSERT_EQ(open.dialogs.shown.size(), 1u);
        const QString& said = open.dialogs.shown[0].text;
        EXPECT_TRUE(said.contains(project.secondBorderName)) << said.toStdString();
        EXPECT_FALSE(said.contains(project.firstBorderName)) << said.toStdString();
        EXPECT_FALSE(said.contains(project.firstText)) << said.toStdString();
        if (c.textAfterBorder) {
            EXPECT_FALSE(said.contains(project.secondText)) << said.toStdString();
        }
        // The border left out holds nothing; the first one is drawn.
        EXPECT_NE(open.Program(0).CurrentFrameSteps(), nullptr);
        EXPECT_EQ(open.Program(1).CurrentFrameSteps(), nullptr);
        EXPECT_TRUE(open.Program(1).BorderOn);
        if (c.borderItem) {
            ASSERT_NE(open.view->BorderItemOf(open.Program(1).Key), nullptr);
            EXPECT_TRUE(open.view->BorderItemOf(open.Program(1).Key)->CostLeftOut);
        }
        for (const AreaKind* kind : AreaKinds())
            for (const auto& area : open.view->AreaSlot(kind->slot).Array)
                if (area->OwnerKey != open.Program(1).Key) {
                    EXPECT_FALSE(area->CostLeftOut) << area->Name.toStdString();
                }

        const QString saved = open.dir.filePath(QStringLiteral("again.ZQ"));
        ASSERT_TRUE(open.view->SaveProjectTo(saved));
        EXPECT_EQ(OpenInOwnProcess(saved, open.dir.path()), BorderChildLine(*open.view));
    }
}

// A program's border left out by the open comes back, drawn and counted, once an
// edit leaves room for it, and takes any edit of its own without a word; an edit
// before a counted border that would leave it out is refused. The save opens so.
TEST(BorderCost, AProgramBorderLeftOutComesBackWhenThereIsRoom)
{
    struct Case {
        const char* what;
        bool back;    // the border is counted after the edit
        bool refused; // the edit is refused, with one message
        std::function<void(CKORVAView&, const BorderPictures&)> edit;
    };
    const auto firstText = [](CKORVAView& v) -> CControlWindow& {
        return *v.AreaSlot(KindStaticText).At(0);
    };
    const std::vector<Case> cases = {
        {"the text before it made smaller", true, false,
         [&](CKORVAView& v, const BorderPictures&) { SizeBorderedArea(v, firstText(v), 256, 256); }},
        {"the border itself thinner", true, false,
         [](CKORVAView& v, const BorderPictures& p) {
             SendProgramBorder(v, *v.ProgramArray.At(1), 3138, [&](CLEDView& c) {
                 SetBorderPicture(c, p.thin);
                 c.BorderWidth = 2;
             });
         }},
        {"the border itself switched off", false, false,
         [](CKORVAView& v, const BorderPictures&) { SwitchProgramBorder(v, *v.ProgramArray.At(1), {}); }},
        {"a colour of the border still past the budget", false, false,
         [](CKORVAView& v, const BorderPictures&) {
             SendProgramBorder(v, *v.ProgramArray.At(1), 3136, [](CLEDView& c) { c.BorderColour = 0x00FF00; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TwoBorderedPrograms project(false, true);
        const test::ProjectBudgetScope budget(project.Budget());
        ViewRig open(1024, 512, false);
        const BorderPictures pictures(open.dir);
        ASSERT_TRUE(open.view->OpenProjectFrom(project.path));
        ASSERT_EQ(open.Program(1).CurrentFrameSteps(), nullptr);
        open.view->Modified = false;
        const std::size_t said = open.dialogs.shown.size();

        c.edit(*open.view, pictures);

        CLEDView& second = open.Program(1);
        EXPECT_EQ(open.dialogs.shown.size(), said);
        EXPECT_TRUE(open.view->Modified);
        EXPECT_LE(open.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
        EXPECT_EQ(second.CurrentFrameSteps() != nullptr, c.back);
        const CControlWindow* item = open.view->BorderItemOf(second.Key);
        EXPECT_EQ(item != nullptr, second.BorderOn);
        if (item) {
            EXPECT_EQ(item->CostLeftOut, !c.back);
        }
        EXPECT_EQ(open.view->LeftOutNames().isEmpty(), c.back || !second.BorderOn);
        const QString saved = open.dir.filePath(QStringLiteral("after.ZQ"));
        ASSERT_TRUE(open.view->SaveProjectTo(saved));
        EXPECT_EQ(OpenInOwnProcess(saved, open.dir.path()), BorderChildLine(*open.view));
    }

    // Counted, the second border is not left out by a text before it that grows.
    const TwoBorderedPrograms project(false, true);
    const test::ProjectBudgetScope budget(project.withoutSecondBorder + project.secondBorder + 1000);
    ViewRig open(1024, 512, false);
    const BorderPictures pictures(open.dir);
    ASSERT_TRUE(open.view->OpenProjectFrom(project.path));
    ASSERT_NE(open.Program(1).CurrentFrameSteps(), nullptr);
    CControlWindow& text = *open.view->AreaSlot(KindStaticText).At(0);
    const std::size_t said = open.dialogs.shown.size();
    SizeBorderedArea(*open.view, text, 512, 520);
    EXPECT_EQ(text.Height, 512);
    EXPECT_EQ(TooLargeMessages(open.dialogs, said), 1);
    EXPECT_NE(open.Program(1).CurrentFrameSteps(), nullptr);
    EXPECT_TRUE(open.view->LeftOutNames().isEmpty());
}

// The border items' keys run out in a project, fresh or opened from its file: a border
// switched on in any area's pane or in the program's pane is refused with one message,
// the switch off again, the record as it was; the save opens so.
TEST(BorderKeys, ASwitchWithNoKeyLeftForItsItemStaysOff)
{
    struct Owner {
        std::string what;
        int kind; // 0: the program
    };
    std::vector<Owner> owners{{"the program", 0}};
    for (const AreaKind* kind : AreaKinds())
        if (kind->Built() && kind->clone && kind->paneMessage && kind->paneBorderCode != 0)
            owners.push_back({kind->word, kind->slot});
    ASSERT_GE(owners.size(), 9u);
    int tried = 0;
    for (const bool opened : {false, true})
        for (const Owner& o : owners) {
            SCOPED_TRACE(o.what + (opened ? ", opened" : ", fresh"));
            ViewRig maker(256, 128);
            const BorderPictures pictures(maker.dir);
            CControlWindow* area = o.kind ? maker.view->AddAreaOfKind(o.kind) : nullptr;
            if (o.kind && !area)
                continue;
            ++tried;
            // A second area: the pane moves to it and back.
            CControlWindow* other = maker.view->AddAreaOfKind(KindStaticText);
            ASSERT_NE(other, nullptr);
            maker.view->AreaSlot(KindFrameManage).RunningNumber = ProjectModel::MaxKeyNumber;
            const QString areaKey = o.kind ? area->Key : QString();
            const QString path = maker.dir.filePath(QStringLiteral("keys.ZQ"));
            ASSERT_TRUE(maker.view->SaveProjectTo(path));

            ViewRig opener(256, 128, false);
            ViewRig& rig = opened ? opener : maker;
            const BorderPictures openedPictures(opener.dir);
            if (opened) {
                ASSERT_TRUE(opener.view->OpenProjectFrom(path));
                area = o.kind ? opener.view->FindArea(areaKey) : nullptr;
                ASSERT_TRUE(!o.kind || area);
            }
            ASSERT_FALSE(rig.view->KeyLeft(KindFrameManage));
            CLEDView& program = rig.Program(0);
            rig.view->Modified = false;
            const QByteArray before = StoredProjectBytes(*rig.view);
            const std::size_t said = rig.dialogs.shown.size();
            rig.frame.Clear();

            const QString& thin = opened ? openedPictures.thin : pictures.thin;
            if (o.kind)
                SwitchAreaBorder(*rig.view, *area, thin);
            else
                SwitchProgramBorder(*rig.view, program, thin);

            ASSERT_EQ(rig.dialogs.shown.size(), said + 1);
            EXPECT_EQ(rig.dialogs.shown.back().text, UiTexts().Text(msg::NoKeyLeft));
            EXPECT_FALSE(o.kind ? area->BorderOn : program.BorderOn);
            EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 0);
            EXPECT_FALSE(rig.view->Modified);
            EXPECT_TRUE(StoredProjectBytes(*rig.view) == before) << "the project changed";
            // The pane is shown the owner again, its switch off.
            bool shown = false;
            for (const TreeFrame::Sent& sent : rig.frame.Of(UM_SELECTITEM))
                shown = shown || (o.kind ? sent.wParam == 0 && sent.lParam == toLParam(area)
                                         : sent.wParam == SELECT_PROGRAM && sent.lParam == toLParam(&program));
            EXPECT_TRUE(shown);

            // Another area selected and the owner again: the switch is still off.
            TREEITEM record;
            record.Level = QStringLiteral("three");
            CControlWindow* otherNow = rig.view->FindArea(other->Key);
            ASSERT_NE(otherNow, nullptr);
            record.Key = otherNow->Key;
            record.ProgramText = otherNow->ProgramKey;
            record.Area = otherNow;
            rig.view->OnSelectItem(0, record);
            if (o.kind) {
                record.Key = area->Key;
                record.Area = area;
                rig.view->OnSelectItem(0, record);
                EXPECT_FALSE(area->BorderOn);
            }

            const QString saved = rig.dir.filePath(QStringLiteral("after.ZQ"));
            ASSERT_TRUE(rig.view->SaveProjectTo(saved));
            ViewRig again(256, 128, false);
            const BorderPictures againPictures(again.dir);
            ASSERT_TRUE(again.view->OpenProjectFrom(saved));
            EXPECT_FALSE(o.kind ? again.view->FindArea(areaKey)->BorderOn : again.Program(0).BorderOn);
            EXPECT_EQ(again.view->AreaSlot(KindFrameManage).Size(), 0);
        }
    EXPECT_GE(tried, 18);
}

