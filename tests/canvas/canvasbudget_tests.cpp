// The project's budget, counted the same way while a project is edited and when it
// is opened: what the editor lets a user make and save opens again in a fresh view;
// a file past the budget opens what fits; hostile files open or are refused within
// bounds.
#include <sys/resource.h>

#include <climits>
#include <cstdio>
#include <iostream>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/processstatus.h"
#include "canvastestkit.h"
#include "content/clock/ciphertimecrol.h"
#include "content/clock/datecrol.h"
#include "content/clock/dialcrol.h"
#include "content/clock/zqcrol.h"
#include "content/picture/flashcrol.h"
#include "content/picture/flashframes.h"
#include "content/text/captioncrol.h"
#include "content/text/movingcrol.h"
#include "content/text/statictextcrol.h"
#include "content/text/textlook.h"
#include "picture/flashtestkit.h"
#include "platform/archive.h"
#include "platform/bitmapfile.h"
#include "platform/costbudget.h"
#include "support/budgetscope.h"
#include "texts/costtexts.h"
#include "shell/framepicture.h"
#include "shell/openprogress.h"
#include "shell/records.h"
#include "support/damagingview.h"
#include "texts/uitexttable.h"

using namespace korva;
using namespace canvastest;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

void DrawPrograms(CKORVAView& view);

struct AreaState {
    QString key;
    int width, height;
    QString text;
    int frames;
    bool operator==(const AreaState&) const = default;
};

std::vector<AreaState> StateOf(const CKORVAView& view)
{
    std::vector<AreaState> out;
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : view.AreaSlot(kind->slot).Array) {
            const auto* look = dynamic_cast<const TextLook*>(area.get());
            const auto* flash = dynamic_cast<const CFlashCrol*>(area.get());
            out.push_back({area->Key, area->Width, area->Height, look ? look->Text : QString(),
                           flash ? flash->FrameCount() : -1});
        }
    return out;
}

// A pane change as the kind's pane sends it: the copy holds the new value.
void PaneChange(CKORVAView& view, CControlWindow& area, int code, const std::function<void(CControlWindow&)>& set)
{
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area.Key));
    ASSERT_NE(kind, nullptr);
    std::unique_ptr<CControlWindow> copy = kind->create();
    copy->Key = area.Key;
    copy->Width = area.Width;
    copy->Height = area.Height;
    set(*copy);
    view.OnAreaPaneChange(kind->paneMessage, code, *copy);
}

void Resize(CKORVAView& view, CControlWindow& area, int width, int height)
{
    const AreaKind* kind = AreaKindOf(ProjectModel::KindOfKey(area.Key));
    PaneChange(view, area, kind->paneNameCode + 3, [&](CControlWindow& c) { c.Width = width; });
    PaneChange(view, area, kind->paneNameCode + 4, [&](CControlWindow& c) { c.Height = height; });
}

// What an open said, less the language file the test folder lacks.
std::vector<QString> Said(const ScriptedDialogs& dialogs)
{
    std::vector<QString> said;
    for (const auto& shown : dialogs.shown)
        if (shown.text != UiTexts().Text(579))
            said.push_back(shown.text);
    return said;
}

bool SaidTooLarge(const ScriptedDialogs& dialogs, std::size_t from)
{
    for (std::size_t i = from; i < dialogs.shown.size(); ++i)
        if (dialogs.shown[i].text.contains(ProjectTooLargeMessage(QString()).section(QLatin1Char(' '), 1)))
            return true;
    return false;
}

// Every edit the editor allows keeps the project within its budget, one that would
// pass it is refused with the message and changes nothing, and every save opens
// again in a fresh view with equal areas and without a word.
TEST(ProjectBudget, EditsUpToAndPastTheBudgetOpenAgainAsSaved)
{
    const test::ProjectBudgetScope budget(std::int64_t(4) << 20);
    struct Edit {
        int kind;
        int width, height;
        QString text; // caption and static text: the text set after the resize
    };
    const Edit edits[] = {
        {KindStaticText, 600, 600, {}},
        {KindDial, 500, 500, {}},
        {KindDate, 400, 400, {}},
        {KindCaption, 300, 100, {}},                              // past: the height is refused
        {KindCaption, 200, 32, QString(3000, QLatin1Char('W'))},  // past: the text is refused
        {KindStaticText, 2000, 2000, {}},                         // past alone
        {KindCipherTime, 64, 32, {}},
    };
    std::vector<std::pair<QString, std::vector<AreaState>>> saves;
    int refused = 0;
    QTemporaryDir kept;
    {
        ViewRig rig(4096, 4096);
        int n = 0;
        for (const Edit& e : edits) {
            SCOPED_TRACE(n);
            const std::size_t before = rig.dialogs.shown.size();
            CControlWindow* area = rig.view->AddAreaOfKind(e.kind);
            if (!area) {
                // Even the new area's first size would pass what is left.
                EXPECT_TRUE(SaidTooLarge(rig.dialogs, before));
                ++refused;
                continue;
            }
            for (const auto& [w, h] : {std::pair{e.width, area->Height}, std::pair{e.width, e.height}}) {
                const std::vector<AreaState> before = StateOf(*rig.view);
                const std::size_t said = rig.dialogs.shown.size();
                Resize(*rig.view, *area, w, h);
                const bool fits = rig.view->ProjectCost() <= ProjectModel::ProjectBudgetBytes;
                EXPECT_TRUE(fits);
                if (area->Width != w || area->Height != h) {
                    ++refused;
                    EXPECT_EQ(StateOf(*rig.view), before);
                    EXPECT_TRUE(SaidTooLarge(rig.dialogs, said));
                }
            }
            if (!e.text.isEmpty()) {
                const std::vector<AreaState> before = StateOf(*rig.view);
                const std::size_t said = rig.dialogs.shown.size();
                ASSERT_EQ(e.kind, KindCaption);
                PaneChange(*rig.view, *area, 2225,
                           [&](CControlWindow& c) { dynamic_cast<TextLook&>(c).Text = e.text; });
                if (dynamic_cast<TextLook*>(area)->Text != e.text) {
                    ++refused;
                    EXPECT_EQ(StateOf(*rig.view), before);
                    EXPECT_TRUE(SaidTooLarge(rig.dialogs, said));
                }
            }
            const QString path = rig.dir.filePath(QStringLiteral("step%1.ZQ").arg(n++));
            ASSERT_TRUE(rig.view->SaveProjectTo(path));
            saves.emplace_back(path, StateOf(*rig.view));
        }
        for (auto& [path, state] : saves) {
            const QString copy = kept.filePath(QFileInfo(path).fileName());
            ASSERT_TRUE(QFile::copy(path, copy));
            path = copy;
        }
    }
    EXPECT_GE(refused, 3);
    for (const auto& [path, state] : saves) {
        SCOPED_TRACE(path.toStdString());
        ViewRig fresh(4096, 4096, false);
        ASSERT_TRUE(fresh.view->OpenProjectFrom(path));
        EXPECT_EQ(StateOf(*fresh.view), state);
        for (const QString& said : Said(fresh.dialogs))
            ADD_FAILURE() << said.toStdString();
    }
}

// Two animation areas of 1024 x 512 with 129-frame GIFs of 8 x 8: whatever the
// editor takes saves and opens again once nothing holds the frames.
TEST(ProjectBudget, AnimationsTheEditorTakesOpenAgainFresh)
{
    // The frames are compared: no time bound may cut a decode on a loaded machine.
    struct NoTimeBound {
        int before = FlashDecodeLimitMs;
        NoTimeBound() { FlashDecodeLimitMs = 1 << 30; }
        ~NoTimeBound() { FlashDecodeLimitMs = before; }
    } noTimeBound;
    for (const bool sameFile : {true, false}) {
        SCOPED_TRACE(sameFile ? "one file" : "two files");
        QString path;
        std::vector<AreaState> saved;
        QTemporaryDir files;
        {
            ViewRig rig(2048, 1024);
            for (int i = 0; i < 2; ++i) {
                const QString gif = files.filePath(QStringLiteral("g%1.gif").arg(sameFile ? 0 : i));
                QFile out(gif);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(flashkit::Columns(129, 8, 8 - i * (sameFile ? 0 : 1)));
                out.close();
                auto* area = static_cast<CFlashCrol*>(rig.view->AddAreaOfKind(KindFlash));
                ASSERT_NE(area, nullptr);
                Resize(*rig.view, *area, 1024, 512);
                const std::size_t said = rig.dialogs.shown.size();
                PaneChange(*rig.view, *area, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
                if (area->FileName != gif)
                    EXPECT_TRUE(SaidTooLarge(rig.dialogs, said));
                else
                    EXPECT_EQ(area->FrameCount(), 129);
                EXPECT_LE(rig.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
            }
            path = rig.dir.filePath(QStringLiteral("two.ZQ"));
            ASSERT_TRUE(rig.view->SaveProjectTo(path));
            saved = StateOf(*rig.view);
            QFile::copy(path, files.filePath(QStringLiteral("two.ZQ")));
        }
        // The view is gone: no frames are held, the open decodes them again.
        ViewRig fresh(2048, 1024, false);
        ASSERT_TRUE(fresh.view->OpenProjectFrom(files.filePath(QStringLiteral("two.ZQ"))));
        EXPECT_EQ(StateOf(*fresh.view), saved);
        for (const QString& said : Said(fresh.dialogs))
            ADD_FAILURE() << said.toStdString();
    }
}

// A file an earlier build saved past the budget opens what fits, names what was left
// out, draws nothing of it and refuses to send it; saved again, it is the same file.
TEST(ProjectBudget, AFilePastTheBudgetOpensWhatFitsAndSavesWhole)
{
    ViewRig maker(4096, 4096);
    for (int i = 0; i < 5; ++i) {
        CControlWindow* area = maker.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(area, nullptr);
        // As an earlier build let it be made: the sizes are set, not edited.
        area->Width = area->Height = 600;
        dynamic_cast<TextLook*>(area)->Text = QStringLiteral("text %1").arg(i);
    }
    const QString path = maker.dir.filePath(QStringLiteral("past.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
    const test::ProjectBudgetScope budget(std::int64_t(4) << 20);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();

    ViewRig open(4096, 4096, false);
    ASSERT_TRUE(open.view->OpenProjectFrom(path));
    const auto& areas = open.view->AreaSlot(KindStaticText).Array;
    ASSERT_EQ(areas.size(), 5u);
    QStringList leftOut;
    for (const auto& area : areas)
        if (area->CostLeftOut)
            leftOut << area->Name;
    EXPECT_EQ(leftOut.size(), 3); // 1.44 MB each: two fit in 4 MB
    ASSERT_FALSE(open.dialogs.shown.empty());
    const QString said = open.dialogs.shown.back().text;
    for (const QString& name : leftOut)
        EXPECT_TRUE(said.contains(name)) << said.toStdString();
    EXPECT_LE(open.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
    const CControlWindow& last = *areas.back();
    EXPECT_TRUE(last.CostLeftOut);
    // Sending it is refused by name.
    const std::size_t before = open.dialogs.shown.size();
    EXPECT_FALSE(open.view->CompileCardData(open.dir.filePath(QStringLiteral("card.dat"))));
    ASSERT_GT(open.dialogs.shown.size(), before);
    EXPECT_TRUE(open.dialogs.shown.back().text.contains(leftOut.front())) << open.dialogs.shown.back().text.toStdString();

    // Saved again over itself: the same bytes.
    ASSERT_TRUE(open.view->SaveProjectTo(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    file.close();

    // Made small enough, a left-out area comes back.
    CControlWindow& back = *areas.back();
    Resize(*open.view, back, 100, 100);
    EXPECT_FALSE(back.CostLeftOut);
    EXPECT_EQ(back.Width, 100);
}

// An area left out of the open holds neither pages nor border; an edit that makes
// it fit brings both back, one that does not leaves it holding nothing.
TEST(ProjectBudget, ALeftOutAreaComesBackWithItsBorder)
{
    ViewRig maker(1024, 512);
    const auto putPicture = [](const QTemporaryDir& dir) {
        const QString folder = dir.filePath(QStringLiteral("config/frame/custom_color"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/b.bmp");
        EXPECT_TRUE(WriteBitmapFile(path, Bitmap(16, 2, 0x0000FF)));
        return path;
    };
    const QString picture = putPicture(maker.dir);
    for (int i = 0; i < 3; ++i) {
        CControlWindow* area = maker.view->AddAreaOfKind(KindCaption);
        ASSERT_NE(area, nullptr);
        // As an earlier build let it be made: set, not edited.
        area->Width = 512;
        area->Height = 128;
        dynamic_cast<TextLook*>(area)->Text = QString(400, QLatin1Char('M'));
        area->BorderOn = true;
        area->BorderPicturePath = picture;
        area->BorderPictureName = QStringLiteral("b");
        area->BorderColourClass = QStringLiteral("custom_color");
    }
    const QString path = maker.dir.filePath(QStringLiteral("past.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));
    // Each caption's pages take about 2.3 MB: one fits.
    const test::ProjectBudgetScope budget(std::int64_t(3) << 20);

    ViewRig open(1024, 512, false);
    putPicture(open.dir);
    ASSERT_TRUE(open.view->OpenProjectFrom(path));
    DrawPrograms(*open.view);
    const auto& areas = open.view->AreaSlot(KindCaption).Array;
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_FALSE(areas[0]->CostLeftOut);
    EXPECT_NE(areas[0]->CurrentFrameSteps(), nullptr);
    auto& left = static_cast<CCaptionCrol&>(*areas[2]);
    ASSERT_TRUE(left.CostLeftOut);
    EXPECT_EQ(left.CurrentFrameSteps(), nullptr);
    EXPECT_TRUE(left.Pages()->empty());

    // Still too long: the edit is taken without a word (the area counts for nothing
    // while left out), and the area holds nothing still.
    std::size_t said = open.dialogs.shown.size();
    PaneChange(*open.view, left, 2225, [](CControlWindow& c) {
        dynamic_cast<TextLook&>(c).Text = QString(500, QLatin1Char('M'));
    });
    EXPECT_EQ(open.dialogs.shown.size(), said);
    EXPECT_TRUE(left.CostLeftOut);
    EXPECT_EQ(left.CurrentFrameSteps(), nullptr);
    EXPECT_TRUE(left.Pages()->empty());
    EXPECT_EQ(left.Text, QString(500, QLatin1Char('M')));

    // Short enough: it comes back, border and all.
    said = open.dialogs.shown.size();
    PaneChange(*open.view, left, 2225, [](CControlWindow& c) { dynamic_cast<TextLook&>(c).Text = QStringLiteral("M"); });
    EXPECT_EQ(open.dialogs.shown.size(), said);
    EXPECT_FALSE(left.CostLeftOut);
    EXPECT_NE(left.CurrentFrameSteps(), nullptr);
    EXPECT_FALSE(left.Pages()->empty());
    EXPECT_LE(open.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
}

// A resize drag to a size past the budget shows the band alone: nothing of the area
// is drawn, nor held, at that size, and the end of the drag takes the size back.
TEST(ProjectBudget, AResizeDragPastTheBudgetShowsTheBandAlone)
{
    const test::ProjectBudgetScope budget(std::int64_t(96) << 10);
    ViewRig rig(512, 512);
    auto* caption = static_cast<CCaptionCrol*>(rig.view->AddAreaOfKind(KindCaption));
    ASSERT_NE(caption, nullptr);
    PaneChange(*rig.view, *caption, 2225, [](CControlWindow& c) {
        dynamic_cast<TextLook&>(c).Text = QStringLiteral("twenty characters ..");
    });
    auto* dial = static_cast<CDialCrol*>(rig.view->AddAreaOfKind(KindDial));
    ASSERT_NE(dial, nullptr);
    // What each holds of its drawing: the caption's pages, the dial's face.
    const auto captionHeld = [&] {
        std::int64_t n = 0;
        for (const PINGDATA& page : *caption->Pages())
            if (page.PageBitmap)
                n += PictureBytes(page.PageBitmap->Width(), page.PageBitmap->Height());
        return n;
    };
    const auto dialHeld = [&] { return PictureBytes(dial->FaceBitmap.Width(), dial->FaceBitmap.Height()); };
    const std::pair<CControlWindow*, std::function<std::int64_t()>> areas[] = {{caption, captionHeld},
                                                                               {dial, dialHeld}};
    for (const auto& [area, held] : areas) {
        SCOPED_TRACE(area->Key.toStdString());
        rig.view->SelectedAreaKey = area->Key;
        const QSize size(area->Width, area->Height);
        ASSERT_GT(held(), 0);
        ASSERT_LE(rig.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);
        // Down from the middle of the bottom edge to 470 rows, within the screen.
        const QPoint edge(area->ScreenPos.x() + area->Width / 2, area->ScreenPos.y() + area->Height);
        const int end = area->ScreenPos.y() + 470;
        rig.Move(edge.x(), edge.y(), 0);
        ASSERT_EQ(rig.view->ResizeEdge, QStringLiteral("BSIZENS"));
        rig.Press(edge.x(), edge.y());
        std::int64_t most = 0;
        for (int y = edge.y(); y <= end; y = y == end ? end + 1 : std::min(y + 24, end)) {
            rig.Move(edge.x(), y);
            most = std::max(most, held());
        }
        EXPECT_GT(area->Height, 400); // the band went along
        const std::size_t said = rig.dialogs.shown.size();
        rig.Release(edge.x(), end);
        EXPECT_LE(most, ProjectModel::ProjectBudgetBytes);
        EXPECT_LE(held(), ProjectModel::ProjectBudgetBytes);
        EXPECT_EQ(QSize(area->Width, area->Height), size);
        EXPECT_TRUE(SaidTooLarge(rig.dialogs, said));
    }
}

// Border pictures count in the budget, the areas' and the programs' alike: a border
// the budget cannot hold is refused and taken back with the message, and what the
// editor let stand opens again in a fresh view without a word.
TEST(ProjectBudget, BorderPicturesCountInTheBudget)
{
    // A border of this picture at its full thickness holds the picture and its three
    // turnings: 1 MB.
    const std::int64_t border = 4 * PictureBytes(1024, 64);
    const test::ProjectBudgetScope budget(2 * border + border / 2);
    const auto putPicture = [](const QTemporaryDir& dir) {
        const QString folder = dir.filePath(QStringLiteral("config/frame/custom_color"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/big.bmp");
        EXPECT_TRUE(WriteBitmapFile(path, Bitmap(1024, 64, 0x0000FF)));
        return path;
    };
    ViewRig rig(1024, 512);
    const QString picture = putPicture(rig.dir);
    // What the borders of a view hold.
    const auto held = [](const CKORVAView& view) {
        std::int64_t n = 0;
        const auto add = [&](const std::shared_ptr<const FrameSteps>& steps) {
            if (steps)
                n += 4 * PictureBytes(steps->Picture()->Width(), steps->Picture()->Height());
        };
        for (const auto& program : view.ProgramArray.Array)
            add(program->CurrentFrameSteps());
        for (const auto& area : view.AreaSlot(KindStaticText).Array)
            add(area->CurrentFrameSteps());
        return n;
    };
    std::vector<CControlWindow*> areas;
    for (int i = 0; i < 3; ++i) {
        CControlWindow* area = rig.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(area, nullptr);
        Resize(*rig.view, *area, 160, 160);
        areas.push_back(area);
    }
    const int code = AreaKindOf(KindStaticText)->paneBorderCode;
    // As the pane switches: the border item first, then the border.
    const auto switchArea = [&](CControlWindow& area, bool on) {
        FRAMENOTICE notice;
        notice.Picture = on ? QStringLiteral("big") : NoBorderPicture();
        notice.OwnerKey = area.Key;
        notice.Level = 1;
        notice.OwnerName = area.Name;
        notice.ProgramKey = area.ProgramKey;
        rig.view->OnFrameNotice(notice);
        PaneChange(*rig.view, area, code, [&](CControlWindow& c) {
            c.BorderOn = on;
            c.BorderPicturePath = picture;
            c.BorderPictureName = QStringLiteral("big");
            c.BorderColourClass = QStringLiteral("custom_color");
        });
    };
    int refused = 0;
    for (CControlWindow* area : areas) {
        const std::size_t said = rig.dialogs.shown.size();
        switchArea(*area, true);
        if (!area->BorderOn) {
            ++refused;
            EXPECT_TRUE(SaidTooLarge(rig.dialogs, said));
            EXPECT_EQ(area->CurrentFrameSteps(), nullptr);
            // A border taken back keeps no border item.
            EXPECT_EQ(rig.view->BorderItemOf(area->Key), nullptr);
        }
        EXPECT_LE(held(*rig.view), ProjectModel::ProjectBudgetBytes);
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 2);

    // The program's border: refused while two areas hold theirs, taken once one does not.
    CLEDView& program = rig.Program();
    CLEDView copy = program;
    copy.BorderOn = true;
    copy.BorderPicturePath = picture;
    copy.BorderPictureName = QStringLiteral("big");
    copy.BorderColourClass = QStringLiteral("custom_color");
    // As the program's pane switches: the border, then its item.
    const auto switchProgram = [&] {
        rig.view->OnProgramPaneChange(3133, copy);
        FRAMENOTICE notice;
        notice.Picture = QStringLiteral("big");
        notice.OwnerKey = program.Key;
        notice.Level = 0;
        notice.OwnerName = program.Name;
        notice.ProgramKey = program.Key;
        rig.view->OnFrameNotice(notice);
    };
    std::size_t said = rig.dialogs.shown.size();
    switchProgram();
    EXPECT_FALSE(program.BorderOn);
    EXPECT_EQ(program.CurrentFrameSteps(), nullptr);
    EXPECT_TRUE(SaidTooLarge(rig.dialogs, said));
    EXPECT_EQ(rig.view->BorderItemOf(program.Key), nullptr);
    switchArea(*areas[0], false);
    ASSERT_FALSE(areas[0]->BorderOn);
    EXPECT_EQ(rig.view->BorderItemOf(areas[0]->Key), nullptr);
    said = rig.dialogs.shown.size();
    switchProgram();
    EXPECT_TRUE(program.BorderOn);
    EXPECT_NE(rig.view->BorderItemOf(program.Key), nullptr);
    EXPECT_EQ(rig.dialogs.shown.size(), said);
    const std::int64_t kept = held(*rig.view);
    EXPECT_EQ(kept, 2 * border);
    EXPECT_LE(rig.view->ProjectCost(), ProjectModel::ProjectBudgetBytes);

    const QString path = rig.dir.filePath(QStringLiteral("borders.ZQ"));
    ASSERT_TRUE(rig.view->SaveProjectTo(path));
    ViewRig fresh(1024, 512, false);
    putPicture(fresh.dir);
    ASSERT_TRUE(fresh.view->OpenProjectFrom(path));
    EXPECT_EQ(held(*fresh.view), kept);
    EXPECT_TRUE(fresh.view->ProgramArray.At(0)->BorderOn);
    for (const auto& area : fresh.view->AreaSlot(KindStaticText).Array)
        EXPECT_FALSE(area->CostLeftOut) << area->Name.toStdString();
    for (const QString& text : Said(fresh.dialogs))
        ADD_FAILURE() << text.toStdString();
}

// A compile hands what it packs to the card: between compiles no area, and no owner
// of a border, holds packed data the budget does not count.
TEST(ProjectBudget, ACompileLeavesNoPackedDataBehind)
{
    ViewRig rig(256, 128);
    const QString folder = rig.dir.filePath(QStringLiteral("config/frame/custom_color"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString picture = folder + QStringLiteral("/b.bmp");
    ASSERT_TRUE(WriteBitmapFile(picture, Bitmap(8, 2, 0x0000FF)));
    const QString gif = rig.dir.filePath(QStringLiteral("a.gif"));
    {
        QFile out(gif);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(flashkit::Columns(4, 8, 8));
    }
    CControlWindow* bordered = nullptr;
    for (int kind : {KindCaption, KindMoving, KindStaticText, KindFlash, KindDate, KindDial}) {
        CControlWindow* area = rig.view->AddAreaOfKind(kind);
        ASSERT_NE(area, nullptr) << kind;
        if (kind == KindFlash)
            PaneChange(*rig.view, *area, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
        if (kind == KindStaticText)
            bordered = area;
    }
    // A border on an area and on the program, each with its border item.
    CLEDView& program = rig.Program();
    PaneChange(*rig.view, *bordered, AreaKindOf(KindStaticText)->paneBorderCode, [&](CControlWindow& c) {
        c.BorderOn = true;
        c.BorderPicturePath = picture;
        c.BorderPictureName = QStringLiteral("b");
        c.BorderColourClass = QStringLiteral("custom_color");
    });
    CLEDView copy = program;
    copy.BorderOn = true;
    copy.BorderPicturePath = picture;
    copy.BorderPictureName = QStringLiteral("b");
    copy.BorderColourClass = QStringLiteral("custom_color");
    rig.view->OnProgramPaneChange(3133, copy);
    ASSERT_TRUE(bordered->BorderOn && program.BorderOn);
    for (const auto& [owner, level] : {std::pair{bordered->Key, 1}, std::pair{program.Key, 0}}) {
        FRAMENOTICE notice;
        notice.Picture = QStringLiteral("b");
        notice.OwnerKey = owner;
        notice.Level = level;
        notice.OwnerName = owner;
        notice.ProgramKey = program.Key;
        rig.view->OnFrameNotice(notice);
    }
    ASSERT_EQ(rig.view->AreaSlot(KindFrameManage).Size(), 2);

    ASSERT_TRUE(rig.view->CompileCardData(rig.dir.filePath(QStringLiteral("card.dat"))));
    ASSERT_GT(QFile(rig.dir.filePath(QStringLiteral("card.dat"))).size(), 0);
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : rig.view->AreaSlot(kind->slot).Array) {
            std::size_t packed = area->BorderData.size();
            if (auto* caption = dynamic_cast<CCaptionCrol*>(area.get()))
                packed += caption->CardData.size();
            if (auto* moving = dynamic_cast<CMovingCrol*>(area.get()))
                packed += moving->CardData.size();
            if (auto* text = dynamic_cast<CStaticTextCrol*>(area.get()))
                packed += text->CardData.size();
            if (auto* flash = dynamic_cast<CFlashCrol*>(area.get()))
                packed += flash->CompiledData.size();
            if (auto* date = dynamic_cast<CDateCrol*>(area.get()))
                packed += date->Pieces.Size();
            if (auto* dial = dynamic_cast<CDialCrol*>(area.get()))
                packed += dial->Pieces.Size();
            EXPECT_EQ(packed, 0u) << area->Key.toStdString();
        }
    EXPECT_EQ(program.BorderData.size(), 0u);
}

// A rebuild that meets a damaged record says the file is damaged, not too large,
// and the open project stays; what the open would have changed (a text cut to the
// longest an area holds) is not told for a file that is then refused.
TEST(ProjectBudget, ARebuildThatMeetsDamageSaysDamage)
{
    ViewRig maker(128, 64);
    CControlWindow* text = maker.view->AddAreaOfKind(KindStaticText);
    ASSERT_NE(text, nullptr);
    dynamic_cast<TextLook&>(*text).Text = QString(MaxAreaTextBytes + 16, QLatin1Char('x'));
    const QString path = maker.dir.filePath(QStringLiteral("test.ZQ"));
    ASSERT_TRUE(maker.view->SaveProjectTo(path));

    ViewRig rig(128, 64, false);
    DamagingView view(&rig.dialogs, &rig.frame);
    rig.frame.view = &view;
    view.SetProgramFolder(rig.dir.path());
    view.SetDocumentsFolder(rig.dir.path());
    view.LedParameters.LedWidth = 128;
    view.LedParameters.LedHeight = 64;
    view.WindowSize = QSize(800, 600);
    view.QuitApplication = [] {};
    view.OnAddProgram();
    const QString program = view.ProgramArray.At(0)->Key;
    EXPECT_FALSE(view.OpenProjectFrom(path));
    // One message once the open has ended.
    ASSERT_EQ(rig.dialogs.shown.size(), 1u);
    EXPECT_TRUE(rig.dialogs.shown.back().text.contains(QString::fromUtf16(u"test.ZQ的文件格式不正确。")));
    for (const QString& said : Said(rig.dialogs))
        EXPECT_FALSE(said.contains(QStringLiteral("cut"))) << said.toStdString();
    EXPECT_EQ(view.ProgramArray.At(0)->Key, program);
}

// --- An open over an open project ---

// Draws every program as choosing it in the tree does.
void DrawPrograms(CKORVAView& view)
{
    for (const auto& program : view.ProgramArray.Array) {
        TREEITEM record;
        record.Level = QStringLiteral("two");
        record.Key = program->Key;
        record.Program = program.get();
        record.Text = program->Name;
        sendMessage(&view, UM_SELECTITEM, 0, toLParam(&record));
    }
}

// What the areas really hold of what they draw or rebuild: caption and multi-line
// pages, dial faces, animation frames.
std::int64_t PagesHeld(const std::vector<const CControlWindow*>& areas)
{
    std::int64_t n = 0;
    const auto pages = [&](const std::shared_ptr<const PreviewState::PageList>& list) {
        for (const PINGDATA& page : *list)
            if (page.PageBitmap)
                n += PictureBytes(page.PageBitmap->Width(), page.PageBitmap->Height());
    };
    for (const CControlWindow* area : areas) {
        if (const auto* caption = dynamic_cast<const CCaptionCrol*>(area))
            pages(caption->Pages());
        if (const auto* moving = dynamic_cast<const CMovingCrol*>(area))
            pages(moving->Pages());
        if (const auto* dial = dynamic_cast<const CDialCrol*>(area))
            n += PictureBytes(dial->FaceBitmap.Width(), dial->FaceBitmap.Height());
        if (const auto* flash = dynamic_cast<const CFlashCrol*>(area))
            n += flash->Pictures()->HeldBytes();
    }
    return n;
}

std::vector<const CControlWindow*> AreasOf(const CKORVAView& view)
{
    std::vector<const CControlWindow*> out;
    for (const AreaKind* kind : AreaKinds())
        for (const auto& area : view.AreaSlot(kind->slot).Array)
            out.push_back(area.get());
    return out;
}

// A project of one program whose areas hold pages, a face, frames and drawings,
// about 60 MB in all; `variant` changes its texts. Gives the project's cost.
std::int64_t MakeLargeProject(const QString& path, int variant)
{
    ViewRig rig(2048, 2048);
    const QString gif = rig.dir.filePath(QStringLiteral("f.gif"));
    {
        QFile out(gif);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(flashkit::Columns(20 + variant, 32, 16));
    }
    const auto add = [&](int kind, int w, int h) {
        CControlWindow* area = rig.view->AddAreaOfKind(kind);
        EXPECT_NE(area, nullptr) << kind;
        if (area)
            Resize(*rig.view, *area, w, h);
        return area;
    };
    CControlWindow* caption = add(KindCaption, 1024, 256);
    PaneChange(*rig.view, *caption, 2225, [&](CControlWindow& c) {
        dynamic_cast<TextLook&>(c).Text = QString(2000 + 50 * variant, QLatin1Char(variant ? 'W' : 'M'));
    });
    CControlWindow* moving = add(KindMoving, 1024, 512);
    PaneChange(*rig.view, *moving, AreaKindOf(KindMoving)->paneNameCode - 1, [&](CControlWindow& c) {
        QStringList lines;
        for (int i = 0; i < 150; ++i)
            lines << QStringLiteral("line %1 of %2").arg(i).arg(variant);
        dynamic_cast<TextLook&>(c).Text = lines.join(QStringLiteral("\r\n"));
    });
    add(KindDial, 1024, 1024);
    add(KindStaticText, 1024, 1024);
    add(KindStaticText, 1024, 1024);
    CControlWindow* flash = add(KindFlash, 1024, 512);
    PaneChange(*rig.view, *flash, 2530, [&](CControlWindow& c) { static_cast<CFlashCrol&>(c).FileName = gif; });
    EXPECT_EQ(static_cast<CFlashCrol*>(flash)->FrameCount(), 20 + variant);
    EXPECT_TRUE(Said(rig.dialogs).empty());
    EXPECT_TRUE(rig.view->SaveProjectTo(path));
    return rig.view->ProjectCost();
}

// A view that can be stopped while it rebuilds an opened project, and looks at the
// areas of the project held aside meanwhile.
struct InterruptedView : CKORVAView {
    using CKORVAView::CKORVAView;
    void RebuildArea(CControlWindow& area, const AreaKind& ops, int programIndex) override
    {
        CKORVAView::RebuildArea(area, ops, programIndex);
        if (onRebuilt)
            onRebuilt();
    }
    std::function<void()> onRebuilt;
};

struct InterruptedRig {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    TreeFrame frame;
    InterruptedView view{&dialogs, &frame};
    InterruptedRig()
    {
        frame.view = &view;
        view.SetProgramFolder(dir.path());
        view.SetDocumentsFolder(dir.path());
        view.LedParameters.LedWidth = 2048;
        view.LedParameters.LedHeight = 2048;
        view.WindowSize = QSize(800, 600);
        view.QuitApplication = [] {};
    }
};

// Opening a project over an open one: the one held aside lets go of what it can
// make again, so the open holds about one project and two that each fit open one
// over the other; an open cancelled or refused while it rebuilds brings the old
// project back whole.
TEST(ProjectBudget, AnOpenOverAnOpenProjectHoldsAboutOne)
{
    QTemporaryDir files;
    const QString a = files.filePath(QStringLiteral("a.ZQ"));
    const QString b = files.filePath(QStringLiteral("b.ZQ"));
    const std::int64_t costA = MakeLargeProject(a, 0);
    const std::int64_t costB = MakeLargeProject(b, 1);
    // Each fits alone, not both together.
    const test::ProjectBudgetScope budget(std::max(costA, costB) * 5 / 4);
    ASSERT_GT(costA + costB, ProjectModel::ProjectBudgetBytes);

    InterruptedRig rig;
    ASSERT_TRUE(rig.view.OpenProjectFrom(a));
    DrawPrograms(rig.view);
    const std::vector<const CControlWindow*> old = AreasOf(rig.view);
    ASSERT_GT(PagesHeld(old), std::int64_t(16) << 20);

    // B over A: while B is rebuilt, A's areas hold nothing of their pages.
    std::int64_t heldAside = -1;
    rig.view.onRebuilt = [&] { heldAside = std::max(heldAside, PagesHeld(old)); };
    ASSERT_TRUE(rig.view.OpenProjectFrom(b));
    rig.view.onRebuilt = nullptr;
    EXPECT_EQ(heldAside, 0);
    DrawPrograms(rig.view);
    for (const auto* area : AreasOf(rig.view))
        EXPECT_FALSE(area->CostLeftOut) << area->Name.toStdString();
    EXPECT_EQ(rig.view.ProjectCost(), costB);
    for (const QString& said : Said(rig.dialogs))
        ADD_FAILURE() << said.toStdString();

    // A over B, stopped at its last area by a cancel and by a damaged record: B comes
    // back whole, and holds again what it held once drawn.
    const std::vector<AreaState> stateB = StateOf(rig.view);
    const std::int64_t heldB = PagesHeld(AreasOf(rig.view));
    const int areasA = int(old.size());
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "damaged");
        int rebuilt = 0;
        rig.view.onRebuilt = [&] {
            if (++rebuilt < areasA)
                return;
            if (cancel)
                throw OpenCancelled();
            throw ArchiveException(ArchiveException::Cause::BadFormat, ArchiveException::DamagedMessage("a.ZQ"));
        };
        EXPECT_FALSE(rig.view.OpenProjectFrom(a));
        rig.view.onRebuilt = nullptr;
        EXPECT_EQ(StateOf(rig.view), stateB);
        EXPECT_EQ(rig.view.ProjectCost(), costB);
        DrawPrograms(rig.view);
        EXPECT_EQ(PagesHeld(AreasOf(rig.view)), heldB);
        for (const auto* area : AreasOf(rig.view))
            EXPECT_FALSE(area->CostLeftOut) << area->Name.toStdString();
    }
}

// Opens the two files named by KORVA_OVER_FILES ("a;b"), the second over the first,
// drawing each, and prints the peak of the process before, after the first and
// after the second. Run only by the test below.
TEST(OpenOverChild, OpenTwoAndDraw)
{
    const QStringList files = QString::fromLocal8Bit(qgetenv("KORVA_OVER_FILES")).split(QLatin1Char(';'));
    if (files.size() != 2)
        GTEST_SKIP() << "started by ProjectBudget.AnOpenOverAnOpenProjectPeaksAtAboutOne only";
    InterruptedRig rig;
    const std::int64_t base = test::ProcessStatusBytes("VmHWM:");
    ASSERT_TRUE(rig.view.OpenProjectFrom(files[0]));
    DrawPrograms(rig.view);
    const std::int64_t one = test::ProcessStatusBytes("VmHWM:");
    const std::int64_t held = PagesHeld(AreasOf(rig.view));
    ASSERT_TRUE(rig.view.OpenProjectFrom(files[1]));
    DrawPrograms(rig.view);
    const std::int64_t two = test::ProcessStatusBytes("VmHWM:");
    EXPECT_TRUE(Said(rig.dialogs).empty());
    std::printf("OVER base=%lld one=%lld two=%lld held=%lld\n", static_cast<long long>(base),
                static_cast<long long>(one), static_cast<long long>(two), static_cast<long long>(held));
    std::fflush(stdout);
}

// The same in a process of its own: opening the second project over the first raises
// the peak by far less than what the first holds.
TEST(ProjectBudget, AnOpenOverAnOpenProjectPeaksAtAboutOne)
{
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's own memory hides the peak";
    QTemporaryDir files;
    const QString a = files.filePath(QStringLiteral("a.ZQ"));
    const QString b = files.filePath(QStringLiteral("b.ZQ"));
    MakeLargeProject(a, 0);
    MakeLargeProject(b, 1);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVA_OVER_FILES"), a + QLatin1Char(';') + b);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OpenOverChild.OpenTwoAndDraw")});
    ASSERT_TRUE(child.waitForFinished(5 * 60 * 1000));
    const QByteArray out = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << out.toStdString();
    const qsizetype at = out.indexOf("OVER ");
    ASSERT_GE(at, 0) << out.toStdString();
    const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
    std::cout << "  " << line.toStdString() << "\n";
    const auto figure = [&](const char* key) {
        const qsizetype p = line.indexOf(key) + qsizetype(qstrlen(key));
        return line.mid(p, line.indexOf(' ', p) < 0 ? -1 : line.indexOf(' ', p) - p).toLongLong();
    };
    const std::int64_t one = figure("one=");
    const std::int64_t two = figure("two=");
    const std::int64_t held = figure("held=");
    ASSERT_GT(held, std::int64_t(32) << 20);
    // Both projects held at once would raise the peak by about what one holds.
    EXPECT_LT(two - one, held / 2) << line.toStdString();
}

// --- Hostile projects, each opened in a process of its own under an address cap ---

// Opens the file named by KORVA_HOSTILE_FILE under the cap KORVA_HOSTILE_CAP (bytes
// above what the process maps before the open), draws every program as the tree
// does when one is chosen, and prints what it found. Run only by the test below.
TEST(HostileProjectChild, OpenAndDraw)
{
    const QString path = QString::fromLocal8Bit(qgetenv("KORVA_HOSTILE_FILE"));
    if (path.isEmpty())
        GTEST_SKIP() << "started by HostileProjects only";
    ViewRig rig(4096, 4096, false);
    const std::int64_t extra = qgetenv("KORVA_HOSTILE_CAP").toLongLong();
    if (extra > 0) {
        const std::int64_t mapped = test::ProcessStatusBytes("VmSize:");
        const rlimit cap{rlim_t(mapped + extra), rlim_t(mapped + extra)};
        ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
    }
    QElapsedTimer timer;
    timer.start();
    const bool opened = rig.view->OpenProjectFrom(path);
    if (opened)
        for (const auto& program : rig.view->ProgramArray.Array) {
            TREEITEM record;
            record.Level = QStringLiteral("two");
            record.Key = program->Key;
            record.Program = program.get();
            record.Text = program->Name;
            sendMessage(rig.view.get(), UM_SELECTITEM, 0, toLParam(&record));
        }
    const qint64 ms = timer.elapsed();
    const std::int64_t peak = test::ProcessStatusBytes("VmHWM:");
    const QString said = rig.dialogs.shown.empty() ? QString() : rig.dialogs.shown.back().text;
    EXPECT_TRUE(opened || !said.isEmpty());
    int leftOut = 0;
    for (int kind = 1; kind < KindCount; ++kind)
        for (const auto& area : rig.view->AreaSlot(kind).Array)
            leftOut += area->CostLeftOut;
    std::printf("HOSTILE opened=%d leftout=%d ms=%lld peak=%lld said=%s\n", int(opened), leftOut,
                static_cast<long long>(ms), static_cast<long long>(peak), said.left(160).toUtf8().constData());
    std::fflush(stdout);
}

struct Hostile {
    const char* what;
    std::function<void(ViewRig&)> make;
};

// Adds n areas of a kind to the current program at their first size; `set` makes
// them hostile once every area is made (so nothing of them is drawn here).
std::vector<std::function<void()>> pendingSets;
void AddAreas(ViewRig& rig, int kind, int n, const std::function<void(CControlWindow&)>& set)
{
    for (int i = 0; i < n; ++i) {
        CControlWindow* area = rig.view->AddAreaOfKind(kind);
        ASSERT_NE(area, nullptr);
        pendingSets.push_back([area, set] { set(*area); });
    }
}

void Side(CControlWindow& area, int w, int h)
{
    area.Width = w;
    area.Height = h;
}

void EachProgram(ViewRig& rig, int programs, const std::function<void()>& fill)
{
    for (int p = 0; p < programs; ++p) {
        if (p > 0)
            rig.view->OnAddProgram();
        fill();
    }
}

TEST(HostileProjects, OpenOrAreRefusedWithinBounds)
{
    const int big = 5792;
    const Hostile table[] = {
        {"8 programs of a 4096x256 caption of 10,000 characters",
         [](ViewRig& r) {
             EachProgram(r, 8, [&] {
                 AddAreas(r, KindCaption, 1, [](CControlWindow& a) {
                     Side(a, 4096, 256);
                     dynamic_cast<TextLook&>(a).Text = QString(10000, QLatin1Char('M'));
                 });
             });
         }},
        {"3 captions of 128x32 at character size 2^31-1",
         [](ViewRig& r) {
             AddAreas(r, KindCaption, 3, [](CControlWindow& a) {
                 Side(a, 128, 32);
                 auto& c = static_cast<CCaptionCrol&>(a);
                 c.CharWidth = c.CharHeight = INT_MAX;
                 c.Text = QStringLiteral("caption");
             });
         }},
        {"8 static texts of 5792^2",
         [&](ViewRig& r) { AddAreas(r, KindStaticText, 8, [&](CControlWindow& a) { Side(a, big, big); }); }},
        {"8 programs of 8 dials of 5792^2",
         [&](ViewRig& r) {
             EachProgram(r, 8, [&] { AddAreas(r, KindDial, 8, [&](CControlWindow& a) { Side(a, big, big); }); });
         }},
        {"date, countdown, temperature and static-text areas of 5792^2, 2 each",
         [&](ViewRig& r) {
             for (int kind : {KindDate, KindCipherTime, KindTemperature, KindStaticText})
                 AddAreas(r, kind, 2, [&](CControlWindow& a) { Side(a, big, big); });
         }},
        {"8 programs of 8 full-screen multi-line texts",
         [&](ViewRig& r) {
             EachProgram(r, 8, [&] {
                 AddAreas(r, KindMoving, 8, [&](CControlWindow& a) {
                     Side(a, 4096, 4096);
                     dynamic_cast<TextLook&>(a).Text = QString(2000, QLatin1Char('W'));
                 });
             });
         }},
    };
    const QString self = QCoreApplication::applicationFilePath();
    for (const Hostile& h : table) {
        SCOPED_TRACE(h.what);
        ViewRig rig(4096, 4096);
        {
            // Made as an earlier build let them be made: no budget while editing.
            const test::ProjectBudgetScope unbounded(INT64_MAX / 4);
            pendingSets.clear();
            h.make(rig);
            for (const auto& set : pendingSets)
                set();
        }
        const QString path = rig.dir.filePath(QStringLiteral("hostile.ZQ"));
        ASSERT_TRUE(rig.view->SaveProjectTo(path));
        EXPECT_LT(QFile(path).size(), 1 << 20);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_HOSTILE_FILE"), path);
        env.insert(QStringLiteral("KORVA_HOSTILE_CAP"), kAddressSanitizer ? QStringLiteral("0") : QStringLiteral("1073741824"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(self, {QStringLiteral("--gtest_filter=HostileProjectChild.OpenAndDraw")});
        ASSERT_TRUE(child.waitForFinished(10 * 60 * 1000));
        const QByteArray out = child.readAllStandardOutput();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
        const qsizetype at = out.indexOf("HOSTILE ");
        ASSERT_GE(at, 0) << out.toStdString();
        const QByteArray line = out.mid(at, out.indexOf('\n', at) - at);
        std::cout << "  " << h.what << ": " << line.toStdString() << "\n";
        const qsizetype p = line.indexOf("peak=");
        const std::int64_t peak = line.mid(p + 5, line.indexOf(' ', p) - p - 5).toLongLong();
        if (!kAddressSanitizer) {
            EXPECT_LT(peak, std::int64_t(1) << 30);
        }
    }
}

} // namespace
