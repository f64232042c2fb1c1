// Borders inside the project's budget: a program's border is judged as an area's
// edit is.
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
#include "texts/costtexts.h"

using namespace korva;
using namespace canvastest;

namespace {

struct BorderBudgetScope {
    std::int64_t before = ProjectModel::ProjectBudgetBytes;
    explicit BorderBudgetScope(std::int64_t bytes) { ProjectModel::ProjectBudgetBytes = bytes; }
    ~BorderBudgetScope() { ProjectModel::ProjectBudgetBytes = before; }
};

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

// The width and height fields of the area's pane.
void SizeBorderedArea(CKORVAView& view, CControlWindow& area, int width, int height)
{
    const int code = AreaKindOf(ProjectModel::KindOfKey(area.Key))->paneNameCode;
    SendBorderPaneChange(view, area, code + 3, [&](CControlWindow& c) { c.Width = width; });
    SendBorderPaneChange(view, area, code + 4, [&](CControlWindow& c) { c.Height = height; });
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

} // namespace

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
        const BorderBudgetScope budget(rig.view->ProjectCost() + 1000);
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
        const BorderBudgetScope budget(c.taken ? cost - 1 : cost + 1000);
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
