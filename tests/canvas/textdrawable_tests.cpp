// A text area never holds an inside larger than a render can draw (2^25 pixels): an
// edit that would make one is refused with its size and the pane shown what the area
// holds; an open leaves such an area out, kept as read; a compile refuses it by name
// and the old card data file stays; a resize with the mouse ends within the screen and
// brings it back.
#include <functional>
#include <memory>
#include <optional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "canvastestkit.h"
#include "compiler/compilecarddata.h"
#include "platform/archive.h"
#include "platform/bitmapfile.h"
#include "shell/ledparameterset.h"
#include "shell/projectset.h"
#include "shell/records.h"
#include "support/budgetscope.h"
#include "texts/costtexts.h"
#include "texts/messageslots.h"
#include "texts/uitexttable.h"

namespace korva::textdrawabletest {

using namespace canvastest;

struct TextKind {
    const char* name;
    int slot;
    const char* firstName; // the name the add command gives the first area
};

const TextKind kTextKinds[] = {
    {"static text", KindStaticText, "静态文本0"},
    {"caption", KindCaption, "单行字幕0"},
    {"multi-line text", KindMoving, "多行文本0"},
};

// What the window says of an area whose inside is w x h.
QString TooLargeText(const QString& name, qint64 w, qint64 h)
{
    return QStringLiteral("%1：%2 x %3像素超过一个窗口能绘制的大小。").arg(name).arg(w).arg(h);
}

void SizeInPane(CKORVAView& view, CControlWindow& area, int width, int height)
{
    const int code = AreaKindOf(ProjectModel::KindOfKey(area.Key))->paneNameCode;
    if (width != area.Width)
        SendFromPane(view, area.Key, code + 3, [&](CControlWindow& c) { c.Width = width; });
    if (height != area.Height)
        SendFromPane(view, area.Key, code + 4, [&](CControlWindow& c) { c.Height = height; });
}

// The project's bytes as a save writes them, always under one name.
QByteArray ProjectBytes(CKORVAView& view)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Archive ar(&buffer, Archive::Mode::Store);
    view.StoreProject(ar, QStringLiteral("drawable.ZQ"));
    ar.Close();
    return bytes;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

bool CompileCard(CKORVAView& view, const QString& path)
{
    CompileServices services;
    services.confirmSchedule = [](CProjectSet&) { return true; };
    return CompileCardData(view, path, services);
}

// Whether the pane was shown the area again as it holds it after a refusal.
bool ReloadedAsHeld(const TreeFrame& frame, const CControlWindow& area)
{
    for (const TreeFrame::Sent& sent : frame.Of(UM_SELECTITEM))
        if (sent.wParam == SELECT_AS_HELD && sent.lParam == toLParam(&area))
            return true;
    return false;
}

// Height 524,289 at width 64, and width 4096 at height 8,193: one pixel and 4,096
// pixels past what a render holds. Refused with the size, the record, the tree's
// label and the project's cost as they were, the pane shown what the area holds.
TEST(TextTooLargeToDraw, AnEditThatWouldMakeOneIsRefusedWithItsSize)
{
    struct Edit {
        const char* what;
        QSize before;
        QSize asked;
    };
    const Edit edits[] = {
        {"height", QSize(64, 32), QSize(64, 524289)},
        {"width", QSize(64, 8193), QSize(4096, 8193)},
    };
    for (const TextKind& kind : kTextKinds)
        for (const Edit& e : edits) {
            SCOPED_TRACE(std::string(kind.name) + " " + e.what);
            ViewRig rig(1024, 512);
            CControlWindow* area = rig.view->AddAreaOfKind(kind.slot);
            ASSERT_NE(area, nullptr);
            SizeInPane(*rig.view, *area, e.before.width(), e.before.height());
            ASSERT_EQ(QSize(area->Width, area->Height), e.before);
            ASSERT_TRUE(rig.dialogs.shown.empty());
            const AreaKind& ops = *AreaKindOf(kind.slot);
            const std::unique_ptr<CControlWindow> before = ops.clone(*area);
            const QString label = rig.frame.NodeOf(area->Key)->text;
            const std::int64_t cost = rig.view->ProjectCost();
            rig.view->Modified = false;
            rig.frame.Clear();

            SizeInPane(*rig.view, *area, e.asked.width(), e.asked.height());

            ASSERT_EQ(rig.dialogs.shown.size(), 1u);
            EXPECT_EQ(rig.dialogs.shown[0].text, TooLargeText(kind.firstName, e.asked.width(), e.asked.height()));
            EXPECT_EQ(rig.view->CompareRecords(ops, *area, *before), CKORVAView::RecordChange::None);
            EXPECT_EQ(rig.frame.NodeOf(area->Key)->text, label);
            EXPECT_EQ(rig.view->ProjectCost(), cost);
            EXPECT_FALSE(rig.view->Modified);
            EXPECT_FALSE(area->CostLeftOut);
            EXPECT_TRUE(ReloadedAsHeld(rig.frame, *area));
        }
}

// A static text 2,056 x 16,384 with a border 256 thick holds 1,544 x 15,872 inside:
// its border switched off, or a thinner picture chosen, would make the inside
// 2,056 x 16,384 or 2,052 x 16,380. And one of 512 x 512 with a border 64 thick whose
// switch off would pass the budget. Refused, the area keeps its border, and the
// border item that its pane's notice, sent first, asked to go stays in its place
// until the area is deleted.
TEST(TextTooLargeToDraw, ABorderChangeThatIsRefusedKeepsTheBorderAndItsItem)
{
    struct Change {
        const char* what;
        QSize size;
        int thickness;
        bool switchOff;
        QSize inside; // told as too large to draw; empty: past the budget
    };
    const Change changes[] = {
        {"switched off", QSize(2056, 16384), 256, true, QSize(2056, 16384)},
        {"a thinner picture", QSize(2056, 16384), 256, false, QSize(2052, 16380)},
        {"switched off past the budget", QSize(512, 512), 64, true, QSize()},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        ViewRig rig(1024, 512);
        const auto picture = [&](const QString& name, int height) {
            const QString path = rig.dir.filePath(QStringLiteral("config/frame/custom_color/%1.bmp").arg(name));
            QDir().mkpath(QFileInfo(path).path());
            EXPECT_TRUE(WriteBitmapFile(path, Bitmap(16, height, 0x0000FF)));
            return path;
        };
        const QString thick = picture(QStringLiteral("thick"), c.thickness);
        const QString thin = picture(QStringLiteral("thin"), 2);
        const auto choose = [](CControlWindow& copy, const QString& path) {
            copy.BorderPicturePath = path;
            copy.BorderPictureName = QFileInfo(path).baseName();
            copy.BorderColourClass = QStringLiteral("custom_color");
        };
        CControlWindow* area = rig.view->AddAreaOfKind(KindStaticText);
        ASSERT_NE(area, nullptr);
        const int border = AreaKindOf(KindStaticText)->paneBorderCode;
        // The pane's switch: its notice first, then its code.
        const auto sendSwitch = [&](bool on, const QString& path) {
            FRAMENOTICE notice;
            notice.Picture = on ? QFileInfo(path).baseName() : NoBorderPicture();
            notice.OwnerKey = area->Key;
            notice.Level = 1;
            notice.OwnerName = area->Name;
            notice.ProgramKey = area->ProgramKey;
            rig.view->OnFrameNotice(notice);
            SendFromPane(*rig.view, area->Key, border, [&](CControlWindow& copy) {
                copy.BorderOn = on;
                if (on)
                    choose(copy, path);
            });
        };
        sendSwitch(true, thick);
        SizeInPane(*rig.view, *area, c.size.width(), c.size.height());
        ASSERT_EQ(QSize(area->Width, area->Height), c.size);
        ASSERT_TRUE(area->BorderOn);
        ASSERT_EQ(area->BorderWidth, c.thickness);
        const CControlWindow* item = rig.view->BorderItemOf(area->Key);
        ASSERT_NE(item, nullptr);
        const QString itemKey = item->Key;
        const QStringList windows = rig.view->FindProgram(area->ProgramKey)->WindowKeys;
        const AreaKind& ops = *AreaKindOf(KindStaticText);
        const std::unique_ptr<CControlWindow> before = ops.clone(*area);
        const std::size_t said = rig.dialogs.shown.size();
        rig.view->Modified = false;
        std::optional<test::ProjectBudgetScope> budget;
        if (c.inside.isEmpty())
            budget.emplace(rig.view->ProjectCost());

        if (c.switchOff)
            sendSwitch(false, {});
        else
            SendFromPane(*rig.view, area->Key, border + 5, [&](CControlWindow& copy) {
                choose(copy, thin);
                copy.BorderWidth = 2;
            });

        ASSERT_EQ(rig.dialogs.shown.size(), said + 1);
        EXPECT_EQ(rig.dialogs.shown.back().text, c.inside.isEmpty()
                                                     ? ProjectTooLargeMessage(area->Name)
                                                     : TooLargeText(area->Name, c.inside.width(), c.inside.height()));
        EXPECT_EQ(rig.view->CompareRecords(ops, *area, *before), CKORVAView::RecordChange::None);
        EXPECT_FALSE(rig.view->Modified);
        item = rig.view->BorderItemOf(area->Key);
        EXPECT_EQ(item ? item->Key : QString(), itemKey);
        EXPECT_EQ(rig.view->FindProgram(area->ProgramKey)->WindowKeys, windows);

        // Deleted from the tree (its notice first, as ever), its item goes with it.
        const QString key = area->Key;
        const QString programKey = area->ProgramKey;
        rig.frame.selectedKey = key;
        rig.view->OnDelete();
        EXPECT_EQ(rig.view->FindArea(key), nullptr);
        EXPECT_EQ(rig.view->FindArea(itemKey), nullptr);
        EXPECT_TRUE(rig.view->FindProgram(programKey)->WindowKeys.isEmpty());
        EXPECT_EQ(rig.frame.NodeOf(itemKey), nullptr);
    }
}

// A project that holds one, as a file may: the open leaves it out and says so with
// its size, the tree marks it, a save writes it as read, and a compile refuses it by
// name with the old card data file kept, also after a change of the screen. Made
// smaller in the pane it comes back and compiles.
TEST(TextTooLargeToDraw, AnOpenLeavesOneOutAsReadAndACompileRefusesIt)
{
    for (const TextKind& kind : kTextKinds) {
        SCOPED_TRACE(kind.name);
        ViewRig maker(1024, 512);
        CControlWindow* made = maker.view->AddAreaOfKind(kind.slot);
        ASSERT_NE(made, nullptr);
        made->Height = 524289;
        const QString path = maker.dir.filePath(QStringLiteral("tall.ZQ"));
        ASSERT_TRUE(maker.view->SaveProjectTo(path));
        const QByteArray stored = ProjectBytes(*maker.view);

        ViewRig open(1024, 512, false);
        ASSERT_TRUE(open.view->OpenProjectFrom(path));
        CControlWindow* area = open.view->AreaSlot(kind.slot).At(0);
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->Height, 524289);
        EXPECT_TRUE(area->CostLeftOut);
        std::vector<QString> said;
        for (const auto& shown : open.dialogs.shown) // less the language file the folder lacks
            if (shown.text != UiTexts().Text(579))
                said.push_back(QString(shown.text).remove(UiTexts().Text(579) + QStringLiteral("\n\n")));
        EXPECT_EQ(said, std::vector<QString>{TooLargeText(kind.firstName, 64, 524289)});
        EXPECT_EQ(open.frame.NodeOf(area->Key)->text, UiTexts().Format(msg::AreaLeftOutMark, {area->Name}));
        EXPECT_EQ(ProjectBytes(*open.view), stored);

        const QString card = open.dir.filePath(QStringLiteral("KORVAD.BIN"));
        WriteFileBytes(card, "old card data");
        const std::size_t before = open.dialogs.shown.size();
        EXPECT_FALSE(CompileCard(*open.view, card));
        ASSERT_EQ(open.dialogs.shown.size(), before + 1);
        EXPECT_EQ(open.dialogs.shown.back().text, TooLargeText(kind.firstName, 64, 524289));
        EXPECT_EQ(FileBytes(card), QByteArray("old card data"));

        // Another screen, larger and vertical, changes nothing of it.
        CLedParameterSet screen = open.view->LedParameters;
        screen.LedWidth = 2048;
        screen.LedHeight = 1024;
        screen.LedType = 2;
        open.view->SetLedParameters(screen);
        ASSERT_EQ(open.view->LedParameters.LedType, 2);
        EXPECT_TRUE(area->CostLeftOut);
        EXPECT_FALSE(CompileCard(*open.view, card));
        EXPECT_EQ(open.dialogs.shown.back().text, TooLargeText(kind.firstName, 64, 524289));
        EXPECT_EQ(FileBytes(card), QByteArray("old card data"));

        SizeInPane(*open.view, *area, 64, 32);
        EXPECT_EQ(area->Height, 32);
        EXPECT_FALSE(area->CostLeftOut);
        EXPECT_TRUE(CompileCard(*open.view, card));
        EXPECT_NE(FileBytes(card), QByteArray("old card data"));
    }
}

// A compile of a project whose area was never counted (a model filled in code) meets
// the area itself: refused by name, the old file kept.
TEST(TextTooLargeToDraw, ACompileThatMeetsOneRefusesItByName)
{
    for (const TextKind& kind : kTextKinds) {
        SCOPED_TRACE(kind.name);
        ViewRig rig(1024, 512);
        CControlWindow* area = rig.view->AddAreaOfKind(kind.slot);
        ASSERT_NE(area, nullptr);
        area->Width = 4096;
        area->Height = 8193;
        ASSERT_FALSE(area->CostLeftOut);
        const QString card = rig.dir.filePath(QStringLiteral("KORVAD.BIN"));
        WriteFileBytes(card, "old card data");
        const std::size_t before = rig.dialogs.shown.size();
        EXPECT_FALSE(CompileCard(*rig.view, card));
        ASSERT_EQ(rig.dialogs.shown.size(), before + 1);
        EXPECT_EQ(rig.dialogs.shown.back().text, TooLargeText(kind.firstName, 4096, 8193));
        EXPECT_EQ(FileBytes(card), QByteArray("old card data"));
        EXPECT_EQ(QDir(rig.dir.path()).entryList({QStringLiteral("KORVAD*")}, QDir::Files),
                  QStringList{QStringLiteral("KORVAD.BIN")});
    }
}

// One left out of the open, its right edge dragged with the mouse: the drag ends
// within the screen, so the area is taken at the screen's height, drawn and counted.
TEST(TextTooLargeToDraw, AResizeWithTheMouseEndsWithinTheScreenAndBringsOneBack)
{
    for (const TextKind& kind : kTextKinds) {
        SCOPED_TRACE(kind.name);
        ViewRig maker(1024, 512);
        CControlWindow* made = maker.view->AddAreaOfKind(kind.slot);
        ASSERT_NE(made, nullptr);
        made->Height = 524289;
        const QString path = maker.dir.filePath(QStringLiteral("tall.ZQ"));
        ASSERT_TRUE(maker.view->SaveProjectTo(path));

        ViewRig rig(1024, 512, false);
        ASSERT_TRUE(rig.view->OpenProjectFrom(path));
        CControlWindow* area = rig.view->AreaSlot(kind.slot).At(0);
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(area->CostLeftOut);
        rig.view->SelectedAreaKey = area->Key;
        rig.view->CurrentProgramKey = area->ProgramKey;
        const QPoint edge(area->ScreenPos.x() + area->Width, area->ScreenPos.y() + 16);
        rig.Move(edge.x(), edge.y(), 0);
        ASSERT_EQ(rig.view->ResizeEdge, QStringLiteral("RSIZEWE"));
        const std::size_t said = rig.dialogs.shown.size();
        rig.Press(edge.x(), edge.y());
        // The first step stays on the press point, as a drag begins.
        rig.Move(edge.x(), edge.y());
        rig.Move(edge.x() + 4, edge.y());
        rig.Move(edge.x() + 8, edge.y());
        rig.Release(edge.x() + 8, edge.y());

        EXPECT_EQ(QSize(area->Width, area->Height), QSize(72, 512));
        EXPECT_FALSE(area->CostLeftOut);
        EXPECT_EQ(rig.dialogs.shown.size(), said);
        EXPECT_FALSE(rig.frame.NodeOf(area->Key)->text.contains(UiTexts().Format(msg::AreaLeftOutMark, {area->Name})));
        EXPECT_TRUE(CompileCard(*rig.view, rig.dir.filePath(QStringLiteral("KORVAD.BIN"))));
    }
}

} // namespace korva::textdrawabletest
